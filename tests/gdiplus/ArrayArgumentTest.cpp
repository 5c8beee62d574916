#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/Values.h"
#include "gdiplus/ArrayArgument.h"

using namespace charart;

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// A string format in a running session: its measurable character ranges take an array of
// records, its tab stops an array of numbers in and out.
class ArrayArgumentTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(StartGdiplus(), 0u);
        ASSERT_EQ(GdipCreateStringFormat(0, 0, &format_), Ok);
    }
    void TearDown() override {
        if (format_)
            GdipDeleteStringFormat(format_);
        ShutdownGdiplus();
        g_lastStatus = Ok;
    }

    bool SetRanges(std::span<CharacterRange> ranges) {
        return ArrayArgument::Pass(ranges, [&](CharacterRange* block, INT n) {
            return GdipSetStringFormatMeasurableCharacterRanges(format_, n, block);
        });
    }
    INT RangeCount() {
        INT n = -1;
        EXPECT_EQ(GdipGetStringFormatMeasurableCharacterRangeCount(format_, &n), Ok);
        return n;
    }
    bool SetTabStops(std::span<const float> stops, float first = 0) {
        return ArrayArgument::Pass(stops, [&](const float* block, INT n) {
            return GdipSetStringFormatTabStops(format_, first, n, block);
        });
    }
    int32_t GetTabStops(std::vector<float>& out, float* first) {
        return ArrayArgument::Read(
            out, [&](INT* n) { return GdipGetStringFormatTabStopCount(format_, n); },
            [&](float* block, INT n) {
                return GdipGetStringFormatTabStops(format_, n, first, block);
            });
    }

    GpStringFormat* format_ = nullptr;
};

TEST_F(ArrayArgumentTest, EmptyRecordArrayReachesGdiplusAsNullAndZero) {
    std::vector<CharacterRange> two = {{0, 1}, {2, 3}};
    ASSERT_TRUE(SetRanges(two));
    ASSERT_EQ(RangeCount(), 2);
    std::vector<CharacterRange> none;
    EXPECT_TRUE(SetRanges(none));
    EXPECT_EQ(g_lastStatus, Ok);
    EXPECT_EQ(RangeCount(), 0);
    // GDI+'s answer is the method's, whatever it is.
    GdipDeleteStringFormat(format_);
    EXPECT_FALSE(SetRanges(none));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    format_ = nullptr;
}

TEST_F(ArrayArgumentTest, RecordsReachGdiplusWithTheirCountWhichGdiplusJudges) {
    std::vector<CharacterRange> ranges = {{0, 4}, {4, 2}, {7, 1}};
    EXPECT_TRUE(SetRanges(ranges));
    EXPECT_EQ(RangeCount(), 3);
    // A two-dimensional array goes as all its elements.
    CharacterRange grid[2][3] = {};
    EXPECT_TRUE(SetRanges(std::span<CharacterRange>(&grid[0][0], 6)));
    EXPECT_EQ(RangeCount(), 6);
    // The count is passed as it is; more ranges than GDI+ measures is its error to report.
    std::vector<CharacterRange> tooMany(33, CharacterRange{0, 1});
    EXPECT_FALSE(SetRanges(tooMany));
    EXPECT_EQ(g_lastStatus, ValueOverflow);
    EXPECT_EQ(RangeCount(), 6);
}

TEST_F(ArrayArgumentTest, RangesAndRegionsReachTheMeasurementInOrder) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(200, 40, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &family), Ok);
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(family, 12.0f, 0, UnitPixel, &font), Ok);

    // Out of text order, and one of them two characters long.
    std::vector<CharacterRange> ranges = {{4, 2}, {0, 1}, {2, 1}};
    ASSERT_TRUE(SetRanges(ranges));
    std::vector<GpRegion*> regions(3, nullptr);
    for (GpRegion*& region : regions)
        ASSERT_EQ(GdipCreateRegion(&region), Ok);
    const RectF layout = MakeRectF(0, 0, 200, 40);
    auto measure = [&](std::span<GpRegion*> targets) {
        return ArrayArgument::Pass(targets, [&](GpRegion** block, INT n) {
            return GdipMeasureCharacterRanges(graphics, u"abcdef", 6, font, layout, format_, n,
                                              block);
        });
    };
    EXPECT_TRUE(measure(regions));
    std::vector<RectF> bounds(3);
    for (size_t i = 0; i < 3; ++i)
        ASSERT_EQ(GdipGetRegionBounds(regions[i], graphics, &bounds[i]), Ok);
    EXPECT_LT(bounds[1].X, bounds[2].X);
    EXPECT_LT(bounds[2].X, bounds[0].X);
    EXPECT_GT(bounds[0].Width, bounds[1].Width * 1.5f);
    // One region per range: a shorter array is GDI+'s to refuse.
    EXPECT_FALSE(measure(std::span<GpRegion*>(regions).first(2)));
    EXPECT_EQ(g_lastStatus, InvalidParameter);

    for (GpRegion* region : regions)
        GdipDeleteRegion(region);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
}

TEST_F(ArrayArgumentTest, NumbersGoInAndComeBackInStorageOrder) {
    float grid[2][3] = {{3.0f, 1.0f, 0.5f}, {8.0f, 2.5f, 4.0f}};
    ASSERT_TRUE(SetTabStops(std::span<const float>(&grid[0][0], 6), 2.0f));
    std::vector<float> out(10, 9.0f);
    float first = 0;
    EXPECT_EQ(GetTabStops(out, &first), 6);
    EXPECT_EQ(g_lastStatus, Ok);
    EXPECT_EQ(out, (std::vector<float>{3.0f, 1.0f, 0.5f, 8.0f, 2.5f, 4.0f}));
    EXPECT_EQ(first, 2.0f);

    // An empty array reads back as an empty array.
    ASSERT_TRUE(SetTabStops({}));
    EXPECT_EQ(GetTabStops(out, &first), 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(ArrayArgumentTest, FailedCountQueryLeavesTheOutputArrayAlone) {
    GdipDeleteStringFormat(format_);
    std::vector<float> out(10, 9.0f);
    float first = 0;
    EXPECT_EQ(GetTabStops(out, &first), 0);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(out, std::vector<float>(10, 9.0f));
    format_ = nullptr;
}

TEST_F(ArrayArgumentTest, FailedFillStillResizesAndReportsTheCount) {
    const std::vector<float> stops = {1.0f, 2.0f};
    ASSERT_TRUE(SetTabStops(stops));
    std::vector<float> out(1, 9.0f);
    // No place for the first tab offset: GDI+ refuses after the count was read.
    EXPECT_EQ(GetTabStops(out, nullptr), 2);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(ArrayArgumentTest, CountTooLargeForGdiplusIsRefusedWithoutACall) {
    std::vector<CharacterRange> one = {{0, 1}};
    ASSERT_TRUE(SetRanges(one));
    // Only the length matters here; the storage is never touched.
    static CharacterRange range;
    EXPECT_FALSE(SetRanges(std::span<CharacterRange>(&range, static_cast<size_t>(INT_MAX) + 1)));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(RangeCount(), 1);
}

// No flat call transforms records yet; this one stands in for one.
TEST(ArrayArgument, WhatGdiplusWritesIsWhatTheCallerFinds) {
    // A transform writes results back into the records, also when it then fails.
    for (Status answer : {Ok, GenericError}) {
        std::vector<Point> points = {{1, 2}, {3, 4}};
        const bool ok = ArrayArgument::Pass(std::span<Point>(points), [&](Point* block, INT n) {
            for (INT i = 0; i < n; ++i)
                block[i] = Point{block[i].X * 10, -block[i].Y};
            return answer;
        });
        EXPECT_EQ(ok, answer == Ok);
        EXPECT_EQ(points[0].X, 10);
        EXPECT_EQ(points[0].Y, -2);
        EXPECT_EQ(points[1].X, 30);
        EXPECT_EQ(points[1].Y, -4);
    }
}

}  // namespace
