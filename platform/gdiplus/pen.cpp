#include "platform/gdiplus/pen_p.h"

#include <cmath>

#include "platform/gdiplus/gdiplus_flat_pen.h"

using namespace charart::gdiplus;

namespace {

// A width that could reach the drawing code as NaN or infinity would poison every coordinate
// of a stroke; it is refused where it enters.
bool IsWidth(Gdiplus::REAL width) {
    return std::isfinite(width);
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen) {
    return CreateObject(pen, [&]() -> Made {
        const auto penUnit = EnumArgument(unit, UnitWorld, UnitMillimeter);
        if (!penUnit || !Pen::IsPenUnit(*penUnit) || !IsWidth(width))
            return InvalidParameter;
        return std::make_unique<Pen>(color, width, *penUnit);
    });
}

GpStatus GdipClonePen(GpPen* pen, GpPen** clonepen) {
    return WithObject<Pen>(pen, [&](Pen& found) -> GpStatus {
        if (!clonepen)
            return InvalidParameter;
        return Register(found.Clone(), clonepen);
    });
}

GpStatus GdipDeletePen(GpPen* pen) {
    return Delete<Pen>(pen);
}

GpStatus GdipSetPenWidth(GpPen* pen, REAL width) {
    return WithObject<Pen>(pen, [&](Pen& found) {
        if (!IsWidth(width))
            return InvalidParameter;
        found.SetWidth(width);
        return Ok;
    });
}

GpStatus GdipGetPenWidth(GpPen* pen, REAL* width) {
    return WithObject<Pen>(pen, [&](Pen& found) {
        if (!width)
            return InvalidParameter;
        *width = found.Width();
        return Ok;
    });
}

GpStatus GdipSetPenUnit(GpPen* pen, GpUnit unit) {
    return WithObject<Pen>(pen, [&](Pen& found) {
        const auto penUnit = EnumArgument(unit, UnitWorld, UnitMillimeter);
        if (!penUnit || !Pen::IsPenUnit(*penUnit))
            return InvalidParameter;
        found.SetUnit(*penUnit);
        return Ok;
    });
}

GpStatus GdipGetPenUnit(GpPen* pen, GpUnit* unit) {
    return WithObject<Pen>(pen, [&](Pen& found) {
        if (!unit)
            return InvalidParameter;
        *unit = found.Unit();
        return Ok;
    });
}

GpStatus GdipSetPenColor(GpPen* pen, ARGB argb) {
    return WithObject<Pen>(pen, [&](Pen& found) {
        found.SetColor(argb);
        return Ok;
    });
}

GpStatus GdipGetPenColor(GpPen* pen, ARGB* argb) {
    return WithObject<Pen>(pen, [&](Pen& found) {
        if (!argb)
            return InvalidParameter;
        *argb = found.Color();
        return Ok;
    });
}

}  // namespace Gdiplus::DllExports
