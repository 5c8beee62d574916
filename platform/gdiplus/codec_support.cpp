#include "platform/gdiplus/codec_support_p.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

std::atomic<uint64_t> g_decodeLimit{Bitmap::kMaxPixelBytes};

}  // namespace

uint64_t DecodeLimit() {
    return g_decodeLimit.load(std::memory_order_relaxed);
}

void SetDecodeLimit(uint64_t bytes) {
    g_decodeLimit.store(std::min<uint64_t>(bytes, Bitmap::kMaxPixelBytes),
                        std::memory_order_relaxed);
}

bool FitsDecodeLimit(uint64_t width, uint64_t height, uint64_t alreadyUsed) {
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    const uint64_t limit = DecodeLimit();
    const uint64_t bytes = width * height * 4;
    return bytes <= limit && alreadyUsed <= limit - bytes;
}

Status ReadRest(IStream* stream, std::vector<BYTE>& out) {
    out.clear();
    STATSTG stat{};
    ULARGE_INTEGER position{};
    LARGE_INTEGER zero{};
    if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
        SUCCEEDED(stream->Seek(zero, STREAM_SEEK_CUR, &position)) &&
        stat.cbSize.QuadPart > position.QuadPart) {
        const uint64_t left = stat.cbSize.QuadPart - position.QuadPart;
        if (left > Bitmap::kMaxPixelBytes)
            return OutOfMemory;
        out.reserve(static_cast<size_t>(left));
    }
    BYTE buffer[64 * 1024];
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(buffer, sizeof(buffer), &read);
        if (FAILED(hr))
            return InvalidParameter;
        if (read == 0)
            return Ok;
        if (out.size() + read > Bitmap::kMaxPixelBytes)
            return OutOfMemory;
        out.insert(out.end(), buffer, buffer + read);
    }
}

Status WriteAll(IStream* stream, const void* data, size_t length) {
    const auto* bytes = static_cast<const BYTE*>(data);
    while (length > 0) {
        const ULONG offered = static_cast<ULONG>(std::min<size_t>(length, 1u << 30));
        ULONG written = 0;
        if (FAILED(stream->Write(bytes, offered, &written)) || written == 0)
            return Win32Error;
        bytes += written;
        length -= written;
    }
    return Ok;
}

Status BitmapBuilder::Start(UINT width, UINT height, PixelFormat native,
                            std::vector<ARGB> palette) {
    if (!FitsDecodeLimit(width, height))
        return OutOfMemory;
    width_ = width;
    height_ = height;
    palette_ = std::move(palette);
    // Every index a row can hold stands for some colour.
    if (palette_.size() < 256)
        palette_.resize(256, 0xFF000000);
    // Indexed bitmaps need a palette of their own, which bitmaps cannot carry yet: indexed
    // pictures are expanded to ARGB until they can.
    Status status =
        (native & PixelFormatIndexed)
            ? NotImplemented
            : Bitmap::Create(static_cast<INT>(width), static_cast<INT>(height), native, bitmap_);
    if (status == NotImplemented)
        status = Bitmap::Create(static_cast<INT>(width), static_cast<INT>(height),
                                PixelFormat32bppARGB, bitmap_);
    if (status != Ok)
        return status;
    indexed_ = (bitmap_->Format() & PixelFormatIndexed) != 0;
    scratch_.resize(width);
    return Ok;
}

void BitmapBuilder::SetIndexRow(UINT y, const uint8_t* indexes) {
    for (UINT x = 0; x < width_; ++x)
        scratch_[x] = palette_[indexes[x]];
    SetArgbRow(y, scratch_.data());
}

void BitmapBuilder::SetArgbRow(UINT y, const uint32_t* argb) {
    bitmap_->Codec().fromArgb(argb, static_cast<int>(width_), bitmap_->Row(y), 0,
                              &bitmap_->CurrentPalette());
}

void BitmapBuilder::GetArgbRow(UINT y, uint32_t* argb) const {
    bitmap_->Codec().toArgb(bitmap_->Row(y), 0, static_cast<int>(width_), argb,
                            &bitmap_->CurrentPalette());
}

std::unique_ptr<Bitmap> BitmapBuilder::Finish(const GUID& rawFormat) {
    bitmap_->SetRawFormat(rawFormat);
    return std::move(bitmap_);
}

ArgbRows::ArgbRows(const Bitmap& bitmap) : bitmap_(bitmap), row_(bitmap.Width()) {}

const uint32_t* ArgbRows::Row(UINT y) {
    bitmap_.Codec().toArgb(bitmap_.Row(y), 0, static_cast<int>(bitmap_.Width()), row_.data(),
                           &bitmap_.CurrentPalette());
    return row_.data();
}

bool FindLongParameter(const EncoderParameters* parameters, const GUID& guid, ULONG* value) {
    if (!parameters)
        return false;
    for (UINT i = 0; i < parameters->Count; ++i) {
        const EncoderParameter& parameter = parameters->Parameter[i];
        if (parameter.Guid == guid && parameter.NumberOfValues >= 1 && parameter.Value &&
            parameter.Type == EncoderParameterValueTypeLong) {
            std::memcpy(value, parameter.Value, sizeof(ULONG));
            return true;
        }
    }
    return false;
}

}  // namespace charart::gdiplus
