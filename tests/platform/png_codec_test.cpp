// PNG decoding and encoding. Fixtures are written by libpng itself in the test, and every
// expected pixel is worked out from the samples the fixture was made of.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "tests/platform/codec_test_support.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

using codec_test::Bytes;
using codec_test::kPngEncoder;
using codec_test::Stream;

// ---- fixtures ----

struct PngSpec {
    // Dimensions in pixels; MakePng writes them into IHDR as given, so zero or odd sizes reach the
    // file unchanged.
    png_uint_32 width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<Bytes> rows;  // packed samples, as PNG stores them (16-bit big-endian)
    std::vector<png_color> palette;
    // tRNS alpha for palette entries in index order. It may be shorter than the palette; Expected
    // treats the entries it does not cover as opaque.
    Bytes paletteAlpha;
    // When set, greyKeyValue is written as the tRNS grey key. Expected gives every grey sample
    // equal to it, compared before scaling to 8 bits, an alpha of 0.
    bool greyKey = false;
    png_uint_16 greyKeyValue = 0;
    // Adds one zTXt chunk, a compressed text chunk the decoder has to read past without changing
    // any pixel.
    bool withText = false;
};

// libpng's write callback. The io pointer is the Bytes that MakePng registers with
// png_set_write_fn, so each block libpng emits is appended and the vector ends up holding the
// whole file in order.
void AppendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The spec is taken by value because png_write_image needs mutable row pointers, and the copy's
// rows supply them without touching the caller's spec.
Bytes MakePng(PngSpec spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any write error. The structs are freed and the test is marked
    // failed, and the empty result then makes the following load fail as well.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the fixture";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    // Files with palette indexes past the palette are made too, as a damaged file may hold them.
    png_set_check_for_invalid_index(png, 0);
    // Compression and filter stay at their defaults. Only size, depth, colour type and interlace
    // come from the spec, and libpng checks that the depth suits the colour type.
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colorType, spec.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PLTE is written only for specs that carry a palette.
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    // Palette transparency: one alpha byte per leading palette entry, passed with a null grey or
    // colour key.
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(),
                     static_cast<int>(spec.paletteAlpha.size()), nullptr);
    // The grey-key form of tRNS; only the gray field of the key is meaningful for grey images.
    if (spec.greyKey) {
        png_color_16 key{};
        key.gray = spec.greyKeyValue;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // The zTXt chunk is written by png_write_info along with the other ancillary chunks ahead of
    // IDAT.
    png_text text{};
    if (spec.withText) {
        text.compression = PNG_TEXT_COMPRESSION_zTXt;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>("chunks that decoding skips");
        png_set_text(png, info, &text, 1);
    }
    // Writes the signature, IHDR and the PLTE, tRNS and text chunks ahead of the image data.
    png_write_info(png, info);
    // png_write_image wants one pointer per row. Because it runs the Adam7 passes itself, rows
    // stay in plain top-to-bottom order even for interlaced specs.
    std::vector<png_bytep> rows;
    for (Bytes& row : spec.rows)
        rows.push_back(row.data());
    png_write_image(png, rows.data());
    // Ends the file with IEND; no chunks are placed after the image.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Sample i of a row of packed samples of depth bits.
unsigned Sample(const Bytes& row, int depth, size_t i) {
    // 16-bit samples are two bytes, high byte first.
    if (depth == 16)
        return row[2 * i] << 8 | row[2 * i + 1];
    if (depth == 8)
        return row[i];
    // Depths below 8 pack samples from the most significant bit down. For depth 2 and i = 5: bit
    // 10 lies in byte 1, the shift is 8 - 2 - 2 = 4 and the mask is 3.
    const size_t bit = i * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

// A sample of depth bits as the 8-bit value it stands for: low depths scale up exactly,
// 16 bits round to the nearest.
uint32_t To8(unsigned sample, int depth) {
    // Rounds to nearest: 0x8080 = 32896 gives (32896*255 + 32767) / 65535 = 128.
    if (depth == 16)
        return (sample * 255u + 32767u) / 65535u;
    // For depths 1, 2, 4 and 8 the maximum 1, 3, 15 or 255 divides 255, so the division is exact.
    // A 4-bit 5 becomes 5*255/15 = 85.
    return sample * 255u / ((1u << depth) - 1);
}

// Rows of pseudo-random packed samples.
std::vector<Bytes> RandomRows(png_uint_32 width, png_uint_32 height, int channels, int depth,
                              uint32_t seed, unsigned limit = 0) {
    std::vector<Bytes> rows;
    for (png_uint_32 y = 0; y < height; ++y) {
        // Bytes per row, rounded up to whole bytes. Width 13 at one channel and depth 1 needs 13
        // bits, so 2 bytes.
        Bytes row((static_cast<size_t>(width) * channels * depth + 7) / 8);
        for (size_t i = 0; i < row.size(); ++i) {
            // A linear congruential generator; each byte takes bits 16 to 23 of the state. The
            // seed is a copy, so the same seed always gives the same rows.
            seed = seed * 1103515245u + 12345u;
            row[i] = static_cast<uint8_t>(seed >> 16);
        }
        // The limit pass reads and rewrites one sample per pixel, so it is meant for
        // single-channel palette rows. Padding bits past the last pixel stay random.
        if (limit) {
            // Palette indexes kept below the palette's size.
            for (size_t i = 0; i < static_cast<size_t>(width); ++i) {
                const size_t bit = i * depth;
                // Mask of the sample's bits inside its byte, using the same position Sample reads
                // from, so the rewrite lands exactly where the decoder will look.
                const unsigned mask = ((1u << depth) - 1) << (8 - depth - bit % 8);
                const unsigned value = Sample(row, depth, i) % limit;
                row[bit / 8] =
                    static_cast<uint8_t>((row[bit / 8] & ~mask) | (value << (8 - depth - bit % 8)));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// What every pixel of a fixture must decode to.
std::vector<ARGB> Expected(const PngSpec& spec) {
    // One ARGB per pixel, row by row and left to right: the same order Pixels reads the decoded
    // bitmap in.
    std::vector<ARGB> pixels;
    for (const Bytes& row : spec.rows) {
        for (png_uint_32 x = 0; x < spec.width; ++x) {
            // Alpha starts opaque; only the alpha channels, the grey key and palette tRNS lower
            // it.
            uint32_t a = 255, r = 0, g = 0, b = 0;
            switch (spec.colorType) {
                case PNG_COLOR_TYPE_GRAY: {
                    const unsigned s = Sample(row, spec.depth, x);
                    r = g = b = To8(s, spec.depth);
                    // The key is compared with the raw sample at the file's depth, not with the
                    // 8-bit value.
                    if (spec.greyKey && s == spec.greyKeyValue)
                        a = 0;
                    break;
                }
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    r = g = b = To8(Sample(row, spec.depth, 2 * x), spec.depth);
                    a = To8(Sample(row, spec.depth, 2 * x + 1), spec.depth);
                    break;
                case PNG_COLOR_TYPE_RGB:
                    r = To8(Sample(row, spec.depth, 3 * x), spec.depth);
                    g = To8(Sample(row, spec.depth, 3 * x + 1), spec.depth);
                    b = To8(Sample(row, spec.depth, 3 * x + 2), spec.depth);
                    break;
                case PNG_COLOR_TYPE_RGB_ALPHA:
                    r = To8(Sample(row, spec.depth, 4 * x), spec.depth);
                    g = To8(Sample(row, spec.depth, 4 * x + 1), spec.depth);
                    b = To8(Sample(row, spec.depth, 4 * x + 2), spec.depth);
                    a = To8(Sample(row, spec.depth, 4 * x + 3), spec.depth);
                    break;
                // With r, g and b left at 0 and a at 255, an out-of-range index gives 0xFF000000.
                default: {  // palette; an index past it reads as opaque black
                    const unsigned index = Sample(row, spec.depth, x);
                    if (index >= spec.palette.size())
                        break;
                    const png_color& c = spec.palette[index];
                    r = c.red, g = c.green, b = c.blue;
                    // Indexes covered by the palette but not by tRNS stay at alpha 255.
                    if (index < spec.paletteAlpha.size())
                        a = spec.paletteAlpha[index];
                }
            }
            // Packs into 0xAARRGGBB, the layout GdipBitmapGetPixel returns.
            pixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    }
    return pixels;
}

std::vector<png_color> RandomPalette(int count) {
    std::vector<png_color> palette;
    // Each value is cast to a byte, so larger indexes wrap: i = 3 gives (112, 222, 54), the blue
    // being 310 - 256.
    for (int i = 0; i < count; ++i)
        palette.push_back(png_color{static_cast<png_byte>(i * 37 + 1),
                                    static_cast<png_byte>(255 - i * 11),
                                    static_cast<png_byte>(i * 101 + 7)});
    return palette;
}

// Fixture that brackets each test with GdiplusStartup and GdiplusShutdown; token_ carries the
// startup token from one to the other.
class PngTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(token_); }

    // Decodes the bytes through the codec_test Stream wrapper via GdipCreateBitmapFromStream and
    // returns its status unchanged.
    static Status Load(const Bytes& bytes, GpBitmap** bitmap) {
        Stream stream(bytes);
        return GdipCreateBitmapFromStream(stream.get(), bitmap);
    }
    // Reads every pixel with GdipBitmapGetPixel, in the same order Expected uses, and flags each
    // read that fails.
    static std::vector<ARGB> Pixels(GpBitmap* bitmap) {
        UINT width = 0, height = 0;
        GdipGetImageWidth(bitmap, &width);
        GdipGetImageHeight(bitmap, &height);
        std::vector<ARGB> pixels;
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x) {
                ARGB color = 0;
                EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &color), Ok);
                pixels.push_back(color);
            }
        return pixels;
    }

    ULONG_PTR token_ = 0;
};

TEST_F(PngTest, EncoderAndDecoderListsDescribeThePngCodec) {
    // The encoder list and the decoder list are checked in the same way.
    for (bool encoders : {true, false}) {
        UINT count = 0, size = 0;
        ASSERT_EQ(encoders ? GdipGetImageEncodersSize(&count, &size)
                           : GdipGetImageDecodersSize(&count, &size),
                  Ok);
        ASSERT_GE(count, 1u);
        // The size covers the records and also the strings and signature bytes they point to, so
        // it is at least count records.
        ASSERT_GE(size, count * sizeof(ImageCodecInfo));
        // uint64_t storage rounds the size up to whole 8-byte words and keeps the records aligned
        // for their pointer fields.
        std::vector<uint64_t> storage((size + 7) / 8);
        auto* infos = reinterpret_cast<ImageCodecInfo*>(storage.data());
        ASSERT_EQ(encoders ? GdipGetImageEncoders(count, size, infos)
                           : GdipGetImageDecoders(count, size, infos),
                  Ok);
        const ImageCodecInfo* png = nullptr;
        // If several records had the PNG format ID, the last one would be checked.
        for (UINT i = 0; i < count; ++i)
            if (infos[i].FormatID == ImageFormatPNG)
                png = &infos[i];
        ASSERT_NE(png, nullptr);
        EXPECT_TRUE(png->Clsid == kPngEncoder);
        EXPECT_EQ(std::u16string(png->CodecName), u"Built-in PNG Codec");
        EXPECT_EQ(png->DllName, nullptr);
        EXPECT_EQ(std::u16string(png->FormatDescription), u"PNG");
        EXPECT_EQ(std::u16string(png->FilenameExtension), u"*.PNG");
        EXPECT_EQ(std::u16string(png->MimeType), u"image/png");
        EXPECT_EQ(png->Flags, 0x10007u);
        EXPECT_EQ(png->Version, 1u);
        ASSERT_EQ(png->SigCount, 1u);
        ASSERT_EQ(png->SigSize, 8u);
        EXPECT_EQ(Bytes(png->SigPattern, png->SigPattern + 8),
                  (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
        // An all-ones mask means every byte of the 8-byte signature is compared.
        EXPECT_EQ(Bytes(png->SigMask, png->SigMask + 8), Bytes(8, 0xFF));
        // Everything the records point to lies inside the caller's buffer.
        const auto* first = reinterpret_cast<const uint8_t*>(infos);
        // True when a pointer falls within [first, first + size).
        const auto inside = [&](const void* p) {
            return static_cast<const uint8_t*>(p) >= first &&
                   static_cast<const uint8_t*>(p) < first + size;
        };
        EXPECT_TRUE(inside(png->CodecName) && inside(png->MimeType) && inside(png->SigMask));

        // A count or size other than the ones asked for is refused.
        EXPECT_EQ(encoders ? GdipGetImageEncoders(count + 1, size, infos)
                           : GdipGetImageDecoders(count + 1, size, infos),
                  InvalidParameter);
        // One byte less than the reported size is refused, even though the records themselves
        // would still fit.
        EXPECT_EQ(encoders ? GdipGetImageEncoders(count, size - 1, infos)
                           : GdipGetImageDecoders(count, size - 1, infos),
                  InvalidParameter);
        EXPECT_EQ(encoders ? GdipGetImageEncoders(count, size, nullptr)
                           : GdipGetImageDecoders(count, size, nullptr),
                  InvalidParameter);
    }
    // Null output pointers are refused.
    EXPECT_EQ(GdipGetImageEncodersSize(nullptr, nullptr), InvalidParameter);
}

TEST_F(PngTest, EveryColourTypeAndDepthDecodesToExactArgb) {
    // One fixture shape per colour type and depth PNG permits, plus interlaced, keyed,
    // text-carrying and out-of-range-index variants.
    struct Case {
        const char* name;
        int colorType, depth, channels;
        int interlace = PNG_INTERLACE_NONE;
        int paletteSize = 0;
        // Number of tRNS entries, which can be fewer than the palette size.
        int paletteAlpha = 0;
        bool greyKey = false;
        bool withText = false;
        bool pastPalette = false;  // indexes that the palette does not hold
    };
    const Case cases[] = {
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, 1},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, 1},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, 1},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, 1},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, 1},
        {"grey 8 with a transparent key", PNG_COLOR_TYPE_GRAY, 8, 1, PNG_INTERLACE_NONE, 0, 0,
         true},
        {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2},
        {"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, 3},
        {"rgb 8 with text", PNG_COLOR_TYPE_RGB, 8, 3, PNG_INTERLACE_NONE, 0, 0, false, true},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, 3},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 4},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, 1, PNG_INTERLACE_NONE, 2, 1},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, 1, PNG_INTERLACE_NONE, 4, 0},
        {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, 1, PNG_INTERLACE_NONE, 13, 5},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, 1, PNG_INTERLACE_NONE, 200, 200},
        {"interlaced rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, PNG_INTERLACE_ADAM7},
        {"interlaced palette 4", PNG_COLOR_TYPE_PALETTE, 4, 1, PNG_INTERLACE_ADAM7, 16, 16},
        {"palette 4 with indexes past it", PNG_COLOR_TYPE_PALETTE, 4, 1, PNG_INTERLACE_NONE, 5, 3,
         false, false, true},
        {"interlaced palette 8 with indexes past it", PNG_COLOR_TYPE_PALETTE, 8, 1,
         PNG_INTERLACE_ADAM7, 70, 9, false, false, true},
        {"interlaced grey 1", PNG_COLOR_TYPE_GRAY, 1, 1, PNG_INTERLACE_ADAM7},
    };
    // Pre-incremented for each case, so every case gets rows from a different seed.
    uint32_t seed = 1;
    for (const Case& c : cases) {
        PngSpec spec;
        spec.width = 13;
        spec.height = 11;
        spec.colorType = c.colorType;
        spec.depth = c.depth;
        spec.interlace = c.interlace;
        spec.withText = c.withText;
        // Palette cases limit indexes to the palette size unless the case wants indexes past it.
        // Other cases have paletteSize 0, which means no limit.
        spec.rows = RandomRows(spec.width, spec.height, c.channels, c.depth, ++seed,
                               c.pastPalette ? 0u : static_cast<unsigned>(c.paletteSize));
        if (c.paletteSize) {
            spec.palette = RandomPalette(c.paletteSize);
            // Alpha i*53 is cast to a byte: entry 5 gets 265 - 256 = 9.
            for (int i = 0; i < c.paletteAlpha; ++i)
                spec.paletteAlpha.push_back(static_cast<uint8_t>(i * 53));
        }
        if (c.greyKey) {
            spec.greyKey = true;
            // For an 8-bit grey image the first byte of row 0 is the sample of pixel (0, 0), so at
            // least that pixel has to decode transparent.
            spec.greyKeyValue = spec.rows[0][0];
        }
        GpBitmap* bitmap = nullptr;
        // ASSERT ends the whole test at the first case that fails to load, and the case name goes
        // into the message.
        ASSERT_EQ(Load(MakePng(spec), &bitmap), Ok) << c.name;
        PixelFormat format = 0;
        GUID raw{};
        GdipGetImagePixelFormat(bitmap, &format);
        GdipGetImageRawFormat(bitmap, &raw);
        // Every colour type and depth is expected to load as 32bppARGB with the PNG raw format.
        EXPECT_EQ(format, PixelFormat32bppARGB) << c.name;
        EXPECT_TRUE(raw == ImageFormatPNG) << c.name;
        EXPECT_EQ(Pixels(bitmap), Expected(spec)) << c.name;
        GdipDisposeImage(bitmap);
    }
}

// A bitmap with every alpha and colours that premultiplying would change.
GpBitmap* Gradient(INT width, INT height, PixelFormat format) {
    GpBitmap* bitmap = nullptr;
    // Stride 0 with a null scan0 lets GDI+ allocate the pixels itself.
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap), Ok);
    // Alpha is (x*7 + y) & 0xFF. x*31 + y*17 is shifted to bit 8 and can spill into red: x = 40, y
    // = 8 gives 1376 = 0x560, so red 0x05 and green 0x60. Blue is y*3 + 1.
    for (INT y = 0; y < height; ++y)
        for (INT x = 0; x < width; ++x)
            GdipBitmapSetPixel(bitmap, x, y,
                               static_cast<ARGB>((x * 7 + y) & 0xFF) << 24 |
                                   static_cast<ARGB>(x * 31 + y * 17) << 8 | (y * 3 + 1));
    return bitmap;
}

TEST_F(PngTest, SavedBitmapsLoadBackWithTheirPixelsAndAlpha) {
    // A straight-alpha source and a premultiplied one are both saved.
    for (PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppPARGB}) {
        GpBitmap* source = Gradient(41, 9, format);
        Stream stream;
        ASSERT_EQ(GdipSaveImageToStream(source, stream.get(), &kPngEncoder, nullptr), Ok);
        const Bytes bytes = stream.Contents();
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8),
                  (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));

        // libpng's own reader, set up independently of the decoder, sees the same pixels.
        png_image image{};
        // png_image needs its version set before begin_read accepts it.
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
        // The encoder has to keep an alpha channel, since the gradient includes alpha below 255.
        EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, PNG_FORMAT_FLAG_ALPHA);
        // BGRA byte order is how a little-endian 0xAARRGGBB word sits in memory, so the buffer
        // compares directly with ARGB values.
        image.format = PNG_FORMAT_BGRA;
        std::vector<ARGB> independent(image.width * image.height);
        // A stride of 0 means rows are packed at width pixels; there is no colour map or
        // background.
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, independent.data(), 0, nullptr));
        // Compared with what GetPixel reads from the source, not with the values set, because a
        // PARGB source has already rounded them.
        EXPECT_EQ(independent, Pixels(source)) << format;

        // pngcheck verifies every chunk and CRC and the compressed stream.
        const codec_test::TempFile file(bytes, ".png");
        std::string report;
        // pngcheck has to exit with 0; its stderr is captured into the report for the failure
        // message.
        EXPECT_EQ(
            codec_test::RunCommand("pngcheck -q '" + file.path().string() + "' 2>&1", &report), 0)
            << report;

        GpBitmap* loaded = nullptr;
        ASSERT_EQ(Load(bytes, &loaded), Ok);
        // The PARGB source already rounded its colours; the PNG keeps what GetPixel reads.
        EXPECT_EQ(Pixels(loaded), Pixels(source)) << format;
        GdipDisposeImage(source);
        GdipDisposeImage(loaded);
    }
}

// The encoder picks the file's layout from the pixels: an exact palette at the fewest bits for
// pictures of up to 256 colours (alpha in tRNS), 8-bit RGBA otherwise, unfiltered when most
// pixels repeat their left neighbour. Whatever it picks, libpng's own reader, pngcheck and the
// decoder all see the source's pixels exactly.
TEST_F(PngTest, EveryLayoutTheEncoderPicksKeepsThePixelsExactly) {
    using codec_test::Picture;
    // Colour i of n: distinct in colour and alpha both, so that merging any two would show.
    const auto colour = [](UINT i) {
        // Alpha is 0x80 + (i*37) % 128, so it is always at least 0x80. Colour is i*0x010307 mod
        // 2^24, and since that multiplier is odd the colours of different i never coincide. i = 1
        // gives 0xA5010307.
        return static_cast<ARGB>(0x80u + (i * 37u) % 128u) << 24 | (i * 0x010307u & 0xFFFFFFu);
    };
    // Runs of n colours, each run as long as the picture's width allows.
    const auto runs = [&](UINT width, UINT height, UINT n) {
        // Colour index i*n / (w*h): runs(30, 4, 3) gives pixels 0 to 39 colour 0, 40 to 79 colour
        // 1 and 80 to 119 colour 2, each run longer than a 30-pixel row.
        Picture picture{width, height, {}};
        for (UINT i = 0; i < width * height; ++i)
            picture.pixels.push_back(colour(i * n / (width * height)));
        return picture;
    };
    // Two colours scattered as rendered text's are: transparent black and opaque black.
    Picture text{37, 9, {}};
    // (i*7919) % 5 < 2 makes about two pixels in five opaque black and the rest 0.
    for (UINT i = 0; i < 37 * 9; ++i)
        text.pixels.push_back((i * 7919u) % 5u < 2 ? 0xFF000000u : 0u);
    // n colours scattered: rows enough for the image data to come in several IDAT chunks.
    const auto scattered = [&](UINT width, UINT height, UINT n) {
        // Colour index (i*7919 + i/13) % n, so neighbouring pixels seldom share a colour.
        Picture picture{width, height, {}};
        for (UINT i = 0; i < width * height; ++i)
            picture.pixels.push_back(colour((i * 7919u + i / 13u) % n));
        return picture;
    };
    // Fifteen pixels of a single opaque colour.
    Picture oneOpaque{5, 3, std::vector<ARGB>(15, 0xFF336699u)};
    Picture onlyAlphaDiffers{16, 2, {}};
    // Alpha i % 16 * 17 runs 0, 17, ..., 255 over one RGB, giving sixteen colours that differ only
    // in alpha, repeated in both rows.
    for (UINT i = 0; i < 32; ++i)
        onlyAlphaDiffers.pixels.push_back(static_cast<ARGB>(i % 16 * 17) << 24 | 0x123456u);

    struct Case {
        const char* name;
        Picture picture;
        // The bit depth expected in IHDR.
        int depth;
        int colourType;     // 3 palette, 6 RGBA
        bool unfiltered;    // every row filtered with None
    };
    const Case cases[] = {
        {"text in two colours", text, 1, 3, true},
        {"one opaque colour", oneOpaque, 1, 3, true},
        {"three colours", runs(30, 4, 3), 2, 3, true},
        {"sixteen colours differing only in alpha", onlyAlphaDiffers, 4, 3, true},
        {"seventeen colours", runs(34, 3, 17), 8, 3, true},
        {"256 colours", runs(256, 4, 256), 8, 3, true},
        {"seventeen colours scattered over many rows", scattered(600, 200, 17), 8, 3, true},
        {"two colours scattered over many rows", scattered(999, 150, 2), 1, 3, true},
        {"257 colours in runs", runs(257, 8, 257), 8, 6, true},
        {"a gradient of thousands", codec_test::Gradient(64, 48, true), 8, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpBitmap* source = codec_test::MakeBitmap(c.picture);
        const Bytes bytes = codec_test::Save(source, kPngEncoder, nullptr);
        GdipDisposeImage(source);
        // 33 bytes is the signature plus the whole IHDR chunk. After 8 signature bytes, 4 length
        // bytes, 4 type bytes and 8 bytes of width and height, the depth is at 24 and the colour
        // type at 25.
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes[24], c.depth);
        EXPECT_EQ(bytes[25], c.colourType);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
        image.format = PNG_FORMAT_BGRA;
        // size_t keeps width times height from overflowing before the vector is sized.
        Picture independent{image.width, image.height,
                            std::vector<ARGB>(size_t{image.width} * image.height)};
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, independent.pixels.data(), 0, nullptr));
        EXPECT_EQ(independent, c.picture) << codec_test::Difference(independent, c.picture);
        // The codec under test decodes the same bytes, and it must return the source picture
        // exactly as libpng's reader did.
        const Picture decoded = codec_test::Decoded(bytes);
        EXPECT_EQ(decoded, c.picture) << codec_test::Difference(decoded, c.picture);

        const codec_test::TempFile file(bytes, ".png");
        std::string report;
        // pngcheck -vv reports each row's filter type, which the loop below reads.
        ASSERT_EQ(codec_test::RunCommand("pngcheck -vv '" + file.path().string() + "' 2>&1",
                                         &report),
                  0)
            << report;
        // pngcheck lists each row's filter after this line, then "(n out of n)".
        const size_t list = report.find("row filters");
        ASSERT_NE(list, std::string::npos) << report;
        // Parsing starts at the newline after the heading, so the heading's own words are not
        // taken as filter values.
        std::istringstream filters(report.substr(report.find('\n', list)));
        bool allNone = true;
        // Words are read until one begins with '('. Each must be "0", filter None, for the picture
        // to count as unfiltered.
        for (std::string word; filters >> word && word.front() != '(';)
            allNone = allNone && word == "0";
        EXPECT_EQ(allNone, c.unfiltered) << report;
    }
}

TEST_F(PngTest, ImagesLoadFromTheStreamsCurrentPosition) {
    GpBitmap* source = Gradient(5, 4, PixelFormat32bppARGB);
    Stream stream;
    // sizeof includes the terminating NUL, so 22 bytes precede the PNG data.
    const char prefix[] = "not part of the image";
    stream.get()->Write(prefix, sizeof(prefix), nullptr);
    ASSERT_EQ(GdipSaveImageToStream(source, stream.get(), &kPngEncoder, nullptr), Ok);
    // Rewind is followed by the seek at the top of each loop, which puts every loader at the first
    // PNG byte rather than at the stream's start.
    stream.Rewind();
    LARGE_INTEGER skip{};
    skip.QuadPart = sizeof(prefix);
    // The ICM loaders read the same pixels: no colour profile is applied.
    using Loader = GpStatus (*)(IStream*, GpImage**);
    const Loader loaders[] = {
        GdipLoadImageFromStream, GdipLoadImageFromStreamICM, [](IStream* s, GpImage** image) {
            return GdipCreateBitmapFromStreamICM(s, reinterpret_cast<GpBitmap**>(image));
        }};
    for (const Loader load : loaders) {
        stream.get()->Seek(skip, STREAM_SEEK_SET, nullptr);
        GpImage* image = nullptr;
        ASSERT_EQ(load(stream.get(), &image), Ok);
        EXPECT_EQ(Pixels(static_cast<GpBitmap*>(image)), Pixels(source));
        GdipDisposeImage(image);
        // Null stream or null output is refused for each loader.
        EXPECT_EQ(load(nullptr, &image), InvalidParameter);
        EXPECT_EQ(load(stream.get(), nullptr), InvalidParameter);
    }
    GdipDisposeImage(source);
}

// The CRC-32 that PNG chunks carry.
uint32_t Crc(const uint8_t* data, size_t length, uint32_t crc = 0) {
    // Reflected CRC-32 with polynomial 0xEDB88320 and inverted start and end values. Inverting a
    // passed-in crc first undoes the previous final inversion, so calls can be chained over
    // consecutive pieces.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// A chunk with a correct CRC.
Bytes Chunk(const char* type, const Bytes& data) {
    Bytes chunk;
    // The length is written big-endian and counts only the data, not the type or the CRC.
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift : {24, 16, 8, 0})
        chunk.push_back(static_cast<uint8_t>(length >> shift));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // As PNG requires, the CRC covers the type and the data but not the length.
    uint32_t crc = Crc(reinterpret_cast<const uint8_t*>(type), 4);
    crc = Crc(data.data(), data.size(), crc);
    for (int shift : {24, 16, 8, 0})
        chunk.push_back(static_cast<uint8_t>(crc >> shift));
    return chunk;
}

// IHDR's 13 data bytes: width and height big-endian, depth, colour type, then compression, filter
// and interlace all 0. The default, depth 8 with colour type 6, is 8-bit RGBA, and the result is
// 33 bytes.
Bytes Header(uint32_t width, uint32_t height, uint8_t depth = 8, uint8_t colorType = 6) {
    Bytes ihdr;
    for (uint32_t v : {width, height})
        for (int shift : {24, 16, 8, 0})
            ihdr.push_back(static_cast<uint8_t>(v >> shift));
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
    Bytes file{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const Bytes chunk = Chunk("IHDR", ihdr);
    file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

TEST_F(PngTest, DamagedAndHostileFilesAnswerAStatus) {
    PngSpec spec;
    spec.width = 64;
    spec.height = 16;
    // 64 x 16 RGBA at 8 bits, so the image data is long enough to cut or corrupt well inside it.
    spec.rows = RandomRows(64, 16, 4, 8, 99);
    const Bytes good = MakePng(spec);
    // IDAT starts right after the 33 bytes of signature and IHDR.
    ASSERT_EQ(std::string(good.begin() + 37, good.begin() + 41), "IDAT");

    struct Case {
        std::string name;
        Bytes bytes;
        Status expected;
    };
    // Bytes without the PNG signature give UnknownImageFormat. A PNG signature followed by damage
    // gives InvalidParameter.
    std::vector<Case> cases = {
        {"empty", {}, UnknownImageFormat},
        {"not an image", Bytes{'X', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, UnknownImageFormat},
        {"signature only", Bytes(good.begin(), good.begin() + 8), InvalidParameter},
        {"cut inside IHDR", Bytes(good.begin(), good.begin() + 20), InvalidParameter},
        {"cut after IHDR", Bytes(good.begin(), good.begin() + 33), InvalidParameter},
        {"cut inside IDAT", Bytes(good.begin(), good.begin() + good.size() / 2), InvalidParameter},
    };
    Bytes badCrc = good;
    // The IHDR chunk occupies bytes 8 to 32, with its CRC at 29 to 32, so this flips a bit of the
    // stored CRC.
    badCrc[30] ^= 0x01;  // IHDR's CRC
    cases.push_back({"IHDR CRC", badCrc, InvalidParameter});
    Bytes badData = good;
    // Starts past IDAT's length, type and first four data bytes and XORs every seventh byte.
    // Stopping 20 bytes before the end leaves IDAT's CRC and the 12-byte IEND untouched.
    for (size_t i = 45; i < badData.size() - 20; i += 7)
        badData[i] ^= 0x5A;
    cases.push_back({"corrupt IDAT", badData, InvalidParameter});

    Bytes absurd = Header(100000, 100000);
    // A short IDAT payload, far too small for the rows the header declares.
    const Bytes tinyIdat = Chunk("IDAT", Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    absurd.insert(absurd.end(), tinyIdat.begin(), tinyIdat.end());
    // 100000 x 100000 at 4 bytes per pixel is 4e10 bytes, refused as OutOfMemory.
    cases.push_back({"100000 x 100000", absurd, OutOfMemory});

    // A size that could be held, but whose rows cannot be in a file this short.
    Bytes bomb = Header(20000, 20000);
    // 20000 x 20000 x 4 is 1.6e9 bytes. This size gives InvalidParameter, not OutOfMemory.
    bomb.insert(bomb.end(), tinyIdat.begin(), tinyIdat.end());
    cases.push_back({"20000 x 20000 from a few bytes", bomb, InvalidParameter});

    Bytes zero = Header(0, 10);
    zero.insert(zero.end(), tinyIdat.begin(), tinyIdat.end());
    // A zero dimension is refused as InvalidParameter.
    cases.push_back({"zero width", zero, InvalidParameter});

    Bytes hugeChunk = Header(4, 4);
    // The declared length 0x7FFFFFF0 is followed by only two data bytes, for a known chunk type.
    hugeChunk.insert(hugeChunk.end(), {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't', 'a', 'b'});
    cases.push_back({"huge chunk length", hugeChunk, InvalidParameter});

    Bytes hugeUnknown = Header(4, 4);
    // The same length on a chunk type with a lower-case first letter, which PNG marks as ancillary
    // and which a decoder may skip.
    hugeUnknown.insert(hugeUnknown.end(), {0x7F, 0xFF, 0xFF, 0xF0, 'q', 'u', 'X', 'x', 'a', 'b'});
    cases.push_back({"huge unknown chunk", hugeUnknown, InvalidParameter});

    Bytes hugeIdat = Header(4, 4);
    // 0x7FFFFFFF is the largest chunk length PNG allows, here on IDAT.
    hugeIdat.insert(hugeIdat.end(), {0x7F, 0xFF, 0xFF, 0xFF, 'I', 'D', 'A', 'T', 0x78, 0x9C});
    cases.push_back({"huge IDAT length", hugeIdat, InvalidParameter});

    for (const Case& c : cases) {
        // A non-null starting value, so the check below shows that a failed load sets the output
        // to null.
        GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(0x99);
        EXPECT_EQ(Load(c.bytes, &bitmap), c.expected) << c.name;
        EXPECT_EQ(bitmap, nullptr) << c.name;
    }
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromStream(nullptr, &bitmap), InvalidParameter);
    ASSERT_EQ(Load(good, &bitmap), Ok);
    GdipDisposeImage(bitmap);
}

TEST_F(PngTest, PicturesOverALoweredDecodeLimitAreRefused) {
    PngSpec spec;
    spec.width = 300;
    spec.height = 200;
    spec.rows = RandomRows(300, 200, 4, 8, 17);
    const Bytes bytes = MakePng(spec);
    // 300 * 200 * 4 = 240000 bytes of 32-bit pixels.
    const uint64_t pictureBytes = uint64_t{300} * 200 * 4;
    struct Case {
        const char* name;
        uint64_t limit;
        Status expected;
    };
    const Case cases[] = {
        {"a limit the picture fills exactly", pictureBytes, Ok},
        {"a limit a byte short of the picture", pictureBytes - 1, OutOfMemory},
        {"a limit of a tenth of the picture", pictureBytes / 10, OutOfMemory},
    };
    for (const Case& c : cases) {
        // The lowered limit is declared in the loop body and stays in scope for this case's load
        // only.
        codec_test::LoweredDecodeLimit limit(c.limit);
        // The non-null start value shows that a refused load clears the output.
        GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(0x99);
        EXPECT_EQ(Load(bytes, &bitmap), c.expected) << c.name;
        if (c.expected == Ok)
            EXPECT_EQ(Pixels(bitmap), Expected(spec)) << c.name;
        else
            EXPECT_EQ(bitmap, nullptr) << c.name;
        if (bitmap)
            GdipDisposeImage(bitmap);
    }
}

TEST_F(PngTest, RandomlyDamagedFilesDecodeOrFailButNeverCrash) {
    PngSpec palette;
    palette.width = 23;
    palette.height = 9;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.depth = 4;
    palette.interlace = PNG_INTERLACE_ADAM7;
    // 16 entries with 16 alpha values of 0x80, and RandomRows limited to 16, so the undamaged file
    // is valid.
    palette.palette = RandomPalette(16);
    palette.paletteAlpha = Bytes(16, 0x80);
    palette.rows = RandomRows(23, 9, 1, 4, 5, 16);
    PngSpec deep;
    deep.width = 17;
    deep.height = 5;
    deep.depth = 16;
    // A 16-bit RGBA fixture, so damage also reaches the 16-bit path.
    deep.rows = RandomRows(17, 5, 4, 16, 6);
    uint32_t seed = 12345;
    // The same LCG as RandomRows, returning the top 24 bits of the state.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const PngSpec& spec : {palette, deep}) {
        const Bytes good = MakePng(spec);
        for (int round = 0; round < 400; ++round) {
            Bytes damaged = good;
            // One to four flips, each past the 8-byte signature. XOR with 1 to 255 always changes
            // the byte, though two flips can land on the same one.
            for (int flips = 1 + next() % 4; flips > 0; --flips)
                damaged[8 + next() % (damaged.size() - 8)] ^=
                    static_cast<uint8_t>(1 + next() % 255);
            // Every fifth round also cuts the file to between 8 and size - 1 bytes.
            if (round % 5 == 0)
                damaged.resize(8 + next() % (damaged.size() - 8));
            GpBitmap* bitmap = nullptr;
            const Status status = Load(damaged, &bitmap);
            // A damaged file that still loads must produce the fixture's pixel count; one that
            // fails must leave the output null.
            if (status == Ok) {
                EXPECT_EQ(Pixels(bitmap).size(), size_t{spec.width} * spec.height);
                GdipDisposeImage(bitmap);
            } else {
                EXPECT_EQ(bitmap, nullptr);
            }
        }
    }
}

// A stream that takes a budget of bytes and refuses the rest, taking part of a write that
// reaches past the budget, and that hands out at most a piece of bytes a read.
class LimitedStream final : public IStream {
public:
    // Writing form: the inner stream starts empty and takes up to budget bytes; the default piece
    // of all ones does not limit reads.
    explicit LimitedStream(uint64_t budget, ULONG piece = ~ULONG{0})
        : budget_(budget), piece_(piece) {}
    // Reading form: the inner stream holds the bytes, and with a budget of 0 every write fails.
    explicit LimitedStream(const Bytes& bytes, ULONG piece)
        : inner_(bytes), budget_(0), piece_(piece) {}
    const Stream& Inner() const { return inner_; }

    // The object lives on the test's stack, so reference counts are fixed at 1 and no other
    // interface is offered.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
        // Each Read is capped at piece bytes, so callers have to loop to get more.
        return inner_.get()->Read(pv, std::min(cb, piece_), read);
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
        // Budget 100 and a 150-byte write: 100 bytes go through, the budget falls to 0, and the
        // next write returns STG_E_MEDIUMFULL.
        const ULONG taken = static_cast<ULONG>(std::min<uint64_t>(cb, budget_));
        // Cleared first so a refused write reports nothing written; on success the inner Write
        // sets the count.
        if (written)
            *written = 0;
        if (taken == 0)
            return STG_E_MEDIUMFULL;
        budget_ -= taken;
        return inner_.get()->Write(pv, taken, written);
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        return inner_.get()->Seek(move, origin, position);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override { return inner_.get()->SetSize(size); }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    // Writes go straight into the inner stream, so Commit has nothing to do.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* stat, DWORD flag) override { return inner_.get()->Stat(stat, flag); }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    // Holds the bytes written or the bytes to read; Inner exposes it for comparing contents.
    Stream inner_;
    uint64_t budget_;
    ULONG piece_;
};

// A stream that runs out of room fails the save wherever it runs out, in a small picture's file
// (written in one piece) and in a large one's (written in many); with room for exactly the
// file, the save succeeds with the very bytes an unbounded stream gets.
TEST_F(PngTest, AStreamThatRunsOutOfRoomFailsTheSave) {
    // Pictures of many colours, and one of two colours written with a palette.
    struct Case {
        int width, height;
        bool twoColours;
    };
    // One small gradient and two large pictures, one of them reduced to two colours so that it is
    // saved with a palette.
    for (const auto& [width, height, twoColours] :
         {Case{41, 9, false}, Case{700, 300, false}, Case{700, 300, true}}) {
        GpBitmap* source = Gradient(width, height, PixelFormat32bppARGB);
        if (twoColours)
            for (INT y = 0; y < height; ++y)
                for (INT x = 0; x < width; ++x)
                    GdipBitmapSetPixel(source, x, y, (x * 7 + y * 13) % 5 < 2 ? 0xFF000000u : 0u);
        // The unbounded save fixes the expected file and its length.
        const Bytes whole = codec_test::Save(source, kPngEncoder, nullptr);
        ASSERT_GT(whole.size(), 8u);
        SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << whole.size());
        for (const uint64_t budget : {uint64_t{0}, uint64_t{1}, uint64_t{8}, uint64_t{100},
                                      uint64_t{whole.size() / 2}, uint64_t{whole.size() - 1}}) {
            // Budgets at or above the file's size cannot fail, so they are skipped; this can apply
            // to the fixed budgets of 8 or 100.
            if (budget >= whole.size())
                continue;
            LimitedStream full(budget);
            // Any shortfall, even a single byte, has to fail with Win32Error.
            EXPECT_EQ(GdipSaveImageToStream(source, &full, &kPngEncoder, nullptr), Win32Error)
                << budget;
        }
        LimitedStream exact(whole.size());
        EXPECT_EQ(GdipSaveImageToStream(source, &exact, &kPngEncoder, nullptr), Ok);
        // With an exact budget the save succeeds and its bytes equal the unbounded save's.
        EXPECT_EQ(exact.Inner().Contents(), whole);
        GdipDisposeImage(source);
    }
}

// However few bytes a stream hands out a read (past the signature, which is read whole), the
// picture decodes to the same pixels: a small file read ahead of libpng and a large one whose
// image data passes the read-ahead.
TEST_F(PngTest, AStreamThatHandsOutFewBytesAReadDecodesTheSame) {
    for (const auto& [width, height] : {std::pair{41, 9}, {700, 300}}) {
        GpBitmap* source = Gradient(width, height, PixelFormat32bppARGB);
        const Bytes file = codec_test::Save(source, kPngEncoder, nullptr);
        const std::vector<ARGB> expected = Pixels(source);
        GdipDisposeImage(source);
        // An 8-byte piece just covers the signature, 13 and 4099 split chunks at odd places, and
        // all ones leaves reads unlimited.
        for (const ULONG piece : {ULONG{8}, ULONG{13}, ULONG{4099}, ~ULONG{0}}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << piece);
            LimitedStream stream(file, piece);
            GpBitmap* loaded = nullptr;
            // The LimitedStream is passed directly as the IStream the decoder reads from.
            ASSERT_EQ(GdipCreateBitmapFromStream(&stream, &loaded), Ok);
            EXPECT_EQ(Pixels(loaded), expected);
            GdipDisposeImage(loaded);
        }
    }
}

TEST_F(PngTest, SavingNeedsAKnownEncoderAndAnUnlockedBitmap) {
    GpBitmap* bitmap = Gradient(3, 3, PixelFormat32bppARGB);
    Stream stream;
    // A CLSID that does not match the PNG encoder, so the save is refused as UnknownImageFormat.
    const CLSID unknown = {0x557CF499, 0x1A04, 0x11D3, {0x9A, 0x73, 0, 0, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_EQ(GdipSaveImageToStream(bitmap, stream.get(), &unknown, nullptr), UnknownImageFormat);
    EXPECT_EQ(GdipSaveImageToStream(bitmap, stream.get(), nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(GdipSaveImageToStream(bitmap, nullptr, &kPngEncoder, nullptr), InvalidParameter);
    BitmapData data{};
    // While the bits are locked, a save must return WrongState.
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data),
              Ok);
    EXPECT_EQ(GdipSaveImageToStream(bitmap, stream.get(), &kPngEncoder, nullptr), WrongState);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    // None of the refused saves wrote any bytes to the stream.
    EXPECT_TRUE(stream.Contents().empty());
    GdipDisposeImage(bitmap);
}

class PngFileTest : public PngTest {
protected:
    void SetUp() override {
        PngTest::SetUp();
        // One directory per process under the temp path, removed with everything in it during
        // TearDown.
        dir_ =
            std::filesystem::temp_directory_path() / ("charart-png-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        PngTest::TearDown();
    }
    std::filesystem::path dir_;
};

TEST_F(PngFileTest, FilesWithUnicodeNamesRoundTrip) {
    GpBitmap* source = Gradient(6, 5, PixelFormat32bppARGB);
    // Appending "" gives a trailing separator, so adding the UTF-16 name builds the full path as a
    // u16string.
    const std::u16string name = (dir_ / "").u16string() + u"字符画.png";
    ASSERT_EQ(GdipSaveImageToFile(source, name.c_str(), &kPngEncoder, nullptr), Ok);
    // The file is looked up by its UTF-8 name, which shows that the UTF-16 name reached the
    // filesystem intact.
    EXPECT_TRUE(std::filesystem::exists(dir_ / u8"字符画.png"));

    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(name.c_str(), &bitmap), Ok);
    EXPECT_EQ(Pixels(bitmap), Pixels(source));
    // Both file loaders return the same pixels as GdipCreateBitmapFromFile.
    for (const auto load : {GdipLoadImageFromFile, GdipLoadImageFromFileICM}) {
        GpImage* image = nullptr;
        ASSERT_EQ(load(name.c_str(), &image), Ok);
        EXPECT_EQ(Pixels(static_cast<GpBitmap*>(image)), Pixels(source));
        GdipDisposeImage(image);
    }
    GdipDisposeImage(bitmap);
    GdipDisposeImage(source);
}

TEST_F(PngFileTest, FileErrorsAnswerAStatusAndAFailedSaveLeavesTheFileAlone) {
    GpBitmap* bitmap = nullptr;
    const std::u16string missing = (dir_ / "missing.png").u16string();
    EXPECT_EQ(GdipCreateBitmapFromFile(missing.c_str(), &bitmap), FileNotFound);
    // 0xD800 is a high surrogate with no low surrogate after it, so the name cannot be converted
    // and the call gives InvalidParameter.
    const char16_t unpaired[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(GdipCreateBitmapFromFile(unpaired, &bitmap), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromFile(nullptr, &bitmap), InvalidParameter);
    const std::u16string directory = dir_.u16string();
    // A directory is only required to fail; the check after it confirms the output stays null
    // across these failed calls.
    EXPECT_NE(GdipCreateBitmapFromFile(directory.c_str(), &bitmap), Ok);
    EXPECT_EQ(bitmap, nullptr);
    // A FIFO nobody writes to is refused, not waited on.
    const std::filesystem::path fifo = dir_ / "fifo.png";
    // mode 0600 lets only this process's user open the FIFO.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(GdipCreateBitmapFromFile(fifo.u16string().c_str(), &bitmap), AccessDenied);

    const std::filesystem::path text = dir_ / "text.png";
    // The file keeps its text contents, so the size check after the refused save shows nothing was
    // written to it.
    std::ofstream(text) << "previous content";
    GpBitmap* source = Gradient(2, 2, PixelFormat32bppARGB);
    const CLSID unknown = {0x557CF499, 0x1A04, 0x11D3, {0x9A, 0x73, 0, 0, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_EQ(GdipSaveImageToFile(source, text.u16string().c_str(), &unknown, nullptr),
              UnknownImageFormat);
    EXPECT_EQ(std::filesystem::file_size(text), std::string("previous content").size());
    // Text bytes without a PNG signature give UnknownImageFormat.
    EXPECT_EQ(GdipCreateBitmapFromFile(text.u16string().c_str(), &bitmap), UnknownImageFormat);
    const std::u16string intoMissingDir = (dir_ / "no" / "x.png").u16string();
    // Saving into a directory that does not exist gives FileNotFound.
    EXPECT_EQ(GdipSaveImageToFile(source, intoMissingDir.c_str(), &kPngEncoder, nullptr),
              FileNotFound);
    GdipDisposeImage(source);
}

}  // namespace
