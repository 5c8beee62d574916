#include "platform/gdiplus/text_layout_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <tuple>

#include "platform/gdiplus/bidi_p.h"
#include "platform/gdiplus/font_faces_p.h"
#include "platform/gdiplus/font_p.h"
#include "platform/gdiplus/line_breaking_p.h"
#include "platform/gdiplus/text_raster_p.h"
#include "platform/gdiplus/text_trimming_p.h"

namespace charart::gdiplus {

using namespace Gdiplus;

bool TextOptions::IsTypographic() const {
    constexpr INT kTypographic =
        StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip;
    return (flags & kTypographic) == kTypographic;
}

FT_Int32 LoadFlags(GlyphMode mode) {
    switch (mode) {
        case GlyphMode::Strike:
        case GlyphMode::MonoGridFit:
            return FT_LOAD_TARGET_MONO;
        case GlyphMode::Mono:
            return FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO;
        case GlyphMode::GrayGridFit:
            return FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;
        case GlyphMode::Gray:
            return FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    }
    return FT_LOAD_DEFAULT;
}

RectF TextLayout::LineRect(const TextLine& line, double from, double to) const {
    if (vertical)
        return RectF{static_cast<REAL>(line.top), static_cast<REAL>(from),
                     static_cast<REAL>(lineHeight), static_cast<REAL>(to - from)};
    return RectF{static_cast<REAL>(from), static_cast<REAL>(line.top), static_cast<REAL>(to - from),
                 static_cast<REAL>(lineHeight)};
}

void TextLayout::Clear() {
    std::vector<PlacedGlyph> keptGlyphs = std::move(glyphs);
    std::vector<TextLine> keptLines = std::move(lines);
    std::vector<UnitExtent> keptUnits = std::move(units);
    std::vector<RectF> keptRules = std::move(rules);
    *this = TextLayout{};
    glyphs = std::move(keptGlyphs);
    lines = std::move(keptLines);
    units = std::move(keptUnits);
    rules = std::move(keptRules);
    glyphs.clear();
    lines.clear();
    units.clear();
    rules.clear();
}

RectF TextLayout::Extent(const RectF& rect) const {
    if (lines.empty())
        return RectF{rect.X, rect.Y, 0, 0};
    double from = lines.front().start, to = from;
    double near = lines.front().top, far = near;
    for (const TextLine& line : lines) {
        from = std::min(from, line.start);
        to = std::max(to, line.start + line.length);
        near = std::min(near, line.top);
        far = std::max(far, line.top + lineHeight);
    }
    const TextLine box{from - padding, to - from + 2 * padding, near};
    RectF extent = LineRect(box, box.start, box.start + box.length);
    if (vertical)
        extent.Width = static_cast<REAL>(far - near);
    else
        extent.Height = static_cast<REAL>(far - near);
    return extent;
}

namespace {

// Room for rounding: a line that ends exactly at the edge fits.
constexpr double kSlack = 1e-3;

// std::round without a call into the maths library: grid fitting rounds every cluster's advance.
inline double RoundHalfAway(double x) {
    constexpr double kWhole = 4503599627370496.0;  // 2^52: every double beyond is whole
    if (!(std::fabs(x) < kWhole))
        return std::round(x);
    const double whole = static_cast<double>(static_cast<long long>(x));
    const double part = x - whole;
    return part >= 0.5 ? whole + 1 : part <= -0.5 ? whole - 1 : whole;
}

// ---- the text as shown ----

// The text with hot-key prefixes taken out, and where each shown unit came from.
struct ShownText {
    std::u16string units;
    // Both empty when no prefix is taken out: each unit is its own origin, none underlined.
    std::vector<int> origin;
    // Shown units that a Show prefix underlines.
    std::vector<bool> underlined;

    std::size_t Origin(int unit) const {
        return origin.empty() ? static_cast<std::size_t>(unit)
                              : static_cast<std::size_t>(origin[static_cast<std::size_t>(unit)]);
    }
    bool Underlined(int unit) const {
        return !underlined.empty() && underlined[static_cast<std::size_t>(unit)];
    }
    // The units of the caller's text that the shown units stand for.
    std::size_t SourceSize() const {
        return origin.empty() ? units.size() : static_cast<std::size_t>(origin.back()) + 1;
    }
};

// Fills shown with text as shown, using its memory again.
void ShowText(std::u16string_view text, HotkeyPrefix prefix, ShownText& shown) {
    shown.origin.clear();
    shown.underlined.clear();
    if (prefix == HotkeyPrefixNone) {
        shown.units.assign(text);
        return;
    }
    shown.units.clear();
    shown.units.reserve(text.size());
    shown.origin.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool underline = false;
        if (prefix != HotkeyPrefixNone && text[i] == u'&' && i + 1 < text.size()) {
            // "&&" shows one ampersand; "&x" shows x, underlined when prefixes are shown.
            ++i;
            underline = text[i] != u'&' && prefix == HotkeyPrefixShow;
        }
        shown.units += text[i];
        shown.origin.push_back(static_cast<int>(i));
        shown.underlined.push_back(underline);
    }
}

// ---- glyph modes ----

bool HasStrike(FT_Face face, double emPixels) {
    if (emPixels != std::floor(emPixels))
        return false;
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if ((face->available_sizes[i].y_ppem + 32) / 64 == static_cast<FT_Pos>(emPixels))
            return true;
    return false;
}

struct Metrics {
    double ascent;
    double descent;
    double lineHeight;
    double underlinePosition;
    double underlineThickness;
    double strikeoutPosition;
    double strikeoutThickness;
};

Metrics LineMetrics(const Font& font, double emPixels) {
    const DesignMetrics& design = font.Metrics();
    const double scale = emPixels / design.emHeight;
    Metrics m{};
    m.ascent = design.cellAscent * scale;
    m.descent = design.cellDescent * scale;
    m.lineHeight = design.lineSpacing * scale;
    m.underlinePosition = design.underlinePosition * scale;
    m.underlineThickness = std::max(design.underlineThickness * scale, 1.0);
    if (design.underlineThickness == 0) {
        m.underlinePosition = emPixels / 10;
        m.underlineThickness = std::max(emPixels / 20, 1.0);
    }
    if (design.strikeoutThickness > 0) {
        m.strikeoutPosition = design.strikeoutPosition * scale;
        m.strikeoutThickness = std::max(design.strikeoutThickness * scale, 1.0);
    } else {
        m.strikeoutPosition = emPixels * 0.3;
        m.strikeoutThickness = m.underlineThickness;
    }
    return m;
}

// ---- lines ----

double TabAdvance(const TextOptions& options, double x, double emPixels) {
    double stop = options.firstTabOffset;
    float last = 0;
    for (float step : options.tabStops) {
        stop += step;
        last = step;
        if (stop > x + kSlack)
            return stop - x;
    }
    // Past the last stop, stops follow at the last stop's distance; without any, every four ems.
    const double every = last > 0 ? last : 4 * emPixels;
    if (!options.tabStops.empty() && last > 0)
        return every - std::fmod(x - stop, every);
    return every - std::fmod(x, every);
}

struct Paragraph {
    // The shown units [first, end) and the hard break after them, up to next.
    int first = 0;
    int end = 0;
    int next = 0;
    bool rightToLeft = false;
    ShapedText shaped;
};

// A line of a paragraph: its clusters [begin, end).
struct Line {
    std::size_t paragraph = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// What laying text out needs only while it works, kept from layout to layout so that a layout
// allocates little more than what it returns. FaceLock guards the one shared scratch.
struct Scratch {
    ShownText shown;
    // Paragraphs in use are the first paragraphCount; the rest keep their memory for later.
    std::vector<Paragraph> paragraphs;
    std::size_t paragraphCount = 0;
    std::vector<Line> lines;
    std::vector<const Cluster*> items;
    std::vector<const Cluster*> kept;
    std::vector<TrimItem> trimItems;
    std::vector<double> advance;
    std::vector<double> along;
    bool busy = false;
};

// The shared scratch, or one of the caller's own while the shared one is in use.
class ScratchLease {
public:
    ScratchLease() {
        Scratch& shared = Shared();
        if (shared.busy) {
            own_ = std::make_unique<Scratch>();
            used_ = own_.get();
        } else {
            shared.busy = true;
            used_ = &shared;
        }
        used_->paragraphCount = 0;
        used_->lines.clear();
    }
    ~ScratchLease() {
        if (own_)
            return;
        // The memory of a very long text is let go rather than kept.
        constexpr std::size_t kKeptUnits = 1 << 16;
        if (used_->shown.units.capacity() > kKeptUnits)
            *used_ = Scratch{};
        used_->busy = false;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    Scratch& operator*() const { return *used_; }

private:
    static Scratch& Shared() {
        static Scratch shared;
        return shared;
    }
    std::unique_ptr<Scratch> own_;
    Scratch* used_ = nullptr;
};

class Builder {
public:
    Builder(std::u16string_view text, const Font& font, const TextOptions& options,
            const RectF& rect, unsigned parts, Scratch& scratch, TextLayout& layout)
        : font_(font),
          options_(options),
          rect_(rect),
          placeGlyphs_((parts & kLayoutGlyphs) != 0),
          placeUnits_((parts & kLayoutUnits) != 0),
          layout_(layout),
          shown_(scratch.shown),
          paragraphs_(scratch.paragraphs),
          paragraphCount_(scratch.paragraphCount),
          lines_(scratch.lines),
          items_(scratch.items),
          kept_(scratch.kept),
          trimItems_(scratch.trimItems),
          advance_(scratch.advance),
          along_(scratch.along) {
        ShowText(text, options.hotkeyPrefix, shown_);
    }

    bool Run(double dpi, TextRenderingHint hint);

private:
    double Along(const RectF& r) const { return layout_.vertical ? r.Y : r.X; }
    double AlongSize(const RectF& r) const { return layout_.vertical ? r.Height : r.Width; }
    double Across(const RectF& r) const { return layout_.vertical ? r.X : r.Y; }
    double AcrossSize(const RectF& r) const { return layout_.vertical ? r.Width : r.Height; }

    void Shape();
    void Fill(std::size_t paragraph);
    std::size_t VisibleLines() const;
    // The clusters a line shows, trimmed to fit where the format says; valid until the next call.
    const std::vector<const Cluster*>& Trim(const Line& line, bool last, bool cut);
    // An ellipsis shaped in the font's face, as a cluster of its own that stands for no text.
    Cluster* Ellipsis();
    void Place(std::size_t index, const Line& line, const std::vector<const Cluster*>& items,
               double top);
    double Advance(const Cluster& cluster, double x) const {
        return cluster.tab ? TabAdvance(options_, x, layout_.emPixels) : cluster.advance;
    }

    const Font& font_;
    const TextOptions& options_;
    const RectF& rect_;
    const bool placeGlyphs_;
    const bool placeUnits_;
    TextLayout& layout_;
    FT_Face primary_ = nullptr;
    Metrics metrics_{};
    double available_ = 0;
    bool wrap_ = false;
    // Ellipses made for trimmed lines; a list keeps them where the lines point to them.
    std::list<ShapedText> ellipses_;
    // The scratch's parts; Trim and Place keep theirs from line to line.
    ShownText& shown_;
    std::vector<Paragraph>& paragraphs_;
    std::size_t& paragraphCount_;
    std::vector<Line>& lines_;
    std::vector<const Cluster*>& items_;
    std::vector<const Cluster*>& kept_;
    std::vector<TrimItem>& trimItems_;
    std::vector<double>& advance_;
    std::vector<double>& along_;
};

void Builder::Shape() {
    const std::u16string& units = shown_.units;
    const ShapingOptions shaping{layout_.emPixels, LoadFlags(layout_.mode),
                                 !options_.Has(StringFormatFlagsNoFontFallback), layout_.vertical,
                                 options_.Has(StringFormatFlagsDirectionRightToLeft)};
    const bool grid = IsGridFit(layout_.mode);
    int at = 0;
    const int size = static_cast<int>(units.size());
    while (at <= size) {
        if (paragraphCount_ == paragraphs_.size())
            paragraphs_.emplace_back();
        Paragraph& paragraph = paragraphs_[paragraphCount_++];
        paragraph.first = at;
        while (at < size && !IsHardBreak(units[at]))
            ++at;
        paragraph.end = at;
        // CR LF is one break.
        paragraph.next = at < size && units[at] == u'\r' && at + 1 < size && units[at + 1] == u'\n'
                             ? at + 2
                             : at + 1;
        paragraph.rightToLeft = shaping.rightToLeft;
        ShapeParagraph(units, paragraph.first, paragraph.end, primary_, font_.Face().face, shaping,
                       paragraph.shaped);
        if (grid)
            for (Cluster& cluster : paragraph.shaped.clusters)
                cluster.advance = RoundHalfAway(cluster.advance);
        // A text that ends with a hard break has an empty line after it.
        if (paragraph.next > size)
            break;
        at = paragraph.next;
    }
}

void Builder::Fill(std::size_t index) {
    const std::vector<Cluster>& clusters = paragraphs_[index].shaped.clusters;
    // Read once: the loop adds lines, which the compiler cannot tell from the builder's fields.
    const bool wrap = wrap_;
    const double limit = available_ + kSlack;
    Line line{index, 0, 0};
    double x = 0;
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        const Cluster& cluster = clusters[c];
        double advance = Advance(cluster, x);
        while (wrap && line.end > line.begin && !cluster.blank && x + advance > limit) {
            // The last place this line may break: before this cluster, or before an earlier
            // one; a word longer than the line breaks where the line ends.
            std::size_t cut = c;
            if (!cluster.breakBefore)
                for (std::size_t k = c; k-- > line.begin + 1;)
                    if (clusters[k].breakBefore) {
                        cut = k;
                        break;
                    }
            lines_.push_back(Line{index, line.begin, cut});
            line = Line{index, cut, c};
            x = 0;
            for (std::size_t k = cut; k < c; ++k)
                x += Advance(clusters[k], x);
            advance = Advance(cluster, x);
        }
        x += advance;
        line.end = c + 1;
    }
    lines_.push_back(line);
}

std::size_t Builder::VisibleLines() const {
    const double across = AcrossSize(rect_);
    if (across <= 0)
        return lines_.size();
    // Counted in floating point: a rectangle as tall as floats go holds more lines than any
    // integer counts.
    const auto atMost = [&](double count) {
        return count < static_cast<double>(lines_.size()) ? static_cast<std::size_t>(count)
                                                          : lines_.size();
    };
    if (options_.Has(StringFormatFlagsLineLimit))
        return atMost(std::max(std::floor((across + kSlack) / layout_.lineHeight), 0.0));
    // The last line shown may be cut by the rectangle; lines beyond it are not laid out.
    if (options_.lineAlignment == StringAlignmentNear)
        return atMost(std::max(std::ceil(across / layout_.lineHeight - 1e-6), 1.0));
    return lines_.size();
}

Cluster* Builder::Ellipsis() {
    // U+2026 where the face has it, three full stops where it has not.
    const std::u16string text = FT_Get_Char_Index(primary_, 0x2026) ? u"\u2026" : u"...";
    const ShapingOptions shaping{layout_.emPixels, LoadFlags(layout_.mode), false, layout_.vertical,
                                 false};
    ShapedText parts;
    ShapeParagraph(text, 0, static_cast<int>(text.size()), primary_, font_.Face().face, shaping,
                   parts);
    // One cluster of all the parts' glyphs.
    ShapedText ellipsis;
    Cluster whole;
    for (const Cluster& part : parts.clusters) {
        for (ClusterGlyph glyph : part.glyphs) {
            glyph.along += whole.advance;
            ellipsis.glyphs.push_back(glyph);
        }
        whole.advance += part.advance;
        whole.orientation = part.orientation;
    }
    if (IsGridFit(layout_.mode))
        whole.advance = std::round(whole.advance);
    // It takes the place of text, not text of its own.
    whole.first = whole.end = -1;
    whole.level = options_.Has(StringFormatFlagsDirectionRightToLeft) ? 1 : 0;
    whole.glyphs = ellipsis.glyphs;
    ellipsis.clusters.push_back(whole);
    ellipses_.push_back(std::move(ellipsis));
    return &ellipses_.back().clusters.front();
}

const std::vector<const Cluster*>& Builder::Trim(const Line& line, bool last, bool cut) {
    const std::vector<Cluster>& clusters = paragraphs_[line.paragraph].shaped.clusters;
    std::size_t end = line.end;
    // The last line shown over text that goes on takes the rest of its paragraph.
    if (last && cut && options_.trimming != StringTrimmingNone)
        end = clusters.size();
    std::vector<const Cluster*>& items = items_;
    items.clear();
    for (std::size_t c = line.begin; c < end; ++c)
        items.push_back(&clusters[c]);
    if (options_.trimming == StringTrimmingNone || AlongSize(rect_) <= 0)
        return items;
    std::vector<TrimItem>& trim = trimItems_;
    trim.clear();
    double x = 0, inked = 0;
    for (const Cluster* cluster : items) {
        const double advance = Advance(*cluster, x);
        x += advance;
        if (!cluster->blank)
            inked = x;
        // Separators are single units.
        const char16_t ch = shown_.units[static_cast<std::size_t>(cluster->first)];
        trim.push_back(
            TrimItem{advance, cluster->blank, cluster->breakBefore, ch == u'\\' || ch == u'/'});
    }
    if (inked <= available_ + kSlack)
        return items;
    const bool ellipsisMode = options_.trimming == StringTrimmingEllipsisCharacter ||
                              options_.trimming == StringTrimmingEllipsisWord ||
                              options_.trimming == StringTrimmingEllipsisPath;
    Cluster* ellipsis = ellipsisMode ? Ellipsis() : nullptr;
    const double ellipsisAdvance = ellipsis ? ellipsis->advance : 0;
    const Trimmed trimmed = TrimLine(trim, available_, ellipsisAdvance, options_.trimming);
    std::vector<const Cluster*>& kept = kept_;
    kept.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(trimmed.headEnd));
    if (trimmed.ellipsis && ellipsis) {
        // It reads in the direction of the text it ends.
        if (!kept.empty())
            ellipsis->level = kept.back()->level;
        kept.push_back(ellipsis);
    }
    kept.insert(kept.end(), items.begin() + static_cast<std::ptrdiff_t>(trimmed.tailStart),
                items.end());
    return kept;
}

void Builder::Place(std::size_t index, const Line& line, const std::vector<const Cluster*>& items,
                    double top) {
    const Paragraph& paragraph = paragraphs_[line.paragraph];
    const bool grid = IsGridFit(layout_.mode);
    const bool measureTrailing = options_.Has(StringFormatFlagsMeasureTrailingSpaces);
    const std::size_t n = items.size();

    std::size_t trailing = n;
    while (trailing > 0 && items[trailing - 1]->blank && items[trailing - 1]->first >= 0)
        --trailing;
    // The clusters the content's extent counts: trailing blanks left out unless measured.
    const std::size_t measured = measureTrailing ? n : trailing;

    // Advances in logical order (a tab's depends on where it stands), and with them the pens and
    // the extent of text that reads left to right; mixed text is put in visual order after.
    std::vector<double>& advance = advance_;
    std::vector<double>& along = along_;
    advance.resize(n);
    along.resize(n);
    double x = 0;
    bool backwards = false;
    bool leveled = false;
    double from = std::numeric_limits<double>::infinity(), to = -from;
    for (std::size_t i = 0; i < n; ++i) {
        const Cluster& cluster = *items[i];
        advance[i] = Advance(cluster, x);
        along[i] = x;
        backwards = backwards || advance[i] < 0;
        leveled = leveled || cluster.level != 0;
        if (i < measured) {
            from = std::min(from, x);
            to = std::max(to, x + advance[i]);
        }
        x += advance[i];
    }
    const bool mixed = paragraph.rightToLeft || leveled;
    if (mixed) {
        std::vector<uint8_t> levels(n);
        for (std::size_t i = 0; i < n; ++i)
            levels[i] = i >= trailing ? (paragraph.rightToLeft ? 1 : 0) : items[i]->level;
        double pen = 0;
        for (std::size_t i : VisualOrder(levels)) {
            along[i] = pen;
            pen += advance[i];
        }
        from = std::numeric_limits<double>::infinity();
        to = -from;
        for (std::size_t i = 0; i < measured; ++i) {
            from = std::min(from, along[i]);
            to = std::max(to, along[i] + advance[i]);
        }
    }
    if (from > to)
        from = to = 0;
    double width = to - from;

    // The black box: without NoFitBlackBox, ink that reaches out of the first or last glyph
    // moves the line in and counts to its width.
    double overhangStart = 0;
    if (!layout_.vertical && !options_.Has(StringFormatFlagsNoFitBlackBox) && n > 0 && width > 0) {
        double inkFrom = from, inkTo = to;
        // Ink reaches no further than a couple of ems from its pen: only the glyphs near the
        // ends of the line can stick out of it.
        const double reach = 2 * layout_.emPixels;
        const auto inner = [&](std::size_t i) {
            return along[i] > from + reach && along[i] + advance[i] < to - reach;
        };
        const auto ink = [&](std::size_t i) {
            for (const ClusterGlyph& glyph : items[i]->glyphs) {
                double left = 0, right = 0;
                if (!GlyphInkExtent(glyph.face, glyph.id, layout_, &left, &right))
                    continue;
                inkFrom = std::min(inkFrom, along[i] + glyph.along + left);
                inkTo = std::max(inkTo, along[i] + glyph.along + right);
            }
        };
        const std::size_t count = std::min(trailing, n);
        if (mixed || backwards) {
            for (std::size_t i = 0; i < count; ++i)
                if (!inner(i))
                    ink(i);
        } else {
            // Placed in order and never back, the clusters away from both ends are one stretch:
            // only the clusters before it and after it are looked at.
            std::size_t head = 0;
            for (; head < count && !inner(head); ++head)
                ink(head);
            for (std::size_t i = count; i-- > head && !inner(i);)
                ink(i);
        }
        overhangStart = from - inkFrom;
        width = inkTo - inkFrom;
    }

    // Alignment along the line.
    const double size = AlongSize(rect_);
    StringAlignment alignment = options_.alignment;
    if (!layout_.vertical && paragraph.rightToLeft && alignment != StringAlignmentCenter)
        alignment = alignment == StringAlignmentNear ? StringAlignmentFar : StringAlignmentNear;
    double start = Along(rect_) + layout_.padding;
    if (size > 0 && alignment == StringAlignmentCenter)
        start = Along(rect_) + (size - width) / 2;
    else if (size > 0 && alignment == StringAlignmentFar)
        start = Along(rect_) + size - layout_.padding - width;
    else if (size <= 0 && alignment == StringAlignmentCenter)
        start = Along(rect_) - width / 2;
    else if (size <= 0 && alignment == StringAlignmentFar)
        start = Along(rect_) - layout_.padding - width;
    start += overhangStart;
    if (grid)
        start = std::round(start);
    const double offset = start - from;

    // Across: the baseline of a horizontal line, the centre line of a column and the baseline
    // of its turned glyphs.
    double baseline = top + metrics_.ascent;
    const double centre = top + layout_.lineHeight / 2;
    double turned =
        top + (layout_.lineHeight - metrics_.ascent - metrics_.descent) / 2 + metrics_.descent;
    if (grid) {
        baseline = std::round(baseline);
        turned = std::round(turned);
    }
    auto place = [&](double a, double b) {
        return layout_.vertical ? std::pair{b, a} : std::pair{a, b};
    };

    TextLine placed;
    placed.start = start - overhangStart;
    placed.length = width;
    placed.top = top;
    for (std::size_t i = 0; i < n; ++i) {
        const Cluster& cluster = *items[i];
        const double left = offset + along[i];
        if (placeGlyphs_) {
            const double reference = cluster.orientation == Orientation::Upright    ? centre
                                     : cluster.orientation == Orientation::Sideways ? turned
                                                                                    : baseline;
            for (const ClusterGlyph& glyph : cluster.glyphs) {
                const double across = cluster.orientation == Orientation::Sideways
                                          ? reference - glyph.across
                                          : reference + glyph.across;
                const auto [gx, gy] = place(left + glyph.along, across);
                layout_.glyphs.push_back(
                    PlacedGlyph{glyph.face, glyph.id, gx, gy, cluster.orientation});
            }
        }
        if (cluster.first < 0)
            continue;
        if (placeUnits_)
            for (int u = cluster.first; u < cluster.end; ++u) {
                const std::size_t origin = shown_.Origin(u);
                layout_.units[origin] =
                    UnitExtent{left, left + advance[i], static_cast<int>(index)};
            }
        // Units come from the caller's text in its order: a cluster's last is its furthest.
        layout_.unitsFitted =
            std::max(layout_.unitsFitted, static_cast<int>(shown_.Origin(cluster.end - 1)) + 1);
        if (shown_.Underlined(cluster.first)) {
            const double rule = layout_.vertical ? turned - metrics_.underlinePosition
                                                 : baseline + metrics_.underlinePosition;
            const auto [rx, ry] =
                place(left, layout_.vertical ? rule - metrics_.underlineThickness : rule);
            const auto [rw, rh] = place(advance[i], metrics_.underlineThickness);
            layout_.rules.push_back(RectF{static_cast<REAL>(rx), static_cast<REAL>(ry),
                                          static_cast<REAL>(rw), static_cast<REAL>(rh)});
        }
    }
    // The hard break that ends the paragraph belongs to its last line, at the line's end.
    if (line.end == paragraph.shaped.clusters.size())
        for (int u = paragraph.end; u < std::min<int>(paragraph.next, shown_.units.size()); ++u) {
            const std::size_t origin = shown_.Origin(u);
            if (placeUnits_) {
                layout_.units[origin] =
                    UnitExtent{offset + to, offset + to, static_cast<int>(index)};
            }
            layout_.unitsFitted = std::max(layout_.unitsFitted, static_cast<int>(origin) + 1);
        }

    auto rule = [&](double offsetFromBaseline, double thickness) {
        if (width <= 0)
            return;
        const double at = layout_.vertical ? turned - offsetFromBaseline - thickness
                                           : baseline + offsetFromBaseline;
        const auto [rx, ry] = place(placed.start, at);
        const auto [rw, rh] = place(width, thickness);
        layout_.rules.push_back(RectF{static_cast<REAL>(rx), static_cast<REAL>(ry),
                                      static_cast<REAL>(rw), static_cast<REAL>(rh)});
    };
    if (font_.Style() & FontStyleUnderline)
        rule(metrics_.underlinePosition, metrics_.underlineThickness);
    if (font_.Style() & FontStyleStrikeout)
        rule(-metrics_.strikeoutPosition, metrics_.strikeoutThickness);
    layout_.lines.push_back(placed);
}

bool Builder::Run(double dpi, TextRenderingHint hint) {
    layout_.Clear();
    const StyledFace& styled = font_.Face();
    primary_ = OpenFace(styled.face);
    if (!primary_)
        return false;
    layout_.vertical = options_.Has(StringFormatFlagsDirectionVertical);
    layout_.emPixels = font_.EmPixels(dpi);
    layout_.embolden = styled.embolden;
    layout_.slant = styled.slant;
    layout_.mode = ModeFor(hint, primary_, layout_.emPixels, styled.slant);
    layout_.padding = options_.IsTypographic() ? 0.0 : layout_.emPixels / 6.0;
    SetPixelSize(primary_, layout_.emPixels);
    metrics_ = LineMetrics(font_, layout_.emPixels);
    layout_.lineHeight = metrics_.lineHeight;
    if (placeUnits_) {
        layout_.units.assign(shown_.SourceSize(), UnitExtent{});
    }
    layout_.clipped = !options_.Has(StringFormatFlagsNoClip) && rect_.Width > 0 && rect_.Height > 0;
    layout_.clip = rect_;
    // An empty text has no line to show.
    if (shown_.units.empty())
        return true;

    wrap_ = !options_.Has(StringFormatFlagsNoWrap) && AlongSize(rect_) > 0;
    available_ = std::max(AlongSize(rect_) - 2 * layout_.padding, 0.0);
    Shape();
    std::size_t glyphs = 0;
    for (std::size_t p = 0; p < paragraphCount_; ++p) {
        Fill(p);
        glyphs += paragraphs_[p].shaped.glyphs.size();
    }
    if (placeGlyphs_)
        layout_.glyphs.reserve(glyphs);

    const std::size_t visible = VisibleLines();
    const bool cut = visible < lines_.size();
    // The block of lines, placed across the rectangle.
    const double block = layout_.lineHeight * static_cast<double>(visible);
    const double across = AcrossSize(rect_);
    // Columns read right to left start at the right, which is where they are near.
    const bool reversed = layout_.vertical && options_.Has(StringFormatFlagsDirectionRightToLeft);
    StringAlignment lineAlignment = options_.lineAlignment;
    if (reversed && lineAlignment != StringAlignmentCenter)
        lineAlignment =
            lineAlignment == StringAlignmentNear ? StringAlignmentFar : StringAlignmentNear;
    double near = Across(rect_);
    if (across > 0 && lineAlignment == StringAlignmentCenter)
        near += (across - block) / 2;
    else if (across > 0 && lineAlignment == StringAlignmentFar)
        near += across - block;
    else if (across <= 0 && lineAlignment == StringAlignmentCenter)
        near -= block / 2;
    else if (across <= 0 && lineAlignment == StringAlignmentFar)
        near -= block;
    for (std::size_t l = 0; l < visible; ++l) {
        const std::size_t slot = reversed ? visible - 1 - l : l;
        const double top = near + layout_.lineHeight * static_cast<double>(slot);
        Place(l, lines_[l], Trim(lines_[l], l + 1 == visible, cut), top);
    }
    if (IsGridFit(layout_.mode))
        for (RectF& r : layout_.rules) {
            r.X = static_cast<REAL>(std::round(r.X));
            r.Y = static_cast<REAL>(std::round(r.Y));
            r.Width = static_cast<REAL>(std::max(std::round(static_cast<double>(r.Width)), 1.0));
            r.Height = static_cast<REAL>(std::max(std::round(static_cast<double>(r.Height)), 1.0));
        }
    return true;
}

}  // namespace

GlyphMode ModeFor(TextRenderingHint hint, FT_Face face, double emPixels, bool slant) {
    // A face's own bitmaps serve where they exist for this size and the hint does not ask for
    // smooth edges (a slanted bitmap would lose them anyway).
    const bool strike = !slant && HasStrike(face, emPixels);
    switch (hint) {
        case TextRenderingHintSingleBitPerPixelGridFit:
            return strike ? GlyphMode::Strike : GlyphMode::MonoGridFit;
        case TextRenderingHintSingleBitPerPixel:
            return strike ? GlyphMode::Strike : GlyphMode::Mono;
        case TextRenderingHintAntiAliasGridFit:
        case TextRenderingHintClearTypeGridFit:
            return GlyphMode::GrayGridFit;
        case TextRenderingHintAntiAlias:
            return GlyphMode::Gray;
        case TextRenderingHintSystemDefault:
            break;
    }
    return strike ? GlyphMode::Strike : GlyphMode::GrayGridFit;
}

bool LayOutText(std::u16string_view text, const Font& font, const TextOptions& options,
                const RectF& rect, double dpi, TextRenderingHint hint, TextLayout& layout,
                unsigned parts) {
    const ScratchLease scratch;
    Builder builder(text, font, options, rect, parts, *scratch, layout);
    return builder.Run(dpi, hint);
}

std::vector<RectF> RangeRects(const TextLayout& layout, int first, int length) {
    std::vector<RectF> rects;
    const int begin = std::max(first, 0);
    const int end = static_cast<int>(std::min<long long>(
        static_cast<long long>(first) + length, static_cast<long long>(layout.units.size())));
    // The range's pieces put in line order and joined on each line where they touch.
    struct Piece {
        int line;
        double from;
        double to;
        bool operator<(const Piece& other) const {
            return std::tie(line, from, to) < std::tie(other.line, other.from, other.to);
        }
    };
    const auto pieceAt = [&](int u) {
        const UnitExtent& unit = layout.units[static_cast<std::size_t>(u)];
        return Piece{unit.line, unit.start, unit.end};
    };
    // Joins each piece to the run before it where they touch on one line; a run is added to the
    // rectangles when a piece starts another.
    bool open = false;
    Piece run{};
    const auto add = [&] {
        rects.push_back(
            layout.LineRect(layout.lines[static_cast<std::size_t>(run.line)], run.from, run.to));
    };
    const auto join = [&](const Piece& piece) {
        if (open && piece.line == run.line && piece.from <= run.to + kSlack) {
            run.to = std::max(run.to, piece.to);
            return;
        }
        if (open)
            add();
        run = piece;
        open = true;
    };
    // Text read left to right comes in order: its pieces are joined as they come.
    Piece last{};
    int u = begin;
    for (; u < end; ++u) {
        const Piece piece = pieceAt(u);
        if (piece.line < 0)
            continue;
        if (open && piece < last)
            break;
        join(piece);
        last = piece;
    }
    if (u < end) {
        // Out of order: every piece, sorted, then joined.
        rects.clear();
        open = false;
        std::vector<Piece> pieces;
        pieces.reserve(static_cast<std::size_t>(end - begin));
        for (u = begin; u < end; ++u)
            if (const Piece piece = pieceAt(u); piece.line >= 0)
                pieces.push_back(piece);
        std::sort(pieces.begin(), pieces.end());
        for (const Piece& piece : pieces)
            join(piece);
    }
    if (open)
        add();
    return rects;
}

}  // namespace charart::gdiplus
