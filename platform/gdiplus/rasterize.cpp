#include "platform/gdiplus/rasterize_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

using namespace Gdiplus;

namespace charart::gdiplus {
namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// The rows and columns of the mask that hold any coverage, as the rectangle of area they are.
Rect InkedPart(const unsigned char* data, int stride, const Rect& area) {
    int top = area.Height, bottom = -1, left = area.Width, right = -1;
    for (int y = 0; y < area.Height; ++y) {
        const InkedColumns inked = FindInked(data + static_cast<ptrdiff_t>(y) * stride, area.Width);
        if (inked.first == inked.end)
            continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, inked.first);
        right = std::max(right, inked.end - 1);
    }
    if (bottom < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// Cairo draws into a buffer of the thread's that keeps its room from mask to mask (a large one
// is let go), and the rows and columns that hold ink are copied out of it. A shape drawn in bands
// clears and reads only its bands' columns of a buffer as large as its bounds, so the room kept
// is that of a fair-sized bitmap: a long line would otherwise map and fault its buffer anew.
constexpr size_t kKeptMaskBytes = size_t{4} << 20;

struct MaskBuffer {
    std::vector<uint8_t>& bytes;
    ~MaskBuffer() {
        if (bytes.size() > kKeptMaskBytes)
            std::vector<uint8_t>().swap(bytes);
    }
};

std::vector<uint8_t>& ThreadMask() {
    thread_local std::vector<uint8_t> mask;
    return mask;
}

// Fills the figures added by addFigures into the mask of area at data, whose pixels cairo mixes
// onto (zero where coverage is to come back).
template <class AddFigures>
Status CairoFill(AddFigures&& addFigures, FillMode fillMode, Edges edges, const Rect& area,
                 uint8_t* data, int stride) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_A8, area.Width, area.Height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return OutOfMemory;
    {
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        cairo_translate(cr.get(), -area.X, -area.Y);
        cairo_set_fill_rule(cr.get(), fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING
                                                                  : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_antialias(
            cr.get(), edges == Edges::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
        addFigures(cr.get());
        cairo_fill(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return OutOfMemory;
    }
    cairo_surface_flush(surface.get());
    return Ok;
}

// The coverage of window, a rectangle of the mask of area at data, as it stands.
void CopyWindow(const uint8_t* data, int stride, const Rect& area, const Rect& window,
                Coverage& out) {
    out.alpha.clear();
    out.alpha.reserve(static_cast<size_t>(window.Width) * window.Height);
    const uint8_t* const first =
        data + static_cast<ptrdiff_t>(window.Y - area.Y) * stride + (window.X - area.X);
    for (int y = 0; y < window.Height; ++y) {
        const uint8_t* const row = first + static_cast<ptrdiff_t>(y) * stride;
        out.alpha.insert(out.alpha.end(), row, row + window.Width);
    }
    out.x = window.X;
    out.y = window.Y;
    out.width = window.Width;
    out.height = window.Height;
}

// The inked part of the mask of area at data, as coverage; empty when nothing is inked.
void CopyInked(const uint8_t* data, int stride, const Rect& area, Coverage& out) {
    out = {};
    const Rect inked = InkedPart(data, stride, area);
    if (inked.Width > 0)
        CopyWindow(data, stride, area,
                   {area.X + inked.X, area.Y + inked.Y, inked.Width, inked.Height}, out);
}

template <class AddFigures>
Status Fill(AddFigures&& addFigures, FillMode fillMode, Edges edges, const Rect& area,
            Coverage& out) {
    out = {};
    if (area.Width <= 0 || area.Height <= 0)
        return Ok;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, area.Width);
    if (stride <= 0)
        return OutOfMemory;
    const MaskBuffer mask{ThreadMask()};
    const size_t size = static_cast<size_t>(stride) * area.Height;
    if (mask.bytes.size() < size)
        mask.bytes.resize(size);
    std::memset(mask.bytes.data(), 0, size);
    uint8_t* const data = mask.bytes.data();
    if (const Status filled = CairoFill(addFigures, fillMode, edges, area, data, stride);
        filled != Ok)
        return filled;
    CopyInked(data, stride, area, out);
    return Ok;
}

// ---- aliased pixels ----
//
// Coordinates become integers in 1/256 of a pixel; pixel (c, r) has its centre at
// (256 c + 128, 256 r + 128). An edge crosses the rows whose centres lie in [top, bottom) and,
// on each, leaves its area's pixels from the first one whose centre lies at or right of the
// crossing. That boundary is a ceiling of a fraction, followed row by row with a quotient and a
// remainder, so no rounding ever decides a pixel.

using Int128 = __int128;

// Past this, in pixels, a coordinate is clamped: far beyond any area, and small enough that
// every product below fits.
constexpr double kMaxCoordinate = 1u << 30;

int64_t ToFixed(double v) {
    // NaN fails both tests and lands on the lower bound.
    if (!(v >= -kMaxCoordinate))
        v = -kMaxCoordinate;
    if (v > kMaxCoordinate)
        v = kMaxCoordinate;
    return std::llrint(v * 256);
}

template <class Int>
Int FloorDiv(Int a, Int b) {
    Int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

template <class Int>
Int CeilDiv(Int a, Int b) {
    return -FloorDiv<Int>(-a, b);
}

// The first row or column whose centre lies at or past the fixed coordinate v.
int64_t FirstCentreFrom(int64_t v) {
    return CeilDiv<int64_t>(v - 128, 256);
}

// An edge from its top end (x0, y0) down, in 1/256 pixel, over the rows [firstRow, endRow).
struct Edge {
    int64_t x0, y0;
    // The edge's run across and down, times 256: the crossing moves by perRow / den a row.
    int64_t perRow, den;
    // The current row's boundary, the first pixel at or right of the crossing: the ceiling of a
    // fraction numerator / den, kept as boundary = (numerator + rem) / den, 0 <= rem < den.
    int64_t boundary = 0;
    int64_t rem = 0;
    int32_t firstRow, endRow;
    int32_t dir;  // +1 running down, -1 running up

    void StartAt(int64_t row) {
        if (perRow == 0) {
            boundary = FirstCentreFrom(x0);
            return;
        }
        // The crossing is x0 + (centre - y0) dx / dy, in the units of perRow and den.
        const Int128 numerator = static_cast<Int128>(x0 - 128) * (den / 256) +
                                 static_cast<Int128>(256 * row + 128 - y0) * (perRow / 256);
        const Int128 b = CeilDiv<Int128>(numerator, den);
        boundary = static_cast<int64_t>(b);
        rem = static_cast<int64_t>(b * den - numerator);
    }
    // How many rows, this one included, keep this boundary: a steep edge keeps it for many.
    int64_t RowsAlike() const {
        if (perRow > 0)
            return rem / perRow + 1;
        if (perRow < 0)
            return (den - rem - perRow - 1) / -perRow;
        return std::numeric_limits<int64_t>::max();
    }
    void Advance(int64_t rows) {
        if (perRow == 0)
            return;
        const Int128 t = static_cast<Int128>(rem) - static_cast<Int128>(rows) * perRow;
        const Int128 carried = FloorDiv<Int128>(t, den);
        boundary -= static_cast<int64_t>(carried);
        rem = static_cast<int64_t>(t - carried * den);
    }
};

template <class Figures, class PointsOf>
std::vector<Edge> EdgesOf(const Figures& figures, PointsOf pointsOf, const Rect& area) {
    const int64_t areaTop = area.Y;
    const int64_t areaBottom = static_cast<int64_t>(area.Y) + area.Height;
    size_t count = 0;
    for (const auto& figure : figures)
        count += pointsOf(figure).size();
    std::vector<Edge> edges;
    edges.reserve(count);
    for (const auto& figure : figures) {
        const std::vector<PointD>& points = pointsOf(figure);
        for (size_t i = 0; i < points.size(); ++i) {
            const PointD a = points[i];
            const PointD b = points[(i + 1) % points.size()];
            int64_t x0 = ToFixed(a.x), y0 = ToFixed(a.y), x1 = ToFixed(b.x), y1 = ToFixed(b.y);
            if (y0 == y1)
                continue;
            int32_t dir = 1;
            if (y0 > y1) {
                std::swap(x0, x1);
                std::swap(y0, y1);
                dir = -1;
            }
            const int64_t firstRow = std::max(FirstCentreFrom(y0), areaTop);
            const int64_t endRow = std::min(FirstCentreFrom(y1), areaBottom);
            if (firstRow < endRow)
                edges.push_back({x0, y0, 256 * (x1 - x0), 256 * (y1 - y0), 0, 0,
                                 static_cast<int32_t>(firstRow), static_cast<int32_t>(endRow),
                                 dir});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
    return edges;
}

struct Crossing {
    int64_t boundary;
    int dir;
};

// The spans of one row between its crossings, sorted by boundary, as left, right pairs within
// [left, right).
void SpansOfRow(std::vector<Crossing>& crossings, FillMode fillMode, int64_t left, int64_t right,
                std::vector<int32_t>& spans) {
    spans.clear();
    const auto inside = [&](int winding) {
        return fillMode == FillModeWinding ? winding != 0 : (winding & 1) != 0;
    };
    int winding = 0;
    int64_t start = 0;
    for (size_t i = 0; i < crossings.size();) {
        const int64_t at = crossings[i].boundary;
        const bool before = inside(winding);
        for (; i < crossings.size() && crossings[i].boundary == at; ++i)
            winding += crossings[i].dir;
        const bool after = inside(winding);
        if (!before && after) {
            start = at;
        } else if (before && !after) {
            const int64_t from = std::max(start, left);
            const int64_t to = std::min(at, right);
            if (from < to) {
                spans.push_back(static_cast<int32_t>(from));
                spans.push_back(static_cast<int32_t>(to));
            }
        }
    }
}

Status Scan(std::vector<Edge> edges, FillMode fillMode, const Rect& area, PixelBudget* budget,
            PixelSet& out) {
    out = {};
    if (area.Width <= 0 || area.Height <= 0)
        return Ok;
    const int64_t left = area.X;
    const int64_t right = static_cast<int64_t>(area.X) + area.Width;
    const int64_t areaBottom = static_cast<int64_t>(area.Y) + area.Height;
    // The edges crossing the current row, by their place in edges, left to right.
    std::vector<uint32_t> active;
    const auto byBoundary = [&](uint32_t a, uint32_t b) {
        return edges[a].boundary < edges[b].boundary;
    };
    std::vector<Crossing> crossings;
    std::vector<int32_t> spans;
    size_t next = 0;
    int64_t row = area.Y;
    while (row < areaBottom && (next < edges.size() || !active.empty())) {
        if (active.empty())
            row = std::max<int64_t>(row, edges[next].firstRow);
        for (; next < edges.size() && edges[next].firstRow <= row; ++next) {
            edges[next].StartAt(row);
            active.push_back(static_cast<uint32_t>(next));
        }
        // The rows until an edge starts, ends or moves its boundary all look alike.
        if (!std::is_sorted(active.begin(), active.end(), byBoundary))
            std::sort(active.begin(), active.end(), byBoundary);
        crossings.clear();
        int64_t rows = (next < edges.size() ? edges[next].firstRow : areaBottom) - row;
        for (const uint32_t i : active) {
            const Edge& e = edges[i];
            crossings.push_back({e.boundary, e.dir});
            rows = std::min({rows, e.endRow - row, e.RowsAlike()});
        }
        if (budget) {
            if (active.size() > budget->work)
                return OutOfMemory;
            budget->work -= active.size();
        }
        SpansOfRow(crossings, fillMode, left, right, spans);
        const int64_t until = row + rows;
        out.AppendBand(static_cast<int32_t>(row), static_cast<int32_t>(until), spans);
        if (budget && out.Size() > budget->rects)
            return OutOfMemory;
        row = until;
        std::erase_if(active, [&](uint32_t i) { return edges[i].endRow <= row; });
        for (const uint32_t i : active)
            edges[i].Advance(rows);
    }
    return Ok;
}

// A single figure of four corners whose sides run along the axes, as its edges in 1/256 pixel.
std::optional<platform::RectEdges<int64_t>> UprightRectangle(const FlatPath& figures) {
    if (figures.size() != 1 || figures[0].points.size() != 4)
        return std::nullopt;
    const std::vector<PointD>& p = figures[0].points;
    const bool acrossFirst =
        p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool downFirst =
        p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    if (!acrossFirst && !downFirst)
        return std::nullopt;
    const int64_t x0 = ToFixed(p[0].x), x1 = ToFixed(p[2].x);
    const int64_t y0 = ToFixed(p[0].y), y1 = ToFixed(p[2].y);
    return platform::RectEdges<int64_t>{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                        std::max(y0, y1)};
}

// An upright rectangle's pixels, those whose centres lie in it, as the scan would find them and
// at the work it would count (its two edges, over rows all alike), without setting one up.
Status FillUpright(const platform::RectEdges<int64_t>& fixed, const Rect& area, PixelBudget* budget,
                   PixelSet& out) {
    out = {};
    const int64_t left = std::max<int64_t>(FirstCentreFrom(fixed.left), area.X);
    const int64_t right =
        std::min<int64_t>(FirstCentreFrom(fixed.right), int64_t{area.X} + area.Width);
    const int64_t top = std::max<int64_t>(FirstCentreFrom(fixed.top), area.Y);
    const int64_t bottom =
        std::min<int64_t>(FirstCentreFrom(fixed.bottom), int64_t{area.Y} + area.Height);
    if (left >= right || top >= bottom)
        return Ok;
    if (budget) {
        if (budget->work < 2)
            return OutOfMemory;
        budget->work -= 2;
    }
    out = PixelSet(
        platform::RectEdges<int32_t>{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                     static_cast<int32_t>(right), static_cast<int32_t>(bottom)});
    if (budget && out.Size() > budget->rects)
        return OutOfMemory;
    return Ok;
}

const std::vector<PointD>& PointsOfFigure(const FlatFigure& figure) {
    return figure.points;
}
const std::vector<PointD>& PointsOfPolygon(const std::vector<PointD>& polygon) {
    return polygon;
}

Status AliasedCoverage(Status scanned, const PixelSet& pixels, Coverage& out) {
    if (scanned != Ok)
        return scanned;
    return CoverageOf(pixels, out);
}

// A shape that covers little of its bounds (a long thin line, an outline) is rasterized in bands
// of rows, each band as wide as the shape is within it: a mask of the whole bounds would be
// mostly nothing, and clearing and scanning that nothing would cost more than the shape. Whole
// pixel bands leave every pixel's coverage as one mask would give it.
constexpr int kBandRows = 32;
// Each band hands cairo every edge again: past this many edge-bands, one mask is cheaper.
constexpr size_t kMostEdgeBands = size_t{1} << 16;

// The columns of each band of area that the figures' edges reach, grown by a pixel for
// anti-aliasing and cut by area; empty (left >= right) for a band they do not reach. Nothing
// when banding would not pay.
std::optional<std::vector<std::pair<int, int>>> BandColumns(const FlatPath& figures,
                                                            const Rect& area) {
    const size_t bands = (static_cast<size_t>(area.Height) + kBandRows - 1) / kBandRows;
    size_t edges = 0;
    for (const FlatFigure& figure : figures)
        edges += figure.points.size();
    if (bands < 4 || edges * bands > kMostEdgeBands)
        return std::nullopt;
    std::vector<std::pair<double, double>> reach(bands, {INFINITY, -INFINITY});
    const double top = area.Y;
    const auto extend = [&](size_t band, double x0, double x1) {
        reach[band].first = std::min({reach[band].first, x0, x1});
        reach[band].second = std::max({reach[band].second, x0, x1});
    };
    for (const FlatFigure& figure : figures) {
        const std::vector<PointD>& points = figure.points;
        for (size_t i = 0; i < points.size(); ++i) {
            const PointD a = points[i];
            const PointD b = points[(i + 1) % points.size()];
            const double y0 = std::max(std::min(a.y, b.y), top);
            const double y1 = std::min(std::max(a.y, b.y), top + area.Height);
            if (!(y1 >= y0))
                continue;
            const auto xAt = [&](double y) {
                return a.y == b.y ? a.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
            };
            const size_t first = static_cast<size_t>((y0 - top) / kBandRows);
            const size_t last = std::min(bands - 1, static_cast<size_t>((y1 - top) / kBandRows));
            for (size_t band = first; band <= last; ++band) {
                const double from = std::max(y0, top + static_cast<double>(band) * kBandRows);
                const double to = std::min(y1, top + static_cast<double>(band + 1) * kBandRows);
                extend(band, xAt(from), xAt(to));
            }
        }
    }
    std::vector<std::pair<int, int>> columns(bands);
    double banded = 0;
    for (size_t band = 0; band < bands; ++band) {
        const double left = std::max<double>(std::floor(reach[band].first) - 1, area.X);
        const double right =
            std::min<double>(std::ceil(reach[band].second) + 1, area.X + area.Width);
        if (right > left) {
            columns[band] = {static_cast<int>(left), static_cast<int>(right)};
            banded += right - left;
        }
    }
    if (banded * kBandRows * 2 > static_cast<double>(area.Width) * area.Height)
        return std::nullopt;
    return columns;
}

}  // namespace

Status FillPixels(const FlatPath& figures, FillMode fillMode, const Rect& area, PixelSet& out,
                  PixelBudget* budget) {
    if (const auto upright = UprightRectangle(figures))
        return FillUpright(*upright, area, budget, out);
    return Scan(EdgesOf(figures, PointsOfFigure, area), fillMode, area, budget, out);
}

Status FillPixels(const std::vector<std::vector<PointD>>& polygons, FillMode fillMode,
                  const Rect& area, PixelSet& out, PixelBudget* budget) {
    return Scan(EdgesOf(polygons, PointsOfPolygon, area), fillMode, area, budget, out);
}

int64_t FirstPixelFrom(double v) {
    return FirstCentreFrom(ToFixed(v));
}

Status CoverageOf(const PixelSet& pixels, Coverage& out) {
    out = {};
    const auto bounds = pixels.Bounds();
    if (!bounds)
        return Ok;
    try {
        out.alpha.assign(static_cast<size_t>(bounds->right - bounds->left) *
                             static_cast<size_t>(bounds->bottom - bounds->top),
                         0);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    out.x = bounds->left;
    out.y = bounds->top;
    out.width = bounds->right - bounds->left;
    out.height = bounds->bottom - bounds->top;
    pixels.ForEachRect([&](const platform::RectEdges<int32_t>& r) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memset(
                out.alpha.data() + static_cast<size_t>(y - out.y) * out.width + (r.left - out.x),
                255, static_cast<size_t>(r.right - r.left));
    });
    return Ok;
}

Status FillCoverage(const FlatPath& figures, FillMode fillMode, Edges edges, const Rect& area,
                    Coverage& out) {
    if (edges == Edges::Aliased) {
        PixelSet pixels;
        return AliasedCoverage(FillPixels(figures, fillMode, area, pixels), pixels, out);
    }
    return Fill([&](cairo_t* cr) { AppendToCairo(cr, figures); }, fillMode, edges, area, out);
}

namespace {

// The bands of an anti-aliased shape from one fill: cairo's set-up costs more than a band's rows.
// Only the bands' columns of area's mask are cleared and handed over, which hold all the shape
// covers. Nothing, with nothing done, when area's mask would be more than is kept.
std::optional<Status> FillBandsAtOnce(const FlatPath& figures, FillMode fillMode, const Rect& area,
                                      const std::vector<Rect>& bands,
                                      const std::function<Status(const Coverage&)>& take) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, area.Width);
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(area.Height);
    if (stride <= 0 || size > kKeptMaskBytes)
        return std::nullopt;
    const MaskBuffer mask{ThreadMask()};
    if (mask.bytes.size() < size)
        mask.bytes.resize(size);
    uint8_t* const data = mask.bytes.data();
    for (const Rect& band : bands)
        for (int y = band.Y; y < band.Y + band.Height; ++y)
            std::memset(data + static_cast<ptrdiff_t>(y - area.Y) * stride + (band.X - area.X), 0,
                        static_cast<size_t>(band.Width));
    if (const Status filled = CairoFill([&](cairo_t* cr) { AppendToCairo(cr, figures); }, fillMode,
                                        Edges::AntiAliased, area, data, stride);
        filled != Ok)
        return filled;
    // A band is handed over as it was cleared, without a look for where its ink lies: the blend
    // finds that on each row, and a band holds little else.
    Coverage coverage;
    for (const Rect& band : bands) {
        CopyWindow(data, stride, area, band, coverage);
        if (const Status taken = take(coverage); taken != Ok)
            return taken;
    }
    return Ok;
}

}  // namespace

Status FillCoverageParts(const FlatPath& figures, FillMode fillMode, Edges edges, const Rect& area,
                         const std::function<Status(const Coverage&)>& take) {
    Coverage coverage;
    const auto columns = BandColumns(figures, area);
    if (!columns) {
        if (const Status filled = FillCoverage(figures, fillMode, edges, area, coverage);
            filled != Ok)
            return filled;
        return coverage.Empty() ? Ok : take(coverage);
    }
    std::vector<Rect> bands;
    for (size_t band = 0; band < columns->size(); ++band) {
        const auto [left, right] = (*columns)[band];
        const int top = area.Y + static_cast<int>(band) * kBandRows;
        if (left < right)
            bands.push_back(
                {left, top, right - left, std::min(kBandRows, area.Y + area.Height - top)});
    }
    if (edges == Edges::AntiAliased)
        if (const std::optional<Status> filled =
                FillBandsAtOnce(figures, fillMode, area, bands, take))
            return *filled;
    for (const Rect& band : bands) {
        if (const Status filled = FillCoverage(figures, fillMode, edges, band, coverage);
            filled != Ok)
            return filled;
        if (coverage.Empty())
            continue;
        if (const Status taken = take(coverage); taken != Ok)
            return taken;
    }
    return Ok;
}

Status FillCoverage(const std::vector<std::vector<PointD>>& polygons, FillMode fillMode,
                    Edges edges, const Rect& area, Coverage& out) {
    if (edges == Edges::Aliased) {
        PixelSet pixels;
        return AliasedCoverage(FillPixels(polygons, fillMode, area, pixels), pixels, out);
    }
    const auto addPolygons = [&](cairo_t* cr) {
        for (const auto& polygon : polygons) {
            if (polygon.empty())
                continue;
            cairo_move_to(cr, polygon.front().x, polygon.front().y);
            for (size_t i = 1; i < polygon.size(); ++i)
                cairo_line_to(cr, polygon[i].x, polygon[i].y);
            cairo_close_path(cr);
        }
    };
    return Fill(addPolygons, fillMode, edges, area, out);
}

}  // namespace charart::gdiplus
