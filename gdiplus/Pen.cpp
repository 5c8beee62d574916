#include "gdiplus/Pen.h"

#include <cmath>
#include <limits>

#include "gdiplus/EnumArgument_p.h"

namespace charart {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

bool Pen::Delete() {
    if (nativePen == 0)
        return false;
    const Status status = GdipDeletePen(Native<GpPen>(nativePen));
    // Emptied even when the deletion failed: the handle named nothing usable either way.
    SetHandle(0);
    return Succeeded(status);
}

bool Pen::Create(uint32_t color, float width, std::optional<int32_t> unit) {
    GpPen* out = Native<GpPen>(nativePen);
    const std::optional<Unit> value = AsEnum(unit.value_or(0), UnitMillimeter);
    // An unknown unit fails as GDI+ fails a creation: no pen, handle 0.
    const Status status = value ? GdipCreatePen1(color, width, *value, &out) : InvalidParameter;
    SetHandle(value ? HandleOf(out) : 0);
    return Succeeded(status);
}

bool Pen::Clone(Pen& target) const {
    GpPen* out = nullptr;
    const Status status = GdipClonePen(Native<GpPen>(nativePen), &out);
    target.SetHandle(HandleOf(out));
    return Succeeded(status);
}

float Pen::GetWidth() const {
    REAL width = 0;
    Succeeded(GdipGetPenWidth(Native<GpPen>(nativePen), &width));
    return width;
}

bool Pen::SetWidth(float width) {
    return Succeeded(GdipSetPenWidth(Native<GpPen>(nativePen), width));
}

int32_t Pen::GetUnit() const {
    Unit unit = UnitWorld;
    Succeeded(GdipGetPenUnit(Native<GpPen>(nativePen), &unit));
    return unit;
}

bool Pen::SetUnit(float unit) {
    // Truncation of a value no int32 holds (or of NaN) is undefined; such a unit is no unit.
    const float truncated = std::trunc(unit);
    const bool fits = truncated >= static_cast<float>(std::numeric_limits<int32_t>::min()) &&
                      truncated < -static_cast<float>(std::numeric_limits<int32_t>::min());
    const std::optional<Unit> value =
        fits ? AsEnum(static_cast<int32_t>(truncated), UnitMillimeter) : std::nullopt;
    if (!value)
        return Succeeded(InvalidParameter);
    return Succeeded(GdipSetPenUnit(Native<GpPen>(nativePen), *value));
}

uint32_t Pen::GetColor() const {
    ARGB color = 0;
    Succeeded(GdipGetPenColor(Native<GpPen>(nativePen), &color));
    return color;
}

bool Pen::SetColor(uint32_t color) {
    return Succeeded(GdipSetPenColor(Native<GpPen>(nativePen), color));
}

}  // namespace charart
