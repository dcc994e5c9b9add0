// The message-box item of a resource file: its numbers and texts, and its message filled from
// the caller's arguments. Every argument is a read-only text, so that a conversion that writes
// through one (refused by the reader) would crash here.
#include "FuzzInput.h"
#include "MsgBox.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// Zero-ended and length-prefixed alike, for %s and %#s.
const Uint8 kArg[] = "\x05" "fuzz!";

SMsgBox Read(const Uint8* inData, Uint32 inSize, Uint8 outMessage[256], ...)
{
    va_list args;
    va_start(args, outMessage);
    SMsgBox box;
    try {
        box = _ReadMsgBoxItem(inData, inSize, args, outMessage);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return box;
}

// A text of the box lies inside the item, whole.
void CheckText(const Uint8* inText, const std::vector<Uint8>& inItem)
{
    if (inText && (inText < inItem.data() || inText + 1 + inText[0] > inItem.data() + inItem.size()))
        __builtin_trap();
}

} // namespace

#define ARGS8 kArg, kArg, kArg, kArg, kArg, kArg, kArg, kArg
#define ARGS64 ARGS8, ARGS8, ARGS8, ARGS8, ARGS8, ARGS8, ARGS8, ARGS8

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x10000)
        return 0;
    // the item in a block of its own, so that a read past it is caught
    std::vector<Uint8> item(inData, inData + inSize);
    Uint8 message[256];
    SMsgBox box;
    // a 255-byte format asks for at most 170 arguments ("%*c" takes two in three bytes)
    if (Refused([&] { box = Read(item.data(), Uint32(item.size()), message, ARGS64, ARGS64, ARGS64); }))
        return 0;
    for (const Uint8* text : {box.title, box.button1, box.button2, box.button3})
        CheckText(text, item);
    if (box.message != nullptr && box.message != message)
        __builtin_trap();
    return 0;
}
