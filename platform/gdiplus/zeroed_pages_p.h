#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace charart::gdiplus {

// Zeroed memory mapped straight from the kernel, for pixel buffers of a megabyte and more: a
// large canvas costs only the pages that drawing touches.
//
// A block handed back is kept for the next request of the same size when few of its pages were
// touched and those can be told apart exactly: they are cleared, and the block is handed out
// again already in place. Faulting a page in costs far more than clearing it (a dozen
// microseconds against a few hundred nanoseconds), and unmapping frees page tables too, so a
// program that makes and drops the same large canvas over and over (the engine does, for every
// text) pays for its pages once.
//
// Null when no memory is to be had. size must not be 0.
uint8_t* MapZeroedPages(size_t size);
// Gives back what MapZeroedPages(size) handed out.
void UnmapZeroedPages(uint8_t* pages, size_t size);

// Pages [first, end) of a block, counted from its start.
struct PageRun {
    size_t first;
    size_t end;
};

// The ways of telling which pages of a block were touched: the page map's scan, its entries
// read one per page, and residency (only where there is no swap). UnmapZeroedPages takes the
// first that answers.
enum class PageLookup { Scan, PageMap, Residency };

// The runs of touched pages of a block that MapZeroedPages handed out, in order; nullopt when
// that way cannot tell.
std::optional<std::vector<PageRun>> TouchedPages(const uint8_t* pages, size_t size, PageLookup way);

// Touched pages that a block may hold and still be kept: beyond this, clearing them costs about
// what fresh pages would, and the memory is better given back.
inline constexpr size_t kKeptTouchedBytes = size_t{4} << 20;

}  // namespace charart::gdiplus
