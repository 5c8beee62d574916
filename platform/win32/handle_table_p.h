// A thread-safe table that names objects by 32-bit numbers.
//
// A number is a slot index and the slot's generation. Once an object is removed its number, and
// any number not handed out, finds nothing. A number is handed out again only after every other
// number has been: a freed slot is taken again (with its next generation) oldest first, fresh
// slots are opened only when no freed slot is left, and a slot whose generations are all used
// is retired until the whole space is used up. Only then do retired slots come back, oldest
// first, with their generations restarted. Up to kMaxSlots objects live at once; past that,
// Insert answers Full. The numbers a slot would have had while its object stays alive are the
// only ones the cycle skips.
//
// Looking an object up takes no lock. A caller leases the object, shared or exclusive, with one
// atomic operation on the slot's state word; the lease keeps the object alive and is given back
// with one more. A lease that collides with another (an exclusive one with any, a shared one
// with an exclusive one) is refused as Busy, never waited for. Inserting, removing and closing
// take the table's mutex.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/win32/handle_number.h"

namespace charart::platform {

enum class Access { Shared, Exclusive };

enum class LeaseError {
    None,
    NotFound,  // null, removed, stale, forged or of another kind
    Busy,      // leased by someone else in a way that excludes this lease
};

enum class InsertError {
    None,
    Closed,  // the table is closed: nothing may be added until it opens again
    Full,    // every slot holds a live object (or no memory for more slots)
};

template <class T>
class HandleTable {
    struct Slot;

public:
    static constexpr uint32_t kIndexBits = 20;
    static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr uint32_t kMaxSlots = kIndexMask;  // slot 0 is never used: no handle is 0
    static constexpr uint32_t kMaxGeneration = (1u << (32 - kIndexBits)) - 1;

    // An object leased from the table, given back when the lease ends.
    class Lease {
    public:
        Lease() = default;
        explicit Lease(LeaseError error) : error_(error) {}
        Lease(Lease&& other) noexcept { *this = std::move(other); }
        Lease& operator=(Lease&& other) noexcept {
            if (this != &other) {
                Release();
                table_ = std::exchange(other.table_, nullptr);
                slot_ = std::exchange(other.slot_, nullptr);
                access_ = other.access_;
                error_ = other.error_;
            }
            return *this;
        }
        ~Lease() { Release(); }

        explicit operator bool() const { return slot_ != nullptr; }
        LeaseError Error() const { return error_; }
        T* Get() const { return slot_ ? slot_->object : nullptr; }
        uint16_t Kind() const { return slot_->kind; }

    private:
        friend class HandleTable;
        Lease(HandleTable* table, Slot* slot, Access access)
            : table_(table), slot_(slot), access_(access) {}

        void Release() {
            if (slot_)
                table_->GiveBack(*std::exchange(slot_, nullptr), access_);
        }

        HandleTable* table_ = nullptr;
        Slot* slot_ = nullptr;
        Access access_ = Access::Shared;
        LeaseError error_ = LeaseError::NotFound;
    };

    struct Inserted {
        uint32_t handle = 0;
        InsertError error = InsertError::None;
    };

    // slots caps the slots the table opens (at most kMaxSlots), so that a test can use the whole
    // space up.
    explicit HandleTable(bool open = true, uint32_t slots = kMaxSlots)
        : open_(open), slotLimit_(slots < kMaxSlots ? slots : kMaxSlots) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    ~HandleTable() {
        for (uint32_t c = 0; c < kChunks; ++c) {
            Slot* slots = chunks_[c].load(std::memory_order_relaxed);
            if (!slots)
                continue;
            for (uint32_t i = 0; i < ChunkSize(c); ++i)
                delete slots[i].object;
            delete[] slots;
        }
    }

    bool IsOpen() const { return open_.load(std::memory_order_acquire); }

    // Lets Insert add objects again after Close.
    void Open() {
        std::lock_guard lock(mutex_);
        open_.store(true, std::memory_order_release);
    }

    // Names the object. The object is the table's only if the insertion succeeds; otherwise it
    // stays with the caller. Under the mutex that Close takes, so no object slips in after a
    // Close has emptied the table.
    Inserted Insert(std::unique_ptr<T>& object, uint16_t kind = 0) {
        std::lock_guard lock(mutex_);
        if (!open_.load(std::memory_order_relaxed))
            return {0, InsertError::Closed};
        const uint32_t index = TakeFreeSlot();
        if (index == 0)
            return {0, InsertError::Full};
        Slot& slot = SlotAt(index);
        const uint64_t generation = Generation(slot.state.load(std::memory_order_relaxed)) + 1;
        slot.object = object.release();
        slot.kind = kind;
        slot.state.store(generation << 32 | kLive, std::memory_order_release);
        ++live_;
        return {static_cast<uint32_t>(generation) << kIndexBits | index, InsertError::None};
    }

    // Leases the object that handle names, if accepts(kind) holds for it.
    template <class Accepts>
    Lease Acquire(uint32_t handle, Access access, Accepts&& accepts) {
        Slot* slot = Lookup(handle);
        if (!slot)
            return Lease(LeaseError::NotFound);
        const uint64_t generation = handle >> kIndexBits;
        uint64_t state = slot->state.load(std::memory_order_acquire);
        for (;;) {
            if (Generation(state) != generation || !(state & kLive))
                return Lease(LeaseError::NotFound);
            uint64_t wanted;
            if (access == Access::Exclusive) {
                if (state & (kExclusive | kSharedMask))
                    return Lease(LeaseError::Busy);
                wanted = state | kExclusive;
            } else {
                if ((state & kExclusive) || (state & kSharedMask) == kSharedMask)
                    return Lease(LeaseError::Busy);
                wanted = state + 1;
            }
            if (slot->state.compare_exchange_weak(state, wanted, std::memory_order_acquire,
                                                  std::memory_order_acquire))
                break;
        }
        Lease lease(this, slot, access);
        if (!accepts(slot->kind))
            return Lease(LeaseError::NotFound);  // the lease above is given back here
        return lease;
    }

    Lease Acquire(uint32_t handle, Access access) {
        return Acquire(handle, access, [](uint16_t) { return true; });
    }

    // Takes the object out of the table and hands it to the caller to destroy outside any lock.
    // The lease must be exclusive; it is spent.
    std::unique_ptr<T> Remove(Lease& lease) {
        Slot& slot = *std::exchange(lease.slot_, nullptr);
        std::lock_guard lock(mutex_);
        return TakeOut(slot, slot.state.load(std::memory_order_relaxed));
    }

    // Closes the table and empties it. The objects come back to be destroyed outside the lock;
    // one that is leased at this moment is destroyed by whoever gives the last lease back. Throws
    // std::bad_alloc, with the table still open and unchanged, when there is no memory for the
    // list of objects.
    std::vector<std::unique_ptr<T>> Close() {
        std::vector<std::unique_ptr<T>> objects;
        std::lock_guard lock(mutex_);
        objects.reserve(live_);
        open_.store(false, std::memory_order_release);
        for (uint32_t index = 1; index < next_; ++index) {
            Slot& slot = SlotAt(index);
            const uint64_t state = slot.state.fetch_and(~kLive, std::memory_order_acq_rel);
            if ((state & kLive) && !(state & kLeased))
                objects.push_back(TakeOut(slot, state & ~kLive));
        }
        return objects;
    }

    size_t Size() const {
        std::lock_guard lock(mutex_);
        return live_;
    }

private:
    // The state word: generation in the high half, then the live and exclusive bits and the
    // count of shared leases.
    static constexpr uint64_t kLive = 1ull << 31;
    static constexpr uint64_t kExclusive = 1ull << 30;
    static constexpr uint64_t kSharedMask = kExclusive - 1;
    static constexpr uint64_t kLeased = kExclusive | kSharedMask;

    // Slots sit in chunks that are never moved or freed while the table lives, each on a cache
    // line of its own so that threads working on different objects do not slow each other.
    struct alignas(64) Slot {
        std::atomic<uint64_t> state{0};
        T* object = nullptr;
        uint32_t index = 0;
        uint32_t nextFree = 0;
        uint16_t kind = 0;
    };
    // Chunk c holds kFirstChunk << c slots, twice the one before: a program that makes a few
    // objects clears one page of slots, not sixteen, and the whole space takes fifteen chunks.
    static constexpr uint32_t kFirstChunkBits = 6;
    static constexpr uint32_t kFirstChunk = 1u << kFirstChunkBits;
    static constexpr uint32_t kChunks =
        static_cast<uint32_t>(std::bit_width(kMaxSlots + kFirstChunk)) - kFirstChunkBits;
    static constexpr uint32_t ChunkSize(uint32_t chunk) { return kFirstChunk << chunk; }
    struct Place {
        uint32_t chunk;
        uint32_t offset;
    };
    static constexpr Place PlaceOf(uint32_t index) {
        const uint32_t shifted = index + kFirstChunk;
        const uint32_t chunk =
            static_cast<uint32_t>(std::bit_width(shifted)) - 1 - kFirstChunkBits;
        return {chunk, shifted - ChunkSize(chunk)};
    }
    static_assert(PlaceOf(kMaxSlots).chunk == kChunks - 1);

    static uint64_t Generation(uint64_t state) { return state >> 32; }

    Slot& SlotAt(uint32_t index) {
        const Place place = PlaceOf(index);
        return chunks_[place.chunk].load(std::memory_order_acquire)[place.offset];
    }

    Slot* Lookup(uint32_t handle) {
        const uint32_t index = handle & kIndexMask;
        if (index == 0)
            return nullptr;
        const Place place = PlaceOf(index);
        Slot* slots = chunks_[place.chunk].load(std::memory_order_acquire);
        return slots ? &slots[place.offset] : nullptr;
    }

    void GiveBack(Slot& slot, Access access) {
        // Acquire as well as release: the last lease given back after a Close destroys the
        // object, so it must see everything the other holders did with it before they let go.
        const uint64_t state =
            access == Access::Exclusive
                ? slot.state.fetch_and(~kExclusive, std::memory_order_acq_rel) & ~kExclusive
                : slot.state.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (!(state & kLive) && !(state & kLeased)) {
            // The table was closed while this lease was out: the object is ours to destroy.
            std::unique_ptr<T> object;
            {
                std::lock_guard lock(mutex_);
                object = TakeOut(slot, state);
            }
        }
    }

    // Empties a slot that nobody leases and puts it back for reuse, or among the retired slots
    // when its generations are used up. Under the mutex; allocates nothing, so it cannot fail
    // half-way.
    std::unique_ptr<T> TakeOut(Slot& slot, uint64_t state) {
        std::unique_ptr<T> object(std::exchange(slot.object, nullptr));
        slot.state.store(state & ~(kLive | kLeased), std::memory_order_release);
        --live_;
        Push(Generation(state) < kMaxGeneration ? free_ : retired_, slot.index);
        return object;
    }

    // Slots waiting to be taken again, oldest first, linked through Slot::nextFree. Taking the
    // oldest spreads the generations of a busy table.
    struct SlotQueue {
        uint32_t head = 0;
        uint32_t tail = 0;
    };

    void Push(SlotQueue& queue, uint32_t index) {
        SlotAt(index).nextFree = 0;
        if (queue.tail)
            SlotAt(queue.tail).nextFree = index;
        else
            queue.head = index;
        queue.tail = index;
    }

    uint32_t Pop(SlotQueue& queue) {
        const uint32_t index = queue.head;
        if (index) {
            queue.head = SlotAt(index).nextFree;
            if (!queue.head)
                queue.tail = 0;
        }
        return index;
    }

    // A freed slot with generations left, else a fresh slot, else (the whole space used up) the
    // slot retired longest ago, its generations starting over.
    uint32_t TakeFreeSlot() {
        if (const uint32_t index = Pop(free_))
            return index;
        if (next_ <= slotLimit_)
            return OpenSlot();
        const uint32_t index = Pop(retired_);
        if (index)
            SlotAt(index).state.store(0, std::memory_order_relaxed);
        return index;
    }

    // The slot after the last one opened; 0 when no memory is left for its chunk.
    uint32_t OpenSlot() {
        const uint32_t c = PlaceOf(next_).chunk;
        if (!chunks_[c].load(std::memory_order_relaxed)) {
            Slot* fresh = new (std::nothrow) Slot[ChunkSize(c)];
            if (!fresh)
                return 0;
            chunks_[c].store(fresh, std::memory_order_release);
        }
        SlotAt(next_).index = next_;
        return next_++;
    }

    mutable std::mutex mutex_;
    std::atomic<bool> open_;
    std::array<std::atomic<Slot*>, kChunks> chunks_{};
    const uint32_t slotLimit_;
    uint32_t next_ = 1;  // the first slot never handed out
    SlotQueue free_;
    SlotQueue retired_;
    size_t live_ = 0;
};

}  // namespace charart::platform
