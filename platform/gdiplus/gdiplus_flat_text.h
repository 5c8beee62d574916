// The flat functions that draw and measure text.
#pragma once

#include "platform/gdiplus/gdiplus_enums.h"
#include "platform/gdiplus/gdiplus_gpstubs.h"
#include "platform/gdiplus/gdiplus_types.h"

namespace Gdiplus::DllExports {

extern "C" {

GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                        const RectF* layoutRect, const GpStringFormat* stringFormat,
                        const GpBrush* brush);
GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length,
                           const GpFont* font, const RectF* layoutRect,
                           const GpStringFormat* stringFormat, RectF* boundingBox,
                           INT* codepointsFitted, INT* linesFilled);
GpStatus GdipMeasureCharacterRanges(GpGraphics* graphics, const WCHAR* string, INT length,
                                    const GpFont* font, const RectF& layoutRect,
                                    const GpStringFormat* stringFormat, INT regionCount,
                                    GpRegion** regions);

}  // extern "C"

}  // namespace Gdiplus::DllExports
