// What the codecs share: reading and writing whole streams, the limit on what a decoder may
// allocate, and the builder that turns decoded rows into a bitmap in its file's own pixel format.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gdiplus/bitmap_p.h"

namespace charart::gdiplus {

// The most pixel bytes (at 4 bytes a pixel) one decoded image may hold. Bitmap::kMaxPixelBytes
// unless lowered, which the fuzzing targets do so that they explore data rather than memory.
uint64_t DecodeLimit();
void SetDecodeLimit(uint64_t bytes);
// Whether a width × height picture (with frames earlier ones already took) fits the limit.
bool FitsDecodeLimit(uint64_t width, uint64_t height, uint64_t alreadyUsed = 0);

// Everything from the stream's current position to its end. OutOfMemory for a stream longer
// than any image could be, InvalidParameter when the stream refuses to be read.
Gdiplus::Status ReadRest(IStream* stream, std::vector<BYTE>& out);
// Writes every byte, or answers Win32Error.
Gdiplus::Status WriteAll(IStream* stream, const void* data, size_t length);

// Little-endian numbers at an offset of a byte buffer; the caller checks the length.
inline uint16_t Le16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Le32(const BYTE* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void PutLe16(std::vector<BYTE>& out, uint32_t v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
inline void PutLe32(std::vector<BYTE>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<BYTE>(v >> shift));
}

// Builds the bitmap of one decoded picture. It is made in the file's own pixel format where
// bitmaps can be stored in it, and in 32 bpp ARGB otherwise; rows arrive as palette indexes or
// as ARGB words whatever the bitmap's format.
class BitmapBuilder {
public:
    // palette: the colours indexes stand for. Indexes the palette lacks read as opaque black.
    Gdiplus::Status Start(UINT width, UINT height, Gdiplus::PixelFormat native,
                          std::vector<Gdiplus::ARGB> palette = {});
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    const std::vector<Gdiplus::ARGB>& Palette() const { return palette_; }
    // One byte per pixel, width of them.
    void SetIndexRow(UINT y, const uint8_t* indexes);
    void SetArgbRow(UINT y, const uint32_t* argb);
    // Row y read back as ARGB words.
    void GetArgbRow(UINT y, uint32_t* argb) const;
    std::unique_ptr<Bitmap> Finish(const GUID& rawFormat);

private:
    std::unique_ptr<Bitmap> bitmap_;
    std::vector<Gdiplus::ARGB> palette_;
    UINT width_ = 0;
    UINT height_ = 0;
    bool indexed_ = false;
    std::vector<uint32_t> scratch_;
};

// The bitmap's pixels as rows of ARGB words, one row at a time, whatever its format.
class ArgbRows {
public:
    explicit ArgbRows(const Bitmap& bitmap);
    const uint32_t* Row(UINT y);

private:
    const Bitmap& bitmap_;
    std::vector<uint32_t> row_;
};

// A picture of at most 256 colours: one index a pixel, the palette they index and the index
// that stands for transparency (-1 for none).
struct IndexedPicture {
    UINT width = 0, height = 0;
    std::vector<uint8_t> indexes;
    std::vector<Gdiplus::ARGB> palette;
    int transparent = -1;
};

// The bitmap in at most maxColours colours (2 to 256): exactly when it has no more, by median
// cut otherwise. With transparency, pixels of alpha under one half share one index of their
// own (colour 0, the last entry); without, alpha is dropped.
IndexedPicture Quantize(const Bitmap& bitmap, size_t maxColours, bool transparency);
// The bitmap's own indexes and palette when it is indexed with no more colours; Quantize
// otherwise.
IndexedPicture ToIndexed(const Bitmap& bitmap, size_t maxColours, bool transparency);

// The first value of the encoder parameter with this GUID, if it has Long values.
bool FindLongParameter(const Gdiplus::EncoderParameters* parameters, const GUID& guid,
                       ULONG* value);

}  // namespace charart::gdiplus
