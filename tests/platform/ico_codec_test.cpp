// ICO decoding: files that ImageMagick (DIB pictures with alpha) and Pillow (PNG pictures)
// wrote, a DIB with an AND mask built here, and damaged directories.
#include "tests/platform/codec_test_support.h"

namespace {

using namespace codec_test;

class IcoTest : public CodecTest {};

TEST_F(IcoTest, TheLargestPictureDecodesToItsPixels) {
    for (const char* name : {"dib", "png"}) {
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(Load(ReadFile(Fixture(std::string("ico/") + name + ".ico")), &bitmap), Ok)
            << name;
        EXPECT_EQ(Visible(Pixels(bitmap)),
                  Visible(Decoded(ReadFile(Fixture(std::string("ico/") + name + ".expected.png")))))
            << name;
        GUID raw{};
        GdipGetImageRawFormat(bitmap, &raw);
        EXPECT_TRUE(raw == ImageFormatIcon) << name;
        GdipDisposeImage(bitmap);
    }
}

void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

// One 4 x 2 picture of 24 bits whose AND mask makes its left column transparent.
Bytes MaskedIcon() {
    Bytes dib;
    Put32(dib, 40);
    Put32(dib, 4);
    Put32(dib, 4);  // colour rows and mask rows
    Put16(dib, 1);
    Put16(dib, 24);
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x)
            dib.insert(dib.end(),
                       {static_cast<uint8_t>(x * 60), static_cast<uint8_t>(row * 200), 0x40});
    for (int row = 0; row < 2; ++row)
        Put32(dib, 0x80);  // the first pixel of each row
    Bytes file{0, 0, 1, 0, 1, 0, 4, 2, 0, 0, 1, 0, 24, 0};
    Put32(file, static_cast<uint32_t>(dib.size()));
    Put32(file, 22);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

TEST_F(IcoTest, TheAndMaskMakesPixelsTransparent) {
    const Picture picture = Decoded(MaskedIcon());
    ASSERT_EQ(picture.width, 4u);
    ASSERT_EQ(picture.height, 2u);
    // Bottom row first in the file: the top row is row 1, green 200.
    EXPECT_EQ(picture.pixels, (std::vector<ARGB>{0, 0xFF40C83C, 0xFF40C878, 0xFF40C8B4, 0,
                                                 0xFF40003C, 0xFF400078, 0xFF4000B4}));
}

TEST_F(IcoTest, DamagedDirectoriesAnswerAStatus) {
    const Bytes good = MaskedIcon();
    auto patched = [&](size_t offset, uint32_t value) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"directory only", Bytes(good.begin(), good.begin() + 6)},
        {"no pictures", Bytes{0, 0, 1, 0, 0, 0}},
        {"picture beyond the file", patched(18, 0x7FFFFFF0)},
        {"picture longer than the file", patched(14, 0x7FFFFFF0)},
        {"colour rows cut short", Bytes(good.begin(), good.begin() + 70)},
        {"a DIB header of 3 bytes", patched(14, 3)},
    };
    for (const Case& c : cases) {
        GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(0x99);
        EXPECT_EQ(Load(c.bytes, &bitmap), InvalidParameter) << c.name;
        EXPECT_EQ(bitmap, nullptr) << c.name;
    }
}

}  // namespace
