#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/gdiplus/brush_p.h"
#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using charart::gdiplus::CreateObject;
using charart::gdiplus::Made;
using charart::gdiplus::SolidFill;
using charart::gdiplus::WithObject;

namespace {

class SolidFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(token_); }

    ULONG_PTR token_ = 0;
};

template <class T>
T* Forged(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

TEST_F(SolidFillTest, ColourAndTypeOfANewBrush) {
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0x80FF0000, &brush), Ok);
    ASSERT_NE(brush, nullptr);

    ARGB color = 0;
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), Ok);
    EXPECT_EQ(color, 0x80FF0000u);
    EXPECT_EQ(GdipSetSolidFillColor(brush, 0x00000000), Ok);
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), Ok);
    EXPECT_EQ(color, 0u);

    GpBrushType type = BrushTypeLinearGradient;
    EXPECT_EQ(GdipGetBrushType(brush, &type), Ok);
    EXPECT_EQ(type, BrushTypeSolidColor);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

TEST_F(SolidFillTest, CloneIsIndependentOfItsSource) {
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF0000FF, &brush), Ok);
    GpBrush* clone = nullptr;
    ASSERT_EQ(GdipCloneBrush(brush, &clone), Ok);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(static_cast<GpBrush*>(brush), clone);

    ASSERT_EQ(GdipSetSolidFillColor(brush, 0xFF00FF00), Ok);
    ASSERT_EQ(GdipDeleteBrush(brush), Ok);
    ARGB color = 0;
    EXPECT_EQ(GdipGetSolidFillColor(static_cast<GpSolidFill*>(clone), &color), Ok);
    EXPECT_EQ(color, 0xFF0000FFu);
    EXPECT_EQ(GdipDeleteBrush(clone), Ok);
}

TEST_F(SolidFillTest, DeletedForgedAndNullHandlesAreInvalid) {
    GpSolidFill* deleted = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &deleted), Ok);
    ASSERT_EQ(GdipDeleteBrush(deleted), Ok);

    GpSolidFill* live = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &live), Ok);

    for (GpSolidFill* bad :
         {static_cast<GpSolidFill*>(nullptr), deleted, Forged<GpSolidFill>(0xDEADBEEF),
          Forged<GpSolidFill>(1),
          Forged<GpSolidFill>(uintptr_t{1} << 40 | reinterpret_cast<uintptr_t>(live))}) {
        ARGB color = 0x12345678;
        GpBrushType type = BrushTypeHatchFill;
        GpBrush* clone = Forged<GpBrush>(0x55);
        EXPECT_EQ(GdipGetSolidFillColor(bad, &color), InvalidParameter);
        EXPECT_EQ(color, 0x12345678u);
        EXPECT_EQ(GdipSetSolidFillColor(bad, 0), InvalidParameter);
        EXPECT_EQ(GdipGetBrushType(bad, &type), InvalidParameter);
        EXPECT_EQ(type, BrushTypeHatchFill);
        EXPECT_EQ(GdipCloneBrush(bad, &clone), InvalidParameter);
        EXPECT_EQ(GdipDeleteBrush(bad), InvalidParameter);
    }

    // The live brush came through all of that untouched.
    ARGB color = 0;
    EXPECT_EQ(GdipGetSolidFillColor(live, &color), Ok);
    EXPECT_EQ(color, 0xFF000000u);
}

TEST_F(SolidFillTest, NullOutputsAreInvalid) {
    GpSolidFill* brush = nullptr;
    EXPECT_EQ(GdipCreateSolidFill(0, nullptr), InvalidParameter);
    ASSERT_EQ(GdipCreateSolidFill(0, &brush), Ok);
    EXPECT_EQ(GdipGetSolidFillColor(brush, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetBrushType(brush, nullptr), InvalidParameter);
    EXPECT_EQ(GdipCloneBrush(brush, nullptr), InvalidParameter);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

// One slot freed and taken again far more often than a generation count can tell apart: the
// first handle never comes to name a newer brush, so a stale delete cannot reach it.
TEST_F(SolidFillTest, AStaleHandleNeverNamesALaterBrush) {
    GpSolidFill* first = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000001, &first), Ok);
    ASSERT_EQ(GdipDeleteBrush(first), Ok);
    for (int cycle = 0; cycle < 5000; ++cycle) {
        GpSolidFill* brush = nullptr;
        ASSERT_EQ(GdipCreateSolidFill(0xFF000002, &brush), Ok);
        ASSERT_NE(brush, first) << "cycle " << cycle;
        ASSERT_EQ(GdipDeleteBrush(first), InvalidParameter) << "cycle " << cycle;
        ASSERT_EQ(GdipDeleteBrush(brush), Ok);
    }
}

// While a call holds a brush, every other call on it, from another thread or from inside the
// call itself, answers ObjectBusy and leaves its outputs alone; afterwards the brush is free.
TEST_F(SolidFillTest, ABrushInUseIsBusyForEveryOtherCall) {
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF00FF00, &brush), Ok);
    Status fromOtherThread[3] = {Ok, Ok, Ok};
    ARGB color = 0x12345678;
    Status reentrant = Ok;
    const Status outer = WithObject<SolidFill>(brush, [&](SolidFill&) {
        std::thread([&] {
            fromOtherThread[0] = GdipGetSolidFillColor(brush, &color);
            fromOtherThread[1] = GdipSetSolidFillColor(brush, 0);
            fromOtherThread[2] = GdipDeleteBrush(brush);
        }).join();
        reentrant = GdipSetSolidFillColor(brush, 0);
        return Ok;
    });
    EXPECT_EQ(outer, Ok);
    for (Status status : fromOtherThread)
        EXPECT_EQ(status, ObjectBusy);
    EXPECT_EQ(reentrant, ObjectBusy);
    EXPECT_EQ(color, 0x12345678u);

    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), Ok);
    EXPECT_EQ(color, 0xFF00FF00u);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

// No exception leaves a flat call: the frames turn them into a Status, and the object the call
// held is free again afterwards.
TEST_F(SolidFillTest, ExceptionsBecomeAStatusAndReleaseTheObject) {
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF0000FF, &brush), Ok);
    EXPECT_EQ(WithObject<SolidFill>(brush, [](SolidFill&) -> Status { throw std::bad_alloc(); }),
              OutOfMemory);
    EXPECT_EQ(
        WithObject<SolidFill>(brush, [](SolidFill&) -> Status { throw std::runtime_error("x"); }),
        GenericError);
    ARGB color = 0;
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), Ok);

    GpSolidFill* made = Forged<GpSolidFill>(0x55);
    EXPECT_EQ(CreateObject(&made, []() -> Made { throw std::bad_alloc(); }), OutOfMemory);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

// Deleting while other threads read: every read finds the brush or nothing, never a destroyed
// one (AddressSanitizer watches), and answers Ok, ObjectBusy or InvalidParameter.
TEST_F(SolidFillTest, DeletionRacingReadsIsSafe) {
    for (int round = 0; round < 100; ++round) {
        GpSolidFill* brush = nullptr;
        ASSERT_EQ(GdipCreateSolidFill(0xFF123456, &brush), Ok);
        std::thread reader([brush] {
            for (int i = 0; i < 200; ++i) {
                ARGB color = 0;
                const Status status = GdipGetSolidFillColor(brush, &color);
                ASSERT_TRUE(status == Ok || status == ObjectBusy || status == InvalidParameter);
                if (status == Ok) {
                    ASSERT_EQ(color, 0xFF123456u);
                }
            }
        });
        Status deleted;
        while ((deleted = GdipDeleteBrush(brush)) == ObjectBusy) {
        }
        EXPECT_EQ(deleted, Ok);
        reader.join();
    }
}

}  // namespace
