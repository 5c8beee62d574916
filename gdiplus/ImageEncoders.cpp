#include "gdiplus/ImageEncoders.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "gdiplus/GdipObject.h"
#include "gdiplus/GuidText.h"

namespace charart {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {}  // namespace

size_t EncoderValueWidth(int32_t type) {
    switch (type) {
        case EncoderParameterValueTypeByte:
        case EncoderParameterValueTypeASCII:
        case EncoderParameterValueTypeUndefined:
            return 1;
        case EncoderParameterValueTypeShort:
            return 2;
        case EncoderParameterValueTypeLong:
            return 4;
        case EncoderParameterValueTypeRational:
        case EncoderParameterValueTypeLongRange:
            return 8;
        case EncoderParameterValueTypeRationalRange:
            return 16;
        default:
            return 0;
    }
}

namespace {

std::vector<uint8_t> CopyOf(const BYTE* bytes, size_t length) {
    if (!bytes)
        return std::vector<uint8_t>(length, 0);
    return std::vector<uint8_t>(bytes, bytes + length);
}

// The encoders' records as GDI+ lists them, in a buffer that holds their strings too; empty when
// the listing failed or came back shorter than its records. count is what GDI+ said there are,
// sized whether it said so at all.
std::vector<uint64_t> ListEncoders(UINT& count, bool& sized) {
    UINT size = 0;
    count = 0;
    g_lastStatus = GdipGetImageEncodersSize(&count, &size);
    sized = g_lastStatus == Ok;
    if (!sized)
        return {};
    std::vector<uint64_t> buffer((static_cast<size_t>(size) + 7) / 8, 0);
    g_lastStatus =
        GdipGetImageEncoders(count, size, reinterpret_cast<ImageCodecInfo*>(buffer.data()));
    if (g_lastStatus != Ok || static_cast<size_t>(size) < count * sizeof(ImageCodecInfo))
        return {};
    return buffer;
}

}  // namespace

int32_t GetImageEncoders(std::vector<EncoderInfo>& encoders) {
    UINT count = 0;
    bool sized = false;
    const std::vector<uint64_t> buffer = ListEncoders(count, sized);
    if (!sized)
        return 0;
    encoders.assign(count, EncoderInfo{});
    if (buffer.empty())
        return static_cast<int32_t>(count);
    const auto* infos = reinterpret_cast<const ImageCodecInfo*>(buffer.data());
    for (UINT i = 0; i < count; ++i) {
        const ImageCodecInfo& info = infos[i];
        EncoderInfo& encoder = encoders[i];
        encoder.Clsid = GuidToText(info.Clsid);
        encoder.FormatID = GuidToText(info.FormatID);
        encoder.CodecName = WideToText(info.CodecName);
        encoder.DllName = WideToText(info.DllName);
        encoder.FormatDescription = WideToText(info.FormatDescription);
        encoder.FilenameExtension = WideToText(info.FilenameExtension);
        encoder.MimeType = WideToText(info.MimeType);
        encoder.Flags = static_cast<int32_t>(info.Flags);
        encoder.Version = static_cast<int32_t>(info.Version);
        encoder.SigCount = static_cast<int32_t>(info.SigCount);
        encoder.SigSize = static_cast<int32_t>(info.SigSize);
        const size_t sigBytes = static_cast<size_t>(info.SigCount) * info.SigSize;
        encoder.SigPattern = CopyOf(info.SigPattern, sigBytes);
        encoder.SigMask = CopyOf(info.SigMask, sigBytes);
    }
    return static_cast<int32_t>(count);
}

std::string GetEncoderClsid(std::string_view format) {
    // Every save asks this, and the encoders are the same all the process long: the last answer
    // is kept, and given again while GDI+ lists encoders of the same count and size (which also
    // tells that a session is open, as listing them does).
    struct Answer {
        std::string format;
        UINT count = 0;
        UINT size = 0;
        std::string clsid;
    };
    thread_local Answer last;
    UINT count = 0, size = 0;
    g_lastStatus = GdipGetImageEncodersSize(&count, &size);
    if (g_lastStatus != Ok)
        return {};
    if (!last.clsid.empty() && last.format == format && last.count == count && last.size == size)
        return last.clsid;
    // A format text names an encoder only when it is the very text of the encoder's format GUID,
    // so it is read as a GUID once and compared as one, rather than each encoder's format being
    // made text.
    bool sized = false;
    const std::vector<uint64_t> buffer = ListEncoders(count, sized);
    const GuidBytes wanted = TextToGuid(format);
    if (GuidToText(wanted) != format)
        return {};
    const auto* infos = reinterpret_cast<const ImageCodecInfo*>(buffer.data());
    for (UINT i = 0; !buffer.empty() && i < count; ++i)
        if (std::memcmp(&infos[i].FormatID, wanted.data(), wanted.size()) == 0) {
            last = Answer{std::string(format), count, size, GuidToText(infos[i].Clsid)};
            return last.clsid;
        }
    return {};
}

bool EncoderParameterBlock::Build(const EncoderParameterSet& set) {
    if (set.Count < 0 || static_cast<size_t>(set.Count) > set.Parameters.size())
        return false;
    const size_t count = static_cast<size_t>(set.Count);
    storage_.assign(
        (offsetof(EncoderParameters, Parameter) + count * sizeof(EncoderParameter) + 7) / 8, 0);
    auto* block = reinterpret_cast<EncoderParameters*>(storage_.data());
    block->Count = static_cast<UINT>(count);
    // The record declares one entry and is followed by the rest.
    EncoderParameter* parameters = block->Parameter;
    for (size_t i = 0; i < count; ++i) {
        const EncoderParameterEntry& entry = set.Parameters[i];
        const size_t width = EncoderValueWidth(entry.Type);
        if (entry.NumberOfValues < 0 ||
            (width != 0 && entry.Value.size() / width < static_cast<size_t>(entry.NumberOfValues)))
            return false;
        EncoderParameter& parameter = parameters[i];
        const GuidBytes guid = TextToGuid(entry.Guid);
        std::memcpy(&parameter.Guid, guid.data(), guid.size());
        parameter.NumberOfValues = static_cast<ULONG>(entry.NumberOfValues);
        parameter.Type = static_cast<ULONG>(entry.Type);
        parameter.Value = entry.Value.empty() ? nullptr : const_cast<uint8_t*>(entry.Value.data());
    }
    return true;
}

}  // namespace charart
