#include "platform/gdiplus/pixel_formats_p.h"

#include <array>
#include <cstring>

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

uint32_t LoadWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

void StoreWord(uint8_t* p, uint32_t word) {
    std::memcpy(p, &word, 4);
}

// c × a ÷ 255, rounded to nearest, exact for every pair of bytes.
uint32_t MultiplyRounded(uint32_t c, uint32_t a) {
    const uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// 32 bpp ARGB: B, G, R, A bytes, which is the ARGB word in little-endian order.
void ArgbToArgb(const uint8_t* row, int x, int count, uint32_t* argb) {
    std::memcpy(argb, row + 4 * static_cast<size_t>(x), 4 * static_cast<size_t>(count));
}
void ArgbFromArgb(const uint32_t* argb, int count, uint8_t* row, int x) {
    std::memcpy(row + 4 * static_cast<size_t>(x), argb, 4 * static_cast<size_t>(count));
}

void PargbToArgb(const uint8_t* row, int x, int count, uint32_t* argb) {
    const uint8_t* p = row + 4 * static_cast<size_t>(x);
    for (int i = 0; i < count; ++i, p += 4)
        argb[i] = Unpremultiply(LoadWord(p));
}
void PargbFromArgb(const uint32_t* argb, int count, uint8_t* row, int x) {
    uint8_t* p = row + 4 * static_cast<size_t>(x);
    for (int i = 0; i < count; ++i, p += 4)
        StoreWord(p, Premultiply(argb[i]));
}

constexpr PixelFormatCodec kCodecs[] = {
    {PixelFormat32bppARGB, 32, ArgbToArgb, ArgbFromArgb},
    {PixelFormat32bppPARGB, 32, PargbToArgb, PargbFromArgb},
};

constexpr PixelFormat kPublished[] = {
    PixelFormat1bppIndexed,    PixelFormat4bppIndexed, PixelFormat8bppIndexed,
    PixelFormat16bppGrayScale, PixelFormat16bppRGB555, PixelFormat16bppRGB565,
    PixelFormat16bppARGB1555,  PixelFormat24bppRGB,    PixelFormat32bppRGB,
    PixelFormat32bppARGB,      PixelFormat32bppPARGB,  PixelFormat48bppRGB,
    PixelFormat64bppARGB,      PixelFormat64bppPARGB,  PixelFormat32bppCMYK,
};

// 255 × 2^16 ÷ a, rounded, so that (c × table[a] + 2^15) >> 16 is c × 255 ÷ a rounded.
std::array<uint32_t, 256> MakeUnpremultiplyTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t a = 1; a < 256; ++a)
        table[a] = (255u * 65536u + a / 2) / a;
    return table;
}
const std::array<uint32_t, 256> kUnpremultiply = MakeUnpremultiplyTable();

uint32_t UnpremultiplyChannel(uint32_t c, uint32_t a) {
    if (c >= a)
        return 255;
    return (c * kUnpremultiply[a] + 32768) >> 16;
}

}  // namespace

const PixelFormatCodec* FindPixelFormatCodec(PixelFormat format) {
    for (const PixelFormatCodec& codec : kCodecs)
        if (codec.format == format)
            return &codec;
    return nullptr;
}

bool IsPublishedPixelFormat(PixelFormat format) {
    for (PixelFormat published : kPublished)
        if (published == format)
            return true;
    return false;
}

uint64_t RowBytes(PixelFormat format, uint32_t width) {
    const uint64_t bits = static_cast<uint64_t>(width) * ((format >> 8) & 0xFF);
    return (bits + 7) / 8;
}

uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    if (a == 0)
        return 0;
    const uint32_t r = MultiplyRounded((argb >> 16) & 0xFF, a);
    const uint32_t g = MultiplyRounded((argb >> 8) & 0xFF, a);
    const uint32_t b = MultiplyRounded(argb & 0xFF, a);
    return a << 24 | r << 16 | g << 8 | b;
}

uint32_t Unpremultiply(uint32_t pargb) {
    const uint32_t a = pargb >> 24;
    if (a == 255)
        return pargb;
    if (a == 0)
        return 0;
    const uint32_t r = UnpremultiplyChannel((pargb >> 16) & 0xFF, a);
    const uint32_t g = UnpremultiplyChannel((pargb >> 8) & 0xFF, a);
    const uint32_t b = UnpremultiplyChannel(pargb & 0xFF, a);
    return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace charart::gdiplus
