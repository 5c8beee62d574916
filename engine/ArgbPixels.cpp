#include "engine/ArgbPixels_p.h"

#include <cstring>
#include <utility>

#include "engine/Values.h"

namespace charart {

std::optional<ArgbPixels> ArgbPixels::Read(Image& image) {
    const int32_t width = image.GetWidth();
    const int32_t height = image.GetHeight();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    BitmapData data{};
    if (!image.LockBits(MakeRect(0, 0, width, height), Gdiplus::ImageLockModeRead,
                        Gdiplus::PixelFormat32bppARGB, data))
        return std::nullopt;
    ArgbPixels pixels;
    pixels.locked_ = &image;
    pixels.data_ = data;
    pixels.width_ = width;
    pixels.height_ = height;
    if (reinterpret_cast<uintptr_t>(data.Scan0) % alignof(uint32_t) == 0 &&
        data.Stride % static_cast<int32_t>(sizeof(uint32_t)) == 0) {
        pixels.first_ = static_cast<const uint32_t*>(data.Scan0);
        pixels.stride_ = data.Stride / static_cast<int32_t>(sizeof(uint32_t));
        return pixels;
    }
    // Should the copy throw, the destructor unlocks the image.
    pixels.copy_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels.copy_.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                    rowBytes);
    image.UnlockBits(pixels.data_);
    pixels.locked_ = nullptr;
    pixels.first_ = pixels.copy_.data();
    pixels.stride_ = width;
    return pixels;
}

ArgbPixels::ArgbPixels(ArgbPixels&& other) noexcept
    : locked_(std::exchange(other.locked_, nullptr)),
      data_(other.data_),
      copy_(std::move(other.copy_)),
      first_(other.first_),  // a moved vector keeps its elements where they were
      stride_(other.stride_),
      width_(other.width_),
      height_(other.height_) {}

ArgbPixels::~ArgbPixels() {
    if (locked_)
        locked_->UnlockBits(data_);
}

}  // namespace charart
