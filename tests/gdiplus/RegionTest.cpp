#include <gtest/gtest.h>

#include <memory>

#include "gdiplus/Region.h"
#include "platform/gdiplus/objects_p.h"

using namespace charart;

using namespace Gdiplus;

namespace {

// A live native graphics, which is all the region queries ask of their graphics argument.
class StandInGraphics final : public gdiplus::Object {
public:
    static constexpr gdiplus::Kind kKind = gdiplus::Kind::Graphics;
    gdiplus::Kind GetKind() const override { return kKind; }
};

class GraphicsHandle : public GdipObject {
protected:
    void SetNativeHandle(uint32_t) override {}
};

bool Same(const RectF& a, const RectF& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

class RegionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(StartGdiplus(), 0u);
        GpGraphics* native = nullptr;
        ASSERT_EQ(gdiplus::Register(std::make_unique<StandInGraphics>(), &native), Ok);
        graphics_.SetHandle(platform::HandleNumber(native));
    }
    void TearDown() override { ShutdownGdiplus(); }

    GraphicsHandle graphics_;
};

TEST_F(RegionTest, CreatedRegionsAndTheirBounds) {
    Region infinite, rect, rectI;
    ASSERT_TRUE(infinite.Create());
    EXPECT_EQ(infinite.NativeRegion(), infinite.GetHandle());
    EXPECT_TRUE(infinite.IsInfinite(graphics_));
    EXPECT_FALSE(infinite.IsEmpty(graphics_));

    ASSERT_TRUE(rect.CreateFromRect(RectF{1.5f, 2, 3, 4}));
    EXPECT_TRUE(Same(rect.GetBounds(graphics_), RectF{1.5f, 2, 3, 4}));
    const Rect bounds = rect.GetBoundsI(graphics_);
    EXPECT_EQ(bounds.X, 1);
    EXPECT_EQ(bounds.Width, 4);

    ASSERT_TRUE(rectI.CreateFromRectI(Rect{0, 0, 0, 5}));
    EXPECT_TRUE(rectI.IsEmpty(graphics_));
    EXPECT_TRUE(infinite.MakeEmpty());
    EXPECT_TRUE(infinite.IsEmpty(graphics_));
    EXPECT_TRUE(infinite.MakeInfinite());
    EXPECT_TRUE(infinite.IsInfinite(graphics_));
}

TEST_F(RegionTest, CombiningIntersectsUnlessAModeIsGiven) {
    Region region;
    ASSERT_TRUE(region.CreateFromRect(RectF{0, 0, 10, 10}));
    EXPECT_TRUE(region.CombineRect(RectF{5, 5, 10, 10}));
    EXPECT_TRUE(Same(region.GetBounds(graphics_), RectF{5, 5, 5, 5}));
    EXPECT_TRUE(region.CombineRectI(Rect{0, 0, 6, 6}, CombineModeUnion));
    EXPECT_TRUE(Same(region.GetBounds(graphics_), RectF{0, 0, 10, 10}));
    EXPECT_FALSE(region.IsVisiblePoint(PointF{8, 1}));
    EXPECT_TRUE(region.IsVisiblePointI(Point{7, 7}, &graphics_));

    Region other;
    ASSERT_TRUE(other.CreateFromRect(RectF{0, 0, 100, 100}));
    EXPECT_TRUE(other.CombineRegion(region, CombineModeExclude));
    EXPECT_FALSE(other.IsVisiblePoint(PointF{7, 7}));
    EXPECT_TRUE(other.IsVisiblePoint(PointF{50, 50}));

    EXPECT_FALSE(region.CombineRect(RectF{0, 0, 1, 1}, 6));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_TRUE(region.Translate(1, 1));
    EXPECT_TRUE(region.TranslateI(-1, 9));
    EXPECT_TRUE(Same(region.GetBounds(graphics_), RectF{0, 10, 10, 10}));
}

TEST_F(RegionTest, FailedQueriesGiveZeroAndRecordTheStatus) {
    Region region, empty;
    ASSERT_TRUE(region.Create());
    GraphicsHandle noGraphics;
    g_lastStatus = Ok;
    EXPECT_TRUE(Same(region.GetBounds(noGraphics), RectF{0, 0, 0, 0}));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_FALSE(region.IsInfinite(noGraphics));
    EXPECT_TRUE(Same(empty.GetBounds(graphics_), RectF{0, 0, 0, 0}));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_FALSE(empty.IsEmpty(graphics_));
    EXPECT_FALSE(empty.MakeEmpty());
}

}  // namespace
