// The flat functions of font families and fonts.
#pragma once

#include "platform/gdiplus/gdiplus_enums.h"
#include "platform/gdiplus/gdiplus_gpstubs.h"
#include "platform/gdiplus/gdiplus_types.h"

namespace Gdiplus::DllExports {

extern "C" {

GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* fontCollection,
                                      GpFontFamily** fontFamily);
GpStatus GdipDeleteFontFamily(GpFontFamily* fontFamily);
GpStatus GdipCloneFontFamily(GpFontFamily* fontFamily, GpFontFamily** clonedFontFamily);
GpStatus GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], LANGID language);
GpStatus GdipIsStyleAvailable(const GpFontFamily* family, INT style, BOOL* isStyleAvailable);
GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* EmHeight);
GpStatus GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* CellAscent);
GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* CellDescent);
GpStatus GdipGetLineSpacing(const GpFontFamily* family, INT style, UINT16* LineSpacing);

GpStatus GdipCreateFont(const GpFontFamily* fontFamily, REAL emSize, INT style, INT unit,
                        GpFont** font);
GpStatus GdipCloneFont(GpFont* font, GpFont** cloneFont);
GpStatus GdipDeleteFont(GpFont* font);
GpStatus GdipGetFamily(GpFont* font, GpFontFamily** family);
GpStatus GdipGetFontStyle(GpFont* font, INT* style);
GpStatus GdipGetFontSize(GpFont* font, REAL* size);
GpStatus GdipGetFontUnit(GpFont* font, Unit* unit);
GpStatus GdipGetFontHeightGivenDPI(const GpFont* font, REAL dpi, REAL* height);

}  // extern "C"

}  // namespace Gdiplus::DllExports
