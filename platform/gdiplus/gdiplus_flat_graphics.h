// The flat functions of graphics: making one on an image, its state.
#pragma once

#include "platform/gdiplus/gdiplus_enums.h"
#include "platform/gdiplus/gdiplus_gpstubs.h"
#include "platform/gdiplus/gdiplus_types.h"

namespace Gdiplus::DllExports {

extern "C" {

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint mode);
GpStatus GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* mode);
GpStatus GdipGetDpiX(GpGraphics* graphics, REAL* dpi);
GpStatus GdipGetDpiY(GpGraphics* graphics, REAL* dpi);

}  // extern "C"

}  // namespace Gdiplus::DllExports
