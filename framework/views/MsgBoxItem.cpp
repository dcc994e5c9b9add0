// The 'MSGB' item reader of MsgBox.h: its fields, texts and message filled from the caller's arguments (twin: MsgBox.cpp).
#include "MsgBox.h"

#include <cstring>

#include "MsgBoxFormat.h"
#include "UError.h"
#include "UText.h"

namespace {

// True when the format holds a conversion that writes through its argument (%n).
bool WritesThroughArgument(const char* inFormat)
{
    for (const char* p = inFormat; *p; p++) {
        if (*p != '%')
            continue;
        p++;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0123456789.*hlL", *p))
            p++;
        if (*p == 'n')
            return true;
        if (!*p)
            break;
    }
    return false;
}

// The item's fields; the texts point into the item.
SMsgBox ReadFields(const Uint8* inData, Uint32 inSize)
{
    if (inSize < kMsgBoxHeaderSize)
        __Fail(kErrBadSize);
    SMsgBox box = {};
    box.icon = Int16(ReadBE16(inData + kMsgBoxIconOffset));
    box.picture = Int16(ReadBE16(inData + kMsgBoxPictureOffset));
    box.sound = Int16(ReadBE16(inData + kMsgBoxSoundOffset));
    box.textStyle = Int16(ReadBE16(inData + kMsgBoxTextStyleOffset));
    box.btnTextStyle = Int16(ReadBE16(inData + kMsgBoxBtnStyleOffset));
    box.script = Int16(ReadBE16(inData + kMsgBoxScriptOffset));
    const Uint8** texts[kMsgBoxTextCount] = {&box.title, &box.message, &box.button1, &box.button2, &box.button3};
    Uint32 offset = kMsgBoxHeaderSize;
    for (const Uint8** text : texts) {
        if (offset >= inSize || offset + 1 + inData[offset] > inSize)
            break;
        *text = inData + offset;
        offset += 1 + inData[offset];
    }
    return box;
}

} // namespace

SMsgBox _ReadMsgBoxItem(const Uint8* inData, Uint32 inSize, va_list inArgs, Uint8 outMessage[256])
{
    SMsgBox box = ReadFields(inData, inSize);
    outMessage[0] = 0;
    if (box.message) {
        char format[256];
        std::memcpy(format, box.message + 1, box.message[0]);
        format[box.message[0]] = 0;
        if (WritesThroughArgument(format))
            __Fail(kErrBadFormat);
        outMessage[0] = Uint8(UText::FormatArg(outMessage + 1, 255, format, inArgs));
        box.message = outMessage;
    }
    return box;
}
