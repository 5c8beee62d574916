#include "platform/gdiplus/zeroed_pages_p.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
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

// Clears the pages of the block for which touched(i) holds, unless together they pass what a
// kept block may hold. Most of a large block is never touched, so runs of eight pages with none
// touched (wordTouched(i) false for the eight from i) are passed over at once.
template <class Touched, class WordTouched>
bool ClearPages(uint8_t* pages, size_t count, Touched touched, WordTouched wordTouched) {
    const size_t page = PageSize();
    size_t seen = 0;
    for (size_t i = 0; i < count;) {
        if (i + 8 <= count && !wordTouched(i)) {
            i += 8;
            continue;
        }
        seen += touched(i);
        ++i;
    }
    if (seen * page > kKeptTouchedBytes)
        return false;
    for (size_t first = 0; first < count;) {
        if (first + 8 <= count && !wordTouched(first)) {
            first += 8;
            continue;
        }
        if (!touched(first)) {
            ++first;
            continue;
        }
        size_t end = first + 1;
        while (end < count && touched(end))
            ++end;
        std::memset(pages + first * page, 0, (end - first) * page);
        first = end;
    }
    return true;
}

// Residency is what tells touched pages from untouched ones, and a page written and then swapped
// out is not resident: without swap there is no such page.
bool NoSwap() {
    struct sysinfo info {};
    return sysinfo(&info) == 0 && info.totalswap == 0;
}

// Clears every page of the block that was touched, so that it reads as fresh zero pages again.
// False when that cannot be told exactly or would cost more than fresh pages.
bool ClearResidentPages(uint8_t* pages, size_t size) {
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
    // The residency bytes are read a word at a time.
    constexpr uint64_t kResidentBits = 0x0101010101010101u;
    const auto residentIn = [&](size_t first) {
        uint64_t word = 0;
        std::memcpy(&word, resident.data() + first, sizeof word);
        return word & kResidentBits;
    };
    if (!ClearPages(
            pages, count, [&](size_t i) { return (resident[i] & 1) != 0; },
            [&](size_t first) { return residentIn(first) != 0; }))
        return false;
    // Swap switched on while the pages were looked at may have taken one away unseen.
    return NoSwap();
}

// The kernel's map of this process's pages, opened on first use; kNoPageMap where there is none
// to read (no /proc), kPageMapUnopened before the first use. A forked child has pages of its
// own, so it drops the parent's map and opens its own.
constexpr int kPageMapUnopened = -2;
constexpr int kNoPageMap = -1;
std::atomic<int> g_pageMap{kPageMapUnopened};

void DropPageMapInChild() {
    const int fd = g_pageMap.exchange(kPageMapUnopened);
    if (fd >= 0)
        close(fd);
}

int PageMap() {
    const int known = g_pageMap.load();
    if (known != kPageMapUnopened)
        return known;
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, DropPageMapInChild); });
    int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fd = kNoPageMap;
    int expected = kPageMapUnopened;
    if (!g_pageMap.compare_exchange_strong(expected, fd)) {
        if (fd >= 0)
            close(fd);
        return expected;
    }
    return fd;
}

// A page map entry's flags: the page is in memory, or in swap. A page of a private mapping that
// is neither was never touched (or was given back) and reads as zero.
constexpr uint64_t kPagePresent = uint64_t{1} << 63;
constexpr uint64_t kPageSwapped = uint64_t{1} << 62;

// Clears every page of the block that was touched, so that it reads as fresh zero pages again.
// The page map tells touched pages exactly, swapped ones included, in one read; residency is the
// answer where there is no page map. False when neither can tell or clearing would cost more
// than fresh pages.
bool ClearTouchedPages(uint8_t* pages, size_t size) {
    const int pageMap = PageMap();
    if (pageMap < 0)
        return ClearResidentPages(pages, size);
    const size_t page = PageSize();
    const size_t count = (size + page - 1) / page;
    std::unique_ptr<uint64_t[]> entries;
    try {
        entries = std::make_unique_for_overwrite<uint64_t[]>(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t bytes = count * sizeof(uint64_t);
    const off_t at = static_cast<off_t>(reinterpret_cast<uintptr_t>(pages) / page * sizeof(uint64_t));
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = pread(pageMap, reinterpret_cast<char*>(entries.get()) + done,
                                  bytes - done, at + static_cast<off_t>(done));
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    constexpr uint64_t kTouched = kPagePresent | kPageSwapped;
    return ClearPages(
        pages, count, [&](size_t i) { return (entries[i] & kTouched) != 0; },
        [&](size_t first) {
            const uint64_t* e = entries.get() + first;
            return ((e[0] | e[1] | e[2] | e[3] | e[4] | e[5] | e[6] | e[7]) & kTouched) != 0;
        });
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
