// Drawing and measuring one line of text on a graphics, as the rasterizer does for each
// conversion: 宋体 12 with the default hint, the four-character default text and a 160-character
// CJK line. The baseline renders the same characters from the same face with FreeType alone
// (load, render, no placement), the least any drawing of them can cost.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

std::u16string Line(int characters) {
    const std::u16string sample = u"青柚工坊字符画转换生成图片";
    std::u16string line;
    while (static_cast<int>(line.size()) < characters)
        line += sample;
    line.resize(characters);
    return line;
}

struct Session {
    Session() {
        GdiplusStartupInput input;
        GdiplusStartup(&token, &input, nullptr);
        GdipCreateFontFamilyFromName(u"宋体", nullptr, &family);
        GdipCreateFont(family, 12, FontStyleRegular, UnitWorld, &font);
        GdipCreateStringFormat(StringFormatFlagsNoWrap, 0, &format);
        GdipSetStringFormatTrimming(format, StringTrimmingNone);
        GdipCreateSolidFill(0xFF000000, &brush);
        GdipCreateBitmapFromScan0(2000, 1000, 0, PixelFormat32bppARGB, nullptr, &bitmap);
        GdipGetImageGraphicsContext(bitmap, &graphics);
    }
    ~Session() { GdiplusShutdown(token); }

    ULONG_PTR token = 0;
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;
    GpStringFormat* format = nullptr;
    GpSolidFill* brush = nullptr;
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
};

void BM_MeasureAndDraw(benchmark::State& state) {
    Session s;
    const std::u16string text = Line(static_cast<int>(state.range(0)));
    const RectF layout{0, 0, 2000, 1000};
    CharacterRange range{0, static_cast<INT>(text.size())};
    GdipSetStringFormatMeasurableCharacterRanges(s.format, 1, &range);
    for (auto _ : state) {
        GpRegion* region = nullptr;
        GdipCreateRegion(&region);
        GdipMeasureCharacterRanges(s.graphics, text.c_str(), -1, s.font, layout, s.format, 1,
                                   &region);
        RectF bounds{};
        GdipGetRegionBounds(region, s.graphics, &bounds);
        GdipDeleteRegion(region);
        bounds.Width += 2;
        if (GdipDrawString(s.graphics, text.c_str(), -1, s.font, &bounds, s.format, s.brush) !=
            Ok) {
            state.SkipWithError("drawing failed");
            return;
        }
    }
}
BENCHMARK(BM_MeasureAndDraw)->Arg(4)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeBaseline(benchmark::State& state) {
    const std::u16string text = Line(static_cast<int>(state.range(0)));
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    if (FT_New_Face(library, "/usr/share/fonts/truetype/arphic/uming.ttc", 0, &face) != 0) {
        state.SkipWithError("no Song face");
        FT_Done_FreeType(library);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 12);
    for (auto _ : state) {
        for (char16_t c : text) {
            FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeBaseline)->Arg(4)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
