#include "platform/gdiplus/line_breaking_p.h"

#include <glib.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace charart::gdiplus {

// The classes that decide the rules below; every other class breaks on both sides, as ideographs
// do.
enum class BreakClass : uint8_t {
    Space,        // SP
    Glue,         // GL, WJ, ZW-joined: never a break on either side
    Combining,    // CM, ZWJ: stays with what it follows
    Opening,      // OP: no break after
    Closing,      // CL, CP, EX, IS, SY: no break before, even after spaces
    Nonstarter,   // NS, CJ: no break before
    BreakAfter,   // BA, HY: a break after, none before
    BreakBefore,  // BB: none after
    Quotation,    // QU: no break on either side
    Alphabetic,   // AL, HL, NU, PR, PO, AI, SA, XX: words and numbers
    ZeroWidth,    // ZW: a break after
    Other,        // ID, H2, H3, JL, JV, JT, EB, EM, RI, CB and the rest
};

namespace {

using Class = BreakClass;

Class GlibClassOf(char32_t ch) {
    switch (g_unichar_break_type(static_cast<gunichar>(ch))) {
        case G_UNICODE_BREAK_SPACE:
            return Class::Space;
        case G_UNICODE_BREAK_NON_BREAKING_GLUE:
        case G_UNICODE_BREAK_WORD_JOINER:
            return Class::Glue;
        case G_UNICODE_BREAK_COMBINING_MARK:
        case G_UNICODE_BREAK_ZERO_WIDTH_JOINER:
            return Class::Combining;
        case G_UNICODE_BREAK_OPEN_PUNCTUATION:
            return Class::Opening;
        case G_UNICODE_BREAK_CLOSE_PUNCTUATION:
        case G_UNICODE_BREAK_CLOSE_PARENTHESIS:
        case G_UNICODE_BREAK_EXCLAMATION:
        case G_UNICODE_BREAK_INFIX_SEPARATOR:
        case G_UNICODE_BREAK_SYMBOL:
            return Class::Closing;
        case G_UNICODE_BREAK_NON_STARTER:
        case G_UNICODE_BREAK_CONDITIONAL_JAPANESE_STARTER:
            return Class::Nonstarter;
        case G_UNICODE_BREAK_AFTER:
        case G_UNICODE_BREAK_HYPHEN:
            return Class::BreakAfter;
        case G_UNICODE_BREAK_BEFORE:
            return Class::BreakBefore;
        case G_UNICODE_BREAK_QUOTATION:
            return Class::Quotation;
        case G_UNICODE_BREAK_ALPHABETIC:
        case G_UNICODE_BREAK_HEBREW_LETTER:
        case G_UNICODE_BREAK_NUMERIC:
        case G_UNICODE_BREAK_PREFIX:
        case G_UNICODE_BREAK_POSTFIX:
        case G_UNICODE_BREAK_AMBIGUOUS:
        case G_UNICODE_BREAK_COMPLEX_CONTEXT:
        case G_UNICODE_BREAK_UNKNOWN:
            return Class::Alphabetic;
        case G_UNICODE_BREAK_ZERO_WIDTH_SPACE:
            return Class::ZeroWidth;
        default:
            return Class::Other;
    }
}

constexpr char32_t kPageSize = 256;
constexpr char32_t kCharacters = 0x110000;

// The classes of every character in pages of 256, each filled from glib the first time one of its
// characters is asked: a line asks for two classes per character.
std::atomic<const Class*> g_classPages[kCharacters / kPageSize];

[[gnu::noinline]] const Class* FillClassPage(char32_t ch) {
    std::atomic<const Class*>& slot = g_classPages[ch / kPageSize];
    Class* made = new Class[kPageSize];
    const char32_t start = ch - ch % kPageSize;
    for (char32_t k = 0; k < kPageSize; ++k)
        made[k] = GlibClassOf(start + k);
    // Another thread may have filled the page meanwhile; its copy is the same.
    const Class* page = nullptr;
    if (!slot.compare_exchange_strong(page, made, std::memory_order_acq_rel)) {
        delete[] made;
        return page;
    }
    return made;
}

inline Class ClassOf(char32_t ch) {
    if (ch >= kCharacters)
        return GlibClassOf(ch);
    const Class* page = g_classPages[ch / kPageSize].load(std::memory_order_acquire);
    if (!page)
        page = FillClassPage(ch);
    return page[ch % kPageSize];
}

constexpr bool BreaksBetween(Class b, Class a) {
    if (b == Class::ZeroWidth)
        return true;
    if (a == Class::Space || a == Class::ZeroWidth || a == Class::Combining ||
        a == Class::Closing || a == Class::Glue || b == Class::Glue)
        return false;
    if (b == Class::Space)
        return true;
    if (b == Class::Opening || b == Class::BreakBefore || b == Class::Quotation ||
        a == Class::Quotation || a == Class::Nonstarter || a == Class::BreakAfter)
        return false;
    if (b == Class::Alphabetic && a == Class::Alphabetic)
        return false;
    // A word and a mark of its own script, a hyphen and what follows, ideographs: all break.
    return true;
}

// The rules above for every pair of classes, by the class before and the class after.
constexpr std::size_t kClasses = static_cast<std::size_t>(Class::Other) + 1;
constexpr auto kBreaks = [] {
    std::array<std::array<bool, kClasses>, kClasses> table{};
    for (std::size_t b = 0; b < kClasses; ++b)
        for (std::size_t a = 0; a < kClasses; ++a)
            table[b][a] = BreaksBetween(static_cast<Class>(b), static_cast<Class>(a));
    return table;
}();

}  // namespace

bool MayBreakBetween(char32_t before, char32_t after) {
    return MayBreakBetween(ClassOf(before), ClassOf(after));
}

BreakClass BreakClassOf(char32_t ch) {
    return ClassOf(ch);
}

bool MayBreakBetween(BreakClass before, BreakClass after) {
    return kBreaks[static_cast<std::size_t>(before)][static_cast<std::size_t>(after)];
}

}  // namespace charart::gdiplus
