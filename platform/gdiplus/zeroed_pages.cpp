#include "platform/gdiplus/zeroed_pages_p.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace charart::gdiplus {

namespace {

struct Block {
    uint8_t* pages = nullptr;
    size_t size = 0;
};

std::mutex g_keptMutex;
Block g_kept;

size_t PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// Residency is what tells touched pages from untouched ones, and a page written and then swapped
// out is not resident: without swap there is no such page.
bool NoSwap() {
    struct sysinfo info {};
    return sysinfo(&info) == 0 && info.totalswap == 0;
}

// Clears every page of the block that was touched, so that it reads as fresh zero pages again.
// False when that cannot be told exactly or would cost more than fresh pages.
bool ClearTouchedPages(uint8_t* pages, size_t size) {
    const size_t page = PageSize();
    const size_t count = (size + page - 1) / page;
    if (!NoSwap())
        return false;
    std::vector<unsigned char> resident;
    try {
        resident.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (mincore(pages, size, resident.data()) != 0)
        return false;
    // Most of a large block is never touched, so the residency bytes are read a word at a time.
    constexpr uint64_t kResidentBits = 0x0101010101010101u;
    const auto residentIn = [&](size_t first) {
        uint64_t word = 0;
        std::memcpy(&word, resident.data() + first, sizeof word);
        return word & kResidentBits;
    };
    const size_t whole = count - count % 8;
    size_t touched = 0;
    for (size_t i = 0; i < whole; i += 8)
        touched += static_cast<size_t>((residentIn(i) * kResidentBits) >> 56);  // bytes' sum
    for (size_t i = whole; i < count; ++i)
        touched += resident[i] & 1;
    if (touched * page > kKeptTouchedBytes)
        return false;
    for (size_t first = 0; first < count;) {
        if (first % 8 == 0 && first < whole && residentIn(first) == 0) {
            first += 8;
            continue;
        }
        if (!(resident[first] & 1)) {
            ++first;
            continue;
        }
        size_t end = first + 1;
        while (end < count && (resident[end] & 1))
            ++end;
        std::memset(pages + first * page, 0, (end - first) * page);
        first = end;
    }
    // Swap switched on while the pages were looked at may have taken one away unseen.
    return NoSwap();
}

}  // namespace

uint8_t* MapZeroedPages(size_t size) {
    {
        std::lock_guard lock(g_keptMutex);
        if (g_kept.pages && g_kept.size == size)
            return std::exchange(g_kept, Block{}).pages;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void UnmapZeroedPages(uint8_t* pages, size_t size) {
    if (!pages)
        return;
    Block dropped{pages, size};
    if (ClearTouchedPages(pages, size)) {
        std::lock_guard lock(g_keptMutex);
        std::swap(dropped, g_kept);
    }
    if (dropped.pages)
        munmap(dropped.pages, dropped.size);
}

}  // namespace charart::gdiplus
