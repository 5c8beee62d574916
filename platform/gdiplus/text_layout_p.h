// Text laid out in a rectangle as GDI+ lays it out: lines broken at line feeds (and, unless the
// format says NoWrap, where the rectangle's width ends), a padding of a sixth of an em before and
// after each line unless the format is typographic, lines as tall as the font's line spacing,
// alignment within the rectangle both ways, and glyphs shaped by HarfBuzz from the font's face,
// or from another installed face for the characters it lacks.
//
// Positions are in pixels of the surface (world units: no transform is applied). The layout
// works on FreeType faces, so it is made and used under FaceLock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string_view>
#include <vector>

#include "platform/gdiplus/gdiplus_enums.h"
#include "platform/gdiplus/gdiplus_types.h"

namespace charart::gdiplus {

class Font;

// How glyphs become pixels, from a graphics' TextRenderingHint and the font.
enum class GlyphMode {
    // The face's embedded bitmap strike for this pixel size, one bit per pixel.
    Strike,
    // Hinted outlines (or strikes), one bit per pixel, on whole pixels.
    MonoGridFit,
    // Unhinted outlines, one bit per pixel, at fractional positions.
    Mono,
    // Hinted outlines, grey levels, on whole pixels.
    GrayGridFit,
    // Unhinted outlines, grey levels, at fractional positions.
    Gray,
};
constexpr bool IsGridFit(GlyphMode mode) {
    return mode == GlyphMode::Strike || mode == GlyphMode::MonoGridFit ||
           mode == GlyphMode::GrayGridFit;
}
constexpr bool IsMono(GlyphMode mode) {
    return mode == GlyphMode::Strike || mode == GlyphMode::MonoGridFit || mode == GlyphMode::Mono;
}

// What the layout takes from a string format (a null format is the default one).
struct TextOptions {
    INT flags = 0;
    Gdiplus::StringAlignment alignment = Gdiplus::StringAlignmentNear;
    Gdiplus::StringAlignment lineAlignment = Gdiplus::StringAlignmentNear;
    Gdiplus::StringTrimming trimming = Gdiplus::StringTrimmingCharacter;
    Gdiplus::HotkeyPrefix hotkeyPrefix = Gdiplus::HotkeyPrefixNone;
    float firstTabOffset = 0;
    std::vector<float> tabStops;

    bool Has(Gdiplus::StringFormatFlags flag) const { return (flags & flag) != 0; }
    // The published typographic format (NoFitBlackBox, LineLimit and NoClip together) lays text
    // out without padding.
    bool IsTypographic() const;
};

struct PlacedGlyph {
    FT_Face face;
    unsigned glyph;
    // The pen position on the baseline.
    double x;
    double y;
};

struct TextLine {
    // The line box: from the pen start of its first cluster, as wide as its clusters (trailing
    // blanks left out unless the format measures them), one line spacing tall.
    double x = 0;
    double top = 0;
    double width = 0;
    double baseline = 0;
    // The code units of the caller's text on this line: [first, end).
    int first = 0;
    int end = 0;
};

struct TextLayout {
    GlyphMode mode = GlyphMode::Gray;
    // The pixel size the faces are set to.
    double emPixels = 0;
    double lineHeight = 0;
    double padding = 0;
    bool embolden = false;
    bool slant = false;
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    // Per code unit of the caller's text: the horizontal extent of its cluster and its line
    // (-1 for a unit not shown: a hot-key prefix, or a line beyond the rectangle).
    std::vector<double> unitLeft;
    std::vector<double> unitRight;
    std::vector<int> unitLine;
    // Filled rectangles: underline, strikeout, hot-key underlines.
    std::vector<Gdiplus::RectF> rules;
    // The rectangle that drawing keeps to, unless NoClip or it has no area.
    bool clipped = false;
    Gdiplus::RectF clip{};
    // Code units laid out (all but those of lines cut by LineLimit).
    int unitsFitted = 0;
};

GlyphMode ModeFor(Gdiplus::TextRenderingHint hint, FT_Face face, double emPixels, bool slant);

// Lays text out; FaceLock must be held. False when the font's face cannot be opened.
bool LayOutText(std::u16string_view text, const Font& font, const TextOptions& options,
                const Gdiplus::RectF& rect, double dpi, Gdiplus::TextRenderingHint hint,
                TextLayout& layout);

// The rectangles that the code units [first, first + length) of a laid-out text occupy: one per
// line that shows some of them.
std::vector<Gdiplus::RectF> RangeRects(const TextLayout& layout, int first, int length);

}  // namespace charart::gdiplus
