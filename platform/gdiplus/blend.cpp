#include "platform/gdiplus/blend_p.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdiplus/byte_order_p.h"

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

// A pixel's share of the paint: coverage × clip coverage, each 0..255.
constexpr uint64_t kFullShare = 255 * 255;
// The most a linear channel or alpha holds in the 48 and 64 bpp formats.
constexpr uint64_t kLinearOne = 8192;

uint64_t DivideRounded(uint64_t n, uint64_t d) {
    return (n + d / 2) / d;
}

// A colour as alpha and blue, green, red channels, straight or premultiplied as its format keeps
// it, each channel in the units of its format (0..255 or 0..8192).
struct Channels {
    uint32_t a;
    uint32_t c[3];
};

Channels Split(uint32_t argb) {
    return {argb >> 24, {argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF}};
}

uint32_t Join(const Channels& v) {
    return v.a << 24 | v.c[2] << 16 | v.c[1] << 8 | v.c[0];
}

Channels Linearized(Channels v) {
    for (uint32_t& c : v.c)
        c = ToLinear(static_cast<uint8_t>(c));
    return v;
}

Channels Delinearized(Channels v) {
    for (uint32_t& c : v.c)
        c = FromLinear(c);
    return v;
}

// Straight colours, alpha in 0..kAlphaOne. Source-over: the source covers the share times its
// alpha of the pixel, the pixel showing through the rest. Source-copy: the share of the pixel
// becomes the source, alpha and all. The colour that comes out is the mix of premultiplied
// colours divided by the mixed alpha, in one rounding.
template <uint64_t kAlphaOne>
Channels MixStraight(const Channels& src, const Channels& dst, uint64_t share, bool copy) {
    Channels out{};
    if (copy) {
        const uint64_t rest = kFullShare - share;
        const uint64_t alpha = src.a * share + dst.a * rest;
        if (alpha == 0)
            return share == kFullShare ? src : dst;
        out.a = static_cast<uint32_t>(DivideRounded(alpha, kFullShare));
        for (int i = 0; i < 3; ++i)
            out.c[i] = static_cast<uint32_t>(
                DivideRounded(src.c[i] * src.a * share + dst.c[i] * dst.a * rest, alpha));
        return out;
    }
    constexpr uint64_t kWhole = kAlphaOne * kFullShare;
    const uint64_t s = src.a * share;
    const uint64_t rest = kWhole - s;
    if (dst.a == kAlphaOne) {
        out.a = dst.a;
        for (int i = 0; i < 3; ++i)
            out.c[i] = static_cast<uint32_t>(DivideRounded(src.c[i] * s + dst.c[i] * rest, kWhole));
        return out;
    }
    const uint64_t alpha = s * kAlphaOne + dst.a * rest;
    if (alpha == 0)
        return dst;
    out.a = static_cast<uint32_t>(DivideRounded(alpha, kWhole));
    for (int i = 0; i < 3; ++i)
        out.c[i] = static_cast<uint32_t>(
            DivideRounded(src.c[i] * s * kAlphaOne + dst.c[i] * dst.a * rest, alpha));
    return out;
}

// Premultiplied pixels, a straight source; channels and alpha in 0..kOne.
template <uint64_t kOne>
Channels MixPremultiplied(const Channels& src, const Channels& dst, uint64_t share, bool copy) {
    Channels out{};
    if (copy) {
        const uint64_t rest = kFullShare - share;
        out.a = static_cast<uint32_t>(DivideRounded(src.a * share + dst.a * rest, kFullShare));
        for (int i = 0; i < 3; ++i)
            out.c[i] = static_cast<uint32_t>(DivideRounded(
                src.c[i] * src.a * share + dst.c[i] * kOne * rest, kOne * kFullShare));
        return out;
    }
    constexpr uint64_t kWhole = kOne * kFullShare;
    const uint64_t s = src.a * share;
    const uint64_t rest = kWhole - s;
    out.a = static_cast<uint32_t>(DivideRounded(kOne * s + dst.a * rest, kWhole));
    for (int i = 0; i < 3; ++i)
        out.c[i] = static_cast<uint32_t>(DivideRounded(src.c[i] * s + dst.c[i] * rest, kWhole));
    return out;
}

// Straight ARGB words, 8 bits a channel: the mix of the 32 bpp ARGB, the RGB and the 16 bpp
// formats (these read as ARGB, opaque unless they keep alpha).
uint32_t MixArgb(uint32_t dst, uint32_t src, uint32_t share, const Compositing& how) {
    const bool copy = how.mode == CompositingModeSourceCopy;
    if (!how.gammaCorrected)
        return Join(MixStraight<255>(Split(src), Split(dst), share, copy));
    return Join(Delinearized(
        MixStraight<255>(Linearized(Split(src)), Linearized(Split(dst)), share, copy)));
}

// What a row of a blend hands a family: count pixels from x, their coverage (null when every
// one is covered whole) and clip coverage (null for none), and their colours, one for all when
// uniform.
struct Span {
    uint8_t* row;
    int x;
    int count;
    const uint8_t* cover;
    const uint8_t* clip;
    const uint32_t* colours;
    bool uniform;
};

// The end of the run of full coverage from first: eight bytes at a time through the insides of
// shapes.
int EndOfFull(const uint8_t* cover, int first, int count) {
    constexpr uint64_t kAllFull = ~uint64_t{0};
    int end = first;
    for (uint64_t word; end + 8 <= count; end += 8) {
        std::memcpy(&word, cover + end, sizeof word);
        if (word != kAllFull)
            break;
    }
    while (end < count && cover[end] == 255)
        ++end;
    return end;
}

// Calls each(i, share) for every pixel of the span with a share short of full, and whole(first,
// end) for every run of pixels whose share is full, so that a family can fill the insides of
// shapes a run at a time.
template <class Each, class Whole>
void VisitShares(const Span& span, Each&& each, Whole&& whole) {
    const uint8_t* const cover = span.cover;
    const uint8_t* const clip = span.clip;
    const int count = span.count;
    if (!cover) {
        whole(0, count);
        return;
    }
    if (!clip) {
        for (int i = 0; i < count;) {
            if (cover[i] == 255) {
                const int end = EndOfFull(cover, i, count);
                whole(i, end);
                i = end;
                continue;
            }
            if (cover[i] != 0)
                each(i, uint32_t{cover[i]} * 255);
            ++i;
        }
        return;
    }
    for (int i = 0; i < count;) {
        const uint32_t s = uint32_t{cover[i]} * clip[i];
        if (s == kFullShare) {
            int end = i + 1;
            while (end < count && cover[end] == 255 && clip[end] == 255)
                ++end;
            whole(i, end);
            i = end;
            continue;
        }
        if (s != 0)
            each(i, s);
        ++i;
    }
}

// Formats of one 8-bit word a channel, told by their loads and stores. Load gives the pixel as
// the format keeps it (straight, or premultiplied for PARGB) with alpha 255 for the formats
// without alpha; Whole is what a pixel becomes under a full share of a colour that replaces it.
struct Argb32Format {
    static constexpr int kBytes = 4;
    static uint32_t Load(const uint8_t* p) {
        uint32_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    static void Store(uint8_t* p, uint32_t word) { std::memcpy(p, &word, sizeof word); }
    // count pixels from p set to word, in whole words where the row allows.
    // The C library's wide fill stores vectors a time, which a loop of words built without
    // vectorization does not; it is four times faster through the insides of shapes.
    static void Fill(uint8_t* p, int count, uint32_t word) {
        static_assert(sizeof(wchar_t) == sizeof(uint32_t));
        if (reinterpret_cast<uintptr_t>(p) % alignof(wchar_t) == 0) {
            std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(word),
                         static_cast<size_t>(count));
            return;
        }
        for (int i = 0; i < count; ++i)
            Store(p + 4 * static_cast<size_t>(i), word);
    }
    static uint32_t Whole(uint32_t src) { return src; }
    static uint32_t Mix(uint32_t dst, uint32_t src, uint32_t share, const Compositing& how) {
        return MixArgb(dst, src, share, how);
    }
};

struct Pargb32Format : Argb32Format {
    static uint32_t Whole(uint32_t src) { return Premultiply(src); }
    static uint32_t Mix(uint32_t dst, uint32_t src, uint32_t share, const Compositing& how) {
        // Linear light has no premultiplied form in 8 bits: the pixel goes through straight
        // colour, which only the pixels mixed here pay for.
        if (how.gammaCorrected)
            return Premultiply(MixArgb(Unpremultiply(dst), src, share, how));
        return Join(MixPremultiplied<255>(Split(src), Split(dst), share,
                                          how.mode == CompositingModeSourceCopy));
    }
};

// 24 and 32 bpp RGB: blue, green, red bytes; the pixel is opaque and keeps no alpha, so what is
// mixed into it loses its own (32 bpp RGB's fourth byte is written 0xFF, as the codec writes it).
template <int kSize>
struct RgbFormat {
    static constexpr int kBytes = kSize;
    static uint32_t Load(const uint8_t* p) {
        return 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    static void Store(uint8_t* p, uint32_t argb) {
        p[0] = static_cast<uint8_t>(argb);
        p[1] = static_cast<uint8_t>(argb >> 8);
        p[2] = static_cast<uint8_t>(argb >> 16);
        if constexpr (kSize == 4)
            p[3] = 0xFF;
    }
    static void Fill(uint8_t* p, int count, uint32_t argb) {
        if constexpr (kSize == 4) {
            Argb32Format::Fill(p, count, argb | 0xFF000000u);
        } else {
            for (int i = 0; i < count; ++i)
                Store(p + kSize * static_cast<size_t>(i), argb);
        }
    }
    static uint32_t Whole(uint32_t src) { return src; }
    static uint32_t Mix(uint32_t dst, uint32_t src, uint32_t share, const Compositing& how) {
        return MixArgb(dst, src, share, how);
    }
};

// A colour over opaque 32 bpp ARGB pixels, as the straight mix gives it with the arithmetic that
// an opaque pixel allows. Under a full share each byte mixes on its own as
// (source × alpha + pixel × (255 − alpha)) ÷ 255, rounded to nearest, which (t + t ÷ 256) ÷ 256
// of t = that sum + 128 gives exactly: eight pixels go at a time in 16-bit lanes, and a group
// that holds a pixel short of opaque is left to the caller.
class OverOpaqueArgb {
private:
#if defined(__SSE2__)
    // The source and keep factors of two pixels' lanes, in registers.
    struct Factors {
        __m128i keep;
        __m128i source;
    };
    Factors LoadFactors() const {
        Factors factors;
        std::memcpy(&factors.keep, &keep_, sizeof factors.keep);
        std::memcpy(&factors.source, &source_, sizeof factors.source);
        return factors;
    }

#else
    struct Factors {};
    Factors LoadFactors() const {
        return {};
    }
#endif

public:
    static constexpr int kPixels = 8;

    explicit OverOpaqueArgb(uint32_t src) : alpha_(src >> 24) {
        for (int channel = 0; channel < 3; ++channel)
            colour_[channel] = (src >> (8 * channel)) & 0xFF;
        const uint16_t alpha = static_cast<uint16_t>(alpha_);
        for (int i = 0; i < 4 * kPixels; ++i) {
            const int channel = i % 4;
            const uint16_t value =
                channel == 3 ? 255 : static_cast<uint16_t>((src >> (8 * channel)) & 0xFF);
            source_[i] = static_cast<uint16_t>(value * alpha + 128);
            keep_[i] = static_cast<uint16_t>(255 - alpha);
        }
    }

    // One opaque pixel, by the same arithmetic.
    uint32_t MixOne(uint32_t dst) const {
#if defined(__SSE2__)
        return static_cast<uint32_t>(
            _mm_cvtsi128_si32(MixFour(_mm_cvtsi32_si128(static_cast<int>(dst)), LoadFactors())));
#else
        uint32_t out = 0xFF000000u;
        for (int channel = 0; channel < 3; ++channel) {
            const uint32_t t = ((dst >> (8 * channel)) & 0xFF) * keep_[channel] + source_[channel];
            out |= ((t + (t >> 8)) >> 8) << (8 * channel);
        }
        return out;
#endif
    }

    // One opaque pixel under a share short of full (coverage × clip coverage), rounded as the
    // straight mix rounds. The mix of a channel is at most 255 × 255³ plus half of 255³, which
    // 32 bits hold.
    uint32_t MixShare(uint32_t dst, uint32_t share) const {
        constexpr uint32_t kWhole = 255 * kFullShare;
        const uint32_t s = alpha_ * share;
        const uint32_t rest = kWhole - s;
        const auto mix = [&](int channel) {
            const int shift = 8 * channel;
            const uint32_t mixed =
                colour_[channel] * s + ((dst >> shift) & 0xFF) * rest + kWhole / 2;
            return mixed / kWhole << shift;
        };
        return 0xFF000000u | mix(0) | mix(1) | mix(2);
    }

    bool Opaque() const { return alpha_ == 255; }

    // An opaque colour over opaque pixels under a coverage of each pixel's own and no clip: the
    // mix MixShare gives for a share of coverage × 255 comes to (colour × coverage + pixel ×
    // (255 − coverage)) ÷ 255 rounded to nearest (the quotient is never a half), so the
    // coverage takes the place of alpha in MixOne's arithmetic, four pixels at a time. Answers
    // how many of count it mixed, short of count when a group of four holds a pixel short of
    // opaque.
    int MixCovered(uint8_t* p, const uint8_t* cover, int count) const {
        int done = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i full = _mm_set1_epi16(255);
        const __m128i half = _mm_set1_epi16(128);
        const __m128i colour =
            _mm_set_epi16(255, static_cast<short>(colour_[2]), static_cast<short>(colour_[1]),
                          static_cast<short>(colour_[0]), 255, static_cast<short>(colour_[2]),
                          static_cast<short>(colour_[1]), static_cast<short>(colour_[0]));
        const auto mix = [&](__m128i pixels, __m128i shares) {
            return MixLanes(pixels, _mm_sub_epi16(full, shares),
                            _mm_add_epi16(_mm_mullo_epi16(colour, shares), half));
        };
        // Mixes four pixels when all are opaque; false, with nothing changed, if not.
        const auto mixGroup = [&](__m128i& pixels, uint32_t shares) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(pixels, alphas), alphas)) !=
                0xFFFF)
                return false;
            // Each pixel's coverage spread over its four channels' lanes.
            __m128i spread = _mm_cvtsi32_si128(static_cast<int>(shares));
            spread = _mm_unpacklo_epi8(spread, spread);
            spread = _mm_unpacklo_epi8(spread, spread);
            const __m128i low =
                mix(_mm_unpacklo_epi8(pixels, zero), _mm_unpacklo_epi8(spread, zero));
            const __m128i high =
                mix(_mm_unpackhi_epi8(pixels, zero), _mm_unpackhi_epi8(spread, zero));
            pixels = _mm_packus_epi16(low, high);
            return true;
        };
        for (; done + 4 <= count; done += 4) {
            uint32_t shares;
            std::memcpy(&shares, cover + done, sizeof shares);
            if (shares == 0)
                continue;
            uint8_t* const at = p + 4 * static_cast<size_t>(done);
            __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            if (!mixGroup(pixels, shares))
                return done;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), pixels);
        }
        // The last pixels, fewer than four, as a group padded with opaque pixels of no
        // coverage: a thin shape's rows are mostly such ends. Nothing past count is read.
        if (const int rest = count - done; rest > 0) {
            uint8_t* const at = p + 4 * static_cast<size_t>(done);
            uint32_t shares = 0;
            uint32_t words[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
            for (int i = 0; i < rest; ++i) {
                shares |= uint32_t{cover[done + i]} << (8 * i);
                words[i] = Argb32Format::Load(at + 4 * i);
            }
            __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
            if (!mixGroup(pixels, shares))
                return done;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(words), pixels);
            for (int i = 0; i < rest; ++i)
                Argb32Format::Store(at + 4 * i, words[i]);
            return count;
        }
#endif
        for (; done < count; ++done) {
            uint8_t* const at = p + 4 * static_cast<size_t>(done);
            if (cover[done] == 0)
                continue;
            const uint32_t dst = Argb32Format::Load(at);
            if (dst >> 24 != 255)
                return done;
            Argb32Format::Store(at, MixCoveredOne(dst, cover[done]));
        }
        return done;
    }

    uint32_t MixCoveredOne(uint32_t dst, uint32_t cover) const {
        uint32_t out = 0xFF000000u;
        for (int channel = 0; channel < 3; ++channel) {
            const uint32_t t =
                ((dst >> (8 * channel)) & 0xFF) * (255 - cover) + colour_[channel] * cover + 128;
            out |= ((t + (t >> 8)) >> 8) << (8 * channel);
        }
        return out;
    }

    // Mixes the pixels from p on while they come in groups of opaque pixels, whole groups from
    // the first pixel on a 16-byte boundary (a group that straddles cache lines loads slowly) and
    // the pixels before it and after the last whole group as padded groups; answers how many it
    // mixed, short of count when a group holds a pixel that is not opaque.
    int MixRun(uint8_t* p, int count) const {
        const auto at = [&](int i) { return p + 4 * static_cast<size_t>(i); };
        const int head =
            std::min(count, static_cast<int>((16 - reinterpret_cast<uintptr_t>(p) % 16) % 16 / 4));
        if (head > 0 && !MixPart(p, head))
            return 0;
        int done = head;
        // The factors are read once: stores to the pixels might alias them otherwise.
        const Factors factors = LoadFactors();
        for (; done + kPixels <= count; done += kPixels)
            if (!MixGroup(at(done), factors))
                return done;
        if (done < count && MixPart(at(done), count - done))
            return count;
        return done;
    }

private:
    // Mixes count pixels (fewer than a group) at p one at a time when all are opaque.
    bool MixPart(uint8_t* p, int count) const {
        const auto at = [&](int i) { return p + 4 * static_cast<size_t>(i); };
        for (int i = 0; i < count; ++i)
            if (Argb32Format::Load(at(i)) >> 24 != 255)
                return false;
        for (int i = 0; i < count; ++i)
            Argb32Format::Store(at(i), MixOne(Argb32Format::Load(at(i))));
        return true;
    }

    // Mixes the group at p when all its pixels are opaque; false, with nothing written, if not.
    // (t + t ÷ 256) ÷ 256 is the high half of t × 257.
    bool MixGroup(uint8_t* p, [[maybe_unused]] const Factors& factors) const {
#if defined(__SSE2__)
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i both = _mm_and_si128(_mm_and_si128(low, high), alphas);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(both, alphas)) != 0xFFFF)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), MixFour(low, factors));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), MixFour(high, factors));
        return true;
#else
        // The test reads the group as two registers of its own: words copied out of the bytes'
        // vector would go through the stack and stall on the store.
        Halves low, high;
        std::memcpy(&low, p, sizeof low);
        std::memcpy(&high, p + sizeof low, sizeof high);
        const Halves both = low & high;
        constexpr uint64_t kAlphas = 0xFF000000FF000000ull;
        if ((both[0] & both[1] & kAlphas) != kAlphas)
            return false;
        Bytes bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        Lanes t = __builtin_convertvector(bytes, Lanes) * keep_ + source_;
        t = (t + (t >> 8)) >> 8;
        bytes = __builtin_convertvector(t, Bytes);
        std::memcpy(p, &bytes, sizeof bytes);
        return true;
#endif
    }

#if defined(__SSE2__)
    // 16-bit lanes of channels mixed as (t + t ÷ 256) ÷ 256 of t = lane × keep + source: the high
    // half of t × 257.
    static __m128i MixLanes(__m128i lanes, __m128i keep, __m128i source) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(lanes, keep), source),
                               _mm_set1_epi16(257));
    }

    static __m128i MixFour(__m128i pixels, const Factors& factors) {
        const __m128i zero = _mm_setzero_si128();
        const auto mix = [&](__m128i lanes) {
            return MixLanes(lanes, factors.keep, factors.source);
        };
        return _mm_packus_epi16(mix(_mm_unpacklo_epi8(pixels, zero)),
                                mix(_mm_unpackhi_epi8(pixels, zero)));
    }
#endif

    using Bytes = uint8_t __attribute__((vector_size(4 * kPixels)));
    using Lanes = uint16_t __attribute__((vector_size(8 * kPixels)));
    using Halves = uint64_t __attribute__((vector_size(2 * kPixels)));
    uint32_t alpha_;
    uint32_t colour_[3];
    Lanes source_;
    Lanes keep_;
};

template <class Format>
class WordFamily {
public:
    // An opaque colour that replaces a pixel is stored as its own word in the 4-byte formats.
    static constexpr bool kStoresOpaqueWords = Format::kBytes == 4;

    WordFamily(const Compositing& how, std::optional<ARGB> uniform) : how_(how) {
        if (uniform)
            Prepare(*uniform);
    }

    void Row(const Span& span) const {
        uint8_t* const pixels = span.row + Format::kBytes * static_cast<size_t>(span.x);
        const auto at = [&](int i) { return pixels + Format::kBytes * static_cast<size_t>(i); };
        const auto mix = [&](int i, uint32_t src, uint32_t share) {
            uint8_t* p = at(i);
            Format::Store(p, Format::Mix(Format::Load(p), src, share, how_));
        };
        if (span.uniform) {
            if (keep_)
                return;
            // The insides of opaque shapes: a fill, with nothing to look at first.
            if (replaces_ && !span.cover) {
                Format::Fill(pixels, span.count, whole_);
                return;
            }
            const uint32_t src = span.colours[0];
            if constexpr (std::is_same_v<Format, Argb32Format>) {
                if (over_ && over_->Opaque() && span.cover && !span.clip) {
                    MixCoveredOpaque(span, src);
                    return;
                }
            }
            VisitShares(
                span,
                [&](int i, uint32_t share) {
                    uint8_t* p = at(i);
                    const uint32_t dst = Format::Load(p);
                    Format::Store(p, over_ && dst >> 24 == 255
                                         ? over_->MixShare(dst, share)
                                         : Format::Mix(dst, src, share, how_));
                },
                [&](int first, int end) {
                    if (replaces_) {
                        Format::Fill(at(first), end - first, whole_);
                        return;
                    }
                    const auto mixWhole = [&](int from, int to) {
                        for (int i = from; i < to; ++i) {
                            uint8_t* p = at(i);
                            const uint32_t dst = Format::Load(p);
                            Format::Store(p, dst >> 24 != 255
                                                 ? Format::Mix(dst, src, kFullShare, how_)
                                             : over_ ? over_->MixOne(dst)
                                                     : FromTables(dst));
                        }
                    };
                    int i = first;
                    if constexpr (std::is_same_v<Format, Argb32Format>) {
                        constexpr int kGroup = OverOpaqueArgb::kPixels;
                        while (over_ && i < end) {
                            i += over_->MixRun(at(i), end - i);
                            const int group = std::min(end, i + kGroup);
                            mixWhole(i, group);
                            i = group;
                        }
                    }
                    mixWhole(i, end);
                });
            return;
        }
        const bool copy = how_.mode == CompositingModeSourceCopy;
        VisitShares(
            span,
            [&](int i, uint32_t share) {
                const uint32_t src = span.colours[i];
                if (copy || src >> 24 != 0)
                    mix(i, src, share);
            },
            [&](int first, int end) {
                int i = first;
                if constexpr (Format::kBytes == 4) {
                    // An opaque colour is stored as it stands in every 4-byte format: runs of
                    // them, as an opaque image gives, go four words at a time.
                    for (; i + 4 <= end; i += 4) {
                        const uint32_t* c = span.colours + i;
                        if ((c[0] & c[1] & c[2] & c[3]) >> 24 != 255)
                            break;
                        std::memcpy(at(i), c, 4 * sizeof(uint32_t));
                    }
                }
                for (; i < end; ++i) {
                    const uint32_t src = span.colours[i];
                    if (copy || src >> 24 == 255)
                        Format::Store(at(i), Format::Whole(src));
                    else if (src >> 24 != 0)
                        mix(i, src, kFullShare);
                }
            });
    }

private:
    // An opaque colour under coverage and no clip: the pixels are mixed in groups, and a group
    // that holds a pixel short of opaque goes one pixel at a time.
    void MixCoveredOpaque(const Span& span, uint32_t src) const {
        uint8_t* const pixels = span.row + Format::kBytes * static_cast<size_t>(span.x);
        int i = 0;
        while (i < span.count) {
            i += over_->MixCovered(pixels + 4 * static_cast<size_t>(i), span.cover + i,
                                   span.count - i);
            for (const int group = std::min(span.count, i + 4); i < group; ++i) {
                uint8_t* const p = pixels + 4 * static_cast<size_t>(i);
                if (span.cover[i] == 0)
                    continue;
                // Covered whole, an opaque colour replaces any pixel: the edges of text one bit
                // a pixel, drawn on a clear canvas, are all such pixels.
                if (span.cover[i] == 255) {
                    Format::Store(p, whole_);
                    continue;
                }
                const uint32_t dst = Format::Load(p);
                Format::Store(p, dst >> 24 == 255
                                     ? over_->MixCoveredOne(dst, span.cover[i])
                                     : Format::Mix(dst, src, uint32_t{span.cover[i]} * 255, how_));
            }
        }
    }

    // What a colour of the whole span does: nothing (transparent, over), replace the pixels it
    // covers whole (opaque, or copied), or mix with them. Over an opaque pixel a full share mixes
    // each channel on its own: by arithmetic in lanes where the format allows, else by a table
    // of the pixel's channel values.
    void Prepare(uint32_t src) {
        const bool copy = how_.mode == CompositingModeSourceCopy;
        keep_ = !copy && src >> 24 == 0;
        replaces_ = copy || src >> 24 == 255;
        whole_ = Format::Whole(src);
        if (keep_)
            return;
        if constexpr (std::is_same_v<Format, Argb32Format>) {
            if (!copy && !how_.gammaCorrected) {
                over_.emplace(src);
                return;
            }
        }
        if (replaces_)
            return;
        for (uint32_t v = 0; v < 256; ++v) {
            const uint32_t mixed = Format::Mix(0xFF000000u | v * 0x010101u, src, kFullShare, how_);
            for (int c = 0; c < 3; ++c)
                tables_[c][v] = static_cast<uint8_t>(mixed >> (8 * c));
        }
    }

    uint32_t FromTables(uint32_t dst) const {
        return 0xFF000000u | uint32_t{tables_[2][(dst >> 16) & 0xFF]} << 16 |
               uint32_t{tables_[1][(dst >> 8) & 0xFF]} << 8 | tables_[0][dst & 0xFF];
    }

    Compositing how_;
    bool keep_ = false;
    bool replaces_ = false;
    uint32_t whole_ = 0;
    std::optional<OverOpaqueArgb> over_;
    uint8_t tables_[3][256] = {};
};

// The 16 bpp colour formats: the pixels of the span unpacked to ARGB by the format's codec,
// mixed, and the changed ones packed back by it.
class Packed16Family {
public:
    Packed16Family(const Compositing& how, const PixelFormatCodec& codec)
        : how_(how), codec_(codec) {}

    void Row(const Span& span) {
        const bool copy = how_.mode == CompositingModeSourceCopy;
        argb_.resize(static_cast<size_t>(span.count));
        changed_.assign(static_cast<size_t>(span.count), false);
        codec_.toArgb(span.row, span.x, span.count, argb_.data(), nullptr);
        const auto mix = [&](int i, uint32_t share) {
            const uint32_t src = span.colours[span.uniform ? 0 : i];
            if (!copy && src >> 24 == 0)
                return;
            argb_[i] = MixArgb(argb_[i], src, share, how_);
            changed_[i] = true;
        };
        VisitShares(span, mix, [&](int first, int end) {
            for (int i = first; i < end; ++i)
                mix(i, kFullShare);
        });
        for (int i = 0; i < span.count;) {
            if (!changed_[i]) {
                ++i;
                continue;
            }
            int end = i + 1;
            while (end < span.count && changed_[end])
                ++end;
            codec_.fromArgb(argb_.data() + i, end - i, span.row, span.x + i, nullptr);
            i = end;
        }
    }

private:
    Compositing how_;
    const PixelFormatCodec& codec_;
    std::vector<uint32_t> argb_;
    std::vector<bool> changed_;
};

// 16 bpp grey scale: the stored luminance, 0..65535, mixed with the paint's as the format's codec
// computes it.
class GreyFamily {
public:
    GreyFamily(const Compositing& how, const PixelFormatCodec& codec) : how_(how), codec_(codec) {}

    void Row(const Span& span) {
        const bool copy = how_.mode == CompositingModeSourceCopy;
        uint8_t* const pixels = span.row + 2 * static_cast<size_t>(span.x);
        const auto mix = [&](int i, uint32_t share) {
            const uint32_t src = span.colours[span.uniform ? 0 : i];
            if (!copy && src >> 24 == 0)
                return;
            uint8_t* p = pixels + 2 * static_cast<size_t>(i);
            const Channels mixed = MixStraight<255>({src >> 24, {Luminance(src), 0, 0}},
                                                    {255, {Le16(p), 0, 0}}, share, copy);
            StoreLe16(p, mixed.c[0]);
        };
        VisitShares(span, mix, [&](int first, int end) {
            for (int i = first; i < end; ++i)
                mix(i, kFullShare);
        });
    }

private:
    uint32_t Luminance(uint32_t argb) {
        if (argb != lastColour_) {
            uint8_t stored[2];
            codec_.fromArgb(&argb, 1, stored, 0, nullptr);
            lastColour_ = argb;
            lastGrey_ = Le16(stored);
        }
        return lastGrey_;
    }

    Compositing how_;
    const PixelFormatCodec& codec_;
    std::optional<uint32_t> lastColour_;
    uint32_t lastGrey_ = 0;
};

// 48 bpp RGB, 64 bpp ARGB and PARGB: 16-bit blue, green, red (and alpha) words of linear light
// in 0..8192. The paint's colour becomes linear through the 64 bpp ARGB codec, as a pixel set to
// it would be stored.
class LinearFamily {
public:
    LinearFamily(const Compositing& how, const PixelFormatCodec& codec)
        : how_(how),
          format_(codec.format),
          wide_(*FindPixelFormatCodec(PixelFormat64bppARGB)),
          bytes_(codec.bitsPerPixel / 8) {}

    void Row(const Span& span) {
        const bool copy = how_.mode == CompositingModeSourceCopy;
        uint8_t* const pixels = span.row + static_cast<size_t>(bytes_) * span.x;
        const auto mix = [&](int i, uint32_t share) {
            const Channels src = Wide(span.colours[span.uniform ? 0 : i]);
            if (!copy && src.a == 0)
                return;
            uint8_t* p = pixels + static_cast<size_t>(bytes_) * i;
            Store(p, Mix(src, Load(p), share, copy));
        };
        VisitShares(span, mix, [&](int first, int end) {
            for (int i = first; i < end; ++i)
                mix(i, kFullShare);
        });
    }

private:
    Channels Mix(const Channels& src, const Channels& dst, uint32_t share, bool copy) const {
        if (format_ == PixelFormat64bppPARGB)
            return MixPremultiplied<kLinearOne>(src, dst, share, copy);
        return MixStraight<kLinearOne>(src, dst, share, copy);
    }

    Channels Wide(uint32_t argb) {
        if (argb != lastColour_) {
            uint8_t stored[8];
            wide_.fromArgb(&argb, 1, stored, 0, nullptr);
            lastColour_ = argb;
            lastWide_ = {Le16(stored + 6), {Le16(stored), Le16(stored + 2), Le16(stored + 4)}};
        }
        return lastWide_;
    }

    // Words above 8192 read as 8192, as the codec reads them.
    static uint32_t Word(const uint8_t* p) { return std::min<uint32_t>(Le16(p), kLinearOne); }

    Channels Load(const uint8_t* p) const {
        const uint32_t alpha = format_ == PixelFormat48bppRGB ? kLinearOne : Word(p + 6);
        return {alpha, {Word(p), Word(p + 2), Word(p + 4)}};
    }
    void Store(uint8_t* p, const Channels& v) const {
        for (int i = 0; i < 3; ++i)
            StoreLe16(p + 2 * i, v.c[i]);
        if (format_ != PixelFormat48bppRGB)
            StoreLe16(p + 6, v.a);
    }

    Compositing how_;
    PixelFormat format_;
    const PixelFormatCodec& wide_;
    int bytes_;
    std::optional<uint32_t> lastColour_;
    Channels lastWide_{};
};

// Walks the rows of coverage that clip leaves any of and hands each family the span of pixels
// between the first and last with a share, with the paint's colours for them.
template <class Family>
void BlendRows(Family&& family, const PixelTarget& target, const Coverage& coverage,
               const Coverage* clip, const Paint& paint) {
    const std::optional<ARGB> uniform = paint.Uniform();
    std::vector<uint32_t> colours(uniform ? 1 : static_cast<size_t>(coverage.width));
    if (uniform)
        colours[0] = *uniform;
    for (int row = 0; row < coverage.height; ++row) {
        const int y = coverage.y + row;
        const uint8_t* cover = coverage.alpha.data() + static_cast<size_t>(row) * coverage.width;
        int left = 0;
        int right = coverage.width;
        if (clip) {
            if (y < clip->y || y >= clip->y + clip->height)
                continue;
            left = std::max(left, clip->x - coverage.x);
            right = std::min(right, clip->x + clip->width - coverage.x);
            if (left >= right)
                continue;
        }
        const InkedColumns inked = FindInked(cover + left, right - left);
        if (inked.first == inked.end)
            continue;
        const int first = left + inked.first;
        const int count = inked.end - inked.first;
        const int x = coverage.x + first;
        // A thin shape's rows each touch a few pixels of a new line of memory, too few for the
        // processor to see a pattern: the pixels below this row's are asked for ahead.
        if (row + 2 < coverage.height)
            __builtin_prefetch(target.scan0 + static_cast<ptrdiff_t>(y + 2) * target.stride +
                                   static_cast<ptrdiff_t>(x) * target.codec->bitsPerPixel / 8,
                               1);
        const uint8_t* clipRow = clip ? clip->alpha.data() +
                                            static_cast<size_t>(y - clip->y) * clip->width +
                                            (x - clip->x)
                                      : nullptr;
        if (!uniform)
            paint.Colors(x, y, count, colours.data());
        family.Row(Span{target.scan0 + static_cast<ptrdiff_t>(y) * target.stride, x, count,
                        cover + first, clipRow, colours.data(), uniform.has_value()});
    }
}

template <class Family>
constexpr bool StoresOpaqueWords() {
    using Plain = std::remove_cvref_t<Family>;
    if constexpr (requires { Plain::kStoresOpaqueWords; })
        return Plain::kStoresOpaqueWords;
    return false;
}

// Hands each family the rows of every rectangle of pixels, whole.
template <class Family>
void BlendRects(Family&& family, const PixelTarget& target,
                const platform::RectSet<int32_t>& pixels, const Paint& paint) {
    const std::optional<ARGB> uniform = paint.Uniform();
    std::vector<uint32_t> colours(1);
    if (uniform)
        colours[0] = *uniform;
    pixels.ForEachRect([&](const platform::RectEdges<int32_t>& r) {
        const int count = r.right - r.left;
        if (!uniform && colours.size() < static_cast<size_t>(count))
            colours.resize(static_cast<size_t>(count));
        for (int y = r.top; y < r.bottom; ++y) {
            uint8_t* const row = target.scan0 + static_cast<ptrdiff_t>(y) * target.stride;
            const auto mix = [&](int x, int n) {
                if (n <= 0)
                    return;
                if (!uniform)
                    paint.Colors(x, y, n, colours.data());
                family.Row(Span{row, x, n, nullptr, nullptr, colours.data(), uniform.has_value()});
            };
            if constexpr (StoresOpaqueWords<Family>()) {
                // Opaque colours under a full share replace their pixels whatever the compositing:
                // the paint writes them in place, sparing a pass through colours and a copy.
                uint8_t* const words = row + 4 * static_cast<ptrdiff_t>(r.left);
                const PixelRun run = uniform || reinterpret_cast<uintptr_t>(words) % 4 != 0
                                         ? PixelRun{}
                                         : paint.OpaqueRun(r.left, y, count);
                const int first = std::clamp(run.first, 0, count);
                const int end = std::clamp(run.end, first, count);
                if (first < end) {
                    mix(r.left, first);
                    paint.Colors(r.left + first, y, end - first,
                                 reinterpret_cast<uint32_t*>(words) + first);
                    mix(r.left + end, count - end);
                    continue;
                }
            }
            mix(r.left, count);
        }
    });
}

// Calls blend(family) with the family of target's format; nothing for the indexed formats, which
// have none (CanBlendInto tells a caller so beforehand).
template <class BlendWith>
void WithFamily(const PixelTarget& target, const Compositing& compositing,
                std::optional<ARGB> uniform, BlendWith&& blend) {
    const PixelFormatCodec& codec = *target.codec;
    switch (codec.format) {
        case PixelFormat32bppARGB:
            return blend(WordFamily<Argb32Format>(compositing, uniform));
        case PixelFormat32bppPARGB:
            return blend(WordFamily<Pargb32Format>(compositing, uniform));
        case PixelFormat24bppRGB:
            return blend(WordFamily<RgbFormat<3>>(compositing, uniform));
        case PixelFormat32bppRGB:
            return blend(WordFamily<RgbFormat<4>>(compositing, uniform));
        case PixelFormat16bppRGB555:
        case PixelFormat16bppRGB565:
        case PixelFormat16bppARGB1555:
            return blend(Packed16Family(compositing, codec));
        case PixelFormat16bppGrayScale:
            return blend(GreyFamily(compositing, codec));
        case PixelFormat48bppRGB:
        case PixelFormat64bppARGB:
        case PixelFormat64bppPARGB:
            return blend(LinearFamily(compositing, codec));
        default:
            return;
    }
}

}  // namespace

bool CanBlendInto(PixelFormat format) {
    const PixelFormatCodec* codec = FindPixelFormatCodec(format);
    return codec && !codec->Indexed();
}

void Blend(const PixelTarget& target, const Coverage& coverage, const Coverage* clip,
           const Paint& paint, const Compositing& compositing) {
    if (coverage.Empty() || (clip && clip->Empty()))
        return;
    WithFamily(target, compositing, paint.Uniform(),
               [&](auto&& family) { BlendRows(family, target, coverage, clip, paint); });
}

void BlendWhole(const PixelTarget& target, const platform::RectSet<int32_t>& pixels,
                const Paint& paint, const Compositing& compositing) {
    if (pixels.Empty())
        return;
    WithFamily(target, compositing, paint.Uniform(),
               [&](auto&& family) { BlendRects(family, target, pixels, paint); });
}

}  // namespace charart::gdiplus
