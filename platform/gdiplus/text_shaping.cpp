#include "platform/gdiplus/text_shaping_p.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "platform/gdiplus/bidi_p.h"
#include "platform/gdiplus/font_faces_p.h"
#include "platform/gdiplus/kept_scratch_p.h"
#include "platform/gdiplus/line_breaking_p.h"
#include "platform/win32/utf8.h"

namespace charart::gdiplus {
namespace {

bool IsControl(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

// The character at unit i, a surrogate pair as one.
inline platform::DecodedChar CharAt(const std::u16string& units, std::size_t i) {
    return platform::DecodeUtf16(std::u16string_view(units.data() + i, units.size() - i));
}

struct Run {
    FT_Face face;
    int first;
    int end;
    uint8_t level;
    Orientation orientation;
};

Orientation OrientationOf(char32_t ch, const ShapingOptions& options) {
    if (!options.vertical)
        return Orientation::Horizontal;
    return StandsUpright(ch) ? Orientation::Upright : Orientation::Sideways;
}

bool IsMark(char32_t ch) {
    return hb_unicode_general_category(hb_unicode_funcs_get_default(), ch) ==
           HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
}

// Splits [first, end) into runs of one level and one orientation, all in the font's face; levels
// empty means all 0.
void ItemizeDirections(const std::u16string& units, int first, int end,
                       const std::vector<uint8_t>& levels, FT_Face primary,
                       const ShapingOptions& options, std::vector<Run>& runs) {
    runs.clear();
    if (levels.empty() && !options.vertical) {
        runs.push_back(Run{primary, first, end, 0, Orientation::Horizontal});
        return;
    }
    for (int i = first; i < end;) {
        const auto [ch, width, wellFormed] = CharAt(units, static_cast<std::size_t>(i));
        Orientation orientation = OrientationOf(ch, options);
        // A combining mark stays in its base's run.
        if (!runs.empty() && options.vertical && IsMark(ch))
            orientation = runs.back().orientation;
        const uint8_t level = levels.empty() ? 0 : levels[static_cast<std::size_t>(i - first)];
        if (runs.empty() || runs.back().level != level || runs.back().orientation != orientation)
            runs.push_back(Run{primary, i, i, level, orientation});
        runs.back().end = i + static_cast<int>(width);
        i += static_cast<int>(width);
    }
}

// Splits a run into runs of one face: the font's face wherever it has the character, another
// installed face where it has not.
std::vector<Run> ItemizeFaces(const std::u16string& units, const Run& run,
                              const FaceFile& primaryFile) {
    std::vector<Run> runs;
    FT_Face previous = run.face;
    for (int i = run.first; i < run.end;) {
        const auto [ch, width, wellFormed] = CharAt(units, static_cast<std::size_t>(i));
        FT_Face face = run.face;
        if (IsMark(ch) && FT_Get_Char_Index(previous, ch) != 0) {
            // A combining mark stays with its base where that face has it.
            face = previous;
        } else if (!IsControl(ch) && FT_Get_Char_Index(run.face, ch) == 0) {
            if (auto other = FallbackFace(ch, {primaryFile}))
                if (FT_Face opened = OpenFace(*other))
                    face = opened;
        }
        if (runs.empty() || runs.back().face != face)
            runs.push_back(Run{face, i, i, run.level, run.orientation});
        runs.back().end = i + static_cast<int>(width);
        previous = face;
        i += static_cast<int>(width);
    }
    return runs;
}

hb_direction_t DirectionOf(const Run& run) {
    if (run.orientation == Orientation::Upright)
        return HB_DIRECTION_TTB;
    return (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
}

// A shaped run's glyphs and their positions, one of each per glyph; a glyph's cluster is the
// unit of the text where it starts, less clusterShift (not 0 for a run found shaped, whose
// clusters count from where its key's units start).
struct RunGlyphs {
    std::span<const hb_glyph_info_t> infos;
    std::span<const hb_glyph_position_t> positions;
    uint32_t clusterShift = 0;

    std::size_t Cluster(const hb_glyph_info_t& info) const { return info.cluster + clusterShift; }
};

// What HarfBuzz reads of the text around a run: five characters on either side, which may be
// surrogate pairs.
constexpr int kContextUnits = 10;

ShapedRunKey KeyOf(const std::u16string& units, const Run& run, FT_Int32 loadFlags) {
    const int size = static_cast<int>(units.size());
    const int from = std::max(run.first - kContextUnits, 0);
    const int to = std::min(run.end + kContextUnits, size);
    return ShapedRunKey{
        std::u16string_view(units.data() + from, static_cast<std::size_t>(to - from)),
        RunShaping{run.first - from, run.end - run.first, loadFlags, DirectionOf(run)}};
}

// Shapes a run, or finds it shaped before at this size; nothing when its face cannot shape.
// What it answers lasts until the next run is shaped.
std::optional<RunGlyphs> ShapeRun(hb_buffer_t* buffer, const std::u16string& units, const Run& run,
                                  const ShapingOptions& options) {
    SetPixelSize(run.face, options.emPixels);
    const bool upright = run.orientation == Orientation::Upright;
    const FT_Int32 loadFlags = options.loadFlags | (upright ? FT_LOAD_VERTICAL_LAYOUT : 0);
    hb_font_t* font = ShapingFont(run.face, loadFlags);
    if (!font)
        return std::nullopt;
    const bool remembered = run.end - run.first <= kMaxRememberedRunUnits;
    const ShapedRunKey key = KeyOf(units, run, loadFlags);
    const auto textStart = static_cast<uint32_t>(run.first - key.shaping.offset);
    if (remembered)
        if (const ShapedRun* known = KnownShapedRun(run.face, key))
            return RunGlyphs{known->infos, known->positions, textStart};
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(units.data()),
                        static_cast<int>(units.size()), run.first, run.end - run.first);
    // Monotone clusters: the glyphs of a cluster come together, in the order they are drawn,
    // and the clusters in visual order.
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, key.shaping.direction);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    if (remembered)
        RememberShapedRun(run.face, key, infos, positions, count, textStart);
    return RunGlyphs{{infos, count}, {positions, count}};
}

// Whether the shaped run shows a character with the face's missing glyph.
bool LacksGlyphs(const RunGlyphs& shaped, const std::u16string& units) {
    for (const hb_glyph_info_t& info : shaped.infos) {
        if (info.codepoint != 0)
            continue;
        // Controls are single units.
        if (!IsControl(units[shaped.Cluster(info)]))
            return true;
    }
    return false;
}

// Where a cluster's glyphs start in ShapedText::glyphs and how many there are.
struct GlyphRange {
    std::size_t first;
    std::size_t count;
};

// Appends the clusters of a shaped run, in logical order, and their glyphs; glyphRange holds
// each cluster's glyphs.
void AppendClusters(const RunGlyphs& runGlyphs, const std::u16string& units, const Run& run,
                    ShapedText& shaped, std::vector<GlyphRange>& glyphRange) {
    std::vector<Cluster>& clusters = shaped.clusters;
    std::vector<ClusterGlyph>& glyphs = shaped.glyphs;
    const bool upright = run.orientation == Orientation::Upright;
    const std::size_t count = runGlyphs.infos.size();
    const hb_glyph_info_t* infos = runGlyphs.infos.data();
    const hb_glyph_position_t* positions = runGlyphs.positions.data();
    // At most one cluster and one glyph for each glyph of the run: written in place, then the
    // vectors are cut back to what was written.
    const std::size_t runStart = clusters.size();
    const std::size_t glyphStart = glyphs.size();
    clusters.resize(runStart + count);
    glyphRange.resize(runStart + count);
    glyphs.resize(glyphStart + count);
    Cluster* const made = clusters.data() + runStart;
    GlyphRange* const ranges = glyphRange.data() + runStart;
    ClusterGlyph* const out = glyphs.data() + glyphStart;
    std::size_t madeCount = 0, outCount = 0;
    for (std::size_t g = 0; g < count; ++g) {
        const int cluster = static_cast<int>(runGlyphs.Cluster(infos[g]));
        if (madeCount == 0 || made[madeCount - 1].first != cluster) {
            made[madeCount].first = cluster;
            made[madeCount].level = run.level;
            made[madeCount].orientation = run.orientation;
            ranges[madeCount] = GlyphRange{glyphStart + outCount, 0};
            ++madeCount;
        }
        Cluster& at = made[madeCount - 1];
        // Controls are single units.
        const char32_t ch = units[static_cast<std::size_t>(cluster)];
        const hb_glyph_position_t& p = positions[g];
        if (IsControl(ch)) {
            if (ch == U'\t')
                at.advance += (upright ? -p.y_advance : p.x_advance) / 64.0;
            continue;
        }
        ++ranges[madeCount - 1].count;
        if (upright)
            out[outCount++] = ClusterGlyph{run.face, infos[g].codepoint,
                                           at.advance - p.y_offset / 64.0, p.x_offset / 64.0};
        else
            out[outCount++] = ClusterGlyph{run.face, infos[g].codepoint,
                                           at.advance + p.x_offset / 64.0, -p.y_offset / 64.0};
        at.advance += (upright ? -p.y_advance : p.x_advance) / 64.0;
    }
    clusters.resize(runStart + madeCount);
    glyphRange.resize(runStart + madeCount);
    glyphs.resize(glyphStart + outCount);
    if (HB_DIRECTION_IS_BACKWARD(DirectionOf(run))) {
        std::reverse(clusters.begin() + static_cast<std::ptrdiff_t>(runStart), clusters.end());
        std::reverse(glyphRange.begin() + static_cast<std::ptrdiff_t>(runStart), glyphRange.end());
    }
}

// Scratch larger than this many units is let go after use rather than kept for the next text.
constexpr std::size_t kKeptScratch = 1 << 16;

}  // namespace

bool StandsUpright(char32_t ch) {
    return (ch >= 0x1100 && ch <= 0x11FF) || (ch >= 0x2E80 && ch <= 0xA4CF) ||
           (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFE10 && ch <= 0xFE1F) || (ch >= 0xFE30 && ch <= 0xFE4F) ||
           (ch >= 0xFF00 && ch <= 0xFF60) || (ch >= 0xFFE0 && ch <= 0xFFE6) ||
           (ch >= 0x20000 && ch <= 0x3FFFF);
}

void ShapeParagraph(const std::u16string& units, int first, int end, FT_Face primary,
                    const FaceFile& primaryFile, const ShapingOptions& options,
                    ShapedText& shaped) {
    shaped.clusters.clear();
    shaped.glyphs.clear();
    if (first >= end)
        return;
    const std::size_t length = static_cast<std::size_t>(end - first);
    shaped.clusters.reserve(length);
    shaped.glyphs.reserve(length);
    // One buffer and one scratch for every paragraph (FaceLock is held): their memory grows to
    // the longest and stays.
    static hb_buffer_t* const buffer = hb_buffer_create();
    static std::vector<GlyphRange> glyphRange;
    static std::vector<Run> runs;
    glyphRange.clear();
    glyphRange.reserve(length);
    const std::u16string_view paragraph(units.data() + first, length);
    // Text without right-to-left characters is all at level 0, and vertical text is read in one
    // direction; only the rest needs the bidirectional levels.
    std::vector<uint8_t> levels;
    if (!options.vertical && NeedsBidi(paragraph, options.rightToLeft))
        levels = BidiLevels(paragraph, options.rightToLeft);
    ItemizeDirections(units, first, end, levels, primary, options, runs);
    for (const Run& run : runs) {
        // Shaped in the font's face first; only a run that shows missing glyphs is looked at
        // character by character for faces that have them.
        const std::optional<RunGlyphs> whole = ShapeRun(buffer, units, run, options);
        if (!whole)
            continue;
        if (!options.fallback || !LacksGlyphs(*whole, units)) {
            AppendClusters(*whole, units, run, shaped, glyphRange);
            continue;
        }
        for (const Run& part : ItemizeFaces(units, run, primaryFile))
            if (const std::optional<RunGlyphs> glyphs = ShapeRun(buffer, units, part, options))
                AppendClusters(*glyphs, units, part, shaped, glyphRange);
    }
    std::vector<Cluster>& clusters = shaped.clusters;
    // The class of the first character of the cluster before.
    BreakClass before{};
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        Cluster& cluster = clusters[c];
        cluster.end = c + 1 < clusters.size() ? clusters[c + 1].first : end;
        cluster.glyphs = std::span<const ClusterGlyph>(shaped.glyphs.data() + glyphRange[c].first,
                                                       glyphRange[c].count);
        const char32_t ch = CharAt(units, static_cast<std::size_t>(cluster.first)).value;
        const BreakClass first = BreakClassOf(ch);
        cluster.tab = ch == U'\t';
        cluster.blank = IsHangingBlank(ch) || IsControl(ch);
        if (c > 0) {
            // The last character of the cluster before and the first of this one; the cluster
            // before is mostly that one character, whose class is known.
            int at = cluster.first - 1;
            if (at > clusters[c - 1].first && units[at] >= 0xDC00 && units[at] <= 0xDFFF)
                --at;
            const BreakClass last =
                at == clusters[c - 1].first
                    ? before
                    : BreakClassOf(CharAt(units, static_cast<std::size_t>(at)).value);
            cluster.breakBefore = MayBreakBetween(last, first);
        }
        before = first;
    }
    LetGoIfLarge(glyphRange, kKeptScratch);
    LetGoIfLarge(runs, kKeptScratch);
}

}  // namespace charart::gdiplus
