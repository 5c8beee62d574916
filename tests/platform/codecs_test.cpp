// The encoder and decoder lists and the encoder parameter lists, against the published values.
#include <map>

#include "tests/platform/codec_test_support.h"

namespace {

using namespace codec_test;

struct Published {
    CLSID clsid;
    GUID format;
    std::u16string name, description, extensions, mime;
    bool encodes;
    Bytes signatures;  // every pattern, one after another
    uint32_t sigCount, sigSize;
};

const Published kPublished[] = {
    {kBmpEncoder,
     ImageFormatBMP,
     u"Built-in BMP Codec",
     u"BMP",
     u"*.BMP;*.DIB;*.RLE",
     u"image/bmp",
     true,
     {'B', 'M'},
     1,
     2},
    {kJpegEncoder,
     ImageFormatJPEG,
     u"Built-in JPEG Codec",
     u"JPEG",
     u"*.JPG;*.JPEG;*.JPE;*.JFIF",
     u"image/jpeg",
     true,
     {0xFF, 0xD8},
     1,
     2},
    {kGifEncoder,
     ImageFormatGIF,
     u"Built-in GIF Codec",
     u"GIF",
     u"*.GIF",
     u"image/gif",
     true,
     {'G', 'I', 'F', '8', '9', 'a', 'G', 'I', 'F', '8', '7', 'a'},
     2,
     6},
    {kTiffEncoder,
     ImageFormatTIFF,
     u"Built-in TIFF Codec",
     u"TIFF",
     u"*.TIF;*.TIFF",
     u"image/tiff",
     true,
     {'I', 'I', 'M', 'M'},
     2,
     2},
    {kPngEncoder,
     ImageFormatPNG,
     u"Built-in PNG Codec",
     u"PNG",
     u"*.PNG",
     u"image/png",
     true,
     {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
     1,
     8},
    {Encoder(7),
     ImageFormatIcon,
     u"Built-in ICO Codec",
     u"ICO",
     u"*.ICO",
     u"image/x-icon",
     false,
     {0, 0, 1, 0},
     1,
     4},
};

class CodecListTest : public CodecTest {};

TEST_F(CodecListTest, TheListsHoldThePublishedCodecsInOrder) {
    for (bool encoders : {true, false}) {
        UINT count = 0, size = 0;
        ASSERT_EQ(encoders ? GdipGetImageEncodersSize(&count, &size)
                           : GdipGetImageDecodersSize(&count, &size),
                  Ok);
        std::vector<uint64_t> storage((size + 7) / 8);
        auto* infos = reinterpret_cast<ImageCodecInfo*>(storage.data());
        ASSERT_EQ(encoders ? GdipGetImageEncoders(count, size, infos)
                           : GdipGetImageDecoders(count, size, infos),
                  Ok);
        UINT i = 0;
        for (const Published& p : kPublished) {
            if (encoders && !p.encodes)
                continue;
            ASSERT_LT(i, count);
            const ImageCodecInfo& info = infos[i++];
            SCOPED_TRACE(std::string(p.mime.begin(), p.mime.end()));
            EXPECT_TRUE(info.Clsid == p.clsid);
            EXPECT_TRUE(info.FormatID == p.format);
            EXPECT_EQ(std::u16string(info.CodecName), p.name);
            EXPECT_EQ(std::u16string(info.FormatDescription), p.description);
            EXPECT_EQ(std::u16string(info.FilenameExtension), p.extensions);
            EXPECT_EQ(std::u16string(info.MimeType), p.mime);
            EXPECT_EQ(info.Flags, p.encodes ? 0x10007u : 0x10006u);
            EXPECT_EQ(info.SigCount, p.sigCount);
            EXPECT_EQ(info.SigSize, p.sigSize);
            EXPECT_EQ(Bytes(info.SigPattern, info.SigPattern + p.signatures.size()), p.signatures);
        }
        EXPECT_EQ(i, count);
    }
}

TEST_F(CodecListTest, EncodersDescribeTheParametersTheyTake) {
    GpBitmap* bitmap = MakeBitmap(Gradient(4, 4, false));
    struct Expected {
        CLSID encoder;
        // guid → type and values
        std::map<std::string, std::pair<ULONG, std::vector<ULONG>>> parameters;
    };
    auto key = [](const GUID& g) { return std::string(reinterpret_cast<const char*>(&g), 16); };
    const Expected cases[] = {
        {kJpegEncoder,
         {{key(EncoderTransformation), {EncoderParameterValueTypeLong, {13, 14, 15, 16, 17}}},
          {key(EncoderQuality), {EncoderParameterValueTypeLongRange, {0, 100}}}}},
        {kTiffEncoder,
         {{key(EncoderCompression), {EncoderParameterValueTypeLong, {2, 3, 5, 4, 6}}},
          {key(EncoderColorDepth), {EncoderParameterValueTypeLong, {1, 4, 8, 24, 32}}},
          {key(EncoderSaveFlag), {EncoderParameterValueTypeLong, {18}}}}},
        {kGifEncoder, {{key(EncoderSaveFlag), {EncoderParameterValueTypeLong, {18}}}}},
    };
    for (const Expected& c : cases) {
        UINT size = 0;
        ASSERT_EQ(GdipGetEncoderParameterListSize(bitmap, &c.encoder, &size), Ok);
        std::vector<uint64_t> storage(size / 8 + 1);
        auto* list = reinterpret_cast<EncoderParameters*>(storage.data());
        EXPECT_EQ(GdipGetEncoderParameterList(bitmap, &c.encoder, size - 1, list),
                  InvalidParameter);
        ASSERT_EQ(GdipGetEncoderParameterList(bitmap, &c.encoder, size, list), Ok);
        ASSERT_EQ(list->Count, c.parameters.size());
        const auto* first = reinterpret_cast<const uint8_t*>(list);
        for (UINT i = 0; i < list->Count; ++i) {
            const EncoderParameter& p = list->Parameter[i];
            const auto found = c.parameters.find(key(p.Guid));
            ASSERT_NE(found, c.parameters.end());
            EXPECT_EQ(p.Type, found->second.first);
            const size_t values = found->second.second.size();
            EXPECT_EQ(p.NumberOfValues,
                      p.Type == EncoderParameterValueTypeLongRange ? values / 2 : values);
            const auto* v = static_cast<const ULONG*>(p.Value);
            EXPECT_EQ(std::vector<ULONG>(v, v + values), found->second.second);
            // Values lie inside the caller's buffer.
            EXPECT_GE(reinterpret_cast<const uint8_t*>(v), first);
            EXPECT_LE(reinterpret_cast<const uint8_t*>(v + values), first + size);
        }
    }
    UINT size = 0;
    EXPECT_EQ(GdipGetEncoderParameterListSize(bitmap, &kBmpEncoder, &size), NotImplemented);
    const CLSID unknown = Encoder(0x99);
    EXPECT_EQ(GdipGetEncoderParameterListSize(bitmap, &unknown, &size), UnknownImageFormat);
    EXPECT_EQ(GdipGetEncoderParameterListSize(bitmap, nullptr, &size), InvalidParameter);
    EXPECT_EQ(GdipGetEncoderParameterListSize(nullptr, &kJpegEncoder, &size), InvalidParameter);
    GdipDisposeImage(bitmap);
}

}  // namespace
