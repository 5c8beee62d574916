// The flat functions of pens.
#pragma once

#include "platform/gdiplus/gdiplus_enums.h"
#include "platform/gdiplus/gdiplus_gpstubs.h"
#include "platform/gdiplus/gdiplus_types.h"

namespace Gdiplus::DllExports {

extern "C" {

GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
GpStatus GdipClonePen(GpPen* pen, GpPen** clonepen);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipSetPenWidth(GpPen* pen, REAL width);
GpStatus GdipGetPenWidth(GpPen* pen, REAL* width);
GpStatus GdipSetPenUnit(GpPen* pen, GpUnit unit);
GpStatus GdipGetPenUnit(GpPen* pen, GpUnit* unit);
GpStatus GdipSetPenColor(GpPen* pen, ARGB argb);
GpStatus GdipGetPenColor(GpPen* pen, ARGB* argb);

}  // extern "C"

}  // namespace Gdiplus::DllExports
