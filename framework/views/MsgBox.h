// Message boxes: a small modal dialog of the framework's own views with an icon or picture, a
// text and up to three buttons, described by an 'MSGB' item or a record (twin: MsgBox.cpp).
#pragma once

#include <cstdarg>

#include "Types.h"

class CWindow;

struct SMsgBox {
    Int16 icon;            // 'ICON' id of a 32 x 32 icon, 0 for none
    Int16 picture;         // 'PIXM' id, shown only without a message; 0 for none
    Int16 sound;           // msgBoxSound_... or a 'SOUN' id
    Int16 textStyle;       // carried along, not applied on this platform
    Int16 btnTextStyle;
    Int16 script;
    const Uint8* title;    // length-prefixed; null or empty for none
    const Uint8* message;
    const Uint8* button1;  // empty: "OK"
    const Uint8* button2;
    const Uint8* button3;  // dropped without a button 2
};

// The kind under which a test's modal seam (gModalDialogProc) hears a message box: the prompt
// is its message, the answer the button number.
const Uint32 kModalDialogMsgBox = 'MSGB';

// The message of item id is a format filled from the extra arguments (UText::Format), so a
// literal percent sign is written twice; a format that would write through an argument (%n)
// is refused (1,8). Returns the button chosen: 1, 2 or 3. A missing item fails (6,101).
Uint16 MsgBox(Int32 inID, ...);
Uint16 MsgBox(const SMsgBox& inBox);

// The hidden dialog of item id; the item's sound goes to the caller.
CWindow* MakeMsgBoxWin(Int32 inID, Int32& outSound, va_list inArgs);
// The hidden dialog; neither message nor picture fails (1,2).
CWindow* MakeMsgBoxWin(const SMsgBox& inBox);
// Shows the dialog and waits for button 1, 2 or 3; other hits are ignored.
Uint16 TrackMsgBoxWin(CWindow* inWindow);

// Reads an 'MSGB' item (MsgBoxFormat.h) whose texts then point into it; its message is formatted
// as MsgBox does into outMessage (length-prefixed, empty without one), which the box then
// names. Too short for the numbers (1,9); a message that would write through an argument (1,8).
SMsgBox _ReadMsgBoxItem(const Uint8* inData, Uint32 inSize, va_list inArgs, Uint8 outMessage[256]);
