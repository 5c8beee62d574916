#include "gdiplus/Region.h"

#include "gdiplus/EnumArgument_p.h"

namespace charart {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Omitted, a combination intersects.
std::optional<CombineMode> ToCombineMode(std::optional<int32_t> mode) {
    return AsEnum(mode.value_or(CombineModeIntersect), CombineModeComplement);
}

}  // namespace

bool Region::Delete() {
    if (nativeRegion == 0)
        return false;
    const Status status = GdipDeleteRegion(Native<GpRegion>(nativeRegion));
    // Emptied even when the deletion failed: the handle named nothing usable either way.
    SetHandle(0);
    return Succeeded(status);
}

bool Region::Create() {
    GpRegion* out = Native<GpRegion>(nativeRegion);
    const Status status = GdipCreateRegion(&out);
    SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Region::CreateFromRect(const RectF& rect) {
    GpRegion* out = Native<GpRegion>(nativeRegion);
    const Status status = GdipCreateRegionRect(&rect, &out);
    SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Region::CreateFromRectI(const Rect& rect) {
    GpRegion* out = Native<GpRegion>(nativeRegion);
    const Status status = GdipCreateRegionRectI(&rect, &out);
    SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Region::Clone(Region& target) const {
    GpRegion* out = nullptr;
    const Status status = GdipCloneRegion(Native<GpRegion>(nativeRegion), &out);
    target.SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Region::MakeInfinite() {
    return Succeeded(GdipSetInfinite(Native<GpRegion>(nativeRegion)));
}

bool Region::MakeEmpty() {
    return Succeeded(GdipSetEmpty(Native<GpRegion>(nativeRegion)));
}

bool Region::CombineRect(const RectF& rect, std::optional<int32_t> mode) {
    const std::optional<CombineMode> value = ToCombineMode(mode);
    if (!value)
        return Succeeded(InvalidParameter);
    return Succeeded(GdipCombineRegionRect(Native<GpRegion>(nativeRegion), &rect, *value));
}

bool Region::CombineRectI(const Rect& rect, std::optional<int32_t> mode) {
    const std::optional<CombineMode> value = ToCombineMode(mode);
    if (!value)
        return Succeeded(InvalidParameter);
    return Succeeded(GdipCombineRegionRectI(Native<GpRegion>(nativeRegion), &rect, *value));
}

bool Region::CombineRegion(const Region& region, std::optional<int32_t> mode) {
    const std::optional<CombineMode> value = ToCombineMode(mode);
    if (!value)
        return Succeeded(InvalidParameter);
    return Succeeded(GdipCombineRegionRegion(Native<GpRegion>(nativeRegion),
                                             Native<GpRegion>(region.GetHandle()), *value));
}

bool Region::Translate(float dx, float dy) {
    return Succeeded(GdipTranslateRegion(Native<GpRegion>(nativeRegion), dx, dy));
}

bool Region::TranslateI(int32_t dx, int32_t dy) {
    return Succeeded(GdipTranslateRegionI(Native<GpRegion>(nativeRegion), dx, dy));
}

RectF Region::GetBounds(const GdipObject& graphics) const {
    RectF bounds{0, 0, 0, 0};
    Succeeded(GdipGetRegionBounds(Native<GpRegion>(nativeRegion),
                                  Native<GpGraphics>(graphics.GetHandle()), &bounds));
    return bounds;
}

Rect Region::GetBoundsI(const GdipObject& graphics) const {
    Rect bounds{0, 0, 0, 0};
    Succeeded(GdipGetRegionBoundsI(Native<GpRegion>(nativeRegion),
                                   Native<GpGraphics>(graphics.GetHandle()), &bounds));
    return bounds;
}

bool Region::IsEmpty(const GdipObject& graphics) const {
    BOOL result = FALSE;
    Succeeded(GdipIsEmptyRegion(Native<GpRegion>(nativeRegion),
                                Native<GpGraphics>(graphics.GetHandle()), &result));
    return result != FALSE;
}

bool Region::IsInfinite(const GdipObject& graphics) const {
    BOOL result = FALSE;
    Succeeded(GdipIsInfiniteRegion(Native<GpRegion>(nativeRegion),
                                   Native<GpGraphics>(graphics.GetHandle()), &result));
    return result != FALSE;
}

bool Region::IsVisiblePoint(const PointF& point, const GdipObject* graphics) const {
    BOOL result = FALSE;
    Succeeded(GdipIsVisibleRegionPoint(Native<GpRegion>(nativeRegion), point.X, point.Y,
                                       Native<GpGraphics>(graphics ? graphics->GetHandle() : 0),
                                       &result));
    return result != FALSE;
}

bool Region::IsVisiblePointI(const Point& point, const GdipObject* graphics) const {
    BOOL result = FALSE;
    Succeeded(GdipIsVisibleRegionPointI(Native<GpRegion>(nativeRegion), point.X, point.Y,
                                        Native<GpGraphics>(graphics ? graphics->GetHandle() : 0),
                                        &result));
    return result != FALSE;
}

}  // namespace charart
