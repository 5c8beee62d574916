#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/TrimBlankMargins.h"
#include "engine/Values.h"

using namespace charart;

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr uint32_t kInk = 0xFF000000;

struct Pixel {
    int32_t x, y;
    uint32_t argb;
};

// Inked pixels: every (x, y) of the listed columns and rows.
std::vector<Pixel> Block(std::vector<int32_t> columns, int32_t firstRow, int32_t lastRow,
                         uint32_t argb = kInk) {
    std::vector<Pixel> pixels;
    for (int32_t x : columns)
        for (int32_t y = firstRow; y <= lastRow; ++y)
            pixels.push_back({x, y, argb});
    return pixels;
}

struct Case {
    const char* name;
    int32_t width, height;
    std::vector<Pixel> ink;
    Rect kept;  // the part of the picture that remains
};

class TrimBlankMarginsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(StartGdiplus(), 0u); }
    void TearDown() override { ShutdownGdiplus(); }
};

TEST_F(TrimBlankMarginsTest, CutsBlankLinesWithinTheScanLimits) {
    std::vector<Pixel> row256;
    for (int32_t x = 0; x < 256; ++x)
        row256.push_back({x, 1, kInk});
    const Case cases[] = {
        {"both sides and both ends", 20, 12, Block({3, 12}, 2, 5), {3, 2, 10, 4}},
        // After the left cut the ink is 17 columns from the right edge: too far to look.
        {"right margin beyond the limit", 20, 12, Block({3}, 2, 5), {3, 2, 17, 4}},
        {"left margin beyond the limit", 30, 6, Block({12, 15}, 1, 2), {0, 1, 30, 2}},
        {"no ink", 20, 12, {}, {0, 0, 20, 12}},
        {"one inked column in four", 4, 3, Block({1}, 0, 2), {1, 0, 1, 3}},
        {"narrower than the limit", 3, 2, Block({2}, 1, 1), {2, 1, 1, 1}},
        {"ink in a corner", 5, 5, {{4, 4, 0x01000000}}, {4, 4, 1, 1}},
        // Lines whose pixel values add up to a multiple of 2^32 still hold ink.
        {"two half-transparent pixels", 5, 4, Block({0}, 1, 2, 0x80000000), {0, 1, 1, 2}},
        {"a quarter and three quarters",
         5,
         4,
         {{2, 0, 0xC0000000}, {2, 3, 0x40000000}},
         {2, 0, 1, 4}},
        {"a row of 256 opaque black pixels", 256, 3, row256, {0, 1, 256, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        ASSERT_TRUE(image.CreateBitmap(c.width, c.height));
        for (const Pixel& p : c.ink)
            ASSERT_TRUE(image.SetPixel(p.x, p.y, p.argb));
        const uint32_t before = image.GetHandle();

        EXPECT_EQ(TrimBlankMargins(image), Outcome::Done);

        ASSERT_EQ(image.GetWidth(), c.kept.Width);
        ASSERT_EQ(image.GetHeight(), c.kept.Height);
        EXPECT_EQ(image.GetPixelFormat(), PixelFormat32bppARGB);
        // Every kept pixel is the one that stood there before.
        std::vector<uint32_t> expected(c.kept.Width * c.kept.Height, 0);
        for (const Pixel& p : c.ink)
            expected[(p.y - c.kept.Y) * c.kept.Width + (p.x - c.kept.X)] = p.argb;
        for (int32_t y = 0; y < c.kept.Height; ++y)
            for (int32_t x = 0; x < c.kept.Width; ++x)
                ASSERT_EQ(image.GetPixel(x, y), expected[y * c.kept.Width + x]) << x << "," << y;

        const bool cropped = c.kept.Width != c.width || c.kept.Height != c.height;
        EXPECT_EQ(image.GetHandle() != before, cropped);
        if (cropped) {
            // The bitmap that the crop replaced is gone.
            UINT width = 0;
            EXPECT_EQ(GdipGetImageWidth(reinterpret_cast<GpImage*>(uintptr_t{before}), &width),
                      InvalidParameter);
        }
    }
}

// Pixels are read in place where the bitmap's rows allow it and copied out where they do not:
// rows of another pixel format, and rows in a caller's buffer that start off a word boundary,
// are trimmed as the same picture in a bitmap of its own is.
TEST_F(TrimBlankMarginsTest, BitmapsOfOtherLayoutsAreTrimmedAlike) {
    constexpr int32_t kWidth = 20, kHeight = 12;
    const std::vector<Pixel> ink = Block({3, 12}, 2, 5);
    const Rect kept{3, 2, 10, 4};
    std::vector<uint8_t> callerBuffer(kWidth * 4 * kHeight + 1, 0);
    for (const Pixel& p : ink)
        std::memcpy(&callerBuffer[1 + (p.y * kWidth + p.x) * 4], &p.argb, 4);

    struct Layout {
        const char* name;
        PixelFormat format;
        BYTE* scan0;
    };
    const Layout layouts[] = {
        {"premultiplied ARGB", PixelFormat32bppPARGB, nullptr},
        {"caller's rows at an odd address", PixelFormat32bppARGB, callerBuffer.data() + 1},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(kWidth, kHeight, l.scan0 ? kWidth * 4 : 0, l.format,
                                            l.scan0, &bitmap),
                  Ok);
        Image image;
        image.SetHandle(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bitmap)));
        if (!l.scan0) {
            for (const Pixel& p : ink)
                ASSERT_TRUE(image.SetPixel(p.x, p.y, p.argb));
        }

        EXPECT_EQ(TrimBlankMargins(image), Outcome::Done);

        ASSERT_EQ(image.GetWidth(), kept.Width);
        ASSERT_EQ(image.GetHeight(), kept.Height);
        for (int32_t y = 0; y < kept.Height; ++y)
            for (int32_t x = 0; x < kept.Width; ++x) {
                const bool inked = (x == 0 || x == kept.Width - 1);
                ASSERT_EQ(image.GetPixel(x, y), inked ? kInk : 0u) << x << "," << y;
            }
    }
}

TEST_F(TrimBlankMarginsTest, AnEmptyImageStaysEmpty) {
    Image image;
    EXPECT_EQ(TrimBlankMargins(image), Outcome::Done);
    EXPECT_EQ(image.GetHandle(), 0u);
}

// A bitmap whose pixels cannot be read is left as it is, and the trimming says it failed.
TEST_F(TrimBlankMarginsTest, AnUnreadableBitmapIsLeftAndReported) {
    Image disposed;
    ASSERT_TRUE(disposed.CreateBitmap(4, 4));
    const uint32_t stale = disposed.GetHandle();
    ASSERT_TRUE(disposed.Dispose());

    Image image;
    image.SetHandle(stale);
    EXPECT_EQ(TrimBlankMargins(image), Outcome::Failed);
    EXPECT_EQ(image.GetHandle(), stale);
    image.SetHandle(0);
}

}  // namespace
