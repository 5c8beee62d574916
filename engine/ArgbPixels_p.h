// A bitmap's pixels as 32-bit ARGB values, read in one lock of the whole bitmap rather than a
// GDI+ call per pixel: the trimming and the composer look at every pixel, some more than once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gdiplus/Image.h"

namespace charart {

// Rows that start on word boundaries, as those of every bitmap the layer allocates do, are read
// in place, and the bitmap stays locked for reading while this lives: nothing else may change or
// lock it in the meantime. Other rows (a bitmap over a caller's buffer may have them) are copied
// out, and the lock is released at once.
class ArgbPixels {
public:
    // Every pixel of image; nothing when it holds no bitmap or the bitmap cannot be locked
    // (g_lastStatus then says why). Throws std::bad_alloc when a needed copy cannot be had.
    static std::optional<ArgbPixels> Read(Image& image);

    ArgbPixels(ArgbPixels&& other) noexcept;
    ArgbPixels& operator=(ArgbPixels&&) = delete;
    ~ArgbPixels();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint32_t At(int32_t x, int32_t y) const { return Row(y)[static_cast<size_t>(x)]; }
    std::span<const uint32_t> Row(int32_t y) const {
        return {first_ + static_cast<ptrdiff_t>(y) * stride_, static_cast<size_t>(width_)};
    }

private:
    ArgbPixels() = default;

    Image* locked_ = nullptr;  // the image to unlock; null once moved from or copied out
    BitmapData data_{};
    std::vector<uint32_t> copy_;
    const uint32_t* first_ = nullptr;
    ptrdiff_t stride_ = 0;  // in words
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace charart
