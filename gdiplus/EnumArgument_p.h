// Integer arguments that the flat API takes as enumerations.
#pragma once

#include <cstdint>
#include <optional>

namespace charart {

// value as the enumeration E whose last published value is last, or nothing when value is not
// one of E's values. Such a value cannot be handed to GDI+ at all (an enumeration holds only
// the values its type can represent), so the wrapper answers for GDI+ with the Status GDI+
// gives every value it does not know: InvalidParameter.
template <class E>
std::optional<E> AsEnum(int32_t value, E last) {
    if (value < 0 || value > static_cast<int32_t>(last))
        return std::nullopt;
    return static_cast<E>(value);
}

}  // namespace charart
