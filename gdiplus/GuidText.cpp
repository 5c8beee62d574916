#include "gdiplus/GuidText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace charart {

std::vector<uint8_t> TextToWide(std::string_view text) {
    // The text ends at its first NUL, as a C string would.
    const std::string terminated(text.substr(0, text.find('\0')));
    const int units = MultiByteToWideChar(CP_ACP, 0, terminated.c_str(), -1, nullptr, 0);
    if (units <= 0)
        return std::vector<uint8_t>(2, 0);
    std::vector<char16_t> wide(static_cast<size_t>(units), 0);
    if (!terminated.empty())
        MultiByteToWideChar(CP_ACP, 0, terminated.data(), static_cast<int>(terminated.size()),
                            wide.data(), units);
    wide.back() = 0;
    std::vector<uint8_t> bytes(wide.size() * 2);
    for (size_t i = 0; i < wide.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(wide[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(wide[i] >> 8);
    }
    return bytes;
}

std::string WideToText(const WCHAR* text) {
    if (!text)
        return {};
    // ASCII is the same bytes in the system code page, and it is what codec names, extensions and
    // GUIDs are made of: such a text is copied as it stands rather than measured and converted.
    size_t length = 0;
    while (text[length] != 0 && text[length] < 0x80)
        ++length;
    if (text[length] == 0)
        return std::string(text, text + length);
    const int bytes = WideCharToMultiByte(CP_OEMCP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, text, -1, result.data(), bytes, nullptr, nullptr);
    result.resize(std::strlen(result.c_str()));
    return result;
}

std::string GuidToText(const GUID& guid) {
    WCHAR text[39] = {};
    StringFromGUID2(guid, text, 39);
    return WideToText(text);
}

std::string GuidToText(const GuidBytes& guid) {
    GUID value;
    std::memcpy(&value, guid.data(), sizeof(value));
    return GuidToText(value);
}

GuidBytes TextToGuid(std::string_view text) {
    // Every save asks this with an ASCII text, which is the same units in the system code page:
    // such a text is widened in place rather than converted.
    text = text.substr(0, text.find('\0'));
    std::array<WCHAR, 64> ascii{};
    std::vector<WCHAR> converted;
    const WCHAR* units = ascii.data();
    const auto isAscii = [](char c) { return static_cast<uint8_t>(c) < 0x80; };
    if (text.size() < ascii.size() && std::all_of(text.begin(), text.end(), isAscii)) {
        std::copy(text.begin(), text.end(), ascii.begin());
    } else {
        const std::vector<uint8_t> wide = TextToWide(text);
        converted.resize(wide.size() / 2);
        for (size_t i = 0; i < converted.size(); ++i)
            converted[i] = static_cast<WCHAR>(wide[2 * i] | wide[2 * i + 1] << 8);
        units = converted.data();
    }
    GUID guid{};
    if (FAILED(CLSIDFromString(units, &guid)))
        guid = GUID{};
    GuidBytes bytes{};
    std::memcpy(bytes.data(), &guid, sizeof(guid));
    return bytes;
}

}  // namespace charart
