// Working memory kept from call to call (a thread's, or one shared under a lock), so that the
// next call reuses it rather than allocating and clearing it again. What a very large input grew
// it to is let go after use instead of being held for the life of the process.
#pragma once

#include <cstddef>
#include <vector>

namespace charart::gdiplus {

// Lets the memory of scratch go when it has room for more than kept elements.
template <class T>
void LetGoIfLarge(std::vector<T>& scratch, std::size_t kept) {
    if (scratch.capacity() > kept)
        std::vector<T>().swap(scratch);
}

}  // namespace charart::gdiplus
