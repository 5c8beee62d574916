// Access to a global memory block for the stream over it. Each call runs under the block's own
// lock, so a stream reads and writes without a GlobalLock/GlobalUnlock pair per call and never
// holds a pointer into a block that another thread may resize or free.
//
// A stream names its block by the block's id, not by its public handle: a fixed block's handle is
// its address, which the allocator may give to the next fixed block once this one is freed,
// whereas an id is never given to a second block. So a stream whose block was freed by hand gets
// an error and never reads, grows or frees whichever block took the memory next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"

namespace charart::platform {

enum class BlockStatus {
    Ok,
    BadHandle,  // the handle or id names no block (freed, or never handed out)
    Fixed,      // a fixed block cannot move, so it cannot grow past the memory it has
    NoMemory,   // the block cannot be that large
};

enum class GlobalBlockId : uint32_t {};

// The largest block there can be: one that an offset of type ptrdiff_t still spans.
inline constexpr uint64_t kMaxGlobalBlockSize = PTRDIFF_MAX;

// The id of the block that a public handle names (a movable block's handle or a fixed block's
// address).
BlockStatus FindGlobalBlock(HGLOBAL handle, GlobalBlockId* id);

// The block's public handle as it stands now: a fixed block's is its current address.
BlockStatus GlobalBlockHandle(GlobalBlockId id, HGLOBAL* handle);

BlockStatus GlobalBlockSize(GlobalBlockId id, uint64_t* size);

// Copies the bytes at [offset, offset + count) that lie inside the block; *copied says how many
// (0 when offset is at or past the end).
BlockStatus ReadGlobalBlock(GlobalBlockId id, uint64_t offset, void* dest, size_t count,
                            size_t* copied);

// Writes count bytes at offset. Bytes that reach past the end grow the block first; a gap
// between the old end and offset reads as zeros. A movable block grows as GlobalReAlloc with
// GMEM_MOVEABLE grows it, locked or not; a fixed block grows only in place.
BlockStatus WriteGlobalBlock(GlobalBlockId id, uint64_t offset, const void* src, size_t count);

// Sets the block's size, keeping the bytes that stay and zero-filling new ones; moves as
// WriteGlobalBlock does.
BlockStatus ResizeGlobalBlock(GlobalBlockId id, uint64_t size);

// Frees the block if it still lives; BadHandle when it is already gone.
BlockStatus FreeGlobalBlock(GlobalBlockId id);

}  // namespace charart::platform
