#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/gdiplus/codecs_p.h"
#include "platform/gdiplus/gdiplus_flat_image.h"
#include "platform/gdiplus/image_p.h"

using namespace Gdiplus;

namespace charart::gdiplus {

extern const Codec kBmpCodec;
extern const Codec kJpegCodec;
extern const Codec kGifCodec;
extern const Codec kTiffCodec;
extern const Codec kPngCodec;
extern const Codec kIcoCodec;

namespace {

// In the order the codec lists give them.
const Codec* const kCodecs[] = {&kBmpCodec,  &kJpegCodec, &kGifCodec,
                                &kTiffCodec, &kPngCodec,  &kIcoCodec};

bool Matches(const Codec& codec, std::span<const BYTE> header) {
    for (DWORD s = 0; s < codec.sigCount; ++s) {
        const BYTE* pattern = codec.sigPattern + s * codec.sigSize;
        const BYTE* mask = codec.sigMask + s * codec.sigSize;
        if (header.size() < codec.sigSize)
            continue;
        bool equal = true;
        for (DWORD i = 0; i < codec.sigSize && equal; ++i)
            equal = (header[i] & mask[i]) == (pattern[i] & mask[i]);
        if (equal)
            return true;
    }
    return false;
}

size_t TextBytes(const WCHAR* text) {
    size_t units = 0;
    while (text[units])
        ++units;
    return (units + 1) * sizeof(WCHAR);
}

enum class Role { Encoder, Decoder };

bool Plays(const Codec& codec, Role role) {
    return role == Role::Encoder ? codec.encode != nullptr : codec.decode != nullptr;
}

DWORD FlagsOf(const Codec& codec) {
    DWORD flags = ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
    if (codec.encode)
        flags |= ImageCodecFlagsEncoder;
    if (codec.decode)
        flags |= ImageCodecFlagsDecoder;
    return flags;
}

// The records, then their strings, then their signatures, all in one block as GDI+ returns it.
void ListSize(Role role, UINT* count, UINT* size) {
    size_t records = 0, bytes = 0;
    for (const Codec* codec : kCodecs) {
        if (!Plays(*codec, role))
            continue;
        ++records;
        bytes += sizeof(ImageCodecInfo) + TextBytes(codec->codecName) +
                 TextBytes(codec->formatDescription) + TextBytes(codec->filenameExtension) +
                 TextBytes(codec->mimeType) + 2 * codec->sigCount * codec->sigSize;
    }
    *count = static_cast<UINT>(records);
    *size = static_cast<UINT>(bytes);
}

Status ListSizeCall(Role role, UINT* count, UINT* size) {
    if (!IsStarted())
        return GdiplusNotInitialized;
    if (!count || !size)
        return InvalidParameter;
    ListSize(role, count, size);
    return Ok;
}

Status FillList(Role role, UINT count, UINT size, ImageCodecInfo* infos) {
    if (!IsStarted())
        return GdiplusNotInitialized;
    if (!infos)
        return InvalidParameter;
    UINT wantCount = 0, wantSize = 0;
    ListSize(role, &wantCount, &wantSize);
    if (count != wantCount || size < wantSize)
        return InvalidParameter;
    auto* cursor = reinterpret_cast<BYTE*>(infos + count);
    auto copyText = [&](const WCHAR* text) {
        const size_t bytes = TextBytes(text);
        std::memcpy(cursor, text, bytes);
        const auto* copy = reinterpret_cast<const WCHAR*>(cursor);
        cursor += bytes;
        return copy;
    };
    auto copyBytes = [&](const BYTE* bytes, size_t length) {
        std::memcpy(cursor, bytes, length);
        const BYTE* copy = cursor;
        cursor += length;
        return copy;
    };
    ImageCodecInfo* info = infos;
    for (const Codec* codec : kCodecs) {
        if (!Plays(*codec, role))
            continue;
        *info = ImageCodecInfo{};
        info->Clsid = codec->clsid;
        info->FormatID = codec->formatId;
        info->CodecName = copyText(codec->codecName);
        info->DllName = nullptr;
        info->FormatDescription = copyText(codec->formatDescription);
        info->FilenameExtension = copyText(codec->filenameExtension);
        info->MimeType = copyText(codec->mimeType);
        info->Flags = FlagsOf(*codec);
        info->Version = codec->version;
        info->SigCount = codec->sigCount;
        info->SigSize = codec->sigSize;
        const size_t sigBytes = static_cast<size_t>(codec->sigCount) * codec->sigSize;
        info->SigPattern = copyBytes(codec->sigPattern, sigBytes);
        info->SigMask = copyBytes(codec->sigMask, sigBytes);
        ++info;
    }
    return Ok;
}

// Values a parameter describes: a range is one value of two numbers.
ULONG NumberOfValues(const EncoderParameterDescription& d) {
    const size_t n = d.values.size();
    return static_cast<ULONG>(d.type == EncoderParameterValueTypeLongRange ? n / 2 : n);
}

// The records, then every parameter's values, in one block as GDI+ returns it.
size_t ParameterListSize(const Codec& codec) {
    size_t bytes =
        offsetof(EncoderParameters, Parameter) + codec.parameters.size() * sizeof(EncoderParameter);
    for (const EncoderParameterDescription& d : codec.parameters)
        bytes += d.values.size() * sizeof(ULONG);
    return bytes;
}

// The encoder whose parameters are asked for: UnknownImageFormat when there is none,
// NotImplemented when it takes no parameters.
Status ParameterEncoder(const CLSID* clsid, const Codec** codec) {
    if (!clsid)
        return InvalidParameter;
    *codec = FindEncoder(*clsid);
    if (!*codec)
        return UnknownImageFormat;
    return (*codec)->parameters.empty() ? NotImplemented : Ok;
}

}  // namespace

std::span<const Codec* const> Codecs() {
    return kCodecs;
}

const Codec* FindEncoder(const CLSID& clsid) {
    for (const Codec* codec : kCodecs)
        if (codec->encode && codec->clsid == clsid)
            return codec;
    return nullptr;
}

const Codec* FindDecoder(std::span<const BYTE> header) {
    for (const Codec* codec : kCodecs)
        if (codec->decode && Matches(*codec, header))
            return codec;
    return nullptr;
}

size_t LongestSignature() {
    size_t longest = 0;
    for (const Codec* codec : kCodecs)
        longest = std::max<size_t>(longest, codec->sigSize);
    return longest;
}

}  // namespace charart::gdiplus

using namespace charart::gdiplus;

namespace Gdiplus::DllExports {

GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size) {
    return ListSizeCall(Role::Encoder, numEncoders, size);
}

GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
    return FillList(Role::Encoder, numEncoders, size, encoders);
}

GpStatus GdipGetImageDecodersSize(UINT* numDecoders, UINT* size) {
    return ListSizeCall(Role::Decoder, numDecoders, size);
}

GpStatus GdipGetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders) {
    return FillList(Role::Decoder, numDecoders, size, decoders);
}

GpStatus GdipGetEncoderParameterListSize(GpImage* image, const CLSID* clsidEncoder, UINT* size) {
    return WithObject<charart::gdiplus::Image>(image, [&](charart::gdiplus::Image&) -> Status {
        const Codec* codec = nullptr;
        if (!size)
            return InvalidParameter;
        if (const Status status = ParameterEncoder(clsidEncoder, &codec); status != Ok)
            return status;
        *size = static_cast<UINT>(ParameterListSize(*codec));
        return Ok;
    });
}

GpStatus GdipGetEncoderParameterList(GpImage* image, const CLSID* clsidEncoder, UINT size,
                                     EncoderParameters* buffer) {
    return WithObject<charart::gdiplus::Image>(image, [&](charart::gdiplus::Image&) -> Status {
        const Codec* codec = nullptr;
        if (!buffer)
            return InvalidParameter;
        if (const Status status = ParameterEncoder(clsidEncoder, &codec); status != Ok)
            return status;
        if (size < ParameterListSize(*codec))
            return InvalidParameter;
        buffer->Count = static_cast<UINT>(codec->parameters.size());
        EncoderParameter* records = buffer->Parameter;
        auto* values = reinterpret_cast<ULONG*>(records + codec->parameters.size());
        for (const EncoderParameterDescription& d : codec->parameters) {
            records->Guid = d.guid;
            records->Type = d.type;
            records->NumberOfValues = NumberOfValues(d);
            records->Value = values;
            std::copy(d.values.begin(), d.values.end(), values);
            values += d.values.size();
            ++records;
        }
        return Ok;
    });
}

}  // namespace Gdiplus::DllExports
