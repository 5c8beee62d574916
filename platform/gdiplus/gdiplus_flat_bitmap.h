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
