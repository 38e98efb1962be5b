#include "panel/panel_messages.h"

#include "texts/language.h"
#include "models/model_types.h"

namespace {

// One write into a slot: a language key looked up quietly or loudly, a fixed
// literal, or empty.
enum class Source { kQuietKey, kLoudKey, kLiteral, kEmpty };

struct SlotFill {
    int slot;
    Source source;
    const char* text;  // the key or the literal
};

constexpr SlotFill Quiet(int slot, const char* key) {
    return {slot, Source::kQuietKey, key};
}
constexpr SlotFill Loud(int slot, const char* key) {
    return {slot, Source::kLoudKey, key};
}
constexpr SlotFill Literal(int slot, const char* text) {
    return {slot, Source::kLiteral, text};
}
constexpr SlotFill Empty(int slot) {
    return {slot, Source::kEmpty, nullptr};
}

// Model type 11: at most two lines per message, in the order of the load.
constexpr SlotFill kTwoLineFills[] = {
    Quiet(0, "LcdRefPlateF1"),
    Quiet(1, "LcdRefPlateF2"),
    Quiet(2, "LcdRefPlateB1"),
    Quiet(3, "LcdRefPlateB2"),
    Quiet(4, "LcdCleanRoller1"),
    Quiet(5, "LcdCleanRoller2"),
    Quiet(6, "LcdReplaceRoller1"),
    Quiet(7, "LcdReplaceRoller2"),
    Quiet(8, "LcdIonizer1"),
    Quiet(9, "LcdIonizer2"),
    Empty(10),
    Empty(11),
    Empty(12),
    Empty(13),
    Empty(14),
    Empty(15),
    Quiet(16, "LcdJam"),
    Quiet(17, "LcdStuckPaper"),
    Quiet(18, "LcdDoubleFeed"),
    Quiet(19, "LcdStapleDetected"),
    Quiet(20, "LcdDoorOpen"),
    Quiet(21, "LcdSystem"),
    Empty(22),
    Empty(23),
    Empty(24),
    Empty(25),
    Empty(26),
    Empty(27),
    Empty(28),
    Empty(29),
    Empty(30),
    Literal(39, "G00"),
    Quiet(40, "LcdUU"),
    Empty(41),
    Empty(42),
    Quiet(31, "LcdScanning"),
    Empty(32),
    Empty(33),
    Empty(34),
    Quiet(48, "LcdDFS1"),
    Quiet(49, "LcdDFS2"),
    Quiet(52, "LcdDogEar1"),
    Quiet(53, "LcdDogEar2"),
    Empty(35),
    Empty(36),
    Empty(37),
    Empty(38),
};

// Model types 13, 14 and 20: up to four lines per message.
constexpr SlotFill kFourLineFills[] = {
    Quiet(0, "LcdQ7RefPlateF1"),
    Quiet(1, "LcdQ7RefPlateF2"),
    Quiet(2, "LcdQ7RefPlateF3"),
    Quiet(3, "LcdQ7RefPlateF4"),
    Quiet(4, "LcdQ7RefPlateB1"),
    Quiet(5, "LcdQ7RefPlateB2"),
    Quiet(6, "LcdQ7RefPlateB3"),
    Quiet(7, "LcdQ7RefPlateB4"),
    Quiet(8, "LcdQ7CleanRoller1"),
    Quiet(9, "LcdQ7CleanRoller2"),
    Quiet(10, "LcdQ7CleanRoller3"),
    Quiet(11, "LcdQ7CleanRoller4"),
    Quiet(12, "LcdQ7ReplaceRoller1"),
    Quiet(13, "LcdQ7ReplaceRoller2"),
    Quiet(14, "LcdQ7ReplaceRoller3"),
    Quiet(15, "LcdQ7ReplaceRoller4"),
    Quiet(16, "LcdQ7Jam1"),
    Quiet(17, "LcdQ7Jam2"),
    Quiet(18, "LcdQ7Jam3"),
    Quiet(19, "LcdQ7StuckPaper1"),
    Quiet(20, "LcdQ7StuckPaper2"),
    Quiet(21, "LcdQ7StuckPaper3"),
    Quiet(22, "LcdQ7DoubleFeed1"),
    Quiet(23, "LcdQ7DoubleFeed2"),
    Quiet(24, "LcdQ7DoubleFeed3"),
    Quiet(25, "LcdQ7DoorOpen1"),
    Quiet(26, "LcdQ7DoorOpen2"),
    Quiet(27, "LcdQ7DoorOpen3"),
    Quiet(28, "LcdQ7System1"),
    Quiet(29, "LcdQ7System2"),
    Quiet(30, "LcdQ7System3"),
    Literal(39, "G:00"),
    Quiet(40, "LcdQ7UU1"),
    Quiet(41, "LcdQ7UU2"),
    Quiet(42, "LcdQ7UU3"),
    Quiet(31, "LcdQ7Scanning1"),
    Quiet(32, "LcdQ7Scanning2"),
    Quiet(33, "LcdQ7Scanning3"),
    Quiet(34, "LcdQ7Scanning4"),
    Quiet(48, "LcdQ7DFS1"),
    Quiet(49, "LcdQ7DFS2"),
    Quiet(50, "LcdQ7DFS3"),
    Quiet(51, "LcdQ7DFS4"),
    Quiet(35, "LcdQ7Cleaning1"),
    Quiet(36, "LcdQ7Cleaning2"),
    Quiet(37, "LcdQ7Cleaning3"),
    Quiet(38, "LcdQ7Cleaning4"),
};

// Model type 20 alone has the dog-ear messages among the four-line models.
constexpr SlotFill kDogEarFills[] = {
    Loud(52, "LcdDogEar1"),
    Loud(53, "LcdDogEar2"),
};

// Every model: the two start screens (loaded, not drawn) and the character
// strips.
constexpr SlotFill kCommonFills[] = {
    Loud(43, "LcdScanStart"), Loud(44, "LcdStartVKT"),   Literal(45, "UF0123456789"),
    Literal(46, "UFGJ"),      Literal(47, "0123456789"),
};

template <std::size_t N>
void Fill(const LanguageTexts& texts, const SlotFill (&fills)[N]) {
    for (const SlotFill& fill : fills) {
        std::string& slot = MessageCatalogue().slots[fill.slot];
        switch (fill.source) {
            case Source::kQuietKey:
                slot = texts.GetQuiet(fill.text);
                break;
            case Source::kLoudKey:
                slot = texts.Get(fill.text);
                break;
            case Source::kLiteral:
                slot = fill.text;
                break;
            case Source::kEmpty:
                slot.clear();
                break;
        }
    }
}

}  // namespace

PanelMessages& MessageCatalogue() {
    static PanelMessages messages;
    return messages;
}

bool LoadPanelMessages(ModelType model) {
    const LanguageTexts texts;
    switch (model) {
        case kModelWidePanel:
            Fill(texts, kTwoLineFills);
            break;
        case kModelSmallPanel:
        case kModelSmallPanelAlt:
            Fill(texts, kFourLineFills);
            break;
        case kModelDogEarPanel:
            Fill(texts, kFourLineFills);
            Fill(texts, kDogEarFills);
            break;
        default:
            break;
    }
    Fill(texts, kCommonFills);
    return true;
}
