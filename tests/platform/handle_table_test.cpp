#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/win32/handle_table_p.h"

using charart::platform::Access;
using charart::platform::HandleTable;
using charart::platform::InsertError;
using charart::platform::LeaseError;

namespace {

struct Tracked {
    explicit Tracked(std::atomic<int>* destroyed, int value = 0)
        : destroyed(destroyed), value(value) {}
    ~Tracked() { ++*destroyed; }
    std::atomic<int>* destroyed;
    int value;
};

using Table = HandleTable<Tracked>;

uint32_t Add(Table& table, std::atomic<int>* destroyed, int value = 0) {
    auto object = std::make_unique<Tracked>(destroyed, value);
    return table.Insert(object).handle;
}

bool Names(Table& table, uint32_t handle) {
    return static_cast<bool>(table.Acquire(handle, Access::Shared));
}

void Free(Table& table, uint32_t handle) {
    auto lease = table.Acquire(handle, Access::Exclusive);
    ASSERT_TRUE(lease);
    table.Remove(lease);
}

// Enough objects to fill several of the table's growing chunks of slots: every one stays found
// by its own handle, and the table's end destroys each once.
TEST(HandleTable, HandlesAreNonZeroUniqueAndLeaseTheirObject) {
    constexpr int kObjects = 2100;
    std::atomic<int> destroyed = 0;
    {
        Table table;
        std::vector<uint32_t> handles;
        std::set<uint32_t> seen;
        for (int i = 0; i < kObjects; ++i) {
            const uint32_t h = Add(table, &destroyed, i);
            ASSERT_NE(h, 0u);
            EXPECT_TRUE(seen.insert(h).second);
            EXPECT_EQ(table.Acquire(h, Access::Shared).Get()->value, i);
            handles.push_back(h);
        }
        for (int i = 0; i < kObjects; ++i)
            ASSERT_EQ(table.Acquire(handles[i], Access::Shared).Get()->value, i) << i;
        EXPECT_EQ(table.Size(), size_t{kObjects});
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, kObjects);
}

TEST(HandleTable, RemovedStaleAndForgedHandlesFindNothing) {
    std::atomic<int> destroyed = 0;
    Table table;
    const uint32_t h = Add(table, &destroyed, 7);
    Free(table, h);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(Names(table, h));
    EXPECT_EQ(table.Acquire(h, Access::Exclusive).Error(), LeaseError::NotFound);

    const uint32_t reused = Add(table, &destroyed);
    EXPECT_NE(reused, h);
    EXPECT_FALSE(Names(table, h));
    for (uint32_t forged : {0u, 1u, 0xFFFFFFFFu, reused ^ (1u << Table::kIndexBits), reused + 1000u})
        EXPECT_FALSE(Names(table, forged)) << forged;
}

// One slot freed and taken again over and over: its handles never repeat, and once its
// generations are used up the slot is retired while fresh slots remain.
TEST(HandleTable, ASlotIsRetiredBeforeItsGenerationWraps) {
    std::atomic<int> destroyed = 0;
    Table table;
    const uint32_t first = Add(table, &destroyed);
    Free(table, first);
    std::set<uint32_t> seen{first};
    uint32_t last = first;
    for (uint32_t cycle = 0; cycle < Table::kMaxGeneration + 5; ++cycle) {
        last = Add(table, &destroyed);
        ASSERT_NE(last, 0u);
        ASSERT_TRUE(seen.insert(last).second) << "handle handed out twice at cycle " << cycle;
        ASSERT_FALSE(Names(table, first));
        Free(table, last);
    }
    // The first slot served every generation it has, then a second slot took over.
    EXPECT_NE(last & Table::kIndexMask, first & Table::kIndexMask);
}

// A table of three slots, one of them holding an object throughout: the other two hand out
// every number they have before any comes back, and then the numbers come back in the order
// they were first handed out, so creation never runs out for good.
TEST(HandleTable, NumbersComeBackOnlyOnceEveryOtherHasBeenHandedOut) {
    std::atomic<int> destroyed = 0;
    Table table(/*open=*/true, /*slots=*/3);
    const uint32_t kept = Add(table, &destroyed);
    std::set<uint32_t> seen{kept};
    std::vector<uint32_t> firstRound;
    for (uint32_t i = 0; i < 2 * Table::kMaxGeneration; ++i) {
        const uint32_t h = Add(table, &destroyed);
        ASSERT_NE(h, 0u) << "space ran out after " << i;
        ASSERT_TRUE(seen.insert(h).second) << "handle handed out twice after " << i;
        firstRound.push_back(h);
        Free(table, h);
    }
    for (uint32_t i = 0; i < firstRound.size(); ++i) {
        const uint32_t h = Add(table, &destroyed);
        ASSERT_EQ(h, firstRound[i]) << "at " << i;
        ASSERT_EQ(table.Acquire(kept, Access::Shared).Get()->destroyed, &destroyed);
        Free(table, h);
    }
    EXPECT_TRUE(Names(table, kept));

    // Only a table whose every slot holds a live object is full.
    const uint32_t second = Add(table, &destroyed), third = Add(table, &destroyed);
    ASSERT_NE(second, 0u);
    ASSERT_NE(third, 0u);
    auto refused = std::make_unique<Tracked>(&destroyed);
    EXPECT_EQ(table.Insert(refused).error, InsertError::Full);
    Free(table, second);
    EXPECT_EQ(table.Insert(refused).error, InsertError::None);
}

TEST(HandleTable, AnExclusiveLeaseExcludesEveryOtherAndSharedOnesCoexist) {
    std::atomic<int> destroyed = 0;
    Table table;
    const uint32_t h = Add(table, &destroyed);
    {
        auto reader1 = table.Acquire(h, Access::Shared);
        auto reader2 = table.Acquire(h, Access::Shared);
        ASSERT_TRUE(reader1 && reader2);
        EXPECT_EQ(table.Acquire(h, Access::Exclusive).Error(), LeaseError::Busy);
    }
    {
        auto writer = table.Acquire(h, Access::Exclusive);
        ASSERT_TRUE(writer);
        EXPECT_EQ(table.Acquire(h, Access::Shared).Error(), LeaseError::Busy);
        EXPECT_EQ(table.Acquire(h, Access::Exclusive).Error(), LeaseError::Busy);
    }
    EXPECT_TRUE(table.Acquire(h, Access::Exclusive));
}

TEST(HandleTable, TheKindTestRefusesAnotherKindWithoutHoldingTheObject) {
    std::atomic<int> destroyed = 0;
    Table table;
    auto object = std::make_unique<Tracked>(&destroyed);
    const uint32_t h = table.Insert(object, /*kind=*/3).handle;
    auto other = table.Acquire(h, Access::Exclusive, [](uint16_t kind) { return kind == 4; });
    EXPECT_EQ(other.Error(), LeaseError::NotFound);
    EXPECT_TRUE(table.Acquire(h, Access::Exclusive, [](uint16_t kind) { return kind == 3; }));
}

TEST(HandleTable, CloseHandsBackEveryObjectAndRefusesNewOnesUntilOpened) {
    std::atomic<int> destroyed = 0;
    Table table;
    std::vector<uint32_t> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(Add(table, &destroyed));
    {
        auto objects = table.Close();
        EXPECT_EQ(objects.size(), 5u);
        EXPECT_EQ(destroyed, 0);  // destroyed by the caller, outside the table's lock
    }
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(table.Size(), 0u);
    for (uint32_t h : handles)
        EXPECT_FALSE(Names(table, h));

    auto refused = std::make_unique<Tracked>(&destroyed);
    EXPECT_EQ(table.Insert(refused).error, InsertError::Closed);
    EXPECT_NE(refused, nullptr);  // still the caller's
    table.Open();
    EXPECT_EQ(table.Insert(refused).error, InsertError::None);
    EXPECT_EQ(refused, nullptr);
}

TEST(HandleTable, AnObjectLeasedAtCloseIsDestroyedByItsLastLease) {
    std::atomic<int> destroyed = 0;
    Table table;
    const uint32_t h = Add(table, &destroyed);
    auto reader = table.Acquire(h, Access::Shared);
    auto objects = table.Close();
    EXPECT_TRUE(objects.empty());
    EXPECT_FALSE(Names(table, h));
    EXPECT_EQ(reader.Get()->destroyed, &destroyed);  // still alive for its holder
    EXPECT_EQ(destroyed, 0);
    reader = {};
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(table.Size(), 0u);
}

// Holders that used the object in turn give their leases back after a Close; whichever is last
// destroys the object, and the destructor reads what every holder wrote (ThreadSanitizer sees a
// race here unless giving a lease back also acquires what the earlier holders released).
TEST(HandleTable, TheLastLeaseAfterCloseDestroysWhatEveryHolderWrote) {
    constexpr int kHolders = 4;
    struct Shared {
        explicit Shared(std::atomic<int>* sum) : sum(sum) {}
        ~Shared() {
            for (int mark : marks)
                *sum += mark;
        }
        std::atomic<int>* sum;
        int marks[kHolders] = {};
    };
    HandleTable<Shared> table;
    std::atomic<int> sum = 0;
    for (int round = 0; round < 100; ++round) {
        auto object = std::make_unique<Shared>(&sum);
        const uint32_t h = table.Insert(object).handle;
        std::atomic<bool> closed = false;
        std::vector<std::thread> holders;
        std::atomic<int> leased = 0;
        for (int t = 0; t < kHolders; ++t) {
            holders.emplace_back([&, t] {
                auto lease = table.Acquire(h, Access::Shared);
                ++leased;
                while (!closed)
                    std::this_thread::yield();
                lease.Get()->marks[t] = t + 1;
            });
        }
        while (leased < kHolders)
            std::this_thread::yield();
        EXPECT_TRUE(table.Close().empty());
        closed = true;
        for (auto& holder : holders)
            holder.join();
        table.Open();
    }
    EXPECT_EQ(sum, 100 * (1 + 2 + 3 + 4));
}

TEST(HandleTable, ConcurrentInsertLeaseRemoveKeepsEveryHandleDistinct) {
    std::atomic<int> destroyed = 0;
    Table table;
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::vector<uint32_t>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const uint32_t h = Add(table, &destroyed, t * kRounds + i);
                auto lease = table.Acquire(h, Access::Exclusive);
                ASSERT_TRUE(lease);
                ASSERT_EQ(lease.Get()->value, t * kRounds + i);
                if (i % 2)
                    table.Remove(lease);
                else
                    kept[t].push_back(h);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<uint32_t> all;
    for (auto& handles : kept)
        for (uint32_t h : handles)
            EXPECT_TRUE(all.insert(h).second);
    EXPECT_EQ(table.Size(), all.size());
    EXPECT_EQ(destroyed, kThreads * kRounds / 2);
}

// Readers lease and give back while another thread removes: a lease either finds the live
// object or nothing, never a destroyed one (AddressSanitizer watches).
TEST(HandleTable, RemovalRacingLookupsNeverExposesADestroyedObject) {
    std::atomic<int> destroyed = 0;
    Table table;
    for (int round = 0; round < 200; ++round) {
        const uint32_t h = Add(table, &destroyed, round);
        std::atomic<bool> go = false;
        std::thread reader([&] {
            while (!go) {
            }
            for (int i = 0; i < 200; ++i) {
                auto lease = table.Acquire(h, Access::Shared);
                if (lease) {
                    ASSERT_EQ(lease.Get()->value, round);
                }
            }
        });
        go = true;
        for (;;) {
            auto lease = table.Acquire(h, Access::Exclusive);
            if (lease) {
                table.Remove(lease);
                break;
            }
            ASSERT_EQ(lease.Error(), LeaseError::Busy);
        }
        reader.join();
    }
    EXPECT_EQ(destroyed, 200);
}

}  // namespace
