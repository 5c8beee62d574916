// The flat functions of brushes.
#pragma once

#include "platform/gdiplus/gdiplus_enums.h"
#include "platform/gdiplus/gdiplus_gpstubs.h"
#include "platform/gdiplus/gdiplus_types.h"

namespace Gdiplus::DllExports {

extern "C" {

GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus GdipSetSolidFillColor(GpSolidFill* brush, ARGB color);
GpStatus GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color);
GpStatus GdipGetBrushType(GpBrush* brush, GpBrushType* type);
GpStatus GdipCloneBrush(GpBrush* brush, GpBrush** cloneBrush);
GpStatus GdipDeleteBrush(GpBrush* brush);

}  // extern "C"

}  // namespace Gdiplus::DllExports
