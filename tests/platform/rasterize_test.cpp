#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/gdiplus/rasterize_p.h"

using namespace Gdiplus;
using charart::gdiplus::Coverage;
using charart::gdiplus::Edges;
using charart::gdiplus::FillCoverage;
using charart::gdiplus::FillPixels;
using charart::gdiplus::FlatPath;
using charart::gdiplus::PixelBudget;
using charart::gdiplus::PixelSet;
using charart::gdiplus::PointD;
using Polygons = std::vector<std::vector<PointD>>;

namespace {

FlatPath Box(double left, double top, double right, double bottom) {
    return {{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}, true}};
}

uint8_t At(const Coverage& mask, int x, int y) {
    if (x < mask.x || y < mask.y || x >= mask.x + mask.width || y >= mask.y + mask.height)
        return 0;
    return mask.alpha[static_cast<size_t>(y - mask.y) * mask.width + (x - mask.x)];
}

// Aliased edges cover the pixels whose centres lie inside; the mask is trimmed to them.
TEST(Rasterize, AliasedFillCoversThePixelsWhoseCentresAreInside) {
    Coverage mask;
    ASSERT_EQ(FillCoverage(Box(1.2, 0.9, 4.4, 3.1), FillModeAlternate, Edges::Aliased,
                           Rect{0, 0, 8, 8}, mask),
              Ok);
    EXPECT_EQ(mask.x, 1);
    EXPECT_EQ(mask.y, 1);
    EXPECT_EQ(mask.width, 3);
    EXPECT_EQ(mask.height, 2);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(mask, x, y), (x >= 1 && x <= 3 && y >= 1 && y <= 2) ? 255 : 0)
                << x << "," << y;
}

TEST(Rasterize, AntiAliasedEdgesCoverTheirShare) {
    Coverage mask;
    ASSERT_EQ(FillCoverage(Box(1.5, 1, 3, 2), FillModeWinding, Edges::AntiAliased, Rect{0, 0, 4, 4},
                           mask),
              Ok);
    EXPECT_NEAR(At(mask, 1, 1), 128, 2);
    EXPECT_EQ(At(mask, 2, 1), 255);
    EXPECT_EQ(At(mask, 3, 1), 0);
}

// Two overlapping squares drawn the same way round: the overlap is inside under the winding
// rule and a hole under the alternate one.
TEST(Rasterize, FillModesDecideTheOverlap) {
    FlatPath figures = Box(0, 0, 4, 4);
    figures.push_back(Box(2, 2, 6, 6).front());
    for (FillMode mode : {FillModeAlternate, FillModeWinding}) {
        Coverage mask;
        ASSERT_EQ(FillCoverage(figures, mode, Edges::Aliased, Rect{0, 0, 8, 8}, mask), Ok);
        EXPECT_EQ(At(mask, 3, 3), mode == FillModeWinding ? 255 : 0);
        EXPECT_EQ(At(mask, 1, 1), 255);
        EXPECT_EQ(At(mask, 5, 5), 255);
    }
}

// Only the area asked for is rasterized: what lies outside it, or nothing at all, gives an
// empty mask.
TEST(Rasterize, OutsideTheAreaGivesNothing) {
    const std::vector<std::vector<PointD>> polygon = {{{10, 10}, {20, 10}, {20, 20}}};
    for (const Rect& area : {Rect{0, 0, 5, 5}, Rect{0, 0, 0, 0}, Rect{12, 0, -3, 30}}) {
        Coverage mask;
        ASSERT_EQ(FillCoverage(polygon, FillModeWinding, Edges::AntiAliased, area, mask), Ok);
        EXPECT_TRUE(mask.Empty());
    }
    Coverage clipped;
    ASSERT_EQ(
        FillCoverage(polygon, FillModeWinding, Edges::Aliased, Rect{15, 15, 100, 100}, clipped),
        Ok);
    ASSERT_FALSE(clipped.Empty());
    EXPECT_GE(clipped.x, 15);
    EXPECT_GE(clipped.y, 15);
    EXPECT_EQ(clipped.x + clipped.width, 20);
    EXPECT_EQ(At(clipped, 19, 16), 255);
}

// Whether the centre of pixel (c, r) lies inside, worked out alone: the winding number of the
// edges whose crossing with the centre's row lies at or left of the centre, in exact integers of
// 1/256 pixel.
bool CentreInside(const Polygons& polygons, FillMode mode, int c, int r) {
    const auto fixed = [](double v) { return static_cast<__int128>(std::llrint(v * 256)); };
    const __int128 cx = 256 * c + 128, cy = 256 * r + 128;
    int winding = 0;
    for (const auto& ring : polygons)
        for (size_t i = 0; i < ring.size(); ++i) {
            __int128 x0 = fixed(ring[i].x), y0 = fixed(ring[i].y);
            __int128 x1 = fixed(ring[(i + 1) % ring.size()].x);
            __int128 y1 = fixed(ring[(i + 1) % ring.size()].y);
            int dir = 1;
            if (y0 > y1) {
                std::swap(x0, x1);
                std::swap(y0, y1);
                dir = -1;
            }
            if (!(y0 <= cy && cy < y1))
                continue;
            // cx >= x0 + (cy - y0) (x1 - x0) / (y1 - y0), with y1 > y0
            if (cx * (y1 - y0) >= x0 * (y1 - y0) + (cy - y0) * (x1 - x0))
                winding += dir;
        }
    return mode == FillModeWinding ? winding != 0 : (winding & 1) != 0;
}

// Random polygons, self-crossing ones among them, with corners anywhere, on pixel centres and on
// pixel edges (where a centre falls exactly on an edge): every pixel is the one the centre rule
// gives, and the coverage is the same pixels.
TEST(Rasterize, AliasedPixelsAreThoseWhoseCentresAreInside) {
    std::mt19937 random(11);
    for (int round = 0; round < 700; ++round) {
        // The last rounds are tall: steep edges keep their boundaries for many rows at a time.
        const double tall = round < 600 ? 1 : 37;
        const Rect area{-2, -3, 24, static_cast<INT>(22 * tall)};
        const int grid = std::array{0, 1, 2, 256}[round % 4];  // 0: any double
        std::uniform_real_distribution<double> any(-6, 26);
        Polygons polygons(1 + round % 3);
        for (auto& ring : polygons) {
            ring.resize(3 + random() % 6);
            for (PointD& p : ring) {
                p = {any(random), any(random) * tall};
                if (grid) {
                    p.x = std::round(p.x * grid) / grid;
                    p.y = std::round(p.y * grid) / grid;
                }
                if (round % 8 == 5)
                    p = {std::floor(p.x) + 0.5, std::floor(p.y) + 0.5};
            }
        }
        const FillMode mode = round % 2 ? FillModeWinding : FillModeAlternate;
        PixelSet pixels;
        ASSERT_EQ(FillPixels(polygons, mode, area, pixels), Ok);
        Coverage mask;
        ASSERT_EQ(FillCoverage(polygons, mode, Edges::Aliased, area, mask), Ok);
        for (int r = area.Y - 2; r < area.Y + area.Height + 2; ++r)
            for (int c = area.X - 2; c < area.X + area.Width + 2; ++c) {
                const bool inArea = c >= area.X && c < area.X + area.Width && r >= area.Y &&
                                    r < area.Y + area.Height;
                const bool expected = inArea && CentreInside(polygons, mode, c, r);
                ASSERT_EQ(pixels.Contains(c, r), expected) << round << ": " << c << "," << r;
                ASSERT_EQ(At(mask, c, r), expected ? 255 : 0) << round << ": " << c << "," << r;
            }
    }
}

// Two slanted strips one pixel apart on a row: the pixel between them has its centre outside
// both, and stays uncovered (a scan converter that joins spans one pixel apart covered it).
TEST(Rasterize, AliasedFillLeavesAOnePixelGapOpen) {
    const Polygons strips = {{{0, 0}, {1.2, 0}, {1.3, 4}, {0.1, 4}},
                             {{1.8, 0}, {4, 0}, {4, 4}, {1.9, 4}}};
    Coverage mask;
    ASSERT_EQ(FillCoverage(strips, FillModeWinding, Edges::Aliased, Rect{0, 0, 8, 8}, mask), Ok);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(At(mask, 0, y), 255) << y;
        EXPECT_EQ(At(mask, 1, y), 0) << y;
        EXPECT_EQ(At(mask, 2, y), 255) << y;
    }
}

// The cost follows rows and edges: a rectangle a million pixels on each side is one rectangle
// of pixels, made at once, and a budget stops a shape that would cost more.
TEST(Rasterize, AliasedPixelsCostRowsNotArea) {
    const Polygons huge = {
        {{-0.5, 0.5}, {999999.5, 0.5}, {999999.5, 1000000.5}, {-0.5, 1000000.5}}};
    PixelSet pixels;
    ASSERT_EQ(FillPixels(huge, FillModeWinding, Rect{0, 0, 1 << 30, 1 << 30}, pixels), Ok);
    ASSERT_EQ(pixels.Size(), 1u);
    EXPECT_EQ(*pixels.Bounds(), (charart::platform::RectEdges<int32_t>{0, 0, 999999, 1000000}));

    // Steep edges keep their pixel boundary for many rows and cost little; edges whose boundary
    // moves on every row cost a crossing a row.
    Polygons steep(1), shallow(1);
    for (int i = 0; i < 200; ++i) {
        steep[0].push_back({i * 1.0, i % 2 ? 0.0 : 100000.0});
        shallow[0].push_back({i * 200000.0, i % 2 ? 0.0 : 100000.0});
    }
    PixelBudget budget;
    budget.work = 1000000;
    EXPECT_EQ(FillPixels(steep, FillModeAlternate, Rect{0, 0, 300, 100000}, pixels, &budget), Ok);
    EXPECT_EQ(FillPixels(shallow, FillModeAlternate, Rect{0, 0, 300, 100000}, pixels, &budget),
              OutOfMemory);
    Polygons squares;
    for (int i = 0; i < 50; ++i)
        squares.push_back({{2.0 * i, 0}, {2.0 * i + 1, 0}, {2.0 * i + 1, 1}, {2.0 * i, 1}});
    budget = {};
    budget.rects = 49;
    EXPECT_EQ(FillPixels(squares, FillModeAlternate, Rect{0, 0, 300, 100}, pixels, &budget),
              OutOfMemory);
    budget.rects = 50;
    EXPECT_EQ(FillPixels(squares, FillModeAlternate, Rect{0, 0, 300, 100}, pixels, &budget), Ok);
    // What a rasterizing spends is gone for the next.
    budget.work = 150;
    EXPECT_EQ(FillPixels(squares, FillModeAlternate, Rect{0, 0, 300, 100}, pixels, &budget), Ok);
    EXPECT_EQ(budget.work, 50u);
    EXPECT_EQ(FillPixels(squares, FillModeAlternate, Rect{0, 0, 300, 100}, pixels, &budget),
              OutOfMemory);
}

}  // namespace

namespace {

using charart::gdiplus::FillCoverageParts;

// A thin quadrilateral along the segment from a to b, as a stroke's outline is.
FlatPath ThinLine(PointD a, PointD b, double width) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double nx = -(b.y - a.y) / length * width / 2;
    const double ny = (b.x - a.x) / length * width / 2;
    return {
        {{{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
         true}};
}

// However a shape is handed over, in one mask or in bands of rows, every pixel has the coverage
// that one mask of the whole area gives it, and no pixel is handed over twice. Bands of a shape
// within a large area are filled one by one, those of any other in one go.
TEST(Rasterize, PartsHoldTheCoverageOfOneMask) {
    const Rect small{-3, 2, 700, 600};
    const Rect large{-5, -7, 4100, 1100};
    FlatPath ring;
    for (int i = 0; i < 64; ++i) {
        const double t = i * 2 * M_PI / 64;
        ring.push_back({{{350 + 290 * std::cos(t), 300 + 290 * std::sin(t)},
                         {350 + 290 * std::cos(t + 0.05), 300 + 290 * std::sin(t + 0.05)},
                         {350 + 287 * std::cos(t + 0.05), 300 + 287 * std::sin(t + 0.05)},
                         {350 + 287 * std::cos(t), 300 + 287 * std::sin(t)}},
                        true});
    }
    const struct {
        const char* name;
        FlatPath figures;
        Rect area;
        bool banded;
    } shapes[] = {
        {"steep line", ThinLine({10.3, 5.7}, {90.1, 590.2}, 1), small, true},
        {"shallow line", ThinLine({-8, 598.5}, {705, 3.25}, 1.5), small, true},
        {"outline of a ring", ring, small, false},
        {"filled box", Box(20.5, 30.25, 600.75, 500.5), small, false},
        {"long line in a large area", ThinLine({4090.5, 2.25}, {-3.75, 1080.5}, 1), large, true},
    };
    for (const auto& shape : shapes) {
        const Rect& area = shape.area;
        for (const Edges edges : {Edges::AntiAliased, Edges::Aliased}) {
            SCOPED_TRACE(testing::Message()
                         << shape.name << (edges == Edges::Aliased ? " aliased" : ""));
            Coverage whole;
            ASSERT_EQ(FillCoverage(shape.figures, FillModeWinding, edges, area, whole), Ok);
            std::vector<int> handed(static_cast<size_t>(area.Width) * area.Height, 0);
            std::vector<uint8_t> alpha(handed.size(), 0);
            int parts = 0;
            ASSERT_EQ(FillCoverageParts(shape.figures, FillModeWinding, edges, area,
                                        [&](const Coverage& part) {
                                            ++parts;
                                            for (int y = part.y; y < part.y + part.height; ++y)
                                                for (int x = part.x; x < part.x + part.width; ++x) {
                                                    const size_t i =
                                                        static_cast<size_t>(y - area.Y) *
                                                            area.Width +
                                                        (x - area.X);
                                                    ++handed[i];
                                                    alpha[i] = At(part, x, y);
                                                }
                                            return Ok;
                                        }),
                      Ok);
            EXPECT_EQ(parts > 1, shape.banded) << parts;
            for (int y = area.Y; y < area.Y + area.Height; ++y)
                for (int x = area.X; x < area.X + area.Width; ++x) {
                    const size_t i = static_cast<size_t>(y - area.Y) * area.Width + (x - area.X);
                    ASSERT_LE(handed[i], 1) << x << "," << y;
                    ASSERT_EQ(alpha[i], At(whole, x, y)) << x << "," << y;
                }
        }
    }
}

// A part that take refuses ends the fill with take's Status.
TEST(Rasterize, TheFirstRefusedPartEndsTheFill) {
    int parts = 0;
    EXPECT_EQ(FillCoverageParts(ThinLine({0, 0}, {50, 500}, 1), FillModeWinding, Edges::AntiAliased,
                                Rect{0, 0, 60, 510},
                                [&](const Coverage&) {
                                    ++parts;
                                    return OutOfMemory;
                                }),
              OutOfMemory);
    EXPECT_EQ(parts, 1);
}

}  // namespace

// A row's inked columns are found a block of bytes at a time from each end: every width around
// the block size, with ink at every place a block can begin, end or miss it, agrees with a plain
// scan.
TEST(Rasterize, InkedColumnsAreThoseOfThePlainScan) {
    for (int width = 0; width <= 40; ++width)
        for (int from = 0; from <= width; ++from)
            for (int to = from; to <= width; ++to) {
                std::vector<uint8_t> row(static_cast<size_t>(width), 0);
                if (to > from) {
                    row[static_cast<size_t>(from)] = 1;
                    row[static_cast<size_t>(to - 1)] = 255;
                }
                const charart::gdiplus::InkedColumns inked =
                    charart::gdiplus::FindInked(row.data(), width);
                if (to == from) {
                    EXPECT_EQ(inked.first, inked.end) << width << " " << from;
                    continue;
                }
                EXPECT_EQ(inked.first, from) << width << " " << from << " " << to;
                EXPECT_EQ(inked.end, to) << width << " " << from << " " << to;
            }
}

// An upright rectangle is filled without a scan; its pixels must be the scan's. The same corners
// with the first repeated at the end take the scan, and the two must agree for edges on, near
// and between pixel centres, either way round, cut by the area or outside it.
TEST(Rasterize, UprightRectanglesHaveTheScansPixels) {
    const Rect area{-3, -2, 40, 30};
    const double edges[] = {-5.0, -0.5, 0.0, 0.49, 0.5, 0.51, 3.25, 7.5, 12.0, 36.5, 37.5, 60.0};
    for (const double left : edges)
        for (const double top : edges)
            for (const double right : {left + 0.01, left + 1.0, left + 6.5, 38.0})
                for (const bool downFirst : {false, true}) {
                    const double bottom = top + (right - left) / 2;
                    std::vector<PointD> corners =
                        downFirst ? std::vector<PointD>{{left, top},
                                                        {left, bottom},
                                                        {right, bottom},
                                                        {right, top}}
                                  : std::vector<PointD>{
                                        {left, top}, {right, top}, {right, bottom}, {left, bottom}};
                    PixelSet fast, scanned;
                    ASSERT_EQ(FillPixels(FlatPath{{corners, true}}, FillModeAlternate, area, fast),
                              Ok);
                    corners.push_back(corners.front());
                    ASSERT_EQ(
                        FillPixels(FlatPath{{corners, true}}, FillModeAlternate, area, scanned),
                        Ok);
                    EXPECT_TRUE(fast == scanned)
                        << left << " " << top << " " << right << " " << downFirst;
                }
}
