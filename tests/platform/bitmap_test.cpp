#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdiplus/bitmap_p.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/pixel_formats_p.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(token_); }

    static GpBitmap* NewBitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB) {
        GpBitmap* bitmap = nullptr;
        EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap), Ok);
        return bitmap;
    }
    static ARGB Pixel(GpBitmap* bitmap, INT x, INT y) {
        ARGB color = 0xDEADBEEF;
        EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &color), Ok);
        return color;
    }

    ULONG_PTR token_ = 0;
};

template <class T>
T* Forged(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

// Colours whose premultiplied form loses information, and the extremes.
const ARGB kSamples[] = {0x00000000, 0x00FFFFFF, 0x00123456, 0x01FF8001, 0x02030405, 0x7F808080,
                         0x80FF0000, 0xC0112233, 0xFE010203, 0xFFFFFFFF, 0xFF000000, 0x10F0E0D0};

TEST_F(BitmapTest, NewBitmapsAreAllZeroWithTheirSizeAndFormat) {
    for (PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppPARGB}) {
        GpBitmap* bitmap = NewBitmap(37, 5, format);
        ASSERT_NE(bitmap, nullptr);
        UINT width = 0, height = 0;
        PixelFormat got = 0;
        ImageType type = ImageTypeUnknown;
        GUID raw{};
        EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
        EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap, &got), Ok);
        EXPECT_EQ(GdipGetImageType(bitmap, &type), Ok);
        EXPECT_EQ(GdipGetImageRawFormat(bitmap, &raw), Ok);
        EXPECT_EQ(width, 37u);
        EXPECT_EQ(height, 5u);
        EXPECT_EQ(got, format);
        EXPECT_EQ(type, ImageTypeBitmap);
        EXPECT_TRUE(raw == ImageFormatMemoryBMP);
        for (INT y = 0; y < 5; ++y)
            for (INT x = 0; x < 37; ++x)
                ASSERT_EQ(Pixel(bitmap, x, y), 0u) << x << "," << y;
        EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    }
}

TEST_F(BitmapTest, CreationRefusesWhatCannotBeABitmap) {
    BYTE pixels[64] = {};
    struct Case {
        const char* name;
        INT width, height, stride;
        PixelFormat format;
        BYTE* scan0;
        Status expected;
    };
    const Case cases[] = {
        {"zero width", 0, 10, 0, PixelFormat32bppARGB, nullptr, InvalidParameter},
        {"negative height", 10, -1, 0, PixelFormat32bppARGB, nullptr, InvalidParameter},
        {"no format", 10, 10, 0, PixelFormatUndefined, nullptr, InvalidParameter},
        {"not a format", 10, 10, 0, 0x12345, nullptr, InvalidParameter},
        {"format not stored yet", 10, 10, 0, PixelFormat24bppRGB, nullptr, NotImplemented},
        {"absurd size", 100000, 100000, 0, PixelFormat32bppARGB, nullptr, OutOfMemory},
        {"widest row", INT_MAX, 1, 0, PixelFormat32bppARGB, nullptr, OutOfMemory},
        {"caller stride shorter than a row", 4, 2, 12, PixelFormat32bppARGB, pixels,
         InvalidParameter},
        {"caller negative stride shorter than a row", 4, 2, -12, PixelFormat32bppARGB, pixels,
         InvalidParameter},
    };
    for (const Case& c : cases) {
        GpBitmap* bitmap = Forged<GpBitmap>(0x77);
        EXPECT_EQ(
            GdipCreateBitmapFromScan0(c.width, c.height, c.stride, c.format, c.scan0, &bitmap),
            c.expected)
            << c.name;
        EXPECT_EQ(bitmap, nullptr) << c.name;
    }
    EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, nullptr),
              InvalidParameter);
}

TEST_F(BitmapTest, ArgbPixelsComeBackExactlyAndPargbPixelsPremultiplied) {
    GpBitmap* argb = NewBitmap(std::size(kSamples), 1);
    GpBitmap* pargb = NewBitmap(std::size(kSamples), 1, PixelFormat32bppPARGB);
    for (INT x = 0; x < static_cast<INT>(std::size(kSamples)); ++x) {
        ASSERT_EQ(GdipBitmapSetPixel(argb, x, 0, kSamples[x]), Ok);
        ASSERT_EQ(GdipBitmapSetPixel(pargb, x, 0, kSamples[x]), Ok);
    }
    for (INT x = 0; x < static_cast<INT>(std::size(kSamples)); ++x) {
        EXPECT_EQ(Pixel(argb, x, 0), kSamples[x]);
        // Stored premultiplied, read back unpremultiplied: the colour within rounding, alpha
        // exact, and nothing at all left of a transparent colour.
        const ARGB got = Pixel(pargb, x, 0);
        const ARGB want = kSamples[x];
        EXPECT_EQ(got >> 24, want >> 24);
        if ((want >> 24) == 0) {
            EXPECT_EQ(got, 0u);
            continue;
        }
        const int a = static_cast<int>(want >> 24);
        for (int shift : {0, 8, 16}) {
            const int diff =
                static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
            EXPECT_LE(std::abs(diff), 255 / (2 * a) + 1) << std::hex << want;
        }
    }
    GdipDisposeImage(argb);
    GdipDisposeImage(pargb);
}

TEST_F(BitmapTest, PixelAccessOutsideTheBitmapIsRefused) {
    GpBitmap* bitmap = NewBitmap(3, 2);
    ARGB color = 0x12345678;
    for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {INT_MAX, INT_MAX}}) {
        EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &color), InvalidParameter);
        EXPECT_EQ(GdipBitmapSetPixel(bitmap, x, y, 0xFFFFFFFF), InvalidParameter);
    }
    EXPECT_EQ(color, 0x12345678u);
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, nullptr), InvalidParameter);
    GdipDisposeImage(bitmap);
}

TEST_F(BitmapTest, CallerMemoryIsUsedInPlaceWithAnyStride) {
    // Rows 7 words apart, bottom-up: row 0 is the last row of the memory.
    constexpr INT kWidth = 5, kHeight = 3, kWords = 7;
    for (INT stride : {kWords * 4, -kWords * 4, kWidth * 4 + 3}) {
        std::vector<BYTE> memory(kHeight * (kWords * 4) + 4, 0xAB);
        BYTE* scan0 = stride < 0 ? memory.data() + (kHeight - 1) * kWords * 4 : memory.data();
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(kWidth, kHeight, stride, PixelFormat32bppARGB, scan0,
                                            &bitmap),
                  Ok)
            << stride;
        EXPECT_EQ(Pixel(bitmap, 0, 0), 0xABABABABu);
        ASSERT_EQ(GdipBitmapSetPixel(bitmap, 4, 2, 0x01020304), Ok);
        uint32_t word;
        std::memcpy(&word, scan0 + 2 * stride + 16, 4);
        EXPECT_EQ(word, 0x01020304u) << stride;
        EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    }
}

TEST_F(BitmapTest, UnpremultiplyingThenPremultiplyingGivesBackEveryPremultipliedWord) {
    using charart::gdiplus::Premultiply;
    using charart::gdiplus::Unpremultiply;
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c <= a; ++c) {
            const uint32_t word = a << 24 | c << 16 | (a - c) << 8 | c / 2;
            ASSERT_EQ(Premultiply(Unpremultiply(word)), word) << std::hex << word;
        }
    }
    EXPECT_EQ(Premultiply(0x80FF0000), 0x80800000u);
    EXPECT_EQ(Unpremultiply(0x80800000), 0x80FF0000u);
    // A colour above its alpha is no premultiplied word; it saturates.
    EXPECT_EQ(Unpremultiply(0x10FF0000), 0x10FF0000u);
}

TEST_F(BitmapTest, DrawingWritesBackOnlyThePixelsItChanged) {
    using charart::gdiplus::Bitmap;
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_EQ(Bitmap::Create(4, 3, PixelFormat32bppARGB, bitmap), Ok);
    for (UINT i = 0; i < 12; ++i)
        bitmap->SetPixel(i % 4, i / 4, kSamples[i]);

    auto area = bitmap->ReadPremultiplied(Rect{1, 1, 3, 2});
    ASSERT_EQ(area.Width(), 3);
    ASSERT_EQ(area.Stride(), 12);
    EXPECT_EQ(area.Pixels()[0], charart::gdiplus::Premultiply(kSamples[5]));
    area.Pixels()[4] = 0x80400000;  // pixel (2, 2)
    bitmap->WritePremultiplied(area);

    for (UINT i = 0; i < 12; ++i) {
        const ARGB want = i == 10 ? 0x80800000 : kSamples[i];
        EXPECT_EQ(bitmap->GetPixel(i % 4, i / 4), want) << i;
    }
}

}  // namespace
