// BMP decoding and encoding: files that ImageMagick and Pillow wrote (tests/fixtures/bmp, each
// beside a PNG of the same picture), files built here byte by byte for what those tools do not
// write (RLE4, deltas, core headers, hostile headers), and round trips through the encoder.
#include "tests/platform/codec_test_support.h"

namespace {

using namespace codec_test;

void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

struct BmpSpec {
    int32_t width = 0, height = 0;
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint32_t> masks;    // after a 40-byte header
    Bytes pixels;
};

// A file with an info header, its masks and palette, then the pixel bytes as given.
Bytes MakeBmp(const BmpSpec& spec) {
    Bytes info;
    Put32(info, 40);
    Put32(info, static_cast<uint32_t>(spec.width));
    Put32(info, static_cast<uint32_t>(spec.height));
    Put16(info, 1);
    Put16(info, spec.bitCount);
    Put32(info, spec.compression);
    Put32(info, static_cast<uint32_t>(spec.pixels.size()));
    Put32(info, 3780);
    Put32(info, 3780);
    Put32(info, static_cast<uint32_t>(spec.palette.size()));
    Put32(info, 0);
    for (uint32_t mask : spec.masks)
        Put32(info, mask);
    for (uint32_t colour : spec.palette)
        Put32(info, colour);
    Bytes file{'B', 'M'};
    const uint32_t offset = 14 + static_cast<uint32_t>(info.size());
    Put32(file, offset + static_cast<uint32_t>(spec.pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), spec.pixels.begin(), spec.pixels.end());
    return file;
}

class BmpTest : public CodecTest {};

TEST_F(BmpTest, FilesFromOtherProducersDecodeToThePixelsOfTheirPng) {
    for (const char* name :
         {"mono1", "pal4", "pal8", "topdown8", "rle8", "rgb24", "rgb565", "argb32"}) {
        const Picture bmp = Decoded(ReadFile(Fixture(std::string("bmp/") + name + ".bmp")));
        const Picture png =
            Decoded(ReadFile(Fixture(std::string("bmp/") + name + ".expected.png")));
        ASSERT_EQ(bmp.width, 13u) << name;
        EXPECT_EQ(bmp, png) << name;
    }
    // The alpha of a version 5 header's alpha mask counts.
    const Picture argb = Decoded(ReadFile(Fixture("bmp/argb32.bmp")));
    EXPECT_EQ(argb.pixels[1] >> 24, 37u);
}

TEST_F(BmpTest, HandMadeLayoutsDecodeToTheirPixels) {
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const ARGB k = 0xFF000000, r = 0xFFFF0000, g = 0xFF00FF00, b = 0xFF0000FF, w = 0xFFFFFFFF;
    struct Case {
        const char* name;
        BmpSpec spec;
        std::vector<ARGB> expected;  // top row first
    };
    const Case cases[] = {
        {"rle8 runs, literal, end of line and a delta",
         {4,
          3,
          8,
          1,
          palette,
          {},
          // bottom row: run of 2 reds, literal (green, blue, white) padded; end of line
          {2, 1, 0, 3, 2, 3, 4, 0, 0, 0,
           // middle row: delta (1, 1) leaves the rest of it and a pixel of the top row at 0
           0, 2, 1, 1,
           // top row, from x = 1: run of 3 blues; end of bitmap
           3, 3, 0, 1}},
         {k, b, b, b, k, k, k, k, r, r, g, b}},
        {"rle4 runs alternate two indexes, literals hold nibbles",
         {5,
          2,
          4,
          2,
          palette,
          {},
          {5, 0x12, 0, 0,                         // bottom: r g r g r
           0, 5, 0x34, 0x21, 0x00, 0, 0, 0, 1}},  // top: literal b w g r k
         {b, w, g, r, k, r, g, r, g, r}},
        {"rle8 cut short keeps what it has", {3, 2, 8, 1, palette, {}, {3, 2}}, {k, k, k, g, g, g}},
        {"16 bpp without masks is 555", {2, 1, 16, 0, {}, {}, {0x00, 0x7C, 0xFF, 0x7F}}, {r, w}},
        {"16 bpp 565 bit fields",
         {2, 1, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0x1F, 0x00}},
         {g, b}},
        {"32 bpp without masks ignores the fourth byte",
         {1, 1, 32, 0, {}, {}, {0x10, 0x20, 0x30, 0x00}},
         {0xFF302010}},
        {"32 bpp with odd masks scales each channel",
         {1, 1, 32, 3, {}, {0x00000F00, 0x000000F0, 0x0000000F}, {0x5A, 0x03, 0, 0}},
         {0xFF3355AA}},
        {"1 bpp reads bits from the top",
         {10, 1, 1, 0, {0x000000, 0xFFFFFF}, {}, {0xA5, 0xC0, 0, 0}},
         {w, k, w, k, k, w, k, w, w, w}},
        {"indexes beyond a short palette are black",
         {2, 1, 8, 0, {0xFF0000}, {}, {0, 9, 0, 0}},
         {r, k}},
    };
    for (const Case& c : cases) {
        const Picture picture = Decoded(MakeBmp(c.spec));
        EXPECT_EQ(picture.pixels, c.expected) << c.name;
    }

    // A core header (12 bytes) with a palette of 3-byte entries.
    Bytes core{'B', 'M'};
    Put32(core, 14 + 12 + 6 + 4);
    Put32(core, 0);
    Put32(core, 14 + 12 + 6);
    Put32(core, 12);
    Put16(core, 3);
    Put16(core, 1);
    Put16(core, 1);
    Put16(core, 1);
    core.insert(core.end(), {0, 0, 0xFF, 0xFF, 0, 0, 0x40, 0, 0, 0});
    EXPECT_EQ(Decoded(core).pixels, (std::vector<ARGB>{r, b, r}));
}

TEST_F(BmpTest, SavedBitmapsLoadBackExactlyAndOtherDecodersAgree) {
    for (bool alpha : {false, true}) {
        const Picture source = Gradient(37, 11, alpha);
        GpBitmap* bitmap = MakeBitmap(source);
        ASSERT_EQ(GdipBitmapSetResolution(bitmap, 300.0f, 150.0f), Ok);
        const Bytes bytes = Save(bitmap, kBmpEncoder, nullptr);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(Decoded(bytes), source) << alpha;
        EXPECT_EQ(DecodeWithPillow(bytes, ".bmp"), source) << alpha;
        GpBitmap* loaded = nullptr;
        ASSERT_EQ(Load(bytes, &loaded), Ok);
        GUID raw{};
        GdipGetImageRawFormat(loaded, &raw);
        EXPECT_TRUE(raw == ImageFormatBMP);
        REAL dpiX = 0, dpiY = 0;
        GdipGetImageHorizontalResolution(loaded, &dpiX);
        GdipGetImageVerticalResolution(loaded, &dpiY);
        EXPECT_NEAR(dpiX, 300.0f, 0.02f);
        EXPECT_NEAR(dpiY, 150.0f, 0.02f);
        GdipDisposeImage(loaded);
        GdipDisposeImage(bitmap);
    }
}

TEST_F(BmpTest, IndexedBitmapsKeepTheirDepthPaletteAndIndexes) {
    for (PixelFormat format :
         {PixelFormat1bppIndexed, PixelFormat4bppIndexed, PixelFormat8bppIndexed}) {
        const UINT entries = 1u << ((format >> 8) & 0xFF);
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(11, 5, 0, format, nullptr, &bitmap), Ok);
        std::vector<uint64_t> storage(2 + entries / 2);
        auto* palette = reinterpret_cast<ColorPalette*>(storage.data());
        palette->Flags = 0;
        palette->Count = entries;
        ARGB* colours = palette->Entries;
        for (UINT i = 0; i < entries; ++i)
            colours[i] = 0xFF000000u | (i * 97 % 256) << 16 | (i * 13 % 256) << 8 | (255 - i);
        ASSERT_EQ(GdipSetImagePalette(bitmap, palette), Ok);
        for (INT y = 0; y < 5; ++y)
            for (INT x = 0; x < 11; ++x)
                GdipBitmapSetPixel(bitmap, x, y, colours[(x * 3 + y * 7) % entries]);
        const Bytes bytes = Save(bitmap, kBmpEncoder, nullptr);
        GpBitmap* loaded = nullptr;
        ASSERT_EQ(Load(bytes, &loaded), Ok);
        PixelFormat loadedFormat = 0;
        GdipGetImagePixelFormat(loaded, &loadedFormat);
        EXPECT_EQ(loadedFormat, format);
        INT size = 0;
        ASSERT_EQ(GdipGetImagePaletteSize(loaded, &size), Ok);
        std::vector<uint64_t> back((static_cast<size_t>(size) + 7) / 8);
        auto* loadedPalette = reinterpret_cast<ColorPalette*>(back.data());
        ASSERT_EQ(GdipGetImagePalette(loaded, loadedPalette, size), Ok);
        ASSERT_EQ(loadedPalette->Count, entries);
        const ARGB* loadedColours = loadedPalette->Entries;
        EXPECT_EQ(std::vector<ARGB>(loadedColours, loadedColours + entries),
                  std::vector<ARGB>(colours, colours + entries));
        EXPECT_EQ(Pixels(loaded), Pixels(bitmap)) << format;
        EXPECT_EQ(DecodeWithPillow(bytes, ".bmp"), Pixels(bitmap)) << format;
        GdipDisposeImage(loaded);
        GdipDisposeImage(bitmap);
    }
}

TEST_F(BmpTest, DamagedAndHostileFilesAnswerAStatus) {
    const BmpSpec good{4, 2, 24, 0, {}, {}, Bytes(24, 0x80)};
    const Bytes valid = MakeBmp(good);
    ASSERT_EQ(Decoded(valid).pixels.size(), 8u);
    auto with = [&](auto change) {
        BmpSpec spec = good;
        change(spec);
        return MakeBmp(spec);
    };
    auto patched = [&](size_t offset, uint32_t value) {
        Bytes bytes = valid;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        Status expected;
    };
    const Case cases[] = {
        {"signature only", Bytes{'B', 'M'}, InvalidParameter},
        {"cut inside the header", Bytes(valid.begin(), valid.begin() + 30), InvalidParameter},
        {"cut inside the pixels", Bytes(valid.begin(), valid.end() - 10), InvalidParameter},
        {"zero width", with([](BmpSpec& s) { s.width = 0; }), InvalidParameter},
        {"negative width", with([](BmpSpec& s) { s.width = -4; }), InvalidParameter},
        {"height of INT_MIN", patched(22, 0x80000000u), InvalidParameter},
        {"7 bits a pixel", with([](BmpSpec& s) { s.bitCount = 7; }), InvalidParameter},
        {"unknown compression", with([](BmpSpec& s) { s.compression = 99; }), InvalidParameter},
        {"RLE8 at 24 bits", with([](BmpSpec& s) { s.compression = 1; }), InvalidParameter},
        {"top-down RLE", with([](BmpSpec& s) { s.bitCount = 8, s.compression = 1, s.height = -2; }),
         InvalidParameter},
        {"pixels beyond the file", patched(10, 0x7FFFFFF0), InvalidParameter},
        {"header longer than the file", patched(14, 0x7FFFFFF0), InvalidParameter},
        {"60000 x 60000 of 24 bits", with([](BmpSpec& s) { s.width = s.height = 60000; }),
         OutOfMemory},
        {"a small RLE8 claiming 40000 x 40000", with([](BmpSpec& s) {
             s.width = s.height = 40000, s.bitCount = 8, s.compression = 1, s.pixels = {0, 1};
         }),
         OutOfMemory},
        {"bit fields without room for their masks",
         with([](BmpSpec& s) { s.bitCount = 32, s.compression = 3, s.pixels = {}; }),
         InvalidParameter},
    };
    for (const Case& c : cases) {
        GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(0x99);
        EXPECT_EQ(Load(c.bytes, &bitmap), c.expected) << c.name;
        EXPECT_EQ(bitmap, nullptr) << c.name;
    }

    // Random damage to every kind of fixture decodes or fails, and never reads astray.
    uint32_t seed = 99;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const char* name : {"rle8", "pal4", "rgb565", "argb32", "mono1"}) {
        const Bytes original = ReadFile(Fixture(std::string("bmp/") + name + ".bmp"));
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = original;
            for (int flips = 1 + next() % 4; flips > 0; --flips)
                damaged[2 + next() % (damaged.size() - 2)] ^= static_cast<uint8_t>(1 + next());
            if (round % 4 == 0)
                damaged.resize(2 + next() % (damaged.size() - 2));
            GpBitmap* bitmap = nullptr;
            if (Load(damaged, &bitmap) == Ok) {
                EXPECT_GT(Pixels(bitmap).pixels.size(), 0u);
                GdipDisposeImage(bitmap);
            } else {
                EXPECT_EQ(bitmap, nullptr);
            }
        }
    }
}

}  // namespace
