// The owners release what they hold: at scope exit, and on reset before they
// take the next object.

#include "frame/owners.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

namespace {

bool IsOpenHandle(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(Owners, ResetReleasesTheObjectHeldBeforeTakingTheNext) {
    HPEN first = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN second = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    {
        GdiObjectOwner pen(first);
        pen.reset(second);
        EXPECT_EQ(0u, GetObjectType(first)) << "the first pen was dropped without being deleted";
        EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), GetObjectType(second));
    }
    EXPECT_EQ(0u, GetObjectType(second));

    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        HandleOwner owner(event);
        EXPECT_TRUE(owner);
        EXPECT_TRUE(IsOpenHandle(event));
    }
    EXPECT_FALSE(IsOpenHandle(event)) << "closed at scope exit";
}

TEST(Owners, AMoveHandsTheObjectOnAndAMoveIntoAnOwnerReleasesWhatItHeld) {
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE second = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        HandleOwner target(second);
        {
            HandleOwner source(first);
            HandleOwner moved(std::move(source));
            EXPECT_FALSE(source) << "the owner moved from still holds the handle";
            EXPECT_EQ(first, moved.get());
            target = std::move(moved);
            EXPECT_FALSE(IsOpenHandle(second)) << "the handle the target held was not closed";
        }
        EXPECT_TRUE(IsOpenHandle(first)) << "an owner moved from closed the handle it gave away";
        EXPECT_EQ(first, target.get());
    }
    EXPECT_FALSE(IsOpenHandle(first)) << "closed once, by its last owner";

    HANDLE kept = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HandleOwner owner(kept);
    EXPECT_EQ(kept, owner.release());
    EXPECT_FALSE(owner);
    EXPECT_TRUE(IsOpenHandle(kept)) << "release hands the handle over open";
    CloseHandle(kept);
}

TEST(Owners, ASelectionIsUndoneBeforeItsObjectIsDeleted) {
    DcOwner dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    HGDIOBJ original = GetCurrentObject(dc.get(), OBJ_PEN);
    GdiObjectOwner pen(CreatePen(PS_SOLID, 3, RGB(0, 0, 0)));
    {
        Selection selection;
        ASSERT_TRUE(selection.Select(dc.get(), pen.get()));
        EXPECT_EQ(pen.get(), GetCurrentObject(dc.get(), OBJ_PEN));
    }
    EXPECT_EQ(original, GetCurrentObject(dc.get(), OBJ_PEN));
}

TEST(Owners, ACriticalSectionExistsFromInitializeUntilReset) {
    CriticalSectionOwner section;
    EXPECT_FALSE(section) << "nothing to enter before Initialize";
    section.Initialize();
    ASSERT_TRUE(section);
    EnterCriticalSection(&section.get());
    BOOL enteredElsewhere = TRUE;
    std::thread other([&] { enteredElsewhere = TryEnterCriticalSection(&section.get()); });
    other.join();
    EXPECT_FALSE(enteredElsewhere) << "another thread entered the section this one holds";
    LeaveCriticalSection(&section.get());
    section.reset();
    EXPECT_FALSE(section) << "still marked as existing after reset";
}

}  // namespace
