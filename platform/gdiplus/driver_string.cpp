#include "platform/gdiplus/driver_string_p.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gdiplus/font_faces_p.h"
#include "platform/gdiplus/font_p.h"
#include "platform/win32/utf8.h"

namespace charart::gdiplus {

using namespace Gdiplus;

std::size_t PositionsNeeded(INT length, INT flags) {
    if (length <= 0)
        return 0;
    return (flags & DriverStringOptionsRealizedAdvance) ? 1 : static_cast<std::size_t>(length);
}

bool LayOutDriverString(const UINT16* text, INT length, const Font& font, const PointF* positions,
                        INT flags, double dpi, TextRenderingHint hint, TextLayout& layout,
                        RectF* box) {
    const StyledFace& styled = font.Face();
    FT_Face face = OpenFace(styled.face);
    if (!face)
        return false;
    layout = TextLayout{};
    layout.emPixels = font.EmPixels(dpi);
    layout.embolden = styled.embolden;
    layout.slant = styled.slant;
    layout.mode = ModeFor(hint, face, layout.emPixels, styled.slant);
    SetPixelSize(face, layout.emPixels);
    const bool vertical = flags & DriverStringOptionsVertical;
    hb_font_t* shaping =
        ShapingFont(face, LoadFlags(layout.mode) | (vertical ? FT_LOAD_VERTICAL_LAYOUT : 0));
    if (!shaping)
        return false;
    const DesignMetrics& design = font.Metrics();
    const double scale = layout.emPixels / design.emHeight;
    const double ascent = design.cellAscent * scale;
    const double descent = design.cellDescent * scale;
    layout.lineHeight = design.lineSpacing * scale;

    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    const bool grid = IsGridFit(layout.mode);
    double penX = positions[0].X, penY = positions[0].Y;
    for (INT i = 0; i < length; ++i) {
        const INT at = i;
        unsigned glyph = text[i];
        if (flags & DriverStringOptionsCmapLookup) {
            // A surrogate pair is one character at the first unit's position.
            const platform::DecodedChar ch = platform::DecodeUtf16(std::u16string_view(
                reinterpret_cast<const char16_t*>(text) + i, static_cast<std::size_t>(length - i)));
            glyph = FT_Get_Char_Index(face, ch.value);
            i += static_cast<INT>(ch.length) - 1;
        }
        if (!(flags & DriverStringOptionsRealizedAdvance)) {
            penX = positions[at].X;
            penY = positions[at].Y;
        }
        if (!std::isfinite(penX) || !std::isfinite(penY))
            continue;
        double advance = 0;
        double x = penX, y = penY;
        if (vertical) {
            hb_position_t originX = 0, originY = 0;
            hb_font_get_glyph_origin_for_direction(shaping, glyph, HB_DIRECTION_TTB, &originX,
                                                   &originY);
            advance = -hb_font_get_glyph_v_advance(shaping, glyph) / 64.0;
            x = penX - originX / 64.0;
            y = penY + originY / 64.0;
            left = std::min(left, penX - layout.emPixels / 2);
            right = std::max(right, penX + layout.emPixels / 2);
            top = std::min(top, penY);
            bottom = std::max(bottom, penY + advance);
        } else {
            advance = hb_font_get_glyph_h_advance(shaping, glyph) / 64.0;
            left = std::min(left, penX);
            right = std::max(right, penX + advance);
            top = std::min(top, penY - ascent);
            bottom = std::max(bottom, penY + descent);
        }
        if (grid)
            advance = std::round(advance);
        layout.glyphs.push_back(PlacedGlyph{face, glyph, x, y, Orientation::Horizontal});
        if (vertical)
            penY += advance;
        else
            penX += advance;
    }
    if (layout.glyphs.empty() || !(left <= right)) {
        *box = RectF{0, 0, 0, 0};
        return true;
    }
    *box = RectF{static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(right - left),
                 static_cast<REAL>(bottom - top)};
    return true;
}

}  // namespace charart::gdiplus
