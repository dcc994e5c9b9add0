// Types into the middle of a 100 KB text held by the text engine, one key at a time, and prints
// the time per key beside the time of one full layout of the same text.
#include "Win32(W).h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "UEditText.h"
#include "UGraphics.h"
#include "URegion.h"

static const Uint32 kParagraphs = 400, kKeys = 2000;

static double Seconds(const LARGE_INTEGER& inFrom, const LARGE_INTEGER& inTo, const LARGE_INTEGER& inFreq)
{
    return double(inTo.QuadPart - inFrom.QuadPart) / double(inFreq.QuadPart);
}

int main()
{
    UGraphics::Init();
    URegion::Init();

    std::string text;
    for (Uint32 p = 0; p < kParagraphs; p++) {
        for (Uint32 w = 0; w < 40; w++)
            text += "word" + std::to_string((p * 40 + w) % 97) + " ";
        text += "\r";
    }
    SEditText* record = UEditText::New(SRect(0, 0, 400, 300), 2);
    UEditText::SetText(record, text.data(), Uint32(text.size()));

    LARGE_INTEGER freq, t0, t1;
    ::QueryPerformanceFrequency(&freq);
    ::QueryPerformanceCounter(&t0);
    UEditText::GetFullHeight(record);          // the first full layout
    ::QueryPerformanceCounter(&t1);
    const double full = Seconds(t0, t1, freq);

    const Uint32 middle = Uint32(text.size() / 2);
    UEditText::SetSelect(record, middle, middle);
    std::vector<double> keys;
    for (Uint32 k = 0; k < kKeys; k++) {
        SKeyMsgData key = {};
        key.keyChar = k % 7 == 6 ? ' ' : Uint16('a' + k % 26);
        key.keyCode = key.keyChar == ' ' ? Uint16(0x72) : Uint16(key.keyChar - 32);
        ::QueryPerformanceCounter(&t0);
        UEditText::KeyChar(record, key);
        ::QueryPerformanceCounter(&t1);
        keys.push_back(Seconds(t0, t1, freq));
    }
    std::sort(keys.begin(), keys.end());
    std::printf("textlayout: %u bytes, %u keys typed in the middle\n", Uint32(text.size()), kKeys);
    std::printf("  full layout        %.2f ms\n", full * 1000);
    // the worst keys are those that give a paragraph a line more or less
    std::printf("  per key  median    %.3f ms  worst %.3f ms (target at most 5)\n", keys[keys.size() / 2] * 1000,
                keys.back() * 1000);
    UEditText::Dispose(record);
    return 0;
}
