// A paragraph of text shaped into clusters: runs of one face, one direction and (in vertical
// lines) one orientation, each shaped by HarfBuzz; the characters a face lacks from another
// installed face. Clusters stay in logical order with their advances along the line, so lines
// can be broken and trimmed before they are put in visual order. FaceLock must be held.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdiplus/font_source_p.h"

namespace charart::gdiplus {

// How a glyph stands in its line.
enum class Orientation : uint8_t {
    // Upright in a horizontal line, pen on the baseline.
    Horizontal,
    // Upright in a vertical line (CJK text), pen on the column's centre line at the top of the
    // glyph's em box.
    Upright,
    // Turned a quarter clockwise in a vertical line (other scripts), pen on the turned baseline.
    Sideways,
};

struct ClusterGlyph {
    FT_Face face;
    unsigned id;
    // From the cluster's start along the line, and from the line's reference across it (the
    // baseline, or for upright glyphs the column's centre line), in pixels; across grows
    // downwards in horizontal lines and rightwards in vertical ones.
    double along;
    double across;
};

struct Cluster {
    // The code units [first, end) of the shaped text.
    int first = 0;
    int end = 0;
    double advance = 0;
    uint8_t level = 0;
    Orientation orientation = Orientation::Horizontal;
    // A blank hangs past the end of its line; a tab's advance depends on where it stands.
    bool blank = false;
    bool tab = false;
    // A line may break before this cluster.
    bool breakBefore = false;
    // Its glyphs, in the ShapedText it belongs to.
    std::span<const ClusterGlyph> glyphs;
};

// Clusters and the glyphs they show. The clusters point into the glyphs: moving a ShapedText
// keeps them valid, copying one does not.
struct ShapedText {
    std::vector<Cluster> clusters;
    std::vector<ClusterGlyph> glyphs;

    ShapedText() = default;
    ShapedText(ShapedText&&) = default;
    ShapedText& operator=(ShapedText&&) = default;
    ShapedText(const ShapedText&) = delete;
    ShapedText& operator=(const ShapedText&) = delete;
};

struct ShapingOptions {
    double emPixels = 0;
    FT_Int32 loadFlags = 0;
    bool fallback = true;
    bool vertical = false;
    bool rightToLeft = false;
};

// Shapes units [first, end) (no hard break inside) into clusters in logical order, in place of
// what shaped held: its memory is used again.
void ShapeParagraph(const std::u16string& units, int first, int end, FT_Face primary,
                    const FaceFile& primaryFile, const ShapingOptions& options, ShapedText& shaped);

// Whether ch stands upright in a vertical line: the CJK scripts and their punctuation.
bool StandsUpright(char32_t ch);

}  // namespace charart::gdiplus
