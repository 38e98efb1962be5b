// Which descriptions and INQUIRY answers the pattern tables accept.

#include "device/patterns.h"

#include <gtest/gtest.h>

#include <cstring>

#include "device/cdb.h"

namespace {

struct DescriptionCase {
    const char* pattern;
    const char* text;
    bool matches;
};

// Matching stops at the end of the shorter string, so "Brisko" and "Brisko 200" match in both
// orders, and an empty pattern or an empty text matches anything; the comparison is
// case-sensitive, and "Velonix" against "Veloview" fails at the fifth character.
TEST(DescriptionPatterns, MatchUpToTheEndOfTheShorterString) {
    const DescriptionCase cases[] = {
        {"", "anything", true},         {"Brisko", "Brisko", true},
        {"Brisko", "Brisko 200", true}, {"Brisko 200", "Brisko", true},
        {"Brisko", "Velonix", false},   {"Brisko", "brisko", false},
        {"Velonix", "Veloview", false}, {"Brisko", "", true},
    };
    for (const DescriptionCase& c : cases) {
        EXPECT_EQ(DescriptionMatches(c.pattern, kDeviceDescriptionChars, c.text), c.matches)
            << "pattern \"" << c.pattern << "\" against \"" << c.text << "\"";
    }
}

// Every byte of the pattern, both fields included, is 'A' with no terminator; against a
// 200-character text of 'A' the match is still expected to be true.
TEST(DescriptionPatterns, AnUnterminatedPatternIsReadOnlyToItsWidth) {
    DescriptionPattern pattern;
    memset(&pattern, 'A', sizeof(pattern));
    std::string text(200, 'A');
    EXPECT_TRUE(DescriptionPatternMatches(pattern, text.c_str(), text.c_str()));
}

// Fills the whole inquiry with spaces, as a device pads its fields, then copies vendor and product
// at their offsets without terminators; each must fit its field.
void SetInquiry(uint8_t* inquiry, const char* vendor, const char* product) {
    memset(inquiry, ' ', cdb::kInquiryBytes);
    memcpy(inquiry + kInquiryVendorAt, vendor, strlen(vendor));
    memcpy(inquiry + kInquiryProductAt, product, strlen(product));
}

struct InquiryCase {
    InquiryPattern pattern;
    const char* vendor;
    const char* product;
    bool matches;
};

// Only the pattern's own length is compared, so product "Brisko" also accepts "Brisko 300      ",
// and empty fields accept any vendor or product; a one-letter change in the vendor fails.
TEST(InquiryPatterns, CompareVendorAndProductUpToThePatternsEnd) {
    const InquiryCase cases[] = {
        {{"", ""}, "Anyone", "Anything", true},
        {{"Orlentex", "Brisko"}, "Orlentex", "Brisko          ", true},
        {{"Orlentex", "Brisko"}, "Orlentex", "Brisko 300      ", true},
        {{"Orlentex", "Brisko"}, "Orlentex", "Velonix         ", false},
        {{"Orlentex", "Brisko"}, "Orlentez", "Brisko          ", false},
        {{"", "Velo\xFF\xFF\xFF\xFF"}, "Orlentex", "Veloview        ", true},
        {{"", "Velo\xFF\xFF\xFF\xFF"}, "Orlentex", "Velonix         ", true},
        {{"", "Velo\xFF\xFF\xFF\xFFZ"}, "Orlentex", "Veloview        ", false},
        {{"", "QR-D"}, "Orlentex", "Brisko          ", false},
    };
    for (const InquiryCase& c : cases) {
        uint8_t inquiry[cdb::kInquiryBytes];
        SetInquiry(inquiry, c.vendor, c.product);
        EXPECT_EQ(InquiryPatternMatches(c.pattern, inquiry), c.matches)
            << "pattern " << c.pattern.vendor << "/" << c.pattern.product << " against " << c.vendor
            << "/" << c.product;
    }
}

// Filling the tables with 0x5A first shows that SetDefaultPatterns writes the counts, both fields
// of entry 0 and the zero of entry 1 itself, rather than relying on a zeroed object.
TEST(InquiryPatterns, DefaultTablesAcceptAnyVendorWithProductQrD) {
    PatternTables tables;
    memset(&tables, 0x5A, sizeof(tables));
    SetDefaultPatterns(tables);
    EXPECT_EQ(tables.inquiryCount, 1u);
    EXPECT_EQ(tables.descriptionCount, 1u);
    EXPECT_STREQ(tables.inquiry[0].vendor, "");
    EXPECT_STREQ(tables.inquiry[0].product, "QR-D");
    EXPECT_STREQ(tables.description[0].vendorDescription, "");
    EXPECT_STREQ(tables.description[0].deviceDescription, "QR-D");
    EXPECT_EQ(tables.inquiry[1].product[0], 0) << "the rest of the table should be zero";
}

}  // namespace
