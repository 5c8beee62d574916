// The drawing primitives of the flat API: each builds the figures GDI+ builds for it, as a path,
// and hands them to the renderer.
#include <cmath>
#include <span>
#include <vector>

#include "platform/gdiplus/brush_p.h"
#include "platform/gdiplus/curves_p.h"
#include "platform/gdiplus/gdiplus_flat_drawing.h"
#include "platform/gdiplus/region_p.h"
#include "platform/gdiplus/render_p.h"

using namespace charart::gdiplus;

namespace {

using namespace Gdiplus;
using charart::gdiplus::Graphics;

// What a graphics' brush or pen lays on its pixels.
std::unique_ptr<Paint> PaintOf(const Brush& brush, const Graphics& g) {
    return brush.MakePaint({g.WorldToDevice(), g.RenderingOrigin()});
}

// The frame of every outline: the graphics held, its surface open, the pen borrowed; then
// build(path) makes the figures to stroke, or answers why there are none.
template <class Build>
GpStatus Stroke(GpGraphics* graphics, GpPen* pen, Build&& build) {
    return WithGraphics(graphics, [&](Graphics& g) -> Status {
        const Lease<Pen> stroking = Borrow<Pen>(pen);
        if (!stroking)
            return stroking.Status();
        Path path;
        if (const Status built = build(path); built != Ok)
            return built;
        Surface surface;
        if (const Status opened = g.OpenSurface(surface); opened != Ok)
            return opened;
        return StrokePath(g, surface, path.View(), *stroking, *PaintOf(stroking->Fill(), g));
    });
}

// The frame of every fill, as Stroke with a brush; build also names the fill mode.
template <class Build>
GpStatus Fill(GpGraphics* graphics, GpBrush* brush, Build&& build) {
    return WithGraphics(graphics, [&](Graphics& g) -> Status {
        const Lease<Brush> filling = Borrow<Brush>(brush);
        if (!filling)
            return filling.Status();
        Path path;
        FillMode fillMode = FillModeAlternate;
        if (const Status built = build(path, fillMode); built != Ok)
            return built;
        Surface surface;
        if (const Status opened = g.OpenSurface(surface); opened != Ok)
            return opened;
        const std::unique_ptr<Paint> paint = PaintOf(*filling, g);
        return FillPath(g, surface, path.View(), fillMode, *paint);
    });
}

// The caller's points; InvalidParameter for a null array or fewer than least points,
// OutOfMemory for more than a path holds (before anything of that size is made).
template <class Record>
Status ReadPoints(const Record* points, INT count, INT least, std::vector<PointD>& out) {
    if (!points || count < least || count < 1)
        return InvalidParameter;
    if (static_cast<size_t>(count) > Path::kMaxPoints)
        return OutOfMemory;
    out.reserve(static_cast<size_t>(count));
    for (INT i = 0; i < count; ++i)
        out.push_back(ToPointD(points[i]));
    return Ok;
}

bool AllFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A box a shape is inscribed in. GDI+ draws nothing for one turned inside out (a negative width
// or height) and says Ok; a coordinate that is not finite is InvalidParameter.
enum class Box { Shape, Nothing, Invalid };

Box CheckBox(double x, double y, double width, double height) {
    if (!AllFinite({x, y, width, height}))
        return Box::Invalid;
    return width < 0 || height < 0 ? Box::Nothing : Box::Shape;
}

RectD BoxOf(double x, double y, double width, double height) {
    return {x, y, x + width, y + height};
}

// Adds a shape inscribed in a box, after CheckBox.
template <class Add>
Status AddInBox(double x, double y, double width, double height, Add&& add) {
    switch (CheckBox(x, y, width, height)) {
        case Box::Invalid:
            return InvalidParameter;
        case Box::Nothing:
            return Ok;
        case Box::Shape:
            break;
    }
    return add(BoxOf(x, y, width, height));
}

// The boxes of an array of rectangles; those turned inside out are left out.
template <class Record>
Status ReadRects(const Record* rects, INT count, std::vector<RectD>& out) {
    if (!rects || count < 1)
        return InvalidParameter;
    if (static_cast<size_t>(count) > Path::kMaxPoints / 4)
        return OutOfMemory;
    for (INT i = 0; i < count; ++i) {
        const Record& r = rects[i];
        switch (CheckBox(r.X, r.Y, r.Width, r.Height)) {
            case Box::Invalid:
                return InvalidParameter;
            case Box::Nothing:
                break;
            case Box::Shape:
                out.push_back(BoxOf(r.X, r.Y, r.Width, r.Height));
                break;
        }
    }
    return Ok;
}

// A polygon's points: at least two; two make a line there and back.
Status AddPolygon(Path& path, const std::vector<PointD>& points) {
    if (points.size() >= 3)
        return path.AddPolygon(points);
    if (const Status added = path.AddLines(points); added != Ok)
        return added;
    path.CloseFigure();
    return Ok;
}

std::optional<FillMode> ReadFillMode(const FillMode& fillMode) {
    return EnumArgument(fillMode, FillModeAlternate, FillModeWinding);
}

// ---- the shared bodies of the float and integer forms ----

GpStatus DrawLine(GpGraphics* graphics, GpPen* pen, double x1, double y1, double x2, double y2) {
    return Stroke(graphics, pen, [&](Path& path) {
        const PointD points[] = {{x1, y1}, {x2, y2}};
        return path.AddLines(points);
    });
}

template <class Record>
GpStatus DrawLines(GpGraphics* graphics, GpPen* pen, const Record* points, INT count) {
    return Stroke(graphics, pen, [&](Path& path) {
        std::vector<PointD> read;
        if (const Status status = ReadPoints(points, count, 2, read); status != Ok)
            return status;
        return path.AddLines(read);
    });
}

GpStatus DrawArc(GpGraphics* graphics, GpPen* pen, double x, double y, double width, double height,
                 double startAngle, double sweepAngle) {
    return Stroke(graphics, pen, [&](Path& path) {
        if (!AllFinite({startAngle, sweepAngle}))
            return InvalidParameter;
        return AddInBox(x, y, width, height,
                        [&](const RectD& box) { return path.AddArc(box, startAngle, sweepAngle); });
    });
}

template <class Record>
GpStatus DrawBeziers(GpGraphics* graphics, GpPen* pen, const Record* points, INT count) {
    return Stroke(graphics, pen, [&](Path& path) {
        std::vector<PointD> read;
        if (const Status status = ReadPoints(points, count, 4, read); status != Ok)
            return status;
        return path.AddBeziers(read);
    });
}

template <class Record>
GpStatus DrawRectangles(GpGraphics* graphics, GpPen* pen, const Record* rects, INT count) {
    return Stroke(graphics, pen, [&](Path& path) {
        std::vector<RectD> boxes;
        if (const Status status = ReadRects(rects, count, boxes); status != Ok)
            return status;
        return boxes.empty() ? Ok : path.AddRectangles(boxes);
    });
}

GpStatus DrawRectangle(GpGraphics* graphics, GpPen* pen, double x, double y, double width,
                       double height) {
    const RectF rect{static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                     static_cast<REAL>(height)};
    return DrawRectangles(graphics, pen, &rect, 1);
}

GpStatus DrawEllipse(GpGraphics* graphics, GpPen* pen, double x, double y, double width,
                     double height) {
    return Stroke(graphics, pen, [&](Path& path) {
        return AddInBox(x, y, width, height,
                        [&](const RectD& box) { return path.AddEllipse(box); });
    });
}

GpStatus DrawPie(GpGraphics* graphics, GpPen* pen, double x, double y, double width, double height,
                 double startAngle, double sweepAngle) {
    return Stroke(graphics, pen, [&](Path& path) {
        if (!AllFinite({startAngle, sweepAngle}))
            return InvalidParameter;
        return AddInBox(x, y, width, height,
                        [&](const RectD& box) { return path.AddPie(box, startAngle, sweepAngle); });
    });
}

template <class Record>
GpStatus DrawPolygon(GpGraphics* graphics, GpPen* pen, const Record* points, INT count) {
    return Stroke(graphics, pen, [&](Path& path) {
        std::vector<PointD> read;
        if (const Status status = ReadPoints(points, count, 2, read); status != Ok)
            return status;
        return AddPolygon(path, read);
    });
}

template <class Record>
GpStatus DrawCurve3(GpGraphics* graphics, GpPen* pen, const Record* points, INT count, INT offset,
                    INT numberOfSegments, REAL tension) {
    return Stroke(graphics, pen, [&](Path& path) {
        std::vector<PointD> read;
        if (const Status status = ReadPoints(points, count, 2, read); status != Ok)
            return status;
        if (offset < 0 || numberOfSegments < 1)
            return InvalidParameter;
        return path.AddCurve(read, static_cast<size_t>(offset),
                             static_cast<size_t>(numberOfSegments), tension);
    });
}

template <class Record>
GpStatus DrawCurve2(GpGraphics* graphics, GpPen* pen, const Record* points, INT count,
                    REAL tension) {
    return DrawCurve3(graphics, pen, points, count, 0, count > 1 ? count - 1 : 1, tension);
}

template <class Record>
GpStatus DrawClosedCurve2(GpGraphics* graphics, GpPen* pen, const Record* points, INT count,
                          REAL tension) {
    return Stroke(graphics, pen, [&](Path& path) {
        std::vector<PointD> read;
        if (const Status status = ReadPoints(points, count, 3, read); status != Ok)
            return status;
        return path.AddClosedCurve(read, tension);
    });
}

template <class Record>
GpStatus FillRectangles(GpGraphics* graphics, GpBrush* brush, const Record* rects, INT count) {
    return Fill(graphics, brush, [&](Path& path, FillMode& fillMode) {
        std::vector<RectD> boxes;
        if (const Status status = ReadRects(rects, count, boxes); status != Ok)
            return status;
        // Rectangles that overlap are filled once: all run the same way round.
        fillMode = FillModeWinding;
        return boxes.empty() ? Ok : path.AddRectangles(boxes);
    });
}

GpStatus FillRectangle(GpGraphics* graphics, GpBrush* brush, double x, double y, double width,
                       double height) {
    const RectF rect{static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                     static_cast<REAL>(height)};
    return FillRectangles(graphics, brush, &rect, 1);
}

template <class Record>
GpStatus FillPolygon(GpGraphics* graphics, GpBrush* brush, const Record* points, INT count,
                     const FillMode& mode) {
    return Fill(graphics, brush, [&](Path& path, FillMode& fillMode) {
        const auto checked = ReadFillMode(mode);
        if (!checked)
            return InvalidParameter;
        fillMode = *checked;
        std::vector<PointD> read;
        if (const Status status = ReadPoints(points, count, 2, read); status != Ok)
            return status;
        return AddPolygon(path, read);
    });
}

GpStatus FillEllipse(GpGraphics* graphics, GpBrush* brush, double x, double y, double width,
                     double height) {
    return Fill(graphics, brush, [&](Path& path, FillMode&) {
        return AddInBox(x, y, width, height,
                        [&](const RectD& box) { return path.AddEllipse(box); });
    });
}

GpStatus FillPie(GpGraphics* graphics, GpBrush* brush, double x, double y, double width,
                 double height, double startAngle, double sweepAngle) {
    return Fill(graphics, brush, [&](Path& path, FillMode&) {
        if (!AllFinite({startAngle, sweepAngle}))
            return InvalidParameter;
        return AddInBox(x, y, width, height,
                        [&](const RectD& box) { return path.AddPie(box, startAngle, sweepAngle); });
    });
}

template <class Record>
GpStatus FillClosedCurve2(GpGraphics* graphics, GpBrush* brush, const Record* points, INT count,
                          REAL tension, const FillMode& mode) {
    return Fill(graphics, brush, [&](Path& path, FillMode& fillMode) {
        const auto checked = ReadFillMode(mode);
        if (!checked)
            return InvalidParameter;
        fillMode = *checked;
        std::vector<PointD> read;
        if (const Status status = ReadPoints(points, count, 3, read); status != Ok)
            return status;
        return path.AddClosedCurve(read, tension);
    });
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    return DrawLine(graphics, pen, x1, y1, x2, y2);
}

GpStatus GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2) {
    return DrawLine(graphics, pen, x1, y1, x2, y2);
}

GpStatus GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    return DrawLines(graphics, pen, points, count);
}

GpStatus GdipDrawLinesI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
    return DrawLines(graphics, pen, points, count);
}

GpStatus GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                     REAL startAngle, REAL sweepAngle) {
    return DrawArc(graphics, pen, x, y, width, height, startAngle, sweepAngle);
}

GpStatus GdipDrawArcI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height,
                      REAL startAngle, REAL sweepAngle) {
    return DrawArc(graphics, pen, x, y, width, height, startAngle, sweepAngle);
}

GpStatus GdipDrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2,
                        REAL x3, REAL y3, REAL x4, REAL y4) {
    const PointF points[] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    return DrawBeziers(graphics, pen, points, 4);
}

GpStatus GdipDrawBezierI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2, INT x3,
                         INT y3, INT x4, INT y4) {
    const Point points[] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    return DrawBeziers(graphics, pen, points, 4);
}

GpStatus GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    return DrawBeziers(graphics, pen, points, count);
}

GpStatus GdipDrawBeziersI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
    return DrawBeziers(graphics, pen, points, count);
}

GpStatus GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width,
                           REAL height) {
    return DrawRectangle(graphics, pen, x, y, width, height);
}

GpStatus GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height) {
    const Rect rect{x, y, width, height};
    return DrawRectangles(graphics, pen, &rect, 1);
}

GpStatus GdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const GpRectF* rects, INT count) {
    return DrawRectangles(graphics, pen, rects, count);
}

GpStatus GdipDrawRectanglesI(GpGraphics* graphics, GpPen* pen, const GpRect* rects, INT count) {
    return DrawRectangles(graphics, pen, rects, count);
}

GpStatus GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width,
                         REAL height) {
    return DrawEllipse(graphics, pen, x, y, width, height);
}

GpStatus GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height) {
    return DrawEllipse(graphics, pen, x, y, width, height);
}

GpStatus GdipDrawPie(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                     REAL startAngle, REAL sweepAngle) {
    return DrawPie(graphics, pen, x, y, width, height, startAngle, sweepAngle);
}

GpStatus GdipDrawPieI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height,
                      REAL startAngle, REAL sweepAngle) {
    return DrawPie(graphics, pen, x, y, width, height, startAngle, sweepAngle);
}

GpStatus GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    return DrawPolygon(graphics, pen, points, count);
}

GpStatus GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
    return DrawPolygon(graphics, pen, points, count);
}

GpStatus GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) {
    return WithGraphics(graphics, [&](Graphics& g) -> Status {
        const Lease<Pen> stroking = Borrow<Pen>(pen);
        if (!stroking)
            return stroking.Status();
        const Lease<Path> found = Borrow<Path>(path);
        if (!found)
            return found.Status();
        Surface surface;
        if (const Status opened = g.OpenSurface(surface); opened != Ok)
            return opened;
        return StrokePath(g, surface, found->View(), *stroking, *PaintOf(stroking->Fill(), g));
    });
}

GpStatus GdipDrawCurve(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    return DrawCurve2(graphics, pen, points, count, kDefaultTension);
}

GpStatus GdipDrawCurveI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
    return DrawCurve2(graphics, pen, points, count, kDefaultTension);
}

GpStatus GdipDrawCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count,
                        REAL tension) {
    return DrawCurve2(graphics, pen, points, count, tension);
}

GpStatus GdipDrawCurve2I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count,
                         REAL tension) {
    return DrawCurve2(graphics, pen, points, count, tension);
}

GpStatus GdipDrawCurve3(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count,
                        INT offset, INT numberOfSegments, REAL tension) {
    return DrawCurve3(graphics, pen, points, count, offset, numberOfSegments, tension);
}

GpStatus GdipDrawCurve3I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count,
                         INT offset, INT numberOfSegments, REAL tension) {
    return DrawCurve3(graphics, pen, points, count, offset, numberOfSegments, tension);
}

GpStatus GdipDrawClosedCurve(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    return DrawClosedCurve2(graphics, pen, points, count, kDefaultTension);
}

GpStatus GdipDrawClosedCurveI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
    return DrawClosedCurve2(graphics, pen, points, count, kDefaultTension);
}

GpStatus GdipDrawClosedCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count,
                              REAL tension) {
    return DrawClosedCurve2(graphics, pen, points, count, tension);
}

GpStatus GdipDrawClosedCurve2I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count,
                               REAL tension) {
    return DrawClosedCurve2(graphics, pen, points, count, tension);
}

GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
    return WithGraphics(graphics, [&](Graphics& g) -> Status {
        Surface surface;
        if (const Status opened = g.OpenSurface(surface); opened != Ok)
            return opened;
        const Rect area = g.VisibleArea(surface.Bounds());
        if (area.Width <= 0 || area.Height <= 0)
            return Ok;
        // The clip's pixels are whole, so the cleared pixels are its rectangles: no mask.
        PixelSet visible;
        if (const Status clipped = g.ClipPixels(area, visible); clipped != Ok)
            return clipped;
        // Clearing replaces, whatever the compositing mode says.
        BlendWhole(surface.Pixels(), visible, SolidPaint(color), {CompositingModeSourceCopy, false});
        return Ok;
    });
}

GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                           REAL height) {
    return FillRectangle(graphics, brush, x, y, width, height);
}

GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width,
                            INT height) {
    const Rect rect{x, y, width, height};
    return FillRectangles(graphics, brush, &rect, 1);
}

GpStatus GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count) {
    return FillRectangles(graphics, brush, rects, count);
}

GpStatus GdipFillRectanglesI(GpGraphics* graphics, GpBrush* brush, const GpRect* rects, INT count) {
    return FillRectangles(graphics, brush, rects, count);
}

GpStatus GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count,
                         GpFillMode fillMode) {
    return FillPolygon(graphics, brush, points, count, fillMode);
}

GpStatus GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count,
                          GpFillMode fillMode) {
    return FillPolygon(graphics, brush, points, count, fillMode);
}

GpStatus GdipFillPolygon2(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count) {
    return FillPolygon(graphics, brush, points, count, FillModeAlternate);
}

GpStatus GdipFillPolygon2I(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count) {
    return FillPolygon(graphics, brush, points, count, FillModeAlternate);
}

GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                         REAL height) {
    return FillEllipse(graphics, brush, x, y, width, height);
}

GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width,
                          INT height) {
    return FillEllipse(graphics, brush, x, y, width, height);
}

GpStatus GdipFillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height,
                     REAL startAngle, REAL sweepAngle) {
    return FillPie(graphics, brush, x, y, width, height, startAngle, sweepAngle);
}

GpStatus GdipFillPieI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height,
                      REAL startAngle, REAL sweepAngle) {
    return FillPie(graphics, brush, x, y, width, height, startAngle, sweepAngle);
}

GpStatus GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
    return WithGraphics(graphics, [&](Graphics& g) -> Status {
        const Lease<Brush> filling = Borrow<Brush>(brush);
        if (!filling)
            return filling.Status();
        const Lease<Path> found = Borrow<Path>(path);
        if (!found)
            return found.Status();
        Surface surface;
        if (const Status opened = g.OpenSurface(surface); opened != Ok)
            return opened;
        const std::unique_ptr<Paint> paint = PaintOf(*filling, g);
        return FillPath(g, surface, found->View(), found->FillMode(), *paint);
    });
}

GpStatus GdipFillClosedCurve(GpGraphics* graphics, GpBrush* brush, const GpPointF* points,
                             INT count) {
    return FillClosedCurve2(graphics, brush, points, count, kDefaultTension, FillModeAlternate);
}

GpStatus GdipFillClosedCurveI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points,
                              INT count) {
    return FillClosedCurve2(graphics, brush, points, count, kDefaultTension, FillModeAlternate);
}

GpStatus GdipFillClosedCurve2(GpGraphics* graphics, GpBrush* brush, const GpPointF* points,
                              INT count, REAL tension, GpFillMode fillMode) {
    return FillClosedCurve2(graphics, brush, points, count, tension, fillMode);
}

GpStatus GdipFillClosedCurve2I(GpGraphics* graphics, GpBrush* brush, const GpPoint* points,
                               INT count, REAL tension, GpFillMode fillMode) {
    return FillClosedCurve2(graphics, brush, points, count, tension, fillMode);
}

GpStatus GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region) {
    return WithGraphics(graphics, [&](Graphics& g) -> Status {
        const Lease<Brush> filling = Borrow<Brush>(brush);
        if (!filling)
            return filling.Status();
        const Lease<charart::gdiplus::Region> found = Borrow<charart::gdiplus::Region>(region);
        if (!found)
            return found.Status();
        Surface surface;
        if (const Status opened = g.OpenSurface(surface); opened != Ok)
            return opened;
        const Rect area = g.VisibleArea(surface.Bounds());
        if (area.Width <= 0 || area.Height <= 0)
            return Ok;
        // A region's pixels are those whose centres it holds, whatever the smoothing mode.
        Coverage coverage;
        if (const Status covered = RegionCoverage(*found, g.WorldToRaster(), area, coverage);
            covered != Ok)
            return covered;
        const std::unique_ptr<Paint> paint = PaintOf(*filling, g);
        return DrawCoverage(g, surface, coverage, *paint);
    });
}

}  // namespace Gdiplus::DllExports
