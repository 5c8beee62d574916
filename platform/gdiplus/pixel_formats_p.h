// The pixel formats that bitmaps are stored in, and the one place where a format's pixels turn
// into ARGB words and back. Every pixel access of a bitmap (GetPixel, SetPixel, LockBits,
// clones, codecs, drawing) goes through a PixelFormatCodec, so a new format is one more entry
// in the table of pixel_formats.cpp.
#pragma once

#include <cstdint>

#include "platform/gdiplus/gdiplus_pixel_formats.h"

namespace charart::gdiplus {

struct PixelFormatCodec {
    Gdiplus::PixelFormat format;
    int bitsPerPixel;
    // Reads count pixels of a row, starting at pixel x, as unpremultiplied ARGB words. The row
    // need not be aligned.
    void (*toArgb)(const uint8_t* row, int x, int count, uint32_t* argb);
    // Writes count unpremultiplied ARGB words into a row, starting at pixel x.
    void (*fromArgb)(const uint32_t* argb, int count, uint8_t* row, int x);
};

// The codec of a format bitmaps can be stored in, locked into or cloned to; null for any other.
const PixelFormatCodec* FindPixelFormatCodec(Gdiplus::PixelFormat format);

// Whether format is one of the published pixel formats (whether or not bitmaps of it can be
// made yet).
bool IsPublishedPixelFormat(Gdiplus::PixelFormat format);

// Bytes that a row of width pixels of format needs, without padding; 0 when it overflows.
uint64_t RowBytes(Gdiplus::PixelFormat format, uint32_t width);

// Premultiplying rounds each colour to the nearest value; unpremultiplying an already
// premultiplied word gives back exactly the word it came from when premultiplied again. A colour
// larger than its alpha (no premultiplied word has one) saturates at 255.
uint32_t Premultiply(uint32_t argb);
uint32_t Unpremultiply(uint32_t pargb);

}  // namespace charart::gdiplus
