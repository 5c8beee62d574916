// The flat functions of images: queries, disposal, loading, saving and the codec lists.
#pragma once

#include "platform/gdiplus/gdiplus_gpstubs.h"
#include "platform/gdiplus/gdiplus_imaging.h"
#include "platform/gdiplus/gdiplus_pixel_formats.h"
#include "platform/gdiplus/gdiplus_types.h"

namespace Gdiplus::DllExports {

extern "C" {

GpStatus GdipGetImageType(GpImage* image, ImageType* type);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
GpStatus GdipGetImageRawFormat(GpImage* image, GUID* format);
GpStatus GdipDisposeImage(GpImage* image);

// Decoding reads the stream from its current position through IStream alone. Data in no format
// a decoder knows answers UnknownImageFormat, damaged data InvalidParameter, a picture too
// large to hold OutOfMemory.
GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image);
GpStatus GdipLoadImageFromFile(const WCHAR* filename, GpImage** image);

// Encoding writes through IStream alone, from the stream's current position. No encoder for
// clsidEncoder answers UnknownImageFormat; a file is written only once the encoding succeeded.
GpStatus GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* clsidEncoder,
                               const EncoderParameters* encoderParams);
GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                             const EncoderParameters* encoderParams);

// The codec lists: numEncoders records of ImageCodecInfo, followed in the same buffer by the
// strings and signatures they point to, size bytes in all.
GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
GpStatus GdipGetImageDecodersSize(UINT* numDecoders, UINT* size);
GpStatus GdipGetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders);

}  // extern "C"

}  // namespace Gdiplus::DllExports
