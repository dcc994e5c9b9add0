// The Macintosh Roman <-> Windows-1252 correspondence of UText.h, against the system's own code pages.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include <cstring>

#include "UText.h"

namespace {

const UINT kMacRoman = 10000;
const UINT kWindows = 1252;

// The byte that the system's code pages give for a byte of another set; '?' when none.
Uint8 SystemConvert(UINT inFrom, UINT inTo, Uint8 inByte)
{
    char in = char(inByte);
    wchar_t unicode = 0;
    if (::MultiByteToWideChar(inFrom, MB_ERR_INVALID_CHARS, &in, 1, &unicode, 1) != 1)
        return '?';
    char out = 0;
    BOOL usedDefault = FALSE;
    if (::WideCharToMultiByte(inTo, WC_NO_BEST_FIT_CHARS, &unicode, 1, &out, 1, "?", &usedDefault) != 1
        || usedDefault)
        return '?';
    return Uint8(out);
}

}  // namespace

TEST(CharSet, EveryByteCrossesAsTheSystemCodePagesSay)
{
    for (int b = 0; b < 256; b++) {
        EXPECT_EQ(_UTCharMap_LWToPC[b], SystemConvert(kMacRoman, kWindows, Uint8(b))) << "Mac byte " << b;
        EXPECT_EQ(_UTCharMap_PCToLW[b], SystemConvert(kWindows, kMacRoman, Uint8(b))) << "Windows byte " << b;
    }
}

TEST(CharSet, SharedCharactersRoundTripAndNothingBecomesZero)
{
    int shared = 0;
    for (int b = 0; b < 256; b++) {
        Uint8 w = _UTCharMap_LWToPC[b];
        if (w != '?' || b == '?') {
            EXPECT_EQ(_UTCharMap_PCToLW[w], b) << "Mac byte " << b;
            shared++;
        }
        if (b != 0) {
            EXPECT_NE(w, 0) << "Mac byte " << b;
            EXPECT_NE(_UTCharMap_PCToLW[b], 0) << "Windows byte " << b;
        }
    }
    EXPECT_EQ(shared, 128 + 103) << "ASCII and the 103 upper characters both sets hold";
}

TEST(CharSet, TextConvertsInPlace)
{
    // "Café ‘x’ ∞" in Macintosh Roman; infinity has no Windows-1252 byte
    Uint8 text[] = {'C', 'a', 'f', 0x8E, ' ', 0xD4, 'x', 0xD5, ' ', 0xB0};
    const Uint8 windows[] = {'C', 'a', 'f', 0xE9, ' ', 0x91, 'x', 0x92, ' ', '?'};
    const Uint8 back[] = {'C', 'a', 'f', 0x8E, ' ', 0xD4, 'x', 0xD5, ' ', '?'};

    UText::MacToWindows(text, sizeof(text), text);
    EXPECT_EQ(std::memcmp(text, windows, sizeof(text)), 0);
    UText::WindowsToMac(text, sizeof(text), text);
    EXPECT_EQ(std::memcmp(text, back, sizeof(text)), 0);
}
