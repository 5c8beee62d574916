#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

class PenTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(token_); }

    ULONG_PTR token_ = 0;
};

template <class T>
T* Forged(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

TEST_F(PenTest, KeepsColourWidthAndUnit) {
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFFFF0000, 1.5f, UnitPixel, &pen), Ok);
    ARGB color = 0;
    REAL width = 0;
    GpUnit unit = UnitWorld;
    EXPECT_EQ(GdipGetPenColor(pen, &color), Ok);
    EXPECT_EQ(GdipGetPenWidth(pen, &width), Ok);
    EXPECT_EQ(GdipGetPenUnit(pen, &unit), Ok);
    EXPECT_EQ(color, 0xFFFF0000u);
    EXPECT_EQ(width, 1.5f);
    EXPECT_EQ(unit, UnitPixel);

    GpPen* clone = nullptr;
    ASSERT_EQ(GdipClonePen(pen, &clone), Ok);
    EXPECT_EQ(GdipSetPenColor(pen, 0x80000000), Ok);
    EXPECT_EQ(GdipSetPenWidth(pen, 3), Ok);
    EXPECT_EQ(GdipSetPenUnit(pen, UnitMillimeter), Ok);
    EXPECT_EQ(GdipGetPenColor(pen, &color), Ok);
    EXPECT_EQ(GdipGetPenWidth(pen, &width), Ok);
    EXPECT_EQ(GdipGetPenUnit(pen, &unit), Ok);
    EXPECT_EQ(color, 0x80000000u);
    EXPECT_EQ(width, 3.0f);
    EXPECT_EQ(unit, UnitMillimeter);

    // The clone kept what the pen had when it was made.
    EXPECT_EQ(GdipGetPenColor(clone, &color), Ok);
    EXPECT_EQ(GdipGetPenUnit(clone, &unit), Ok);
    EXPECT_EQ(color, 0xFFFF0000u);
    EXPECT_EQ(unit, UnitPixel);
    EXPECT_EQ(GdipDeletePen(clone), Ok);
    EXPECT_EQ(GdipDeletePen(pen), Ok);
}

TEST_F(PenTest, UnitsAndWidthsThatCannotDrawAreRefused) {
    const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
    const REAL inf = std::numeric_limits<REAL>::infinity();
    struct Case {
        GpUnit unit;
        REAL width;
    };
    for (const Case& c : {Case{UnitDisplay, 1}, Case{static_cast<GpUnit>(7), 1},
                          Case{UnitWorld, nan}, Case{UnitWorld, inf}}) {
        GpPen* pen = Forged<GpPen>(0x55);
        EXPECT_EQ(GdipCreatePen1(0, c.width, c.unit, &pen), InvalidParameter) << c.unit;
        EXPECT_EQ(pen, nullptr);
    }
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0, 1, UnitWorld, &pen), Ok);
    EXPECT_EQ(GdipSetPenUnit(pen, UnitDisplay), InvalidParameter);
    EXPECT_EQ(GdipSetPenWidth(pen, nan), InvalidParameter);
    GpUnit unit = UnitInch;
    REAL width = 0;
    EXPECT_EQ(GdipGetPenUnit(pen, &unit), Ok);
    EXPECT_EQ(GdipGetPenWidth(pen, &width), Ok);
    EXPECT_EQ(unit, UnitWorld);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(GdipDeletePen(pen), Ok);
}

TEST_F(PenTest, DeletedForgedAndNullHandlesAreInvalid) {
    GpPen* deleted = nullptr;
    ASSERT_EQ(GdipCreatePen1(0, 1, UnitWorld, &deleted), Ok);
    ASSERT_EQ(GdipDeletePen(deleted), Ok);
    GpPen* live = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFF000000, 2, UnitWorld, &live), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0, &brush), Ok);

    for (GpPen* bad : {static_cast<GpPen*>(nullptr), deleted, Forged<GpPen>(0xDEADBEEF),
                       Forged<GpPen>(reinterpret_cast<uintptr_t>(brush)),
                       Forged<GpPen>(uintptr_t{1} << 40 | reinterpret_cast<uintptr_t>(live))}) {
        ARGB color = 7;
        REAL width = 7;
        GpUnit unit = UnitInch;
        GpPen* clone = Forged<GpPen>(0x55);
        EXPECT_EQ(GdipGetPenColor(bad, &color), InvalidParameter);
        EXPECT_EQ(GdipSetPenColor(bad, 0), InvalidParameter);
        EXPECT_EQ(GdipGetPenWidth(bad, &width), InvalidParameter);
        EXPECT_EQ(GdipSetPenWidth(bad, 1), InvalidParameter);
        EXPECT_EQ(GdipGetPenUnit(bad, &unit), InvalidParameter);
        EXPECT_EQ(GdipSetPenUnit(bad, UnitPixel), InvalidParameter);
        EXPECT_EQ(GdipClonePen(bad, &clone), InvalidParameter);
        EXPECT_EQ(GdipDeletePen(bad), InvalidParameter);
        EXPECT_EQ(color, 7u);
        EXPECT_EQ(width, 7.0f);
        EXPECT_EQ(unit, UnitInch);
        EXPECT_EQ(clone, Forged<GpPen>(0x55));
    }

    REAL width = 0;
    EXPECT_EQ(GdipGetPenWidth(live, &width), Ok);
    EXPECT_EQ(width, 2.0f);
    EXPECT_EQ(GdipCreatePen1(0, 1, UnitWorld, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetPenWidth(live, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetPenColor(live, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetPenUnit(live, nullptr), InvalidParameter);
    EXPECT_EQ(GdipClonePen(live, nullptr), InvalidParameter);
    EXPECT_EQ(GdipDeletePen(live), Ok);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

}  // namespace
