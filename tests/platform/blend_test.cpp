// The blend of each family of pixel formats, on pixels of its own format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gdiplus/blend_p.h"
#include "platform/win32/rect_set_p.h"

using namespace Gdiplus;
using charart::gdiplus::Blend;
using charart::gdiplus::BlendWhole;
using charart::gdiplus::CanBlendInto;
using charart::gdiplus::Compositing;
using charart::gdiplus::Coverage;
using charart::gdiplus::FindPixelFormatCodec;
using charart::gdiplus::Paint;
using charart::gdiplus::PixelFormatCodec;
using charart::gdiplus::PixelRun;
using charart::gdiplus::PixelTarget;
using charart::gdiplus::SolidPaint;

namespace {

// One row of pixels in a format, every pixel first set to a colour through the format's codec.
class Row {
public:
    Row(PixelFormat format, int width, ARGB colour)
        : codec_(*FindPixelFormatCodec(format)),
          width_(width),
          bytes_(static_cast<size_t>(width) * codec_.bitsPerPixel / 8 + 8, 0) {
        std::vector<uint32_t> colours(static_cast<size_t>(width), colour);
        codec_.fromArgb(colours.data(), width, bytes_.data(), 0, nullptr);
    }

    PixelTarget Target() {
        return PixelTarget{bytes_.data(), static_cast<ptrdiff_t>(bytes_.size()), width_, 1,
                           &codec_};
    }
    ARGB At(int x) const {
        uint32_t argb = 0;
        codec_.toArgb(bytes_.data(), x, 1, &argb, nullptr);
        return argb;
    }
    // The bytes of pixel x.
    std::vector<uint8_t> Bytes(int x) const {
        const size_t size = static_cast<size_t>(codec_.bitsPerPixel / 8);
        return {bytes_.begin() + static_cast<ptrdiff_t>(x * size),
                bytes_.begin() + static_cast<ptrdiff_t>((x + 1) * size)};
    }
    // The bytes the format stores for a colour.
    std::vector<uint8_t> Encoded(ARGB colour) const {
        Row one(codec_.format, 1, colour);
        return one.Bytes(0);
    }
    std::vector<uint8_t>& Raw() { return bytes_; }

private:
    const PixelFormatCodec& codec_;
    int width_;
    std::vector<uint8_t> bytes_;
};

Coverage CoverageOf(std::vector<uint8_t> alpha, int x = 0, int y = 0) {
    Coverage coverage;
    coverage.x = x;
    coverage.y = y;
    coverage.width = static_cast<int>(alpha.size());
    coverage.height = 1;
    coverage.alpha = std::move(alpha);
    return coverage;
}

int Channel(ARGB argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Full coverage writes exactly what the format stores for the colour, none leaves the bytes as
// they were, and half mixes: red over blue, half and half, in the format's own terms.
TEST(Blend, EveryFamilyMixesInItsOwnFormat) {
    struct Case {
        PixelFormat format;
        int red, blue;  // of the half-covered pixel
        int tolerance;
    };
    // Linear light mixes half of red and half of blue into channels of 0.5, about 188 in sRGB.
    const Case cases[] = {
        {PixelFormat32bppARGB, 128, 127, 0},     {PixelFormat32bppPARGB, 128, 127, 0},
        {PixelFormat24bppRGB, 128, 127, 0},      {PixelFormat32bppRGB, 128, 127, 0},
        {PixelFormat16bppRGB555, 128, 127, 8},   {PixelFormat16bppRGB565, 128, 127, 8},
        {PixelFormat16bppARGB1555, 128, 127, 8}, {PixelFormat48bppRGB, 188, 188, 1},
        {PixelFormat64bppARGB, 188, 188, 1},     {PixelFormat64bppPARGB, 188, 188, 1},
    };
    for (const Case& c : cases) {
        Row row(c.format, 3, 0xFF0000FF);
        const std::vector<uint8_t> untouched = row.Bytes(0);
        Blend(row.Target(), CoverageOf({0, 255, 128}), nullptr, SolidPaint(0xFFFF0000), {});
        EXPECT_EQ(row.Bytes(0), untouched) << std::hex << c.format;
        EXPECT_EQ(row.Bytes(1), row.Encoded(0xFFFF0000)) << std::hex << c.format;
        const ARGB half = row.At(2);
        EXPECT_EQ(half >> 24, 0xFFu) << std::hex << c.format;
        EXPECT_NEAR(Channel(half, 16), c.red, c.tolerance) << std::hex << c.format;
        EXPECT_NEAR(Channel(half, 8), 0, c.tolerance) << std::hex << c.format;
        EXPECT_NEAR(Channel(half, 0), c.blue, c.tolerance) << std::hex << c.format;
    }
}

// The grey format mixes luminance: half of white over black is half of full scale.
TEST(Blend, GreyScaleMixesLuminance) {
    Row row(PixelFormat16bppGrayScale, 3, 0xFF000000);
    Blend(row.Target(), CoverageOf({0, 255, 128}), nullptr, SolidPaint(0xFFFFFFFF), {});
    const auto word = [&](int x) { return row.Raw()[2 * x] | row.Raw()[2 * x + 1] << 8; };
    EXPECT_EQ(word(0), 0);
    EXPECT_EQ(word(1), 65535);
    EXPECT_NEAR(word(2), 65535 * 128 / 255, 1);
}

// Source-over lets a translucent colour show what is below; source-copy puts the colour there,
// alpha and all, as far as the format keeps alpha.
TEST(Blend, SourceCopyReplacesWhatSourceOverMixes) {
    struct Case {
        PixelFormat format;
        ARGB over, copy;
    };
    const Case cases[] = {
        {PixelFormat32bppARGB, 0xFF80007F, 0x80FF0000},
        {PixelFormat32bppPARGB, 0xFF80007F, 0x80FF0000},
        {PixelFormat24bppRGB, 0xFF80007F, 0xFFFF0000},
        {PixelFormat64bppARGB, 0xFFBC00BC, 0x80FF0000},
    };
    for (const Case& c : cases) {
        for (CompositingMode mode : {CompositingModeSourceOver, CompositingModeSourceCopy}) {
            Row row(c.format, 1, 0xFF0000FF);
            Blend(row.Target(), CoverageOf({255}), nullptr, SolidPaint(0x80FF0000), {mode, false});
            const ARGB expected = mode == CompositingModeSourceOver ? c.over : c.copy;
            const ARGB got = row.At(0);
            for (int shift : {0, 8, 16, 24})
                EXPECT_NEAR(Channel(got, shift), Channel(expected, shift), 1)
                    << std::hex << c.format << " mode " << mode << " got " << got;
        }
    }
}

// Straight alpha is mixed exactly: a translucent colour over a transparent pixel keeps its own
// colour, and over a translucent pixel gives the alpha of both.
TEST(Blend, StraightAlphaMixesExactly) {
    Row row(PixelFormat32bppARGB, 3, 0x00000000);
    // Pixel 2 is 0x800000FF, half-transparent blue: bytes B, G, R, A.
    row.Raw()[8] = 0xFF;
    row.Raw()[11] = 0x80;
    Blend(row.Target(), CoverageOf({255, 128, 255}), nullptr, SolidPaint(0x80FF0000), {});
    EXPECT_EQ(row.At(0), 0x80FF0000u);
    // A quarter of red's weight over nothing: the colour stays red, alpha 64.
    EXPECT_EQ(row.At(1), 0x40FF0000u);
    // Alpha 0.5 + 0.5 × 0.5 = 0.75; the colour two thirds red, one third blue.
    EXPECT_EQ(row.At(2), 0xC0AA0055u);
}

// Over opaque pixels a colour mixes each byte on its own, so the blend takes shortcuts there
// (several pixels at a time inside shapes, no division by the mixed alpha at their edges). Every
// byte must still be the straight mix, rounded, for every channel value and share, and a group
// holding a pixel that is not opaque must come out as a lone pixel would. Spans start at several
// offsets, so that the groups fall differently against the row and the pixel that is not opaque.
TEST(Blend, ColoursOverOpaquePixelsMixEachByteExactly) {
    constexpr int kWidth = 259;
    constexpr int kTranslucent = 13;
    std::vector<ARGB> before(kWidth);
    for (int x = 0; x < kWidth; ++x)
        before[x] = 0xFF000000u |
                    static_cast<ARGB>((x % 256) | (255 - x % 256) << 8 | (x * 97 % 256) << 16);
    before[kTranslucent] = 0x80336699u;
    std::vector<uint8_t> ramp(kWidth);
    for (int x = 0; x < kWidth; ++x)
        ramp[x] = static_cast<uint8_t>(x * 181 % 256);
    for (const auto& [whole, first] : {std::pair{true, 0}, {true, 1}, {true, 3}, {false, 0},
                                       {false, 2}}) {
        const std::vector<uint8_t> cover = whole ? std::vector<uint8_t>(kWidth, 255) : ramp;
        std::vector<ARGB> alphas;
        for (ARGB alpha = 1; alpha < 256; alpha += 3)
            alphas.push_back(alpha);
        alphas.push_back(255);  // an opaque colour's edges mix by coverage alone
        for (const ARGB alpha : alphas) {
            const ARGB paint = alpha << 24 | (0xC0FFEEu * alpha) % 0x1000000;
            SCOPED_TRACE(testing::Message() << std::hex << paint << (whole ? " whole" : " ramp")
                                            << " from " << first);
            Row row(PixelFormat32bppARGB, kWidth, 0);
            for (int x = 0; x < kWidth; ++x) {
                Row one(PixelFormat32bppARGB, 1, before[x]);
                std::copy_n(one.Raw().begin(), 4, row.Raw().begin() + 4 * x);
            }
            Blend(row.Target(), CoverageOf({cover.begin() + first, cover.end()}, first), nullptr,
                  SolidPaint(paint), {});
            Row lone(PixelFormat32bppARGB, 1, before[kTranslucent]);
            Blend(lone.Target(), CoverageOf({cover[kTranslucent]}), nullptr, SolidPaint(paint), {});
            ASSERT_EQ(row.At(kTranslucent), lone.At(0));
            for (int x = 0; x < first; ++x)
                ASSERT_EQ(row.At(x), before[x]) << x;
            for (int x = first; x < kWidth; ++x) {
                if (x == kTranslucent)
                    continue;
                const uint64_t s = uint64_t{alpha} * cover[x] * 255;
                const uint64_t rest = 255 * 255 * 255 - s;
                ARGB expected = 0xFF000000u;
                for (const int shift : {0, 8, 16}) {
                    const uint64_t mixed =
                        Channel(paint, shift) * s + Channel(before[x], shift) * rest;
                    expected |= static_cast<ARGB>((mixed + 255 * 255 * 255 / 2) / (255 * 255 * 255))
                                << shift;
                }
                ASSERT_EQ(row.At(x), expected) << x;
            }
        }
    }
}

// An opaque colour under coverage, over pixels of every opacity and at every coverage: the
// straight mix, rounded once, and under full coverage the colour itself, whatever was there.
TEST(Blend, AnOpaqueColourUnderCoverageMixesOverPixelsOfAnyAlpha) {
    constexpr ARGB kPaint = 0xFF102030u;
    for (const ARGB before : {0x00000000u, 0x00FFFFFFu, 0x01FFFFFFu, 0x80336699u, 0xFE808080u,
                              0xFF123456u}) {
        SCOPED_TRACE(testing::Message() << std::hex << before);
        std::vector<uint8_t> cover(256);
        for (int x = 0; x < 256; ++x)
            cover[x] = static_cast<uint8_t>(x);
        Row row(PixelFormat32bppARGB, 256, before);
        Blend(row.Target(), CoverageOf(cover), nullptr, SolidPaint(kPaint), {});
        for (int x = 0; x < 256; ++x) {
            const uint64_t whole = 255 * 255 * 255;
            const uint64_t s = 255 * uint64_t{cover[x]} * 255;
            const uint64_t rest = whole - s;
            const uint64_t dstAlpha = before >> 24;
            const uint64_t alpha = s * 255 + dstAlpha * rest;
            ARGB expected = before;
            if (alpha != 0) {
                expected = static_cast<ARGB>((alpha + whole / 2) / whole) << 24;
                for (const int shift : {0, 8, 16}) {
                    const uint64_t mixed = Channel(kPaint, shift) * s * 255 +
                                           Channel(before, shift) * dstAlpha * rest;
                    expected |= static_cast<ARGB>((mixed + alpha / 2) / alpha) << shift;
                }
            }
            ASSERT_EQ(row.At(x), expected) << "coverage " << x;
        }
        EXPECT_EQ(row.At(255), kPaint);
        EXPECT_EQ(row.At(0), before);
    }
}

TEST(Blend, GammaCorrectBlendingMixesLinearLight) {
    for (bool gamma : {false, true}) {
        Row row(PixelFormat32bppARGB, 1, 0xFF000000);
        Blend(row.Target(), CoverageOf({128}), nullptr, SolidPaint(0xFFFFFFFF),
              {CompositingModeSourceOver, gamma});
        EXPECT_NEAR(Channel(row.At(0), 8), gamma ? 188 : 128, 1) << gamma;
        // A full share is exact either way.
        Row full(PixelFormat32bppARGB, 1, 0xFF000000);
        Blend(full.Target(), CoverageOf({255}), nullptr, SolidPaint(0xFF7F3F1F),
              {CompositingModeSourceOver, gamma});
        EXPECT_EQ(full.At(0), 0xFF7F3F1Fu) << gamma;
    }
}

// The clip's coverage multiplies the shape's; a pixel outside the clip's rectangle gets none.
TEST(Blend, ClipCoverageMultipliesTheShare) {
    Row row(PixelFormat32bppARGB, 4, 0x00000000);
    const Coverage clip = CoverageOf({255, 0, 128}, 1);
    Blend(row.Target(), CoverageOf({255, 255, 255, 255}), &clip, SolidPaint(0xFF00FF00), {});
    EXPECT_EQ(row.At(0), 0u);
    EXPECT_EQ(row.At(1), 0xFF00FF00u);
    EXPECT_EQ(row.At(2), 0u);
    EXPECT_EQ(row.At(3), 0x8000FF00u);
}

// Bytes a pixel holds beyond its colour stay as they were where nothing is drawn; where a pixel
// changes, the format writes them as it always does.
TEST(Blend, UntouchedPixelsKeepTheirExactBits) {
    Row row(PixelFormat32bppRGB, 2, 0xFF102030);
    row.Raw()[3] = 0x12;
    row.Raw()[7] = 0x34;
    Blend(row.Target(), CoverageOf({0, 255}), nullptr, SolidPaint(0xFF405060), {});
    EXPECT_EQ(row.Raw()[3], 0x12);
    EXPECT_EQ(row.Raw()[7], 0xFF);
    EXPECT_EQ(row.At(1), 0xFF405060u);

    // A transparent source over leaves everything; over a 64 bpp word beyond the range too.
    Row wide(PixelFormat64bppARGB, 1, 0xFF000000);
    wide.Raw()[0] = 0xFF;
    wide.Raw()[1] = 0xFF;
    const std::vector<uint8_t> before = wide.Bytes(0);
    Blend(wide.Target(), CoverageOf({255}), nullptr, SolidPaint(0x00FFFFFF), {});
    EXPECT_EQ(wide.Bytes(0), before);
}

// A paint of many colours is asked for each pixel's, by device position.
TEST(Blend, PaintsOfManyColoursAreReadPerPixel) {
    class Gradient final : public Paint {
    public:
        void Colors(int x, int y, int count, uint32_t* argb) const override {
            for (int i = 0; i < count; ++i)
                argb[i] = 0xFF000000u | static_cast<uint32_t>(x + i) << 16 | y;
        }
    };
    Row row(PixelFormat32bppARGB, 5, 0);
    Blend(row.Target(), CoverageOf({0, 255, 255, 0, 255}, 0, 0), nullptr, Gradient(), {});
    EXPECT_EQ(row.At(0), 0u);
    EXPECT_EQ(row.At(1), 0xFF010000u);
    EXPECT_EQ(row.At(2), 0xFF020000u);
    EXPECT_EQ(row.At(4), 0xFF040000u);
}

// A paint that names a run of opaque colours has them written in place in the formats that store
// such a colour as its word, and mixed as usual elsewhere: the pixels come out as they do when the
// paint names none, in every family, under either compositing, at any alignment of the row.
TEST(Blend, OpaqueRunsOfWholePixelsLandAsMixedOnes) {
    class Picture final : public Paint {
    public:
        explicit Picture(bool namesRuns) : namesRuns_(namesRuns) {}
        // Opaque from column 3 to 10, translucent and transparent around them.
        void Colors(int x, int y, int count, uint32_t* argb) const override {
            for (int i = 0; i < count; ++i) {
                const int at = x + i;
                const uint32_t alpha = at >= 3 && at < 11 ? 0xFF : at % 2 ? 0x80 : 0x00;
                argb[i] = alpha << 24 | static_cast<uint32_t>(at * 20) << 8 | (y * 40 + 7);
            }
        }
        PixelRun OpaqueRun(int x, int, int count) const override {
            if (!namesRuns_)
                return {};
            return {std::clamp(3 - x, 0, count), std::clamp(11 - x, 0, count)};
        }

    private:
        bool namesRuns_;
    };
    constexpr int kWidth = 14, kHeight = 3;
    const charart::platform::RectEdges<int32_t> rects[] = {{0, 0, 14, 1}, {5, 1, 9, 2},
                                                           {1, 2, 6, 3}, {8, 2, 13, 3}};
    charart::platform::RectSet<int32_t> pixels;
    ASSERT_TRUE(charart::platform::RectSet<int32_t>::FromRects(rects, 16, pixels));
    for (PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppPARGB, PixelFormat32bppRGB,
                               PixelFormat24bppRGB, PixelFormat16bppRGB565})
        for (CompositingMode mode : {CompositingModeSourceOver, CompositingModeSourceCopy})
            for (size_t shift : {size_t{0}, size_t{1}}) {
                const PixelFormatCodec& codec = *FindPixelFormatCodec(format);
                const size_t stride = kWidth * codec.bitsPerPixel / 8 + 4;
                const auto blended = [&](bool namesRuns) {
                    std::vector<uint8_t> bytes(stride * kHeight + shift);
                    for (size_t i = 0; i < bytes.size(); ++i)
                        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
                    // Opaque pixels at first, for the formats that keep alpha.
                    std::vector<uint32_t> start(kWidth, 0xFF305070u);
                    for (int y = 0; y < kHeight; ++y)
                        codec.fromArgb(start.data(), kWidth, bytes.data() + shift + y * stride, 0,
                                       nullptr);
                    const PixelTarget target{bytes.data() + shift, static_cast<ptrdiff_t>(stride),
                                             kWidth, kHeight, &codec};
                    BlendWhole(target, pixels, Picture(namesRuns), Compositing{mode, false});
                    return bytes;
                };
                EXPECT_EQ(blended(true), blended(false))
                    << "format " << format << ", mode " << mode << ", shifted by " << shift;
            }
}

TEST(Blend, IndexedFormatsHaveNoBlend) {
    for (PixelFormat format : {PixelFormat1bppIndexed, PixelFormat4bppIndexed,
                               PixelFormat8bppIndexed, PixelFormat32bppCMYK})
        EXPECT_FALSE(CanBlendInto(format)) << format;
    for (PixelFormat format : {PixelFormat16bppGrayScale, PixelFormat16bppRGB555,
                               PixelFormat24bppRGB, PixelFormat32bppPARGB, PixelFormat64bppARGB})
        EXPECT_TRUE(CanBlendInto(format)) << format;
}

}  // namespace
