// Which product ids are this tool's scanners, which are never listed and which
// are asked for the short vendor page.

#include "models/scanner_models.h"

#include <gtest/gtest.h>

namespace {

struct ProductCase {
    const char* productId;
    ModelType identity;  // 0: not one of the identity names
    bool excluded;
    bool shortReply;
};

TEST(ProductNames, ClassifyProductIdsByTheirPrefixes) {
    const ProductCase cases[] = {
        {"Brisko          ", 11, false, false}, {"Brisko 200      ", 11, false, true},
        {"Brisko-E10      ", 11, true, false},  {"Velonix         ", 21, false, false},
        {"VelonixQ        ", 21, true, false},  {"Velonix3        ", 21, false, true},
        {"Veloview        ", 22, false, false}, {"Veloview4 Pro   ", 22, false, true},
        {"Veloview3       ", 22, false, false}, {"brisko          ", 0, false, false},
        {"VeloMini        ", 0, false, true},   {"QR-D            ", 0, false, false},
    };
    for (const ProductCase& c : cases) {
        const IdentityName* identity = IdentityOf(c.productId);
        EXPECT_EQ(identity ? identity->model : 0, c.identity) << c.productId;
        EXPECT_EQ(IsExcludedProduct(c.productId), c.excluded) << c.productId;
        EXPECT_EQ(IsShortReplyProduct(c.productId), c.shortReply) << c.productId;
    }
}

TEST(ProductNames, IdentityTableEndsWithAnEmptyName) {
    EXPECT_STREQ(kIdentityNames[0].prefix, "Brisko");
    EXPECT_STREQ(kIdentityNames[1].prefix, "Velonix");
    EXPECT_STREQ(kIdentityNames[2].prefix, "Veloview");
    EXPECT_STREQ(kIdentityNames[kIdentityNameCount].prefix, "");
}

}  // namespace
