// The 'MSGB' item of resource files: one message box, read by MsgBox and written by the resource
// tool. Numbers are big-endian; the texts follow each other as length-prefixed strings.
#pragma once

#include "Types.h"

const Uint32 kMsgBoxRezType = 'MSGB';

// Six signed 16-bit numbers, then the texts.
enum {
    kMsgBoxIconOffset      = 0,
    kMsgBoxPictureOffset   = 2,
    kMsgBoxSoundOffset     = 4,
    kMsgBoxTextStyleOffset = 6,
    kMsgBoxBtnStyleOffset  = 8,
    kMsgBoxScriptOffset    = 10,
    kMsgBoxHeaderSize      = 12
};

// Title, message, button 1, button 2, button 3; the first that does not fit ends the list.
const Uint32 kMsgBoxTextCount = 5;

// The sound field: 0 none, 1 the system beep, any other value a 'SOUN' id.
enum {
    msgBoxSound_None = 0,
    msgBoxSound_Beep = 1
};
