// Drawing and measuring text on a graphics.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/gdiplus/bitmap_p.h"
#include "platform/gdiplus/brush_p.h"
#include "platform/gdiplus/driver_string_p.h"
#include "platform/gdiplus/font_p.h"
#include "platform/gdiplus/graphics_p.h"
#include "platform/gdiplus/kept_scratch_p.h"
#include "platform/gdiplus/matrix_p.h"
#include "platform/gdiplus/region_p.h"
#include "platform/gdiplus/render_p.h"
#include "platform/gdiplus/string_format_p.h"
#include "platform/gdiplus/text_layout_p.h"
#include "platform/gdiplus/text_raster_p.h"

using namespace charart::gdiplus;

namespace charart::gdiplus {
namespace {

using namespace Gdiplus;

// The text a call names: length −1 runs to the first NUL, which the caller's buffer must hold
// (the flat API is given no size to stop at; the object layer never passes −1).
template <class Unit>
Status TextOf(const Unit* string, INT length, std::basic_string_view<Unit>& text) {
    if (!string || length < -1)
        return InvalidParameter;
    text = length == -1 ? std::basic_string_view<Unit>(string)
                        : std::basic_string_view<Unit>(string, static_cast<std::size_t>(length));
    return Ok;
}

// The layout options of a format; a null format is the default one.
void OptionsOf(const StringFormat& format, TextOptions& options) {
    options.flags = format.Flags();
    options.alignment = format.Alignment();
    options.lineAlignment = format.LineAlignment();
    options.trimming = format.Trimming();
    options.hotkeyPrefix = format.HotkeyPrefix();
    options.firstTabOffset = format.FirstTabOffset();
    options.tabStops.assign(format.TabStops().begin(), format.TabStops().end());
}

Status OptionsOf(const GpStringFormat* format, TextOptions& options) {
    if (!format)
        return Ok;
    Lease<StringFormat> found = Borrow<StringFormat>(format);
    if (!found)
        return found.Status();
    OptionsOf(*found, options);
    return Ok;
}

bool IsFinite(const RectF& rect) {
    return std::isfinite(rect.X) && std::isfinite(rect.Y) && std::isfinite(rect.Width) &&
           std::isfinite(rect.Height);
}

constexpr double kMaxEmPixels = 4096;

// Glyphs larger than this would each take more memory than any canvas they could land on.
Status CheckEmSize(const Graphics& graphics, const Font& font) {
    const double emPixels = font.EmPixels(graphics.DpiX());
    if (!std::isfinite(emPixels) || emPixels > kMaxEmPixels)
        return ValueOverflow;
    return Ok;
}

// Lays text out for the graphics with the parts the call needs (LayoutParts); the font's face is
// used under FaceLock for the call.
Status LayOut(const Graphics& graphics, std::u16string_view text, const Font& font,
              const TextOptions& options, const RectF& rect, unsigned parts, TextLayout& layout) {
    if (!IsFinite(rect))
        return InvalidParameter;
    if (const Status status = CheckEmSize(graphics, font); status != Ok)
        return status;
    auto lock = FaceLock();
    if (!LayOutText(text, font, options, rect, graphics.DpiX(), graphics.TextHint(), layout, parts))
        return FontFamilyNotFound;
    return Ok;
}

// The layout a text call works in, kept by each thread from call to call so that its lines,
// glyphs and extents reuse their memory; after a text of more units than this it is let go (a
// long text costs its laying out far more than its allocations, and a thread should not keep
// megabytes for it).
constexpr std::size_t kKeptLayoutUnits = 4096;
class ScratchLayout {
public:
    ScratchLayout() : layout_(Kept()) {}
    ~ScratchLayout() {
        LetGoIfLarge(layout_.units, kKeptLayoutUnits);
        LetGoIfLarge(layout_.glyphs, kKeptLayoutUnits);
    }
    ScratchLayout(const ScratchLayout&) = delete;
    ScratchLayout& operator=(const ScratchLayout&) = delete;
    TextLayout& operator*() { return layout_; }

private:
    static TextLayout& Kept() {
        thread_local TextLayout kept;
        return kept;
    }
    TextLayout& layout_;
};

// Where laid-out text meets the surface: the layout becomes coverage in the device pixels the
// clip leaves visible, and the brush is blended through it and the clip as every primitive's is.
// The one hand-over from text to pixels; toWorld takes the layout into world space (the identity
// but for a driver string's glyph matrix), and the graphics' world and page transforms follow it.
Status DrawLayout(const Graphics& graphics, const TextLayout& layout, const Brush& brush,
                  const Affine& toWorld = {}) {
    Surface surface;
    if (const Status opened = graphics.OpenSurface(surface); opened != Ok)
        return opened;
    Coverage coverage;
    {
        auto lock = FaceLock();
        coverage = RasterizeText(layout, graphics.VisibleArea(surface.Bounds()),
                                 toWorld * graphics.WorldToDevice());
    }
    const std::unique_ptr<Paint> paint =
        brush.MakePaint({graphics.WorldToDevice(), graphics.RenderingOrigin()});
    return DrawCoverage(graphics, surface, coverage, *paint);
}

// The rectangle r kept to clip.
RectF Intersect(const RectF& r, const RectF& clip) {
    const double left = std::max<double>(r.X, clip.X);
    const double top = std::max<double>(r.Y, clip.Y);
    const double right = std::min<double>(static_cast<double>(r.X) + r.Width,
                                          static_cast<double>(clip.X) + clip.Width);
    const double bottom = std::min<double>(static_cast<double>(r.Y) + r.Height,
                                           static_cast<double>(clip.Y) + clip.Height);
    return RectF{static_cast<REAL>(left), static_cast<REAL>(top),
                 static_cast<REAL>(std::max(right - left, 0.0)),
                 static_cast<REAL>(std::max(bottom - top, 0.0))};
}

// The box MeasureString reports: the lines with their padding, kept to each side of the layout
// rectangle that has a size.
RectF MeasuredBox(const TextLayout& layout, const RectF& rect) {
    RectF box = layout.Extent(rect);
    if (layout.lines.empty())
        return box;
    if (rect.Width > 0) {
        const RectF kept = Intersect(box, RectF{rect.X, box.Y, rect.Width, box.Height});
        box.X = kept.X;
        box.Width = kept.Width;
    }
    if (rect.Height > 0) {
        const RectF kept = Intersect(box, RectF{box.X, rect.Y, box.Width, rect.Height});
        box.Y = kept.Y;
        box.Height = kept.Height;
    }
    return box;
}

// The text of a driver string: length −1 runs to the first 0.
Status DriverTextOf(const UINT16* text, INT length, INT flags, const PointF* positions,
                    INT& count) {
    if (!text || !positions || length < -1 || (flags & ~kDriverStringOptions))
        return InvalidParameter;
    count = length;
    if (length == -1) {
        count = 0;
        while (text[count] != 0 && count < INT32_MAX)
            ++count;
    }
    return Ok;
}

// The box of a driver string's cells in world space: the bounding box of the box taken through
// the glyph matrix.
RectF BoxThrough(const RectF& box, const Affine& matrix) {
    if (matrix.IsIdentity() || (box.Width == 0 && box.Height == 0))
        return box;
    const RectD bounds = matrix.MapBounds({box.X, box.Y, static_cast<double>(box.X) + box.Width,
                                           static_cast<double>(box.Y) + box.Height});
    return RectF{static_cast<REAL>(bounds.left), static_cast<REAL>(bounds.top),
                 static_cast<REAL>(bounds.Width()), static_cast<REAL>(bounds.Height())};
}

// What drawing and measuring a driver string share once text, font and positions are read: the
// glyph matrix read, the em size checked, and the glyphs laid out at their positions.
Status LayOutDriverGlyphs(const Graphics& g, const UINT16* text, INT count, const Font& font,
                          const PointF* positions, INT flags, const GpMatrix* matrix,
                          Affine& glyphMatrix, TextLayout& layout, RectF& box) {
    if (const Status status = ReadOptionalMatrix(matrix, glyphMatrix); status != Ok)
        return status;
    if (const Status status = CheckEmSize(g, font); status != Ok)
        return status;
    auto lock = FaceLock();
    if (!LayOutDriverString(text, count, font, positions, flags, g.DpiX(), g.TextHint(), layout,
                            &box))
        return FontFamilyNotFound;
    return Ok;
}

}  // namespace
}  // namespace charart::gdiplus

namespace Gdiplus::DllExports {

GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                        const RectF* layoutRect, const GpStringFormat* stringFormat,
                        const GpBrush* brush) {
    return WithObject<charart::gdiplus::Graphics>(
        graphics, [&](charart::gdiplus::Graphics& g) -> GpStatus {
            std::u16string_view text;
            if (const Status status = TextOf(string, length, text); status != Ok)
                return status;
            if (!layoutRect)
                return InvalidParameter;
            Lease<charart::gdiplus::Font> found = Borrow<charart::gdiplus::Font>(font);
            if (!found)
                return found.Status();
            Lease<Brush> paint = Borrow<Brush>(brush);
            if (!paint)
                return paint.Status();
            TextOptions options;
            if (const Status status = OptionsOf(stringFormat, options); status != Ok)
                return status;
            ScratchLayout scratch;
            TextLayout& layout = *scratch;
            if (const Status status =
                    LayOut(g, text, *found, options, *layoutRect, kLayoutGlyphs, layout);
                status != Ok)
                return status;
            return DrawLayout(g, layout, *paint);
        });
}

GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length,
                           const GpFont* font, const RectF* layoutRect,
                           const GpStringFormat* stringFormat, RectF* boundingBox,
                           INT* codepointsFitted, INT* linesFilled) {
    return WithObject<charart::gdiplus::Graphics>(
        graphics, [&](charart::gdiplus::Graphics& g) -> GpStatus {
            std::u16string_view text;
            if (const Status status = TextOf(string, length, text); status != Ok)
                return status;
            if (!layoutRect || !boundingBox)
                return InvalidParameter;
            Lease<charart::gdiplus::Font> found = Borrow<charart::gdiplus::Font>(font);
            if (!found)
                return found.Status();
            TextOptions options;
            if (const Status status = OptionsOf(stringFormat, options); status != Ok)
                return status;
            ScratchLayout scratch;
            TextLayout& layout = *scratch;
            if (const Status status = LayOut(g, text, *found, options, *layoutRect, 0, layout);
                status != Ok)
                return status;
            *boundingBox = MeasuredBox(layout, *layoutRect);
            if (codepointsFitted)
                *codepointsFitted = layout.unitsFitted;
            if (linesFilled)
                *linesFilled = static_cast<INT>(layout.lines.size());
            return Ok;
        });
}

GpStatus GdipMeasureCharacterRanges(GpGraphics* graphics, const WCHAR* string, INT length,
                                    const GpFont* font, const RectF& layoutRect,
                                    const GpStringFormat* stringFormat, INT regionCount,
                                    GpRegion** regions) {
    return WithObject<charart::gdiplus::Graphics>(
        graphics, [&](charart::gdiplus::Graphics& g) -> GpStatus {
            std::u16string_view text;
            if (const Status status = TextOf(string, length, text); status != Ok)
                return status;
            if (!regions || regionCount < 0 || !stringFormat)
                return InvalidParameter;
            Lease<charart::gdiplus::Font> found = Borrow<charart::gdiplus::Font>(font);
            if (!found)
                return found.Status();
            Lease<StringFormat> format = Borrow<StringFormat>(stringFormat);
            if (!format)
                return format.Status();
            // One region for every measurable range of the format, no more, no fewer.
            const auto ranges = format->Ranges();
            if (static_cast<std::size_t>(regionCount) != ranges.size())
                return InvalidParameter;
            struct Span {
                int first;
                int length;
            };
            // A format holds at most kMaxMeasurableRanges ranges.
            constexpr std::size_t kMaxRanges = StringFormat::kMaxMeasurableRanges;
            if (ranges.size() > kMaxRanges)
                return InvalidParameter;
            std::array<Span, kMaxRanges> spans;
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                long long first = ranges[i].First, count = ranges[i].Length;
                if (count < 0) {
                    first += count;
                    count = -count;
                }
                if (first < 0 || first + count > static_cast<long long>(text.size()))
                    return InvalidParameter;
                spans[i] = Span{static_cast<int>(first), static_cast<int>(count)};
            }
            std::array<Lease<Region>, kMaxRanges> targets;
            for (INT i = 0; i < regionCount; ++i) {
                targets[i] = Acquire<Region>(regions[i], Access::Exclusive);
                if (!targets[i])
                    return targets[i].Status();
            }
            TextOptions options;
            OptionsOf(*format, options);
            ScratchLayout scratch;
            TextLayout& layout = *scratch;
            if (const Status status =
                    LayOut(g, text, *found, options, layoutRect, kLayoutUnits, layout);
                status != Ok)
                return status;

            for (INT i = 0; i < regionCount; ++i) {
                std::vector<RectF> rects = RangeRects(layout, spans[i].first, spans[i].length);
                if (layout.clipped)
                    for (RectF& r : rects)
                        r = Intersect(r, layoutRect);
                targets[i]->SetRects(rects);
            }
            return Ok;
        });
}

GpStatus GdipDrawDriverString(GpGraphics* graphics, const UINT16* text, INT length,
                              const GpFont* font, const GpBrush* brush, const PointF* positions,
                              INT flags, const GpMatrix* matrix) {
    return WithObject<charart::gdiplus::Graphics>(
        graphics, [&](charart::gdiplus::Graphics& g) -> GpStatus {
            INT count = 0;
            if (const Status status = DriverTextOf(text, length, flags, positions, count);
                status != Ok)
                return status;
            Lease<charart::gdiplus::Font> found = Borrow<charart::gdiplus::Font>(font);
            if (!found)
                return found.Status();
            Lease<Brush> paint = Borrow<Brush>(brush);
            if (!paint)
                return paint.Status();
            Affine glyphMatrix;
            TextLayout layout;
            RectF box{};
            if (const Status status = LayOutDriverGlyphs(g, text, count, *found, positions, flags,
                                                         matrix, glyphMatrix, layout, box);
                status != Ok)
                return status;
            return DrawLayout(g, layout, *paint, glyphMatrix);
        });
}

GpStatus GdipMeasureDriverString(GpGraphics* graphics, const UINT16* text, INT length,
                                 const GpFont* font, const PointF* positions, INT flags,
                                 const GpMatrix* matrix, RectF* boundingBox) {
    return WithObject<charart::gdiplus::Graphics>(
        graphics, [&](charart::gdiplus::Graphics& g) -> GpStatus {
            INT count = 0;
            if (const Status status = DriverTextOf(text, length, flags, positions, count);
                status != Ok)
                return status;
            if (!boundingBox)
                return InvalidParameter;
            Lease<charart::gdiplus::Font> found = Borrow<charart::gdiplus::Font>(font);
            if (!found)
                return found.Status();
            Affine glyphMatrix;
            TextLayout layout;
            RectF box{};
            if (const Status status = LayOutDriverGlyphs(g, text, count, *found, positions, flags,
                                                         matrix, glyphMatrix, layout, box);
                status != Ok)
                return status;
            *boundingBox = BoxThrough(box, glyphMatrix);
            return Ok;
        });
}

}  // namespace Gdiplus::DllExports
