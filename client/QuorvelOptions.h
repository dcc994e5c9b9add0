// The user's options as the application keeps them: sounds, window styles, colours.
#pragma once

#include "GrafTypes.h"
#include "Types.h"

// Byte 0 bit 0 plays the snap sounds; the bits of `sounds` from bit 0 enable one sound each.
struct SMySoundPrefs {
    Uint8 magneticWindows : 1;
    Uint8 reserved0 : 7;
    Uint8 reserved[15];
    Uint16 playSounds : 1;
    Uint16 chat : 1;
    Uint16 news : 1;
    Uint16 fileTransfer : 1;
    Uint16 privMsg : 1;
    Uint16 join : 1;
    Uint16 leave : 1;
    Uint16 login : 1;
    Uint16 error : 1;
    Uint16 chatInvite : 1;
    Uint16 unused : 6;
};

struct SMyColorInfo {
    SColor textColor;
    SColor backColor;
    Uint16 textSize;
};

// Black text on white at size 12.
constexpr SMyColorInfo kDefaultColorInfo = {SColor(0, 0, 0), SColor(0xFFFF, 0xFFFF, 0xFFFF), 12};

// nFilesWindow and nNewsWindow: which window class shows a folder or a news bundle.
enum {
    kWindowStyleList = 0,
    kWindowStyleTree = 1,
    kWindowStylePaned = 2
};

struct SMyOptions {
    SMySoundPrefs SoundPrefs;
    bool bShowPrivMsgAtBack;
    bool bQueueTransfers;
    bool bShowJoinLeaveInChat;
    bool bShowDateTime;
    bool bBrowseFolders;
    bool bToolbarButtonsTop;
    bool bMagneticWindows;
    bool bRefusePrivateMsg;
    bool bRefusePrivateChat;
    bool bAutomaticResponse;
    bool bShowTooltips;
    bool bUseHttp;
    Uint8 nFilesWindow;
    Uint8 nNewsWindow;
    Uint8 psAutomaticResponseText[128];     // length-prefixed
    SMyColorInfo ColorPublicChat;
    SMyColorInfo ColorPrivateChat;
    SMyColorInfo ColorNews;
    SMyColorInfo ColorViewText;
};
