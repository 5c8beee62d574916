// Images drawn on bitmaps: where each placement puts the source's pixels, how each interpolation
// mode fills what lies between them, and what the graphics' state does to them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graphics_test_support.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr ARGB kBlack = 0xFF000000;

class DrawImageTest : public GraphicsFixture {
protected:
    void TearDown() override {
        for (GpBitmap* source : sources_)
            GdipDisposeImage(source);
        GraphicsFixture::TearDown();
    }

    // A source bitmap whose pixel (x, y) is colour(x, y).
    GpBitmap* Source(INT width, INT height, const std::function<ARGB(INT, INT)>& colour,
                     PixelFormat format = PixelFormat32bppARGB) {
        GpBitmap* source = NewBitmap(width, height, format);
        for (INT y = 0; y < height; ++y)
            for (INT x = 0; x < width; ++x)
                EXPECT_EQ(GdipBitmapSetPixel(source, x, y, colour(x, y)), Ok);
        sources_.push_back(source);
        return source;
    }
    // Red, green above blue, white.
    GpBitmap* Quad() {
        return Source(2, 2, [](INT x, INT y) {
            static constexpr ARGB kColours[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
            return kColours[y][x];
        });
    }

    void Interpolate(InterpolationMode mode) {
        ASSERT_EQ(GdipSetInterpolationMode(graphics_, mode), Ok);
    }

    // Every pixel of the target compared with expected(x, y); the first difference reported.
    void ExpectPixels(const std::function<ARGB(INT, INT)>& expected, const std::string& what) {
        for (INT y = 0; y < height_; ++y)
            for (INT x = 0; x < width_; ++x)
                if (At(x, y) != expected(x, y)) {
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                                  << At(x, y) << ", expected " << expected(x, y);
                    return;
                }
    }

    std::vector<GpBitmap*> sources_;
};

// Each placement of the flat API, with nearest neighbour: the source's pixels land as blocks in
// the destination rectangle, the part of the source that the source rectangle names and no more.
TEST_F(DrawImageTest, EachPlacementPutsTheSourcePixelsWhereTheyBelong) {
    struct Case {
        const char* name;
        std::function<GpStatus(GpGraphics*, GpImage*)> draw;
        Rect destination;
        Rect source;  // in pixels of the 2 x 2 source
    };
    const GpPointF points[3] = {{2, 1}, {10, 1}, {2, 7}};
    const GpPoint pointsI[3] = {{2, 1}, {10, 1}, {2, 7}};
    const Case cases[] = {
        {"DrawImage",
         [](auto g, auto i) { return GdipDrawImage(g, i, 3, 2); },
         {3, 2, 2, 2},
         {0, 0, 2, 2}},
        {"DrawImageI",
         [](auto g, auto i) { return GdipDrawImageI(g, i, 3, 2); },
         {3, 2, 2, 2},
         {0, 0, 2, 2}},
        {"DrawImageRect",
         [](auto g, auto i) { return GdipDrawImageRect(g, i, 2, 1, 8, 6); },
         {2, 1, 8, 6},
         {0, 0, 2, 2}},
        {"DrawImageRectI",
         [](auto g, auto i) { return GdipDrawImageRectI(g, i, 2, 1, 8, 6); },
         {2, 1, 8, 6},
         {0, 0, 2, 2}},
        {"DrawImagePoints",
         [&](auto g, auto i) { return GdipDrawImagePoints(g, i, points, 3); },
         {2, 1, 8, 6},
         {0, 0, 2, 2}},
        {"DrawImagePointsI",
         [&](auto g, auto i) { return GdipDrawImagePointsI(g, i, pointsI, 3); },
         {2, 1, 8, 6},
         {0, 0, 2, 2}},
        {"DrawImagePointRect",
         [](auto g, auto i) { return GdipDrawImagePointRect(g, i, 5, 5, 1, 0, 1, 2, UnitPixel); },
         {5, 5, 1, 2},
         {1, 0, 1, 2}},
        {"DrawImagePointRectI",
         [](auto g, auto i) { return GdipDrawImagePointRectI(g, i, 5, 5, 0, 1, 2, 1, UnitPixel); },
         {5, 5, 2, 1},
         {0, 1, 2, 1}},
        {"DrawImageRectRect",
         [](auto g, auto i) {
             return GdipDrawImageRectRect(g, i, 4, 4, 8, 8, 0, 0, 2, 2, UnitPixel, nullptr, nullptr,
                                          nullptr);
         },
         {4, 4, 8, 8},
         {0, 0, 2, 2}},
        {"DrawImageRectRectI",
         [](auto g, auto i) {
             return GdipDrawImageRectRectI(g, i, 4, 4, 6, 3, 1, 1, 1, 1, UnitPixel, nullptr,
                                           nullptr, nullptr);
         },
         {4, 4, 6, 3},
         {1, 1, 1, 1}},
        {"DrawImagePointsRect",
         [&](auto g, auto i) {
             return GdipDrawImagePointsRect(g, i, points, 3, 0, 0, 1, 2, UnitPixel, nullptr,
                                            nullptr, nullptr);
         },
         {2, 1, 8, 6},
         {0, 0, 1, 2}},
        {"DrawImagePointsRectI",
         [&](auto g, auto i) {
             return GdipDrawImagePointsRectI(g, i, pointsI, 3, 1, 0, 1, 2, UnitPixel, nullptr,
                                             nullptr, nullptr);
         },
         {2, 1, 8, 6},
         {1, 0, 1, 2}},
    };
    GpBitmap* quad = Quad();
    static constexpr ARGB kColours[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
    for (const Case& c : cases) {
        Open(kWidth, kHeight, PixelFormat32bppARGB);
        Interpolate(InterpolationModeNearestNeighbor);
        ASSERT_EQ(c.draw(graphics_, quad), Ok) << c.name;
        const Rect& d = c.destination;
        const Rect& s = c.source;
        ExpectPixels(
            [&](INT x, INT y) -> ARGB {
                if (x < d.X || y < d.Y || x >= d.X + d.Width || y >= d.Y + d.Height)
                    return 0;
                const INT sx = s.X + (x - d.X) * s.Width / d.Width;
                const INT sy = s.Y + (y - d.Y) * s.Height / d.Height;
                return kColours[sy][sx];
            },
            c.name);
    }
}

// A 2 x 2 checker scaled ten times: nearest neighbour gives four 10 x 10 blocks; bilinear ramps
// between the pixel centres (5 and 15) and, clamped by default, fades into transparency at the
// image's edges, where tiling keeps the edge opaque.
TEST_F(DrawImageTest, ScalingUpNearestGivesBlocksBilinearGivesRamps) {
    Open(20, 20, PixelFormat32bppARGB);
    GpBitmap* checker = Source(2, 2, [](INT x, INT y) { return (x + y) % 2 ? kWhite : kBlack; });

    Interpolate(InterpolationModeNearestNeighbor);
    ASSERT_EQ(GdipDrawImageRectI(graphics_, checker, 0, 0, 20, 20), Ok);
    ExpectPixels([](INT x, INT y) { return (x / 10 + y / 10) % 2 ? kWhite : kBlack; },
                 "nearest neighbour");

    Open(20, 20, PixelFormat32bppARGB);
    Interpolate(InterpolationModeBilinear);
    ASSERT_EQ(GdipDrawImageRectI(graphics_, checker, 0, 0, 20, 20), Ok);
    // Row 5 lies near the centres of the top row, black to white, a twentieth of the way to the
    // bottom row, white to black: a ramp from x 5 to x 14.
    EXPECT_NEAR(static_cast<int>(At(5, 5) & 0xFF), 23, 2);
    EXPECT_NEAR(static_cast<int>(At(14, 5) & 0xFF), 230, 2);
    for (INT x = 5; x < 14; ++x)
        EXPECT_LT(At(x, 5) & 0xFF, At(x + 1, 5) & 0xFF) << x;
    EXPECT_EQ(At(9, 5) >> 24, 255u);
    EXPECT_LT(At(0, 5) >> 24, 255u) << "the clamped edge mixes with the transparent border";
    EXPECT_LT(At(19, 10) >> 24, 255u);

    GpImageAttributes* tile = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&tile), Ok);
    ASSERT_EQ(GdipSetImageAttributesWrapMode(tile, WrapModeTile, 0, FALSE), Ok);
    Open(20, 20, PixelFormat32bppARGB);
    Interpolate(InterpolationModeBilinear);
    ASSERT_EQ(GdipDrawImageRectRectI(graphics_, checker, 0, 0, 20, 20, 0, 0, 2, 2, UnitPixel, tile,
                                     nullptr, nullptr),
              Ok);
    for (INT i = 0; i < 20; ++i) {
        EXPECT_EQ(At(0, i) >> 24, 255u) << i;
        EXPECT_EQ(At(19, i) >> 24, 255u) << i;
    }
    // Tiled, the left edge meets the checker's other column: the ramp runs on to mid-grey.
    EXPECT_NEAR(static_cast<int>(At(0, 5) & 0xFF), 117, 2);
    // With a border colour, clamping mixes the edge with it.
    ASSERT_EQ(GdipSetImageAttributesWrapMode(tile, WrapModeClamp, 0xFFFF0000, FALSE), Ok);
    ASSERT_EQ(GdipDrawImageRectRectI(graphics_, checker, 0, 0, 20, 20, 0, 0, 2, 2, UnitPixel, tile,
                                     nullptr, nullptr),
              Ok);
    EXPECT_EQ(At(0, 0) >> 24, 255u);
    EXPECT_GT((At(0, 0) >> 16) & 0xFF, At(0, 0) & 0xFF) << "red comes in from the border";
    GdipDisposeImageAttributes(tile);
}

// Shrinking a one-pixel checker of columns by three: the plain modes sample single columns and
// stay black or white; the high-quality modes average what each pixel covers into greys.
TEST_F(DrawImageTest, HighQualityModesAverageWhenShrinking) {
    GpBitmap* stripes = Source(60, 6, [](INT x, INT) { return x % 2 ? kWhite : kBlack; });
    struct Case {
        InterpolationMode mode;
        bool averages;
    };
    const Case cases[] = {
        {InterpolationModeNearestNeighbor, false},   {InterpolationModeBilinear, false},
        {InterpolationModeBicubic, false},           {InterpolationModeHighQualityBilinear, true},
        {InterpolationModeHighQualityBicubic, true}, {InterpolationModeHighQuality, true},
    };
    for (const Case& c : cases) {
        Open(20, 2, PixelFormat32bppARGB);
        Interpolate(c.mode);
        ASSERT_EQ(GdipDrawImageRectI(graphics_, stripes, 0, 0, 20, 2), Ok);
        for (INT x = 2; x < 18; ++x) {
            const ARGB blue = At(x, 0) & 0xFF;
            if (c.averages)
                EXPECT_TRUE(blue > 40 && blue < 215) << c.mode << " at " << x << ": " << blue;
            else
                EXPECT_TRUE(blue == 0 || blue == 255) << c.mode << " at " << x << ": " << blue;
        }
    }
}

// Bicubic interpolation is sharper than bilinear across a step, and stays within its two levels.
TEST_F(DrawImageTest, BicubicIsSharperThanBilinear) {
    GpBitmap* step = Source(4, 1, [](INT x, INT) { return x < 2 ? kBlack : kWhite; });
    std::vector<ARGB> rows[2];
    const InterpolationMode modes[2] = {InterpolationModeBilinear, InterpolationModeBicubic};
    for (int m = 0; m < 2; ++m) {
        Open(40, 1, PixelFormat32bppARGB);
        Interpolate(modes[m]);
        ASSERT_EQ(GdipDrawImageRectI(graphics_, step, 0, 0, 40, 1), Ok);
        for (INT x = 0; x < 40; ++x)
            rows[m].push_back(At(x, 0) & 0xFF);
    }
    for (INT x = 5; x < 35; ++x)
        EXPECT_LE(rows[1][x], rows[1][x + 1]) << x;
    EXPECT_LT(rows[1][16], rows[0][16]) << "darker before the step";
    EXPECT_GT(rows[1][23], rows[0][23]) << "lighter after it";
}

// Three points shear the image into a parallelogram: each row moves right by half its height.
TEST_F(DrawImageTest, APointsDestinationShears) {
    GpBitmap* square = Source(8, 8, [](INT, INT) { return kBlue; });
    Interpolate(InterpolationModeNearestNeighbor);
    const GpPointF points[3] = {{0, 0}, {8, 0}, {4, 8}};
    ASSERT_EQ(GdipDrawImagePoints(graphics_, square, points, 3), Ok);
    ExpectPixels(
        [](INT x, INT y) -> ARGB {
            const double shift = (y + 0.5) / 2;
            if (y >= 8 || x + 0.5 < shift || x + 0.5 >= 8 + shift)
                return 0;
            return kBlue;
        },
        "sheared");
}

// A source rectangle in any unit is read at the image's resolution: at 300 dpi, 0.1 inch is
// 30 pixels, and so are 7.2 points, 30 document units and 2.54 millimetres.
TEST_F(DrawImageTest, SourceUnitsAreReadAtTheImageResolution) {
    // 30-pixel blocks of four colours.
    GpBitmap* blocks = Source(60, 60, [](INT x, INT y) {
        static constexpr ARGB kColours[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
        return kColours[y / 30][x / 30];
    });
    ASSERT_EQ(GdipBitmapSetResolution(blocks, 300, 300), Ok);
    struct Case {
        Unit unit;
        REAL blockSize;
    };
    const Case cases[] = {{UnitPixel, 30},
                          {UnitInch, 0.1f},
                          {UnitPoint, 7.2f},
                          {UnitDocument, 30},
                          {UnitMillimeter, 2.54f}};
    Interpolate(InterpolationModeNearestNeighbor);
    for (const Case& c : cases) {
        // The upper-right block, then the lower-left one.
        ASSERT_EQ(
            GdipDrawImageRectRect(graphics_, blocks, 0, 0, 10, 10, c.blockSize, 0, c.blockSize,
                                  c.blockSize, c.unit, nullptr, nullptr, nullptr),
            Ok);
        ASSERT_EQ(
            GdipDrawImageRectRect(graphics_, blocks, 12, 0, 10, 10, 0, c.blockSize, c.blockSize,
                                  c.blockSize, c.unit, nullptr, nullptr, nullptr),
            Ok);
        ExpectPixels(
            [](INT x, INT y) -> ARGB {
                if (y >= 10)
                    return 0;
                return x < 10 ? kGreen : x >= 12 && x < 22 ? kBlue : 0;
            },
            "unit " + std::to_string(c.unit));
        Open(kWidth, kHeight, PixelFormat32bppARGB);
        Interpolate(InterpolationModeNearestNeighbor);
    }
    for (int refused : {0, 1, 7, -1})  // world, display and no unit at all
        EXPECT_EQ(GdipDrawImageRectRect(graphics_, blocks, 0, 0, 10, 10, 0, 0, 1, 1,
                                        static_cast<Unit>(refused), nullptr, nullptr, nullptr),
                  InvalidParameter)
            << refused;

    // At its physical size the 60-pixel image spans 60 × 96 / 300 = 19.2 pixels of the screen.
    Open(24, 24, PixelFormat32bppARGB);
    Interpolate(InterpolationModeNearestNeighbor);
    ASSERT_EQ(GdipDrawImageI(graphics_, blocks, 0, 0), Ok);
    EXPECT_EQ(At(18, 0), kGreen);
    EXPECT_EQ(At(19, 0), 0u);
    EXPECT_EQ(At(0, 18), kBlue);
    EXPECT_EQ(At(0, 19), 0u);
}

// The source may be in any pixel format, indexed ones included: the colours drawn are the ones
// the source reads back.
TEST_F(DrawImageTest, EverySourceFormatIsDrawnAsItReads) {
    const PixelFormat formats[] = {PixelFormat16bppRGB565, PixelFormat16bppGrayScale,
                                   PixelFormat24bppRGB,    PixelFormat32bppRGB,
                                   PixelFormat32bppPARGB,  PixelFormat48bppRGB,
                                   PixelFormat64bppARGB,   PixelFormat8bppIndexed,
                                   PixelFormat4bppIndexed, PixelFormat1bppIndexed};
    for (PixelFormat format : formats) {
        GpBitmap* source = NewBitmap(6, 3, format);
        sources_.push_back(source);
        // Indexed pixels are written through a 32 bpp lock, which picks the nearest entries.
        BitmapData data{};
        const Rect all{0, 0, 6, 3};
        ASSERT_EQ(GdipBitmapLockBits(source, &all, ImageLockModeWrite, PixelFormat32bppARGB, &data),
                  Ok);
        for (INT y = 0; y < 3; ++y)
            for (INT x = 0; x < 6; ++x)
                static_cast<ARGB*>(data.Scan0)[y * data.Stride / 4 + x] =
                    0xFF000000u | (x * 50u) << 16 | (y * 120u) << 8 | 0x40u;
        ASSERT_EQ(GdipBitmapUnlockBits(source, &data), Ok);

        Open(kWidth, kHeight, PixelFormat32bppARGB);
        ASSERT_EQ(GdipDrawImageI(graphics_, source, 4, 5), Ok) << std::hex << format;
        for (INT y = 0; y < 3; ++y)
            for (INT x = 0; x < 6; ++x)
                EXPECT_EQ(At(4 + x, 5 + y), Pixel(source, x, y))
                    << std::hex << format << " at " << std::dec << x << "," << y;
    }
}

// A bitmap drawn onto itself reads the pixels it had before the drawing began.
TEST_F(DrawImageTest, ABitmapDrawnOnItselfIsReadFromACopy) {
    for (INT x = 0; x < kWidth; ++x)
        ASSERT_EQ(GdipBitmapSetPixel(bitmap_, x, 0, 0xFF000000u | x * 10u), Ok);
    Interpolate(InterpolationModeNearestNeighbor);
    ASSERT_EQ(GdipDrawImageRectRectI(graphics_, bitmap_, 1, 0, kWidth - 1, 1, 0, 0, kWidth - 1, 1,
                                     UnitPixel, nullptr, nullptr, nullptr),
              Ok);
    EXPECT_EQ(At(0, 0), 0xFF000000u);
    for (INT x = 1; x < kWidth; ++x)
        EXPECT_EQ(At(x, 0), 0xFF000000u | (x - 1) * 10u) << x;
}

// The graphics' state applies to images as to every primitive: the world transform moves and
// turns them, the clip cuts them, source copy replaces what lies under translucent pixels.
TEST_F(DrawImageTest, TransformClipAndCompositingApply) {
    GpBitmap* quad = Quad();
    Interpolate(InterpolationModeNearestNeighbor);
    ASSERT_EQ(GdipTranslateWorldTransform(graphics_, 10, 4, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipDrawImageI(graphics_, quad, 0, 0), Ok);
    EXPECT_EQ(At(10, 4), kRed);
    EXPECT_EQ(At(11, 5), kWhite);

    Open(kWidth, kHeight, PixelFormat32bppARGB);
    Interpolate(InterpolationModeNearestNeighbor);
    // A quarter turn clockwise about the origin, then moved into view: red goes to the right.
    ASSERT_EQ(GdipRotateWorldTransform(graphics_, 90, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(graphics_, 4, 0, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipDrawImageI(graphics_, quad, 0, 0), Ok);
    EXPECT_EQ(At(3, 0), kRed);
    EXPECT_EQ(At(3, 1), kGreen);
    EXPECT_EQ(At(2, 0), kBlue);
    EXPECT_EQ(At(2, 1), kWhite);

    Open(kWidth, kHeight, PixelFormat32bppARGB);
    Interpolate(InterpolationModeNearestNeighbor);
    ASSERT_EQ(GdipSetClipRectI(graphics_, 0, 0, 5, 16, CombineModeReplace), Ok);
    ASSERT_EQ(GdipDrawImageRectI(graphics_, quad, 0, 0, 10, 10), Ok);
    EXPECT_EQ(At(4, 0), kRed);
    EXPECT_EQ(At(5, 0), 0u);
    EXPECT_EQ(At(4, 9), kBlue);

    // Half-transparent green over opaque red: mixed over, replacing under source copy.
    GpBitmap* glass = Source(1, 1, [](INT, INT) { return 0x8000FF00; });
    for (CompositingMode mode : {CompositingModeSourceOver, CompositingModeSourceCopy}) {
        Open(4, 4, PixelFormat32bppARGB);
        ASSERT_EQ(GdipGraphicsClear(graphics_, kRed), Ok);
        ASSERT_EQ(GdipSetCompositingMode(graphics_, mode), Ok);
        ASSERT_EQ(GdipDrawImageI(graphics_, glass, 1, 1), Ok);
        if (mode == CompositingModeSourceCopy) {
            EXPECT_EQ(At(1, 1), 0x8000FF00u);
        } else {
            EXPECT_EQ(At(1, 1) >> 24, 255u);
            EXPECT_NEAR(static_cast<int>((At(1, 1) >> 8) & 0xFF), 128, 1);
        }
        EXPECT_EQ(At(0, 0), kRed);
    }
}

// An upright destination with edges between pixels: the pixels it covers whole take the image's
// colour, those it covers in part take that share of it, with a clip through them; in every mode
// that smooths, whose columns are asked for in pieces (the inside first, then the fringe).
TEST_F(DrawImageTest, PartlyCoveredEdgesTakeTheirShareInsideTheClip) {
    GpBitmap* red = Source(4, 4, [](INT, INT) { return kRed; });
    GpImageAttributes* flip = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&flip), Ok);
    // Mirrored at the edges, so that the image's own colour, not the border, reaches them.
    ASSERT_EQ(GdipSetImageAttributesWrapMode(flip, WrapModeTileFlipXY, 0, FALSE), Ok);
    // The destination spans x 2.5 .. 12.5 and y 3.25 .. 9.25; the clip leaves columns 0 .. 9.
    const auto share = [](INT x, INT y) {
        const double across = x == 2 || x == 12 ? 0.5 : x > 2 && x < 12 ? 1 : 0;
        const double down = y == 3 ? 0.75 : y == 9 ? 0.25 : y > 3 && y < 9 ? 1 : 0;
        return x < 10 ? across * down : 0;
    };
    for (InterpolationMode mode : {InterpolationModeBilinear, InterpolationModeBicubic,
                                   InterpolationModeHighQualityBicubic}) {
        Open(kWidth, kHeight, PixelFormat32bppARGB);
        ASSERT_EQ(GdipGraphicsClear(graphics_, kWhite), Ok);
        Interpolate(mode);
        ASSERT_EQ(GdipSetClipRectI(graphics_, 0, 0, 10, kHeight, CombineModeReplace), Ok);
        ASSERT_EQ(GdipDrawImageRectRect(graphics_, red, 2.5f, 3.25f, 10, 6, 0, 0, 4, 4, UnitPixel,
                                        flip, nullptr, nullptr),
                  Ok);
        for (INT y = 0; y < kHeight; ++y)
            for (INT x = 0; x < kWidth; ++x) {
                const ARGB pixel = At(x, y);
                const int expected = static_cast<int>(std::lround(255 * (1 - share(x, y))));
                EXPECT_EQ(pixel >> 16, 0xFFFFu) << "mode " << mode << " at " << x << "," << y;
                EXPECT_NEAR(static_cast<int>(pixel & 0xFF), expected, 2)
                    << "mode " << mode << " at " << x << "," << y;
            }
    }
    GdipDisposeImageAttributes(flip);
}

// The abort callback is asked between bands of rows: answering true at once draws nothing, later
// leaves the bands drawn so far.
TEST_F(DrawImageTest, TheAbortCallbackStopsBetweenBands) {
    Open(4, 200, PixelFormat32bppARGB);
    GpBitmap* tall = Source(4, 200, [](INT, INT) { return kGreen; });
    struct Counter {
        int calls = 0;
        int stopAt = 0;
    };
    const DrawImageAbort ask = [](void* data) -> BOOL {
        auto* counter = static_cast<Counter*>(data);
        return ++counter->calls == counter->stopAt;
    };
    Counter never{0, -1};
    ASSERT_EQ(GdipDrawImageRectRectI(graphics_, tall, 0, 0, 4, 200, 0, 0, 4, 200, UnitPixel,
                                     nullptr, ask, &never),
              Ok);
    EXPECT_GT(never.calls, 1);
    EXPECT_EQ(At(0, 199), kGreen);

    Open(4, 200, PixelFormat32bppARGB);
    Counter first{0, 1};
    EXPECT_EQ(GdipDrawImageRectRectI(graphics_, tall, 0, 0, 4, 200, 0, 0, 4, 200, UnitPixel,
                                     nullptr, ask, &first),
              Aborted);
    EXPECT_EQ(At(0, 0), 0u);

    Counter second{0, 2};
    EXPECT_EQ(GdipDrawImageRectRectI(graphics_, tall, 0, 0, 4, 200, 0, 0, 4, 200, UnitPixel,
                                     nullptr, ask, &second),
              Aborted);
    EXPECT_EQ(At(0, 0), kGreen);
    EXPECT_EQ(At(0, 199), 0u);
}

TEST_F(DrawImageTest, BadArgumentsAreRefused) {
    GpBitmap* quad = Quad();
    GpBitmap* gone = NewBitmap(2, 2);
    ASSERT_EQ(GdipDisposeImage(gone), Ok);
    const GpPointF two[2] = {{0, 0}, {1, 0}};
    const GpPointF four[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(GdipDrawImage(nullptr, quad, 0, 0), InvalidParameter);
    EXPECT_EQ(GdipDrawImage(graphics_, nullptr, 0, 0), InvalidParameter);
    EXPECT_EQ(GdipDrawImage(graphics_, gone, 0, 0), InvalidParameter);
    EXPECT_EQ(GdipDrawImagePoints(graphics_, quad, two, 2), InvalidParameter);
    EXPECT_EQ(GdipDrawImagePoints(graphics_, quad, four, 4), InvalidParameter);
    EXPECT_EQ(GdipDrawImagePoints(graphics_, quad, nullptr, 3), InvalidParameter);
    EXPECT_EQ(GdipDrawImageRect(graphics_, quad, NAN, 0, 2, 2), InvalidParameter);
    EXPECT_EQ(GdipDrawImageRectRect(graphics_, quad, 0, 0, 2, 2, 0, 0, 0, 2, UnitPixel, nullptr,
                                    nullptr, nullptr),
              InvalidParameter);
    EXPECT_EQ(GdipDrawImageRectRect(graphics_, quad, 0, 0, 2, 2, 0, 0, INFINITY, 2, UnitPixel,
                                    nullptr, nullptr, nullptr),
              InvalidParameter);
    GpImageAttributes* disposed = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&disposed), Ok);
    ASSERT_EQ(GdipDisposeImageAttributes(disposed), Ok);
    EXPECT_EQ(GdipDrawImageRectRect(graphics_, quad, 0, 0, 2, 2, 0, 0, 2, 2, UnitPixel, disposed,
                                    nullptr, nullptr),
              InvalidParameter);

    // A locked source is its locker's.
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(quad, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data),
              Ok);
    EXPECT_EQ(GdipDrawImage(graphics_, quad, 0, 0), WrongState);
    ASSERT_EQ(GdipBitmapUnlockBits(quad, &data), Ok);

    // A destination of no area draws nothing and is no error.
    EXPECT_EQ(GdipDrawImageRect(graphics_, quad, 0, 0, 0, 5), Ok);
    const GpPointF line[3] = {{0, 0}, {4, 4}, {8, 8}};
    EXPECT_EQ(GdipDrawImagePoints(graphics_, quad, line, 3), Ok);
    EXPECT_EQ(Pixels(), std::vector<ARGB>(kWidth * kHeight, 0));
}

// A cached bitmap is drawn at whole device pixels, moved by a translating world transform and
// refused under one that scales or turns.
TEST_F(DrawImageTest, CachedBitmapsDrawAtWholePixelsUnderTranslationOnly) {
    GpBitmap* quad = Quad();
    GpCachedBitmap* cached = nullptr;
    ASSERT_EQ(GdipCreateCachedBitmap(quad, graphics_, &cached), Ok);
    // The cache is independent of its source from now on.
    ASSERT_EQ(GdipBitmapSetPixel(quad, 0, 0, kBlack), Ok);
    ASSERT_EQ(GdipDrawCachedBitmap(graphics_, cached, 3, 2), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(graphics_, 10, 0, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipDrawCachedBitmap(graphics_, cached, 0, 0), Ok);
    ExpectPixels(
        [](INT x, INT y) -> ARGB {
            static constexpr ARGB kColours[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
            if (x >= 3 && x < 5 && y >= 2 && y < 4)
                return kColours[y - 2][x - 3];
            if (x >= 10 && x < 12 && y < 2)
                return kColours[y][x - 10];
            return 0;
        },
        "cached");
    ASSERT_EQ(GdipScaleWorldTransform(graphics_, 2, 2, MatrixOrderAppend), Ok);
    EXPECT_EQ(GdipDrawCachedBitmap(graphics_, cached, 0, 0), WrongState);
    ASSERT_EQ(GdipResetWorldTransform(graphics_), Ok);
    ASSERT_EQ(GdipRotateWorldTransform(graphics_, 30, MatrixOrderAppend), Ok);
    EXPECT_EQ(GdipDrawCachedBitmap(graphics_, cached, 0, 0), WrongState);

    EXPECT_EQ(GdipDeleteCachedBitmap(cached), Ok);
    EXPECT_EQ(GdipDeleteCachedBitmap(cached), InvalidParameter);
    EXPECT_EQ(GdipDrawCachedBitmap(graphics_, cached, 0, 0), InvalidParameter);
    EXPECT_EQ(GdipCreateCachedBitmap(nullptr, graphics_, &cached), InvalidParameter);
    EXPECT_EQ(GdipCreateCachedBitmap(quad, nullptr, &cached), InvalidParameter);
    EXPECT_EQ(GdipCreateCachedBitmap(quad, graphics_, nullptr), InvalidParameter);
}

}  // namespace
