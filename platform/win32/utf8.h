// UTF-8, read and written in one place: code page 65001, the names that fontconfig and the file
// system speak, and the text of a terminal. Reading checks every sequence, so an overlong form,
// an encoded surrogate, a value past U+10FFFF, a stray continuation byte or a sequence cut short
// never passes for a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace charart::platform {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One character read from the front of a text.
struct DecodedChar {
    // The character; U+FFFD when the units there are malformed.
    char32_t value;
    // The units it takes. A malformed stretch takes its longest start that could still have
    // become a character, at least one unit, so one U+FFFD stands for it (as Unicode recommends)
    // and reading goes on at the next unit that can start a character.
    size_t length;
    bool wellFormed;
};

// The character that text starts with; text is not empty.
DecodedChar DecodeUtf8(std::string_view text);
// The character that units start with, a surrogate pair as one; an unpaired surrogate is
// malformed. units is not empty. Inline: text layout reads every unit through it.
inline DecodedChar DecodeUtf16(std::u16string_view units) {
    const char32_t first = units[0];
    if (first < 0xD800 || first > 0xDFFF)
        return {first, 1, true};
    if (first <= 0xDBFF && units.size() > 1 && units[1] >= 0xDC00 && units[1] <= 0xDFFF)
        return {0x10000 + ((first - 0xD800) << 10) + (units[1] - 0xDC00), 2, true};
    return {kReplacementCharacter, 1, false};
}

// A Unicode scalar value as 1 to 4 bytes in out; returns how many. A surrogate or a value past
// U+10FFFF is written as U+FFFD.
size_t EncodeUtf8(char32_t value, char (&out)[4]);
// A Unicode scalar value as 1 or 2 units (a surrogate pair) in out; returns how many. A value
// past U+10FFFF is written as U+FFFD.
size_t EncodeUtf16(char32_t value, char16_t (&out)[2]);

// True when every character of text is well-formed.
bool IsValidUtf8(std::string_view text);
bool IsValidUtf16(std::u16string_view units);

// Whole texts from one form to the other; every malformed stretch becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view units);

}  // namespace charart::platform
