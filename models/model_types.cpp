/*
 * Tells which model types have a panel upload and keeps the connected scanner's model type.
 */
#include "models/model_types.h"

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
    // One shared value, 0 until an identification writes it.
    static ModelType model = 0;
    return model;
}
