#pragma once
// Model types of the scanner family and the panel classes derived from them.
// Everything model-dependent keys on these two numbers.

using ModelType = int;  // 1 to 37 name a model; 0 means no scanner identified

enum PanelClass : int {
    kPanelNone = 0,
    kPanelImages128 = 1,      // 128 x 16 images, uploaded
    kPanelImages104 = 2,      // 104 x 13 images, uploaded
    kPanelDrawnOnly = 3,      // 104 x 13 images drawn, only job map and mode flag sent
    kPanelNoPushButtons = 4,  // nothing sent; buttons 1 to 3 select group-1 jobs
    kPanelNoPushStart = 5,    // nothing sent; the start/stop button selects group-1 jobs
    kPanelText = 6,           // job lines sent as text
};

constexpr ModelType kFirstModelType = 1;
constexpr ModelType kLastModelType = 37;

// Models with something of their own beyond their panel class.
constexpr ModelType kModelWidePanel = 11;      // 128 x 16 panel: system font, extra images
constexpr ModelType kModelSmallPanel = 13;     // 104 x 13 panel
constexpr ModelType kModelSmallPanelAlt = 14;  // 104 x 13 panel, as model 13
constexpr ModelType kModelDogEarPanel = 20;    // 104 x 13 panel with the dog-ear messages

// Panel geometry: the wide panel of class 1, the small one of classes 2 and 3.
constexpr int kWidePanelWidth = 128;
constexpr int kWidePanelRows = 16;
constexpr int kSmallPanelWidth = 104;
constexpr int kSmallPanelRows = 13;

// Classes 2 and 3: the small panel, whose labels carry a colon (G:01, J:01).
constexpr bool UsesSmallPanel(PanelClass panel) {
    return panel == kPanelImages104 || panel == kPanelDrawnOnly;
}

constexpr bool IsKnownModelType(ModelType model) {
    return model >= kFirstModelType && model <= kLastModelType;
}

// Class of a model type, as the table of scanner models gives it; kPanelNone
// outside 1 to 37.
PanelClass PanelClassOf(ModelType model);

// Models that get the AppR4 key and whose settings changes reach the scanner.
bool PassesPanelModelTest(ModelType model);

// The connected scanner's model type: written where an identification's
// result is kept (start-up, the window's handlers, the push).
ModelType& CurrentModelType();
