// FreeType faces shared by every font: one per font file and face index, opened on first use and
// kept for the process (a face held in bytes, for as long as its bytes live). FreeType objects are
// not safe to use from two threads at once, so every use happens under FaceLock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <hb.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdiplus/coverage_p.h"
#include "platform/gdiplus/font_source_p.h"

namespace charart::gdiplus {

std::unique_lock<std::mutex> FaceLock();

// The FreeType library the faces live in; null when FreeType cannot start. FaceLock must be held.
FT_Library FaceLibrary();

// The face of file, or null when the file cannot be opened as a font. FaceLock must be held.
FT_Face OpenFace(const FaceFile& file);

// Sets a face to the pixel size text is laid out and drawn at; the face keeps it until another
// is set. FaceLock must be held.
void SetPixelSize(FT_Face face, double emPixels);

// The horizontal extent of a glyph's ink from its pen position, in pixels.
struct InkExtent {
    double left = 0;
    double right = 0;
    bool inked = false;
};
// The extent remembered for a glyph loaded with flags at the face's current size, and
// remembering one; a new size forgets them. FaceLock must be held.
std::optional<InkExtent> KnownInk(FT_Face face, unsigned glyph, FT_Int32 flags);
void RememberInk(FT_Face face, unsigned glyph, FT_Int32 flags, const InkExtent& ink);

// What decides a drawn glyph's pixels at a face's size: the glyph, how it is loaded (mode,
// slant, weight) and the 26.6 fraction of a pixel its outline is moved by.
struct DrawnGlyphKey {
    unsigned glyph = 0;
    int mode = 0;
    bool slant = false;
    bool embolden = false;
    long shiftX = 0;
    long shiftY = 0;

    bool operator==(const DrawnGlyphKey&) const = default;
};
// The glyph remembered as drawn upright with key at the face's current size, null when none is,
// and remembering one; a new size forgets them. Its coverage's corner is relative to the whole
// pixel of the glyph's pen position. The answer lasts until the next RememberDrawnGlyph or size.
// FaceLock must be held.
const Coverage* KnownDrawnGlyph(FT_Face face, const DrawnGlyphKey& key);
void RememberDrawnGlyph(FT_Face face, const DrawnGlyphKey& key, const Coverage& drawn);

// A run of text as HarfBuzz shaped it in a face at its current size: what decides the glyphs
// (the run's units with the context HarfBuzz reads around them, and the rest of RunShaping) and
// the glyphs and their positions.
struct RunShaping {
    int offset = 0;  // where the run starts in the units
    int length = 0;
    FT_Int32 loadFlags = 0;
    hb_direction_t direction = HB_DIRECTION_INVALID;

    bool operator==(const RunShaping&) const = default;
};
struct ShapedRunKey {
    std::u16string_view text;
    RunShaping shaping;

    uint64_t Hash() const;
};
struct ShapedRun {
    std::u16string text;
    RunShaping shaping;
    std::vector<hb_glyph_info_t> infos;
    std::vector<hb_glyph_position_t> positions;

    bool Matches(const ShapedRunKey& key) const {
        return shaping == key.shaping && text == key.text;
    }
};
// The run remembered as shaped with key at the face's current size, null when none is, and
// remembering one; a new size forgets them. The answer lasts until the next RememberShapedRun
// or size. Shaping the same short text again, as measuring and then drawing it does, costs a
// look-up. The same units may stand anywhere in another text, so a remembered run's clusters
// count from the start of key.text: RememberShapedRun is given infos whose clusters count from
// textStart and keeps them from key.text's start. FaceLock must be held.
const ShapedRun* KnownShapedRun(FT_Face face, const ShapedRunKey& key);
void RememberShapedRun(FT_Face face, const ShapedRunKey& key, const hb_glyph_info_t* infos,
                       const hb_glyph_position_t* positions, unsigned count,
                       uint32_t textStart);
// Runs longer than this many units are shaped afresh each time: their shaping costs far more
// than a look-up saves, and keeping them would cost much memory.
inline constexpr int kMaxRememberedRunUnits = 512;

// The HarfBuzz font over face, following the size SetPixelSize gave it, its glyphs loaded with
// loadFlags. FaceLock must be held.
hb_font_t* ShapingFont(FT_Face face, FT_Int32 loadFlags);

// A face's vertical metrics in design units, as the family metrics of GDI+ report them.
struct DesignMetrics {
    int emHeight = 0;
    int cellAscent = 0;
    int cellDescent = 0;
    int lineSpacing = 0;
    // Where underlines and strikeouts go, as the face says: the top of an underline below the
    // baseline, the bottom of a strikeout above it, and their thickness (0 when the face does
    // not say).
    int underlinePosition = 0;
    int underlineThickness = 0;
    int strikeoutPosition = 0;
    int strikeoutThickness = 0;
};
DesignMetrics MetricsOf(FT_Face face);

}  // namespace charart::gdiplus
