// Where a line of text may break, by the line-breaking classes of Unicode: after spaces, between
// the characters of CJK text (except before closing punctuation and small kana, and after opening
// punctuation), after hyphens, and never inside a word or a number. Line feeds and the other hard
// breaks are the caller's: they end paragraphs before any of this is asked.
#pragma once

#include <cstdint>

namespace charart::gdiplus {

// Whether a line may end between before and after, two neighbouring characters.
bool MayBreakBetween(char32_t before, char32_t after);

// The same asked of the characters' classes: a text that asks about every pair of neighbours
// looks each character's class up once, for the pair it ends and the pair it starts.
enum class BreakClass : uint8_t;
BreakClass BreakClassOf(char32_t ch);
bool MayBreakBetween(BreakClass before, BreakClass after);

// Whether ch is a blank that hangs past the end of a line instead of wrapping it.
inline bool IsHangingBlank(char32_t ch) {
    return ch == U' ' || ch == U'\t' || ch == 0x3000 || ch == 0xA0 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x205F;
}

// Whether ch ends a paragraph: line feed, carriage return, next line, line and paragraph
// separators.
inline bool IsHardBreak(char32_t ch) {
    return ch == U'\n' || ch == U'\r' || ch == 0x0B || ch == 0x0C || ch == 0x85 || ch == 0x2028 ||
           ch == 0x2029;
}

}  // namespace charart::gdiplus
