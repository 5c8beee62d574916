// Rasterizing: the one place where an area of the plane becomes coverage of device pixels.
//
// Fills, strokes (their outlines), clips and regions all come here:
//
//     Coverage mask;
//     if (Status s = FillCoverage(figures, FillModeWinding, Edges::AntiAliased, area, mask); s !=
//     Ok)
//         return s;
//     ... blend the brush through mask ...
//
// The figures are in device coordinates already (Flatten with the world-to-device map, then
// ClampToBox to area grown by a pixel, so that cairo's fixed point holds every coordinate).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/gdiplus/coverage_p.h"
#include "platform/gdiplus/flatten_p.h"
#include "platform/win32/rect_set_p.h"

namespace charart::gdiplus {

enum class Edges {
    // A pixel is covered whole or not at all: whole when its centre lies inside the area (see
    // FillPixels).
    Aliased,
    // A pixel is covered by the share of it that the area takes, to 1/256.
    AntiAliased,
};

// The coverage within area (a rectangle of device pixels) of the figures filled under fillMode,
// every figure taken as closed. The mask comes back trimmed to the pixels that have any
// coverage; empty when none has. OutOfMemory when the mask cannot be had.
Gdiplus::Status FillCoverage(const FlatPath& figures, Gdiplus::FillMode fillMode, Edges edges,
                             const Gdiplus::Rect& area, Coverage& out);

// The same for polygons, such as a stroke's outline.
// The coverage FillCoverage gives, handed to take in parts that do not overlap: a shape that
// covers little of area (a long thin line, an outline) comes in bands of rows, each as wide as
// the shape is within it, so that no mask holds much of nothing; any other in one part, trimmed
// to its ink. A band comes as it is and may hold no ink at all, as finding its ink would cost what
// blending it does. The first Status of take that is not Ok ends the fill.
Gdiplus::Status FillCoverageParts(const FlatPath& figures, Gdiplus::FillMode fillMode, Edges edges,
                                  const Gdiplus::Rect& area,
                                  const std::function<Gdiplus::Status(const Coverage&)>& take);
Gdiplus::Status FillCoverage(const std::vector<std::vector<PointD>>& polygons,
                             Gdiplus::FillMode fillMode, Edges edges, const Gdiplus::Rect& area,
                             Coverage& out);

using PixelSet = platform::RectSet<int32_t>;

// What rasterizing may cost: work, one unit for each crossing of an edge with a pixel row,
// which each rasterizing spends from what is left; and the rectangles of one result. Past
// either, OutOfMemory.
struct PixelBudget {
    size_t work = std::numeric_limits<size_t>::max();
    size_t rects = std::numeric_limits<size_t>::max();
};

// The pixels within area whose centres lie inside the figures filled under fillMode, every
// figure taken as closed, as disjoint rectangles. A centre on an edge counts as inside when the
// area lies to its right or below it, so shapes that share an edge share no pixel. Coordinates
// are taken to 1/256 of a pixel, as cairo takes them, and the test is exact at that precision.
// The cost follows the rows and the edges, not the pixels: a rectangle a million pixels wide
// costs what one pixel wide does. Without a budget there is no limit.
Gdiplus::Status FillPixels(const FlatPath& figures, Gdiplus::FillMode fillMode,
                           const Gdiplus::Rect& area, PixelSet& out, PixelBudget* budget = nullptr);
Gdiplus::Status FillPixels(const std::vector<std::vector<PointD>>& polygons,
                           Gdiplus::FillMode fillMode, const Gdiplus::Rect& area, PixelSet& out,
                           PixelBudget* budget = nullptr);

// The first pixel column (or row) whose centre lies at or past the coordinate v, taken as
// FillPixels takes it: where an area whose left (or top) edge lies at v begins.
int64_t FirstPixelFrom(double v);

// Full coverage of the pixels, trimmed to their bounds; empty for no pixels.
Gdiplus::Status CoverageOf(const PixelSet& pixels, Coverage& out);

}  // namespace charart::gdiplus
