#include "gdiplus/Image.h"

#include <cstring>

#include "gdiplus/GuidText.h"

namespace charart {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The units of a UTF-16LE byte buffer up to its first NUL unit, always NUL-terminated, so a
// buffer without a terminator is never read past its end.
std::u16string WideName(const std::vector<uint8_t>& bytes) {
    std::u16string name;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0)
            break;
        name += unit;
    }
    return name;
}

std::u16string WideName(std::string_view text) {
    return WideName(TextToWide(text));
}

}  // namespace

void Image::SetNativeHandle(uint32_t h) {
    nativeImage = h;
    SetNativeBitmap(h);
}

void Image::SetNativeBitmap(uint32_t h) {
    nativeBitmap = h;
}

bool Image::Dispose() {
    if (nativeBitmap == 0)
        return false;
    loadStream.Close();
    const Status status = GdipDisposeImage(Native<GpImage>(nativeBitmap));
    SetHandle(0);
    return Succeeded(status);
}

bool Image::LoadFromFile(std::string_view fileName, bool useEmbeddedColorManagement) {
    return LoadFromFileW(TextToWide(fileName), useEmbeddedColorManagement);
}

bool Image::LoadFromFileW(const std::vector<uint8_t>& fileName, bool useEmbeddedColorManagement) {
    const std::u16string name = WideName(fileName);
    GpBitmap* out = Native<GpBitmap>(nativeBitmap);
    const Status status = useEmbeddedColorManagement
                              ? GdipCreateBitmapFromFileICM(name.c_str(), &out)
                              : GdipCreateBitmapFromFile(name.c_str(), &out);
    SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Image::LoadFromBytes(ByteSpan data, bool useEmbeddedColorManagement) {
    IStream* stream = loadStream.Create(data);
    GpBitmap* out = Native<GpBitmap>(nativeBitmap);
    const Status status = useEmbeddedColorManagement ? GdipCreateBitmapFromStreamICM(stream, &out)
                                                     : GdipCreateBitmapFromStream(stream, &out);
    SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Image::SaveToFile(std::string_view fileName, std::optional<std::string_view> format,
                       const EncoderParameterSet* parameters) {
    return SaveToFileName(WideName(fileName), format, parameters);
}

bool Image::SaveToFileW(const std::vector<uint8_t>& fileName,
                        std::optional<std::string_view> format,
                        const EncoderParameterSet* parameters) {
    return SaveToFileName(WideName(fileName), format, parameters);
}

bool Image::SaveToFileName(const std::u16string& fileName, std::optional<std::string_view> format,
                           const EncoderParameterSet* parameters) {
    const Status before = g_lastStatus;
    const std::string clsidText = GetEncoderClsid(format.value_or(kBmpFormat));
    g_lastStatus = before;
    if (clsidText.empty())
        return false;
    EncoderParameterBlock block;
    if (parameters && !block.Build(*parameters))
        return Succeeded(InvalidParameter);
    const GuidBytes clsidBytes = TextToGuid(clsidText);
    CLSID clsid;
    std::memcpy(&clsid, clsidBytes.data(), sizeof(clsid));
    return Succeeded(GdipSaveImageToFile(Native<GpImage>(nativeImage), fileName.c_str(), &clsid,
                                         parameters ? block.Get() : nullptr));
}

std::vector<uint8_t> Image::SaveToBytes(std::optional<std::string_view> format,
                                        const EncoderParameterSet* parameters) {
    MemoryStream stream;
    const std::string rawFormat = format ? std::string() : GetRawFormat();
    const Status before = g_lastStatus;
    const std::string clsidText = GetEncoderClsid(format ? *format : rawFormat);
    g_lastStatus = before;
    if (clsidText.empty())
        return {};
    EncoderParameterBlock block;
    if (parameters && !block.Build(*parameters)) {
        g_lastStatus = InvalidParameter;
        return {};
    }
    stream.Create(ByteSpan());
    const GuidBytes clsidBytes = TextToGuid(clsidText);
    CLSID clsid;
    std::memcpy(&clsid, clsidBytes.data(), sizeof(clsid));
    g_lastStatus = GdipSaveImageToStream(Native<GpImage>(nativeImage), stream.GetStream(), &clsid,
                                         parameters ? block.Get() : nullptr);
    return stream.ToBytes();
}

int32_t Image::GetType() {
    ImageType type = ImageTypeUnknown;
    Succeeded(GdipGetImageType(Native<GpImage>(nativeImage), &type));
    return type;
}

int32_t Image::GetWidth() {
    UINT width = 0;
    Succeeded(GdipGetImageWidth(Native<GpImage>(nativeImage), &width));
    return static_cast<int32_t>(width);
}

int32_t Image::GetHeight() {
    UINT height = 0;
    Succeeded(GdipGetImageHeight(Native<GpImage>(nativeImage), &height));
    return static_cast<int32_t>(height);
}

std::string Image::GetRawFormat() {
    GUID format{};
    Succeeded(GdipGetImageRawFormat(Native<GpImage>(nativeImage), &format));
    return GuidToText(format);
}

int32_t Image::GetPixelFormat() {
    PixelFormat format = 0;
    Succeeded(GdipGetImagePixelFormat(Native<GpImage>(nativeImage), &format));
    return format;
}

bool Image::CreateFromScan0(int32_t width, int32_t height, int32_t stride, int32_t format,
                            std::optional<void*> scan0) {
    GpBitmap* out = Native<GpBitmap>(nativeBitmap);
    const Status status = GdipCreateBitmapFromScan0(
        width, height, stride, format, static_cast<BYTE*>(scan0.value_or(nullptr)), &out);
    SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Image::CreateBitmap(int32_t width, int32_t height, std::optional<int32_t> format) {
    return CreateFromScan0(width, height, 0, format.value_or(PixelFormat32bppARGB));
}

bool Image::CloneBitmapArea(const Gdiplus::RectF& rect, int32_t format, Image& target) {
    GpBitmap* out = nullptr;
    const Status status = GdipCloneBitmapArea(rect.X, rect.Y, rect.Width, rect.Height, format,
                                              Native<GpBitmap>(nativeBitmap), &out);
    target.SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Image::CloneBitmapAreaI(const Gdiplus::Rect& rect, int32_t format, Image& target) {
    GpBitmap* out = nullptr;
    const Status status = GdipCloneBitmapAreaI(rect.X, rect.Y, rect.Width, rect.Height, format,
                                               Native<GpBitmap>(nativeBitmap), &out);
    target.SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Image::LockBits(const Gdiplus::Rect& rect, int32_t flags, int32_t format,
                     BitmapData& lockedData) {
    return Succeeded(GdipBitmapLockBits(Native<GpBitmap>(nativeBitmap), &rect,
                                        static_cast<UINT>(flags), format, &lockedData));
}

bool Image::UnlockBits(BitmapData& lockedData) {
    return Succeeded(GdipBitmapUnlockBits(Native<GpBitmap>(nativeBitmap), &lockedData));
}

uint32_t Image::GetPixel(int32_t x, int32_t y) {
    ARGB color = 0;
    Succeeded(GdipBitmapGetPixel(Native<GpBitmap>(nativeBitmap), x, y, &color));
    return color;
}

bool Image::SetPixel(int32_t x, int32_t y, uint32_t color) {
    return Succeeded(GdipBitmapSetPixel(Native<GpBitmap>(nativeBitmap), x, y, color));
}

}  // namespace charart
