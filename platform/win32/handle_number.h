// Handles travel through the C interfaces inside opaque pointer types: the pointer's value is the
// handle's number. Both sides of an interface, the one that hands a handle out and the one that
// takes it back, convert through these two functions, so they agree on every value.
#pragma once

#include <cstdint>

namespace charart::platform {

// The number a pointer carries. A value too wide to be a number gives 0, which names nothing:
// truncating it instead would turn a stray pointer into some live object's handle.
inline uint32_t HandleNumber(const void* opaque) {
    const auto value = reinterpret_cast<uintptr_t>(opaque);
    return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

template <class Opaque>
Opaque* ToOpaque(uint32_t number) {
    return reinterpret_cast<Opaque*>(static_cast<uintptr_t>(number));
}

}  // namespace charart::platform
