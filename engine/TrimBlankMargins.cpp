#include "engine/TrimBlankMargins.h"

#include "engine/ArgbPixels_p.h"
#include "engine/Outcome_p.h"
#include "engine/Values.h"

namespace charart {

namespace {

// How far in from each side the column scans look.
constexpr int32_t kColumnScanLimit = 10;

// The four scans run on one reading of the pixels and end in one crop. That gives the very
// picture that cropping after each scan gives: a scan cuts only blank lines, which hold nothing
// but 0, so cutting them changes no other line's blankness, and one crop of a 32-bit ARGB
// bitmap to the final rectangle copies the same pixels as a chain of crops.
// The rectangle that the four scans leave of pixels.
Rect TrimmedArea(const ArgbPixels& pixels) {
    const int32_t width = pixels.Width();
    const int32_t height = pixels.Height();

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
        for (const uint32_t argb : pixels.Row(y).subspan(static_cast<size_t>(left),
                                                           static_cast<size_t>(right - left))) {
            if (argb != 0)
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
    return MakeRect(left, top, right - left, bottom - top);
}

Outcome Trim(Image& image) {
    if (image.GetHandle() == 0)
        return Outcome::Done;
    const int32_t width = image.GetWidth();
    const int32_t height = image.GetHeight();
    Rect area{};
    {
        // The bitmap is locked while its pixels are read, and must not be when it is cropped.
        const std::optional<ArgbPixels> pixels = ArgbPixels::Read(image);
        if (!pixels)
            return OutcomeOf(g_lastStatus);
        area = TrimmedArea(*pixels);
    }
    if (area.X == 0 && area.Y == 0 && area.Width == width && area.Height == height)
        return Outcome::Done;
    // The crop takes the image's place; the bitmap it replaces goes with this wrapper.
    Image replaced;
    replaced.SetHandle(image.GetHandle());
    const bool cropped = image.CloneBitmapAreaI(area, Gdiplus::PixelFormat32bppARGB, image);
    return cropped ? Outcome::Done : OutcomeOf(g_lastStatus);
}

}  // namespace

Outcome TrimBlankMargins(Image& image) noexcept {
    return Guarded([&] { return Trim(image); });
}

}  // namespace charart
