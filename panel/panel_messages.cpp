#include "panel/panel_messages.h"

#include "texts/coded_message.h"
#include "texts/language.h"
#include "texts/text_keys.h"
#include "models/model_types.h"

namespace {

// One write into a slot: a language key looked up quietly or loudly, a fixed
// literal, or empty. A loud key the language file lacks is reported: the next
// box shows detail code kTextMissingDetail.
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
    Quiet(0, text_key::kLcdRefPlateF1),
    Quiet(1, text_key::kLcdRefPlateF2),
    Quiet(2, text_key::kLcdRefPlateB1),
    Quiet(3, text_key::kLcdRefPlateB2),
    Quiet(4, text_key::kLcdCleanRoller1),
    Quiet(5, text_key::kLcdCleanRoller2),
    Quiet(6, text_key::kLcdReplaceRoller1),
    Quiet(7, text_key::kLcdReplaceRoller2),
    Quiet(8, text_key::kLcdIonizer1),
    Quiet(9, text_key::kLcdIonizer2),
    Empty(10),
    Empty(11),
    Empty(12),
    Empty(13),
    Empty(14),
    Empty(15),
    Quiet(16, text_key::kLcdJam),
    Quiet(17, text_key::kLcdStuckPaper),
    Quiet(18, text_key::kLcdDoubleFeed),
    Quiet(19, text_key::kLcdStapleDetected),
    Quiet(20, text_key::kLcdDoorOpen),
    Quiet(21, text_key::kLcdSystem),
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
    Quiet(40, text_key::kLcdUU),
    Empty(41),
    Empty(42),
    Quiet(31, text_key::kLcdScanning),
    Empty(32),
    Empty(33),
    Empty(34),
    Quiet(48, text_key::kLcdDFS1),
    Quiet(49, text_key::kLcdDFS2),
    Quiet(52, text_key::kLcdDogEar1),
    Quiet(53, text_key::kLcdDogEar2),
    Empty(35),
    Empty(36),
    Empty(37),
    Empty(38),
};

// Model types 13, 14 and 20: up to four lines per message.
constexpr SlotFill kFourLineFills[] = {
    Quiet(0, text_key::kLcdQ7RefPlateF1),
    Quiet(1, text_key::kLcdQ7RefPlateF2),
    Quiet(2, text_key::kLcdQ7RefPlateF3),
    Quiet(3, text_key::kLcdQ7RefPlateF4),
    Quiet(4, text_key::kLcdQ7RefPlateB1),
    Quiet(5, text_key::kLcdQ7RefPlateB2),
    Quiet(6, text_key::kLcdQ7RefPlateB3),
    Quiet(7, text_key::kLcdQ7RefPlateB4),
    Quiet(8, text_key::kLcdQ7CleanRoller1),
    Quiet(9, text_key::kLcdQ7CleanRoller2),
    Quiet(10, text_key::kLcdQ7CleanRoller3),
    Quiet(11, text_key::kLcdQ7CleanRoller4),
    Quiet(12, text_key::kLcdQ7ReplaceRoller1),
    Quiet(13, text_key::kLcdQ7ReplaceRoller2),
    Quiet(14, text_key::kLcdQ7ReplaceRoller3),
    Quiet(15, text_key::kLcdQ7ReplaceRoller4),
    Quiet(16, text_key::kLcdQ7Jam1),
    Quiet(17, text_key::kLcdQ7Jam2),
    Quiet(18, text_key::kLcdQ7Jam3),
    Quiet(19, text_key::kLcdQ7StuckPaper1),
    Quiet(20, text_key::kLcdQ7StuckPaper2),
    Quiet(21, text_key::kLcdQ7StuckPaper3),
    Quiet(22, text_key::kLcdQ7DoubleFeed1),
    Quiet(23, text_key::kLcdQ7DoubleFeed2),
    Quiet(24, text_key::kLcdQ7DoubleFeed3),
    Quiet(25, text_key::kLcdQ7DoorOpen1),
    Quiet(26, text_key::kLcdQ7DoorOpen2),
    Quiet(27, text_key::kLcdQ7DoorOpen3),
    Quiet(28, text_key::kLcdQ7System1),
    Quiet(29, text_key::kLcdQ7System2),
    Quiet(30, text_key::kLcdQ7System3),
    Literal(39, "G:00"),
    Quiet(40, text_key::kLcdQ7UU1),
    Quiet(41, text_key::kLcdQ7UU2),
    Quiet(42, text_key::kLcdQ7UU3),
    Quiet(31, text_key::kLcdQ7Scanning1),
    Quiet(32, text_key::kLcdQ7Scanning2),
    Quiet(33, text_key::kLcdQ7Scanning3),
    Quiet(34, text_key::kLcdQ7Scanning4),
    Quiet(48, text_key::kLcdQ7DFS1),
    Quiet(49, text_key::kLcdQ7DFS2),
    Quiet(50, text_key::kLcdQ7DFS3),
    Quiet(51, text_key::kLcdQ7DFS4),
    Quiet(35, text_key::kLcdQ7Cleaning1),
    Quiet(36, text_key::kLcdQ7Cleaning2),
    Quiet(37, text_key::kLcdQ7Cleaning3),
    Quiet(38, text_key::kLcdQ7Cleaning4),
};

// Model type 20 alone has the dog-ear messages among the four-line models.
constexpr SlotFill kDogEarFills[] = {
    Loud(52, text_key::kLcdDogEar1),
    Loud(53, text_key::kLcdDogEar2),
};

// Every model: the two start screens (loaded, not drawn) and the character
// strips.
constexpr SlotFill kCommonFills[] = {
    Loud(43, text_key::kLcdScanStart), Loud(44, text_key::kLcdStartVKT),
    Literal(45, "UF0123456789"),       Literal(46, "UFGJ"),
    Literal(47, "0123456789"),
};

template <std::size_t N>
void Fill(const LanguageTexts& texts, const SlotFill (&fills)[N], PanelMessages& messages) {
    for (const SlotFill& fill : fills) {
        std::string& slot = messages.slots[fill.slot];
        switch (fill.source) {
            case Source::kQuietKey:
                slot = texts.Get(fill.text);
                break;
            case Source::kLoudKey:
                slot = texts.Get(fill.text);
                if (slot.empty()) {
                    SetDetailCode(kTextMissingDetail);
                }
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

bool LoadPanelMessages(ModelType model, PanelMessages& messages) {
    const LanguageTexts texts;
    switch (model) {
        case kModelWidePanel:
            Fill(texts, kTwoLineFills, messages);
            break;
        case kModelSmallPanel:
        case kModelSmallPanelAlt:
            Fill(texts, kFourLineFills, messages);
            break;
        case kModelDogEarPanel:
            Fill(texts, kFourLineFills, messages);
            Fill(texts, kDogEarFills, messages);
            break;
        default:
            break;
    }
    Fill(texts, kCommonFills, messages);
    return true;
}
