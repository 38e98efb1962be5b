// Which events the button mode lets through, and the event as the event
// process leaves it in the config file and the resident takes it over.

#include "app/button_event.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/fixed_path.h"
#include "settings/settings.h"
#include "tests/support/scratch_folder.h"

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

// A config file of the test's own in the settings.
class EventKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_config = m_folder.Write("config.ini", "[Event]\r\nId=1003\r\nScanner=13\r\n");
        ASSERT_TRUE(PathCopy(Settings().configFile, m_config.c_str()));
    }
    void TearDown() override { Settings().configFile[0] = '\0'; }

    std::string Key(const char* key) const {
        char value[32] = "";
        GetPrivateProfileStringA("Event", key, "missing", value, sizeof(value), m_config.c_str());
        return value;
    }

    ScratchFolder m_folder;
    std::string m_config;
};

TEST_F(EventKeysTest, TheResidentTakesTheMessagesValuesOrElseTheEventKeys) {
    const struct {
        const char* what;
        WPARAM eventNumber;
        LPARAM modelType;
        bool keys;
        EventNumber number;
        ModelType model;
    } cases[] = {
        {"both parameters", 4, 11, true, 4, 11},    {"only a model type", 0, 11, true, 0, 11},
        {"only an event number", 6, 0, true, 6, 0}, {"neither: the keys", 0, 0, true, 1003, 13},
        {"neither and no keys", 0, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        if (!c.keys) {
            WritePrivateProfileStringA("Event", nullptr, nullptr, m_config.c_str());
        }
        PendingEvent event = HandedOverEvent(c.eventNumber, c.modelType);
        EXPECT_EQ(c.number, event.number) << c.what;
        EXPECT_EQ(c.model, event.modelType) << c.what;
        EXPECT_TRUE(event.accepted) << c.what << ": the sender checked it";
    }
}

TEST_F(EventKeysTest, AnEventProcessLeavesItsEventForTheResidentAndNoEventLeavesTheKeys) {
    PendingEvent none;
    EXPECT_TRUE(StartButtonEvent(none, kOnePush));
    EXPECT_EQ("1003", Key("Id"));
    EXPECT_EQ("13", Key("Scanner"));

    PendingEvent pressed;
    pressed.number = kEventButton2Long;
    pressed.modelType = 21;
    pressed.accepted = false;
    EXPECT_TRUE(StartButtonEvent(pressed, kTouchFree)) << "a refused event is written too";
    EXPECT_EQ("7", Key("Id"));
    EXPECT_EQ("21", Key("Scanner"));
    PendingEvent taken = HandedOverEvent(0, 0);
    EXPECT_EQ(pressed.number, taken.number);
    EXPECT_EQ(pressed.modelType, taken.modelType);
}

}  // namespace
