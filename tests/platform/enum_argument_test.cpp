// Enumeration arguments come from callers of the C interface as any 32-bit number. A number that
// is no value of the enumeration is refused with InvalidParameter and changes nothing; it is
// never read as the enumeration. The checks run under UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

class EnumArgumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
        ASSERT_EQ(GdipCreateBitmapFromScan0(4, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap_), Ok);
        ASSERT_EQ(GdipBitmapSetPixel(bitmap_, 0, 0, 0xFF102030), Ok);
        GpImage* image = bitmap_;
        ASSERT_EQ(GdipGetImageGraphicsContext(image, &graphics_), Ok);
        ASSERT_EQ(GdipCreatePen1(0xFF000000, 1.0f, UnitPixel, &pen_), Ok);
        ASSERT_EQ(GdipCreateRegion(&region_), Ok);
        ASSERT_EQ(GdipCreateStringFormat(0, 0, &format_), Ok);
    }
    void TearDown() override {
        GdipDeleteStringFormat(format_);
        GdipDeleteRegion(region_);
        GdipDeletePen(pen_);
        GdipDeleteGraphics(graphics_);
        GdipDisposeImage(bitmap_);
        GdiplusShutdown(token_);
    }

    // What each call may change, read back as one text.
    std::string State() {
        TextRenderingHint hint{};
        GdipGetTextRenderingHint(graphics_, &hint);
        Unit unit{};
        GdipGetPenUnit(pen_, &unit);
        StringAlignment align{}, lineAlign{};
        GdipGetStringFormatAlign(format_, &align);
        GdipGetStringFormatLineAlign(format_, &lineAlign);
        StringTrimming trimming{};
        GdipGetStringFormatTrimming(format_, &trimming);
        BOOL infinite = FALSE;
        GdipIsInfiniteRegion(region_, graphics_, &infinite);
        ARGB corner = 0;
        GdipBitmapGetPixel(bitmap_, 0, 0, &corner);
        UINT width = 0;
        GdipGetImageWidth(bitmap_, &width);
        return std::to_string(hint) + " " + std::to_string(unit) + " " + std::to_string(align) +
               " " + std::to_string(lineAlign) + " " + std::to_string(trimming) + " " +
               std::to_string(infinite) + " " + std::to_string(corner) + " " +
               std::to_string(width);
    }

    ULONG_PTR token_ = 0;
    GpBitmap* bitmap_ = nullptr;
    GpGraphics* graphics_ = nullptr;
    GpPen* pen_ = nullptr;
    GpRegion* region_ = nullptr;
    GpStringFormat* format_ = nullptr;
};

TEST_F(EnumArgumentTest, NumbersOutsideAnEnumerationAreRefused) {
    const GpRectF rect{0, 0, 1, 1};
    // Each call passes the number as a C caller would; the values bracket the enumeration and
    // reach past the bits its own values need.
    const std::vector<std::pair<const char*, std::function<GpStatus(int32_t)>>> calls = {
        {"GdipSetTextRenderingHint",
         [&](int32_t n) { return GdipSetTextRenderingHint(graphics_, TextRenderingHint(n)); }},
        {"GdipImageRotateFlip",
         [&](int32_t n) { return GdipImageRotateFlip(bitmap_, RotateFlipType(n)); }},
        {"GdipSetPenUnit", [&](int32_t n) { return GdipSetPenUnit(pen_, Unit(n)); }},
        {"GdipCombineRegionRect",
         [&](int32_t n) { return GdipCombineRegionRect(region_, &rect, CombineMode(n)); }},
        {"GdipCombineRegionRegion",
         [&](int32_t n) { return GdipCombineRegionRegion(region_, region_, CombineMode(n)); }},
        {"GdipSetStringFormatAlign",
         [&](int32_t n) { return GdipSetStringFormatAlign(format_, StringAlignment(n)); }},
        {"GdipSetStringFormatLineAlign",
         [&](int32_t n) { return GdipSetStringFormatLineAlign(format_, StringAlignment(n)); }},
        {"GdipSetStringFormatTrimming",
         [&](int32_t n) { return GdipSetStringFormatTrimming(format_, StringTrimming(n)); }},
    };
    const std::string before = State();
    for (const auto& [name, call] : calls) {
        for (const int32_t number : {-1, 8, 16, 0x7FFFFFFF, INT32_MIN}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(number));
            EXPECT_EQ(call(number), InvalidParameter);
            EXPECT_EQ(State(), before);
        }
    }

    GpPen* pen = nullptr;
    EXPECT_EQ(GdipCreatePen1(0xFF000000, 1.0f, Unit(9), &pen), InvalidParameter);
    EXPECT_EQ(pen, nullptr);
}

}  // namespace
