#include <gtest/gtest.h>

#include "platform/gdiplus/line_breaking_p.h"

namespace {

using charart::gdiplus::BreakClassOf;
using charart::gdiplus::IsHangingBlank;
using charart::gdiplus::IsHardBreak;
using charart::gdiplus::MayBreakBetween;

TEST(LineBreakingTest, BreaksFallBetweenWordsAndCjkCharactersOnly) {
    const struct {
        char32_t before;
        char32_t after;
        bool breaks;
    } cases[] = {
        // Words and numbers hold together; a space before a word is a break.
        {U'a', U'b', false},
        {U'a', U'1', false},
        {U'1', U'2', false},
        {U' ', U'a', true},
        {U'a', U' ', false},
        {U' ', U' ', false},
        // After a hyphen, not before one.
        {U'-', U'a', true},
        {U'a', U'-', false},
        // CJK breaks between any two characters...
        {U'青', U'柚', true},
        {U'a', U'青', true},
        {U'青', U'a', true},
        {U'あ', U'い', true},
        // ...but never before closing punctuation or small kana, nor after opening punctuation.
        {U'青', U'，', false},
        {U'青', U'。', false},
        {U'青', U'）', false},
        {U'青', U'」', false},
        {U'（', U'青', false},
        {U'「', U'青', false},
        {U'あ', U'ぁ', false},
        {U' ', U')', false},
        // Glue and joiners hold their neighbours; a zero-width space is a break.
        {U'a', 0xA0, false},
        {0xA0, U'a', false},
        {U'a', 0x0301, false},
        {0x200B, U'a', true},
        {U'a', 0x200B, false},
        // Classes hold across the edges of the blocks they are looked up in, on the other planes
        // and past the last character (read as letters, as unknown characters are).
        {0xFF, 0x100, false},
        {0x4DFF, 0x4E00, true},
        {0x20000, 0x20001, true},
        {U'a', 0x10FFFF, false},
        {U'a', 0x110000, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MayBreakBetween(c.before, c.after), c.breaks)
            << std::hex << static_cast<uint32_t>(c.before) << " " << static_cast<uint32_t>(c.after);
        // Asked through the classes, as a text's neighbours are.
        EXPECT_EQ(MayBreakBetween(BreakClassOf(c.before), BreakClassOf(c.after)), c.breaks)
            << std::hex << static_cast<uint32_t>(c.before) << " " << static_cast<uint32_t>(c.after);
    }
}

TEST(LineBreakingTest, BlanksHangAndHardBreaksEndParagraphs) {
    for (char32_t blank : {U' ', U'\t', char32_t{0x3000}, char32_t{0xA0}, char32_t{0x2003}})
        EXPECT_TRUE(IsHangingBlank(blank)) << std::hex << static_cast<uint32_t>(blank);
    for (char32_t other : {U'a', U'青', U'\n', char32_t{0x200B}})
        EXPECT_FALSE(IsHangingBlank(other)) << std::hex << static_cast<uint32_t>(other);
    for (char32_t hard : {U'\n', U'\r', char32_t{0x0B}, char32_t{0x0C}, char32_t{0x85},
                          char32_t{0x2028}, char32_t{0x2029}})
        EXPECT_TRUE(IsHardBreak(hard)) << std::hex << static_cast<uint32_t>(hard);
    for (char32_t other : {U' ', U'\t', U'a', char32_t{0x200B}})
        EXPECT_FALSE(IsHardBreak(other)) << std::hex << static_cast<uint32_t>(other);
}

}  // namespace
