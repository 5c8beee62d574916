#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdiplus/bitmap_p.h"
#include "platform/gdiplus/gdiplus.h"
#include "tests/platform/bitmap_test_support.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

template <class T>
T* Forged(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

class ImageMetadataTest : public BitmapSessionFixture {
protected:
    static PropertyItem Item(PROPID id, WORD type, const void* value, ULONG length) {
        PropertyItem item{};
        item.id = id;
        item.type = type;
        item.length = length;
        item.value = const_cast<void*>(value);
        return item;
    }
};

TEST_F(ImageMetadataTest, SizeResolutionBoundsAndFlags) {
    struct Case {
        PixelFormat format;
        UINT flags;
    };
    const Case cases[] = {
        {PixelFormat32bppARGB, ImageFlagsHasAlpha | ImageFlagsColorSpaceRGB},
        {PixelFormat64bppPARGB, ImageFlagsHasAlpha | ImageFlagsColorSpaceRGB},
        {PixelFormat16bppARGB1555, ImageFlagsHasAlpha | ImageFlagsColorSpaceRGB},
        {PixelFormat24bppRGB, ImageFlagsColorSpaceRGB},
        {PixelFormat8bppIndexed, ImageFlagsColorSpaceRGB},
        {PixelFormat16bppGrayScale, ImageFlagsColorSpaceGRAY},
    };
    for (const Case& c : cases) {
        GpBitmap* bitmap = NewBitmap(7, 3, c.format);
        UINT flags = 0;
        EXPECT_EQ(GdipGetImageFlags(bitmap, &flags), Ok);
        EXPECT_EQ(flags, c.flags) << std::hex << c.format;
        GdipDisposeImage(bitmap);
    }

    GpBitmap* bitmap = NewBitmap(7, 3);
    REAL width = 0, height = 0, dpiX = 0, dpiY = 0;
    EXPECT_EQ(GdipGetImageDimension(bitmap, &width, &height), Ok);
    EXPECT_EQ(width, 7.0f);
    EXPECT_EQ(height, 3.0f);
    GpRectF bounds{-1, -1, -1, -1};
    GpUnit unit = UnitWorld;
    EXPECT_EQ(GdipGetImageBounds(bitmap, &bounds, &unit), Ok);
    EXPECT_EQ(bounds.X, 0.0f);
    EXPECT_EQ(bounds.Y, 0.0f);
    EXPECT_EQ(bounds.Width, 7.0f);
    EXPECT_EQ(bounds.Height, 3.0f);
    EXPECT_EQ(unit, UnitPixel);
    EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap, &dpiX), Ok);
    EXPECT_EQ(GdipGetImageVerticalResolution(bitmap, &dpiY), Ok);
    EXPECT_EQ(dpiX, 96.0f);
    EXPECT_EQ(dpiY, 96.0f);

    EXPECT_EQ(GdipBitmapSetResolution(bitmap, 300, 72.5f), Ok);
    GdipGetImageHorizontalResolution(bitmap, &dpiX);
    GdipGetImageVerticalResolution(bitmap, &dpiY);
    EXPECT_EQ(dpiX, 300.0f);
    EXPECT_EQ(dpiY, 72.5f);
    for (const auto& [x, y] : {std::pair<REAL, REAL>{0, 96}, {96, -1}, {NAN, 96}, {96, INFINITY}})
        EXPECT_EQ(GdipBitmapSetResolution(bitmap, x, y), InvalidParameter);
    GdipGetImageHorizontalResolution(bitmap, &dpiX);
    EXPECT_EQ(dpiX, 300.0f);

    EXPECT_EQ(GdipGetImageDimension(bitmap, nullptr, &height), InvalidParameter);
    EXPECT_EQ(GdipGetImageBounds(bitmap, &bounds, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetImageFlags(bitmap, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap, nullptr), InvalidParameter);
    GdipDisposeImage(bitmap);
}

TEST_F(ImageMetadataTest, PropertyItemsAreStoredCopiedAndListedInTheirLayout) {
    GpBitmap* bitmap = NewBitmap(2, 2);
    UINT count = 99, total = 99;
    EXPECT_EQ(GdipGetPropertyCount(bitmap, &count), Ok);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(GdipGetPropertySize(bitmap, &total, &count), Ok);
    EXPECT_EQ(total, 0u);

    char text[] = "charart";
    uint16_t delays[3] = {10, 20, 30};
    const PropertyItem description =
        Item(PropertyTagImageDescription, PropertyTagTypeASCII, text, sizeof(text));
    const PropertyItem delay =
        Item(PropertyTagFrameDelay, PropertyTagTypeShort, delays, sizeof(delays));
    const PropertyItem empty = Item(0x9999, PropertyTagTypeUndefined, nullptr, 0);
    ASSERT_EQ(GdipSetPropertyItem(bitmap, &description), Ok);
    ASSERT_EQ(GdipSetPropertyItem(bitmap, &delay), Ok);
    ASSERT_EQ(GdipSetPropertyItem(bitmap, &empty), Ok);
    // The value was copied: the caller's buffer may change.
    text[0] = 'X';

    EXPECT_EQ(GdipGetPropertyCount(bitmap, &count), Ok);
    EXPECT_EQ(count, 3u);
    PROPID ids[3] = {};
    EXPECT_EQ(GdipGetPropertyIdList(bitmap, 3, ids), Ok);
    EXPECT_EQ(ids[0], PropertyTagImageDescription);
    EXPECT_EQ(ids[1], PropertyTagFrameDelay);
    EXPECT_EQ(ids[2], 0x9999u);
    EXPECT_EQ(GdipGetPropertyIdList(bitmap, 2, ids), InvalidParameter);

    UINT size = 0;
    ASSERT_EQ(GdipGetPropertyItemSize(bitmap, PropertyTagImageDescription, &size), Ok);
    EXPECT_EQ(size, sizeof(PropertyItem) + sizeof(text));
    std::vector<uint8_t> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    EXPECT_EQ(GdipGetPropertyItem(bitmap, PropertyTagImageDescription, size - 1, item),
              InvalidParameter);
    ASSERT_EQ(GdipGetPropertyItem(bitmap, PropertyTagImageDescription, size, item), Ok);
    EXPECT_EQ(item->id, PropertyTagImageDescription);
    EXPECT_EQ(item->length, sizeof(text));
    EXPECT_EQ(item->type, PropertyTagTypeASCII);
    EXPECT_EQ(item->value, buffer.data() + sizeof(PropertyItem));
    EXPECT_STREQ(static_cast<const char*>(item->value), "charart");

    // Setting an id again replaces its value in place.
    uint16_t longer[4] = {1, 2, 3, 4};
    const PropertyItem replaced =
        Item(PropertyTagFrameDelay, PropertyTagTypeShort, longer, sizeof(longer));
    ASSERT_EQ(GdipSetPropertyItem(bitmap, &replaced), Ok);

    ASSERT_EQ(GdipGetPropertySize(bitmap, &total, &count), Ok);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(total, 3 * sizeof(PropertyItem) + sizeof(text) + sizeof(longer));
    std::vector<uint8_t> all(total);
    auto* items = reinterpret_cast<PropertyItem*>(all.data());
    EXPECT_EQ(GdipGetAllPropertyItems(bitmap, total - 1, count, items), InvalidParameter);
    EXPECT_EQ(GdipGetAllPropertyItems(bitmap, total, count + 1, items), InvalidParameter);
    ASSERT_EQ(GdipGetAllPropertyItems(bitmap, total, count, items), Ok);
    EXPECT_EQ(items[1].id, PropertyTagFrameDelay);
    EXPECT_EQ(items[1].length, sizeof(longer));
    EXPECT_EQ(std::memcmp(items[1].value, longer, sizeof(longer)), 0);
    EXPECT_EQ(items[0].value, all.data() + 3 * sizeof(PropertyItem));
    EXPECT_EQ(items[2].length, 0u);
    EXPECT_EQ(items[2].value, nullptr);
    // Every value lies inside the caller's buffer.
    for (UINT i = 0; i < count; ++i) {
        if (!items[i].value)
            continue;
        const auto* at = static_cast<const uint8_t*>(items[i].value);
        EXPECT_GE(at, all.data() + 3 * sizeof(PropertyItem));
        EXPECT_LE(at + items[i].length, all.data() + all.size());
    }

    EXPECT_EQ(GdipRemovePropertyItem(bitmap, PropertyTagFrameDelay), Ok);
    EXPECT_EQ(GdipRemovePropertyItem(bitmap, PropertyTagFrameDelay), PropertyNotFound);
    EXPECT_EQ(GdipGetPropertyItemSize(bitmap, PropertyTagFrameDelay, &size), PropertyNotFound);
    EXPECT_EQ(GdipGetPropertyItem(bitmap, PropertyTagFrameDelay, 1000, item), PropertyNotFound);
    const PropertyItem missingValue = Item(1, PropertyTagTypeByte, nullptr, 4);
    EXPECT_EQ(GdipSetPropertyItem(bitmap, &missingValue), InvalidParameter);
    EXPECT_EQ(GdipSetPropertyItem(bitmap, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetPropertyCount(bitmap, &count), Ok);
    EXPECT_EQ(count, 2u);
    GdipDisposeImage(bitmap);
}

TEST_F(ImageMetadataTest, ThumbnailsAverageTheAreaTheyCover) {
    // Left half opaque red, right half transparent with a colour that must not bleed in.
    GpBitmap* bitmap = NewBitmap(8, 4);
    for (INT y = 0; y < 4; ++y)
        for (INT x = 0; x < 8; ++x)
            GdipBitmapSetPixel(bitmap, x, y, x < 4 ? 0xFFFF0000 : 0x0000FF00);
    GdipBitmapSetPixel(bitmap, 0, 0, 0xFF0000FF);
    GpImage* thumb = nullptr;
    ASSERT_EQ(GdipGetImageThumbnail(bitmap, 4, 2, &thumb, nullptr, nullptr), Ok);
    UINT width = 0, height = 0;
    PixelFormat format = 0;
    GdipGetImageWidth(thumb, &width);
    GdipGetImageHeight(thumb, &height);
    GdipGetImagePixelFormat(thumb, &format);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(format, PixelFormat32bppARGB);
    // One blue pixel of four: a quarter of blue.
    EXPECT_EQ(Pixel(thumb, 0, 0), 0xFFBF0040u);
    EXPECT_EQ(Pixel(thumb, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(thumb, 3, 0), 0u);
    GdipDisposeImage(thumb);

    // Three columns into two: the middle one is shared half and half.
    GpBitmap* stripes = NewBitmap(3, 1);
    GdipBitmapSetPixel(stripes, 0, 0, 0xFF000000);
    GdipBitmapSetPixel(stripes, 1, 0, 0xFFFFFFFF);
    GdipBitmapSetPixel(stripes, 2, 0, 0xFF000000);
    ASSERT_EQ(GdipGetImageThumbnail(stripes, 2, 1, &thumb, nullptr, nullptr), Ok);
    EXPECT_EQ(Pixel(thumb, 0, 0), 0xFF555555u);
    EXPECT_EQ(Pixel(thumb, 1, 0), 0xFF555555u);
    GdipDisposeImage(thumb);

    // Zero sizes take the usual thumbnail size; an abort stops it.
    ASSERT_EQ(GdipGetImageThumbnail(stripes, 0, 0, &thumb, nullptr, nullptr), Ok);
    GdipGetImageWidth(thumb, &width);
    EXPECT_EQ(width, 120u);
    GdipDisposeImage(thumb);
    thumb = Forged<GpImage>(0x55);
    int asked = 0;
    auto abort = [](void* data) -> BOOL { return ++*static_cast<int*>(data) == 2; };
    EXPECT_EQ(GdipGetImageThumbnail(stripes, 4, 4, &thumb, abort, &asked), Aborted);
    EXPECT_EQ(thumb, nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(GdipGetImageThumbnail(stripes, 4, 4, nullptr, nullptr, nullptr), InvalidParameter);
    GdipDisposeImage(stripes);
    GdipDisposeImage(bitmap);
}

TEST_F(ImageMetadataTest, SingleFrameImagesHaveOnePage) {
    GpBitmap* bitmap = NewBitmap(2, 2);
    UINT count = 0;
    EXPECT_EQ(GdipImageGetFrameDimensionsCount(bitmap, &count), Ok);
    EXPECT_EQ(count, 1u);
    GUID dimension{};
    EXPECT_EQ(GdipImageGetFrameDimensionsList(bitmap, &dimension, 1), Ok);
    EXPECT_TRUE(dimension == FrameDimensionPage);
    EXPECT_EQ(GdipImageGetFrameDimensionsList(bitmap, &dimension, 2), InvalidParameter);
    EXPECT_EQ(GdipImageGetFrameCount(bitmap, &FrameDimensionPage, &count), Ok);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(GdipImageGetFrameCount(bitmap, &FrameDimensionTime, &count), InvalidParameter);
    EXPECT_EQ(GdipImageSelectActiveFrame(bitmap, &FrameDimensionPage, 0), Ok);
    EXPECT_EQ(GdipImageSelectActiveFrame(bitmap, &FrameDimensionPage, 1), InvalidParameter);
    EXPECT_EQ(GdipImageSelectActiveFrame(bitmap, nullptr, 0), InvalidParameter);
    GdipDisposeImage(bitmap);
}

// The frames a decoder hands over: selecting one brings its pixels, size, palette and
// resolution; clones share the frames.
TEST_F(ImageMetadataTest, DecodedFramesAreSelectedByIndex) {
    using namespace charart::gdiplus;
    std::vector<std::unique_ptr<Bitmap>> frames(3);
    const ARGB colours[3] = {0xFF110000, 0xFF002200, 0xFF000033};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Bitmap::Create(2 + i, 1, i == 2 ? PixelFormat8bppIndexed : PixelFormat32bppARGB,
                                 frames[i]),
                  Ok);
        if (i == 2)
            frames[i]->SetPalette(Palette{0, {0xFF000033}});
        else
            frames[i]->SetPixel(0, 0, colours[i]);
        frames[i]->SetResolution(50.0f + i, 50.0f);
    }
    std::unique_ptr<Bitmap> first;
    ASSERT_EQ(frames[0]->Clone(first), Ok);
    first->SetFrames(std::make_shared<DecodedFrames>(FrameDimensionTime, std::move(frames)));
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(Register(std::move(first), &bitmap), Ok);

    GUID dimension{};
    UINT count = 0;
    EXPECT_EQ(GdipImageGetFrameDimensionsList(bitmap, &dimension, 1), Ok);
    EXPECT_TRUE(dimension == FrameDimensionTime);
    EXPECT_EQ(GdipImageGetFrameCount(bitmap, &FrameDimensionTime, &count), Ok);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(GdipImageGetFrameCount(bitmap, &FrameDimensionPage, &count), InvalidParameter);
    GpImage* clone = nullptr;
    ASSERT_EQ(GdipCloneImage(bitmap, &clone), Ok);

    for (UINT i : {2u, 1u, 0u}) {
        ASSERT_EQ(GdipImageSelectActiveFrame(bitmap, &FrameDimensionTime, i), Ok);
        UINT width = 0;
        PixelFormat format = 0;
        REAL dpi = 0;
        GdipGetImageWidth(bitmap, &width);
        GdipGetImagePixelFormat(bitmap, &format);
        GdipGetImageHorizontalResolution(bitmap, &dpi);
        EXPECT_EQ(width, 2 + i);
        EXPECT_EQ(format, i == 2 ? PixelFormat8bppIndexed : PixelFormat32bppARGB);
        EXPECT_EQ(dpi, 50.0f + i);
        EXPECT_EQ(Pixel(bitmap, 0, 0), colours[i]);
    }
    EXPECT_EQ(GdipImageSelectActiveFrame(bitmap, &FrameDimensionTime, 3), InvalidParameter);
    ASSERT_EQ(GdipImageSelectActiveFrame(clone, &FrameDimensionTime, 2), Ok);
    EXPECT_EQ(Pixel(clone, 0, 0), colours[2]);
    GdipDisposeImage(clone);
    GdipDisposeImage(bitmap);
}

TEST_F(ImageMetadataTest, ClonesAreIndependentAndCarryEverything) {
    GpBitmap* bitmap = NewBitmap(3, 2, PixelFormat4bppIndexed);
    GdipBitmapSetPixel(bitmap, 2, 1, 0xFFFF0000);
    GdipBitmapSetResolution(bitmap, 150, 75);
    uint8_t value[2] = {7, 8};
    const PropertyItem item = Item(0x1234, PropertyTagTypeByte, value, 2);
    GdipSetPropertyItem(bitmap, &item);

    GpImage* clone = nullptr;
    ASSERT_EQ(GdipCloneImage(bitmap, &clone), Ok);
    PixelFormat format = 0;
    REAL dpi = 0;
    UINT count = 0;
    GUID raw{};
    GdipGetImagePixelFormat(clone, &format);
    GdipGetImageVerticalResolution(clone, &dpi);
    GdipGetPropertyCount(clone, &count);
    GdipGetImageRawFormat(clone, &raw);
    EXPECT_EQ(format, PixelFormat4bppIndexed);
    EXPECT_EQ(dpi, 75.0f);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(raw == ImageFormatMemoryBMP);
    EXPECT_EQ(Pixel(clone, 2, 1), 0xFFFF0000u);
    GdipBitmapSetPixel(static_cast<GpBitmap*>(clone), 2, 1, 0xFF00FF00);
    EXPECT_EQ(Pixel(bitmap, 2, 1), 0xFFFF0000u);

    // Caller memory is not shared with the clone.
    uint8_t memory[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    GpBitmap* over = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 1, 8, PixelFormat32bppARGB, memory, &over), Ok);
    GpImage* copy = nullptr;
    ASSERT_EQ(GdipCloneImage(over, &copy), Ok);
    GdipBitmapSetPixel(static_cast<GpBitmap*>(copy), 0, 0, 0);
    EXPECT_EQ(memory[0], 1);

    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data),
              Ok);
    GpImage* locked = Forged<GpImage>(0x55);
    EXPECT_EQ(GdipCloneImage(bitmap, &locked), WrongState);
    EXPECT_EQ(locked, nullptr);
    EXPECT_EQ(GdipImageRotateFlip(bitmap, Rotate90FlipNone), WrongState);
    GdipBitmapUnlockBits(bitmap, &data);
    EXPECT_EQ(GdipCloneImage(bitmap, nullptr), InvalidParameter);
    GdipDisposeImage(copy);
    GdipDisposeImage(over);
    GdipDisposeImage(clone);
    GdipDisposeImage(bitmap);
}

TEST_F(ImageMetadataTest, DisposedForgedAndNullHandlesAreInvalid) {
    GpBitmap* disposed = NewBitmap(2, 2);
    ASSERT_EQ(GdipDisposeImage(disposed), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    for (GpImage* bad :
         {static_cast<GpImage*>(nullptr), static_cast<GpImage*>(disposed),
          Forged<GpImage>(0xDEADBEEF), reinterpret_cast<GpImage*>(static_cast<GpBrush*>(brush))}) {
        REAL real = 7;
        UINT number = 7;
        INT size = 7;
        GpRectF rect{};
        GpUnit unit = UnitWorld;
        GpImage* out = Forged<GpImage>(0x55);
        GUID guid{};
        PROPID id = 7;
        uint8_t buffer[64] = {};
        auto* palette = reinterpret_cast<ColorPalette*>(buffer);
        palette->Count = 1;
        auto* item = reinterpret_cast<PropertyItem*>(buffer);
        EXPECT_EQ(GdipCloneImage(bad, &out), InvalidParameter);
        EXPECT_EQ(GdipGetImageDimension(bad, &real, &real), InvalidParameter);
        EXPECT_EQ(GdipGetImageBounds(bad, &rect, &unit), InvalidParameter);
        EXPECT_EQ(GdipGetImageHorizontalResolution(bad, &real), InvalidParameter);
        EXPECT_EQ(GdipGetImageVerticalResolution(bad, &real), InvalidParameter);
        EXPECT_EQ(GdipGetImageFlags(bad, &number), InvalidParameter);
        EXPECT_EQ(GdipBitmapSetResolution(static_cast<GpBitmap*>(bad), 96, 96), InvalidParameter);
        EXPECT_EQ(GdipGetImagePaletteSize(bad, &size), InvalidParameter);
        EXPECT_EQ(GdipGetImagePalette(bad, palette, 64), InvalidParameter);
        EXPECT_EQ(GdipSetImagePalette(bad, palette), InvalidParameter);
        EXPECT_EQ(GdipGetImageThumbnail(bad, 4, 4, &out, nullptr, nullptr), InvalidParameter);
        EXPECT_EQ(GdipImageGetFrameDimensionsCount(bad, &number), InvalidParameter);
        EXPECT_EQ(GdipImageGetFrameDimensionsList(bad, &guid, 1), InvalidParameter);
        EXPECT_EQ(GdipImageGetFrameCount(bad, &FrameDimensionPage, &number), InvalidParameter);
        EXPECT_EQ(GdipImageSelectActiveFrame(bad, &FrameDimensionPage, 0), InvalidParameter);
        EXPECT_EQ(GdipImageRotateFlip(bad, Rotate90FlipNone), InvalidParameter);
        EXPECT_EQ(GdipGetPropertyCount(bad, &number), InvalidParameter);
        EXPECT_EQ(GdipGetPropertyIdList(bad, 0, &id), InvalidParameter);
        EXPECT_EQ(GdipGetPropertyItemSize(bad, 1, &number), InvalidParameter);
        EXPECT_EQ(GdipGetPropertyItem(bad, 1, 64, item), InvalidParameter);
        EXPECT_EQ(GdipGetPropertySize(bad, &number, &number), InvalidParameter);
        EXPECT_EQ(GdipGetAllPropertyItems(bad, 64, 0, item), InvalidParameter);
        EXPECT_EQ(GdipRemovePropertyItem(bad, 1), InvalidParameter);
        EXPECT_EQ(GdipSetPropertyItem(bad, item), InvalidParameter);
        EXPECT_EQ(real, 7.0f);
        EXPECT_EQ(number, 7u);
        EXPECT_EQ(size, 7);
        EXPECT_EQ(id, 7u);
        EXPECT_EQ(unit, UnitWorld);
    }
    GdipDeleteBrush(brush);
}

TEST(ImageMetadataSessionTest, EveryCallNeedsASession) {
    GpImage* image = Forged<GpImage>(0x55);
    UINT number = 0;
    REAL real = 0;
    EXPECT_EQ(GdipGetImageFlags(image, &number), GdiplusNotInitialized);
    EXPECT_EQ(GdipGetImageHorizontalResolution(image, &real), GdiplusNotInitialized);
    EXPECT_EQ(GdipGetPropertyCount(image, &number), GdiplusNotInitialized);
    EXPECT_EQ(GdipImageRotateFlip(image, Rotate90FlipNone), GdiplusNotInitialized);
    EXPECT_EQ(GdipCloneImage(image, &image), GdiplusNotInitialized);
    EXPECT_EQ(image, Forged<GpImage>(0x55));
}

}  // namespace
