// A bitmap's pixels as 32-bit ARGB values, read in one lock of the whole bitmap rather than a
// GDI+ call per pixel: the trimming and the composer look at every pixel, some more than once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gdiplus/Image.h"

namespace charart {

// The bitmap stays locked for reading while this lives: a 32-bit ARGB bitmap is read in its own
// rows, without a copy, and nothing else may change or lock it in the meantime.
class ArgbPixels {
public:
    // Every pixel of image; nothing when it holds no bitmap or the bitmap cannot be locked
    // (g_lastStatus then says why).
    static std::optional<ArgbPixels> Read(Image& image);

    ArgbPixels(ArgbPixels&& other) noexcept;
    ArgbPixels& operator=(ArgbPixels&&) = delete;
    ~ArgbPixels();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint32_t At(int32_t x, int32_t y) const { return Row(y)[static_cast<size_t>(x)]; }
    std::span<const uint32_t> Row(int32_t y) const {
        // The lock's rows are whole 32-bit words, each starting on a word boundary.
        const auto* row = static_cast<const uint8_t*>(data_.Scan0) +
                          static_cast<ptrdiff_t>(y) * data_.Stride;
        return {reinterpret_cast<const uint32_t*>(row), static_cast<size_t>(width_)};
    }

private:
    ArgbPixels(Image& image, const BitmapData& data, int32_t width, int32_t height)
        : image_(&image), data_(data), width_(width), height_(height) {}

    Image* image_ = nullptr;  // null once moved from: nothing left to unlock
    BitmapData data_{};
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace charart
