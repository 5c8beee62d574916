#include "platform/gdiplus/render_p.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/gdiplus/flatten_p.h"
#include "platform/gdiplus/rasterize_p.h"
#include "platform/gdiplus/stroke_p.h"

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

bool IsEmpty(const Rect& r) {
    return r.Width <= 0 || r.Height <= 0;
}

// The rectangle of area's pixels grown by a pixel on every side, in raster coordinates: what a
// flattening must follow exactly for the pixels of area to come out right.
RectD Margin(const Rect& area) {
    return {area.X - 1.0, area.Y - 1.0, area.X + area.Width + 1.0, area.Y + area.Height + 1.0};
}

// The pixels of area that the figures can touch.
Rect Touched(const FlatPath& figures, const Rect& area) {
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const FlatFigure& figure : figures)
        for (const PointD& p : figure.points) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    const double x0 = std::max<double>(std::floor(left), area.X);
    const double y0 = std::max<double>(std::floor(top), area.Y);
    const double x1 = std::min<double>(std::ceil(right), area.X + area.Width);
    const double y1 = std::min<double>(std::ceil(bottom), area.Y + area.Height);
    if (!(x1 > x0) || !(y1 > y0))
        return {};
    return {static_cast<INT>(x0), static_cast<INT>(y0), static_cast<INT>(x1 - x0),
            static_cast<INT>(y1 - y0)};
}

// An aliased shape's pixels, blended whole where the clip takes them: no mask is made unless
// the two cut each other into more rectangles than a mask would cost.
Status DrawPixels(const Graphics& graphics, const Surface& surface, const PixelSet& pixels,
                  const Rect& area, const Paint& paint) {
    if (pixels.Empty())
        return Ok;
    PixelSet clip;
    if (const Status clipped = graphics.ClipPixels(area, clip); clipped != Ok)
        return clipped;
    const auto clipBounds = clip.Bounds();
    if (clip.Size() == 1 && clipBounds->left == area.X && clipBounds->top == area.Y &&
        clipBounds->right == area.X + area.Width && clipBounds->bottom == area.Y + area.Height) {
        BlendWhole(surface.Pixels(), pixels, paint, graphics.BlendCompositing());
        return Ok;
    }
    PixelSet visible;
    const size_t limit = 4 * (pixels.Size() + clip.Size()) + 1024;
    if (PixelSet::Combine(pixels, clip, platform::SetOperation::Intersect, limit, visible)) {
        BlendWhole(surface.Pixels(), visible, paint, graphics.BlendCompositing());
        return Ok;
    }
    Coverage coverage;
    if (const Status made = CoverageOf(pixels, coverage); made != Ok)
        return made;
    return DrawCoverage(graphics, surface, coverage, paint);
}

// Figures in raster coordinates, clamped to the margin of area, filled and blended.
Status DrawFigures(const Graphics& graphics, const Surface& surface, const FlatPath& figures,
                   FillMode fillMode, const Rect& area, const Paint& paint) {
    const Rect touched = Touched(figures, area);
    if (IsEmpty(touched))
        return Ok;
    if (graphics.EdgesOfShapes() == Edges::Aliased) {
        PixelSet pixels;
        if (const Status filled = FillPixels(figures, fillMode, touched, pixels); filled != Ok)
            return filled;
        return DrawPixels(graphics, surface, pixels, touched, paint);
    }
    return FillCoverageParts(
        figures, fillMode, graphics.EdgesOfShapes(), touched,
        [&](const Coverage& coverage) { return DrawCoverage(graphics, surface, coverage, paint); });
}

}  // namespace

Status DrawCoverage(const Graphics& graphics, const Surface& surface, const Coverage& coverage,
                    const Paint& paint) {
    if (coverage.Empty())
        return Ok;
    std::optional<Coverage> clip;
    const Rect area{coverage.x, coverage.y, coverage.width, coverage.height};
    if (const Status clipped = graphics.ClipCoverage(area, clip); clipped != Ok)
        return clipped;
    Blend(surface.Pixels(), coverage, clip ? &*clip : nullptr, paint, graphics.BlendCompositing());
    return Ok;
}

namespace {

// The pixels an axis-aligned rectangle (one figure of four corners) covers whole, within area;
// empty for any other figure. Inside them a drawing needs no mask.
Rect WholePixels(const FlatPath& figures, const Rect& area) {
    if (figures.size() != 1 || figures[0].points.size() != 4)
        return {};
    const std::vector<PointD>& p = figures[0].points;
    const bool across = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y &&
                        p[3].x == p[0].x;
    const bool down = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x &&
                      p[3].y == p[0].y;
    if (!across && !down)
        return {};
    const double x0 = std::max<double>(std::ceil(std::min(p[0].x, p[2].x)), area.X);
    const double y0 = std::max<double>(std::ceil(std::min(p[0].y, p[2].y)), area.Y);
    const double x1 = std::min<double>(std::floor(std::max(p[0].x, p[2].x)), area.X + area.Width);
    const double y1 =
        std::min<double>(std::floor(std::max(p[0].y, p[2].y)), area.Y + area.Height);
    if (!(x1 > x0) || !(y1 > y0))
        return {};
    return {static_cast<INT>(x0), static_cast<INT>(y0), static_cast<INT>(x1 - x0),
            static_cast<INT>(y1 - y0)};
}

Rect Intersection(const Rect& a, const Rect& b) {
    const INT x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    const INT x1 = std::min(a.X + a.Width, b.X + b.Width);
    const INT y1 = std::min(a.Y + a.Height, b.Y + b.Height);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Status FillFiguresInBands(const Graphics& graphics, const Surface& surface, FlatPath figures,
                          Edges edges, const Paint& paint, const std::function<bool()>& stop) {
    // Rows enough that cairo's work per band is worth it, few enough that a mask of the widest
    // surface stays small and stopping comes soon.
    constexpr int kBandRows = 64;
    const Rect area = graphics.VisibleArea(surface.Bounds());
    if (IsEmpty(area) || figures.empty())
        return Ok;
    ClampToBox(figures, Margin(area));
    const Rect touched = Touched(figures, area);
    // Aliased edges need no mask anywhere, and an upright rectangle none inside its whole pixels:
    // a mask there would only be read back as full.
    const Rect whole = edges == Edges::Aliased ? Rect{} : WholePixels(figures, touched);
    const auto masked = [&](const Rect& part) -> Status {
        if (IsEmpty(part))
            return Ok;
        Coverage coverage;
        if (const Status filled = FillCoverage(figures, FillModeWinding, edges, part, coverage);
            filled != Ok)
            return filled;
        return DrawCoverage(graphics, surface, coverage, paint);
    };
    for (int top = touched.Y; top < touched.Y + touched.Height; top += kBandRows) {
        if (stop && stop())
            return Aborted;
        const Rect band{touched.X, top, touched.Width,
                        std::min(kBandRows, touched.Y + touched.Height - top)};
        if (edges == Edges::Aliased) {
            PixelSet pixels;
            if (const Status filled = FillPixels(figures, FillModeWinding, band, pixels);
                filled != Ok)
                return filled;
            if (const Status drawn = DrawPixels(graphics, surface, pixels, band, paint);
                drawn != Ok)
                return drawn;
            continue;
        }
        const Rect inner = Intersection(band, whole);
        if (IsEmpty(inner)) {
            if (const Status drawn = masked(band); drawn != Ok)
                return drawn;
            continue;
        }
        if (const Status drawn = DrawPixels(graphics, surface, PixelSet(PixelSet::Rect{
                                                inner.X, inner.Y, inner.X + inner.Width,
                                                inner.Y + inner.Height}),
                                            inner, paint);
            drawn != Ok)
            return drawn;
        // The band's fringe around its whole pixels: the rows above and below them, and the
        // columns beside them.
        const int bandBottom = band.Y + band.Height, innerBottom = inner.Y + inner.Height;
        const int innerRight = inner.X + inner.Width;
        for (const Rect& part :
             {Rect{band.X, band.Y, band.Width, inner.Y - band.Y},
              Rect{band.X, innerBottom, band.Width, bandBottom - innerBottom},
              Rect{band.X, inner.Y, inner.X - band.X, inner.Height},
              Rect{innerRight, inner.Y, band.X + band.Width - innerRight, inner.Height}})
            if (const Status drawn = masked(part); drawn != Ok)
                return drawn;
    }
    return Ok;
}

Status FillPath(const Graphics& graphics, const Surface& surface, PathView path, FillMode fillMode,
                const Paint& paint) {
    const Rect area = graphics.VisibleArea(surface.Bounds());
    if (IsEmpty(area) || path.points.empty())
        return Ok;
    FlattenOptions options;
    options.box = Margin(area);
    FlatPath figures = Flatten(path, graphics.WorldToRaster(), options);
    ClampToBox(figures, *options.box);
    return DrawFigures(graphics, surface, figures, fillMode, area, paint);
}

Status StrokePath(const Graphics& graphics, const Surface& surface, PathView path, const Pen& pen,
                  const Paint& paint) {
    const Rect area = graphics.VisibleArea(surface.Bounds());
    if (IsEmpty(area) || path.points.empty())
        return Ok;
    // Flattened in world units to the device's flatness, as the stroker takes its figures; only
    // what the pen can reach the visible area from need be followed exactly.
    const Affine world = graphics.WorldToRaster();
    const auto toWorld = world.Inverse();
    if (!toWorld)
        return Ok;
    FlattenOptions options;
    options.flatness = kDefaultFlatness / world.MaxStretch();
    options.maxPoints = kMaxStrokedPoints;
    const double reach = StrokeReach(pen, world) + options.flatness;
    if (std::isfinite(reach)) {
        const RectD box = toWorld->MapBounds(Margin(area));
        options.box =
            RectD{box.left - reach, box.top - reach, box.right + reach, box.bottom + reach};
    }
    std::vector<std::vector<PointD>> outline;
    if (const Status stroked = StrokeOutline(pen, Flatten(path, Affine{}, options), world, outline);
        stroked != Ok)
        return stroked;
    FlatPath figures;
    figures.reserve(outline.size());
    for (std::vector<PointD>& polygon : outline)
        figures.push_back({std::move(polygon), true});
    ClampToBox(figures, Margin(area));
    return DrawFigures(graphics, surface, figures, FillModeWinding, area, paint);
}

}  // namespace charart::gdiplus
