// Laid-out text taken to the device through a transform: what text under a world transform
// will draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/font_faces_p.h"
#include "platform/gdiplus/font_p.h"
#include "platform/gdiplus/text_raster_p.h"

namespace {

namespace cg = charart::gdiplus;
using namespace Gdiplus;

class TextRasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto family = cg::ResolveFamily("宋体");
        ASSERT_TRUE(family);
        ASSERT_EQ(cg::MakeFont(*family, 12, FontStyleUnderline, UnitPixel, font_), Ok);
    }

    cg::TextLayout LayOut(const RectF& rect, TextRenderingHint hint) {
        cg::TextLayout layout;
        auto lock = cg::FaceLock();
        EXPECT_TRUE(cg::LayOutText(u"青柚 Ag", *font_, cg::TextOptions{}, rect, 96, hint, layout));
        return layout;
    }

    cg::Coverage Rasterize(const cg::TextLayout& layout, const cg::Affine& transform) {
        auto lock = cg::FaceLock();
        return cg::RasterizeText(layout, Rect{0, 0, 200, 200}, transform);
    }

    static int At(const cg::Coverage& c, int x, int y) {
        if (x < c.x || y < c.y || x >= c.x + c.width || y >= c.y + c.height)
            return 0;
        return c.alpha[static_cast<std::size_t>(y - c.y) * c.width + (x - c.x)];
    }

    std::unique_ptr<cg::Font> font_;
};

// A quarter turn: layout pixel (x, y) lands on device pixel (99 − y, x).
const cg::Affine kQuarterTurn{0, 1, -1, 0, 100, 0};

TEST_F(TextRasterTest, AQuarterTurnTurnsTheInk) {
    const cg::TextLayout layout = LayOut(RectF{0, 0, 0, 0}, TextRenderingHintAntiAlias);
    const cg::Coverage straight = Rasterize(layout, {});
    const cg::Coverage turned = Rasterize(layout, kQuarterTurn);
    ASSERT_FALSE(straight.Empty());
    ASSERT_FALSE(turned.Empty());
    EXPECT_EQ(turned.width, straight.height);
    EXPECT_EQ(turned.height, straight.width);
    int inked = 0;
    for (int y = straight.y; y < straight.y + straight.height; ++y)
        for (int x = straight.x; x < straight.x + straight.width; ++x) {
            // The same outlines at the same sub-pixel offsets; the underline stays whole.
            EXPECT_LE(std::abs(At(turned, 99 - y, x) - At(straight, x, y)), 2) << x << "," << y;
            inked += At(straight, x, y) != 0;
        }
    EXPECT_GT(inked, 100);
}

TEST_F(TextRasterTest, TheLayoutRectangleClipsAsItTurns) {
    // The rectangle keeps the first ideograph (the line is trimmed after it) and cuts through
    // its line.
    const RectF rect{0, 0, 16, 8};
    const cg::TextLayout layout = LayOut(rect, TextRenderingHintAntiAlias);
    const cg::Coverage straight = Rasterize(layout, {});
    const cg::Coverage turned = Rasterize(layout, kQuarterTurn);
    ASSERT_FALSE(straight.Empty());
    ASSERT_FALSE(turned.Empty());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            if (At(straight, x, y) != 0) {
                EXPECT_LT(x, 16);
                EXPECT_LT(y, 8);
            }
            // Kept: layout x in [0, 16), y in [0, 8): device x in [92, 100), y in [0, 16).
            if (At(turned, x, y) != 0) {
                EXPECT_GE(x, 92);
                EXPECT_LT(x, 100);
                EXPECT_LT(y, 16);
            }
        }
    // A transform that flattens the plane leaves nothing.
    EXPECT_TRUE(Rasterize(layout, cg::Affine{1, 0, 1, 0, 0, 0}).Empty());
}

TEST_F(TextRasterTest, BitmapsAndHintingServeOnlyTextThatStandsAsItIs) {
    // The default hint draws the face's 12-pixel bitmaps: one bit per pixel.
    const cg::TextLayout layout = LayOut(RectF{0, 0, 0, 0}, TextRenderingHintSystemDefault);
    ASSERT_EQ(layout.mode, cg::GlyphMode::Strike);
    const cg::Coverage straight = Rasterize(layout, {});
    for (uint8_t a : straight.alpha)
        ASSERT_TRUE(a == 0 || a == 255);
    // Moved only: the very same pixels, moved.
    const cg::Coverage moved = Rasterize(layout, cg::Affine{1, 0, 0, 1, 30, 7});
    EXPECT_EQ(moved.x, straight.x + 30);
    EXPECT_EQ(moved.y, straight.y + 7);
    EXPECT_EQ(moved.alpha, straight.alpha);
    // Turned: outlines, still one bit per pixel.
    const cg::Coverage turned = Rasterize(layout, kQuarterTurn);
    ASSERT_FALSE(turned.Empty());
    for (uint8_t a : turned.alpha)
        ASSERT_TRUE(a == 0 || a == 255);
    // Scaled twice: twice as tall.
    const cg::Coverage doubled = Rasterize(layout, cg::Affine{2, 0, 0, 2, 0, 0});
    EXPECT_NEAR(doubled.height, 2 * straight.height, 3);
}

// Glyphs drawn once are kept per face and size and drawn again from memory. Drawings that
// differ in face, size, hint, synthesized style or sub-pixel position, made one after another in
// any order, each give the pixels the same drawing gives with nothing kept.
TEST(TextRasterKeptGlyphs, EveryDrawingMatchesOneMadeFresh) {
    struct Case {
        const char* family;
        float size;
        INT style;
        TextRenderingHint hint;
        double dx;
        double dy;
    };
    const Case cases[] = {
        {"宋体", 12, FontStyleRegular, TextRenderingHintSystemDefault, 0, 0},
        {"宋体", 12, FontStyleRegular, TextRenderingHintAntiAlias, 0, 0},
        {"宋体", 12, FontStyleRegular, TextRenderingHintAntiAlias, 0.25, 0.5},
        {"宋体", 12, FontStyleRegular, TextRenderingHintAntiAlias, 0.75, 0},
        {"宋体", 12, FontStyleRegular, TextRenderingHintSingleBitPerPixel, 0.5, 0},
        {"宋体", 12, FontStyleRegular, TextRenderingHintAntiAliasGridFit, 0.5, 0.5},
        {"宋体", 12, FontStyleBold, TextRenderingHintSystemDefault, 0, 0},
        {"宋体", 12, FontStyleItalic, TextRenderingHintSystemDefault, 0, 0},
        {"宋体", 12, FontStyleBoldItalic, TextRenderingHintAntiAlias, 0, 0},
        {"宋体", 13, FontStyleRegular, TextRenderingHintSystemDefault, 0, 0},
        {"DejaVu Sans", 12, FontStyleRegular, TextRenderingHintAntiAlias, 0, 0},
        {"DejaVu Sans", 12, FontStyleRegular, TextRenderingHintSingleBitPerPixelGridFit, 0, 0},
        {"DejaVu Sans", 12, FontStyleBold, TextRenderingHintAntiAlias, 0, 0},
        {"DejaVu Sans", 12, FontStyleItalic, TextRenderingHintAntiAlias, 0.5, 0},
        {"DejaVu Sans", 20, FontStyleRegular, TextRenderingHintAntiAlias, 0, 0},
    };
    constexpr size_t kCases = std::size(cases);
    std::vector<std::unique_ptr<cg::Font>> fonts(kCases);
    std::vector<cg::TextLayout> layouts(kCases);
    for (size_t i = 0; i < kCases; ++i) {
        const auto family = cg::ResolveFamily(cases[i].family);
        ASSERT_TRUE(family) << cases[i].family;
        ASSERT_EQ(cg::MakeFont(*family, cases[i].size, cases[i].style, UnitPixel, fonts[i]), Ok);
        auto lock = cg::FaceLock();
        ASSERT_TRUE(cg::LayOutText(u"青柚青 Agg", *fonts[i], cg::TextOptions{},
                                   RectF{0, 0, 0, 0}, 96, cases[i].hint, layouts[i]));
    }
    const auto draw = [&](size_t i, bool fresh) {
        auto lock = cg::FaceLock();
        // Another size forgets what a face kept.
        if (fresh)
            for (const cg::PlacedGlyph& placed : layouts[i].glyphs)
                cg::SetPixelSize(placed.face, layouts[i].emPixels + 7);
        return cg::RasterizeText(layouts[i], Rect{0, 0, 200, 200},
                                 cg::Affine::Translation(cases[i].dx, cases[i].dy));
    };
    std::vector<cg::Coverage> fresh;
    for (size_t i = 0; i < kCases; ++i) {
        fresh.push_back(draw(i, true));
        ASSERT_FALSE(fresh.back().Empty()) << i;
    }
    // Forwards, backwards and forwards again, so that each drawing follows others of every kind.
    std::vector<size_t> order;
    for (size_t i = 0; i < kCases; ++i)
        order.push_back(i);
    for (size_t i = kCases; i-- > 0;)
        order.push_back(i);
    for (size_t i = 0; i < kCases; ++i)
        order.push_back(i);
    for (const size_t i : order) {
        const cg::Coverage kept = draw(i, false);
        EXPECT_EQ(kept.x, fresh[i].x) << i;
        EXPECT_EQ(kept.y, fresh[i].y) << i;
        EXPECT_EQ(kept.width, fresh[i].width) << i;
        EXPECT_EQ(kept.height, fresh[i].height) << i;
        EXPECT_EQ(kept.alpha, fresh[i].alpha) << "case " << i;
    }
}

}  // namespace
