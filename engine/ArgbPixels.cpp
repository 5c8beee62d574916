#include "engine/ArgbPixels_p.h"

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
    return ArgbPixels(image, data, width, height);
}

ArgbPixels::ArgbPixels(ArgbPixels&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)),
      data_(other.data_),
      width_(other.width_),
      height_(other.height_) {}

ArgbPixels::~ArgbPixels() {
    if (image_)
        image_->UnlockBits(data_);
}

}  // namespace charart
