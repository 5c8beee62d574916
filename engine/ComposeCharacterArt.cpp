#include "engine/ComposeCharacterArt.h"

#include <cstring>

#include "engine/RowCallback.h"
#include "gdiplus/MemoryStream.h"
#include "platform/gdiplus/gdiplus.h"

namespace charart {

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// The bitmap decoded from a PNG, disposed with this object.
class DecodedBitmap {
public:
    explicit DecodedBitmap(std::span<const uint8_t> png) {
        if (png.empty())
            return;
        MemoryStream stream;
        if (IStream* s = stream.Create(png))
            GdipCreateBitmapFromStream(s, &bitmap_);
    }
    ~DecodedBitmap() {
        if (bitmap_)
            GdipDisposeImage(bitmap_);
    }
    DecodedBitmap(const DecodedBitmap&) = delete;
    DecodedBitmap& operator=(const DecodedBitmap&) = delete;

    GpBitmap* get() const { return bitmap_; }

private:
    GpBitmap* bitmap_ = nullptr;
};

// All pixels of a bitmap as 32-bit ARGB, read in one lock rather than a call per pixel.
struct Pixels {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> argb;
};

Pixels ReadPixels(GpBitmap* bitmap) {
    Pixels pixels;
    if (!bitmap || GdipGetImageWidth(bitmap, &pixels.width) != Ok ||
        GdipGetImageHeight(bitmap, &pixels.height) != Ok || pixels.width == 0 || pixels.height == 0)
        return {};
    const GpRect all{0, 0, static_cast<INT>(pixels.width), static_cast<INT>(pixels.height)};
    BitmapData data{};
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok)
        return {};
    pixels.argb.resize(size_t(pixels.width) * pixels.height);
    for (UINT y = 0; y < pixels.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride;
        std::memcpy(pixels.argb.data() + size_t(y) * pixels.width, row, pixels.width * 4u);
    }
    GdipBitmapUnlockBits(bitmap, &data);
    return pixels;
}

}  // namespace

std::string ComposeCharacterArt(std::span<const uint8_t> png,
                                const std::optional<ByteBuffer>& emptyGlyph,
                                const std::optional<ByteBuffer>& filledGlyph) {
    // Each glyph is converted once for the whole picture, not once per pixel: the result is the
    // same, since a glyph converts the same way every time.
    const std::string empty = UnicodeToAnsi(emptyGlyph ? *emptyGlyph : AnsiToUnicode("\xA1\xF0"));
    const std::string filled =
        UnicodeToAnsi(filledGlyph ? *filledGlyph : AnsiToUnicode("\xA1\xF1"));

    const DecodedBitmap bitmap(png);
    const Pixels pixels = ReadPixels(bitmap.get());

    std::string art;
    art.reserve(size_t(pixels.height) *
                (size_t(pixels.width) * std::max(empty.size(), filled.size()) + 2));
    for (UINT y = 0; y < pixels.height; ++y) {
        const uint32_t* row = pixels.argb.data() + size_t(y) * pixels.width;
        for (UINT x = 0; x < pixels.width; ++x)
            art += row[x] != 0 ? filled : empty;
        art += "\r\n";
        if (!RunRowCallback())
            break;
    }
    return art;
}

}  // namespace charart
