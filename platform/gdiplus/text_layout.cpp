#include "platform/gdiplus/text_layout_p.h"

#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/gdiplus/font_faces_p.h"
#include "platform/gdiplus/font_p.h"

namespace charart::gdiplus {

using namespace Gdiplus;

bool TextOptions::IsTypographic() const {
    constexpr INT kTypographic =
        StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip;
    return (flags & kTypographic) == kTypographic;
}

namespace {

// ---- the text as shown ----

// The text with hot-key prefixes taken out, and where each shown unit came from.
struct ShownText {
    std::u16string units;
    std::vector<int> origin;
    // Shown units that a Show prefix underlines.
    std::vector<int> underlined;
};

ShownText ShowText(std::u16string_view text, HotkeyPrefix prefix) {
    ShownText shown;
    shown.units.reserve(text.size());
    shown.origin.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (prefix != HotkeyPrefixNone && text[i] == u'&' && i + 1 < text.size()) {
            // "&&" shows one ampersand; "&x" shows x, underlined when prefixes are shown.
            ++i;
            if (text[i] != u'&' && prefix == HotkeyPrefixShow)
                shown.underlined.push_back(static_cast<int>(shown.units.size()));
        }
        shown.units += text[i];
        shown.origin.push_back(static_cast<int>(i));
    }
    return shown;
}

char32_t CodePointAt(const std::u16string& units, std::size_t i, int* width) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
        *width = 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
    }
    *width = 1;
    return unit;
}

bool IsControl(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

bool IsBlank(char32_t ch) {
    return ch == U' ' || ch == U'\t' || ch == 0x3000 || ch == 0xA0;
}

// Text in these scripts breaks between any two characters.
bool BreaksAnywhere(char32_t ch) {
    return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFF00 && ch <= 0xFFEF) ||
           (ch >= 0x20000 && ch <= 0x3FFFF);
}

// ---- glyph modes and faces ----

FT_Int32 LoadFlags(GlyphMode mode) {
    switch (mode) {
        case GlyphMode::Strike:
        case GlyphMode::MonoGridFit:
            return FT_LOAD_TARGET_MONO;
        case GlyphMode::Mono:
            return FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
        case GlyphMode::GrayGridFit:
            return FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;
        case GlyphMode::Gray:
            return FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    }
    return FT_LOAD_DEFAULT;
}

bool HasStrike(FT_Face face, double emPixels) {
    if (emPixels != std::floor(emPixels))
        return false;
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if ((face->available_sizes[i].y_ppem + 32) / 64 == static_cast<FT_Pos>(emPixels))
            return true;
    return false;
}

void SetPixelSize(FT_Face face, double emPixels) {
    const auto size = static_cast<FT_F26Dot6>(std::lround(emPixels * 64));
    FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(size, 1), 72, 72);
}

struct Run {
    FT_Face face;
    int first;
    int end;
};

// Splits [first, end) of the shown text into runs of one face each: the font's face wherever
// it has the character, another installed face where it has not.
std::vector<Run> Itemize(const std::u16string& units, int first, int end, FT_Face primary,
                         const FaceFile& primaryFile, bool fallback) {
    std::vector<Run> runs;
    FT_Face previous = primary;
    for (int i = first; i < end;) {
        int width = 1;
        const char32_t ch = CodePointAt(units, i, &width);
        FT_Face face = primary;
        const bool marks = hb_unicode_general_category(hb_unicode_funcs_get_default(), ch) ==
                           HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
        if (marks && FT_Get_Char_Index(previous, ch) != 0) {
            // A combining mark stays with its base where that face has it.
            face = previous;
        } else if (fallback && !IsControl(ch) && FT_Get_Char_Index(primary, ch) == 0) {
            if (auto other = FallbackFace(ch, {primaryFile}))
                if (FT_Face opened = OpenFace(*other))
                    face = opened;
        }
        if (runs.empty() || runs.back().face != face)
            runs.push_back(Run{face, i, i});
        runs.back().end = i + width;
        previous = face;
        i += width;
    }
    return runs;
}

// A shaped cluster: the code units [first, end) and the glyphs that show them.
struct Cluster {
    int first = 0;
    int end = 0;
    double advance = 0;
    bool blank = false;
    bool breakBefore = false;
    struct Glyph {
        FT_Face face;
        unsigned id;
        double dx;
        double dy;
    };
    std::vector<Glyph> glyphs;
};

// Shapes one paragraph (a line of the text between line feeds) into clusters in logical order.
std::vector<Cluster> ShapeParagraph(const std::u16string& units, int first, int end,
                                    FT_Face primary, const FaceFile& primaryFile,
                                    const TextLayout& layout, const TextOptions& options) {
    std::vector<Cluster> clusters;
    if (first >= end)
        return clusters;
    const FT_Int32 flags = LoadFlags(layout.mode);
    hb_buffer_t* buffer = hb_buffer_create();
    for (const Run& run : Itemize(units, first, end, primary, primaryFile,
                                  !options.Has(StringFormatFlagsNoFontFallback))) {
        SetPixelSize(run.face, layout.emPixels);
        hb_font_t* font = ShapingFont(run.face);
        if (!font)
            continue;
        hb_ft_font_set_load_flags(font, flags);
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(units.data()),
                            static_cast<int>(units.size()), run.first, run.end - run.first);
        hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_guess_segment_properties(buffer);
        hb_buffer_set_direction(buffer, options.Has(StringFormatFlagsDirectionRightToLeft)
                                            ? HB_DIRECTION_RTL
                                            : HB_DIRECTION_LTR);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        // Glyphs come in visual order; clusters are kept in logical order, which for the
        // left-to-right text drawn here is the same.
        const std::size_t runStart = clusters.size();
        // Glyphs of one cluster come together; a cluster met again (a mark reordered by the
        // shaper) is found through the index.
        std::unordered_map<int, std::size_t> index;
        for (unsigned g = 0; g < count; ++g) {
            const int cluster = static_cast<int>(infos[g].cluster);
            Cluster* at = nullptr;
            if (clusters.size() > runStart && clusters.back().first == cluster) {
                at = &clusters.back();
            } else if (auto known = index.find(cluster); known != index.end()) {
                at = &clusters[known->second];
            } else {
                index.emplace(cluster, clusters.size());
                clusters.push_back(Cluster{});
                at = &clusters.back();
                at->first = cluster;
            }
            int width = 1;
            const char32_t ch = CodePointAt(units, cluster, &width);
            if (!IsControl(ch))
                at->glyphs.push_back(Cluster::Glyph{run.face, infos[g].codepoint,
                                                    at->advance + positions[g].x_offset / 64.0,
                                                    -positions[g].y_offset / 64.0});
            if (!IsControl(ch) || ch == U'\t')
                at->advance += positions[g].x_advance / 64.0;
        }
        std::sort(clusters.begin() + runStart, clusters.end(),
                  [](const Cluster& a, const Cluster& b) { return a.first < b.first; });
    }
    hb_buffer_destroy(buffer);
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        clusters[c].end = c + 1 < clusters.size() ? clusters[c + 1].first : end;
        int width = 1;
        const char32_t ch = CodePointAt(units, clusters[c].first, &width);
        clusters[c].blank = IsBlank(ch) || IsControl(ch);
        if (c > 0) {
            int prevWidth = 1;
            const char32_t prev = CodePointAt(units, clusters[c - 1].first, &prevWidth);
            clusters[c].breakBefore =
                (IsBlank(prev) && !clusters[c].blank) || BreaksAnywhere(ch) || BreaksAnywhere(prev);
        }
    }
    return clusters;
}

double TabAdvance(const TextOptions& options, double x, double emPixels) {
    double stop = options.firstTabOffset;
    for (float step : options.tabStops) {
        stop += step;
        if (stop > x)
            return stop - x;
    }
    // Without stops (or past the last one) a tab advances to the next multiple of four ems.
    const double every = 4 * emPixels;
    return every - std::fmod(x, every);
}

struct Metrics {
    double ascent;
    double lineHeight;
    double underlinePosition;
    double underlineThickness;
    double strikeoutPosition;
    double strikeoutThickness;
};

Metrics LineMetrics(FT_Face face, const Font& font, double emPixels) {
    const DesignMetrics& design = font.Metrics();
    const double scale = emPixels / design.emHeight;
    Metrics m{};
    m.ascent = design.cellAscent * scale;
    m.lineHeight = design.lineSpacing * scale;
    m.underlinePosition = -face->underline_position * scale;
    m.underlineThickness = std::max(face->underline_thickness * scale, 1.0);
    if (face->underline_thickness == 0) {
        m.underlinePosition = emPixels / 10;
        m.underlineThickness = std::max(emPixels / 20, 1.0);
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        m.strikeoutPosition = os2->yStrikeoutPosition * scale;
        m.strikeoutThickness = std::max(os2->yStrikeoutSize * scale, 1.0);
    } else {
        m.strikeoutPosition = emPixels * 0.3;
        m.strikeoutThickness = m.underlineThickness;
    }
    return m;
}

}  // namespace

GlyphMode ModeFor(TextRenderingHint hint, FT_Face face, double emPixels, bool slant) {
    switch (hint) {
        case TextRenderingHintSingleBitPerPixelGridFit:
            return GlyphMode::MonoGridFit;
        case TextRenderingHintSingleBitPerPixel:
            return GlyphMode::Mono;
        case TextRenderingHintAntiAliasGridFit:
        case TextRenderingHintClearTypeGridFit:
            return GlyphMode::GrayGridFit;
        case TextRenderingHintAntiAlias:
            return GlyphMode::Gray;
        case TextRenderingHintSystemDefault:
            break;
    }
    // The system's choice: a face's own bitmaps where it has them for this size (a slanted
    // bitmap would lose them anyway), smooth hinted outlines elsewhere.
    return !slant && HasStrike(face, emPixels) ? GlyphMode::Strike : GlyphMode::GrayGridFit;
}

bool LayOutText(std::u16string_view text, const Font& font, const TextOptions& options,
                const RectF& rect, double dpi, TextRenderingHint hint, TextLayout& layout) {
    const StyledFace& styled = font.Face();
    FT_Face primary = OpenFace(styled.face);
    if (!primary)
        return false;
    layout = TextLayout{};
    layout.emPixels = font.EmPixels(dpi);
    layout.embolden = styled.embolden;
    layout.slant = styled.slant;
    layout.mode = ModeFor(hint, primary, layout.emPixels, styled.slant);
    layout.padding = options.IsTypographic() ? 0.0 : layout.emPixels / 6.0;
    SetPixelSize(primary, layout.emPixels);
    const Metrics metrics = LineMetrics(primary, font, layout.emPixels);
    layout.lineHeight = metrics.lineHeight;
    const bool grid = IsGridFit(layout.mode);

    layout.unitLeft.assign(text.size(), 0);
    layout.unitRight.assign(text.size(), 0);
    layout.unitLine.assign(text.size(), -1);

    const ShownText shown = ShowText(text, options.hotkeyPrefix);
    const std::u16string& units = shown.units;
    const bool wrap = !options.Has(StringFormatFlagsNoWrap) && rect.Width > 0;
    const double available = std::max(rect.Width - 2 * layout.padding, 0.0);

    // Lines of clusters, each cluster placed at x relative to its line's start.
    struct Line {
        std::vector<Cluster> clusters;
        std::vector<double> x;
        int first;
        int end;
        double width;
    };
    std::vector<Line> lines;
    int paragraph = 0;
    while (paragraph <= static_cast<int>(units.size())) {
        int stop = paragraph;
        while (stop < static_cast<int>(units.size()) && units[stop] != u'\n')
            ++stop;
        // A line feed, and the carriage return before it, end the line they stand on.
        const int next = stop + 1;
        std::vector<Cluster> clusters =
            ShapeParagraph(units, paragraph, std::min<int>(next, units.size()), primary,
                           styled.face, layout, options);
        Line line{{}, {}, paragraph, paragraph, 0};
        double x = 0;
        auto finish = [&](Line& done) {
            // Trailing blanks take no room unless the format measures them.
            double width = 0;
            for (std::size_t c = 0; c < done.clusters.size(); ++c)
                if (!done.clusters[c].blank || options.Has(StringFormatFlagsMeasureTrailingSpaces))
                    width = done.x[c] + done.clusters[c].advance;
            done.width = width;
            lines.push_back(std::move(done));
        };
        for (Cluster& cluster : clusters) {
            int width = 1;
            if (CodePointAt(units, cluster.first, &width) == U'\t')
                cluster.advance = TabAdvance(options, x, layout.emPixels);
            if (wrap && !line.clusters.empty() && !cluster.blank &&
                x + cluster.advance > available + 1e-3) {
                // Back to the last place this line may break, or break here when it has none.
                std::size_t cut = line.clusters.size();
                for (std::size_t c = line.clusters.size(); c-- > 1;)
                    if (line.clusters[c].breakBefore) {
                        cut = c;
                        break;
                    }
                if (!cluster.breakBefore && cut < line.clusters.size()) {
                    Line rest{{}, {}, line.clusters[cut].first, 0, 0};
                    rest.clusters.assign(line.clusters.begin() + cut, line.clusters.end());
                    line.clusters.resize(cut);
                    line.x.resize(cut);
                    line.end = rest.first;
                    finish(line);
                    line = std::move(rest);
                    x = 0;
                    for (const Cluster& moved : line.clusters) {
                        line.x.push_back(x);
                        x += moved.advance;
                    }
                } else {
                    line.end = cluster.first;
                    finish(line);
                    line = Line{{}, {}, cluster.first, cluster.first, 0};
                    x = 0;
                }
            }
            if (grid)
                cluster.advance = std::round(cluster.advance);
            line.x.push_back(x);
            x += cluster.advance;
            line.clusters.push_back(std::move(cluster));
        }
        line.end = std::min<int>(next, units.size());
        finish(line);
        if (next > static_cast<int>(units.size()))
            break;
        paragraph = next;
    }
    // An empty text has no line to show.
    if (units.empty())
        lines.clear();

    // Which lines the rectangle shows: with LineLimit only whole ones.
    std::size_t shownLines = lines.size();
    if (rect.Height > 0 && options.Has(StringFormatFlagsLineLimit)) {
        const auto whole =
            static_cast<std::size_t>(std::floor((rect.Height + 1e-3) / layout.lineHeight));
        shownLines = std::min(shownLines, std::max<std::size_t>(whole, 1));
    } else if (rect.Height > 0 && options.lineAlignment == StringAlignmentNear) {
        // Otherwise the last line shown may be cut by the rectangle's bottom; lines below it
        // are not laid out.
        const double reach = std::ceil(rect.Height / layout.lineHeight - 1e-6);
        if (reach < static_cast<double>(shownLines))
            shownLines = std::max<std::size_t>(static_cast<std::size_t>(reach), 1);
    }
    lines.resize(shownLines);

    // Trimming cuts what a line cannot show of itself when it does not fit.
    if (options.trimming != StringTrimmingNone && rect.Width > 0) {
        const bool byWord = options.trimming == StringTrimmingWord ||
                            options.trimming == StringTrimmingEllipsisWord;
        for (Line& line : lines) {
            if (line.width <= available + 1e-3)
                continue;
            std::size_t keep = 0;
            while (keep < line.clusters.size() &&
                   line.x[keep] + line.clusters[keep].advance <= available + 1e-3)
                ++keep;
            if (byWord)
                while (keep > 0 && keep < line.clusters.size() && !line.clusters[keep].breakBefore)
                    --keep;
            line.clusters.resize(keep);
            line.x.resize(keep);
            line.end = keep < line.clusters.size() ? line.clusters[keep].first : line.end;
            double width = 0;
            for (std::size_t c = 0; c < keep; ++c)
                if (!line.clusters[c].blank)
                    width = line.x[c] + line.clusters[c].advance;
            line.width = width;
        }
    }

    // Place the block and each line in the rectangle.
    const double blockHeight = layout.lineHeight * static_cast<double>(lines.size());
    double top = rect.Y;
    if (rect.Height > 0 && options.lineAlignment == StringAlignmentCenter)
        top = rect.Y + (rect.Height - blockHeight) / 2;
    else if (rect.Height > 0 && options.lineAlignment == StringAlignmentFar)
        top = rect.Y + rect.Height - blockHeight;
    StringAlignment alignment = options.alignment;
    if (options.Has(StringFormatFlagsDirectionRightToLeft) && alignment != StringAlignmentCenter)
        alignment = alignment == StringAlignmentNear ? StringAlignmentFar : StringAlignmentNear;

    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        TextLine placed;
        placed.first = line.first;
        placed.end = line.end;
        placed.width = line.width;
        placed.top = top + layout.lineHeight * static_cast<double>(l);
        placed.x = rect.X + layout.padding;
        if (rect.Width > 0 && alignment == StringAlignmentCenter)
            placed.x = rect.X + (rect.Width - line.width) / 2;
        else if (rect.Width > 0 && alignment == StringAlignmentFar)
            placed.x = rect.X + rect.Width - layout.padding - line.width;
        else if (rect.Width <= 0 && alignment == StringAlignmentCenter)
            placed.x = rect.X - line.width / 2;
        else if (rect.Width <= 0 && alignment == StringAlignmentFar)
            placed.x = rect.X - layout.padding - line.width;
        placed.baseline = placed.top + metrics.ascent;
        if (grid) {
            placed.x = std::round(placed.x);
            placed.baseline = std::round(placed.baseline);
        }
        for (std::size_t c = 0; c < line.clusters.size(); ++c) {
            const Cluster& cluster = line.clusters[c];
            const double left = placed.x + line.x[c];
            for (const Cluster::Glyph& glyph : cluster.glyphs)
                layout.glyphs.push_back(
                    PlacedGlyph{glyph.face, glyph.id, left + glyph.dx, placed.baseline + glyph.dy});
            for (int u = cluster.first; u < cluster.end; ++u) {
                const int origin = shown.origin[u];
                layout.unitLeft[origin] = left;
                layout.unitRight[origin] = left + cluster.advance;
                layout.unitLine[origin] = static_cast<int>(l);
            }
            if (std::find(shown.underlined.begin(), shown.underlined.end(), cluster.first) !=
                shown.underlined.end())
                layout.rules.push_back(
                    RectF{static_cast<REAL>(left),
                          static_cast<REAL>(placed.baseline + metrics.underlinePosition),
                          static_cast<REAL>(cluster.advance),
                          static_cast<REAL>(metrics.underlineThickness)});
        }
        auto rule = [&](double offset, double thickness) {
            layout.rules.push_back(
                RectF{static_cast<REAL>(placed.x), static_cast<REAL>(placed.baseline + offset),
                      static_cast<REAL>(line.width), static_cast<REAL>(thickness)});
        };
        if (font.Style() & FontStyleUnderline)
            rule(metrics.underlinePosition, metrics.underlineThickness);
        if (font.Style() & FontStyleStrikeout)
            rule(-metrics.strikeoutPosition, metrics.strikeoutThickness);
        layout.unitsFitted = shown.origin.empty() || line.end <= 0 ? layout.unitsFitted
                                                                   : shown.origin[line.end - 1] + 1;
        layout.lines.push_back(placed);
    }
    if (grid)
        for (RectF& r : layout.rules) {
            const double y = std::round(r.Y);
            r.Height = static_cast<REAL>(std::max(std::round(static_cast<double>(r.Height)), 1.0));
            r.Y = static_cast<REAL>(y);
        }

    layout.clipped = !options.Has(StringFormatFlagsNoClip) && rect.Width > 0 && rect.Height > 0;
    layout.clip = rect;
    return true;
}

std::vector<RectF> RangeRects(const TextLayout& layout, int first, int length) {
    std::vector<RectF> rects;
    const int end = std::min<int>(first + length, static_cast<int>(layout.unitLine.size()));
    // The extent of the range on every line, in one pass over its units.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, double>> extents(layout.lines.size(), {kNone, -kNone});
    for (int u = std::max(first, 0); u < end; ++u) {
        const int line = layout.unitLine[u];
        if (line < 0)
            continue;
        extents[line].first = std::min(extents[line].first, layout.unitLeft[u]);
        extents[line].second = std::max(extents[line].second, layout.unitRight[u]);
    }
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        const auto [left, right] = extents[l];
        if (left > right)
            continue;
        const TextLine& line = layout.lines[l];
        rects.push_back(RectF{static_cast<REAL>(left), static_cast<REAL>(line.top),
                              static_cast<REAL>(right - left),
                              static_cast<REAL>(layout.lineHeight)});
    }
    return rects;
}

}  // namespace charart::gdiplus
