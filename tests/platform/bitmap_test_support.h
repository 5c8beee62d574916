// A GDI+ session for each test, and the bitmap helpers the bitmap tests share.
#pragma once

#include <gtest/gtest.h>

#include "platform/gdiplus/gdiplus.h"

// Each test runs between GDI+ startup in SetUp and shutdown in TearDown, so the static helpers
// belong inside test bodies.
class BitmapSessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

    static Gdiplus::GpBitmap* NewBitmap(
        INT width, INT height, Gdiplus::PixelFormat format = Gdiplus::PixelFormat32bppARGB) {
        Gdiplus::GpBitmap* bitmap = nullptr;
        // EXPECT_EQ rather than ASSERT_EQ lets this helper return a value; if creation fails, the
        // test is marked failed and nullptr comes back.
        EXPECT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, 0, format, nullptr,
                                                                 &bitmap),
                  Gdiplus::Ok);
        return bitmap;
    }
    // Pixel (x, y), read where the call succeeds.
    static Gdiplus::ARGB Pixel(Gdiplus::GpImage* image, INT x, INT y) {
        // The preset value stays in color if the read fails, so the caller also sees an unexpected
        // colour.
        Gdiplus::ARGB color = 0xDEADBEEF;
        EXPECT_EQ(Gdiplus::DllExports::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image), x,
                                                          y, &color),
                  Gdiplus::Ok);
        return color;
    }

    // Filled by GdiplusStartup and handed back to GdiplusShutdown.
    ULONG_PTR token_ = 0;
};
