#include "models/model_types.h"

namespace {

// Index: model type 1 to 37.
constexpr PanelClass kClassOfModel[kLastModelType + 1] = {
    kPanelNone,
    kPanelNoPushButtons,  // 1
    kPanelNoPushStart,    // 2
    kPanelNoPushButtons,  // 3
    kPanelNoPushStart,    // 4
    kPanelNoPushStart,    // 5
    kPanelNoPushStart,    // 6
    kPanelNoPushStart,    // 7
    kPanelNoPushStart,    // 8
    kPanelNoPushStart,    // 9
    kPanelNoPushStart,    // 10
    kPanelImages128,      // 11
    kPanelNoPushStart,    // 12
    kPanelImages104,      // 13
    kPanelImages104,      // 14
    kPanelDrawnOnly,      // 15
    kPanelDrawnOnly,      // 16
    kPanelDrawnOnly,      // 17
    kPanelDrawnOnly,      // 18
    kPanelDrawnOnly,      // 19
    kPanelImages104,      // 20
    kPanelDrawnOnly,      // 21
    kPanelDrawnOnly,      // 22
    kPanelNoPushStart,    // 23
    kPanelNoPushStart,    // 24
    kPanelNoPushStart,    // 25
    kPanelNoPushStart,    // 26
    kPanelNoPushStart,    // 27
    kPanelText,           // 28
    kPanelText,           // 29
    kPanelText,           // 30
    kPanelText,           // 31
    kPanelText,           // 32
    kPanelDrawnOnly,      // 33
    kPanelDrawnOnly,      // 34
    kPanelDrawnOnly,      // 35
    kPanelDrawnOnly,      // 36
    kPanelDrawnOnly,      // 37
};

}  // namespace

PanelClass PanelClassOf(ModelType model) {
    return IsKnownModelType(model) ? kClassOfModel[model] : kPanelNone;
}

bool PassesPanelModelTest(ModelType model) {
    switch (PanelClassOf(model)) {
        case kPanelImages128:
        case kPanelImages104:
        case kPanelDrawnOnly:
        case kPanelText:
            return true;
        default:
            return false;
    }
}

ModelType& CurrentModelType() {
    static ModelType model = 0;
    return model;
}
