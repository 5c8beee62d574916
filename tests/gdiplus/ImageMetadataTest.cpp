#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Values.h"
#include "gdiplus/Graphics.h"
#include "gdiplus/Image.h"
#include "platform/win32/handle_number.h"

using namespace charart;
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr char kPageDimension[] = "{7462DC86-6180-4C7E-8E3F-EE7333A7A483}";
constexpr char kTimeDimension[] = "{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}";

class ImageMetadataTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(StartGdiplus(), 0u); }
    void TearDown() override {
        ShutdownGdiplus();
        g_lastStatus = Ok;
    }
};

TEST_F(ImageMetadataTest, QueriesOfABitmapAndOfAnEmptyObject) {
    Image image;
    ASSERT_TRUE(image.CreateBitmap(5, 3, PixelFormat24bppRGB));
    const SizeF size = image.GetPhysicalDimension();
    EXPECT_EQ(size.Width, 5.0f);
    EXPECT_EQ(size.Height, 3.0f);
    RectF bounds{};
    int32_t unit = -1;
    EXPECT_EQ(image.GetBounds(bounds, unit), 0);
    EXPECT_EQ(bounds.Width, 5.0f);
    EXPECT_EQ(unit, UnitPixel);
    EXPECT_EQ(image.GetHorizontalResolution(), 96.0f);
    EXPECT_EQ(image.GetFlags(), ImageFlagsColorSpaceRGB);
    EXPECT_EQ(image.GetType(), ImageTypeBitmap);
    EXPECT_TRUE(image.SetResolution(300, 150));
    EXPECT_EQ(image.GetHorizontalResolution(), 300.0f);
    EXPECT_EQ(image.GetVerticalResolution(), 150.0f);
    EXPECT_FALSE(image.SetResolution(0, 150));
    EXPECT_EQ(g_lastStatus, InvalidParameter);

    Image empty;
    const SizeF none = empty.GetPhysicalDimension();
    EXPECT_EQ(none.Width, 0.0f);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(empty.GetBounds(bounds, unit), InvalidParameter);
    EXPECT_EQ(empty.GetFlags(), 0);
    EXPECT_EQ(empty.GetVerticalResolution(), 0.0f);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
}

TEST_F(ImageMetadataTest, PalettesAndCountsThatExceedTheirEntries) {
    Image image;
    ASSERT_TRUE(image.CreateBitmap(4, 4, PixelFormat8bppIndexed));
    PaletteRecord palette;
    ASSERT_TRUE(image.GetPalette(palette));
    EXPECT_EQ(palette.Count, 256);
    EXPECT_EQ(palette.Entries.size(), 256u);
    EXPECT_EQ(palette.Flags, PaletteFlagsHalftone);
    EXPECT_EQ(palette.Entries[255], 0xFFFFFFFFu);

    PaletteRecord grey;
    grey.Flags = PaletteFlagsGrayScale;
    grey.Count = 256;
    for (uint32_t i = 0; i < 256; ++i)
        grey.Entries.push_back(0xFF000000 | i * 0x010101);
    ASSERT_TRUE(image.SetPalette(grey));
    ASSERT_TRUE(image.SetPixel(1, 1, 0xFF7F7F7F));
    EXPECT_EQ(image.GetPixel(1, 1), 0xFF7F7F7Fu);
    PaletteRecord back;
    ASSERT_TRUE(image.GetPalette(back));
    EXPECT_EQ(back.Flags, grey.Flags);
    EXPECT_EQ(back.Entries, grey.Entries);

    // A Count beyond the entries never reaches GDI+: the palette stays as it was.
    PaletteRecord lying;
    lying.Count = 3;
    lying.Entries = {0xFF0000FF, 0xFF00FF00};
    EXPECT_FALSE(image.SetPalette(lying));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    lying.Count = -1;
    EXPECT_FALSE(image.SetPalette(lying));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    // Only the first Count entries are handed over.
    lying.Count = 1;
    ASSERT_TRUE(image.SetPalette(lying));
    ASSERT_TRUE(image.GetPalette(back));
    EXPECT_EQ(back.Count, 1);
    EXPECT_EQ(back.Entries, std::vector<uint32_t>{0xFF0000FF});

    Image empty;
    PaletteRecord untouched;
    untouched.Count = 7;
    EXPECT_FALSE(empty.GetPalette(untouched));
    EXPECT_EQ(untouched.Count, 7);
}

TEST_F(ImageMetadataTest, PropertyItemsAndValuesShorterThanTheirLength) {
    Image image;
    ASSERT_TRUE(image.CreateBitmap(2, 2));
    std::vector<int32_t> ids = {99};
    EXPECT_EQ(image.GetPropertyIdList(ids), 0);
    EXPECT_EQ(g_lastStatus, Ok);
    EXPECT_TRUE(ids.empty());

    PropertyItemRecord text;
    text.Id = PropertyTagArtist;
    text.Type = 0x10000 | PropertyTagTypeASCII;  // only the low 16 bits count
    text.Value = {'a', 'b', 0};
    text.Length = 3;
    ASSERT_TRUE(image.SetPropertyItem(text));
    PropertyItemRecord empty;
    empty.Id = 0x9000;
    empty.Type = PropertyTagTypeUndefined;
    ASSERT_TRUE(image.SetPropertyItem(empty));

    PropertyItemRecord got;
    ASSERT_TRUE(image.GetPropertyItem(PropertyTagArtist, got));
    EXPECT_EQ(got.Id, static_cast<int32_t>(PropertyTagArtist));
    EXPECT_EQ(got.Length, 3);
    EXPECT_EQ(got.Type, PropertyTagTypeASCII);
    EXPECT_EQ(got.Value, text.Value);
    ASSERT_TRUE(image.GetPropertyItem(0x9000, got));
    EXPECT_EQ(got.Length, 0);
    EXPECT_TRUE(got.Value.empty());

    // A value shorter than its Length never reaches GDI+.
    PropertyItemRecord shortValue;
    shortValue.Id = 0x9001;
    shortValue.Length = 8;
    shortValue.Value = {1, 2, 3};
    EXPECT_FALSE(image.SetPropertyItem(shortValue));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    shortValue.Length = -1;
    EXPECT_FALSE(image.SetPropertyItem(shortValue));
    EXPECT_EQ(image.GetPropertyIdList(ids), 2);
    EXPECT_EQ(ids, (std::vector<int32_t>{static_cast<int32_t>(PropertyTagArtist), 0x9000}));

    // A tag the image does not have leaves the record as it was.
    PropertyItemRecord untouched;
    untouched.Id = 5;
    EXPECT_FALSE(image.GetPropertyItem(0x1234, untouched));
    EXPECT_EQ(g_lastStatus, PropertyNotFound);
    EXPECT_EQ(untouched.Id, 5);

    EXPECT_TRUE(image.RemovePropertyItem(0x9000));
    EXPECT_FALSE(image.RemovePropertyItem(0x9000));
    EXPECT_EQ(g_lastStatus, PropertyNotFound);
    EXPECT_EQ(image.GetPropertyIdList(ids), 1);
}

TEST_F(ImageMetadataTest, FrameDelaysComeFromTheirPropertyItem) {
    Image image;
    ASSERT_TRUE(image.CreateBitmap(2, 2));
    std::vector<int32_t> delays = {42};
    EXPECT_FALSE(image.GetFrameDelays(delays));
    EXPECT_EQ(delays, std::vector<int32_t>{42});

    PropertyItemRecord item;
    item.Id = PropertyTagFrameDelay;
    item.Type = PropertyTagTypeLong;
    item.Value = {10, 0, 0, 0, 0, 1, 0, 0, 7, 0, 0, 0, 0xFF};
    item.Length = 13;  // a stray byte past the last whole delay
    ASSERT_TRUE(image.SetPropertyItem(item));
    ASSERT_TRUE(image.GetFrameDelays(delays));
    EXPECT_EQ(delays, (std::vector<int32_t>{10, 256, 7}));
}

TEST_F(ImageMetadataTest, FramesThumbnailsRotationAndClones) {
    Image image;
    ASSERT_TRUE(image.CreateBitmap(6, 4));
    ASSERT_TRUE(image.SetPixel(0, 0, 0xFF112233));

    std::vector<std::string> dimensions;
    EXPECT_EQ(image.GetFrameDimensionsList(dimensions), 1);
    EXPECT_EQ(dimensions, std::vector<std::string>{kPageDimension});
    EXPECT_EQ(image.GetFrameCount(kPageDimension), 1);
    EXPECT_TRUE(image.SelectActiveFrame(kPageDimension, 0));
    EXPECT_EQ(image.GetFrameCount(kTimeDimension), 0);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_FALSE(image.SelectActiveFrame("not a guid", 0));
    EXPECT_EQ(g_lastStatus, InvalidParameter);

    Image thumb;
    ASSERT_TRUE(image.GetThumbnailImage(32, 32, thumb));
    EXPECT_EQ(thumb.GetWidth(), 32);
    EXPECT_EQ(thumb.GetHeight(), 32);
    EXPECT_EQ(thumb.GetPixel(0, 0), 0xFF112233u);

    Image clone;
    ASSERT_TRUE(image.Clone(clone));
    EXPECT_NE(clone.GetHandle(), image.GetHandle());

    ASSERT_TRUE(image.RotateFlip(Rotate90FlipNone));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 6);
    EXPECT_EQ(image.GetPixel(3, 0), 0xFF112233u);
    EXPECT_FALSE(image.RotateFlip(8));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    // The clone kept the picture as it was.
    EXPECT_EQ(clone.GetWidth(), 6);
    EXPECT_EQ(clone.GetPixel(0, 0), 0xFF112233u);

    Image empty;
    Image target;
    ASSERT_TRUE(target.CreateBitmap(1, 1));
    const uint32_t old = target.GetHandle();
    EXPECT_FALSE(empty.Clone(target));
    EXPECT_EQ(target.GetHandle(), 0u);
    GdipDisposeImage(platform::ToOpaque<GpImage>(old));
    EXPECT_EQ(empty.GetFrameDimensionsList(dimensions), 0);
    EXPECT_EQ(dimensions.size(), 1u);
}

TEST_F(ImageMetadataTest, GdiObjectsResourcesAndGraphics) {
    Image image;
    ASSERT_TRUE(image.CreateBitmap(2, 1));
    ASSERT_TRUE(image.SetPixel(0, 0, 0xFF102030));
    ASSERT_TRUE(image.SetPixel(1, 0, 0x80FF0000));

    // Over a white background the half-transparent red turns pink, and comes back opaque.
    HBITMAP section = image.GetHBITMAP(0xFFFFFFFF);
    ASSERT_NE(section, nullptr);
    Image fromSection;
    ASSERT_TRUE(fromSection.CreateFromHBITMAP(section));
    EXPECT_EQ(fromSection.GetPixelFormat(), PixelFormat32bppRGB);
    EXPECT_EQ(fromSection.GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(fromSection.GetPixel(1, 0), 0xFFFF7F7Fu);
    DeleteObject(reinterpret_cast<HGDIOBJ>(section));
    EXPECT_FALSE(fromSection.CreateFromHBITMAP(section));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(fromSection.GetHandle(), 0u);

    HICON icon = image.GetHICON();
    ASSERT_NE(icon, nullptr);
    Image fromIcon;
    ASSERT_TRUE(fromIcon.CreateFromHICON(icon));
    EXPECT_EQ(fromIcon.GetPixel(1, 0), 0x80FF0000u);
    DestroyIcon(icon);

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    info.colours[1] = RGBQUAD{0, 0, 0xFF, 0};
    uint8_t row[4] = {0x40};
    Image fromDib;
    ASSERT_TRUE(fromDib.CreateFromGdiDib(&info, row));
    EXPECT_EQ(fromDib.GetPixelFormat(), PixelFormat1bppIndexed);
    EXPECT_EQ(fromDib.GetPixel(1, 0), 0xFFFF0000u);

    Image fromResource;
    EXPECT_FALSE(fromResource.CreateFromResource(nullptr, u"ICON"));
    EXPECT_EQ(g_lastStatus, NotImplemented);
    EXPECT_EQ(fromResource.GetHandle(), 0u);

    Graphics graphics;
    ASSERT_TRUE(graphics.FromImage(image));
    Image fromGraphics;
    ASSERT_TRUE(fromGraphics.CreateFromGraphics(7, 3, graphics));
    EXPECT_EQ(fromGraphics.GetWidth(), 7);
    EXPECT_EQ(fromGraphics.GetPixelFormat(), PixelFormat32bppPARGB);
    graphics.Delete();

    Image empty;
    EXPECT_EQ(empty.GetHBITMAP(), nullptr);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(empty.GetHICON(), nullptr);
}

}  // namespace
