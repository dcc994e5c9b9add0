// The framework's key codes, their translation from Windows virtual keys, and keyboard shortcuts.
#pragma once

#include "Types.h"

// Framework key codes. Digits and letters keep their ASCII codes (upper case); 0x60 to 0x6A
// are the punctuation keys minus, equals, [, ], \, ;, ', comma, full stop, / and `.
enum {
    key_Keypad0        = 0x10,    // to 0x19 for keypad 9
    key_NumLock        = 0x1A,
    key_KeypadDivide   = 0x1C,
    key_KeypadMultiply = 0x1D,
    key_KeypadMinus    = 0x1E,
    key_KeypadPlus     = 0x1F,
    key_Enter          = 0x20,    // the keypad's Return key
    key_KeypadDecimal  = 0x21,
    key_Tab            = 0x70,
    key_Return         = 0x71,
    key_Space          = 0x72,
    key_Home           = 0x80,
    key_End            = 0x81,
    key_PageUp         = 0x82,
    key_PageDown       = 0x83,
    key_Up             = 0x84,
    key_Down           = 0x85,
    key_Left           = 0x86,
    key_Right          = 0x87,
    key_Escape         = 0x90,
    key_Backspace      = 0x91,
    key_Insert         = 0x92,
    key_Delete         = 0x93,
    key_CapsLock       = 0xA0,
    key_Shift          = 0xA1,
    key_RightShift     = 0xA2,
    key_Control        = 0xA3,
    key_RightControl   = 0xA4,
    key_Option         = 0xA5,
    key_RightOption    = 0xA6,
    key_F1             = 0xB0     // to 0xC7 for F24
};

// Modifier bits of key, mouse and drag messages; keyCmd_KeyCode marks a shortcut row's key
// as a framework key code (see SKeyCmd).
enum {
    mod_Control     = 0x0001,
    mod_Alt         = 0x0002,
    mod_CapsLock    = 0x0004,
    mod_Shift       = 0x0008,
    mod_DoubleClick = 0x2000,
    keyCmd_KeyCode  = 0x8000
};

// The data of the key messages (12 bytes).
struct SKeyMsgData {
    Uint32 time;       // the system's message time in milliseconds
    Uint16 keyChar;    // the character the key types, 0 when none
    Uint16 keyCode;    // a framework key code
    Uint16 mods;
};

// A keyboard shortcut (8 bytes). With keyCmd_KeyCode in mods, key is a framework key code;
// otherwise a lower-case character. Every other bit of mods must be held.
struct SKeyCmd {
    Uint32 id;         // the command number delivered with msg_KeyCommand
    Uint16 key;
    Uint16 mods;
};

class UKeyboard {
public:
    // The character of the key's unmodified virtual key, lower case; 0 when it types none.
    // Modifiers and script are not used.
    static Uint16 KeyToChar(Uint32 inKeyCode, Uint32 inMods, Uint32 inScript);
    // Whether Alt is held at this moment (not as of the message being handled).
    static bool IsOptionKeyDown();
    // The id of the first matching row, 0 when none. Extra modifiers held do not prevent a
    // match, so rows with more modifiers must come before rows with fewer for the same key.
    static Uint32 FindKeyCommand(const SKeyMsgData& inKey, const SKeyCmd* inTable, Uint32 inCount);
};
