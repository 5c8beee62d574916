#include "platform/win32/utf8.h"

namespace charart::platform {

namespace {

bool IsScalarValue(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// What a lead byte promises: how many continuation bytes follow, the bits it holds, and the
// range of the first continuation byte. That range is what rules out overlong forms (E0, F0),
// surrogates (ED) and values past U+10FFFF (F4); later continuation bytes are 80 to BF.
struct Lead {
    size_t trail;
    char32_t bits;
    unsigned char low;
    unsigned char high;
};

bool ReadLead(unsigned char byte, Lead* lead) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        *lead = {1, char32_t{byte} & 0x1F, 0x80, 0xBF};
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        *lead = {2, char32_t{byte} & 0x0F, static_cast<unsigned char>(byte == 0xE0 ? 0xA0 : 0x80),
                 static_cast<unsigned char>(byte == 0xED ? 0x9F : 0xBF)};
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        *lead = {3, char32_t{byte} & 0x07, static_cast<unsigned char>(byte == 0xF0 ? 0x90 : 0x80),
                 static_cast<unsigned char>(byte == 0xF4 ? 0x8F : 0xBF)};
    } else {
        return false;  // ASCII is no lead; C0, C1 and F5 to FF start nothing
    }
    return true;
}

}  // namespace

DecodedChar DecodeUtf8(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(0) < 0x80)
        return {byte(0), 1, true};
    Lead lead;
    if (!ReadLead(byte(0), &lead))
        return {kReplacementCharacter, 1, false};
    char32_t value = lead.bits;
    unsigned char low = lead.low;
    unsigned char high = lead.high;
    for (size_t i = 1; i <= lead.trail; ++i) {
        if (i >= text.size() || byte(i) < low || byte(i) > high)
            return {kReplacementCharacter, i, false};
        value = value << 6 | (byte(i) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {value, lead.trail + 1, true};
}

size_t EncodeUtf8(char32_t value, char (&out)[4]) {
    if (!IsScalarValue(value))
        value = kReplacementCharacter;
    if (value < 0x80) {
        out[0] = static_cast<char>(value);
        return 1;
    }
    size_t length;
    if (value < 0x800) {
        out[0] = static_cast<char>(0xC0 | value >> 6);
        length = 2;
    } else if (value < 0x10000) {
        out[0] = static_cast<char>(0xE0 | value >> 12);
        out[1] = static_cast<char>(0x80 | (value >> 6 & 0x3F));
        length = 3;
    } else {
        out[0] = static_cast<char>(0xF0 | value >> 18);
        out[1] = static_cast<char>(0x80 | (value >> 12 & 0x3F));
        out[2] = static_cast<char>(0x80 | (value >> 6 & 0x3F));
        length = 4;
    }
    out[length - 1] = static_cast<char>(0x80 | (value & 0x3F));
    return length;
}

size_t EncodeUtf16(char32_t value, char16_t (&out)[2]) {
    if (value > 0x10FFFF)
        value = kReplacementCharacter;
    if (value < 0x10000) {
        out[0] = static_cast<char16_t>(value);
        return 1;
    }
    out[0] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    return 2;
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const DecodedChar c = DecodeUtf8(text);
        if (!c.wellFormed)
            return false;
        text.remove_prefix(c.length);
    }
    return true;
}

bool IsValidUtf16(std::u16string_view units) {
    while (!units.empty()) {
        const DecodedChar c = DecodeUtf16(units);
        if (!c.wellFormed)
            return false;
        units.remove_prefix(c.length);
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());  // never more units than bytes
    while (!text.empty()) {
        const DecodedChar c = DecodeUtf8(text);
        char16_t units[2];
        out.append(units, EncodeUtf16(c.value, units));
        text.remove_prefix(c.length);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size() * 3);  // a unit, or a pair of them, never takes more than 3 bytes each
    while (!units.empty()) {
        const DecodedChar c = DecodeUtf16(units);
        char bytes[4];
        out.append(bytes, EncodeUtf8(c.value, bytes));
        units.remove_prefix(c.length);
    }
    return out;
}

}  // namespace charart::platform
