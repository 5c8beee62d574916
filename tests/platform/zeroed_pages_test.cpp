#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/zeroed_pages_p.h"
#include "tests/platform/bitmap_test_support.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using charart::gdiplus::kKeptTouchedBytes;
using charart::gdiplus::MapZeroedPages;
using charart::gdiplus::PageLookup;
using charart::gdiplus::PageRun;
using charart::gdiplus::TouchedPages;
using charart::gdiplus::UnmapZeroedPages;

namespace {

// The size of the engine's canvas, which is not a whole number of pages.
constexpr size_t kCanvasBytes = 2000 * 1000 * 4;

bool AllZero(const uint8_t* p, size_t size) {
    return std::all_of(p, p + size, [](uint8_t b) { return b == 0; });
}

bool SwapIsOn() {
    struct sysinfo info {};
    return sysinfo(&info) != 0 || info.totalswap != 0;
}

struct Writes {
    std::string name;
    std::function<void(uint8_t*, size_t)> write;
};

// However a block was written, the next one of its size reads as zeroes; one with a few touched
// pages comes back in place.
TEST(ZeroedPagesTest, AReturnedBlockComesBackAllZero) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const Writes cases[] = {
        {"nothing", [](uint8_t*, size_t) {}},
        {"first byte", [](uint8_t* p, size_t) { p[0] = 1; }},
        {"last byte", [](uint8_t* p, size_t size) { p[size - 1] = 0xFF; }},
        {"rows of text",
         [](uint8_t* p, size_t) {
             for (size_t row = 500; row < 516; ++row)
                 std::memset(p + row * 8000 + 40, 0xAB, 200);
         }},
        {"every third page",
         [page](uint8_t* p, size_t size) {
             for (size_t at = 7; at < size; at += 3 * page)
                 p[at] = 0x5A;
         }},
        {"read, never written",
         [page](uint8_t* p, size_t size) {
             volatile uint8_t sink = 0;
             for (size_t at = 0; at < size; at += 5 * page)
                 sink = sink + p[at];
         }},
        // More touched pages than a kept block may hold.
        {"all of it", [](uint8_t* p, size_t size) { std::memset(p, 0xEE, size); }},
        {"just past the budget",
         [](uint8_t* p, size_t) { std::memset(p, 0x11, kKeptTouchedBytes + 1); }},
    };
    for (const Writes& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t* block = MapZeroedPages(kCanvasBytes);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(AllZero(block, kCanvasBytes));
        c.write(block, kCanvasBytes);
        UnmapZeroedPages(block, kCanvasBytes);
        uint8_t* again = MapZeroedPages(kCanvasBytes);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(AllZero(again, kCanvasBytes));
        UnmapZeroedPages(again, kCanvasBytes);
    }
}

// Every way of telling touched pages that answers on this system gives the same runs: the
// pages written and no others, joined where they follow one another. Each pattern has a block
// size of its own, so that its block is fresh rather than one kept from before.
TEST(ZeroedPagesTest, EveryWayTellsTheTouchedPagesExactly) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    struct Pattern {
        std::string name;
        std::function<std::vector<size_t>(size_t pages)> written;  // page indexes, in order
    };
    const Pattern patterns[] = {
        {"none", [](size_t) { return std::vector<size_t>{}; }},
        {"first and last",
         [](size_t pages) {
             return std::vector<size_t>{0, pages - 1};
         }},
        {"a run across a page table",
         [](size_t) {
             return std::vector<size_t>{510, 511, 512, 513, 514};
         }},
        // More runs than the scan answers with at once.
        {"every third page",
         [](size_t pages) {
             std::vector<size_t> written;
             for (size_t i = 1; i < pages; i += 3)
                 written.push_back(i);
             return written;
         }},
    };
    size_t size = kCanvasBytes;
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        size += 5 * page + 123;
        const size_t pages = (size + page - 1) / page;
        const std::vector<size_t> written = pattern.written(pages);
        std::vector<PageRun> expected;
        for (size_t i : written) {
            if (!expected.empty() && expected.back().end == i)
                ++expected.back().end;
            else
                expected.push_back(PageRun{i, i + 1});
        }
        uint8_t* block = MapZeroedPages(size);
        ASSERT_NE(block, nullptr);
        for (size_t i : written)
            block[std::min(i * page + 17, size - 1)] = 0x42;
        for (const PageLookup way :
             {PageLookup::Scan, PageLookup::PageMap, PageLookup::Residency}) {
            SCOPED_TRACE(static_cast<int>(way));
            const auto runs = TouchedPages(block, size, way);
            if (!runs)
                continue;  // this way cannot tell here
            ASSERT_EQ(runs->size(), expected.size());
            for (size_t r = 0; r < expected.size(); ++r) {
                EXPECT_EQ((*runs)[r].first, expected[r].first);
                EXPECT_EQ((*runs)[r].end, expected[r].end);
            }
        }
        UnmapZeroedPages(block, size);
    }
}

TEST(ZeroedPagesTest, OnlyABlockOfTheSameSizeIsHandedOutAgain) {
    if (SwapIsOn())
        GTEST_SKIP() << "with swap, touched pages cannot be told apart and no block is kept";
    uint8_t* block = MapZeroedPages(kCanvasBytes);
    ASSERT_NE(block, nullptr);
    std::memset(block + 4096 * 100, 0x7F, 3 * 4096);
    UnmapZeroedPages(block, kCanvasBytes);

    // Another size gets fresh pages, all of them its own.
    const size_t other = kCanvasBytes + 4 * 4096;
    uint8_t* larger = MapZeroedPages(other);
    ASSERT_NE(larger, nullptr);
    EXPECT_NE(larger, block);
    EXPECT_TRUE(AllZero(larger, other));
    std::memset(larger, 1, other);

    uint8_t* same = MapZeroedPages(kCanvasBytes);
    EXPECT_EQ(same, block);
    EXPECT_TRUE(AllZero(same, kCanvasBytes));
    UnmapZeroedPages(same, kCanvasBytes);
    UnmapZeroedPages(larger, other);
}

// A forked child has pages of its own: what the parent has touched tells nothing of them. A
// block the child writes where the parent never did must still come back to it all zero.
TEST(ZeroedPagesTest, AForkedChildTellsItsOwnTouchedPages) {
    uint8_t* block = MapZeroedPages(kCanvasBytes);
    ASSERT_NE(block, nullptr);
    block[0] = 1;
    UnmapZeroedPages(block, kCanvasBytes);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint8_t* mine = MapZeroedPages(kCanvasBytes);
        if (!mine)
            _exit(2);
        std::memset(mine + kCanvasBytes - 3 * 4096, 0x3C, 3 * 4096);
        mine[4096 * 300] = 0x3C;
        UnmapZeroedPages(mine, kCanvasBytes);
        uint8_t* again = MapZeroedPages(kCanvasBytes);
        _exit(again && AllZero(again, kCanvasBytes) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    uint8_t* again = MapZeroedPages(kCanvasBytes);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(AllZero(again, kCanvasBytes));
    UnmapZeroedPages(again, kCanvasBytes);
}

class ZeroedCanvasTest : public BitmapSessionFixture {};

// The engine's road: a canvas drawn on and disposed, then a new one, which must hold only zero
// pixels however the last one was written.
TEST_F(ZeroedCanvasTest, ANewCanvasAfterADrawnOneHoldsOnlyZeroPixels) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        GpBitmap* canvas = NewBitmap(2000, 1000, PixelFormat32bppARGB);
        ASSERT_NE(canvas, nullptr);
        Rect all{0, 0, 2000, 1000};
        BitmapData data{};
        ASSERT_EQ(GdipBitmapLockBits(canvas, &all, ImageLockModeRead, PixelFormat32bppARGB, &data),
                  Ok);
        bool zero = true;
        for (UINT y = 0; y < data.Height && zero; ++y)
            zero = AllZero(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride,
                           data.Width * 4);
        EXPECT_TRUE(zero);
        ASSERT_EQ(GdipBitmapUnlockBits(canvas, &data), Ok);

        GpGraphics* graphics = nullptr;
        ASSERT_EQ(GdipGetImageGraphicsContext(canvas, &graphics), Ok);
        GpSolidFill* brush = nullptr;
        ASSERT_EQ(GdipCreateSolidFill(0xFF000000 | static_cast<ARGB>(round + 1), &brush), Ok);
        // A stripe of a few rows, then (second round) the whole canvas.
        EXPECT_EQ(GdipFillRectangleI(graphics, brush, 10, 300 + round, 500,
                                     round == 1 ? 1000 : 12),
                  Ok);
        EXPECT_EQ(GdipBitmapSetPixel(canvas, 1999, 999, 0x12345678), Ok);
        GdipDeleteBrush(brush);
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(canvas);
    }
}

}  // namespace
