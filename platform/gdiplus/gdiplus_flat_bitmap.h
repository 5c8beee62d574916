// The flat functions of bitmaps: creation, pixels, locks and area clones.
#pragma once

#include "platform/gdiplus/gdiplus_gpstubs.h"
#include "platform/gdiplus/gdiplus_imaging.h"
#include "platform/gdiplus/gdiplus_pixel_formats.h"
#include "platform/gdiplus/gdiplus_types.h"

namespace Gdiplus::DllExports {

extern "C" {

// With scan0 null GDI+ allocates the pixels (all zero) and stride is not used; otherwise the
// bitmap lives on the caller's pixels, rows stride bytes apart (negative for bottom-up).
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                   BYTE* scan0, GpBitmap** bitmap);
// The whole stream is decoded at once; the stream is not kept.
GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);
// The ICM variants decode as the plain ones do: no embedded colour profile is applied.
GpStatus GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromFileICM(const WCHAR* filename, GpBitmap** bitmap);

// A bitmap made with a copy of the pixels of a DIB (1, 4, 8, 16, 24 or 32 bpp, BI_RGB, or
// BI_BITFIELDS with the 555, 565 or 8-8-8 masks), in the format that holds them: indexed with
// the DIB's colours as palette, 16 bpp RGB555 or RGB565, 24 or 32 bpp RGB.
GpStatus GdipCreateBitmapFromGdiDib(const BITMAPINFO* gdiBitmapInfo, void* gdiBitmapData,
                                    GpBitmap** bitmap);
// Likewise from a DIB section; hpal is not used (the section's own colours count).
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE hpal, GpBitmap** bitmap);
// A 32 bpp ARGB bitmap of the icon: the alpha of a 32 bpp colour bitmap that has any, else
// opaque where the mask is 0 and transparent where it is 1.
GpStatus GdipCreateBitmapFromHICON(HICON hicon, GpBitmap** bitmap);
// A new 32 bpp top-down DIB section holding the bitmap drawn over background, premultiplied as
// GDI blends it. The caller deletes it with DeleteObject.
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbmReturn, ARGB background);
// A new icon whose 32 bpp colour bitmap keeps the bitmap's alpha and whose mask marks the fully
// transparent pixels. The caller destroys it with DestroyIcon.
GpStatus GdipCreateHICONFromBitmap(GpBitmap* bitmap, HICON* hbmReturn);
// Programs on Linux carry no Windows resources: NotImplemented for any module and name
// (InvalidParameter without a place for the bitmap).
GpStatus GdipCreateBitmapFromResource(HINSTANCE hInstance, const WCHAR* lpBitmapName,
                                      GpBitmap** bitmap);
// A 32 bpp PARGB bitmap at the graphics' resolution.
GpStatus GdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* target, GpBitmap** bitmap);

GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);
GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color);

// One lock at a time per bitmap; a second answers WrongState until UnlockBits.
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                            BitmapData* lockedBitmapData);
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* lockedBitmapData);

// The area is rounded to whole pixels; one reaching outside the bitmap answers InvalidParameter.
GpStatus GdipCloneBitmapArea(REAL x, REAL y, REAL width, REAL height, PixelFormat format,
                             GpBitmap* srcBitmap, GpBitmap** dstBitmap);
// Both resolutions positive and finite, else InvalidParameter.
GpStatus GdipBitmapSetResolution(GpBitmap* bitmap, REAL xdpi, REAL ydpi);

GpStatus GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format,
                              GpBitmap* srcBitmap, GpBitmap** dstBitmap);

}  // extern "C"

}  // namespace Gdiplus::DllExports
