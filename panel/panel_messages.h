#pragma once
// The panel's fixed texts in the user's language: 54 numbered slots filled
// from the language file for the connected model, and the literals some
// slots hold. The renderer draws them into the panel images.

#include <string>

#include "models/model_types.h"

constexpr int kPanelMessageSlots = 54;

struct PanelMessages {
    std::string slots[kPanelMessageSlots];  // ANSI texts; empty at start
};

// Fills the caller's slots for the model type. Model type 11 has its own key
// family, 13, 14 and 20 the "Q7" family; other models keep their
// model-specific slots. Slots 43 to 47 are written for every model. A missing
// key gives an empty slot; only the loud lookups (43, 44, and 52, 53 for
// model type 20) set detail code "0006". Always true.
bool LoadPanelMessages(ModelType model, PanelMessages& messages);
