// The flat functions of images: queries, disposal, loading, saving and the codec lists.
#pragma once

#include "platform/gdiplus/gdiplus_enums.h"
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
// A copy with its own pixels and everything else the image carries.
GpStatus GdipCloneImage(GpImage* image, GpImage** cloneImage);

// Bitmaps measure in pixels: the dimension is the pixel size, the bounds start at 0, 0 in
// UnitPixel.
GpStatus GdipGetImageDimension(GpImage* image, REAL* width, REAL* height);
GpStatus GdipGetImageBounds(GpImage* image, GpRectF* srcRect, GpUnit* srcUnit);
// 96 dpi for images made in memory; a decoded file's own when it records one.
GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution);
GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* resolution);
// ImageFlags bits.
GpStatus GdipGetImageFlags(GpImage* image, UINT* flags);

// The palette as a ColorPalette record of size bytes (8 + 4 per entry). Images that are not
// indexed have an empty one unless one was set. A record larger than 256 entries, or one
// whose Count is 0, is refused.
GpStatus GdipGetImagePaletteSize(GpImage* image, INT* size);
GpStatus GdipGetImagePalette(GpImage* image, ColorPalette* palette, INT size);
GpStatus GdipSetImagePalette(GpImage* image, const ColorPalette* palette);

// Answers Aborted when callback returns TRUE; it is asked once per row of the thumbnail.
// A 32 bpp ARGB image of thumbWidth × thumbHeight pixels (120 for a 0), each pixel the
// average of the area of the image it covers.
GpStatus GdipGetImageThumbnail(GpImage* image, UINT thumbWidth, UINT thumbHeight,
                               GpImage** thumbImage, GetThumbnailImageAbort callback,
                               void* callbackData);

// An image has one frame dimension: FrameDimensionTime or FrameDimensionPage for files of
// several frames, FrameDimensionPage for all others. Another dimension answers
// InvalidParameter.
GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count);
GpStatus GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensionIDs, UINT count);
GpStatus GdipImageGetFrameCount(GpImage* image, const GUID* dimensionID, UINT* count);
GpStatus GdipImageSelectActiveFrame(GpImage* image, const GUID* dimensionID, UINT frameIndex);

GpStatus GdipImageRotateFlip(GpImage* image, RotateFlipType rfType);

// Property items. An id the image does not have answers PropertyNotFound; buffers smaller than
// the sizes reported, and counts that differ from the image's, InvalidParameter. The items
// written hold their value right after the records, value pointing there.
GpStatus GdipGetPropertyCount(GpImage* image, UINT* numOfProperty);
GpStatus GdipGetPropertyIdList(GpImage* image, UINT numOfProperty, PROPID* list);
GpStatus GdipGetPropertyItemSize(GpImage* image, PROPID propId, UINT* size);
GpStatus GdipGetPropertyItem(GpImage* image, PROPID propId, UINT propSize, PropertyItem* buffer);
GpStatus GdipGetPropertySize(GpImage* image, UINT* totalBufferSize, UINT* numProperties);
GpStatus GdipGetAllPropertyItems(GpImage* image, UINT totalBufferSize, UINT numProperties,
                                 PropertyItem* allItems);
GpStatus GdipRemovePropertyItem(GpImage* image, PROPID propId);
// The value's length bytes are copied; an item of the same id is replaced.
GpStatus GdipSetPropertyItem(GpImage* image, const PropertyItem* item);

// Decoding reads the stream from its current position through IStream alone. Data in no format
// a decoder knows answers UnknownImageFormat, damaged data InvalidParameter, a picture too
// large to hold OutOfMemory.
GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image);
GpStatus GdipLoadImageFromFile(const WCHAR* filename, GpImage** image);
// The ICM variants decode as the plain ones do: no embedded colour profile is applied.
GpStatus GdipLoadImageFromStreamICM(IStream* stream, GpImage** image);
GpStatus GdipLoadImageFromFileICM(const WCHAR* filename, GpImage** image);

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

// The parameters an encoder takes: an EncoderParameters record of size bytes whose value
// pointers point into the same buffer. NotImplemented for an encoder that takes none.
GpStatus GdipGetEncoderParameterListSize(GpImage* image, const CLSID* clsidEncoder, UINT* size);
GpStatus GdipGetEncoderParameterList(GpImage* image, const CLSID* clsidEncoder, UINT size,
                                     EncoderParameters* buffer);

// Multi-frame files: a save whose EncoderSaveFlag parameter is EncoderValueMultiFrame (with
// the GIF or TIFF encoder) stays open; GdipSaveAdd adds the image's active frame (or, with
// EncoderValueFlush, closes the file), GdipSaveAddImage adds another image's. The file holds
// every frame added so far after each call.
GpStatus GdipSaveAdd(GpImage* image, const EncoderParameters* encoderParams);
GpStatus GdipSaveAddImage(GpImage* image, GpImage* newImage,
                          const EncoderParameters* encoderParams);

}  // extern "C"

}  // namespace Gdiplus::DllExports
