// Text laid out in a rectangle as GDI+ lays it out.
//
// Lines break at hard breaks (line feed, carriage return, line and paragraph separators) and,
// unless the format says NoWrap, where the rectangle's width ends: after spaces, between CJK
// characters, inside a word only when the word alone is wider than the line. Each line has a
// padding of a sixth of an em before and after it unless the format is typographic, is as tall
// as the font's line spacing, and is aligned in the rectangle both ways. Lines the rectangle
// cuts off are dropped (with LineLimit, lines it cuts too), and the last line shown takes the
// rest of its paragraph and is trimmed to fit, with an ellipsis where the format asks for one;
// a line that is too long without wrapping is trimmed the same way. Right-to-left scripts read
// right to left (bidi_p.h); with DirectionVertical the lines are columns, read left to right or,
// with DirectionRightToLeft, right to left, CJK characters upright and others turned a quarter
// clockwise. Glyphs are shaped by HarfBuzz from the font's face, and from another installed face
// for the characters it lacks (text_shaping_p.h).
//
// Everything is in layout space: the world coordinates of the layout rectangle, where a pixel of
// the font's em size is one unit. Rasterizing (text_raster_p.h) takes the layout to the device.
// The layout works on FreeType faces, so it is made and used under FaceLock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string_view>
#include <vector>

#include "platform/gdiplus/gdiplus_enums.h"
#include "platform/gdiplus/gdiplus_types.h"
#include "platform/gdiplus/text_shaping_p.h"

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
// The FreeType load flags of a mode: hinting, and whether embedded bitmaps may be used.
FT_Int32 LoadFlags(GlyphMode mode);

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
    // The pen position: on the baseline, or for an upright glyph of a vertical line the origin
    // its shaping gave it.
    double x;
    double y;
    Orientation orientation;
};

struct TextLine {
    // Along the line (x, or y in vertical text): where its content starts and how long it is
    // (trailing blanks left out unless the format measures them).
    double start = 0;
    double length = 0;
    // Across: the near edge of the line box (its top, or its left in vertical text); the box is
    // one line spacing thick.
    double top = 0;
};

// Where a code unit stands: its cluster's extent along its line, and its line (-1 for a unit not
// shown: a hot-key prefix, a unit trimmed away, or a line that is not shown).
struct UnitExtent {
    double start = 0;
    double end = 0;
    int line = -1;
};

struct TextLayout {
    bool vertical = false;
    GlyphMode mode = GlyphMode::Gray;
    // The pixel size the faces are set to.
    double emPixels = 0;
    double lineHeight = 0;
    double padding = 0;
    bool embolden = false;
    bool slant = false;
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    // Per code unit of the caller's text, where it stands.
    std::vector<UnitExtent> units;
    // Filled rectangles: underline, strikeout, hot-key underlines.
    std::vector<Gdiplus::RectF> rules;
    // The rectangle that drawing keeps to, unless NoClip or it has no area.
    bool clipped = false;
    Gdiplus::RectF clip{};
    // Code units up to the last one shown.
    int unitsFitted = 0;

    // The part of line from along position `from` to `to`, as a rectangle.
    Gdiplus::RectF LineRect(const TextLine& line, double from, double to) const;
    // The box of every line with its padding; all zero at the rectangle's corner for no lines.
    Gdiplus::RectF Extent(const Gdiplus::RectF& rect) const;
    // Back to a layout of nothing, keeping the memory of its glyphs, lines, units and rules.
    void Clear();
};

GlyphMode ModeFor(Gdiplus::TextRenderingHint hint, FT_Face face, double emPixels, bool slant);

// What a layout holds besides its lines, rules and fitted units: the glyphs that drawing needs,
// the extents of the code units that measuring ranges needs.
enum LayoutParts : unsigned {
    kLayoutGlyphs = 1,
    kLayoutUnits = 2,
    kLayoutAll = kLayoutGlyphs | kLayoutUnits,
};

// Lays text out; FaceLock must be held. False when the font's face cannot be opened. parts
// says what the layout is for: without kLayoutGlyphs it has no glyphs, without kLayoutUnits
// units is empty.
bool LayOutText(std::u16string_view text, const Font& font, const TextOptions& options,
                const Gdiplus::RectF& rect, double dpi, Gdiplus::TextRenderingHint hint,
                TextLayout& layout, unsigned parts = kLayoutAll);

// The rectangles that the code units [first, first + length) of a laid-out text occupy: on each
// line, one per visual run of them. The layout has its units (kLayoutUnits).
std::vector<Gdiplus::RectF> RangeRects(const TextLayout& layout, int first, int length);

}  // namespace charart::gdiplus
