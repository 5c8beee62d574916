// GIF decoding and encoding: an animation and a still picture that Pillow wrote (beside PNGs
// of their frames as ImageMagick composes them), pictures encoded here and read back by this
// decoder and by Pillow, animations written frame by frame, and damaged files.
#include "tests/platform/codec_test_support.h"

namespace {

using namespace codec_test;

class GifTest : public CodecTest {};

std::vector<uint32_t> Longs(const Bytes& value) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 4 <= value.size(); i += 4)
        out.push_back(value[i] | value[i + 1] << 8 | value[i + 2] << 16 |
                      static_cast<uint32_t>(value[i + 3]) << 24);
    return out;
}

TEST_F(GifTest, AnAnimationGivesItsFramesDelaysAndLoopCount) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(Load(ReadFile(Fixture("gif/animated.gif")), &bitmap), Ok);
    UINT dimensions = 0;
    ASSERT_EQ(GdipImageGetFrameDimensionsCount(bitmap, &dimensions), Ok);
    ASSERT_EQ(dimensions, 1u);
    GUID dimension{};
    ASSERT_EQ(GdipImageGetFrameDimensionsList(bitmap, &dimension, 1), Ok);
    EXPECT_TRUE(dimension == FrameDimensionTime);
    const std::vector<Picture> frames = Frames(bitmap, FrameDimensionTime);
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Visible(frames[i]), Visible(Decoded(ReadFile(Fixture(
                                          "gif/animated." + std::to_string(i) + ".expected.png")))))
            << i;
    const Item delays = GetProperty(bitmap, PropertyTagFrameDelay);
    ASSERT_TRUE(delays.found);
    EXPECT_EQ(delays.type, PropertyTagTypeLong);
    EXPECT_EQ(Longs(delays.value), (std::vector<uint32_t>{10, 25, 4}));
    const Item loops = GetProperty(bitmap, PropertyTagLoopCount);
    ASSERT_TRUE(loops.found);
    EXPECT_EQ(loops.value, (Bytes{3, 0}));
    GUID raw{};
    GdipGetImageRawFormat(bitmap, &raw);
    EXPECT_TRUE(raw == ImageFormatGIF);
    GdipDisposeImage(bitmap);
}

TEST_F(GifTest, AStillPictureKeepsItsPaletteAndTransparentIndex) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(Load(ReadFile(Fixture("gif/transparent.gif")), &bitmap), Ok);
    PixelFormat format = 0;
    GdipGetImagePixelFormat(bitmap, &format);
    EXPECT_EQ(format, PixelFormat8bppIndexed);
    INT size = 0;
    ASSERT_EQ(GdipGetImagePaletteSize(bitmap, &size), Ok);
    std::vector<uint64_t> buffer((static_cast<size_t>(size) + 7) / 8);
    auto* palette = reinterpret_cast<ColorPalette*>(buffer.data());
    ASSERT_EQ(GdipGetImagePalette(bitmap, palette, size), Ok);
    ASSERT_GE(palette->Count, 8u);
    const ARGB* entries = palette->Entries;
    EXPECT_EQ(entries[2] >> 24, 0u);
    EXPECT_EQ(entries[1] >> 24, 0xFFu);
    EXPECT_EQ(Visible(Pixels(bitmap)),
              Visible(Decoded(ReadFile(Fixture("gif/transparent.expected.png")))));
    GdipDisposeImage(bitmap);
}

// A picture of n colours, half transparent where asked.
Picture FewColours(UINT width, UINT height, int colours, bool transparent) {
    Picture picture{width, height, {}};
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            const uint32_t i = (x / 3 + y * 7) % colours;
            ARGB c = 0xFF000000u | (i * 53 % 256) << 16 | (i * 101 % 256) << 8 | (i * 29 % 256);
            if (transparent && (x + y) % 5 == 0)
                c = 0;
            picture.pixels.push_back(c);
        }
    return picture;
}

TEST_F(GifTest, EncodedPicturesDecodeAgainHereAndInPillow) {
    struct Case {
        const char* name;
        Picture picture;
        int tolerance;
    };
    const Case cases[] = {
        {"256 colours", FewColours(40, 30, 256, false), 0},
        {"255 colours and transparency", FewColours(40, 30, 255, true), 0},
        {"a smooth gradient of thousands of colours", Gradient(64, 48, false), 20},
    };
    for (const Case& c : cases) {
        GpBitmap* bitmap = MakeBitmap(c.picture);
        const Bytes bytes = Save(bitmap, kGifEncoder, nullptr);
        ASSERT_GT(bytes.size(), 6u) << c.name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a") << c.name;
        const Picture decoded = Visible(Decoded(bytes));
        EXPECT_LE(MaxError(decoded, Visible(c.picture)), c.tolerance) << c.name;
        EXPECT_EQ(MaskedLike(DecodeWithPillow(bytes, ".gif"), decoded), decoded) << c.name;
        GdipDisposeImage(bitmap);
    }
}

TEST_F(GifTest, AnAnimationWrittenFrameByFrameHoldsEveryFrameAndDelay) {
    std::vector<GpBitmap*> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(MakeBitmap(FewColours(20, 10, 10 + 40 * i, i == 1)));
        const uint32_t delay = 5 + 10 * static_cast<uint32_t>(i);
        ASSERT_EQ(SetProperty(frames.back(), PropertyTagFrameDelay, PropertyTagTypeLong,
                              Bytes{static_cast<uint8_t>(delay), 0, 0, 0}),
                  Ok);
    }
    Stream stream;
    Parameters multi, next, flush;
    multi.Add(EncoderSaveFlag, {EncoderValueMultiFrame});
    next.Add(EncoderSaveFlag, {EncoderValueFrameDimensionTime});
    flush.Add(EncoderSaveFlag, {EncoderValueFlush});
    ASSERT_EQ(GdipSaveImageToStream(frames[0], stream.get(), &kGifEncoder, multi.Get()), Ok);
    ASSERT_EQ(GdipSaveAddImage(frames[0], frames[1], next.Get()), Ok);
    ASSERT_EQ(GdipSaveAddImage(frames[0], frames[2], next.Get()), Ok);
    ASSERT_EQ(GdipSaveAdd(frames[0], flush.Get()), Ok);
    // Closed: nothing more can be added.
    EXPECT_EQ(GdipSaveAddImage(frames[0], frames[1], next.Get()), WrongState);

    const Bytes bytes = stream.Contents();
    GpBitmap* loaded = nullptr;
    ASSERT_EQ(Load(bytes, &loaded), Ok);
    const std::vector<Picture> decoded = Frames(loaded, FrameDimensionTime);
    ASSERT_EQ(decoded.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Visible(decoded[i]), Visible(Pixels(frames[i]))) << i;
        EXPECT_EQ(MaskedLike(DecodeWithPillow(bytes, ".gif", i), decoded[i]), Visible(decoded[i]))
            << i;
    }
    EXPECT_EQ(Longs(GetProperty(loaded, PropertyTagFrameDelay).value),
              (std::vector<uint32_t>{5, 15, 25}));
    GdipDisposeImage(loaded);
    for (GpBitmap* frame : frames)
        GdipDisposeImage(frame);
}

Bytes ScreenHeader(uint16_t width, uint16_t height) {
    return Bytes{'G',
                 'I',
                 'F',
                 '8',
                 '9',
                 'a',
                 static_cast<uint8_t>(width),
                 static_cast<uint8_t>(width >> 8),
                 static_cast<uint8_t>(height),
                 static_cast<uint8_t>(height >> 8),
                 0x80,
                 0,
                 0,
                 0,
                 0,
                 0,
                 255,
                 255,
                 255};
}

// An image descriptor of the given size, then LZW data that clears and ends at once.
Bytes Frame(uint16_t width, uint16_t height) {
    return Bytes{0x2C,
                 0,
                 0,
                 0,
                 0,
                 static_cast<uint8_t>(width),
                 static_cast<uint8_t>(width >> 8),
                 static_cast<uint8_t>(height),
                 static_cast<uint8_t>(height >> 8),
                 0,
                 2,
                 1,
                 0x2C,
                 0,
                 0x3B};
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(GifTest, DamagedAndHostileFilesAnswerAStatus) {
    const Bytes good = ReadFile(Fixture("gif/animated.gif"));
    struct Case {
        const char* name;
        Bytes bytes;
        Status expected;
    };
    const Case cases[] = {
        {"signature only", Bytes(good.begin(), good.begin() + 6), InvalidParameter},
        {"screen but no frame", Join(ScreenHeader(4, 4), Bytes{0x3B}), InvalidParameter},
        {"cut inside the first frame", Bytes(good.begin(), good.begin() + 120), InvalidParameter},
        {"a 65535 x 65535 frame from a few bytes", Join(ScreenHeader(4, 4), Frame(65535, 65535)),
         OutOfMemory},
        {"a 65535 x 65535 screen", Join(ScreenHeader(65535, 65535), Frame(2, 2)), OutOfMemory},
        {"a frame of no size", Join(ScreenHeader(4, 4), Frame(0, 3)), InvalidParameter},
        {"an unknown record", Join(ScreenHeader(4, 4), Bytes{0x99, 1, 2, 3}), InvalidParameter},
    };
    for (const Case& c : cases) {
        GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(0x99);
        EXPECT_EQ(Load(c.bytes, &bitmap), c.expected) << c.name;
        EXPECT_EQ(bitmap, nullptr) << c.name;
    }
    // A frame whose data ends before its pixels do is damage.
    GpBitmap* partial = nullptr;
    EXPECT_EQ(Load(Join(ScreenHeader(2, 2), Frame(2, 2)), &partial), InvalidParameter);

    uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const char* name : {"gif/animated.gif", "gif/transparent.gif"}) {
        const Bytes original = ReadFile(Fixture(name));
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = original;
            for (int flips = 1 + next() % 4; flips > 0; --flips)
                damaged[6 + next() % (damaged.size() - 6)] ^= static_cast<uint8_t>(1 + next());
            if (round % 4 == 0)
                damaged.resize(6 + next() % (damaged.size() - 6));
            GpBitmap* bitmap = nullptr;
            if (Load(damaged, &bitmap) == Ok) {
                for (const Picture& frame : Frames(bitmap))
                    EXPECT_FALSE(frame.pixels.empty());
                GdipDisposeImage(bitmap);
            } else {
                EXPECT_EQ(bitmap, nullptr);
            }
        }
    }
}

}  // namespace
