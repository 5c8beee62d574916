#include "platform/gdiplus/bidi_p.h"

#include <hb.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/win32/utf8.h"

namespace charart::gdiplus {
namespace {

enum class Bidi : uint8_t { L, R, AL, EN, AN, ES, ET, CS, NSM, BN, S, WS, ON };

bool IsRightToLeftScript(hb_script_t script) {
    return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL;
}

// The bidirectional class, from the character's script and general category: close enough to
// the Unicode data for every character outside the explicit embedding controls.
Bidi ClassOf(char32_t ch) {
    switch (ch) {
        case U'\t':
        case 0x0B:
        case 0x1F:
            return Bidi::S;
        case U'+':
        case U'-':
            return Bidi::ES;
        case U'#':
        case U'$':
        case U'%':
        case 0xB0:
        case 0xB1:
            return Bidi::ET;
        case U',':
        case U'.':
        case U'/':
        case U':':
        case 0xA0:
            return Bidi::CS;
        case 0x200E:
            return Bidi::L;
        case 0x200F:
            return Bidi::R;
        case 0x061C:
            return Bidi::AL;
        default:
            break;
    }
    if ((ch >= 0x0660 && ch <= 0x0669) || ch == 0x066B || ch == 0x066C)
        return Bidi::AN;
    hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    const hb_unicode_general_category_t category = hb_unicode_general_category(funcs, ch);
    switch (category) {
        case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
            return Bidi::EN;
        case HB_UNICODE_GENERAL_CATEGORY_CURRENCY_SYMBOL:
            return Bidi::ET;
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return Bidi::NSM;
        case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
            return Bidi::WS;
        case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
        case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
            return Bidi::BN;
        default:
            break;
    }
    const hb_script_t script = hb_unicode_script(funcs, ch);
    if (IsRightToLeftScript(script)) {
        return script == HB_SCRIPT_HEBREW ? Bidi::R : Bidi::AL;
    }
    switch (category) {
        case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER:
            return Bidi::L;
        default:
            return Bidi::ON;
    }
}

bool IsStrongRight(Bidi c) {
    return c == Bidi::R || c == Bidi::AL;
}

// A neutral in rules N1 and N2; numbers count as right to left there.
bool IsNeutral(Bidi c) {
    return c == Bidi::ON || c == Bidi::WS || c == Bidi::S || c == Bidi::BN;
}

bool ResolvesRight(Bidi c) {
    return c == Bidi::R || c == Bidi::AL || c == Bidi::EN || c == Bidi::AN;
}

}  // namespace

bool NeedsBidi(std::u16string_view paragraph, bool rightToLeft) {
    if (rightToLeft)
        return true;
    // Right-to-left letters and Arabic numbers live in these blocks only: Hebrew to Arabic
    // Extended, the Hebrew and Arabic presentation forms, and the right-to-left scripts of the
    // supplementary planes (U+10800 to U+10FFF and U+1E800 to U+1EFFF, whose high surrogates are
    // D802, D803, D83A and D83B). A unit elsewhere, a low surrogate among them, is passed over
    // on its high byte alone.
    struct Units {
        char16_t first, last;
    };
    static constexpr Units kMayStart[] = {{0x0590, 0x08FF}, {0x200F, 0x202E}, {0xD802, 0xD803},
                                          {0xD83A, 0xD83B}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}};
    static constexpr auto kMayStartInBlock = [] {
        std::array<bool, 256> table{};
        for (const Units& units : kMayStart)
            for (unsigned high = units.first >> 8; high <= unsigned{units.last} >> 8; ++high)
                table[high] = true;
        return table;
    }();
    const auto mayStart = [](char16_t u) {
        return std::any_of(std::begin(kMayStart), std::end(kMayStart),
                           [u](const Units& units) { return u >= units.first && u <= units.last; });
    };
    for (std::size_t i = 0; i < paragraph.size(); ++i) {
        if (!kMayStartInBlock[paragraph[i] >> 8] || !mayStart(paragraph[i]))
            continue;
        const Bidi c = ClassOf(platform::DecodeUtf16(paragraph.substr(i)).value);
        if (IsStrongRight(c) || c == Bidi::AN)
            return true;
    }
    return false;
}

std::vector<uint8_t> BidiLevels(std::u16string_view paragraph, bool rightToLeft) {
    const std::size_t n = paragraph.size();
    const uint8_t base = rightToLeft ? 1 : 0;
    if (!NeedsBidi(paragraph, rightToLeft))
        return std::vector<uint8_t>(n, 0);

    // Classes per unit; the second unit of a surrogate pair takes the pair's class.
    std::vector<Bidi> types(n);
    for (std::size_t i = 0; i < n;) {
        const auto [value, width, wellFormed] = platform::DecodeUtf16(paragraph.substr(i));
        const Bidi c = ClassOf(value);
        for (std::size_t k = 0; k < width; ++k)
            types[i + k] = c;
        i += width;
    }
    const std::vector<Bidi> original = types;
    const Bidi sos = rightToLeft ? Bidi::R : Bidi::L;

    // W1: marks take the class of what they follow.
    for (std::size_t i = 0; i < n; ++i)
        if (types[i] == Bidi::NSM)
            types[i] = i == 0 ? sos : types[i - 1];
    // W2, W3: European numbers after Arabic letters are Arabic numbers; Arabic letters are R.
    Bidi lastStrong = sos;
    for (std::size_t i = 0; i < n; ++i) {
        if (types[i] == Bidi::L || types[i] == Bidi::R || types[i] == Bidi::AL)
            lastStrong = types[i];
        else if (types[i] == Bidi::EN && lastStrong == Bidi::AL)
            types[i] = Bidi::AN;
    }
    for (Bidi& c : types)
        if (c == Bidi::AL)
            c = Bidi::R;
    // W4: one separator between two numbers of a kind joins them.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (types[i] == Bidi::ES && types[i - 1] == Bidi::EN && types[i + 1] == Bidi::EN)
            types[i] = Bidi::EN;
        else if (types[i] == Bidi::CS && types[i - 1] == types[i + 1] &&
                 (types[i - 1] == Bidi::EN || types[i - 1] == Bidi::AN))
            types[i] = types[i - 1];
    }
    // W5: terminators next to European numbers belong to them.
    for (std::size_t i = 0; i < n;) {
        if (types[i] != Bidi::ET) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && types[end] == Bidi::ET)
            ++end;
        const bool number =
            (i > 0 && types[i - 1] == Bidi::EN) || (end < n && types[end] == Bidi::EN);
        for (std::size_t k = i; k < end; ++k)
            types[k] = number ? Bidi::EN : Bidi::ON;
        i = end;
    }
    // W6: the separators and terminators left are neutral.
    for (Bidi& c : types)
        if (c == Bidi::ES || c == Bidi::ET || c == Bidi::CS)
            c = Bidi::ON;
    // W7: European numbers in left-to-right text read left to right.
    lastStrong = sos;
    for (Bidi& c : types) {
        if (c == Bidi::L || c == Bidi::R)
            lastStrong = c;
        else if (c == Bidi::EN && lastStrong == Bidi::L)
            c = Bidi::L;
    }
    // N1, N2: neutrals between two of one direction take it, others the paragraph's.
    for (std::size_t i = 0; i < n;) {
        if (!IsNeutral(types[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && IsNeutral(types[end]))
            ++end;
        const bool before = i == 0 ? rightToLeft : ResolvesRight(types[i - 1]);
        const bool after = end == n ? rightToLeft : ResolvesRight(types[end]);
        const Bidi resolved = before == after ? (before ? Bidi::R : Bidi::L) : sos;
        for (std::size_t k = i; k < end; ++k)
            types[k] = resolved;
        i = end;
    }
    // I1, I2.
    std::vector<uint8_t> levels(n, base);
    for (std::size_t i = 0; i < n; ++i) {
        if (base == 0) {
            if (types[i] == Bidi::R)
                levels[i] = 1;
            else if (types[i] == Bidi::AN || types[i] == Bidi::EN)
                levels[i] = 2;
        } else if (types[i] == Bidi::L || types[i] == Bidi::EN || types[i] == Bidi::AN) {
            levels[i] = 2;
        }
    }
    // L1: separators and the blanks before them, and blanks at the end, are at the paragraph's
    // level.
    bool trailing = true;
    for (std::size_t i = n; i-- > 0;) {
        const Bidi c = original[i];
        if (c == Bidi::S) {
            levels[i] = base;
            trailing = true;
        } else if (trailing && (c == Bidi::WS || c == Bidi::BN)) {
            levels[i] = base;
        } else {
            trailing = false;
        }
    }
    return levels;
}

std::vector<std::size_t> VisualOrder(const std::vector<uint8_t>& levels) {
    std::vector<std::size_t> order(levels.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (levels.empty())
        return order;
    const uint8_t highest = *std::max_element(levels.begin(), levels.end());
    uint8_t lowestOdd = 0xFF;
    for (uint8_t level : levels)
        if (level & 1)
            lowestOdd = std::min(lowestOdd, level);
    // L2: from the highest level down to the lowest odd one, reverse every run at that level or
    // higher.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && levels[order[end]] >= level)
                ++end;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    return order;
}

}  // namespace charart::gdiplus
