#include "platform/gdiplus/resample_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdiplus/pixel_formats_p.h"

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

using Words = SampleWindow::Words;

// The per-pixel work of a row's loop, which the compiler would otherwise call.
#define CHARART_INLINE __attribute__((always_inline))

// Positions are walked in 32.32 fixed point from an offset that keeps them positive; a point
// farther out than kReach from the window lies outside any window a bitmap can have, and is
// held near kReach.
constexpr double kReach = 1073741824.0;  // 2^30
constexpr double kFixedOne = 4294967296.0;
constexpr int64_t kOffsetPixels = int64_t{1} << 30;

struct Fixed {
    int index;
    uint32_t fraction;  // 0 .. 2^32 - 1
};

Fixed ToFixed(double u) {
    // Held short of kReach itself, whose offset position would be 2^63.
    const double held = std::min(std::max(u, -kReach), kReach - 1);
    const auto fixed = static_cast<int64_t>((held + kReach) * kFixedOne);
    return {static_cast<int>((fixed >> 32) - kOffsetPixels), static_cast<uint32_t>(fixed)};
}

uint32_t LoadWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

uint32_t Premultiplied(uint32_t word, Words words) {
    switch (words) {
        case Words::Rgb:
            return word | 0xFF000000u;
        case Words::Pargb:
            return word;
        case Words::Argb:
            break;
    }
    const uint32_t alpha = word >> 24;
    return alpha == 255 ? word : alpha == 0 ? 0 : Premultiply(word);
}

uint32_t Straight(uint32_t premultiplied) {
    const uint32_t alpha = premultiplied >> 24;
    return alpha == 255 ? premultiplied : alpha == 0 ? 0 : Unpremultiply(premultiplied);
}

// A source word as the straight colour it stands for.
template <Words kWords>
uint32_t StraightWord(uint32_t word) {
    if constexpr (kWords == Words::Argb)
        return word;
    else if constexpr (kWords == Words::Rgb)
        return word | 0xFF000000u;
    else
        return Straight(word);
}

// a and b mixed as (256 - w) : w, two channels at a time.
uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t keep = 256 - w;
    const uint32_t rb =
        (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    const uint32_t ag =
        (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) &
        0xFF00FF00u;
    return rb | ag;
}

// The cubic of parameter -0.5 at distance x from a pixel centre.
double Cubic(double x) {
    constexpr double a = -0.5;
    x = std::fabs(x);
    if (x <= 1)
        return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2)
        return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

int WrapIndex(int i, int n, bool flip) {
    if (!flip) {
        const int m = i % n;
        return m < 0 ? m + n : m;
    }
    const int64_t period = 2 * int64_t{n};
    int64_t m = i % period;
    if (m < 0)
        m += period;
    return static_cast<int>(m < n ? m : period - 1 - m);
}

// The taps that make each of `to` pixels from `from` along one axis, for a shrink: weights in
// units of 1/kTapOne that add up to exactly kTapOne.
constexpr int kTapShift = 14;
constexpr int32_t kTapOne = 1 << kTapShift;

struct Taps {
    int first;
    std::vector<int32_t> weights;
};

// The exact weights, adding up to 1, with which the shrink of `from` pixels to `to` makes
// pixel o: exact[k] for pixel first + k.
int ShrinkWeights(int from, int to, bool cubic, int o, std::vector<double>& exact) {
    const double scale = static_cast<double>(from) / to;
    const double reach = cubic ? 2 * scale : scale / 2;
    const double centre = (o + 0.5) * scale;
    const int first = std::max(0, static_cast<int>(std::floor(centre - reach)));
    const int end = std::min(from, static_cast<int>(std::ceil(centre + reach)));
    exact.clear();
    double sum = 0;
    for (int i = first; i < end; ++i) {
        const double w = cubic ? Cubic((i + 0.5 - centre) / scale)
                               : std::max(0.0, std::min<double>(i + 1, centre + reach) -
                                                   std::max<double>(i, centre - reach));
        exact.push_back(w);
        sum += w;
    }
    for (double& w : exact)
        w = sum != 0 ? w / sum : 0;
    return first;
}

// Exact weights in units of 1/kTapOne, adding up to exactly kTapOne: the largest takes what
// rounding leaves over.
template <class Weight>
void Quantize(const double* exact, size_t count, std::vector<Weight>& out) {
    const size_t from = out.size();
    int32_t total = 0;
    size_t largest = 0;
    for (size_t k = 0; k < count; ++k) {
        const auto w = static_cast<int32_t>(std::lround(exact[k] * kTapOne));
        out.push_back(static_cast<Weight>(w));
        total += w;
        if (exact[k] > exact[largest])
            largest = k;
    }
    if (count != 0)
        out[from + largest] = static_cast<Weight>(out[from + largest] + kTapOne - total);
}

std::vector<Taps> ShrinkTaps(int from, int to, bool cubic) {
    std::vector<Taps> taps(static_cast<size_t>(to));
    std::vector<double> exact;
    for (int o = 0; o < to; ++o) {
        Taps& t = taps[static_cast<size_t>(o)];
        t.first = ShrinkWeights(from, to, cubic, o, exact);
        Quantize(exact.data(), exact.size(), t.weights);
    }
    return taps;
}

// The size the high-quality modes shrink an axis of size pixels to when one device pixel spans
// span of them: the size itself unless that is more than one.
int ShrunkSize(int size, double span) {
    if (!(span > 1.0) || !std::isfinite(span))
        return size;
    return static_cast<int>(std::clamp<double>(std::lround(size / span), 1.0, size));
}

// Channel sums of premultiplied words in units of 1/kTapOne, back to a word with each channel
// held to what a premultiplied word can keep.
CHARART_INLINE inline uint32_t PackSums(const int32_t* sums) {
    const auto channel = [](int32_t sum, int32_t most) {
        return std::clamp((sum + kTapOne / 2) >> kTapShift, 0, most);
    };
    const int32_t alpha = channel(sums[3], 255);
    uint32_t word = static_cast<uint32_t>(alpha) << 24;
    for (int k = 0; k < 3; ++k)
        word |= static_cast<uint32_t>(channel(sums[k], alpha)) << (8 * k);
    return word;
}

CHARART_INLINE inline void AddWord(int32_t* sums, uint32_t word, int32_t w) {
    for (int k = 0; k < 4; ++k)
        sums[k] += w * static_cast<int32_t>((word >> (8 * k)) & 0xFF);
}

// A premultiplied colour as four float channels, and back with each channel held to what a
// premultiplied word can keep.
struct Channels4 {
    float c[4] = {};
    void Add(uint32_t word, float w) {
        for (int k = 0; k < 4; ++k)
            c[k] += w * static_cast<float>((word >> (8 * k)) & 0xFF);
    }
    uint32_t Word() const {
        // Rounded by adding a half: every value is held to 0 or more first.
        const float alpha = std::clamp(c[3], 0.0f, 255.0f);
        uint32_t word = static_cast<uint32_t>(alpha + 0.5f) << 24;
        for (int k = 0; k < 3; ++k)
            word |= static_cast<uint32_t>(std::clamp(c[k], 0.0f, alpha) + 0.5f) << (8 * k);
        return word;
    }
};

// ---- upright maps, one axis at a time ----

// One axis of an upright map: device position p has its centre at source coordinate
// scale × (p + 0.5) + offset, along an axis of size pixels that the high-quality modes first
// shrink to shrunk pixels. kernel is the plain filter's taps: 1 nearest neighbour, 2 bilinear,
// 4 bicubic.
struct AxisMap {
    int size;
    int shrunk;
    int kernel;
    double scale;
    double offset;
    bool tile;  // else clamped, the border colour past the edges
    bool flip;
};

// A tap of the border colour rather than of a pixel.
constexpr int32_t kBorderTap = -1;

// What is known of a source row's alphas.
constexpr uint8_t kUnknown = 0;
constexpr uint8_t kOpaque = 1;
constexpr uint8_t kTranslucent = 2;

// The taps of a run of device positions [first, end) along one axis, count of them for each:
// position first + k mixes the pixels index[count × k + t] in weights weight[count × k + t] of
// 1/kTapOne, adding up to kTapOne (a position with fewer taps has the rest weigh nothing);
// inside[k] when none of them is the border.
// lowest and highest are the pixels the taps reach, border aside (lowest > highest for none).
// halving[k]: how many positions from first + k on each take one pixel, or mix two neighbouring
// pixels in equal weights, every one starting two pixels after the one before (what drawing at
// exactly half size gives), so that a loop can read their pixels in a run.
struct AxisTaps {
    int first = 0;
    int end = 0;
    size_t count = 0;
    std::vector<int32_t> index;
    std::vector<int16_t> weight;
    std::vector<uint8_t> inside;
    std::vector<uint32_t> halving;
    int32_t lowest = 0;
    int32_t highest = -1;

    // Room for BuildTaps' work, kept between builds.
    std::vector<std::pair<int32_t, double>> taps;
    std::vector<double> spread;
    std::vector<double> merged;
    std::vector<uint32_t> start;
    std::vector<int32_t> looseIndex;
    std::vector<int16_t> looseWeight;
};

// The most taps a position of the axis can have: a bound on what BuildTaps gives.
double MostTaps(const AxisMap& axis) {
    if (axis.shrunk == axis.size)
        return axis.kernel;
    const double ratio = static_cast<double>(axis.size) / axis.shrunk;
    const double reach = axis.kernel == 4 ? 2 * ratio : ratio / 2;
    return axis.kernel * (std::ceil(2 * reach) + 2);
}

// The plain filter's taps at coordinate s of an axis: pixel indices and exact weights adding up
// to 1; the count of them.
int PlainTaps(int kernel, double s, int64_t (&index)[4], double (&weight)[4]) {
    s = std::min(std::max(s, -kReach), kReach);
    if (kernel == 1) {
        index[0] = static_cast<int64_t>(std::floor(s));
        weight[0] = 1;
        return 1;
    }
    const double t = s - 0.5;
    const double i = std::floor(t);
    const double f = t - i;
    const auto base = static_cast<int64_t>(i);
    if (kernel == 2) {
        index[0] = base;
        index[1] = base + 1;
        weight[0] = 1 - f;
        weight[1] = f;
        return 2;
    }
    for (int k = 0; k < 4; ++k) {
        index[k] = base - 1 + k;
        weight[k] = Cubic(f + 1 - k);
    }
    return 4;
}

// Index i of an axis of n pixels as the edge takes it: the pixel it tiles to, or the border.
int32_t EdgeIndex(int64_t i, int n, const AxisMap& axis) {
    if (i >= 0 && i < n)
        return static_cast<int32_t>(i);
    if (!axis.tile)
        return kBorderTap;
    return WrapIndex(static_cast<int>(i), n, axis.flip);
}

// The taps of positions [first, end) of the axis: the plain filter's taps in the shrunk axis,
// each spread over the pixels its shrink takes, merged by pixel.
void BuildTaps(const AxisMap& axis, int first, int end, AxisTaps& out) {
    out.first = first;
    out.end = end;
    out.inside.clear();
    std::vector<std::pair<int32_t, double>>& taps = out.taps;
    std::vector<double>& spread = out.spread;
    std::vector<double>& merged = out.merged;
    std::vector<uint32_t>& start = out.start;
    std::vector<int32_t>& loose = out.looseIndex;
    std::vector<int16_t>& looseWeight = out.looseWeight;
    start.clear();
    loose.clear();
    looseWeight.clear();
    const bool shrinks = axis.shrunk != axis.size;
    const double toShrunk = static_cast<double>(axis.shrunk) / axis.size;
    for (int p = first; p < end; ++p) {
        taps.clear();
        const double s = axis.scale * (p + 0.5) + axis.offset;
        int64_t index[4];
        double weight[4];
        const int plain = PlainTaps(axis.kernel, shrinks ? s * toShrunk : s, index, weight);
        for (int k = 0; k < plain; ++k) {
            const int32_t q = EdgeIndex(index[k], axis.shrunk, axis);
            if (weight[k] == 0)
                continue;
            if (!shrinks || q == kBorderTap) {
                taps.push_back({q, weight[k]});
                continue;
            }
            const int from = ShrinkWeights(axis.size, axis.shrunk, axis.kernel == 4, q, spread);
            for (size_t m = 0; m < spread.size(); ++m)
                if (spread[m] != 0)
                    taps.push_back({from + static_cast<int32_t>(m), weight[k] * spread[m]});
        }
        std::sort(taps.begin(), taps.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        start.push_back(static_cast<uint32_t>(loose.size()));
        merged.clear();
        for (size_t k = 0; k < taps.size(); ++k) {
            if (k > 0 && taps[k].first == taps[k - 1].first) {
                merged.back() += taps[k].second;
                continue;
            }
            loose.push_back(taps[k].first);
            merged.push_back(taps[k].second);
        }
        if (merged.empty()) {
            // Nothing reached (every weight zero): the nearest pixel, as the plain filter's.
            loose.push_back(EdgeIndex(index[0], axis.size, axis));
            merged.push_back(1);
        }
        Quantize(merged.data(), merged.size(), looseWeight);
        out.inside.push_back(loose[start.back()] != kBorderTap);
    }
    start.push_back(static_cast<uint32_t>(loose.size()));
    // The same count for every position, so that a row's loop knows it beforehand.
    size_t count = 1;
    for (size_t k = 0; k + 1 < start.size(); ++k)
        count = std::max<size_t>(count, start[k + 1] - start[k]);
    out.count = count;
    const size_t positions = start.size() - 1;
    out.index.resize(count * positions);
    out.weight.resize(count * positions);
    out.lowest = INT32_MAX;
    out.highest = -1;
    for (size_t k = 0; k < positions; ++k)
        for (size_t t = 0; t < count; ++t) {
            const bool real = start[k] + t < start[k + 1];
            const int32_t i = loose[real ? start[k] + t : start[k]];
            out.index[count * k + t] = i;
            out.weight[count * k + t] = real ? looseWeight[start[k] + t] : int16_t{0};
            if (i != kBorderTap) {
                out.lowest = std::min(out.lowest, i);
                out.highest = std::max(out.highest, i);
            }
        }
    out.halving.assign(positions, 0);
    if (count > 2)
        return;
    for (size_t k = positions; k-- > 0;) {
        const int32_t* i = &out.index[count * k];
        const int16_t* w = &out.weight[count * k];
        // Wrapped or border taps are never one pixel apart.
        if (i[0] == kBorderTap ||
            (count == 2 && (i[1] != i[0] + 1 || w[0] != kTapOne / 2 || w[1] != kTapOne / 2)))
            continue;
        const bool next = k + 1 < positions && i[count] == i[0] + 2;
        out.halving[k] = 1 + (next ? out.halving[k + 1] : 0);
    }
}

// A source word premultiplied, as the words of the window keep it.
template <Words kWords>
CHARART_INLINE inline uint32_t Pixel(const uint8_t* row, int32_t i) {
    const uint32_t word = LoadWord(row + 4 * static_cast<ptrdiff_t>(i));
    if constexpr (kWords == Words::Argb)
        return word >> 24 == 255 ? word : Premultiplied(word, kWords);
    else
        return Premultiplied(word, kWords);
}

// The four channels of a pixel filtered across, in units of 1/64 (a sum of weights in 1/kTapOne
// times 8-bit channels, rounded), held to what 16 bits keep.
constexpr int kAcrossShift = 8;
constexpr int kDownShift = 2 * kTapShift - kAcrossShift;

int16_t HeldTo16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

#if defined(__SSE2__)
// Four premultiplied words stored as the straight ones they stand for.
CHARART_INLINE inline void StoreStraight(__m128i words, uint32_t* out) {
    const __m128i alphas = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(words, alphas), alphas)) != 0xFFFF)
        for (int i = 0; i < 4; ++i)
            out[i] = Straight(out[i]);
}
#endif

// What the rows across at rows[k] weighed down by weights[k] give for count pixels, as straight
// ARGB: premultiplied words first, each channel held to what a premultiplied word can keep
// (kColourAboveAlpha when negative weights can lift a colour above its alpha; mixes of weights of
// 0 or more cannot). kTaps rows, any count for 0; two rows at a time in 32-bit sums of 16-bit
// products.
template <size_t kTaps, bool kColourAboveAlpha>
void MixDown(const int16_t* const* rows, const int16_t* weights, size_t anyTaps, size_t at,
             int count, uint32_t* out) {
    constexpr int32_t kHalf = 1 << (kDownShift - 1);
    const size_t taps = kTaps != 0 ? kTaps : anyTaps;
    int n = 0;
#if defined(__SSE2__)
    const __m128i half = _mm_set1_epi32(kHalf);
    const __m128i zero = _mm_setzero_si128();
    __m128i pairs[kTaps != 0 ? (kTaps + 1) / 2 : 1];
    const auto pair = [&](size_t k) {
        const auto w0 = static_cast<uint16_t>(weights[k]);
        const auto w1 = k + 1 < taps ? static_cast<uint16_t>(weights[k + 1]) : uint16_t{0};
        return _mm_set1_epi32(static_cast<int32_t>(uint32_t{w1} << 16 | w0));
    };
    if constexpr (kTaps != 0)
        for (size_t k = 0; k < kTaps; k += 2)
            pairs[k / 2] = pair(k);
    // Two pixels of rows k and k + 1 (or nothing) at offset, interleaved and weighed.
    const auto weigh = [&](size_t k, size_t offset, __m128i& low, __m128i& high) CHARART_INLINE {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + offset));
        const __m128i b =
            k + 1 < taps ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + offset))
                         : zero;
        const __m128i w = kTaps != 0 ? pairs[k / 2] : pair(k);
        low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
        high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
    };
    const auto held = [&](__m128i low, __m128i high) CHARART_INLINE {
        __m128i v =
            _mm_packs_epi32(_mm_srai_epi32(low, kDownShift), _mm_srai_epi32(high, kDownShift));
        if constexpr (kColourAboveAlpha) {
            __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
            alpha = _mm_min_epi16(_mm_max_epi16(alpha, zero), _mm_set1_epi16(255));
            v = _mm_min_epi16(v, alpha);
        }
        return v;
    };
    for (; n + 4 <= count; n += 4) {
        __m128i low0 = half, high0 = half, low1 = half, high1 = half;
        const size_t offset = 4 * (at + static_cast<size_t>(n));
        for (size_t k = 0; k < taps; k += 2) {
            weigh(k, offset, low0, high0);
            weigh(k, offset + 8, low1, high1);
        }
        StoreStraight(_mm_packus_epi16(held(low0, high0), held(low1, high1)), out + n);
    }
#endif
    for (; n < count; ++n) {
        int32_t sums[4];
        const size_t offset = 4 * (at + static_cast<size_t>(n));
        for (int c = 0; c < 4; ++c) {
            int32_t sum = kHalf;
            for (size_t k = 0; k < taps; ++k)
                sum += int32_t{weights[k]} * rows[k][offset + c];
            sums[c] = sum >> kDownShift;
        }
        const int32_t alpha = std::clamp(sums[3], 0, 255);
        uint32_t word = static_cast<uint32_t>(alpha) << 24;
        for (int c = 0; c < 3; ++c)
            word |= static_cast<uint32_t>(std::clamp(sums[c], 0, kColourAboveAlpha ? alpha : 255))
                    << (8 * c);
        out[n] = Straight(word);
    }
}

// Two rows across mixed down in equal weights, as MixDown mixes them: with weights of kTapOne / 2
// its sum comes to (a + b + 64) >> 7, which 16 bits hold for rows filtered in weights of 0 or
// more (each channel at most 255 × 64).
void MixHalves(const int16_t* const* rows, const int16_t* weights, size_t at, int count,
               uint32_t* out) {
    int n = 0;
#if defined(__SSE2__)
    constexpr int kShift = kDownShift - (kTapShift - 1);
    const __m128i half = _mm_set1_epi16(1 << (kShift - 1));
    const int16_t* a = rows[0] + 4 * at;
    const int16_t* b = rows[1] + 4 * at;
    const auto mix = [&](size_t offset) CHARART_INLINE {
        const __m128i sum =
            _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + offset)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + offset)));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), kShift);
    };
    for (; n + 4 <= count; n += 4) {
        const size_t offset = 4 * static_cast<size_t>(n);
        StoreStraight(_mm_packus_epi16(mix(offset), mix(offset + 8)), out + n);
    }
#endif
    MixDown<2, false>(rows, weights, 2, at + static_cast<size_t>(n), count - n, out + n);
}

// One column filtered across from words already premultiplied.
CHARART_INLINE inline void AcrossFrom(const uint32_t* words, const int16_t* weights, uint32_t taps,
                                      int16_t* out) {
    constexpr int32_t kHalf = 1 << (kAcrossShift - 1);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = _mm_set1_epi32(kHalf);
    uint32_t k = 0;
    for (; k < taps; k += 2) {
        const bool pair = k + 1 < taps;
        const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(words[k])), zero);
        const __m128i b =
            pair ? _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(words[k + 1])), zero)
                 : zero;
        const auto w0 = static_cast<uint16_t>(weights[k]);
        const auto w1 = pair ? static_cast<uint16_t>(weights[k + 1]) : uint16_t{0};
        const __m128i w = _mm_set1_epi32(static_cast<int32_t>(uint32_t{w1} << 16 | w0));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
    }
    sum = _mm_srai_epi32(sum, kAcrossShift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(sum, sum));
#else
    int32_t sums[4] = {kHalf, kHalf, kHalf, kHalf};
    for (uint32_t k = 0; k < taps; ++k)
        for (int c = 0; c < 4; ++c)
            sums[c] += int32_t{weights[k]} * static_cast<int32_t>((words[k] >> (8 * c)) & 0xFF);
    for (int c = 0; c < 4; ++c)
        out[c] = HeldTo16(sums[c] >> kAcrossShift);
#endif
}

}  // namespace

// The state of an upright map: the taps of the columns drawn, and source rows filtered across
// for them, each cached row tagged with its source row (or the border) and when it was last
// used, so that the row a device row no longer needs is the one replaced.
struct ImageSampler::Upright {
    static constexpr int64_t kNoRow = INT64_MIN;

    AxisMap across{};
    AxisMap down{};
    AxisTaps columns;
    AxisTaps rowTaps;
    std::vector<int16_t> filtered;  // rows × columns × 4 channels
    std::vector<int64_t> key;
    std::vector<uint64_t> used;
    uint64_t clock = 0;
    std::vector<const int16_t*> mixed;
    // Whether each source row is opaque over the columns' reach (kUnknown, kOpaque, kTranslucent).
    std::vector<uint8_t> opaqueRows;
    // The first run of columns whose taps are all inside.
    int insideFirst = 0;
    int insideEnd = 0;
    // Nearest neighbour: the colours last picked, from source row `row` for device columns
    // [x, x + count), and what Pick answered for them.
    struct Picked {
        int32_t row = kBorderTap;
        int x = 0;
        int count = 0;
        std::vector<uint32_t> colours;
        uint32_t all = 0;
    } picked;
};

ImageSampler::ImageSampler(const SampleWindow& window, const Affine& deviceToSource,
                           InterpolationMode mode, const SampleEdge& edge)
    : window_(window), map_(deviceToSource), edge_(edge), border_(Premultiply(edge.border)) {
    switch (mode) {
        case InterpolationModeNearestNeighbor:
            filter_ = Filter::Nearest;
            break;
        case InterpolationModeBicubic:
            filter_ = Filter::Bicubic;
            break;
        case InterpolationModeHighQuality:
        case InterpolationModeHighQualityBicubic:
            filter_ = Filter::Bicubic;
            prefilter_ = true;
            break;
        case InterpolationModeHighQualityBilinear:
            prefilter_ = true;
            break;
        default:
            filter_ = Filter::Bilinear;
            break;
    }
    if (map_.m12 == 0 && map_.m21 == 0 && window_.width > 0 && window_.height > 0) {
        const bool tile = edge_.wrap != WrapModeClamp;
        const auto axis = [&](int size, double scale, double offset, bool flip) {
            const int kernel = filter_ == Filter::Nearest ? 1 : filter_ == Filter::Bilinear ? 2 : 4;
            return AxisMap{size,   prefilter_ ? ShrunkSize(size, std::fabs(scale)) : size,
                           kernel, scale,
                           offset, tile,
                           flip};
        };
        upright_ = std::make_unique<Upright>();
        upright_->opaqueRows.assign(static_cast<size_t>(window_.height), kUnknown);
        upright_->across =
            axis(window_.width, map_.m11, map_.dx,
                 edge_.wrap == WrapModeTileFlipX || edge_.wrap == WrapModeTileFlipXY);
        upright_->down = axis(window_.height, map_.m22, map_.dy,
                              edge_.wrap == WrapModeTileFlipY || edge_.wrap == WrapModeTileFlipXY);
    }
}

ImageSampler::~ImageSampler() = default;

Status ImageSampler::Prepare() {
    if (upright_) {
        // The cached rows hold as many rows filtered across as a device row mixes, each as wide
        // as the drawing; past a budget the general walk, which needs none, serves instead.
        constexpr double kBudgetBytes = 64.0 * 1024 * 1024;
        const double columns = window_.width / std::fabs(map_.m11) + 3;
        const double bytes = columns * 8 * (MostTaps(upright_->down) + MostTaps(upright_->across));
        if (bytes <= kBudgetBytes)
            return Ok;
        upright_.reset();
    }
    if (!prefilter_ || window_.width <= 0 || window_.height <= 0)
        return Ok;
    // How many source pixels one device pixel spans along each source axis.
    const double spanX = std::hypot(map_.m11, map_.m21);
    const double spanY = std::hypot(map_.m12, map_.m22);
    const int w = window_.width, h = window_.height;
    const int newW = ShrunkSize(w, spanX), newH = ShrunkSize(h, spanY);
    if (newW == w && newH == h)
        return Ok;
    const bool cubic = filter_ == Filter::Bicubic;
    const std::vector<Taps> columns = ShrinkTaps(w, newW, cubic);
    const std::vector<Taps> rows = ShrinkTaps(h, newH, cubic);

    // Across first, each source row to newW premultiplied words, then down a row at a time.
    std::vector<uint32_t> across(static_cast<size_t>(newW) * h);
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int j = 0; j < h; ++j) {
        const uint8_t* source = window_.first + j * window_.stride;
        for (int i = 0; i < w; ++i)
            row[static_cast<size_t>(i)] = Premultiplied(LoadWord(source + 4 * i), window_.words);
        uint32_t* out = across.data() + static_cast<size_t>(j) * newW;
        for (int o = 0; o < newW; ++o) {
            const Taps& t = columns[static_cast<size_t>(o)];
            int32_t sums[4] = {};
            for (size_t k = 0; k < t.weights.size(); ++k)
                AddWord(sums, row[static_cast<size_t>(t.first) + k], t.weights[k]);
            out[o] = PackSums(sums);
        }
    }
    std::vector<uint32_t> result(static_cast<size_t>(newW) * newH);
    std::vector<int32_t> sums(static_cast<size_t>(newW) * 4);
    for (int o = 0; o < newH; ++o) {
        const Taps& t = rows[static_cast<size_t>(o)];
        std::fill(sums.begin(), sums.end(), 0);
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const uint32_t* in = across.data() + (static_cast<size_t>(t.first) + k) * newW;
            for (int i = 0; i < newW; ++i)
                AddWord(&sums[4 * static_cast<size_t>(i)], in[i], t.weights[k]);
        }
        for (int i = 0; i < newW; ++i)
            result[static_cast<size_t>(o) * newW + i] = PackSums(&sums[4 * static_cast<size_t>(i)]);
    }
    shrunk_ = std::move(result);
    map_ = map_ * Affine::Scaling(static_cast<double>(newW) / w, static_cast<double>(newH) / h);
    window_ = SampleWindow{reinterpret_cast<const uint8_t*>(shrunk_.data()),
                           static_cast<ptrdiff_t>(newW) * 4, newW, newH, Words::Pargb};
    return Ok;
}

uint32_t ImageSampler::Fetch(int i, int j) const {
    if (edge_.wrap == WrapModeClamp) {
        if (i < 0 || j < 0 || i >= window_.width || j >= window_.height)
            return border_;
    } else {
        i = WrapIndex(i, window_.width,
                      edge_.wrap == WrapModeTileFlipX || edge_.wrap == WrapModeTileFlipXY);
        j = WrapIndex(j, window_.height,
                      edge_.wrap == WrapModeTileFlipY || edge_.wrap == WrapModeTileFlipXY);
    }
    return Premultiplied(
        LoadWord(window_.first + j * window_.stride + 4 * static_cast<ptrdiff_t>(i)),
        window_.words);
}

namespace {

// Calls body with the window's kind of words as a compile-time constant.
template <class Body>
void WithWords(Words words, Body&& body) {
    switch (words) {
        case Words::Argb:
            return body(std::integral_constant<Words, Words::Argb>{});
        case Words::Pargb:
            return body(std::integral_constant<Words, Words::Pargb>{});
        case Words::Rgb:
            return body(std::integral_constant<Words, Words::Rgb>{});
    }
}

}  // namespace

void ImageSampler::Colors(int x, int y, int count, uint32_t* argb) const {
    if (window_.width <= 0 || window_.height <= 0) {
        std::fill_n(argb, count, edge_.border);
        return;
    }
    if (upright_)
        return WithWords(window_.words,
                         [&](auto words) { UprightRow<words.value>(x, y, count, argb); });
    const PointD start = map_.Apply({x + 0.5, y + 0.5});
    switch (filter_) {
        case Filter::Nearest:
            return WithWords(window_.words, [&](auto words) {
                NearestWalk<words.value>(start.x, start.y, map_.m11, map_.m12, count, argb);
            });
        case Filter::Bilinear:
            return WithWords(window_.words, [&](auto words) {
                BilinearWalk<words.value>(start.x - 0.5, start.y - 0.5, map_.m11, map_.m12, count,
                                          argb);
            });
        case Filter::Bicubic:
            return BicubicRow(start.x - 0.5, start.y - 0.5, map_.m11, map_.m12, count, argb);
    }
}

namespace {

template <Words kWords>
uint32_t Load(const uint8_t* p) {
    return Premultiplied(LoadWord(p), kWords);
}

// The walk of a row through the source in 32.32 fixed point, when every point of it lies within
// kReach: the common case, which then costs an addition a pixel.
struct FixedWalk {
    int64_t u, v, du, dv;
};

std::optional<FixedWalk> Walk(double u, double v, double du, double dv, int count) {
    const double endU = u + du * count, endV = v + dv * count;
    for (double c : {u, v, endU, endV})
        if (!(std::fabs(c) < kReach))
            return std::nullopt;
    return FixedWalk{std::llround(u * kFixedOne), std::llround(v * kFixedOne),
                     std::llround(du * kFixedOne), std::llround(dv * kFixedOne)};
}

int Index(int64_t fixed) {
    return static_cast<int>(fixed >> 32);
}

}  // namespace

template <Words kWords>
void ImageSampler::NearestWalk(double u, double v, double du, double dv, int count,
                               uint32_t* out) const {
    const int w = window_.width, h = window_.height;
    const auto pick = [&](int i, int j) CHARART_INLINE {
        if (i >= 0 && j >= 0 && i < w && j < h)
            return StraightWord<kWords>(LoadWord(window_.first + j * window_.stride + 4 * i));
        return Straight(Fetch(i, j));
    };
    if (const std::optional<FixedWalk> walk = Walk(u, v, du, dv, count)) {
        int64_t fu = walk->u, fv = walk->v;
        if (walk->dv == 0) {
            const int j = Index(fv);
            for (int n = 0; n < count; ++n, fu += walk->du)
                out[n] = pick(Index(fu), j);
            return;
        }
        for (int n = 0; n < count; ++n, fu += walk->du, fv += walk->dv)
            out[n] = pick(Index(fu), Index(fv));
        return;
    }
    for (int n = 0; n < count; ++n, u += du, v += dv)
        out[n] = pick(ToFixed(u).index, ToFixed(v).index);
}

template <Words kWords>
void ImageSampler::BilinearWalk(double u, double v, double du, double dv, int count,
                                uint32_t* out) const {
    const int w = window_.width, h = window_.height;
    const auto mix = [&](int i, int j, uint32_t wx, uint32_t wy) CHARART_INLINE {
        uint32_t p00, p10, p01, p11;
        if (i >= 0 && j >= 0 && i + 1 < w && j + 1 < h) {
            const uint8_t* top = window_.first + j * window_.stride + 4 * i;
            const uint8_t* bottom = top + window_.stride;
            p00 = Load<kWords>(top);
            p10 = Load<kWords>(top + 4);
            p01 = Load<kWords>(bottom);
            p11 = Load<kWords>(bottom + 4);
        } else {
            p00 = Fetch(i, j);
            p10 = Fetch(i + 1, j);
            p01 = Fetch(i, j + 1);
            p11 = Fetch(i + 1, j + 1);
        }
        return Straight(Lerp(Lerp(p00, p10, wx), Lerp(p01, p11, wx), wy));
    };
    const std::optional<FixedWalk> walk = Walk(u, v, du, dv, count);
    if (walk && walk->dv == 0 && count > 0) {
        // A row that stays on one source row (no turn): the two source rows it lies between are
        // mixed once for every column it reaches, and each pixel mixes two of those.
        const int j = Index(walk->v);
        const uint32_t wy = static_cast<uint32_t>(walk->v) >> 24;
        const int64_t last = walk->u + walk->du * (count - 1);
        const int lo = std::min(Index(walk->u), Index(last));
        const int hi = std::max(Index(walk->u), Index(last)) + 1;
        if (static_cast<int64_t>(hi) - lo < 4 * static_cast<int64_t>(count) + 8) {
            scratch_.resize(static_cast<size_t>(hi - lo + 1));
            const bool rowsInside = j >= 0 && j + 1 < h;
            const uint8_t* top = rowsInside ? window_.first + j * window_.stride : nullptr;
            for (int i = lo; i <= hi; ++i) {
                const bool inside = rowsInside && i >= 0 && i < w;
                const uint32_t a = inside ? Load<kWords>(top + 4 * i) : Fetch(i, j);
                const uint32_t b =
                    inside ? Load<kWords>(top + window_.stride + 4 * i) : Fetch(i, j + 1);
                scratch_[static_cast<size_t>(i - lo)] = Lerp(a, b, wy);
            }
            int64_t fu = walk->u;
            for (int n = 0; n < count; ++n, fu += walk->du) {
                const auto at = static_cast<size_t>(Index(fu) - lo);
                out[n] =
                    Straight(Lerp(scratch_[at], scratch_[at + 1], static_cast<uint32_t>(fu) >> 24));
            }
            return;
        }
    }
    if (walk) {
        int64_t fu = walk->u, fv = walk->v;
        for (int n = 0; n < count; ++n, fu += walk->du, fv += walk->dv)
            out[n] = mix(Index(fu), Index(fv), static_cast<uint32_t>(fu) >> 24,
                         static_cast<uint32_t>(fv) >> 24);
        return;
    }
    for (int n = 0; n < count; ++n, u += du, v += dv) {
        const Fixed fu = ToFixed(u), fv = ToFixed(v);
        out[n] = mix(fu.index, fv.index, fu.fraction >> 24, fv.fraction >> 24);
    }
}

namespace {

#if defined(__SSE2__)
// count columns of a run that halves, from its first pixel on: the weights of kTapOne / 2 make
// each column exactly its two pixels' sum times 32 in units of 1/64, with nothing to round.
// Whether every pixel read was opaque.
template <Words kWords>
CHARART_INLINE inline bool HalveAcross(const uint8_t* pixels, size_t count, int16_t* out) {
    static_assert(kWords != Words::Argb, "straight words need premultiplying one by one");
    constexpr int kShift = kTapShift - 1 - kAcrossShift;
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m128i lift = kWords == Words::Rgb ? alpha : zero;
    __m128i all = alpha;
    size_t c = 0;
    for (; c + 2 <= count; c += 2) {
        const __m128i read = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 8 * c)), lift);
        all = _mm_and_si128(all, read);
        // Pixels a b c d as a c b d, so that the two halves of the widened words add up to
        // a + b and c + d.
        const __m128i four = _mm_shuffle_epi32(read, _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i sums =
            _mm_add_epi16(_mm_unpacklo_epi8(four, zero), _mm_unpackhi_epi8(four, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c), _mm_slli_epi16(sums, kShift));
    }
    if (c < count) {
        // The upper half read as opaque, so that it does not count.
        const __m128i read = _mm_or_si128(
            _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + 8 * c)), lift),
            _mm_slli_si128(alpha, 8));
        all = _mm_and_si128(all, read);
        const __m128i two = _mm_unpacklo_epi8(read, zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * c),
                         _mm_slli_epi16(_mm_add_epi16(two, _mm_srli_si128(two, 8)), kShift));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi32(all, alpha)) == 0xFFFF;
}
#endif

// The columns of a source row filtered across, kTaps taps each (any count for 0).
template <Words kWords, size_t kTaps>
void AcrossRow(const uint8_t* row, const AxisTaps& columns, uint32_t border, int16_t* out) {
    const size_t width = static_cast<size_t>(columns.end - columns.first);
    const size_t count = kTaps != 0 ? kTaps : columns.count;
    const int32_t* index = columns.index.data();
    const int16_t* weight = columns.weight.data();
    uint32_t words[kTaps != 0 ? kTaps : 64];
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (kAcrossShift - 1));
#endif
    for (size_t k = 0; k < width; ++k, index += count, weight += count, out += 4) {
#if defined(__SSE2__)
        if constexpr (kTaps == 2 && kWords != Words::Argb) {
            if (const size_t run = columns.halving[k]; run != 0) {
                HalveAcross<kWords>(row + 4 * static_cast<ptrdiff_t>(index[0]), run, out);
                k += run;
                index += 2 * run;
                weight += 2 * run;
                out += 4 * run;
                if (k == width)
                    break;
            }
        }
        if constexpr (kTaps == 2) {
            // Two columns at a time through a run of columns inside: their four words
            // interleaved by channel, each column's pair weighed in one step.
            for (; k + 2 <= width && columns.inside[k] && columns.inside[k + 1];
                 k += 2, index += 4, weight += 4, out += 8) {
                const auto word = [&](int t) {
                    return _mm_cvtsi32_si128(static_cast<int>(Pixel<kWords>(row, index[t])));
                };
                const __m128i both = _mm_unpacklo_epi64(_mm_unpacklo_epi8(word(0), word(1)),
                                                        _mm_unpacklo_epi8(word(2), word(3)));
                const __m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weight));
                const __m128i first = _mm_add_epi32(
                    half,
                    _mm_madd_epi16(_mm_unpacklo_epi8(both, zero), _mm_shuffle_epi32(pairs, 0x00)));
                const __m128i second = _mm_add_epi32(
                    half,
                    _mm_madd_epi16(_mm_unpackhi_epi8(both, zero), _mm_shuffle_epi32(pairs, 0x55)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                                 _mm_packs_epi32(_mm_srai_epi32(first, kAcrossShift),
                                                 _mm_srai_epi32(second, kAcrossShift)));
            }
            if (k == width)
                break;
        }
#endif
        if (columns.inside[k] && count <= std::size(words)) {
            for (size_t t = 0; t < count; ++t)
                words[t] = Pixel<kWords>(row, index[t]);
            AcrossFrom(words, weight, static_cast<uint32_t>(count), out);
            continue;
        }
        int32_t sums[4] = {};
        for (size_t t = 0; t < count; ++t)
            AddWord(sums, index[t] != kBorderTap ? Pixel<kWords>(row, index[t]) : border,
                    weight[t]);
        for (int c = 0; c < 4; ++c)
            out[c] = HeldTo16((sums[c] + (1 << (kAcrossShift - 1))) >> kAcrossShift);
    }
}

// A source row filtered across for the columns, with a loop for their count of taps.
template <Words kWords>
void AcrossWords(const uint8_t* row, const AxisTaps& columns, uint32_t border, int16_t* out) {
    switch (columns.count) {
        case 1:
            return AcrossRow<kWords, 1>(row, columns, border, out);
        case 2:
            return AcrossRow<kWords, 2>(row, columns, border, out);
        case 3:
            return AcrossRow<kWords, 3>(row, columns, border, out);
        case 4:
            return AcrossRow<kWords, 4>(row, columns, border, out);
        default:
            return AcrossRow<kWords, 0>(row, columns, border, out);
    }
}

// Whether the count words from p all have alpha 255.
bool AllOpaque(const uint8_t* p, int count) {
    uint32_t all = 0xFF000000u;
    int n = 0;
#if defined(__SSE2__)
    __m128i alphas = _mm_set1_epi32(-1);
    for (; n + 4 <= count; n += 4)
        alphas =
            _mm_and_si128(alphas, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * n)));
    uint32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), alphas);
    all &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
    for (; n < count; ++n)
        all &= LoadWord(p + 4 * n);
    return all == 0xFF000000u;
}

}  // namespace

template <Words kWords>
void ImageSampler::FilterAcross(int j, int16_t* out) const {
    const AxisTaps& columns = upright_->columns;
    if (j == kBorderTap) {
        // Every pixel of the row is the border: so is every mix of them.
        const int width = columns.end - columns.first;
        for (int k = 0; k < width; ++k)
            for (int c = 0; c < 4; ++c)
                out[4 * k + c] = static_cast<int16_t>(((border_ >> (8 * c)) & 0xFF)
                                                      << (kTapShift - kAcrossShift));
        return;
    }
    const uint8_t* row = window_.first + j * window_.stride;
    // A stretch of straight words that are all opaque is already premultiplied: one look at
    // their alphas spares a look at every tap's.
    if constexpr (kWords == Words::Argb) {
#if defined(__SSE2__)
        // One run that halves reads every pixel the row reaches, and learns their alphas on the
        // way: a row not all opaque is read again as straight words.
        // (A run of single taps, as samples on pixel centres give, takes one pixel a column.)
        const size_t width = static_cast<size_t>(columns.end - columns.first);
        if (width != 0 && columns.count == 2 && columns.halving[0] == width) {
            const bool opaque = HalveAcross<Words::Pargb>(
                row + 4 * static_cast<ptrdiff_t>(columns.index[0]), width, out);
            upright_->opaqueRows[static_cast<size_t>(j)] = opaque ? kOpaque : kTranslucent;
            if (!opaque)
                AcrossWords<Words::Argb>(row, columns, border_, out);
            return;
        }
#endif
        const bool opaque = ReachOpaque(row);
        upright_->opaqueRows[static_cast<size_t>(j)] = opaque ? kOpaque : kTranslucent;
        if (opaque)
            return AcrossWords<Words::Pargb>(row, columns, border_, out);
    }
    return AcrossWords<kWords>(row, columns, border_, out);
}

bool ImageSampler::ReachOpaque(const uint8_t* row) const {
    const AxisTaps& columns = upright_->columns;
    return columns.lowest <= columns.highest &&
           AllOpaque(row + 4 * static_cast<ptrdiff_t>(columns.lowest),
                     columns.highest - columns.lowest + 1);
}

void ImageSampler::TapsFor(int x, int y, int count) const {
    Upright& u = *upright_;
    if (x < u.columns.first || x + count > u.columns.end) {
        const bool any = u.columns.end > u.columns.first;
        BuildTaps(u.across, any ? std::min(x, u.columns.first) : x,
                  any ? std::max(x + count, u.columns.end) : x + count, u.columns);
        std::fill(u.key.begin(), u.key.end(), Upright::kNoRow);
        u.opaqueRows.assign(static_cast<size_t>(window_.height), kUnknown);
        const auto& inside = u.columns.inside;
        const auto first = std::find(inside.begin(), inside.end(), 1);
        u.insideFirst = u.columns.first + static_cast<int>(first - inside.begin());
        u.insideEnd =
            u.columns.first + static_cast<int>(std::find(first, inside.end(), 0) - inside.begin());
    }
    // A row asked for in pieces (a band's fringe and its inside) keeps its taps.
    if (u.rowTaps.first != y || u.rowTaps.end != y + 1)
        BuildTaps(u.down, y, y + 1, u.rowTaps);
}

bool ImageSampler::RowOpaque(int32_t j) const {
    if (j == kBorderTap)
        return border_ >> 24 == 255;
    if (window_.words == Words::Rgb)
        return true;
    uint8_t& known = upright_->opaqueRows[static_cast<size_t>(j)];
    if (known == kUnknown)
        known = ReachOpaque(window_.first + j * window_.stride) ? kOpaque : kTranslucent;
    return known == kOpaque;
}

PixelRun ImageSampler::OpaqueRun(int x, int y, int count) const {
    if (!upright_ || count <= 0 || window_.width <= 0 || window_.height <= 0)
        return {};
    const Upright& u = *upright_;
    if (filter_ == Filter::Nearest && window_.words != Words::Rgb) {
        // Picking the colours learns their alphas: they are kept for the call that asks for them.
        TapsFor(x, y, count);
        const int32_t j = u.rowTaps.index[0];
        Upright::Picked& last = upright_->picked;
        if (last.row != j || last.x != x || last.count != count) {
            last.colours.resize(static_cast<size_t>(count));
            WithWords(window_.words, [&](auto words) {
                last.all = Pick<words.value>(j, x, count, last.colours.data());
            });
            last.row = j;
            last.x = x;
            last.count = count;
        }
        if (j == kBorderTap ? border_ >> 24 != 255 : last.all >> 24 != 255)
            return {};
    } else {
        // Rows of straight words are learnt opaque or not as they are filtered across, which the
        // rows this one needs are here, ahead of its colours. Otherwise learning it costs a pass
        // over them, which only a drawing with no fewer pixels than its source repays.
        const bool learntWhileFiltered = filter_ != Filter::Nearest && window_.words == Words::Argb;
        if (!learntWhileFiltered && window_.words != Words::Rgb &&
            (std::fabs(map_.m11) > 1 || std::fabs(map_.m22) > 1))
            return {};
        TapsFor(x, y, count);
        if (learntWhileFiltered)
            CacheRows<Words::Argb>();
        for (const int32_t j : u.rowTaps.index)
            if (!RowOpaque(j))
                return {};
    }
    // Mixes of opaque words in weights that add up to one are opaque, whatever the weights.
    if (border_ >> 24 == 255)
        return {0, count};
    // The first run of columns inside: the only one when clamped (tiled, every one is inside).
    const int first = std::clamp(u.insideFirst - x, 0, count);
    return {first, std::clamp(u.insideEnd - x, first, count)};
}

template <Words kWords>
uint32_t ImageSampler::Pick(int32_t j, int x, int count, uint32_t* out) const {
    const Upright& u = *upright_;
    const uint32_t outside = Straight(border_);
    if (j == kBorderTap) {
        std::fill_n(out, count, outside);
        return 0xFFFFFFFFu;
    }
    const uint8_t* row = window_.first + j * window_.stride;
    const size_t at = static_cast<size_t>(x - u.columns.first);
    const int32_t* index = u.columns.index.data() + at;
    const auto colour = [&](int n) {
        return StraightWord<kWords>(LoadWord(row + 4 * static_cast<ptrdiff_t>(index[n])));
    };
    const auto pick = [&](int from, int to) {
        for (int n = from; n < to; ++n)
            out[n] = index[n] == kBorderTap ? outside : colour(n);
    };
    // The columns inside need no look at the border.
    const int insideFrom = std::clamp(u.insideFirst - x, 0, count);
    const int insideTo = std::clamp(u.insideEnd - x, insideFrom, count);
    pick(0, insideFrom);
    uint32_t all = 0xFFFFFFFFu;
    int n = insideFrom;
#if defined(__SSE2__)
    // A run that takes every other pixel: four of them from two loads. The run's pixel after the
    // four is taken too, so that the loads stay within the row. (A drawing at half size is one
    // run from its first column inside.)
    const int run = n < insideTo ? static_cast<int>(std::min<int64_t>(
                                       u.columns.halving[at + static_cast<size_t>(n)], insideTo - n))
                                 : 0;
    if (run > 4) {
        const __m128i lift = kWords == Words::Rgb
                                 ? _mm_set1_epi32(static_cast<int32_t>(0xFF000000u))
                                 : _mm_setzero_si128();
        const uint8_t* p = row + 4 * static_cast<ptrdiff_t>(index[n]);
        __m128i seen = _mm_set1_epi32(-1);
        for (int m = 0; m + 4 < run; m += 4, n += 4, p += 32) {
            const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            const __m128 b =
                _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
            const __m128i words =
                _mm_or_si128(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))), lift);
            seen = _mm_and_si128(seen, words);
            if constexpr (kWords == Words::Pargb)
                StoreStraight(words, out + n);
            else
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), words);
        }
        uint32_t lanes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), seen);
        all &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
    }
#endif
    for (; n < insideTo; ++n)
        all &= out[n] = colour(n);
    pick(insideTo, count);
    return all;
}

template <Words kWords>
void ImageSampler::UprightRow(int x, int y, int count, uint32_t* out) const {
    Upright& u = *upright_;
    TapsFor(x, y, count);
    const size_t at = static_cast<size_t>(x - u.columns.first);
    const int32_t* rows = u.rowTaps.index.data();
    const size_t taps = u.rowTaps.index.size();

    if (filter_ == Filter::Nearest) {
        // Device rows that pick the same source row over columns already picked (growing down,
        // or asked for the opaque run first) copy the colours kept.
        Upright::Picked& last = u.picked;
        const auto bytes = static_cast<size_t>(count) * sizeof(uint32_t);
        if (last.row == rows[0] && x >= last.x && x + count <= last.x + last.count) {
            std::memcpy(out, last.colours.data() + (x - last.x), bytes);
            return;
        }
        const uint32_t all = Pick<kWords>(rows[0], x, count, out);
        if (std::fabs(map_.m22) < 1) {
            last.all = all;
            last.colours.resize(static_cast<size_t>(count));
            std::memcpy(last.colours.data(), out, bytes);
            last.row = rows[0];
            last.x = x;
            last.count = count;
        }
        return;
    }

    CacheRows<kWords>();
    const int16_t* const* mixed = u.mixed.data();
    const int16_t* weights = u.rowTaps.weight.data();
    if (u.down.kernel == 4)
        MixDown<0, true>(mixed, weights, taps, at, count, out);
    else if (taps == 2 && weights[0] == kTapOne / 2 && weights[1] == kTapOne / 2)
        MixHalves(mixed, weights, at, count, out);
    else if (taps == 2)
        MixDown<2, false>(mixed, weights, taps, at, count, out);
    else
        MixDown<0, false>(mixed, weights, taps, at, count, out);
}

// The rows across the current row mixes, each filtered once and kept while rows need it.
template <Words kWords>
void ImageSampler::CacheRows() const {
    Upright& u = *upright_;
    const int32_t* rows = u.rowTaps.index.data();
    const size_t taps = u.rowTaps.index.size();
    const size_t width = static_cast<size_t>(u.columns.end - u.columns.first);
    if (u.key.size() < taps || u.filtered.size() != u.key.size() * width * 4) {
        const size_t slots = std::max(taps, u.key.size());
        u.filtered.assign(slots * width * 4, 0);
        u.key.assign(slots, Upright::kNoRow);
        u.used.assign(slots, 0);
    }
    ++u.clock;
    u.mixed.resize(taps);
    for (size_t t = 0; t < taps; ++t) {
        size_t slot = 0;
        while (slot < u.key.size() && u.key[slot] != rows[t])
            ++slot;
        if (slot == u.key.size()) {
            slot = static_cast<size_t>(std::min_element(u.used.begin(), u.used.end()) -
                                       u.used.begin());
            u.key[slot] = rows[t];
            FilterAcross<kWords>(rows[t], u.filtered.data() + slot * width * 4);
        }
        u.used[slot] = u.clock;
        u.mixed[t] = u.filtered.data() + slot * width * 4;
    }
}

void ImageSampler::BicubicRow(double u, double v, double du, double dv, int count,
                              uint32_t* out) const {
    const int w = window_.width, h = window_.height;
    const Words words = window_.words;
    for (int n = 0; n < count; ++n, u += du, v += dv) {
        const Fixed fu = ToFixed(u), fv = ToFixed(v);
        const double tx = fu.fraction / kFixedOne, ty = fv.fraction / kFixedOne;
        const float wx[4] = {static_cast<float>(Cubic(1 + tx)), static_cast<float>(Cubic(tx)),
                             static_cast<float>(Cubic(1 - tx)), static_cast<float>(Cubic(2 - tx))};
        const float wy[4] = {static_cast<float>(Cubic(1 + ty)), static_cast<float>(Cubic(ty)),
                             static_cast<float>(Cubic(1 - ty)), static_cast<float>(Cubic(2 - ty))};
        const int i0 = fu.index - 1, j0 = fv.index - 1;
        const bool inside = i0 >= 0 && j0 >= 0 && i0 + 4 <= w && j0 + 4 <= h;
        Channels4 sum;
        for (int b = 0; b < 4; ++b) {
            const uint8_t* row = inside ? window_.first + (j0 + b) * window_.stride : nullptr;
            for (int a = 0; a < 4; ++a) {
                const uint32_t p = inside ? Premultiplied(LoadWord(row + 4 * (i0 + a)), words)
                                          : Fetch(i0 + a, j0 + b);
                sum.Add(p, wx[a] * wy[b]);
            }
        }
        out[n] = Straight(sum.Word());
    }
}

}  // namespace charart::gdiplus
