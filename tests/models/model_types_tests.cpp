/*
 * Probes the panel class table at the first and last model type of each run and at the values just
 * outside 1 to 37. A boundary moved by one in PanelClassOf or PassesPanelModelTest then fails
 * exactly one row, and that row names its model type.
 */
#include "models/model_types.h"

#include <gtest/gtest.h>

namespace {

// One probe. In the table below only the two image classes, the drawn-only class and the text
// class pass the panel model test.
struct ClassCase {
    ModelType model;
    PanelClass panel;
    bool passes;
};

// The edges of every run of the class table, and just outside it.
const ClassCase kClassCases[] = {
    {-1, kPanelNone, false},         {0, kPanelNone, false},
    {1, kPanelNoPushButtons, false}, {2, kPanelNoPushStart, false},
    {3, kPanelNoPushButtons, false}, {10, kPanelNoPushStart, false},
    {11, kPanelImages128, true},     {12, kPanelNoPushStart, false},
    {13, kPanelImages104, true},     {14, kPanelImages104, true},
    {15, kPanelDrawnOnly, true},     {19, kPanelDrawnOnly, true},
    {20, kPanelImages104, true},     {21, kPanelDrawnOnly, true},
    {22, kPanelDrawnOnly, true},     {23, kPanelNoPushStart, false},
    {27, kPanelNoPushStart, false},  {28, kPanelText, true},
    {32, kPanelText, true},          {33, kPanelDrawnOnly, true},
    {37, kPanelDrawnOnly, true},     {38, kPanelNone, false},
};

TEST(PanelClassTable, EveryModelTypeMapsToItsClassAndOutsideOneTo37ToNone) {
    for (const ClassCase& c : kClassCases) {
        EXPECT_EQ(c.panel, PanelClassOf(c.model)) << "model type " << c.model;
        EXPECT_EQ(c.passes, PassesPanelModelTest(c.model)) << "model type " << c.model;
    }
}

}  // namespace
