#include "gdiplus/FontFamily.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace charart {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// GBK text, up to its NUL, as UTF-16 in the system's ANSI code page.
std::u16string TextToWide(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (units <= 0)
        return {};
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), units);
    return wide;
}

// UTF-16 up to its NUL as text in the system's OEM code page.
std::string WideToText(const WCHAR* wide) {
    const int bytes = WideCharToMultiByte(CP_OEMCP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
    text.resize(static_cast<size_t>(bytes) - 1);
    return text;
}

// The UTF-16LE units of a byte buffer before its NUL unit; a buffer without one ends with its
// last whole unit, so nothing past it is ever read.
std::u16string UnitsOf(std::span<const uint8_t> bytes) {
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return units;
}

}  // namespace

bool FontFamily::Delete() {
    if (nativeFamily == 0)
        return false;
    const Status status = GdipDeleteFontFamily(Native<GpFontFamily>(nativeFamily));
    // Emptied even when the deletion failed: the handle named nothing usable either way.
    SetHandle(0);
    return Succeeded(status);
}

bool FontFamily::CreateFromUnits(const std::u16string& name, const FontCollection* fontCollection) {
    GpFontFamily* out = Native<GpFontFamily>(nativeFamily);
    const uint32_t collection = fontCollection ? fontCollection->GetHandle() : 0;
    const Status status =
        GdipCreateFontFamilyFromName(name.c_str(), Native<GpFontCollection>(collection), &out);
    SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool FontFamily::CreateFromName(std::string_view name, const FontCollection* fontCollection) {
    return CreateFromUnits(TextToWide(name), fontCollection);
}

bool FontFamily::CreateFromNameW(std::span<const uint8_t> name,
                                 const FontCollection* fontCollection) {
    return CreateFromUnits(UnitsOf(name), fontCollection);
}

bool FontFamily::Clone(FontFamily& target) const {
    GpFontFamily* out = nullptr;
    const Status status = GdipCloneFontFamily(Native<GpFontFamily>(nativeFamily), &out);
    target.SetHandle(HandleOf(out));
    return Succeeded(status);
}

std::string FontFamily::GetFamilyName() const {
    WCHAR name[kNameBytes / sizeof(WCHAR)] = {};
    Succeeded(GdipGetFamilyName(Native<GpFontFamily>(nativeFamily), name, 0));
    name[std::size(name) - 1] = 0;
    return WideToText(name);
}

std::vector<uint8_t> FontFamily::GetFamilyNameW() const {
    WCHAR name[kNameBytes / sizeof(WCHAR)] = {};
    Succeeded(GdipGetFamilyName(Native<GpFontFamily>(nativeFamily), name, 0));
    std::vector<uint8_t> bytes(kNameBytes);
    for (size_t i = 0; i < std::size(name); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(name[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    return bytes;
}

bool FontFamily::IsStyleAvailable(int32_t style) const {
    BOOL available = FALSE;
    Succeeded(GdipIsStyleAvailable(Native<GpFontFamily>(nativeFamily), style, &available));
    return available != FALSE;
}

int32_t FontFamily::GetEmHeight(int32_t style) const {
    UINT16 value = 0;
    Succeeded(GdipGetEmHeight(Native<GpFontFamily>(nativeFamily), style, &value));
    return value;
}

int32_t FontFamily::GetCellAscent(int32_t style) const {
    UINT16 value = 0;
    Succeeded(GdipGetCellAscent(Native<GpFontFamily>(nativeFamily), style, &value));
    return value;
}

int32_t FontFamily::GetCellDescent(int32_t style) const {
    UINT16 value = 0;
    Succeeded(GdipGetCellDescent(Native<GpFontFamily>(nativeFamily), style, &value));
    return value;
}

int32_t FontFamily::GetLineSpacing(int32_t style) const {
    UINT16 value = 0;
    Succeeded(GdipGetLineSpacing(Native<GpFontFamily>(nativeFamily), style, &value));
    return value;
}

}  // namespace charart
