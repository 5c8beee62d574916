// Coverage: how much of each pixel of a device rectangle a primitive covers, one byte a pixel,
// 0 for none and 255 for full. Text, paths, strokes and regions all become coverage before any
// pixel of a surface changes.
#pragma once

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace charart::gdiplus {

struct Coverage {
    // The pixel rectangle covered; empty when no pixel has ink.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Rows of width bytes, top down.
    std::vector<uint8_t> alpha;

    bool Empty() const { return width <= 0 || height <= 0; }
};

// The columns [first, end) of a row of width coverage bytes from its first covered pixel to its
// last; first == end when it has none. Long runs of nothing are skipped sixteen bytes at a time,
// as a thin shape's mask is mostly nothing.
struct InkedColumns {
    int first;
    int end;
};

// One bit for each of the sixteen bytes from row that is not zero, the first byte the lowest bit.
inline unsigned InkedBits(const uint8_t* row) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) &
           0xFFFFu;
#else
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<unsigned>(row[i] != 0) << i;
    return bits;
#endif
}

inline InkedColumns FindInked(const uint8_t* row, int width) {
    constexpr int kStep = 16;
    int first = 0;
    for (; first + kStep <= width; first += kStep)
        if (const unsigned bits = InkedBits(row + first)) {
            first += __builtin_ctz(bits);
            break;
        }
    if (first + kStep > width)
        while (first < width && row[first] == 0)
            ++first;
    if (first == width)
        return {width, width};
    int end = width;
    for (; end - kStep >= first; end -= kStep)
        if (const unsigned bits = InkedBits(row + end - kStep)) {
            end -= kStep - (32 - __builtin_clz(bits));
            return {first, end};
        }
    while (end > first && row[end - 1] == 0)
        --end;
    return {first, end};
}

}  // namespace charart::gdiplus
