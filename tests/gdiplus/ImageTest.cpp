#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Values.h"
#include "gdiplus/GuidText.h"
#include "gdiplus/Image.h"
#include "gdiplus/ImageEncoders.h"
#include "platform/win32/handle_number.h"

using namespace charart;
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

const std::vector<uint8_t> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr char kNilGuid[] = "{00000000-0000-0000-0000-000000000000}";

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(StartGdiplus(), 0u); }
    void TearDown() override {
        ShutdownGdiplus();
        g_lastStatus = Ok;
    }

    // Whether the native image that handle names still exists, asked of GDI+ directly.
    static bool Alive(uint32_t handle) {
        UINT width = 0;
        return GdipGetImageWidth(platform::ToOpaque<GpImage>(handle), &width) == Ok;
    }
    static void DisposeNative(uint32_t handle) {
        GdipDisposeImage(platform::ToOpaque<GpImage>(handle));
    }
    // A bitmap whose pixel (x, y) is Sample(x, y), every alpha among them.
    static uint32_t Sample(int32_t x, int32_t y) {
        return static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 24 |
               (static_cast<uint32_t>(x * 7919 + y * 104729) & 0xFFFFFF);
    }
    static void Fill(Image& image, int32_t width, int32_t height) {
        ASSERT_TRUE(image.CreateBitmap(width, height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_TRUE(image.SetPixel(x, y, Sample(x, y)));
    }
    static std::vector<uint32_t> Pixels(Image& image) {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < image.GetHeight(); ++y)
            for (int32_t x = 0; x < image.GetWidth(); ++x)
                pixels.push_back(image.GetPixel(x, y));
        return pixels;
    }
};

TEST_F(ImageTest, TheCanvasIsA2000By1000ArgbBitmapOfZeroPixels) {
    Image canvas;
    ASSERT_TRUE(canvas.CreateBitmap(2000, 1000));
    EXPECT_NE(canvas.GetHandle(), 0u);
    EXPECT_EQ(canvas.NativeImage(), canvas.GetHandle());
    EXPECT_EQ(canvas.NativeBitmap(), canvas.GetHandle());
    EXPECT_EQ(canvas.GetWidth(), 2000);
    EXPECT_EQ(canvas.GetHeight(), 1000);
    EXPECT_EQ(canvas.GetPixelFormat(), 2498570);
    EXPECT_EQ(canvas.GetType(), ImageTypeBitmap);
    EXPECT_EQ(canvas.GetRawFormat(), "{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}");

    BitmapData data{};
    ASSERT_TRUE(
        canvas.LockBits(MakeRect(0, 0, 2000, 1000), ImageLockModeRead, PixelFormat32bppARGB, data));
    size_t inked = 0;
    for (UINT y = 0; y < data.Height; ++y) {
        const auto* row = static_cast<const uint32_t*>(data.Scan0) + y * (data.Stride / 4);
        for (UINT x = 0; x < data.Width; ++x)
            inked += row[x] != 0;
    }
    EXPECT_EQ(inked, 0u);
    EXPECT_TRUE(canvas.UnlockBits(data));
}

TEST_F(ImageTest, FailedCreationLeavesAnEmptyObjectEmpty) {
    Image image;
    EXPECT_FALSE(image.CreateBitmap(0, 10));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(image.GetHandle(), 0u);
    EXPECT_EQ(image.NativeBitmap(), 0u);
    EXPECT_FALSE(image.CreateBitmap(10, 10, PixelFormat24bppRGB + 0x40000000));
    EXPECT_EQ(image.GetHandle(), 0u);
}

TEST_F(ImageTest, DisposeReleasesOnceAndAnEmptyObjectMakesNoCall) {
    Image image;
    g_lastStatus = Aborted;
    EXPECT_FALSE(image.Dispose());
    EXPECT_EQ(g_lastStatus, Aborted);

    ASSERT_TRUE(image.CreateBitmap(4, 4));
    const uint32_t native = image.GetHandle();
    EXPECT_TRUE(image.Dispose());
    EXPECT_FALSE(Alive(native));
    EXPECT_EQ(image.GetHandle(), 0u);
    EXPECT_EQ(image.NativeImage(), 0u);
    EXPECT_EQ(image.NativeBitmap(), 0u);

    g_lastStatus = Aborted;
    EXPECT_FALSE(image.Dispose());
    EXPECT_EQ(g_lastStatus, Aborted);

    // Destruction disposes what the object holds.
    uint32_t held = 0;
    {
        Image scoped;
        ASSERT_TRUE(scoped.CreateBitmap(2, 2));
        held = scoped.GetHandle();
    }
    EXPECT_FALSE(Alive(held));
}

TEST_F(ImageTest, PixelsAndTheirFailures) {
    Image image;
    ASSERT_TRUE(image.CreateBitmap(3, 2));
    EXPECT_TRUE(image.SetPixel(0, 0, 0xFF000000));
    EXPECT_EQ(static_cast<int32_t>(image.GetPixel(0, 0)), -16777216);
    EXPECT_TRUE(image.SetPixel(2, 1, 0x01020304));
    EXPECT_EQ(image.GetPixel(2, 1), 0x01020304u);

    EXPECT_EQ(image.GetPixel(3, 0), 0u);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_FALSE(image.SetPixel(0, 2, 0));
    EXPECT_EQ(g_lastStatus, InvalidParameter);

    Image empty;
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(empty.GetPixel(0, 0), 0u);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(empty.GetRawFormat(), kNilGuid);
    EXPECT_EQ(g_lastStatus, InvalidParameter);
}

TEST_F(ImageTest, AreaClones) {
    Image source;
    Fill(source, 8, 6);

    // The whole bitmap: an equal, independent copy.
    Image whole;
    ASSERT_TRUE(source.CloneBitmapArea(MakeRectF(0, 0, 8, 6), PixelFormat32bppARGB, whole));
    EXPECT_EQ(Pixels(whole), Pixels(source));
    EXPECT_NE(whole.GetHandle(), source.GetHandle());
    ASSERT_TRUE(whole.SetPixel(0, 0, 0));
    EXPECT_EQ(source.GetPixel(0, 0), Sample(0, 0));

    // Outside: false, and the target loses its handle without its image being disposed.
    Image target;
    ASSERT_TRUE(target.CreateBitmap(1, 1));
    const uint32_t old = target.GetHandle();
    EXPECT_FALSE(source.CloneBitmapAreaI(MakeRect(5, 0, 4, 2), PixelFormat32bppARGB, target));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(target.GetHandle(), 0u);
    EXPECT_EQ(target.NativeBitmap(), 0u);
    EXPECT_TRUE(Alive(old));
    DisposeNative(old);

    // Into itself: the object holds the crop; the bitmap it held stays allocated.
    const uint32_t before = source.GetHandle();
    ASSERT_TRUE(source.CloneBitmapAreaI(MakeRect(2, 1, 5, 3), PixelFormat32bppARGB, source));
    EXPECT_EQ(source.GetWidth(), 5);
    EXPECT_EQ(source.GetHeight(), 3);
    EXPECT_EQ(source.GetPixel(0, 0), Sample(2, 1));
    EXPECT_EQ(source.GetPixel(4, 2), Sample(6, 3));
    EXPECT_TRUE(Alive(before));
    DisposeNative(before);
}

TEST_F(ImageTest, PngBytesRoundTripAndOutliveTheCallersBuffer) {
    Image source;
    Fill(source, 19, 7);
    std::vector<uint8_t> png = source.SaveToBytes(Image::kPngFormat);
    EXPECT_EQ(g_lastStatus, Ok);
    ASSERT_GT(png.size(), kPngSignature.size());
    EXPECT_TRUE(std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin()));

    Image loaded;
    {
        std::vector<uint8_t> copy = png;
        ASSERT_TRUE(loaded.LoadFromBytes(copy));
    }  // the caller's bytes are gone; the image is not
    EXPECT_EQ(loaded.GetHandle(), loaded.NativeBitmap());
    EXPECT_EQ(loaded.GetWidth(), 19);
    EXPECT_EQ(loaded.GetHeight(), 7);
    EXPECT_EQ(Pixels(loaded), Pixels(source));
    EXPECT_EQ(loaded.GetRawFormat(), Image::kPngFormat);

    // Without a format: a decoded PNG saves as PNG again, a memory bitmap saves as nothing.
    EXPECT_EQ(loaded.SaveToBytes(), png);
    g_lastStatus = Aborted;
    EXPECT_TRUE(source.SaveToBytes().empty());
    EXPECT_EQ(g_lastStatus, Ok);  // the raw-format query ran; no save did
}

TEST_F(ImageTest, SavingWithoutAnEncoderDoesNothing) {
    Image image;
    Fill(image, 2, 2);
    std::string lower(Image::kPngFormat);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& format : {lower, std::string(), std::string("PNG")}) {
        g_lastStatus = Aborted;
        EXPECT_TRUE(image.SaveToBytes(format).empty()) << format;
        EXPECT_EQ(g_lastStatus, Aborted) << format;
    }

    Image empty;
    EXPECT_TRUE(empty.SaveToBytes(Image::kPngFormat).empty());
    EXPECT_EQ(g_lastStatus, InvalidParameter);
}

TEST_F(ImageTest, EncoderParameterSetsMustDescribeTheirEntries) {
    Image image;
    Fill(image, 3, 3);
    EncoderParameterSet none;
    EXPECT_FALSE(image.SaveToBytes(Image::kPngFormat, &none).empty());

    EncoderParameterSet overstated;
    overstated.Count = 2;
    overstated.Parameters.resize(1);
    EXPECT_TRUE(image.SaveToBytes(Image::kPngFormat, &overstated).empty());
    EXPECT_EQ(g_lastStatus, InvalidParameter);

    EncoderParameterSet shortValue;
    shortValue.Count = 1;
    shortValue.Parameters.push_back(
        {"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", 1, EncoderParameterValueTypeLong, {75, 0}});
    EncoderParameterBlock block;
    EXPECT_FALSE(block.Build(shortValue));
    shortValue.Parameters[0].Value = {75, 0, 0, 0};
    ASSERT_TRUE(block.Build(shortValue));
    EXPECT_EQ(block.Get()->Count, 1u);
    EXPECT_EQ(GuidToText(block.Get()->Parameter[0].Guid), shortValue.Parameters[0].Guid);
    EXPECT_EQ(block.Get()->Parameter[0].Value, shortValue.Parameters[0].Value.data());
}

EncoderParameterSet SaveFlag(uint32_t value) {
    EncoderParameterSet set;
    set.Count = 1;
    set.Parameters.push_back({"{292266FC-AC40-47BF-8CFC-A85B89A655DE}",
                              1,
                              EncoderParameterValueTypeLong,
                              {static_cast<uint8_t>(value), 0, 0, 0}});
    return set;
}

TEST_F(ImageTest, EncoderParameterListsAndPagesAddedToASave) {
    constexpr std::string_view kJpeg = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
    constexpr std::string_view kTiff = "{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}";
    Image image;
    Fill(image, 4, 3);
    EncoderParameterSet list;
    ASSERT_TRUE(image.GetEncoderParameterList(kJpeg, list));
    ASSERT_EQ(list.Count, 2);
    ASSERT_EQ(list.Parameters.size(), 2u);
    const EncoderParameterEntry& quality = list.Parameters[1];
    EXPECT_EQ(quality.Guid, "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}");
    EXPECT_EQ(quality.Type, EncoderParameterValueTypeLongRange);
    EXPECT_EQ(quality.NumberOfValues, 1);
    EXPECT_EQ(quality.Value, (std::vector<uint8_t>{0, 0, 0, 0, 100, 0, 0, 0}));
    EXPECT_EQ(list.Parameters[0].Value.size(), 5u * 4);
    EXPECT_FALSE(image.GetEncoderParameterList(Image::kBmpFormat, list));
    EXPECT_EQ(g_lastStatus, NotImplemented);
    EXPECT_FALSE(image.GetEncoderParameterList("{not a guid}", list));
    EXPECT_EQ(list.Count, 2);

    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("charart-pages-" + std::to_string(::getpid()));
    Image second;
    Fill(second, 2, 5);
    const EncoderParameterSet multiFrame = SaveFlag(EncoderValueMultiFrame);
    ASSERT_TRUE(image.SaveToFile(path.string(), kTiff, &multiFrame));
    EXPECT_TRUE(image.SaveAddImage(second, SaveFlag(EncoderValueFrameDimensionPage)));
    EncoderParameterSet overstated = SaveFlag(EncoderValueFlush);
    overstated.Count = 2;
    EXPECT_FALSE(image.SaveAdd(overstated));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_TRUE(image.SaveAdd(SaveFlag(EncoderValueFlush)));
    EXPECT_FALSE(image.SaveAdd(SaveFlag(EncoderValueFlush)));
    EXPECT_EQ(g_lastStatus, WrongState);

    Image loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path.string()));
    UINT pages = 0;
    const GUID page = {
        0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};
    EXPECT_EQ(
        GdipImageGetFrameCount(platform::ToOpaque<GpImage>(loaded.GetHandle()), &page, &pages), Ok);
    EXPECT_EQ(pages, 2u);
    std::filesystem::remove(path);
}

TEST_F(ImageTest, LoadingNothingLeavesTheObjectEmpty) {
    Image image;
    EXPECT_FALSE(image.LoadFromBytes({}));
    EXPECT_EQ(image.GetHandle(), 0u);
    EXPECT_FALSE(image.Dispose());
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    EXPECT_FALSE(image.LoadFromBytes(text));
    EXPECT_EQ(g_lastStatus, UnknownImageFormat);
    EXPECT_EQ(image.GetHandle(), 0u);
}

TEST_F(ImageTest, FilesByGbkAndUtf16Names) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("charart-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // 字符画.png in GBK.
    const std::string name = dir.string() + "/\xD7\xD6\xB7\xFB\xBB\xAD.png";

    Image source;
    Fill(source, 5, 4);
    ASSERT_TRUE(source.SaveToFile(name, Image::kPngFormat));
    EXPECT_TRUE(std::filesystem::exists(dir / u8"字符画.png"));

    Image loaded;
    ASSERT_TRUE(loaded.LoadFromFile(name));
    EXPECT_EQ(Pixels(loaded), Pixels(source));

    Image wide;
    ASSERT_TRUE(wide.LoadFromFileW(TextToWide(name), true));
    EXPECT_EQ(Pixels(wide), Pixels(source));

    Image missing;
    EXPECT_FALSE(missing.LoadFromFile(dir.string() + "/missing.png"));
    EXPECT_EQ(g_lastStatus, FileNotFound);
    EXPECT_EQ(missing.GetHandle(), 0u);
    // A UTF-16 name without its terminator is read no further than the buffer.
    std::vector<uint8_t> unterminated = TextToWide(name);
    unterminated.resize(unterminated.size() - 2);
    Image again;
    EXPECT_TRUE(again.LoadFromFileW(unterminated));
    std::filesystem::remove_all(dir);
}

TEST_F(ImageTest, BitmapsOverTheCallersPixels) {
    // Rows of 3 pixels padded to 16 bytes; a negative stride starts at the last row.
    struct Case {
        const char* name;
        int32_t stride;
        size_t firstRow;  // index in words of row 0
    };
    const Case cases[] = {{"top-down", 16, 0}, {"bottom-up", -16, 4}};
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(8, 0);
        pixels[c.firstRow] = 0xFF112233;
        pixels[c.firstRow + static_cast<size_t>(c.stride / 4) + 2] = 0x80445566;
        Image image;
        ASSERT_TRUE(
            image.CreateFromScan0(3, 2, c.stride, PixelFormat32bppARGB, pixels.data() + c.firstRow))
            << c.name;
        EXPECT_EQ(image.GetPixel(0, 0), 0xFF112233u) << c.name;
        EXPECT_EQ(image.GetPixel(2, 1), 0x80445566u) << c.name;
        ASSERT_TRUE(image.SetPixel(1, 1, 0xFFABCDEF));
        EXPECT_EQ(pixels[c.firstRow + static_cast<size_t>(c.stride / 4) + 1], 0xFFABCDEFu)
            << c.name;
        BitmapData data{};
        ASSERT_TRUE(image.LockBits(MakeRect(0, 0, 3, 2), ImageLockModeRead | ImageLockModeWrite,
                                   PixelFormat32bppARGB, data));
        static_cast<uint32_t*>(data.Scan0)[1] = 0x01020304;
        ASSERT_TRUE(image.UnlockBits(data));
        EXPECT_EQ(pixels[c.firstRow + 1], 0x01020304u) << c.name;
    }
    // Without pixels the bitmap owns zeroed memory; a stride too small for a row is refused.
    Image owned;
    ASSERT_TRUE(owned.CreateFromScan0(4, 4, 0, PixelFormat24bppRGB));
    EXPECT_EQ(owned.GetPixelFormat(), PixelFormat24bppRGB);
    EXPECT_EQ(owned.GetPixel(3, 3), 0xFF000000u);
    std::vector<uint32_t> small(4, 0);
    Image refused;
    EXPECT_FALSE(refused.CreateFromScan0(4, 1, 8, PixelFormat32bppARGB, small.data()));
    EXPECT_EQ(g_lastStatus, InvalidParameter);
    EXPECT_EQ(refused.GetHandle(), 0u);
}

TEST_F(ImageTest, SavingToAUtf16NameDefaultsToBmp) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("charart-wide-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = dir.string() + "/picture.png";
    Image source;
    Fill(source, 4, 3);
    ASSERT_TRUE(source.SaveToFileW(TextToWide(name)));
    std::vector<uint8_t> head(2, 0);
    {
        FILE* file = std::fopen(name.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(std::fread(head.data(), 1, 2, file), 2u);
        std::fclose(file);
    }
    EXPECT_EQ(head, (std::vector<uint8_t>{'B', 'M'}));
    Image loaded;
    ASSERT_TRUE(loaded.LoadFromFileW(TextToWide(name)));
    EXPECT_EQ(loaded.GetRawFormat(), Image::kBmpFormat);
    EXPECT_EQ(Pixels(loaded), Pixels(source));

    ASSERT_TRUE(source.SaveToFileW(TextToWide(name), Image::kPngFormat));
    ASSERT_TRUE(loaded.Dispose());
    ASSERT_TRUE(loaded.LoadFromFileW(TextToWide(name)));
    EXPECT_EQ(loaded.GetRawFormat(), Image::kPngFormat);
    // No encoder for the format: no call, no file change, the status kept.
    g_lastStatus = Aborted;
    EXPECT_FALSE(source.SaveToFileW(TextToWide(name), "{b96b3caf-0728-11d3-9d7b-0000f81ef32e}"));
    EXPECT_EQ(g_lastStatus, Aborted);
    std::filesystem::remove_all(dir);
}

TEST_F(ImageTest, EncoderListAndLookup) {
    std::vector<EncoderInfo> encoders(3);
    const int32_t count = GetImageEncoders(encoders);
    ASSERT_GE(count, 1);
    ASSERT_EQ(encoders.size(), static_cast<size_t>(count));
    const EncoderInfo* png = nullptr;
    for (const EncoderInfo& encoder : encoders)
        if (encoder.FormatID == Image::kPngFormat)
            png = &encoder;
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Clsid, "{557CF406-1A04-11D3-9A73-0000F81EF32E}");
    EXPECT_EQ(png->CodecName, "Built-in PNG Codec");
    EXPECT_EQ(png->DllName, "");
    EXPECT_EQ(png->FormatDescription, "PNG");
    EXPECT_EQ(png->FilenameExtension, "*.PNG");
    EXPECT_EQ(png->MimeType, "image/png");
    EXPECT_EQ(png->SigCount, 1);
    EXPECT_EQ(png->SigSize, 8);
    EXPECT_EQ(png->SigPattern, kPngSignature);
    EXPECT_EQ(png->SigMask, std::vector<uint8_t>(8, 0xFF));

    EXPECT_EQ(GetEncoderClsid(Image::kPngFormat), "{557CF406-1A04-11D3-9A73-0000F81EF32E}");
    EXPECT_EQ(GetEncoderClsid(""), "");
    EXPECT_EQ(GetEncoderClsid("{b96b3caf-0728-11d3-9d7b-0000f81ef32e}"), "");
}

TEST(ImageTextTest, TextAndGuidHelpers) {
    EXPECT_EQ(TextToWide(""), (std::vector<uint8_t>{0, 0}));
    // 字 in GBK is D7 D6, U+5B57.
    EXPECT_EQ(TextToWide("a\xD7\xD6"), (std::vector<uint8_t>{'a', 0, 0x57, 0x5B, 0, 0}));
    EXPECT_EQ(WideToText(u"a\u5B57"), "a\xD7\xD6");
    EXPECT_EQ(WideToText(nullptr), "");
    // All ASCII, with the highest ASCII unit, and ASCII ending in a character beyond it.
    EXPECT_EQ(WideToText(u"Built-in PNG Codec\u007F"), "Built-in PNG Codec\x7F");
    EXPECT_EQ(WideToText(u""), "");
    EXPECT_EQ(WideToText(u"*.PNG\u00B7"), "*.PNG\xA1\xA4");

    EXPECT_EQ(GuidToText(GuidBytes{}), kNilGuid);
    const GuidBytes png = TextToGuid("{b96b3caf-0728-11d3-9d7b-0000f81ef32e}");
    EXPECT_EQ(GuidToText(png), "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}");
    EXPECT_EQ(png[0], 0xAF);  // Data1 is little-endian in memory
    for (const char* bad : {"", "PNG", "{B96B3CAF-0728-11D3-9D7B-0000F81EF32}",
                            "{B96B3CAF-0728-11D3-9D7B-0000F81EF32EX"})
        EXPECT_EQ(TextToGuid(bad), GuidBytes{}) << bad;
}

}  // namespace
