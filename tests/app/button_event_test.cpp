// Which events the button mode lets through.

#include "app/button_event.h"

#include <gtest/gtest.h>

#include "settings/settings.h"

namespace {

TEST(EventAcceptance, EachEventPassesOnlyInItsButtonModes) {
    // Accepted in button modes 1, 2, 3 and a stored 7.
    const struct {
        int event;
        bool onePush, touchFree, notUsed, other;
    } cases[] = {
        {0, false, false, false, false},    {1, false, true, false, false},
        {2, true, false, false, false},     {3, false, false, false, false},
        {4, true, false, false, false},     {5, true, true, false, true},
        {6, true, false, false, false},     {7, true, true, false, true},
        {8, true, false, false, false},     {9, true, true, false, true},
        {10, true, true, true, true},       {11, false, false, false, false},
        {19, false, false, false, false},   {20, true, true, false, true},
        {21, false, false, false, false},   {1000, false, false, false, false},
        {1001, true, true, false, true},    {1100, true, true, false, true},
        {1101, false, false, false, false}, {2000, false, false, false, false},
        {2001, true, true, false, true},    {2100, true, true, false, true},
        {2101, false, false, false, false}, {-4, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.onePush, IsEventAccepted(c.event, kOnePush)) << "event " << c.event;
        EXPECT_EQ(c.touchFree, IsEventAccepted(c.event, kTouchFree)) << "event " << c.event;
        EXPECT_EQ(c.notUsed, IsEventAccepted(c.event, kNotUsed)) << "event " << c.event;
        EXPECT_EQ(c.other, IsEventAccepted(c.event, 7)) << "event " << c.event;
    }
}

}  // namespace
