// Text pasted and dropped into the text engine, and text cut out of it: after each edit the
// lines laid out step by step must be those of a whole new layout; a double click's word must
// hold the clicked offset. The first byte sets the width; then edits follow, each an op byte
// (paste, drop, cut or word), a 16-bit offset, a 16-bit size, a length byte and that many bytes.
#include "FuzzInput.h"
#include "UEditText.h"
#include "UGraphics.h"
#include "UMemory.h"
#include "UText.h"

#include <vector>

namespace {

enum { op_Paste, op_Drop, op_Cut, op_Word };

class CReader {
public:
    CReader(const uint8_t* inData, size_t inSize) : mData(inData), mLeft(inSize) {}
    bool Take(Uint32 inSize, const uint8_t*& outData)
    {
        if (mLeft < inSize)
            return false;
        outData = mData;
        mData += inSize;
        mLeft -= inSize;
        return true;
    }

private:
    const uint8_t* mData;
    size_t mLeft;
};

std::vector<Uint32> Table(THdlObj* inLines, Uint32 inCount)
{
    std::vector<Uint32> entries(inCount + 1);
    if (UMemory::GetSize(inLines) < entries.size() * 4)
        __builtin_trap();
    UMemory::Read(inLines, 0, entries.data(), Uint32(entries.size() * 4));
    return entries;
}

void CheckLayout(TImageObj* inImage, THdlObj* inText, THdlObj* inLines, Uint32 inWidth, Uint32 inCount)
{
    THdlObj* whole = UMemory::NewHandle(0);
    Uint32 wholeCount;
    UEditText::LowCalcLines(inImage, inText, whole, inWidth, wholeCount);
    if (wholeCount != inCount || Table(whole, wholeCount) != Table(inLines, inCount))
        __builtin_trap();
    UMemory::Dispose(whole);
}

void CheckWord(THdlObj* inText, Uint32 inOffset)
{
    const Uint32 size = UMemory::GetSize(inText);
    StHdlLock text(inText);
    Uint32 start, length;
    const bool found = UText::FindWord(text.Data(), size, 0, inOffset, start, length);
    if (found != (inOffset < size) || (found && (start > inOffset || inOffset >= start + length
                                                  || start + length > size)))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    CReader in(inData, inSize);
    const uint8_t* head;
    if (!in.Take(1, head))
        return 0;
    const Uint32 width = 1 + head[0] * 2u;
    TImageObj* image = UGraphics::GetDummyImage();
    THdlObj* text = UMemory::NewHandle(0);
    THdlObj* lines = UMemory::NewHandle(0);
    Uint32 count;
    UEditText::LowCalcLines(image, text, lines, width, count);

    const uint8_t* edit;
    const uint8_t* data;
    for (int n = 0; n < 256 && in.Take(6, edit) && in.Take(edit[5], data); n++) {
        const Uint32 offset = ReadBE16(edit + 1), size = ReadBE16(edit + 3), dataSize = edit[5];
        switch (edit[0] % 4) {
            case op_Paste:
                UEditText::LowReplace(image, text, lines, width, count, offset, size, data, dataSize, nullptr,
                                      nullptr);
                break;
            case op_Drop: {
                // dropped text comes in the system's character set
                std::vector<Uint8> dropped(data, data + dataSize);
                UText::WindowsToMac(dropped.data(), dataSize, dropped.data());
                UEditText::LowInsert(image, text, lines, width, count, offset, dropped.data(), dataSize, nullptr,
                                     nullptr);
                break;
            }
            case op_Cut:
                UEditText::LowDelete(image, text, lines, width, count, offset, size, nullptr, nullptr);
                break;
            default:
                CheckWord(text, offset);
                continue;
        }
        CheckLayout(image, text, lines, width, count);
    }
    UMemory::Dispose(lines);
    UMemory::Dispose(text);
    return 0;
}
