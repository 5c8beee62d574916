#include "engine/TrimBlankMargins.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/Values.h"
#include "platform/win32/handle_number.h"

namespace charart {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// How far in from each side the column scans look.
constexpr int32_t kColumnScanLimit = 10;

// The pixels of a bitmap as 32-bit ARGB, read in one lock. A bitmap that cannot be locked reads
// as all 0, as a pixel that cannot be read does.
class Pixels {
public:
    Pixels(uint32_t bitmap, int32_t width, int32_t height)
        : width_(width), argb_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {
        auto* native = platform::ToOpaque<GpBitmap>(bitmap);
        const GpRect all{0, 0, width, height};
        BitmapData data{};
        if (GdipBitmapLockBits(native, &all, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok)
            return;
        for (int32_t y = 0; y < height; ++y) {
            const auto* row =
                static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
            std::memcpy(argb_.data() + static_cast<size_t>(y) * width, row,
                        static_cast<size_t>(width) * 4);
        }
        GdipBitmapUnlockBits(native, &data);
    }

    uint32_t At(int32_t x, int32_t y) const {
        return argb_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x];
    }

private:
    int32_t width_;
    std::vector<uint32_t> argb_;
};

}  // namespace

// The four scans run on one reading of the pixels and end in one crop. That gives the very
// picture that cropping after each scan gives: a scan cuts only blank lines, which hold nothing
// but 0, so cutting them changes no other line's blankness, and one crop of a 32-bit ARGB
// bitmap to the final rectangle copies the same pixels as a chain of crops.
void TrimBlankMargins(Image& image) {
    const int32_t height = image.GetHeight();
    const int32_t width = image.GetWidth();
    if (width <= 0 || height <= 0)
        return;
    const Pixels pixels(image.GetHandle(), width, height);

    // Columns outside [0, width) count as blank, as pixels read outside the bitmap are 0.
    const auto columnBlank = [&](int32_t x) {
        if (x < 0 || x >= width)
            return true;
        for (int32_t y = 0; y < height; ++y) {
            if (pixels.At(x, y) != 0)
                return false;
        }
        return true;
    };

    int32_t left = 0;
    for (int32_t c = 0; c < kColumnScanLimit; ++c) {
        if (!columnBlank(c)) {
            left = c;
            break;
        }
    }
    // The right scan counts from the right edge; a column left of `left` has been cut already
    // and counts as blank, which it is.
    int32_t right = width;
    for (int32_t k = 1; k <= kColumnScanLimit; ++k) {
        const int32_t x = width - k;
        if (x >= left && !columnBlank(x)) {
            right = x + 1;
            break;
        }
    }

    const auto rowBlank = [&](int32_t y) {
        for (int32_t x = left; x < right; ++x) {
            if (pixels.At(x, y) != 0)
                return false;
        }
        return true;
    };
    int32_t top = 0;
    while (top < height && rowBlank(top))
        ++top;
    int32_t bottom = height;
    if (top == height) {
        top = 0;  // no inked row: nothing is cut at the top, nor at the bottom
    } else {
        while (rowBlank(bottom - 1))  // stops at the latest at row `top`, which holds ink
            --bottom;
    }

    if (left == 0 && right == width && top == 0 && bottom == height)
        return;
    const uint32_t replaced = image.GetHandle();
    image.CloneBitmapAreaI(MakeRect(left, top, right - left, bottom - top), PixelFormat32bppARGB,
                           image);
    if (image.GetHandle() != replaced)
        GdipDisposeImage(platform::ToOpaque<GpImage>(replaced));
}

}  // namespace charart
