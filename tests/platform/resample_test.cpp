// The image sampler: an upright map, sampled one axis at a time, gives what the general walk
// gives for the same points, in every mode, at every edge, from every kind of word.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdiplus/pixel_formats_p.h"
#include "platform/gdiplus/resample_p.h"

using namespace Gdiplus;
using charart::gdiplus::Affine;
using charart::gdiplus::ImageSampler;
using charart::gdiplus::Premultiply;
using charart::gdiplus::SampleEdge;
using charart::gdiplus::SampleWindow;
using charart::gdiplus::Unpremultiply;

namespace {

constexpr int kWidth = 23, kHeight = 17;

// Pixels of every alpha, from a fixed sequence; opaque in the fourth byte for RGB words.
std::vector<uint32_t> Pixels(SampleWindow::Words words) {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    uint32_t state = 12345;
    for (uint32_t& p : pixels) {
        state = state * 1664525u + 1013904223u;
        p = state;
        // A third of them opaque, as the insides of most images are.
        if ((state >> 8) % 3 == 0)
            p |= 0xFF000000u;
        if (words == SampleWindow::Words::Pargb)
            p = Premultiply(p);
    }
    return pixels;
}

// Device pixels [-3, width + 3) × [-3, height + 3) of the map's image, row by row, premultiplied
// so that a difference in a nearly transparent pixel counts no more than it shows.
std::vector<uint32_t> Sample(const SampleWindow& window, const Affine& deviceToSource,
                             InterpolationMode mode, const SampleEdge& edge, int width,
                             int height) {
    ImageSampler sampler(window, deviceToSource, mode, edge);
    EXPECT_EQ(sampler.Prepare(), Ok);
    std::vector<uint32_t> out;
    std::vector<uint32_t> row(static_cast<size_t>(width) + 6);
    for (int y = -3; y < height + 3; ++y) {
        sampler.Colors(-3, y, width + 6, row.data());
        for (uint32_t c : row)
            out.push_back(Premultiply(c));
    }
    return out;
}

int LargestDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int c = 0; c < 32; c += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> c) & 0xFF) -
                                       static_cast<int>((b >> c) & 0xFF)));
    return most;
}

// Scales and shifts of the source (source pixels a device pixel spans, and where device 0 lies),
// shrinking and growing, by whole and awkward factors, mirrored, and one axis each way.
struct Stretch {
    double sx, sy, dx, dy;
};
constexpr Stretch kStretches[] = {
    {2, 2, 0, 0},        {0.5, 0.5, 0, 0},   {0.37, 1.6, 0.2, -0.3}, {3.1, 0.25, 0, 0.7},
    {-1.5, 1, 23, 0},    {1, -0.75, 0, 17},  {1, 1, 0.3, 0.6},       {7.3, 5.9, 0, 0},
    {2, 2, 1, -2},       {-2, 2, 23, 1},
};

// How far apart the two may be in a premultiplied channel. Nearest neighbour picks the same
// pixel. The general walk's bilinear mixes with weights of 1/256 and rounds twice; its high-quality
// modes round a whole shrunk image before interpolating it, where the upright path mixes the
// shrink and the interpolation in one filter and rounds once; and high-quality bicubic's shrunk
// image is held to the range before the cubic overshoots again, which noise such as this
// source's shows most (a pixel taken from the wrong place differs by far more).
int Allowed(InterpolationMode mode) {
    switch (mode) {
        case InterpolationModeNearestNeighbor:
            return 0;
        case InterpolationModeHighQualityBilinear:
            return 3;
        case InterpolationModeHighQualityBicubic:
            return 16;
        default:
            return 2;
    }
}

TEST(ImageSamplerTest, UprightMapsAgreeWithTheGeneralWalk) {
    const InterpolationMode modes[] = {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                       InterpolationModeBicubic, InterpolationModeHighQualityBilinear,
                                       InterpolationModeHighQualityBicubic};
    const SampleEdge edges[] = {{WrapModeClamp, 0}, {WrapModeClamp, 0x80FF8000},
                                {WrapModeTile, 0},  {WrapModeTileFlipX, 0},
                                {WrapModeTileFlipXY, 0}};
    const SampleWindow::Words kinds[] = {SampleWindow::Words::Argb, SampleWindow::Words::Pargb,
                                         SampleWindow::Words::Rgb};
    for (SampleWindow::Words words : kinds) {
        const std::vector<uint32_t> pixels = Pixels(words);
        const SampleWindow window{reinterpret_cast<const uint8_t*>(pixels.data()), kWidth * 4,
                                  kWidth, kHeight, words};
        for (const Stretch& s : kStretches) {
            const Affine upright{s.sx, 0, 0, s.sy, s.dx, s.dy};
            // A shear too small to move any point by a visible amount takes the general walk.
            Affine sheared = upright;
            sheared.m21 = 1e-12;
            const int width = static_cast<int>(kWidth / std::abs(s.sx)) + 1;
            const int height = static_cast<int>(kHeight / std::abs(s.sy)) + 1;
            for (InterpolationMode mode : modes)
                for (const SampleEdge& edge : edges) {
                    const std::string what = "words " + std::to_string(static_cast<int>(words)) +
                                             ", stretch " + std::to_string(s.sx) + " × " +
                                             std::to_string(s.sy) + ", mode " +
                                             std::to_string(mode) + ", wrap " +
                                             std::to_string(edge.wrap);
                    const std::vector<uint32_t> fast =
                        Sample(window, upright, mode, edge, width, height);
                    const std::vector<uint32_t> walked =
                        Sample(window, sheared, mode, edge, width, height);
                    ASSERT_EQ(fast.size(), walked.size());
                    const int allowed = Allowed(mode);
                    for (size_t i = 0; i < fast.size(); ++i)
                        if (LargestDifference(fast[i], walked[i]) > allowed) {
                            const int row = static_cast<int>(i) / (width + 6);
                            ADD_FAILURE()
                                << what << ": device pixel " << static_cast<int>(i) % (width + 6) - 3
                                << "," << row - 3 << " is " << std::hex << fast[i]
                                << ", the general walk gives " << walked[i];
                            break;
                        }
                }
        }
    }
}

// Drawn at exactly half size, bilinear and high-quality bilinear give each device pixel the mean
// of its 2 × 2 source pixels, premultiplied and rounded once: from every kind of word, from rows
// opaque and not, shifted by whole pixels, mirrored or bordered at the edges, and asked for whole,
// in pieces, or only where every tap is inside.
TEST(ImageSamplerTest, HalfSizeIsTheRoundedMeanOfEachTwoByTwo) {
    // Even, so that the high-quality shrink halves too; narrower than the rows it lies in.
    constexpr int kW = kWidth - 1, kH = kHeight - 1;
    struct Case {
        InterpolationMode mode;
        int dx, dy;
    };
    // The high-quality shrink keeps to pixel pairs only when shifted by whole pairs.
    const Case cases[] = {{InterpolationModeBilinear, 0, 0},
                          {InterpolationModeBilinear, 1, -1},
                          {InterpolationModeBilinear, -3, 2},
                          {InterpolationModeHighQualityBilinear, 0, 0},
                          {InterpolationModeHighQualityBilinear, 2, -2},
                          {InterpolationModeHighQualityBilinear, -4, 4}};
    const SampleEdge edges[] = {{WrapModeClamp, 0x80FF8000}, {WrapModeTileFlipXY, 0}};
    const SampleWindow::Words kinds[] = {SampleWindow::Words::Argb, SampleWindow::Words::Pargb,
                                         SampleWindow::Words::Rgb};
    for (SampleWindow::Words words : kinds) {
        std::vector<uint32_t> pixels = Pixels(words);
        // Every third row opaque, so that straight rows take both ways.
        for (int j = 0; j < kHeight; j += 3)
            for (int i = 0; i < kWidth; ++i)
                pixels[static_cast<size_t>(j * kWidth + i)] |= 0xFF000000u;
        const SampleWindow window{reinterpret_cast<const uint8_t*>(pixels.data()), kWidth * 4, kW,
                                  kH, words};
        const auto premultiplied = [&](int i, int j) {
            const uint32_t word = pixels[static_cast<size_t>(j * kWidth + i)];
            return words == SampleWindow::Words::Argb  ? Premultiply(word)
                   : words == SampleWindow::Words::Rgb ? word | 0xFF000000u
                                                       : word;
        };
        for (const Case& c : cases)
            for (const SampleEdge& edge : edges) {
                const bool mirrored = edge.wrap == WrapModeTileFlipXY;
                const auto tap = [&](int i, int n) {
                    const int m = ((i % (2 * n)) + 2 * n) % (2 * n);
                    return mirrored ? (m < n ? m : 2 * n - 1 - m) : i >= 0 && i < n ? i : -1;
                };
                // Device pixel (x, y) as the mean of its four; none where one is the border.
                const auto expected = [&](int x, int y) -> std::optional<uint32_t> {
                    const int i[2] = {tap(2 * x + c.dx, kW), tap(2 * x + c.dx + 1, kW)};
                    const int j[2] = {tap(2 * y + c.dy, kH), tap(2 * y + c.dy + 1, kH)};
                    if (i[0] < 0 || i[1] < 0 || j[0] < 0 || j[1] < 0)
                        return std::nullopt;
                    uint32_t mean = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        uint32_t sum = 2;
                        for (int b = 0; b < 2; ++b)
                            for (int a = 0; a < 2; ++a)
                                sum += premultiplied(i[a], j[b]) >> shift & 0xFF;
                        mean |= sum / 4 << shift;
                    }
                    return Unpremultiply(mean);
                };
                const Affine half{2, 0, 0, 2, static_cast<double>(c.dx),
                                  static_cast<double>(c.dy)};
                ImageSampler whole(window, half, c.mode, edge);
                ImageSampler pieces(window, half, c.mode, edge);
                ImageSampler inside(window, half, c.mode, edge);
                ASSERT_EQ(whole.Prepare(), Ok);
                ASSERT_EQ(pieces.Prepare(), Ok);
                ASSERT_EQ(inside.Prepare(), Ok);
                const int left = -3, width = kW / 2 + 6;
                // The columns whose taps are all inside.
                const int insideFrom = (1 - c.dx) / 2, insideTo = (kW - 2 - c.dx) / 2 + 1;
                std::vector<uint32_t> a(width), b(width), d(width);
                for (int y = -3; y < kH / 2 + 3; ++y) {
                    whole.Colors(left, y, width, a.data());
                    pieces.Colors(left, y, 1, b.data());
                    pieces.Colors(left + 1, y, 8, b.data() + 1);
                    pieces.Colors(left + 9, y, width - 9, b.data() + 9);
                    inside.Colors(insideFrom, y, insideTo - insideFrom,
                                  d.data() + insideFrom - left);
                    for (int n = 0; n < width; ++n) {
                        const int x = left + n;
                        const std::optional<uint32_t> known = expected(x, y);
                        if (!known)
                            continue;
                        const uint32_t want = *known;
                        const bool askedInside = x >= insideFrom && x < insideTo;
                        if (a[n] != want || b[n] != want || (askedInside && d[n] != want)) {
                            ADD_FAILURE() << "words " << static_cast<int>(words) << ", mode "
                                          << c.mode << ", shift " << c.dx << "," << c.dy
                                          << ", wrap " << edge.wrap << ": device pixel " << x
                                          << "," << y << " should be " << std::hex << want
                                          << ", whole " << a[n] << ", in pieces " << b[n]
                                          << ", inside " << d[n];
                            return;
                        }
                    }
                }
            }
    }
}

// At half size with every sample on a pixel's centre, each device pixel is that one source pixel
// (a run of single taps, two pixels apart, not a pair to be halved), asked for as a whole row
// inside the source or one pixel at a time, the last one ending the row. The rows are opaque, as
// a row learnt otherwise is read again.
TEST(ImageSamplerTest, HalfSizeOnPixelCentresTakesOnePixelEach) {
    const SampleWindow::Words kinds[] = {SampleWindow::Words::Argb, SampleWindow::Words::Pargb,
                                         SampleWindow::Words::Rgb};
    for (SampleWindow::Words words : kinds) {
        std::vector<uint32_t> pixels = Pixels(words);
        for (uint32_t& p : pixels)
            p |= 0xFF000000u;
        // Only what the samples reach: the last sample's pixel ends the rows.
        const int width = kWidth - 1;
        const SampleWindow window{reinterpret_cast<const uint8_t*>(pixels.data()), kWidth * 4,
                                  width, kHeight, words};
        const Affine centres{2, 0, 0, 2, 0.5, 0.5};
        const int columns = width / 2;
        for (InterpolationMode mode : {InterpolationModeBilinear, InterpolationModeBicubic}) {
            ImageSampler whole(window, centres, mode, {WrapModeClamp, 0});
            ImageSampler single(window, centres, mode, {WrapModeClamp, 0});
            ASSERT_EQ(whole.Prepare(), Ok);
            ASSERT_EQ(single.Prepare(), Ok);
            std::vector<uint32_t> row(static_cast<size_t>(columns));
            for (int y = 0; y < kHeight / 2; ++y) {
                whole.Colors(0, y, columns, row.data());
                for (int x = 0; x < columns; ++x) {
                    uint32_t one = 0;
                    single.Colors(x, y, 1, &one);
                    uint32_t want = pixels[static_cast<size_t>((2 * y + 1) * kWidth + 2 * x + 1)];
                    want = words == SampleWindow::Words::Argb  ? Premultiply(want)
                           : words == SampleWindow::Words::Rgb ? want | 0xFF000000u
                                                               : want;
                    ASSERT_LE(LargestDifference(Premultiply(row[x]), want), 1)
                        << "words " << static_cast<int>(words) << ", mode " << mode << ", pixel "
                        << x << "," << y << std::hex << ": " << row[x];
                    ASSERT_EQ(one, row[x]) << x << "," << y;
                }
            }
        }
    }
}

// The pixels a sampler says are opaque are: the colours it then gives there have alpha 255, from
// sources with a translucent pixel, at transparent and opaque borders, tiled, mirrored, in every
// mode. Its colours, asked for in the pieces the blend asks for around the run, are those of a
// sampler never asked for a run. And an opaque source drawn larger, or at half size, does name
// the pixels away from its edges.
TEST(ImageSamplerTest, OpaqueRunsHoldOnlyOpaqueColours) {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u) >> 8;
    // One translucent pixel, and its row.
    pixels[7 * kWidth + 5] = 0x80402010u;
    const InterpolationMode modes[] = {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                       InterpolationModeBicubic, InterpolationModeHighQualityBilinear,
                                       InterpolationModeHighQualityBicubic};
    const SampleEdge edges[] = {{WrapModeClamp, 0}, {WrapModeClamp, 0xFF00FF00u},
                                {WrapModeTile, 0}, {WrapModeTileFlipXY, 0}};
    const Affine maps[] = {{0.5, 0, 0, 0.5, 0, 0}, {1, 0, 0, 1, 0.3, 0}, {-0.4, 0, 0, 0.7, 23, 0.2},
                           {2, 0, 0, 0.5, 0, 0},   {2, 0, 0, 2, 1, 0}};
    for (SampleWindow::Words words : {SampleWindow::Words::Argb, SampleWindow::Words::Pargb})
        for (const Affine& map : maps)
            for (InterpolationMode mode : modes)
                for (const SampleEdge& edge : edges) {
                    const SampleWindow window{reinterpret_cast<const uint8_t*>(pixels.data()),
                                              kWidth * 4, kWidth, kHeight, words};
                    ImageSampler sampler(window, map, mode, edge);
                    ImageSampler plain(window, map, mode, edge);
                    ASSERT_EQ(sampler.Prepare(), Ok);
                    ASSERT_EQ(plain.Prepare(), Ok);
                    const int width = 60;
                    std::vector<uint32_t> row(width), expected(width);
                    int named = 0;
                    for (int y = -3; y < 40; ++y) {
                        const charart::gdiplus::PixelRun run = sampler.OpaqueRun(-3, y, width);
                        if (run.first < run.end) {
                            sampler.Colors(-3, y, run.first, row.data());
                            sampler.Colors(-3 + run.first, y, run.end - run.first,
                                           row.data() + run.first);
                            sampler.Colors(-3 + run.end, y, width - run.end, row.data() + run.end);
                        } else {
                            sampler.Colors(-3, y, width, row.data());
                        }
                        plain.Colors(-3, y, width, expected.data());
                        ASSERT_EQ(row, expected) << "mode " << mode << ", wrap " << edge.wrap
                                                 << ", map " << map.m11 << " × " << map.m22
                                                 << ", row " << y;
                        for (int i = run.first; i < run.end; ++i)
                            ASSERT_EQ(row[static_cast<size_t>(i)] >> 24, 0xFFu)
                                << "mode " << mode << ", wrap " << edge.wrap << ", map "
                                << map.m11 << " × " << map.m22 << ", device pixel " << i - 3
                                << "," << y;
                        named += run.end - run.first;
                    }
                    // Shrinking, straight words learn their alphas as they are filtered or
                    // picked; premultiplied ones only as they are picked. (High-quality
                    // bicubic's widened cubic reaches the translucent pixel from every row.)
                    const bool learns = (words == SampleWindow::Words::Argb ||
                                         mode == InterpolationModeNearestNeighbor) &&
                                        mode != InterpolationModeHighQualityBicubic;
                    if ((map.m11 == 0.5 && map.m22 == 0.5) ||
                        (map.m11 == 2 && map.m22 == 2 && learns)) {
                        EXPECT_GT(named, 0) << "words " << static_cast<int>(words) << ", mode "
                                            << mode << ", wrap " << edge.wrap << ", map "
                                            << map.m11;
                    }
                }
}

// A sampler asked for columns in any order, narrow and wide, as bands and their fringes ask,
// answers each row as one asked for the whole width at once does.
TEST(ImageSamplerTest, RowsAskedInPiecesMatchWholeRows) {
    const std::vector<uint32_t> pixels = Pixels(SampleWindow::Words::Argb);
    const SampleWindow window{reinterpret_cast<const uint8_t*>(pixels.data()), kWidth * 4, kWidth,
                              kHeight, SampleWindow::Words::Argb};
    const Affine map{0.4, 0, 0, 0.6, 0, 0};
    for (InterpolationMode mode : {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                   InterpolationModeHighQualityBicubic}) {
        ImageSampler whole(window, map, mode, {});
        ImageSampler pieces(window, map, mode, {});
        ASSERT_EQ(whole.Prepare(), Ok);
        ASSERT_EQ(pieces.Prepare(), Ok);
        const int width = 60;
        std::vector<uint32_t> expected(width), got(width);
        for (int y = 0; y < 30; ++y) {
            whole.Colors(0, y, width, expected.data());
            // The middle first, then one column at the left, then the rest at the right.
            pieces.Colors(1, y, width - 10, got.data() + 1);
            pieces.Colors(0, y, 1, got.data());
            pieces.Colors(width - 9, y, 9, got.data() + width - 9);
            EXPECT_EQ(got, expected) << "mode " << mode << ", row " << y;
        }
    }
}

}  // namespace
