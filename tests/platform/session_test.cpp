/*
 * Tests the session lifecycle of the Gdiplus flat API: which versions start, which arguments are
 * refused, and how calls behave inside, outside and across sessions. Each test starts its own
 * sessions through Start and ends them, so the next test begins with none running.
 * CallsOutsideASessionAnswerNotInitialized depends on this, since its first brush must be refused.
 * Running probes for a live session by making a brush and deleting it at once.
 * NoObjectMadeDuringShutdownOutlivesTheSession races brush creation against shutdown and checks
 * the object table from inside the next session.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/objects_p.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The input is value-initialised, so only the version and the background-thread flag vary; the
// output may stay null unless the hooks are wanted.
Status Start(ULONG_PTR* token, UINT32 version = 1, GdiplusStartupOutput* output = nullptr,
             BOOL suppressThread = FALSE) {
    GdiplusStartupInput input{};
    input.GdiplusVersion = version;
    input.SuppressBackgroundThread = suppressThread;
    return GdiplusStartup(token, &input, output);
}

// GdipCreateSolidFill answers Ok only inside a session, and deleting the brush keeps the probe
// from leaving an object in the table.
bool Running() {
    GpSolidFill* brush = nullptr;
    const Status status = GdipCreateSolidFill(0, &brush);
    if (status == Ok)
        GdipDeleteBrush(brush);
    return status == Ok;
}

TEST(GdiplusSession, VersionsOneAndTwoStartOthersAreRefused) {
    struct Case {
        UINT32 version;
        Status expected;
    };
    // Only versions 1 and 2 start; 0, 3 and the largest UINT32 are refused.
    for (Case c :
         {Case{1, Ok}, Case{2, Ok}, Case{0, UnsupportedGdiplusVersion},
          Case{3, UnsupportedGdiplusVersion}, Case{0xFFFFFFFF, UnsupportedGdiplusVersion}}) {
        ULONG_PTR token = 0;
        EXPECT_EQ(Start(&token, c.version), c.expected) << c.version;
        if (c.expected == Ok) {
            EXPECT_NE(token, 0u);
            GdiplusShutdown(token);
        }
        // Whether the case started and shut down or was refused, no session may remain.
        EXPECT_FALSE(Running());
    }
}

TEST(GdiplusSession, MissingArgumentsAreInvalid) {
    ULONG_PTR token = 0;
    EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
    // Suppressing the background thread means running the hooks: they need somewhere to go.
    EXPECT_EQ(Start(&token, 1, nullptr, TRUE), InvalidParameter);
    EXPECT_FALSE(Running());
}

TEST(GdiplusSession, SuppressedBackgroundThreadHandsOutWorkingHooks) {
    ULONG_PTR token = 0;
    GdiplusStartupOutput output{};
    ASSERT_EQ(Start(&token, 1, &output, TRUE), Ok);
    ASSERT_NE(output.NotificationHook, nullptr);
    ASSERT_NE(output.NotificationUnhook, nullptr);
    ULONG_PTR hookToken = 1;
    EXPECT_EQ(output.NotificationHook(&hookToken), Ok);
    output.NotificationUnhook(hookToken);
    GdiplusShutdown(token);
}

TEST(GdiplusSession, CallsOutsideASessionAnswerNotInitialized) {
    GpSolidFill* brush = nullptr;
    EXPECT_EQ(GdipCreateSolidFill(0xFF000000, &brush), GdiplusNotInitialized);
    // Allocation is refused outside a session too, with a null pointer rather than a status.
    EXPECT_EQ(GdipAlloc(16), nullptr);

    ULONG_PTR token = 0;
    ASSERT_EQ(Start(&token), Ok);
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    GdiplusShutdown(token);

    ARGB color = 0;
    // The pointer still names a brush from the ended session, yet both calls answer
    // GdiplusNotInitialized.
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), GdiplusNotInitialized);
    EXPECT_EQ(GdipDeleteBrush(brush), GdiplusNotInitialized);
}

TEST(GdiplusSession, SessionsNestAndTheLastShutdownReleasesEverything) {
    ULONG_PTR first = 0, second = 0;
    ASSERT_EQ(Start(&first), Ok);
    ASSERT_EQ(Start(&second, 2), Ok);
    EXPECT_NE(first, second);

    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF112233, &brush), Ok);

    GdiplusShutdown(first);
    GdiplusShutdown(first);  // already over: ignored, the second session stays up
    ARGB color = 0;
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), Ok);
    EXPECT_EQ(color, 0xFF112233u);

    GdiplusShutdown(second);
    EXPECT_FALSE(Running());

    // A new session does not see the objects of the one before.
    ULONG_PTR third = 0;
    ASSERT_EQ(Start(&third), Ok);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    // A session is up again, so the stale brush is refused as InvalidParameter, not
    // GdiplusNotInitialized.
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), InvalidParameter);
    GdiplusShutdown(second);  // a token of a finished session does not end this one
    EXPECT_TRUE(Running());
    GdiplusShutdown(third);
}

TEST(GdiplusSession, AllocAndFreeInsideASession) {
    ULONG_PTR token = 0;
    ASSERT_EQ(Start(&token), Ok);
    // Zero bytes must still give a non-null pointer; the memset writes each byte of the larger
    // blocks.
    for (size_t size : {size_t{0}, size_t{1}, size_t{4096}}) {
        void* p = GdipAlloc(size);
        ASSERT_NE(p, nullptr) << size;
        std::memset(p, 0xAB, size);
        GdipFree(p);
    }
    // Freeing null is expected to do nothing.
    GdipFree(nullptr);
    GdiplusShutdown(token);
}

// A brush made while the last session shuts down belongs to that session: either it is made
// before the table closes and released with it, or it is refused. None lives on into the next.
TEST(GdiplusSession, NoObjectMadeDuringShutdownOutlivesTheSession) {
    // Fifty rounds give shutdown many chances to land between two creations.
    for (int round = 0; round < 50; ++round) {
        ULONG_PTR token = 0;
        ASSERT_EQ(Start(&token), Ok);
        std::vector<GpSolidFill*> made;
        std::atomic<bool> started = false;
        std::thread maker([&] {
            for (int i = 0; i < 2000; ++i) {
                GpSolidFill* brush = nullptr;
                const Status status = GdipCreateSolidFill(0xFF000000, &brush);
                // Set after the first call returns, so the shutdown races with later creations.
                started = true;
                if (status == Ok)
                    made.push_back(brush);
                else
                    ASSERT_EQ(status, GdiplusNotInitialized);
            }
        });
        // A busy wait, so the shutdown follows the first creation as closely as it can.
        while (!started) {
        }
        GdiplusShutdown(token);
        // made is written only by the maker thread, so it is read only after the join.
        maker.join();

        ASSERT_EQ(Start(&token), Ok);
        // Right after the restart the table must be empty: no brush from the racing thread
        // survives.
        EXPECT_EQ(charart::gdiplus::Objects().Size(), 0u) << "round " << round;
        for (GpSolidFill* brush : made) {
            ARGB color = 0;
            ASSERT_EQ(GdipGetSolidFillColor(brush, &color), InvalidParameter);
        }
        GdiplusShutdown(token);
    }
}

TEST(GdiplusSession, TheDefaultStartupInputAsksForVersionOne) {
    GdiplusStartupInput input;
    EXPECT_EQ(input.GdiplusVersion, 1u);
    EXPECT_EQ(input.DebugEventCallback, nullptr);
    EXPECT_EQ(input.SuppressBackgroundThread, FALSE);
    EXPECT_EQ(input.SuppressExternalCodecs, FALSE);
    GdiplusStartupInput custom(nullptr, TRUE, TRUE);
    EXPECT_EQ(custom.SuppressBackgroundThread, TRUE);
    EXPECT_EQ(custom.SuppressExternalCodecs, TRUE);

    ULONG_PTR token = 0;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    GdiplusShutdown(token);
}

}  // namespace
