/*
 * Keeps a region as a postfix list of leaves (rectangles, paths, empty, infinite) and set
 * operations, together with the paths it names and, when no path is present and the budget allows,
 * an exact area in world coordinates. Questions about the region are answered from that exact area
 * when it exists. Otherwise the list is evaluated into device pixels under a map, with unions of
 * leaves built lazily and all work held to a per-query budget. Combine and Transform build their
 * new state aside and replace the region's state only after every step that can fail has passed.
 * The exported flat functions lease the handles, check arguments and forward to these methods.
 */
#include "platform/gdiplus/region_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gdiplus/gdiplus_flat_region.h"
#include "platform/gdiplus/path_p.h"
#include "platform/gdiplus/region_data_p.h"

namespace charart::gdiplus {

namespace {

using Gdiplus::REAL;
using Gdiplus::RectF;
using Gdiplus::Status;
using platform::RectEdges;
using platform::RectSet;
using platform::SetOperation;

// What answering one question about a region may cost: the rectangles of any one set on the
// way, and the work (rows crossed by edges, rectangles visited) of the whole evaluation. A
// region a caller builds call by call stays far below both; hostile region data meets them in
// a fraction of a second.
constexpr size_t kMaxRects = size_t{1} << 19;
// Spend draws kMaxWork down step by step; when a step costs more than is left, the evaluation
// stops with OutOfMemory.
constexpr size_t kMaxWork = size_t{1} << 23;

// Half-width of the plane that stands for an infinite region: kPlane spans it on both axes,
// MapEdge sends coordinates at or beyond it to infinity, and PixelAt and Intersects treat device
// points outside it as off the plane.
constexpr double kPlaneEdge = 4194304.0;

// ExactArea and Pixels each start from a fresh budget, so one query's cost never carries into the
// next.
PixelBudget RegionBudget() {
    PixelBudget budget;
    budget.work = kMaxWork;
    budget.rects = kMaxRects;
    return budget;
}

// Takes work from the budget only when enough is left; on false nothing is taken and callers
// report OutOfMemory. Example: with 10 left, a cost of 10 succeeds and leaves 0, while a cost of
// 11 fails and leaves 10.
bool Spend(PixelBudget& budget, size_t work) {
    if (work > budget.work)
        return false;
    budget.work -= work;
    return true;
}

// Computed in double so that X plus Width is not rounded back to float before the edge is stored.
RectEdges<double> EdgesOf(const RectF& r) {
    const double left = r.X, top = r.Y;
    return {left, top, left + r.Width, top + r.Height};
}

// The whole plane as edges, used as the leaf for an infinite region both in the exact area and in
// pixel evaluation.
const RectEdges<double> kPlane{-kPlaneEdge, -kPlaneEdge, kPlaneEdge, kPlaneEdge};

// Integer device edges; right and bottom are X + Width and Y + Height, one past the last pixel.
RectEdges<int32_t> EdgesOf(const Gdiplus::Rect& r) {
    return {r.X, r.Y, r.X + r.Width, r.Y + r.Height};
}

// True for finite maps that keep axis-aligned rectangles axis-aligned: either no cross terms
// (scale and offset only) or only cross terms (axes exchanged). Example: x' = y, y' = x has m11 =
// m22 = 0 and passes; a 45-degree turn has all four terms non-zero and fails.
bool IsAxisAligned(const Affine& map) {
    return map.IsFinite() && ((map.m12 == 0 && map.m21 == 0) || (map.m11 == 0 && map.m22 == 0));
}

// One coordinate of an axis-aligned map, keeping the plane's edges infinitely far.
double MapEdge(double v, double scale, double offset) {
    // Plane edges stay infinite after scaling, with the sign turned by a negative scale: v =
    // -kPlaneEdge under scale -1 gives +HUGE_VAL, so a mirrored infinite region still reaches out
    // on every side.
    if (v <= -kPlaneEdge)
        return scale < 0 ? HUGE_VAL : -HUGE_VAL;
    if (v >= kPlaneEdge)
        return scale < 0 ? -HUGE_VAL : HUGE_VAL;
    return v * scale + offset;
}

// The pixels, cut to area, of a rectangle mapped by an axis-aligned map: those whose centres it
// holds, as FillPixels would give for its four corners.
RectEdges<int32_t> DevicePixels(const RectEdges<double>& r, const Affine& map,
                                const RectEdges<int32_t>& area) {
    // swapped means device x comes from world y through m21 and device y from world x through m12;
    // when all four terms are zero, the plain branch is used.
    const bool swapped = map.m11 == 0 && map.m22 == 0 && !(map.m12 == 0 && map.m21 == 0);
    double x0, x1, y0, y1;
    if (!swapped) {
        x0 = MapEdge(r.left, map.m11, map.dx);
        x1 = MapEdge(r.right, map.m11, map.dx);
        y0 = MapEdge(r.top, map.m22, map.dy);
        y1 = MapEdge(r.bottom, map.m22, map.dy);
    } else {
        x0 = MapEdge(r.top, map.m21, map.dx);
        x1 = MapEdge(r.bottom, map.m21, map.dx);
        y0 = MapEdge(r.left, map.m12, map.dy);
        y1 = MapEdge(r.right, map.m12, map.dy);
    }
    // cut orders the two mapped edges, since a negative scale reverses them, and turns each into a
    // pixel index with FirstPixelFrom. It clamps the span to [from, to) of the area and never lets
    // end fall below first, so a span outside the area comes out empty rather than reversed. The
    // work is done in int64 so that the clamping happens before the narrowing to int32.
    const auto cut = [](double low, double high, int32_t from, int32_t to) {
        const int64_t first = std::max<int64_t>(FirstPixelFrom(std::min(low, high)), from);
        const int64_t end = std::min<int64_t>(FirstPixelFrom(std::max(low, high)), to);
        return std::pair<int32_t, int32_t>(static_cast<int32_t>(first),
                                           static_cast<int32_t>(std::max(first, end)));
    };
    const auto [left, right] = cut(x0, x1, area.left, area.right);
    const auto [top, bottom] = cut(y0, y1, area.top, area.bottom);
    return {left, top, right, bottom};
}

// Corners in the order top-left, top-right, bottom-right, bottom-left, each mapped, so they form a
// closed outline usable as a polygon or path figure.
std::vector<PointD> Corners(const RectEdges<double>& r, const Affine& map) {
    return {map.Apply({r.left, r.top}), map.Apply({r.right, r.top}), map.Apply({r.right, r.bottom}),
            map.Apply({r.left, r.bottom})};
}

// ---- evaluating a tree ----
//
// The tree is walked children first with a stack of operands. Leaves whose union is all that
// is asked of them stay a list of rectangles until something else needs them, so the union of
// n rectangles (a region made from a GDI region, or text ranges) is one divide-and-conquer
// union rather than n growing ones.

template <class T>
struct Operand {
    // While listed, the operand is the union of rects, which may overlap; set is unused until
    // Settle builds it.
    bool listed = true;
    std::vector<RectEdges<T>> rects;
    RectSet<T> set;

    // Counts list entries or set rectangles, whichever form currently holds the operand; Evaluate
    // charges this as the cost of combining it.
    size_t Size() const { return listed ? rects.size() : set.Size(); }
};

// Turns a listed operand into a set once, charging one unit of work per listed rectangle; a set
// that would exceed budget.rects fails. The list is released afterwards so it does not linger
// beside the set, and a second call does nothing.
template <class T>
bool Settle(Operand<T>& operand, PixelBudget& budget) {
    if (!operand.listed)
        return true;
    if (!Spend(budget, operand.rects.size()) ||
        !RectSet<T>::FromRects(operand.rects, budget.rects, operand.set))
        return false;
    operand.rects = {};
    operand.listed = false;
    return true;
}

// leaf(node, operand) -> Status makes a leaf's operand.
template <class T, class Leaf>
Status Evaluate(std::span<const RegionNode> nodes, PixelBudget& budget, RectSet<T>& out,
                Leaf&& leaf) {
    // nodes are in postfix order: each leaf pushes an operand, and each operation pops the right
    // operand and combines it into the one below. Example: [A, B, Or, C, And] gives (A or B) and
    // C.
    std::vector<Operand<T>> stack;
    for (const RegionNode& node : nodes) {
        if (!IsOperation(node.type)) {
            Operand<T> operand;
            if (const Status made = leaf(node, operand); made != Gdiplus::Ok)
                return made;
            stack.push_back(std::move(operand));
            continue;
        }
        // An operation with fewer than two operands is refused here, as Make also does up front
        // for lists read from data.
        if (stack.size() < 2)
            return Gdiplus::InvalidParameter;
        // right is moved out before left is referenced, so pop_back does not disturb it; left
        // stays on the stack and receives the result in place.
        Operand<T> right = std::move(stack.back());
        stack.pop_back();
        Operand<T>& left = stack.back();
        // A union of two still-listed operands just appends one list to the other, charging the
        // entries appended and deferring the set build. Example: ten Rect leaves joined by nine Or
        // nodes stay one list of ten until the end, where Settle builds a single set.
        if (node.type == RegionNodeType::Or && left.listed && right.listed) {
            if (!Spend(budget, right.rects.size()))
                return Gdiplus::OutOfMemory;
            left.rects.insert(left.rects.end(), right.rects.begin(), right.rects.end());
            continue;
        }
        // Any other operation needs both operands as sets; the work charged is the sizes of both
        // inputs, and after Combine the size of the result.
        if (!Settle(left, budget) || !Settle(right, budget) ||
            !Spend(budget, left.Size() + right.Size()))
            return Gdiplus::OutOfMemory;
        const RectSet<T>* a = &left.set;
        const RectSet<T>* b = &right.set;
        SetOperation operation = SetOperation::Union;
        switch (node.type) {
            case RegionNodeType::And:
                operation = SetOperation::Intersect;
                break;
            case RegionNodeType::Xor:
                operation = SetOperation::Xor;
                break;
            case RegionNodeType::Exclude:
                operation = SetOperation::Exclude;
                break;
            // Complement is Exclude with the operands swapped: the right operand (the one combined
            // in) minus the left.
            case RegionNodeType::Complement:
                operation = SetOperation::Exclude;
                std::swap(a, b);
                break;
            default:
                break;
        }
        RectSet<T> result;
        // budget.rects caps the result's rectangles; exceeding it, or the work left, fails the
        // whole evaluation.
        if (!RectSet<T>::Combine(*a, *b, operation, budget.rects, result) ||
            !Spend(budget, result.Size()))
            return Gdiplus::OutOfMemory;
        left.set = std::move(result);
    }
    // Exactly one operand must remain; more means leaves that no operation joined.
    if (stack.size() != 1)
        return Gdiplus::InvalidParameter;
    // A lone leaf or a trailing chain of Or may still be listed, so it is settled before being
    // handed out.
    if (!Settle(stack.back(), budget))
        return Gdiplus::OutOfMemory;
    out = std::move(stack.back().set);
    return Gdiplus::Ok;
}

// The exact area of a tree of rectangles, empty and infinite leaves; NotImplemented for a path.
Status ExactArea(std::span<const RegionNode> nodes, AreaSet& out) {
    // A lone rectangle (a region made from one, a text range on one line) is its own area.
    if (nodes.size() == 1 && nodes[0].type == RegionNodeType::Rect) {
        out = AreaSet(EdgesOf(nodes[0].rect));
        return Gdiplus::Ok;
    }
    // Beyond the single rectangle, the leaves that have an exact area are rectangles with area,
    // the plane and Empty; any Path stops the evaluation with NotImplemented.
    PixelBudget budget = RegionBudget();
    return Evaluate<double>(nodes, budget, out,
                            [](const RegionNode& node, Operand<double>& operand) {
                                switch (node.type) {
                                    case RegionNodeType::Rect:
                                        // A rectangle for which HasArea is false contributes
                                        // nothing and leaves an empty listed operand.
                                        if (EdgesOf(node.rect).HasArea())
                                            operand.rects.push_back(EdgesOf(node.rect));
                                        return Gdiplus::Ok;
                                    case RegionNodeType::Infinite:
                                        operand.rects.push_back(kPlane);
                                        return Gdiplus::Ok;
                                    case RegionNodeType::Empty:
                                        return Gdiplus::Ok;
                                    default:
                                        return Gdiplus::NotImplemented;
                                }
                            });
}

// A float for a coordinate computed in double; none when a finite value leaves the float range.
// A value that was not finite to begin with (a NaN rectangle read from data) stays as it is.
std::optional<REAL> ToFloat(double v, REAL before) {
    // Example: v = 1e39 from a finite X becomes float infinity, so none is returned; v = NaN with
    // a NaN before is returned as NaN.
    const auto f = static_cast<REAL>(v);
    if (std::isfinite(before) && !std::isfinite(f))
        return std::nullopt;
    return f;
}

}  // namespace

// ---- the region ----

Region::Region() {
    // The default region is infinite; GdipCreateRegion returns one of these.
    Reset({RegionNodeType::Infinite});
}

// The rectangle is kept as given; Reset computes its exact area.
Region::Region(const RectF& rect) {
    Reset({RegionNodeType::Rect, rect});
}

// Holds its own clone of the path. UpdateRectangles is not run, because a region with a path never
// has an exact area.
Region::Region(const Path& path) {
    paths_.push_back(path.Clone());
    pathPoints_ = path.Size();
    nodes_.push_back({RegionNodeType::Path, {}, 0});
}

// Checks a node list read from data before adopting it: the node count cap, and a postfix shape in
// which every operation finds two operands and exactly one result remains. It also checks that
// path indices name present paths, that leaves are of known types, and the total of path points.
// Example: [Rect, Rect, Or] has depth 1, 2, 1 and passes; [Rect, Or] fails at the Or with depth 1.
Status Region::Make(std::vector<RegionNode> nodes, std::vector<std::shared_ptr<const Path>> paths,
                    std::unique_ptr<Region>& made) {
    if (nodes.size() > kMaxNodes)
        return Gdiplus::OutOfMemory;
    size_t depth = 0;
    size_t points = 0;
    for (const RegionNode& node : nodes) {
        if (IsOperation(node.type)) {
            if (depth < 2)
                return Gdiplus::InvalidParameter;
            --depth;
            continue;
        }
        // Points are summed per path leaf, so a path named by two leaves is counted twice.
        if (node.type == RegionNodeType::Path) {
            if (node.path >= paths.size() || !paths[node.path])
                return Gdiplus::InvalidParameter;
            points += paths[node.path]->Size();
        } else if (node.type != RegionNodeType::Rect && node.type != RegionNodeType::Empty &&
                   node.type != RegionNodeType::Infinite) {
            return Gdiplus::InvalidParameter;
        }
        ++depth;
    }
    if (depth != 1)
        return Gdiplus::InvalidParameter;
    if (points > kMaxPathPoints)
        return Gdiplus::OutOfMemory;
    // Built as a default region and then overwritten, so nothing is adopted until all checks pass;
    // made is left untouched on failure.
    auto region = std::make_unique<Region>();
    region->nodes_ = std::move(nodes);
    region->paths_ = std::move(paths);
    region->pathPoints_ = points;
    region->UpdateRectangles();
    made = std::move(region);
    return Gdiplus::Ok;
}

// Replaces the whole shape with one leaf, drops all paths and recomputes the exact area.
void Region::Reset(RegionNode leaf) {
    nodes_.assign(1, leaf);
    paths_.clear();
    pathPoints_ = 0;
    UpdateRectangles();
}

void Region::MakeInfinite() {
    Reset({RegionNodeType::Infinite});
}

void Region::MakeEmpty() {
    Reset({RegionNodeType::Empty});
}

void Region::SetRects(std::span<const RectF> rects) {
    if (rects.empty()) {
        MakeEmpty();
        return;
    }
    // The region's own vector is filled again where it has room: a region measured into again
    // and again keeps it. Made aside and moved in, so that a failed allocation leaves the region
    // as it was.
    std::vector<RegionNode> nodes;
    if (nodes_.capacity() >= 2 * rects.size())
        nodes.swap(nodes_);
    nodes.clear();
    nodes.reserve(2 * rects.size());
    // Builds a postfix union chain Rect0, Rect1, Or, Rect2, Or, and so on: 2n - 1 nodes for n
    // rectangles, which Evaluate keeps as one list until the end. Example: three rectangles give
    // five nodes.
    for (size_t i = 0; i < rects.size(); ++i) {
        nodes.push_back({RegionNodeType::Rect, rects[i]});
        if (i > 0)
            nodes.push_back({RegionNodeType::Or});
    }
    nodes_ = std::move(nodes);
    paths_.clear();
    pathPoints_ = 0;
    UpdateRectangles();
}

// Recomputed after each reshaping. A failing ExactArea, whether from an exceeded budget or
// NotImplemented, leaves no exact area, and queries then evaluate pixels instead.
void Region::UpdateRectangles() {
    rectangles_.reset();
    if (!paths_.empty())
        return;
    AreaSet area;
    if (ExactArea(nodes_, area) == Gdiplus::Ok)
        rectangles_ = std::move(area);
}

Status Region::Combine(const Region& other, Gdiplus::CombineMode mode) {
    // Replace copies other wholesale, including its paths and exact area.
    if (mode == Gdiplus::CombineModeReplace) {
        *this = other;
        return Gdiplus::Ok;
    }
    // The limits are checked before anything is built; the +1 is the operation node.
    if (nodes_.size() + other.nodes_.size() + 1 > kMaxNodes ||
        pathPoints_ + other.pathPoints_ > kMaxPathPoints)
        return Gdiplus::OutOfMemory;
    // Indexed by CombineMode value in the order Replace, Intersect, Union, Xor, Exclude,
    // Complement. The Replace slot is not reached, since Replace returned above, and mode must be
    // in range, as ModeOf ensures in the flat API.
    static constexpr RegionNodeType kOperations[] = {
        RegionNodeType::And, RegionNodeType::And,     RegionNodeType::Or,
        RegionNodeType::Xor, RegionNodeType::Exclude, RegionNodeType::Complement};
    const RegionNodeType type = kOperations[mode];
    // Built aside, so that running out of memory leaves the region as it was; other may be
    // this region itself.
    std::vector<RegionNode> nodes;
    // Reserve first, then copy-assign, which keeps the reserved capacity, so the pushes below do
    // not reallocate.
    nodes.reserve(nodes_.size() + other.nodes_.size() + 1);
    nodes = nodes_;
    // other's path leaves are renumbered past this region's paths, because the two path lists are
    // joined in that order below. Example: with this region holding 2 paths, other's path 0
    // becomes 2.
    const auto offset = static_cast<uint32_t>(paths_.size());
    for (RegionNode node : other.nodes_) {
        if (node.type == RegionNodeType::Path)
            node.path += offset;
        nodes.push_back(node);
    }
    nodes.push_back({type});
    std::vector<std::shared_ptr<const Path>> paths = paths_;
    paths.insert(paths.end(), other.paths_.begin(), other.paths_.end());

    std::optional<AreaSet> rectangles;
    // When both sides have an exact area, the areas are combined directly, so the result stays
    // exact without re-evaluating the tree. If the result would exceed kMaxRects, the region is
    // left with no exact area.
    if (rectangles_ && other.rectangles_) {
        static constexpr SetOperation kSetOperations[] = {
            SetOperation::Intersect, SetOperation::Intersect, SetOperation::Union,
            SetOperation::Xor,       SetOperation::Exclude,   SetOperation::Exclude};
        const bool swapped = mode == Gdiplus::CombineModeComplement;
        AreaSet result;
        if (AreaSet::Combine(swapped ? *other.rectangles_ : *rectangles_,
                             swapped ? *rectangles_ : *other.rectangles_, kSetOperations[mode],
                             kMaxRects, result))
            rectangles = std::move(result);
    }
    // Everything that can fail is done above; the region's state is replaced only from here on.
    pathPoints_ += other.pathPoints_;
    nodes_ = std::move(nodes);
    paths_ = std::move(paths);
    rectangles_ = std::move(rectangles);
    return Gdiplus::Ok;
}

Status Region::Translate(double dx, double dy) {
    return Transform(Affine::Translation(dx, dy));
}

// New nodes and paths are built aside, so a failure part way leaves the region unchanged. Stored
// paths are const and may be shared with other regions through Combine, so each is cloned before
// it is transformed.
Status Region::Transform(const Affine& map) {
    std::vector<RegionNode> nodes = nodes_;
    std::vector<std::shared_ptr<const Path>> paths;
    paths.reserve(paths_.size());
    for (const auto& path : paths_) {
        std::unique_ptr<Path> moved = path->Clone();
        if (const Status status = moved->Transform(map); status != Gdiplus::Ok)
            return status;
        paths.push_back(std::move(moved));
    }
    size_t points = pathPoints_;
    // Only axis-aligned maps keep rectangles as rectangles; under any other map each rectangle
    // with area becomes a four-point path.
    const bool keepsRectangles = IsAxisAligned(map);
    for (RegionNode& node : nodes) {
        if (node.type != RegionNodeType::Rect)
            continue;
        const RectF r = node.rect;
        const RectEdges<double> edges = EdgesOf(r);
        if (!edges.HasArea()) {
            // Nothing to map but its place; it stays without area.
            const PointD corner = map.Apply({r.X, r.Y});
            const auto x = ToFloat(corner.x, r.X), y = ToFloat(corner.y, r.Y);
            if (!x || !y)
                return Gdiplus::ValueOverflow;
            node.rect.X = *x;
            node.rect.Y = *y;
            continue;
        }
        if (keepsRectangles) {
            // Edge by edge, and the size by its scale: subtracting mapped corners would lose a
            // small rectangle far from the origin.
            const bool swapped = map.m11 == 0 && map.m22 == 0 && !(map.m12 == 0 && map.m21 == 0);
            // place gives the new left or top edge; under a negative scale the far edge becomes
            // the near one. Example: X = 10, Width = 5, scale -2, offset 100 maps edges 10 and 15
            // to 80 and 70, so place gives 70 and the width is 5 * 2 = 10.
            const auto place = [](double from, double size, double scale, double offset) {
                return (scale < 0 ? from + size : from) * scale + offset;
            };
            // When the axes swap, world y feeds device x through m21 and world x feeds device y
            // through m12, so origin and size swap with them.
            const double sx = swapped ? map.m21 : map.m11, sy = swapped ? map.m12 : map.m22;
            const double fromX = swapped ? r.Y : r.X, fromY = swapped ? r.X : r.Y;
            const double sizeX = swapped ? r.Height : r.Width, sizeY = swapped ? r.Width : r.Height;
            const auto x = ToFloat(place(fromX, sizeX, sx, map.dx), r.X);
            const auto y = ToFloat(place(fromY, sizeY, sy, map.dy), r.Y);
            const auto width = ToFloat(sizeX * std::fabs(sx), r.Width);
            const auto height = ToFloat(sizeY * std::fabs(sy), r.Height);
            if (!x || !y || !width || !height)
                return Gdiplus::ValueOverflow;
            node.rect = RectF{*x, *y, *width, *height};
            continue;
        }
        const std::vector<PointD> corners = Corners(edges, map);
        // Turned or sheared, a rectangle is a path of its corners.
        static constexpr BYTE kTypes[] = {
            Gdiplus::PathPointTypeStart, Gdiplus::PathPointTypeLine, Gdiplus::PathPointTypeLine,
            Gdiplus::PathPointTypeLine | Gdiplus::PathPointTypeCloseSubpath};
        // An outline that Path::Make refuses as invalid is reported as ValueOverflow; other
        // failures pass through unchanged.
        std::unique_ptr<Path> outline;
        if (const Status made = Path::Make(corners, kTypes, Gdiplus::FillModeAlternate, outline);
            made != Gdiplus::Ok)
            return made == Gdiplus::InvalidParameter ? Gdiplus::ValueOverflow : made;
        // Each converted rectangle adds four points toward kMaxPathPoints.
        if (points + 4 > kMaxPathPoints)
            return Gdiplus::OutOfMemory;
        points += 4;
        // The leaf now names the new path, appended at the end of paths, so existing indices keep
        // their meaning.
        node = {RegionNodeType::Path, {}, static_cast<uint32_t>(paths.size())};
        paths.push_back(std::move(outline));
    }
    nodes_ = std::move(nodes);
    paths_ = std::move(paths);
    pathPoints_ = points;
    // If any rectangle became a path, UpdateRectangles finds paths and leaves no exact area.
    UpdateRectangles();
    return Gdiplus::Ok;
}

// Computes the device pixels within area that the region covers under toDevice, by one of three
// routes. The lone infinite leaf fills area. An exact area under an axis-aligned map is mapped
// rectangle by rectangle. Anything else evaluates the tree leaf by leaf into pixel sets.
Status Region::Pixels(const Affine& toDevice, const Gdiplus::Rect& area, PixelSet& out) const {
    out = {};
    // An area without size gives no pixels and Ok.
    if (area.Width <= 0 || area.Height <= 0)
        return Gdiplus::Ok;
    const RectEdges<int32_t> bounds = EdgesOf(area);
    // The clip of most drawing: everything, whatever the transform.
    if (nodes_.size() == 1 && nodes_[0].type == RegionNodeType::Infinite) {
        out = PixelSet(bounds);
        return Gdiplus::Ok;
    }
    PixelBudget budget = RegionBudget();
    if (rectangles_ && IsAxisAligned(toDevice)) {
        // Each exact rectangle maps to a pixel rectangle on its own; FromRects merges them, capped
        // at kMaxRects.
        std::vector<RectEdges<int32_t>> pixels;
        pixels.reserve(rectangles_->Size());
        rectangles_->ForEachRect([&](const RectEdges<double>& r) {
            pixels.push_back(DevicePixels(r, toDevice, bounds));
        });
        if (!PixelSet::FromRects(pixels, kMaxRects, out))
            return Gdiplus::OutOfMemory;
        return Gdiplus::Ok;
    }
    // Paths are flattened for the area a pixel beyond its edges: what lies further out only
    // needs to keep its winding, which ClampToBox keeps.
    const RectD box{area.X - 1.0, area.Y - 1.0, area.X + area.Width + 1.0,
                    area.Y + area.Height + 1.0};
    // Rectangles under an axis-aligned map stay listed, so their unions are built once; rotated
    // rectangles and paths are filled straight into sets.
    return Evaluate<int32_t>(
        nodes_, budget, out, [&](const RegionNode& node, Operand<int32_t>& operand) -> Status {
            switch (node.type) {
                case RegionNodeType::Rect: {
                    const RectEdges<double> edges = EdgesOf(node.rect);
                    if (!edges.HasArea())
                        return Gdiplus::Ok;
                    if (IsAxisAligned(toDevice)) {
                        operand.rects.push_back(DevicePixels(edges, toDevice, bounds));
                        return Gdiplus::Ok;
                    }
                    // FillPixels writes the set itself, so the operand is marked as settled first;
                    // the corners go in as one closed polygon with alternate fill.
                    operand.listed = false;
                    const std::vector<std::vector<PointD>> polygon = {Corners(edges, toDevice)};
                    return FillPixels(polygon, Gdiplus::FillModeAlternate, area, operand.set,
                                      &budget);
                }
                case RegionNodeType::Path: {
                    const Path& path = *paths_[node.path];
                    FlattenOptions options;
                    options.box = box;
                    FlatPath figures = Flatten(path.View(), toDevice, options);
                    // Flattened points are charged to the work budget before filling, so a path
                    // that flattens into too many points stops here.
                    size_t points = 0;
                    for (const FlatFigure& figure : figures)
                        points += figure.points.size();
                    if (!Spend(budget, points))
                        return Gdiplus::OutOfMemory;
                    ClampToBox(figures, box);
                    operand.listed = false;
                    return FillPixels(figures, path.FillMode(), area, operand.set, &budget);
                }
                case RegionNodeType::Infinite:
                    // The plane under the identity reaches MapEdge at its own edges, so every side
                    // goes to infinity and cut then clamps it to bounds.
                    operand.rects.push_back(DevicePixels(kPlane, Affine{}, bounds));
                    return Gdiplus::Ok;
                // Empty leaves leave an empty listed operand.
                default:
                    return Gdiplus::Ok;
            }
        });
}

namespace {

// The pixels of the region over the whole device plane.
Status PlanePixels(const Region& region, const Affine& toDevice, PixelSet& out) {
    // kDevicePlane is the area for whole-region questions, so the empty, infinite, bounds and
    // equality tests all look at the same pixels.
    return region.Pixels(toDevice, kDevicePlane, out);
}

// Built once and reused; IsInfinite and Bounds compare against it to tell a full-plane region in
// pixels.
const PixelSet& DevicePlaneSet() {
    static const PixelSet plane(EdgesOf(kDevicePlane));
    return plane;
}

// An exact area counts as infinite only when it equals the set made from the plane rectangle; a
// region that covers only part of the plane does not.
bool IsPlane(const AreaSet& area) {
    static const AreaSet plane(kPlane);
    return area == plane;
}

// Edges back to origin and size: the subtraction is done in double and narrowed to float
// afterwards.
RectF ToRectF(const RectEdges<double>& r) {
    return RectF{static_cast<REAL>(r.left), static_cast<REAL>(r.top),
                 static_cast<REAL>(r.right - r.left), static_cast<REAL>(r.bottom - r.top)};
}

}  // namespace

// Answered from the exact area when there is one, with no use of the map; otherwise a region
// counts as empty when it covers no pixel of the device plane under toDevice.
Status Region::IsEmpty(const Affine& toDevice, bool& result) const {
    if (rectangles_) {
        result = rectangles_->Empty();
        return Gdiplus::Ok;
    }
    PixelSet pixels;
    const Status status = PlanePixels(*this, toDevice, pixels);
    // result is written even when status is not Ok; AskRegion then returns the status without
    // passing result on.
    result = pixels.Empty();
    return status;
}

Status Region::IsInfinite(const Affine& toDevice, bool& result) const {
    if (rectangles_) {
        result = IsPlane(*rectangles_);
        return Gdiplus::Ok;
    }
    PixelSet pixels;
    const Status status = PlanePixels(*this, toDevice, pixels);
    result = pixels == DevicePlaneSet();
    return status;
}

// With an exact area, gives its bounds in world coordinates, or a zero rectangle when it is empty.
// From pixels, gives the pixel bounds mapped back through the inverse map, with kInfiniteRect for
// the full device plane and a zero rectangle when empty or when the map has no inverse.
Status Region::Bounds(const Affine& toDevice, RectF& out) const {
    if (rectangles_) {
        const auto bounds = rectangles_->Bounds();
        out = bounds ? ToRectF(*bounds) : RectF{0, 0, 0, 0};
        return Gdiplus::Ok;
    }
    PixelSet pixels;
    if (const Status status = PlanePixels(*this, toDevice, pixels); status != Gdiplus::Ok)
        return status;
    const auto bounds = pixels.Bounds();
    const auto inverse = toDevice.Inverse();
    if (!bounds || !inverse) {
        out = RectF{0, 0, 0, 0};
        return Gdiplus::Ok;
    }
    if (pixels == DevicePlaneSet()) {
        out = kInfiniteRect;
        return Gdiplus::Ok;
    }
    // Under a rotating map, the four corners of the pixel box map back to a tilted quad, and its
    // bounding box is taken below. Example: a pixel box of 0..10 by 0..20 under a 2x scale maps
    // back to 0..5 by 0..10.
    const std::vector<PointD> corners =
        Corners({static_cast<double>(bounds->left), static_cast<double>(bounds->top),
                 static_cast<double>(bounds->right), static_cast<double>(bounds->bottom)},
                *inverse);
    RectEdges<double> box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const PointD& p : corners) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    out = ToRectF(box);
    return Gdiplus::Ok;
}

namespace {

// The pixel that holds a device point; none off the device plane.
std::optional<Gdiplus::Rect> PixelAt(PointD p) {
    // The test is negated so that a NaN coordinate also counts as off the plane. floor picks the
    // holding pixel: (2.7, -0.3) gives the pixel at (2, -1).
    if (!(std::fabs(p.x) < kPlaneEdge && std::fabs(p.y) < kPlaneEdge))
        return std::nullopt;
    return Gdiplus::Rect{static_cast<INT>(std::floor(p.x)), static_cast<INT>(std::floor(p.y)), 1,
                         1};
}

}  // namespace

// With an exact area, the world point is tested directly and toDevice is not used. Otherwise the
// region is evaluated over the one pixel that holds the mapped point, which keeps every pixel set
// to that single pixel.
Status Region::Contains(PointD point, const Affine& toDevice, bool& result) const {
    result = false;
    if (rectangles_) {
        result = rectangles_->Contains(point.x, point.y);
        return Gdiplus::Ok;
    }
    const auto pixel = PixelAt(toDevice.Apply(point));
    if (!pixel)
        return Gdiplus::Ok;
    PixelSet pixels;
    const Status status = Pixels(toDevice, *pixel, pixels);
    result = !pixels.Empty();
    return status;
}

Status Region::Intersects(const RectD& rect, const Affine& toDevice, bool& result) const {
    result = false;
    if (rectangles_) {
        result = rectangles_->Intersects({rect.left, rect.top, rect.right, rect.bottom});
        return Gdiplus::Ok;
    }
    // A rectangle without area, or with a NaN edge, meets nothing.
    if (!(rect.left < rect.right && rect.top < rect.bottom))
        return Gdiplus::Ok;
    const std::vector<PointD> corners =
        Corners({rect.left, rect.top, rect.right, rect.bottom}, toDevice);
    // Takes the bounding box of the four mapped corners, in device units.
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const PointD& p : corners) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // The pixels the image touches, within the device plane.
    const double first = -kPlaneEdge, last = kPlaneEdge;
    // Rounded outward to whole pixels and clamped to the plane, so the INT casts below stay in
    // range. Example: x from 1.2 to 3.5 gives pixels 1 to 4, a width of 3.
    left = std::clamp(std::floor(left), first, last);
    top = std::clamp(std::floor(top), first, last);
    right = std::clamp(std::ceil(right), first, last);
    bottom = std::clamp(std::ceil(bottom), first, last);
    if (!(left < right && top < bottom))
        return Gdiplus::Ok;
    const Gdiplus::Rect area{static_cast<INT>(left), static_cast<INT>(top),
                             static_cast<INT>(right - left), static_cast<INT>(bottom - top)};
    PixelSet pixels;
    const Status status = Pixels(toDevice, area, pixels);
    result = !pixels.Empty();
    return status;
}

// Exact areas are compared as sets in world coordinates. If either side lacks one, both are
// compared as pixels over the device plane, so two shapes that cover the same pixels count as
// equal.
Status Region::Equal(const Region& a, const Region& b, const Affine& toDevice, bool& result) {
    result = false;
    if (a.rectangles_ && b.rectangles_) {
        result = *a.rectangles_ == *b.rectangles_;
        return Gdiplus::Ok;
    }
    PixelSet pixelsA, pixelsB;
    if (const Status status = PlanePixels(a, toDevice, pixelsA); status != Gdiplus::Ok)
        return status;
    if (const Status status = PlanePixels(b, toDevice, pixelsB); status != Gdiplus::Ok)
        return status;
    result = pixelsA == pixelsB;
    return Gdiplus::Ok;
}

// Gives device rectangles only when they need no evaluation, that is with an exact area and an
// axis-aligned map; nullopt tells the caller to use pixels instead. An empty area gives an empty
// list rather than nullopt. Pixel rectangles without area are dropped, and the rest are not
// merged.
std::optional<std::vector<Gdiplus::Rect>> RegionDeviceRects(const Region& region,
                                                            const Affine& toDevice,
                                                            const Gdiplus::Rect& area) {
    const AreaSet* rectangles = region.Rectangles();
    if (!rectangles || !IsAxisAligned(toDevice))
        return std::nullopt;
    std::vector<Gdiplus::Rect> out;
    if (area.Width <= 0 || area.Height <= 0)
        return out;
    const RectEdges<int32_t> bounds = EdgesOf(area);
    out.reserve(rectangles->Size());
    rectangles->ForEachRect([&](const RectEdges<double>& r) {
        const RectEdges<int32_t> pixels = DevicePixels(r, toDevice, bounds);
        if (pixels.HasArea())
            out.push_back(
                {pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top});
    });
    return out;
}

// out is cleared first; the region's pixels within area are then turned into coverage.
Status RegionCoverage(const Region& region, const Affine& toDevice, const Gdiplus::Rect& area,
                      Coverage& out) {
    out = {};
    PixelSet pixels;
    if (const Status status = region.Pixels(toDevice, area, pixels); status != Gdiplus::Ok)
        return status;
    return CoverageOf(pixels, out);
}

}  // namespace charart::gdiplus

// ---- the flat API ----

namespace {

using namespace Gdiplus;
using charart::gdiplus::Affine;
using charart::gdiplus::Kind;
using charart::gdiplus::Object;
using charart::gdiplus::Path;
using charart::gdiplus::PixelSet;
using charart::gdiplus::PointD;
using charart::gdiplus::RectD;
using charart::gdiplus::Region;
using charart::platform::RectEdges;
namespace gp = charart::gdiplus;

// The region calls read of a graphics only its map from world to device pixels.
class AnyGraphics : public Object {
public:
    // Matches only objects of kind Graphics.
    static constexpr bool Accepts(Kind kind) { return kind == Kind::Graphics; }
};

// The map from a region's coordinates to the pixels of graphics; the identity for no graphics
// where one may be omitted. A graphics keeps no world or page transform yet, so a live one maps
// as the identity.
Status DeviceMapOf(GpGraphics* graphics, bool optional, Affine& map) {
    // map is set to the identity before any check, so it is defined on every return; a live
    // graphics is only checked through Borrow and adds nothing to the map.
    map = Affine{};
    if (!graphics)
        return optional ? Ok : InvalidParameter;
    return gp::Borrow<AnyGraphics>(graphics).Status();
}

// Accepts values from Replace through Complement, the range Region::Combine's tables are indexed
// by; any other value gives none.
std::optional<CombineMode> ModeOf(const CombineMode& mode) {
    return gp::EnumArgument(mode, CombineModeReplace, CombineModeComplement);
}

// For integer rectangles, each field is converted to float on its own.
template <class Record>
RectF ToRectF(const Record& r) {
    return RectF{static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                 static_cast<REAL>(r.Height)};
}

// Combines region with other, which may be region itself.
template <class Other>
GpStatus CombineWith(GpRegion* region, const CombineMode& combineMode, Other&& other) {
    // other receives the leased region and the checked mode; an out-of-range mode gives
    // InvalidParameter without calling it.
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        const auto mode = ModeOf(combineMode);
        if (!mode)
            return InvalidParameter;
        return other(found, *mode);
    });
}

// The region's pixels under matrix, over the whole device plane, as scans.
GpStatus ScansOf(GpRegion* region, GpMatrix* matrix, PixelSet& pixels) {
    // The matrix, if given, maps the region to device pixels; a failing status from
    // ReadOptionalMatrix is returned as is.
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        Affine map;
        if (const Status read = gp::ReadOptionalMatrix(matrix, map); read != Ok)
            return read;
        return found.Pixels(map, gp::kDevicePlane, pixels);
    });
}

template <class Record>
GpStatus WriteScans(GpRegion* region, Record* rects, INT* count, GpMatrix* matrix) {
    // count is required, while rects may be null only when the region has no pixels.
    if (!count)
        return InvalidParameter;
    PixelSet pixels;
    if (const Status status = ScansOf(region, matrix, pixels); status != Ok)
        return status;
    if (!rects && !pixels.Empty())
        return InvalidParameter;
    INT written = 0;
    // Each pixel rectangle becomes an origin and size in the record's own field type: REAL for
    // RectF and INT for Rect.
    pixels.ForEachRect([&](const RectEdges<int32_t>& r) {
        rects[written++] = Record{static_cast<decltype(Record::X)>(r.left),
                                  static_cast<decltype(Record::X)>(r.top),
                                  static_cast<decltype(Record::X)>(r.right - r.left),
                                  static_cast<decltype(Record::X)>(r.bottom - r.top)};
    });
    *count = written;
    return Ok;
}

template <class Query>
GpStatus AskRegion(GpRegion* region, GpGraphics* graphics, bool graphicsOptional, BOOL* result,
                   Query&& query) {
    // result is checked inside the region's lease, and it is written only when the query succeeds.
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        if (!result)
            return InvalidParameter;
        Affine map;
        if (const Status read = DeviceMapOf(graphics, graphicsOptional, map); read != Ok)
            return read;
        bool answer = false;
        if (const Status status = query(found, map, answer); status != Ok)
            return status;
        *result = answer ? TRUE : FALSE;
        return Ok;
    });
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus GdipCreateRegion(GpRegion** region) {
    // A new region covers the whole plane.
    return gp::CreateObject(region, []() -> gp::Made { return std::make_unique<Region>(); });
}

GpStatus GdipCreateRegionRect(const GpRectF* rect, GpRegion** region) {
    return gp::CreateObject(region, [&]() -> gp::Made {
        if (!rect)
            return InvalidParameter;
        return std::make_unique<Region>(*rect);
    });
}

GpStatus GdipCreateRegionRectI(const GpRect* rect, GpRegion** region) {
    return gp::CreateObject(region, [&]() -> gp::Made {
        if (!rect)
            return InvalidParameter;
        // The integer rectangle is converted to float first.
        return std::make_unique<Region>(ToRectF(*rect));
    });
}

GpStatus GdipCreateRegionPath(GpPath* path, GpRegion** region) {
    return gp::CreateObject(region, [&]() -> gp::Made {
        // The path is leased only while the region is built; the region keeps a clone.
        const gp::Lease<Path> found = gp::Borrow<Path>(path);
        if (!found)
            return found.Status();
        return std::make_unique<Region>(*found);
    });
}

GpStatus GdipCreateRegionRgnData(const BYTE* regionData, INT size, GpRegion** region) {
    return gp::CreateObject(region, [&]() -> gp::Made {
        // Null data or a non-positive size is refused before ReadRegionData sees the bytes.
        if (!regionData || size <= 0)
            return InvalidParameter;
        std::unique_ptr<Region> made;
        if (const Status read = gp::ReadRegionData(
                std::span<const BYTE>(regionData, static_cast<size_t>(size)), made);
            read != Ok)
            return read;
        return made;
    });
}

GpStatus GdipCreateRegionHrgn(HRGN hRgn, GpRegion** region) {
    return gp::CreateObject(region, [&]() -> gp::Made {
        // The first call asks for the size and the second fills a buffer of that size; a mismatch
        // is reported as InvalidParameter.
        const DWORD bytes = GetRegionData(hRgn, 0, nullptr);
        if (bytes == 0)
            return InvalidParameter;
        std::vector<BYTE> data(bytes);
        if (GetRegionData(hRgn, bytes, reinterpret_cast<RGNDATA*>(data.data())) != bytes)
            return InvalidParameter;
        RGNDATAHEADER header;
        // memcpy reads the header and each RECT from the byte buffer without relying on its
        // alignment; the rectangles follow the header directly.
        std::memcpy(&header, data.data(), sizeof header);
        std::vector<RectF> rects(header.nCount);
        for (DWORD i = 0; i < header.nCount; ++i) {
            RECT r;
            std::memcpy(&r, data.data() + sizeof header + i * sizeof r, sizeof r);
            // A GDI RECT's right and bottom are exclusive, so right - left is the width.
            rects[i] =
                RectF{static_cast<REAL>(r.left), static_cast<REAL>(r.top),
                      static_cast<REAL>(r.right - r.left), static_cast<REAL>(r.bottom - r.top)};
        }
        auto made = std::make_unique<Region>();
        // SetRects joins the rectangles in one union chain; zero rectangles give an empty region.
        made->SetRects(rects);
        return made;
    });
}

GpStatus GdipCloneRegion(GpRegion* region, GpRegion** cloneRegion) {
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        if (!cloneRegion)
            return InvalidParameter;
        // The clone is registered as a new handle, which is written to cloneRegion.
        return gp::Register(found.Clone(), cloneRegion);
    });
}

GpStatus GdipDeleteRegion(GpRegion* region) {
    return gp::Delete<Region>(region);
}

GpStatus GdipSetInfinite(GpRegion* region) {
    return gp::WithObject<Region>(region, [&](Region& found) {
        found.MakeInfinite();
        return Ok;
    });
}

GpStatus GdipSetEmpty(GpRegion* region) {
    return gp::WithObject<Region>(region, [&](Region& found) {
        found.MakeEmpty();
        return Ok;
    });
}

GpStatus GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, CombineMode combineMode) {
    return CombineWith(region, combineMode, [&](Region& found, CombineMode mode) -> GpStatus {
        if (!rect)
            return InvalidParameter;
        // The rectangle is wrapped in a temporary region, whose nodes Combine copies in.
        return found.Combine(Region(*rect), mode);
    });
}

GpStatus GdipCombineRegionRectI(GpRegion* region, const GpRect* rect, CombineMode combineMode) {
    return CombineWith(region, combineMode, [&](Region& found, CombineMode mode) -> GpStatus {
        if (!rect)
            return InvalidParameter;
        return found.Combine(Region(ToRectF(*rect)), mode);
    });
}

GpStatus GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode combineMode) {
    return CombineWith(region, combineMode, [&](Region& found, CombineMode mode) -> GpStatus {
        const gp::Lease<Path> other = gp::Borrow<Path>(path);
        if (!other)
            return other.Status();
        return found.Combine(Region(*other), mode);
    });
}

GpStatus GdipCombineRegionRegion(GpRegion* region, GpRegion* region2, CombineMode combineMode) {
    return CombineWith(region, combineMode, [&](Region& found, CombineMode mode) -> GpStatus {
        // Combined with itself, the region is its own operand: a second lease would collide.
        if (region2 == region)
            return found.Combine(Region(found), mode);
        const gp::Lease<Region> other = gp::Borrow<Region>(region2);
        if (!other)
            return other.Status();
        return found.Combine(*other, mode);
    });
}

GpStatus GdipTranslateRegion(GpRegion* region, REAL dx, REAL dy) {
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        // Non-finite offsets are refused here; finite offsets that push a rectangle out of float
        // range come back as ValueOverflow from Transform.
        if (!std::isfinite(dx) || !std::isfinite(dy))
            return InvalidParameter;
        return found.Translate(dx, dy);
    });
}

GpStatus GdipTranslateRegionI(GpRegion* region, INT dx, INT dy) {
    return GdipTranslateRegion(region, static_cast<REAL>(dx), static_cast<REAL>(dy));
}

GpStatus GdipTransformRegion(GpRegion* region, GpMatrix* matrix) {
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        // A null matrix is InvalidParameter here.
        if (!matrix)
            return InvalidParameter;
        Affine map;
        if (const Status read = gp::ReadOptionalMatrix(matrix, map); read != Ok)
            return read;
        return found.Transform(map);
    });
}

GpStatus GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* rect) {
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        if (!rect)
            return InvalidParameter;
        Affine map;
        // Bounds require a graphics; its map decides how pixels map back to world coordinates.
        if (const Status read = DeviceMapOf(graphics, false, map); read != Ok)
            return read;
        RectF bounds;
        if (const Status status = found.Bounds(map, bounds); status != Ok)
            return status;
        *rect = bounds;
        return Ok;
    });
}

GpStatus GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, GpRect* rect) {
    // A null rect goes through the float version, so the same checks and statuses apply.
    if (!rect)
        return GdipGetRegionBounds(region, graphics, nullptr);
    RectF bounds;
    if (const GpStatus status = GdipGetRegionBounds(region, graphics, &bounds); status != Ok)
        return status;
    // The smallest integer rectangle that holds the bounds.
    const double left = std::floor(bounds.X), top = std::floor(bounds.Y);
    const double right = std::ceil(static_cast<double>(bounds.X) + bounds.Width);
    const double bottom = std::ceil(static_cast<double>(bounds.Y) + bounds.Height);
    *rect = Rect{static_cast<INT>(left), static_cast<INT>(top), static_cast<INT>(right - left),
                 static_cast<INT>(bottom - top)};
    return Ok;
}

GpStatus GdipGetRegionDataSize(GpRegion* region, UINT* bufferSize) {
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        if (!bufferSize)
            return InvalidParameter;
        *bufferSize = static_cast<UINT>(gp::RegionDataSize(found));
        return Ok;
    });
}

GpStatus GdipGetRegionData(GpRegion* region, BYTE* buffer, UINT bufferSize, UINT* sizeFilled) {
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        if (!buffer)
            return InvalidParameter;
        const size_t size = gp::RegionDataSize(found);
        // The buffer is checked against the exact size, and only those bytes are written;
        // sizeFilled is optional.
        if (bufferSize < size)
            return InsufficientBuffer;
        gp::WriteRegionData(found, std::span<BYTE>(buffer, size));
        if (sizeFilled)
            *sizeFilled = static_cast<UINT>(size);
        return Ok;
    });
}

GpStatus GdipGetRegionHRgn(GpRegion* region, GpGraphics* graphics, HRGN* hRgn) {
    return gp::WithObject<Region>(region, [&](Region& found) -> GpStatus {
        if (!hRgn)
            return InvalidParameter;
        *hRgn = nullptr;
        Affine map;
        // graphics is optional here; without one, the identity map is used.
        if (const Status read = DeviceMapOf(graphics, true, map); read != Ok)
            return read;
        // An infinite region has no GDI region: null stands for it.
        bool infinite = false;
        // status is returned as is: Ok with a null handle when the region is infinite, or the
        // failure.
        if (const Status status = found.IsInfinite(map, infinite); status != Ok || infinite)
            return status;
        PixelSet pixels;
        if (const Status status = found.Pixels(map, gp::kDevicePlane, pixels); status != Ok)
            return status;
        // The RGNDATA layout is a header followed directly by one RECT per pixel rectangle, each
        // holding left, top, right and bottom.
        std::vector<BYTE> data(sizeof(RGNDATAHEADER) + pixels.Size() * sizeof(RECT));
        RGNDATAHEADER header{};
        header.dwSize = sizeof header;
        header.iType = RDH_RECTANGLES;
        header.nCount = static_cast<DWORD>(pixels.Size());
        std::memcpy(data.data(), &header, sizeof header);
        size_t offset = sizeof header;
        pixels.ForEachRect([&](const RectEdges<int32_t>& r) {
            const RECT rect{r.left, r.top, r.right, r.bottom};
            std::memcpy(data.data() + offset, &rect, sizeof rect);
            offset += sizeof rect;
        });
        *hRgn = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                reinterpret_cast<const RGNDATA*>(data.data()));
        // A null handle from ExtCreateRegion is reported as OutOfMemory.
        return *hRgn ? Ok : OutOfMemory;
    });
}

GpStatus GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* result) {
    // Emptiness, infiniteness and equality require a graphics, while the visibility tests accept
    // none.
    return AskRegion(region, graphics, false, result,
                     [](const Region& found, const Affine& map, bool& answer) {
                         return found.IsEmpty(map, answer);
                     });
}

GpStatus GdipIsInfiniteRegion(GpRegion* region, GpGraphics* graphics, BOOL* result) {
    return AskRegion(region, graphics, false, result,
                     [](const Region& found, const Affine& map, bool& answer) {
                         return found.IsInfinite(map, answer);
                     });
}

GpStatus GdipIsEqualRegion(GpRegion* region, GpRegion* region2, GpGraphics* graphics,
                           BOOL* result) {
    return AskRegion(region, graphics, false, result,
                     [&](const Region& found, const Affine& map, bool& answer) -> Status {
                         // The same handle is equal to itself without evaluation, and region2 is
                         // not leased a second time.
                         if (region2 == region) {
                             answer = true;
                             return Ok;
                         }
                         const gp::Lease<Region> other = gp::Borrow<Region>(region2);
                         if (!other)
                             return other.Status();
                         return Region::Equal(found, *other, map, answer);
                     });
}

GpStatus GdipIsVisibleRegionPoint(GpRegion* region, REAL x, REAL y, GpGraphics* graphics,
                                  BOOL* result) {
    // graphics is optional; without one, the point is taken in device pixels.
    return AskRegion(region, graphics, true, result,
                     [&](const Region& found, const Affine& map, bool& answer) {
                         return found.Contains(PointD{x, y}, map, answer);
                     });
}

GpStatus GdipIsVisibleRegionPointI(GpRegion* region, INT x, INT y, GpGraphics* graphics,
                                   BOOL* result) {
    return GdipIsVisibleRegionPoint(region, static_cast<REAL>(x), static_cast<REAL>(y), graphics,
                                    result);
}

GpStatus GdipIsVisibleRegionRect(GpRegion* region, REAL x, REAL y, REAL width, REAL height,
                                 GpGraphics* graphics, BOOL* result) {
    return AskRegion(
        region, graphics, true, result, [&](const Region& found, const Affine& map, bool& answer) {
            // Right and bottom are summed in double before the rectangle is tested.
            const double left = x, top = y;
            return found.Intersects(RectD{left, top, left + width, top + height}, map, answer);
        });
}

GpStatus GdipIsVisibleRegionRectI(GpRegion* region, INT x, INT y, INT width, INT height,
                                  GpGraphics* graphics, BOOL* result) {
    return GdipIsVisibleRegionRect(region, static_cast<REAL>(x), static_cast<REAL>(y),
                                   static_cast<REAL>(width), static_cast<REAL>(height), graphics,
                                   result);
}

GpStatus GdipGetRegionScansCount(GpRegion* region, UINT* count, GpMatrix* matrix) {
    // count is checked before the region is evaluated.
    if (!count)
        return InvalidParameter;
    PixelSet pixels;
    if (const Status status = ScansOf(region, matrix, pixels); status != Ok)
        return status;
    *count = static_cast<UINT>(pixels.Size());
    return Ok;
}

GpStatus GdipGetRegionScans(GpRegion* region, GpRectF* rects, INT* count, GpMatrix* matrix) {
    // The float and integer versions share WriteScans and differ only in the record type.
    return WriteScans(region, rects, count, matrix);
}

GpStatus GdipGetRegionScansI(GpRegion* region, GpRect* rects, INT* count, GpMatrix* matrix) {
    return WriteScans(region, rects, count, matrix);
}

}  // namespace Gdiplus::DllExports
