#include "gdiplus/Font.h"

namespace charart {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

bool Font::Delete() {
    if (nativeFont == 0)
        return false;
    const Status status = GdipDeleteFont(Native<GpFont>(nativeFont));
    // Emptied even when the deletion failed: the handle named nothing usable either way.
    SetHandle(0);
    return Succeeded(status);
}

bool Font::Create(const FontFamily& family, float emSize, std::optional<int32_t> style,
                  std::optional<int32_t> unit) {
    GpFont* out = Native<GpFont>(nativeFont);
    const Status status = GdipCreateFont(Native<GpFontFamily>(family.GetHandle()), emSize,
                                         style.value_or(0), unit.value_or(0), &out);
    SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Font::CreateFromFamily(FontFamily& family, float emSize, std::optional<int32_t> style,
                            std::optional<int32_t> unit) {
    const bool made = Create(family, emSize, style, unit);
    // The family is only a means to the font: it goes at once, whether the font was made or not.
    family.Delete();
    return made;
}

bool Font::CreateFromName(std::string_view name, float emSize, std::optional<int32_t> style,
                          std::optional<int32_t> unit) {
    FontFamily family;
    {
        const FontCollection installed;  // blank: the installed fonts
        family.CreateFromName(name, &installed);
    }
    return CreateFromFamily(family, emSize, style, unit);
}

bool Font::CreateFromNameW(std::span<const uint8_t> name, float emSize,
                           std::optional<int32_t> style, std::optional<int32_t> unit) {
    FontFamily family;
    {
        const FontCollection installed;
        family.CreateFromNameW(name, &installed);
    }
    return CreateFromFamily(family, emSize, style, unit);
}

bool Font::Clone(Font& target) const {
    GpFont* out = nullptr;
    const Status status = GdipCloneFont(Native<GpFont>(nativeFont), &out);
    target.SetHandle(HandleOf(out));
    return Succeeded(status);
}

bool Font::GetFamily(FontFamily& target) const {
    GpFontFamily* out = nullptr;
    const Status status = GdipGetFamily(Native<GpFont>(nativeFont), &out);
    target.SetHandle(HandleOf(out));
    return Succeeded(status);
}

int32_t Font::GetStyle() const {
    INT style = 0;
    Succeeded(GdipGetFontStyle(Native<GpFont>(nativeFont), &style));
    return style;
}

float Font::GetSize() const {
    REAL size = 0;
    Succeeded(GdipGetFontSize(Native<GpFont>(nativeFont), &size));
    return size;
}

int32_t Font::GetUnit() const {
    Unit unit = UnitWorld;
    Succeeded(GdipGetFontUnit(Native<GpFont>(nativeFont), &unit));
    return unit;
}

float Font::GetHeightGivenDPI(float dpi) const {
    REAL height = 0;
    Succeeded(GdipGetFontHeightGivenDPI(Native<GpFont>(nativeFont), dpi, &height));
    return height;
}

}  // namespace charart
