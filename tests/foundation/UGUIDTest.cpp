// GUIDs: creation, comparison, the wire form and the text form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "UGUID.h"

namespace {

// The bytes differ from one another, so a swapped or misplaced one shows. The small first field
// also needs leading zeros.
const SGUID kSample = {0x1A, 0x0B0C, 0x0D0E, 0x0F, 0x10, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16}};
const char kSampleText[] = "0000001A-0B0C-0D0E-0F10-111213141516";

} // namespace

TEST(GUID, TextFormIsUpperCaseHexWithLeadingZeros)
{
    char buf[40];
    memset(buf, '#', sizeof(buf));
    // 36 characters are exactly enough, as no terminator is written. With 35 nothing is written at
    // all, rather than a shortened text.
    ASSERT_EQ(UGUID::ToText(kSample, buf, 36), 36u);
    EXPECT_EQ(std::string(buf, 36), kSampleText);
    EXPECT_EQ(buf[36], '#') << "no terminator";

    memset(buf, '#', sizeof(buf));
    EXPECT_EQ(UGUID::ToText(kSample, buf, 35), 0u);
    EXPECT_EQ(buf[0], '#');
}

TEST(GUID, WireFormIsBigEndianAndWorksInPlace)
{
    SGUID g = kSample;
    // Source and destination are the same object, so each field must be read before its bytes are
    // overwritten.
    EXPECT_EQ(UGUID::Flatten(g, &g), 16u);
    const Uint8 wire[16] = {0, 0, 0, 0x1A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
    EXPECT_EQ(memcmp(&g, wire, 16), 0);
    UGUID::Unflatten(g, &g);
    EXPECT_TRUE(UGUID::IsEqual(g, kSample));
}

TEST(GUID, TextRoundTripsThroughTheWireForm)
{
    const char* lower = "9f3a0c2e-1b4d-4e5f-a6b7-c8d9e0f1a2b3";
    SGUID g;
    ASSERT_TRUE(UGUID::FromText(g, lower, 36));
    // FromText delivers the wire form, so the fields hold proper numbers only after Unflatten.
    // Without it time_low would be byte-swapped.
    UGUID::Unflatten(g, &g);
    char buf[36];
    UGUID::ToText(g, buf, sizeof(buf));
    EXPECT_EQ(std::string(buf, 36), "9F3A0C2E-1B4D-4E5F-A6B7-C8D9E0F1A2B3");
    EXPECT_EQ(g.time_low, 0x9F3A0C2Eu);

    ASSERT_TRUE(UGUID::FromText(g, kSampleText, 40)) << "a longer text is read to its 36th character";
    UGUID::Unflatten(g, &g);
    EXPECT_TRUE(UGUID::IsEqual(g, kSample));
}

TEST(GUID, FromTextRefusesMalformedTexts)
{
    SGUID g;
    EXPECT_FALSE(UGUID::FromText(g, kSampleText, 35));
    for (int pos : {8, 13, 18, 23}) {
        std::string t = kSampleText;
        // '0' is a valid hex digit, so only the check for the dash itself can refuse this text.
        t[pos] = '0';
        EXPECT_FALSE(UGUID::FromText(g, t.data(), 36)) << "no dash at " << pos;
    }
    std::string t = kSampleText;
    t[3] = 'G';
    EXPECT_FALSE(UGUID::FromText(g, t.data(), 36)) << "not a hex digit";
}

TEST(GUID, GeneratedGUIDsDiffer)
{
    SGUID a, b;
    UGUID::Generate(a);
    UGUID::Generate(b);
    EXPECT_FALSE(UGUID::IsEqual(a, b));
    SGUID c = a;
    EXPECT_TRUE(UGUID::IsEqual(a, c));
    // One changed bit in the last byte must be enough, so the comparison has to reach the end of
    // the node.
    c.node[5] ^= 1;
    EXPECT_FALSE(UGUID::IsEqual(a, c));
}
