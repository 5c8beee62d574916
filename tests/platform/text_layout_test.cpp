// Text laid out in a layout rectangle: where lines break, which lines show, where they stand,
// how they are trimmed, and where the ink goes. 宋体 at 12 pixels draws its CJK characters
// 12 pixels wide and its Latin ones 6, with a padding of 2 before and after each line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "text_test_support.h"

namespace {

using namespace text_test;

class TextLayoutTest : public TextFixture {
protected:
    // The line a unit stands on: its range's top over the line height.
    int LineOf(const char16_t* text, const RectF& layout, INT unit, GpStringFormat* format) {
        const RectF r = MeasureRange(text, layout, unit, 1, format);
        return static_cast<int>(std::lround(r.Y / LineHeight()));
    }
};

TEST_F(TextLayoutTest, LinesBreakBetweenWordsAndCjkCharacters) {
    GpStringFormat* wrap = Format(0);
    const struct {
        const char16_t* text;
        float width;
        std::vector<int> lines;
    } cases[] = {
        // Three ideographs to a line.
        {u"青柚工坊字符画", 4 + 36, {0, 0, 0, 1, 1, 1, 2}},
        // A comma never starts a line: the character before it goes down with it.
        {u"青柚，工坊", 4 + 24, {0, 1, 1, 2, 2}},
        // An opening bracket never ends one.
        {u"青柚（工", 4 + 36, {0, 0, 1, 1}},
        // Words break at spaces, which hang at the end of their line.
        {u"ab cd ef", 4 + 30, {0, 0, 0, 0, 0, 0, 1, 1}},
        {u"ab cd ef", 4 + 24, {0, 0, 0, 1, 1, 1, 2, 2}},
        // A word wider than the line breaks where the line ends.
        {u"abcdefgh", 4 + 30, {0, 0, 0, 0, 0, 1, 1, 1}},
        // Latin and CJK meet at a break.
        {u"ab青柚", 4 + 24, {0, 0, 0, 1}},
        // Hard breaks (no area, -1 here): line feed, carriage return and line feed, line
        // separator.
        {u"青\n柚\r\n工\u2028坊", 200, {0, -1, 1, -1, -1, 2, -1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const RectF layout{0, 0, c.width, 200};
        for (std::size_t u = 0; u < c.lines.size(); ++u) {
            // A hard break is no area of its line.
            if (c.lines[u] < 0)
                continue;
            EXPECT_EQ(LineOf(c.text, layout, static_cast<INT>(u), wrap), c.lines[u])
                << "unit " << u;
        }
        EXPECT_EQ(Measure(c.text, layout, wrap).lines, c.lines.back() + 1);
    }
}

TEST_F(TextLayoutTest, MeasuringReportsTheLinesShownAndTheCodePointsFitted) {
    const float height = LineHeight();
    const char16_t* text = u"青柚工坊字符画";
    const struct {
        const char* name;
        INT flags;
        RectF layout;
        INT lines;
        INT fitted;
        float width;
        float boxHeight;
    } cases[] = {
        {"wrapped", 0, {0, 0, 40, 200}, 3, 7, 40, 3 * height},
        {"last line cut", 0, {0, 0, 40, 1.5f * height}, 2, 6, 40, 1.5f * height},
        {"whole lines only",
         StringFormatFlagsLineLimit,
         {0, 0, 40, 1.5f * height},
         1,
         3,
         40,
         height},
        {"no wrapping", StringFormatFlagsNoWrap, {0, 0, 40, 200}, 1, 7, 40, height},
        {"no rectangle", 0, {0, 0, 0, 0}, 1, 7, 4 + 84, height},
        {"no room for a line", StringFormatFlagsLineLimit, {0, 0, 40, height / 2}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Measured measured = Measure(text, c.layout, Format(c.flags));
        EXPECT_EQ(measured.lines, c.lines);
        EXPECT_EQ(measured.fitted, c.fitted);
        EXPECT_FLOAT_EQ(measured.box.Width, c.width);
        EXPECT_FLOAT_EQ(measured.box.Height, c.boxHeight);
    }
    // A paragraph of many lines: each line one line spacing below the last.
    const RectF tall{0, 0, 40, 1000};
    GpStringFormat* wrap = Format(0);
    for (INT unit : {0, 3, 6})
        EXPECT_FLOAT_EQ(MeasureRange(text, tall, unit, 1, wrap).Y, height * (unit / 3));
    EXPECT_FLOAT_EQ(Measure(u"a\nb\nc", tall, wrap).box.Height, 3 * height);
}

// The whole text measured with length −1 is its cell box: its advance wide, its line high,
// after the leading padding; drawing at the same layout origin inks inside it.
TEST_F(TextLayoutTest, TheWholeTextsRangeIsItsCellBoxAndHoldsItsInk) {
    for (TextRenderingHint hint : {TextRenderingHintSystemDefault, TextRenderingHintAntiAlias}) {
        SCOPED_TRACE(hint);
        MakeCanvas(200, 60);
        ASSERT_EQ(GdipSetTextRenderingHint(graphics_, hint), Ok);
        const RectF layout{10, 20, 180, 40};
        CharacterRange whole{0, 4};
        ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format_, 1, &whole), Ok);
        GpRegion* region = nullptr;
        ASSERT_EQ(GdipCreateRegion(&region), Ok);
        ASSERT_EQ(
            GdipMeasureCharacterRanges(graphics_, kSample, -1, font_, layout, format_, 1, &region),
            Ok);
        RectF cell{};
        ASSERT_EQ(GdipGetRegionBounds(region, graphics_, &cell), Ok);
        EXPECT_EQ(GdipDeleteRegion(region), Ok);
        EXPECT_FLOAT_EQ(cell.X, 12);
        EXPECT_FLOAT_EQ(cell.Y, 20);
        EXPECT_FLOAT_EQ(cell.Width, 48);
        EXPECT_FLOAT_EQ(cell.Height, LineHeight());
        ASSERT_EQ(Draw(kSample, layout), Ok);
        const Rect inked = Read().Bounds();
        ASSERT_GT(inked.Width, 0);
        EXPECT_GE(inked.X, cell.X);
        EXPECT_GE(inked.Y, cell.Y);
        EXPECT_LE(inked.X + inked.Width, cell.X + cell.Width);
        EXPECT_LE(inked.Y + inked.Height, cell.Y + cell.Height);
    }
}

TEST_F(TextLayoutTest, AlignmentMovesTheInkWhereItShould) {
    const RectF layout{10, 5, 100, 40};
    ASSERT_EQ(Draw(u"青柚", layout), Ok);
    const Ink near = Read();
    const Rect nearInk = near.Bounds();
    const float slack = 40 - LineHeight();
    const struct {
        StringAlignment align;
        StringAlignment lineAlign;
        int dx;
        float dy;
    } cases[] = {
        {StringAlignmentCenter, StringAlignmentNear, (100 - 24) / 2 - 2, 0},
        {StringAlignmentFar, StringAlignmentNear, 100 - 2 - 24 - 2, 0},
        {StringAlignmentNear, StringAlignmentCenter, 0, slack / 2},
        {StringAlignmentFar, StringAlignmentFar, 100 - 2 - 24 - 2, slack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.align << " " << c.lineAlign);
        GpStringFormat* format = Format(StringFormatFlagsNoWrap);
        ASSERT_EQ(GdipSetStringFormatAlign(format, c.align), Ok);
        ASSERT_EQ(GdipSetStringFormatLineAlign(format, c.lineAlign), Ok);
        MakeCanvas(200, 40 + 10);
        ASSERT_EQ(Draw(u"青柚", layout, -1, format), Ok);
        const Ink moved = Read();
        const Rect movedInk = moved.Bounds();
        EXPECT_EQ(movedInk.X - nearInk.X, c.dx);
        // Baselines land on whole pixels.
        EXPECT_NEAR(movedInk.Y - nearInk.Y, c.dy, 1);
        // The same glyphs, only moved.
        EXPECT_EQ(moved.Crop(movedInk), near.Crop(nearInk)) << Picture(moved);
    }
}

// Trimming ends a line that does not fit: the ink is that of the kept text and its ellipsis.
TEST_F(TextLayoutTest, TrimmingDrawsTheKeptTextAndItsEllipsis) {
    // 80 pixels of line: thirteen Latin characters, or eleven and an ellipsis.
    const char16_t* words = u"abcd efgh ijkl";
    const char16_t* path = u"c:\\dirs\\subs\\file.txt";
    const RectF narrow{0, 0, 4 + 80, 20};
    const struct {
        const char16_t* text;
        StringTrimming trimming;
        std::u16string shown;
    } cases[] = {
        {words, StringTrimmingCharacter, u"abcd efgh ijk"},
        {words, StringTrimmingWord, u"abcd efgh "},
        {words, StringTrimmingEllipsisCharacter, u"abcd efgh i\u2026"},
        {words, StringTrimmingEllipsisWord, u"abcd efgh\u2026"},
        // A path keeps its last segment and what fits of its start.
        {path, StringTrimmingEllipsisPath, u"c:\u2026\\file.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trimming);
        MakeCanvas(120, 20);
        ASSERT_EQ(Draw(c.text, narrow, -1, Format(StringFormatFlagsNoWrap, c.trimming)), Ok);
        const Ink trimmed = Read();
        MakeCanvas(120, 20);
        ASSERT_EQ(Draw(c.shown.c_str(), RectF{0, 0, 120, 20}, -1,
                       Format(StringFormatFlagsNoWrap, StringTrimmingNone)),
                  Ok);
        EXPECT_EQ(trimmed, Read());
    }
    // The units trimmed away have no region; what fits is counted.
    GpStringFormat* middle = Format(StringFormatFlagsNoWrap, StringTrimmingEllipsisPath);
    EXPECT_EQ(MeasureRange(path, narrow, 2, 10, middle).Width, 0);
    EXPECT_GT(MeasureRange(path, narrow, 13, 1, middle).Width, 0);
    EXPECT_EQ(
        Measure(words, narrow, Format(StringFormatFlagsNoWrap, StringTrimmingCharacter)).fitted,
        13);

    // The last line shown over more text takes the rest of its paragraph and ends in an
    // ellipsis, though it would have fitted as wrapped; words of CJK text end anywhere.
    GpStringFormat* lines = Format(StringFormatFlagsLineLimit, StringTrimmingEllipsisWord);
    MakeCanvas(120, 20);
    ASSERT_EQ(Draw(u"青柚 工坊 字符画 转换", RectF{0, 0, 4 + 60, 20}, -1, lines), Ok);
    const Ink cut = Read();
    MakeCanvas(120, 20);
    ASSERT_EQ(Draw(u"青柚 工\u2026", RectF{0, 0, 120, 20}), Ok);
    EXPECT_EQ(cut, Read());
}

TEST_F(TextLayoutTest, TabsGoToTheTabStops) {
    const char16_t* text = u"青\t柚\t工\t坊";
    const RectF layout{0, 0, 300, 20};
    const struct {
        float firstOffset;
        std::vector<float> stops;
        float x[3];
    } cases[] = {
        // Stops past the last one follow at its distance.
        {0, {30}, {30, 60, 90}},
        {10, {30, 20}, {40, 60, 80}},
        // A stop a pixel away takes a tab a pixel further.
        {0, {13, 13}, {13, 26, 39}},
        // Without stops, every four ems.
        {0, {}, {48, 96, 144}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        GpStringFormat* format = Format(StringFormatFlagsNoWrap);
        ASSERT_EQ(GdipSetStringFormatTabStops(format, c.firstOffset,
                                              static_cast<INT>(c.stops.size()), c.stops.data()),
                  Ok);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(MeasureRange(text, layout, 2 + 2 * i, 1, format).X, 2 + c.x[i]) << i;
        // The ink goes with it.
        MakeCanvas(300, 20);
        ASSERT_EQ(Draw(text, layout, -1, format), Ok);
        const Ink ink = Read();
        if (c.x[0] > 14) {
            const Rect gap = ink.Crop(Rect{14, 0, static_cast<INT>(c.x[0]) - 12, 20}).Bounds();
            EXPECT_EQ(gap.Width, 0) << "ink between the first character and the first stop";
        }
    }
}

TEST_F(TextLayoutTest, VerticalTextStandsInColumns) {
    const float height = LineHeight();
    const char16_t* text = kSample;
    // 26 pixels of column after the padding: two ideographs to a column.
    const RectF layout{0, 0, 60, 4 + 26};
    const struct {
        const char* name;
        INT flags;
        float columnX[2];
    } cases[] = {
        {"left to right", StringFormatFlagsDirectionVertical, {0, height}},
        {"right to left",
         StringFormatFlagsDirectionVertical | StringFormatFlagsDirectionRightToLeft,
         {60 - height, 60 - 2 * height}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GpStringFormat* format = Format(c.flags);
        for (INT unit = 0; unit < 4; ++unit) {
            const RectF r = MeasureRange(text, layout, unit, 1, format);
            EXPECT_FLOAT_EQ(r.X, c.columnX[unit / 2]) << unit;
            EXPECT_FLOAT_EQ(r.Y, 2 + 12 * (unit % 2)) << unit;
            EXPECT_FLOAT_EQ(r.Width, height) << unit;
            EXPECT_FLOAT_EQ(r.Height, 12) << unit;
        }
        const Measured measured = Measure(text, layout, format);
        EXPECT_EQ(measured.lines, 2);
        EXPECT_FLOAT_EQ(measured.box.Width, 2 * height);
        EXPECT_FLOAT_EQ(measured.box.Height, 28);
        // The characters stand upright, one under the other: the first em of the column holds
        // the glyph as it is drawn alone, the next em the second glyph.
        MakeCanvas(60, 40);
        ASSERT_EQ(Draw(text, layout, -1, format), Ok);
        const Ink vertical = Read();
        const int left = static_cast<int>(c.columnX[0]);
        const Ink first = vertical.Crop(Rect{left, 0, 13, 14});
        MakeCanvas(60, 40);
        ASSERT_EQ(Draw(u"青", RectF{0, 0, 60, 40}, -1, Format(StringFormatFlagsNoWrap)), Ok);
        const Ink alone = Read();
        EXPECT_EQ(first.Crop(first.Bounds()), alone.Crop(alone.Bounds())) << Picture(vertical);
        const Rect second = vertical.Crop(Rect{left, 14, 13, 12}).Bounds();
        EXPECT_GT(second.Width, 6) << Picture(vertical);
        EXPECT_GT(second.Height, 6) << Picture(vertical);
    }
    // Latin letters lie on their side: taller than wide.
    MakeCanvas(40, 60);
    ASSERT_EQ(Draw(u"abcd", RectF{0, 0, 40, 60}, -1, Format(StringFormatFlagsDirectionVertical)),
              Ok);
    const Rect sideways = Read().Bounds();
    EXPECT_GT(sideways.Height, 18);
    EXPECT_LT(sideways.Width, 10);
}

// A hint that grid-fits reads hinted advances and one that does not reads the outlines' own: each
// measures the same whichever measured the face before it at that size.
TEST_F(TextLayoutTest, EachHintMeasuresTheSameWhicheverCameBefore) {
    GpFontFamily* sans = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"DejaVu Sans", nullptr, &sans), Ok);
    const char16_t* text = u"The quick brown fox jumps over the lazy dog";
    const RectF none{0, 0, 0, 0};
    GpFont* const original = font_;
    const TextRenderingHint hints[] = {TextRenderingHintAntiAlias,
                                       TextRenderingHintAntiAliasGridFit,
                                       TextRenderingHintSingleBitPerPixelGridFit};
    for (const REAL size : {11.0f, 13.0f, 17.0f}) {
        GpFont* font = nullptr;
        GpFont* other = nullptr;
        ASSERT_EQ(GdipCreateFont(sans, size, 0, UnitPixel, &font), Ok);
        ASSERT_EQ(GdipCreateFont(sans, size + 20, 0, UnitPixel, &other), Ok);
        // The hint's widths, with the face set to this size by a measurement under first.
        const auto widths = [&](TextRenderingHint first, TextRenderingHint hint) {
            font_ = other;
            MeasureRange(text, none, 0, 1);
            font_ = font;
            EXPECT_EQ(GdipSetTextRenderingHint(graphics_, first), Ok);
            MeasureRange(text, none, 0, 1);
            EXPECT_EQ(GdipSetTextRenderingHint(graphics_, hint), Ok);
            std::vector<float> each;
            for (INT u = 0; u < 10; ++u)
                each.push_back(MeasureRange(text, none, u, 1).Width);
            return each;
        };
        for (const TextRenderingHint hint : hints)
            for (const TextRenderingHint first : hints)
                EXPECT_EQ(widths(first, hint), widths(hint, hint))
                    << "size " << size << ", hint " << hint << " after " << first;
        font_ = original;
        ASSERT_EQ(GdipDeleteFont(font), Ok);
        ASSERT_EQ(GdipDeleteFont(other), Ok);
    }
    ASSERT_EQ(GdipDeleteFontFamily(sans), Ok);
}

TEST_F(TextLayoutTest, RightToLeftTextReadsFromTheRight) {
    GpFontFamily* sans = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"DejaVu Sans", nullptr, &sans), Ok);
    ASSERT_EQ(GdipDeleteFont(font_), Ok);
    ASSERT_EQ(GdipCreateFont(sans, 12, 0, UnitPixel, &font_), Ok);
    const RectF layout{0, 0, 100, 20};
    // A right-to-left paragraph is aligned to the right.
    GpStringFormat* rtl = Format(StringFormatFlagsNoWrap | StringFormatFlagsDirectionRightToLeft);
    const RectF whole = MeasureRange(u"abc", layout, 0, 3, rtl);
    EXPECT_FLOAT_EQ(whole.X + whole.Width, 100 - 2);
    // Hebrew reads right to left in any paragraph: its first letter stands right of its last.
    const char16_t* hebrew = u"ab \u05D0\u05D1\u05D2";
    for (GpStringFormat* format : {Format(StringFormatFlagsNoWrap), rtl}) {
        const RectF first = MeasureRange(hebrew, layout, 3, 1, format);
        const RectF last = MeasureRange(hebrew, layout, 5, 1, format);
        EXPECT_GT(first.X, last.X);
    }
    // A range across the two directions is two pieces of its line: "b א ב" of "ab אבג cd"
    // stand either side of ג.
    const char16_t* mixed = u"ab \u05D0\u05D1\u05D2 cd";
    CharacterRange range{1, 4};
    GpStringFormat* ltr = Format(StringFormatFlagsNoWrap);
    ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(ltr, 1, &range), Ok);
    GpRegion* region = nullptr;
    ASSERT_EQ(GdipCreateRegion(&region), Ok);
    ASSERT_EQ(GdipMeasureCharacterRanges(graphics_, mixed, -1, font_, layout, ltr, 1, &region), Ok);
    for (const auto& [unit, inside] : {std::pair{1, true}, {3, true}, {4, true}, {5, false}}) {
        const RectF r = MeasureRange(mixed, layout, unit, 1, ltr);
        BOOL visible = -1;
        ASSERT_EQ(GdipIsVisibleRegionPoint(region, r.X + r.Width / 2, r.Y + r.Height / 2, graphics_,
                                           &visible),
                  Ok);
        EXPECT_EQ(visible != FALSE, inside) << unit;
    }
    EXPECT_EQ(GdipDeleteRegion(region), Ok);
    EXPECT_EQ(GdipDeleteFontFamily(sans), Ok);
}

TEST_F(TextLayoutTest, PaddingAndTrailingSpacesWidenTheBox) {
    GpStringFormat* genericDefault = nullptr;
    GpStringFormat* typographic = nullptr;
    ASSERT_EQ(GdipStringFormatGetGenericDefault(&genericDefault), Ok);
    ASSERT_EQ(GdipStringFormatGetGenericTypographic(&typographic), Ok);
    const RectF none{5, 5, 0, 0};
    const struct {
        const char* name;
        GpStringFormat* format;
        float x;
        float width;
    } cases[] = {
        // A sixth of an em before and after, trailing spaces left out.
        {"generic default", genericDefault, 5, 24 + 4},
        {"measuring trailing spaces", Format(StringFormatFlagsMeasureTrailingSpaces), 5,
         24 + 12 + 4},
        {"typographic", typographic, 5, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Measured measured = Measure(u"青柚  ", none, c.format);
        EXPECT_FLOAT_EQ(measured.box.X, c.x);
        EXPECT_FLOAT_EQ(measured.box.Width, c.width);
    }
    EXPECT_FLOAT_EQ(MeasureRange(u"青柚", none, 0, 2, typographic).X, 5);
    EXPECT_FLOAT_EQ(MeasureRange(u"青柚", none, 0, 2, genericDefault).X, 7);
}

// Without NoFitBlackBox the ink that leans out of a slanted line counts to its width, so text
// aligned to the far side keeps its ink inside the rectangle.
TEST_F(TextLayoutTest, TheBlackBoxFitsUnlessTheFormatLetsItHang) {
    GpFont* italic = nullptr;
    ASSERT_EQ(GdipCreateFont(family_, 24, FontStyleItalic, UnitPixel, &italic), Ok);
    ASSERT_EQ(GdipDeleteFont(font_), Ok);
    font_ = italic;
    const RectF layout{0, 0, 150, 40};
    GpStringFormat* fit = Format(StringFormatFlagsNoWrap);
    GpStringFormat* hang = Format(StringFormatFlagsNoWrap | StringFormatFlagsNoFitBlackBox);
    for (GpStringFormat* format : {fit, hang})
        ASSERT_EQ(GdipSetStringFormatAlign(format, StringAlignmentFar), Ok);
    const float fitted = Measure(u"青柚H", layout, fit).box.Width;
    const float hanging = Measure(u"青柚H", layout, hang).box.Width;
    EXPECT_GT(fitted, hanging + 1);
    MakeCanvas(200, 40);
    ASSERT_EQ(Draw(u"青柚H", layout, -1, fit), Ok);
    const Rect inked = Read().Bounds();
    EXPECT_LE(inked.X + inked.Width, 150 - 2 + 1);
}

// Shaping keeps what a face's character map answers and follows the face from size to size: a
// text measured again after another size, with characters the face lacks (Hebrew, from another
// face) and one past the first plane, measures as it did the first time.
TEST_F(TextLayoutTest, MeasuringAgainAfterAnotherSizeGivesTheSameWidths) {
    const char16_t* text = u"青柚ab\u05D0\U00020000 ";
    const INT units = static_cast<INT>(std::char_traits<char16_t>::length(text));
    const RectF none{0, 0, 0, 0};
    auto widths = [&] {
        std::vector<float> each;
        for (INT u = 0; u < units; ++u)
            each.push_back(MeasureRange(text, none, u, 1).Width);
        each.push_back(MeasureRange(text, none, 0, units).Width);
        return each;
    };
    const std::vector<float> first = widths();
    for (std::size_t u = 0; u < first.size(); ++u)
        EXPECT_GT(first[u], 0) << "unit " << u;
    EXPECT_FLOAT_EQ(first[0], 12);

    GpFont* twelve = font_;
    GpFont* large = nullptr;
    ASSERT_EQ(GdipCreateFont(family_, 30, FontStyleRegular, UnitWorld, &large), Ok);
    font_ = large;
    const std::vector<float> atThirty = widths();
    EXPECT_FLOAT_EQ(atThirty[0], 30);
    EXPECT_FLOAT_EQ(atThirty[1], 30);
    font_ = twelve;
    EXPECT_EQ(widths(), first);
    ASSERT_EQ(GdipDeleteFont(large), Ok);
}

// Laying text out reuses its working memory from call to call: what one text, font and format
// leave behind must not show in the next. Each case measures the same run in whatever order the
// cases come, after texts longer and shorter, with and without hot-key prefixes, in other sizes
// and directions, and after a text long enough that its memory is let go.
TEST_F(TextLayoutTest, EachLayoutStandsAloneWhateverCameBefore) {
    std::u16string longText;
    while (longText.size() < 70000)
        longText += u"青柚工坊 charart 字符画, ";
    GpFont* large = nullptr;
    ASSERT_EQ(GdipCreateFont(family_, 30, FontStyleUnderline, UnitWorld, &large), Ok);
    GpStringFormat* prefixed = Format(0, StringTrimmingEllipsisWord);
    ASSERT_EQ(GdipSetStringFormatHotkeyPrefix(prefixed, HotkeyPrefixShow), Ok);
    const struct {
        const char* name;
        std::u16string text;
        GpFont* font;
        GpStringFormat* format;
        RectF layout;
    } cases[] = {
        {"wrapped paragraphs with prefixes and an ellipsis",
         u"&File &&Edit 青柚工坊字符画\r\nsecond paragraph, much longer than the rectangle is "
         u"wide\n\nafter an empty one",
         font_,
         prefixed,
         {0, 0, 90, 60}},
        {"short, no prefixes", u"青柚", font_, Format(StringFormatFlagsNoWrap), {0, 0, 0, 0}},
        {"right to left, larger",
         u"abc \u05D0\u05D1\u05D2 12",
         large,
         Format(StringFormatFlagsDirectionRightToLeft),
         {5, 5, 150, 80}},
        {"vertical",
         u"青柚 ab 工坊",
         font_,
         Format(StringFormatFlagsDirectionVertical),
         {0, 0, 40, 60}},
        {"long", longText, font_, Format(0), {0, 0, 600, 300}},
        {"one character", u"x", large, Format(0, StringTrimmingCharacter), {0, 0, 20, 20}},
    };
    struct Result {
        Measured measured;
        std::vector<RectF> ranges;
        bool operator==(const Result& other) const {
            const auto same = [](const RectF& a, const RectF& b) {
                return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
            };
            if (!same(measured.box, other.measured.box) ||
                measured.fitted != other.measured.fitted ||
                measured.lines != other.measured.lines || ranges.size() != other.ranges.size())
                return false;
            for (std::size_t i = 0; i < ranges.size(); ++i)
                if (!same(ranges[i], other.ranges[i]))
                    return false;
            return true;
        }
    };
    GpFont* const twelve = font_;
    const auto measure = [&](const auto& c) {
        font_ = c.font;
        Result result{Measure(c.text.c_str(), c.layout, c.format), {}};
        const INT size = static_cast<INT>(c.text.size());
        for (INT u = 0; u < std::min(size, 12); u += 3)
            result.ranges.push_back(
                MeasureRange(c.text.c_str(), c.layout, u, std::min(2, size - u), c.format));
        font_ = twelve;
        return result;
    };
    std::vector<Result> inOrder;
    for (const auto& c : cases)
        inOrder.push_back(measure(c));
    for (std::size_t i = std::size(cases); i-- > 0;) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_GT(inOrder[i].measured.lines, 0);
        EXPECT_TRUE(measure(cases[i]) == inOrder[i]);
        // And straight after the long text.
        Measure(cases[4].text.c_str(), cases[4].layout, cases[4].format);
        EXPECT_TRUE(measure(cases[i]) == inOrder[i]);
    }
    ASSERT_EQ(GdipDeleteFont(large), Ok);
}

// A run shaped before at the same size is found again rather than shaped: whatever came
// before, and whatever text stands around the same run, every character measures where it does
// when all is shaped afresh (a change of size forgets what was shaped).
TEST_F(TextLayoutTest, ARunFoundShapedMeasuresAsOneShapedAfresh) {
    GpFont* other = nullptr;
    ASSERT_EQ(GdipCreateFont(family_, 17, FontStyleRegular, UnitWorld, &other), Ok);
    const struct {
        const char* name;
        std::u16string text;
        GpStringFormat* format;
    } cases[] = {
        {"alone", u"\u05D0\u05D1 AV", Format(0)},
        {"the same runs among others", u"x \u05D0\u05D1 AVAV \u05D0\u05D1", Format(0)},
        {"right to left", u"\u05D0\u05D1 AV", Format(StringFormatFlagsDirectionRightToLeft)},
        {"vertical", u"\u05D0\u05D1 AV 青柚", Format(StringFormatFlagsDirectionVertical)},
        {"joined script", u"\u0633\u0644\u0627\u0645 \u0628", Format(0)},
        {"one letter of it", u"\u0628", Format(0)},
        {"marks", u"e\u0301a\u0308 青柚", Format(0)},
        // The same runs after the same ten units, at other places in the text.
        {"a later paragraph", u"0123456789ABCDEF\n\u05D0\u05D1 AV 青柚", Format(0)},
        {"that paragraph further on", u"Z0123456789ABCDEF\n\u05D0\u05D1 AV 青柚", Format(0)},
    };
    const RectF layout{0, 0, 300, 200};
    const auto ranges = [&](const std::u16string& text, GpStringFormat* format) {
        std::vector<RectF> found;
        for (INT u = 0; u < static_cast<INT>(text.size()); ++u)
            found.push_back(MeasureRange(text.c_str(), layout, u, 1, format));
        return found;
    };
    const auto afresh = [&](const std::u16string& text, GpStringFormat* format) {
        std::vector<RectF> found;
        for (INT u = 0; u < static_cast<INT>(text.size()); ++u) {
            GpFont* const twelve = font_;
            font_ = other;
            MeasureRange(u"x", layout, 0, 1, format);
            font_ = twelve;
            found.push_back(MeasureRange(text.c_str(), layout, u, 1, format));
        }
        return found;
    };
    std::vector<std::vector<RectF>> expected;
    for (const auto& c : cases)
        expected.push_back(afresh(c.text, c.format));
    // Found again in the same order and the other way round.
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const std::size_t i = round == 0 ? k : std::size(cases) - 1 - k;
            SCOPED_TRACE(testing::Message() << cases[i].name << ", round " << round);
            const std::vector<RectF> found = ranges(cases[i].text, cases[i].format);
            ASSERT_EQ(found.size(), expected[i].size());
            for (std::size_t u = 0; u < found.size(); ++u) {
                EXPECT_EQ(found[u].X, expected[i][u].X) << u;
                EXPECT_EQ(found[u].Y, expected[i][u].Y) << u;
                EXPECT_EQ(found[u].Width, expected[i][u].Width) << u;
                EXPECT_EQ(found[u].Height, expected[i][u].Height) << u;
            }
        }
    ASSERT_EQ(GdipDeleteFont(other), Ok);
}

}  // namespace
