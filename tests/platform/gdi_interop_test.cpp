#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

template <class T>
T* Forged(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

// A BITMAPINFO with room for 256 colours or three masks.
struct DibInfo {
    BITMAPINFOHEADER header{};
    uint32_t extra[256] = {};

    DibInfo(LONG width, LONG height, WORD bitCount, DWORD compression = BI_RGB) {
        header.biSize = sizeof(header);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = bitCount;
        header.biCompression = compression;
    }
    const BITMAPINFO* Get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

class GdiInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(token_); }

    static ARGB Pixel(GpBitmap* bitmap, INT x, INT y) {
        ARGB color = 0xDEADBEEF;
        EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &color), Ok);
        return color;
    }
    static PixelFormat Format(GpBitmap* bitmap) {
        PixelFormat format = 0;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap, &format), Ok);
        return format;
    }

    ULONG_PTR token_ = 0;
};

TEST_F(GdiInteropTest, DibsOfEveryDepthBecomeBitmapsOfTheirFormat) {
    struct Case {
        const char* name;
        DibInfo info;
        std::vector<uint8_t> rows;  // as the DIB lays them out, padded to 4 bytes
        PixelFormat format;
        std::vector<ARGB> pixels;  // top row first, 3 × 2
    };
    DibInfo mono(3, 2, 1);
    mono.extra[0] = 0x00FF0000;
    mono.extra[1] = 0x000000FF;
    DibInfo four(3, -2, 4);
    four.header.biClrUsed = 3;
    four.extra[0] = 0x00000000;
    four.extra[1] = 0x0000FF00;
    four.extra[2] = 0x00FFFFFF;
    DibInfo eight(3, 2, 8);
    eight.header.biClrUsed = 2;
    eight.extra[0] = 0x00102030;
    eight.extra[1] = 0x00405060;
    DibInfo fields565(3, 2, 16, BI_BITFIELDS);
    fields565.extra[0] = 0xF800;
    fields565.extra[1] = 0x07E0;
    fields565.extra[2] = 0x001F;
    const Case cases[] = {
        // Bottom-up: the last row in memory is the top row.
        {"1 bpp",
         mono,
         {0x40, 0, 0, 0, 0xA0, 0, 0, 0},
         PixelFormat1bppIndexed,
         {0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000}},
        {"4 bpp top-down",
         four,
         {0x12, 0x00, 0, 0, 0x21, 0x10, 0, 0},
         PixelFormat4bppIndexed,
         {0xFF00FF00, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF00FF00, 0xFF00FF00}},
        {"8 bpp",
         eight,
         {1, 1, 1, 0, 0, 1, 0, 0},
         PixelFormat8bppIndexed,
         {0xFF102030, 0xFF405060, 0xFF102030, 0xFF405060, 0xFF405060, 0xFF405060}},
        {"16 bpp 555",
         DibInfo(3, -2, 16),
         {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0},
         PixelFormat16bppRGB555,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF000000}},
        {"16 bpp 565 fields",
         fields565,
         {0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0, 0, 0, 0, 0, 0},
         PixelFormat16bppRGB565,
         {0xFF00FF00, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
        {"24 bpp",
         DibInfo(3, -2, 24),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         PixelFormat24bppRGB,
         {0xFF030201, 0xFF060504, 0xFF090807, 0xFFFFFFFF, 0xFF000000, 0xFF000000}},
        {"32 bpp",
         DibInfo(3, -2, 32),
         {1, 2, 3, 0x40, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         PixelFormat32bppRGB,
         {0xFF030201, 0xFF060504, 0xFF090807, 0xFF000000, 0xFF000000, 0xFF000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rows = c.rows;
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromGdiDib(c.info.Get(), rows.data(), &bitmap), Ok);
        EXPECT_EQ(Format(bitmap), c.format);
        UINT width = 0, height = 0;
        GdipGetImageWidth(bitmap, &width);
        GdipGetImageHeight(bitmap, &height);
        EXPECT_EQ(width, 3u);
        EXPECT_EQ(height, 2u);
        for (INT i = 0; i < 6; ++i)
            EXPECT_EQ(Pixel(bitmap, i % 3, i / 3), c.pixels[i]) << i;
        // The pixels were copied.
        std::memset(rows.data(), 0x55, rows.size());
        EXPECT_EQ(Pixel(bitmap, 0, 0), c.pixels[0]);
        GdipDisposeImage(bitmap);
    }

    // The DIB's resolution carries over.
    DibInfo dpi(1, 1, 24);
    dpi.header.biXPelsPerMeter = 11811;  // 300 dpi
    uint8_t pixel[4] = {};
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromGdiDib(dpi.Get(), pixel, &bitmap), Ok);
    REAL x = 0, y = 0;
    GdipGetImageHorizontalResolution(bitmap, &x);
    GdipGetImageVerticalResolution(bitmap, &y);
    EXPECT_NEAR(x, 300.0f, 0.01f);
    EXPECT_EQ(y, 96.0f);
    GdipDisposeImage(bitmap);
}

TEST_F(GdiInteropTest, DibsThatCannotBeReadAreRefused) {
    uint8_t pixels[64] = {};
    DibInfo planes(2, 2, 24);
    planes.header.biPlanes = 2;
    DibInfo rle(2, 2, 8, BI_RLE8);
    DibInfo depth(2, 2, 2);
    DibInfo masks(2, 2, 16, BI_BITFIELDS);
    masks.extra[0] = 0xF;
    DibInfo colours(2, 2, 8);
    colours.header.biClrUsed = 300;
    DibInfo wide(0, 2, 24);
    DibInfo small(2, 2, 24);
    small.header.biSize = 12;
    for (const DibInfo* info : {&planes, &rle, &depth, &masks, &colours, &wide, &small}) {
        GpBitmap* bitmap = Forged<GpBitmap>(0x55);
        EXPECT_EQ(GdipCreateBitmapFromGdiDib(info->Get(), pixels, &bitmap), InvalidParameter);
        EXPECT_EQ(bitmap, nullptr);
    }
    GpBitmap* bitmap = nullptr;
    const DibInfo good(2, 2, 24);
    EXPECT_EQ(GdipCreateBitmapFromGdiDib(nullptr, pixels, &bitmap), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromGdiDib(good.Get(), nullptr, &bitmap), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromGdiDib(good.Get(), pixels, nullptr), InvalidParameter);
}

TEST_F(GdiInteropTest, DibSectionsToBitmapsAndBack) {
    const DibInfo info(2, 2, 24);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    // Bottom-up: the first row in memory is the bottom one.
    static_cast<uint8_t*>(bits)[0] = 0xFF;
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(section, nullptr, &bitmap), Ok);
    EXPECT_EQ(Format(bitmap), PixelFormat24bppRGB);
    EXPECT_EQ(Pixel(bitmap, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(Pixel(bitmap, 0, 0), 0xFF000000u);
    EXPECT_EQ(DeleteObject(reinterpret_cast<HGDIOBJ>(section)), TRUE);
    EXPECT_EQ(DeleteObject(reinterpret_cast<HGDIOBJ>(section)), FALSE);
    GpBitmap* none = Forged<GpBitmap>(0x55);
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(section, nullptr, &none), InvalidParameter);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(Forged<HBITMAP__>(0xDEAD), nullptr, &none),
              InvalidParameter);

    // Back: a 32 bpp top-down section, drawn over the background and premultiplied.
    GdipBitmapSetPixel(bitmap, 0, 0, 0x80FF0000);
    GpBitmap* argb = nullptr;
    ASSERT_EQ(GdipCloneBitmapAreaI(0, 0, 2, 2, PixelFormat32bppARGB, bitmap, &argb), Ok);
    GdipBitmapSetPixel(argb, 0, 0, 0x80FF0000);
    GdipBitmapSetPixel(argb, 1, 0, 0x00123456);
    for (const auto& [background, overRed, overClear] :
         {std::tuple<ARGB, ARGB, ARGB>{0, 0x80800000, 0}, {0xFF0000FF, 0xFF80007F, 0xFF0000FF}}) {
        HBITMAP made = nullptr;
        ASSERT_EQ(GdipCreateHBITMAPFromBitmap(argb, &made, background), Ok);
        BITMAP record{};
        ASSERT_EQ(GetObjectW(made, sizeof(record), &record), static_cast<int>(sizeof(record)));
        EXPECT_EQ(record.bmWidth, 2);
        EXPECT_EQ(record.bmHeight, 2);
        EXPECT_EQ(record.bmBitsPixel, 32);
        EXPECT_EQ(record.bmWidthBytes, 8);
        const auto* words = static_cast<const uint32_t*>(record.bmBits);
        EXPECT_EQ(words[0], overRed);
        EXPECT_EQ(words[1], overClear);
        EXPECT_EQ(words[2], 0xFF0000FFu);  // the bottom row starts opaque blue
        EXPECT_EQ(DeleteObject(reinterpret_cast<HGDIOBJ>(made)), TRUE);
    }
    HBITMAP made = Forged<HBITMAP__>(0x55);
    EXPECT_EQ(GdipCreateHBITMAPFromBitmap(nullptr, &made, 0), InvalidParameter);
    EXPECT_EQ(GdipCreateHBITMAPFromBitmap(argb, nullptr, 0), InvalidParameter);
    EXPECT_EQ(CreateDIBSection(nullptr, DibInfo(2, 2, 7).Get(), DIB_RGB_COLORS, &bits, nullptr, 0),
              nullptr);
    EXPECT_EQ(bits, nullptr);
    GdipDisposeImage(argb);
    GdipDisposeImage(bitmap);
}

TEST_F(GdiInteropTest, IconsKeepAlphaOrTheirMask) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(3, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GdipBitmapSetPixel(bitmap, 0, 0, 0x80123456);
    GdipBitmapSetPixel(bitmap, 2, 0, 0xFF00FF00);
    HICON icon = nullptr;
    ASSERT_EQ(GdipCreateHICONFromBitmap(bitmap, &icon), Ok);
    ICONINFO info{};
    ASSERT_EQ(GetIconInfo(icon, &info), TRUE);
    EXPECT_EQ(info.fIcon, TRUE);
    BITMAP mask{};
    ASSERT_NE(GetObjectW(info.hbmMask, sizeof(mask), &mask), 0);
    EXPECT_EQ(mask.bmBitsPixel, 1);
    EXPECT_EQ(static_cast<const uint8_t*>(mask.bmBits)[0], 0x40);  // only the clear pixel
    DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
    DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));

    GpBitmap* back = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &back), Ok);
    EXPECT_EQ(Format(back), PixelFormat32bppARGB);
    EXPECT_EQ(Pixel(back, 0, 0), 0x80123456u);
    EXPECT_EQ(Pixel(back, 1, 0), 0u);
    EXPECT_EQ(Pixel(back, 2, 0), 0xFF00FF00u);
    GdipDisposeImage(back);
    EXPECT_EQ(DeleteObject(reinterpret_cast<HGDIOBJ>(icon)), FALSE);
    EXPECT_EQ(DestroyIcon(icon), TRUE);
    EXPECT_EQ(DestroyIcon(icon), FALSE);
    EXPECT_EQ(GdipCreateBitmapFromHICON(icon, &back), InvalidParameter);

    // An icon without alpha: the mask tells the transparent pixels.
    void* colourBits = nullptr;
    void* maskBits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, DibInfo(2, -1, 24).Get(), DIB_RGB_COLORS,
                                      &colourBits, nullptr, 0);
    DibInfo monoInfo(2, -1, 1);
    monoInfo.extra[1] = 0x00FFFFFF;
    HBITMAP monoMask =
        CreateDIBSection(nullptr, monoInfo.Get(), DIB_RGB_COLORS, &maskBits, nullptr, 0);
    std::memset(colourBits, 0x80, 6);
    static_cast<uint8_t*>(maskBits)[0] = 0x80;  // the first pixel is transparent
    ICONINFO plain{TRUE, 0, 0, monoMask, colour};
    HICON opaque = CreateIconIndirect(&plain);
    ASSERT_NE(opaque, nullptr);
    DeleteObject(reinterpret_cast<HGDIOBJ>(colour));
    DeleteObject(reinterpret_cast<HGDIOBJ>(monoMask));
    ASSERT_EQ(GdipCreateBitmapFromHICON(opaque, &back), Ok);
    EXPECT_EQ(Pixel(back, 0, 0), 0u);
    EXPECT_EQ(Pixel(back, 1, 0), 0xFF808080u);
    GdipDisposeImage(back);
    DestroyIcon(opaque);

    ICONINFO badInfo{TRUE, 0, 0, Forged<HBITMAP__>(0xBAD), nullptr};
    EXPECT_EQ(CreateIconIndirect(&badInfo), nullptr);
    HICON none = Forged<HICON__>(0x55);
    EXPECT_EQ(GdipCreateHICONFromBitmap(nullptr, &none), InvalidParameter);
    GdipDisposeImage(bitmap);
}

TEST_F(GdiInteropTest, ResourcesAndGraphics) {
    GpBitmap* bitmap = Forged<GpBitmap>(0x55);
    EXPECT_EQ(GdipCreateBitmapFromResource(nullptr, u"BITMAP1", &bitmap), NotImplemented);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(GdipCreateBitmapFromResource(nullptr, u"BITMAP1", nullptr), InvalidParameter);

    GpBitmap* canvas = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &canvas), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(canvas, &graphics), Ok);
    ASSERT_EQ(GdipCreateBitmapFromGraphics(5, 6, graphics, &bitmap), Ok);
    EXPECT_EQ(Format(bitmap), PixelFormat32bppPARGB);
    UINT width = 0;
    REAL dpi = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipGetImageHorizontalResolution(bitmap, &dpi);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(dpi, 96.0f);
    EXPECT_EQ(Pixel(bitmap, 4, 5), 0u);
    GdipDisposeImage(bitmap);
    GpBitmap* none = Forged<GpBitmap>(0x55);
    EXPECT_EQ(GdipCreateBitmapFromGraphics(5, 6, nullptr, &none), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromGraphics(0, 6, graphics, &none), InvalidParameter);
    EXPECT_EQ(none, nullptr);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(canvas);
}

}  // namespace
