#include "platform/gdiplus/zeroed_pages_p.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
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

// Adds the pages [first, end) to the runs, joining them to the last run when they follow it.
void AddRun(std::vector<PageRun>& runs, size_t first, size_t end) {
    if (!runs.empty() && runs.back().end == first)
        runs.back().end = end;
    else
        runs.push_back(PageRun{first, end});
}

// The runs of pages for which touched(i) holds. Most of a large block is never touched, so
// eight pages with none touched (anyOfEight(i) false for the eight from i) are passed over at
// once.
template <class Touched, class AnyOfEight>
std::vector<PageRun> RunsOf(size_t count, Touched touched, AnyOfEight anyOfEight) {
    std::vector<PageRun> runs;
    for (size_t i = 0; i < count;) {
        if (i + 8 <= count && !anyOfEight(i)) {
            i += 8;
            continue;
        }
        if (touched(i))
            AddRun(runs, i, i + 1);
        ++i;
    }
    return runs;
}

std::optional<std::vector<PageRun>> ResidentPages(const uint8_t* pages, size_t size) {
    const size_t page = PageSize();
    const size_t count = (size + page - 1) / page;
    if (!NoSwap())
        return std::nullopt;
    std::vector<unsigned char> resident;
    try {
        resident.resize(count);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (mincore(const_cast<uint8_t*>(pages), size, resident.data()) != 0)
        return std::nullopt;
    // The residency bytes are read a word at a time.
    constexpr uint64_t kResidentBits = 0x0101010101010101u;
    std::vector<PageRun> runs = RunsOf(
        count, [&](size_t i) { return (resident[i] & 1) != 0; },
        [&](size_t first) {
            uint64_t word = 0;
            std::memcpy(&word, resident.data() + first, sizeof word);
            return (word & kResidentBits) != 0;
        });
    // Swap switched on while the pages were looked at may have taken one away unseen.
    if (!NoSwap())
        return std::nullopt;
    return runs;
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

std::optional<std::vector<PageRun>> PageMapEntryPages(const uint8_t* pages, size_t size) {
    const int pageMap = PageMap();
    if (pageMap < 0)
        return std::nullopt;
    const size_t page = PageSize();
    const size_t count = (size + page - 1) / page;
    std::unique_ptr<uint64_t[]> entries;
    try {
        entries = std::make_unique_for_overwrite<uint64_t[]>(count);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const size_t bytes = count * sizeof(uint64_t);
    const off_t at = static_cast<off_t>(reinterpret_cast<uintptr_t>(pages) / page * sizeof(uint64_t));
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = pread(pageMap, reinterpret_cast<char*>(entries.get()) + done,
                                  bytes - done, at + static_cast<off_t>(done));
        if (got <= 0)
            return std::nullopt;
        done += static_cast<size_t>(got);
    }
    constexpr uint64_t kTouched = kPagePresent | kPageSwapped;
    return RunsOf(
        count, [&](size_t i) { return (entries[i] & kTouched) != 0; },
        [&](size_t first) {
            const uint64_t* e = entries.get() + first;
            return ((e[0] | e[1] | e[2] | e[3] | e[4] | e[5] | e[6] | e[7]) & kTouched) != 0;
        });
}

// The page map's scan (Linux 6.7 and later) answers with the runs of pages in a category
// itself, walking past untouched stretches a page table at a time, where reading the map costs
// eight bytes for every page. The system headers may predate it, so its interface is spelled
// out here as the kernel defines it.
struct ScanRegion {
    uint64_t start;
    uint64_t end;
    uint64_t categories;
};
struct ScanRequest {
    uint64_t size;
    uint64_t flags;
    uint64_t start;
    uint64_t end;
    uint64_t walkEnd;
    uint64_t regions;
    uint64_t regionCount;
    uint64_t maxPages;
    uint64_t categoryInverted;
    uint64_t categoryMask;
    uint64_t categoryAnyOfMask;
    uint64_t returnMask;
};
constexpr unsigned long kPageMapScan = _IOWR('f', 16, ScanRequest);
constexpr uint64_t kScanPresent = uint64_t{1} << 3;
constexpr uint64_t kScanSwapped = uint64_t{1} << 4;

std::atomic<bool> g_scanRefused{false};

std::optional<std::vector<PageRun>> ScannedPages(const uint8_t* pages, size_t size) {
    const int pageMap = PageMap();
    if (pageMap < 0 || g_scanRefused.load(std::memory_order_relaxed))
        return std::nullopt;
    const size_t page = PageSize();
    const uintptr_t base = reinterpret_cast<uintptr_t>(pages);
    std::array<ScanRegion, 32> found;
    std::vector<PageRun> runs;
    runs.reserve(found.size());
    ScanRequest request{};
    request.size = sizeof request;
    request.start = base;
    request.end = base + (size + page - 1) / page * page;
    request.regions = reinterpret_cast<uintptr_t>(found.data());
    request.regionCount = found.size();
    request.categoryAnyOfMask = kScanPresent | kScanSwapped;
    request.returnMask = kScanPresent | kScanSwapped;
    while (request.start < request.end) {
        const int got = ioctl(pageMap, kPageMapScan, &request);
        if (got < 0) {
            if (errno == ENOTTY || errno == EINVAL || errno == EOPNOTSUPP)
                g_scanRefused.store(true, std::memory_order_relaxed);
            return std::nullopt;
        }
        for (int r = 0; r < got; ++r)
            AddRun(runs, (found[r].start - base) / page, (found[r].end - base) / page);
        // The walk stops where the regions ran out, and goes on from there.
        if (request.walkEnd <= request.start)
            return std::nullopt;
        request.start = request.walkEnd;
    }
    return runs;
}

// Clears every page of the block that was touched, so that it reads as fresh zero pages again.
// The page map tells touched pages exactly, swapped ones included; residency is the answer
// where there is no page map. False when none can tell or clearing would cost more than fresh
// pages.
bool ClearTouchedPages(uint8_t* pages, size_t size) {
    std::optional<std::vector<PageRun>> runs;
    for (const PageLookup way : {PageLookup::Scan, PageLookup::PageMap, PageLookup::Residency})
        if ((runs = TouchedPages(pages, size, way)))
            break;
    if (!runs)
        return false;
    const size_t page = PageSize();
    size_t touched = 0;
    for (const PageRun& run : *runs)
        touched += run.end - run.first;
    if (touched * page > kKeptTouchedBytes)
        return false;
    for (const PageRun& run : *runs)
        std::memset(pages + run.first * page, 0, std::min(run.end * page, size) - run.first * page);
    return true;
}

}  // namespace

std::optional<std::vector<PageRun>> TouchedPages(const uint8_t* pages, size_t size,
                                                 PageLookup way) {
    switch (way) {
        case PageLookup::Scan:
            return ScannedPages(pages, size);
        case PageLookup::PageMap:
            return PageMapEntryPages(pages, size);
        case PageLookup::Residency:
            return ResidentPages(pages, size);
    }
    return std::nullopt;
}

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
