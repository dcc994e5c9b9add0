// Key-code tables, key characters, shortcut matching and cursors.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include "GrafTypes.h"
#include "OwnDesktop.h"
#include "UKeyboard.h"
#include "UKeyboard(W).h"
#include "UMouse.h"

TEST(KeyCodes, VirtualKeysTranslate)
{
    // VK_SHIFT, VK_CONTROL and VK_MENU do not tell the side and get the same code as the left key.
    // Unnamed keys, and numbers past the 256 virtual keys, give 0.
    struct { Uint32 vk; Uint16 code; } rows[] = {
        {VK_RETURN, key_Return}, {VK_SPACE, key_Space}, {VK_NUMPAD0, key_Keypad0}, {VK_NUMPAD9, 0x19},
        {VK_NUMLOCK, key_NumLock}, {VK_DIVIDE, key_KeypadDivide}, {VK_MULTIPLY, key_KeypadMultiply},
        {VK_SUBTRACT, key_KeypadMinus}, {VK_ADD, key_KeypadPlus}, {VK_DECIMAL, key_KeypadDecimal},
        {'0', 0x30}, {'9', 0x39}, {'A', 0x41}, {'Z', 0x5A},
        {VK_HOME, key_Home}, {VK_END, key_End}, {VK_PRIOR, key_PageUp}, {VK_NEXT, key_PageDown},
        {VK_UP, key_Up}, {VK_DOWN, key_Down}, {VK_LEFT, key_Left}, {VK_RIGHT, key_Right},
        {VK_ESCAPE, key_Escape}, {VK_BACK, key_Backspace}, {VK_INSERT, key_Insert}, {VK_DELETE, key_Delete},
        {VK_CAPITAL, key_CapsLock}, {VK_SHIFT, key_Shift}, {VK_LSHIFT, key_Shift}, {VK_RSHIFT, key_RightShift},
        {VK_CONTROL, key_Control}, {VK_LCONTROL, key_Control}, {VK_RCONTROL, key_RightControl},
        {VK_MENU, key_Option}, {VK_LMENU, key_Option}, {VK_RMENU, key_RightOption},
        {VK_F1, key_F1}, {VK_F24, 0xC7},
        // keys the framework does not name
        {VK_TAB, 0}, {VK_CLEAR, 0}, {VK_LWIN, 0}, {VK_SNAPSHOT, 0}, {VK_PAUSE, 0},
        {VK_OEM_MINUS, 0}, {VK_OEM_3, 0}, {256, 0}, {0x1000A, 0},
    };
    for (auto& r : rows)
        EXPECT_EQ(_WinKeyCodeToStd(r.vk), r.code) << "virtual key " << r.vk;
}

TEST(KeyCodes, CodesMapBackToVirtualKeys)
{
    // This direction knows more keys than the other: Tab and the punctuation codes 0x60 to 0x6A
    // have a virtual key here, although VK_TAB, VK_OEM_MINUS and VK_OEM_3 translate to 0 above.
    // Enter and Return both become VK_RETURN.
    struct { Uint32 code; Uint16 vk; } rows[] = {
        {key_Enter, VK_RETURN}, {key_Return, VK_RETURN}, {key_Tab, VK_TAB},
        {0x60, VK_OEM_MINUS}, {0x61, VK_OEM_PLUS}, {0x62, VK_OEM_4}, {0x63, VK_OEM_6}, {0x64, VK_OEM_5},
        {0x65, VK_OEM_1}, {0x66, VK_OEM_7}, {0x67, VK_OEM_COMMA}, {0x68, VK_OEM_PERIOD}, {0x69, VK_OEM_2},
        {0x6A, VK_OEM_3},
        {key_Shift, VK_LSHIFT}, {key_Control, VK_LCONTROL}, {key_Option, VK_LMENU},
        {0x1B, 0}, {0x22, 0}, {0x6B, 0}, {0xC8, 0}, {0x100, 0},
    };
    for (auto& r : rows)
        EXPECT_EQ(_StdKeyCodeToWin(r.code), r.vk) << "key code " << r.code;

    // every named virtual key comes back to the same code
    for (Uint32 vk = 0; vk < 256; vk++) {
        Uint16 code = _WinKeyCodeToStd(vk);
        // Codes are compared, not virtual keys, because the way back may pick another key:
        // VK_SHIFT gives key_Shift, which gives VK_LSHIFT, which gives key_Shift again. Keys
        // without a code are left out.
        if (code) {
            EXPECT_EQ(_WinKeyCodeToStd(_StdKeyCodeToWin(code)), code) << "virtual key " << vk;
        }
    }
}

TEST(KeyCodes, CharactersAreUnmodifiedAndLowerCase)
{
    struct { Uint32 code; Uint16 c; } rows[] = {
        {0x41, 'a'}, {0x5A, 'z'}, {0x31, '1'}, {key_Space, ' '}, {key_Return, '\r'}, {key_Enter, '\r'},
        {key_Escape, 0x1B}, {key_Backspace, 8}, {0x60, '-'}, {0x67, ','},
        {key_F1, 0}, {key_Up, 0}, {0x100, 0},
    };
    // Shift is passed in every call and must change nothing: 0x41 still gives 'a', not 'A'.
    for (auto& r : rows)
        EXPECT_EQ(UKeyboard::KeyToChar(r.code, mod_Shift, 0), r.c) << "key code " << r.code;
}

TEST(KeyCommands, FirstMatchingRowWinsAndExtraModifiersAreAllowed)
{
    // Order matters, because a row also matches when more modifiers are held than it asks for. If
    // the plain Control row for 'q' came first, Control+Shift+Q would give 8 instead of 7.
    const SKeyCmd table[] = {
        {1001, 'f', mod_Control},
        {7, 'q', mod_Control | mod_Shift},
        {8, 'q', mod_Control},
        {5, key_Escape, keyCmd_KeyCode},
        {10, key_Return, keyCmd_KeyCode | mod_Alt},
        {11, key_F1, keyCmd_KeyCode},
    };
    // Messages carry key codes, where letters are upper case, while character rows hold lower
    // case: 'F' is turned into 'f' before it is compared. An id of 0 means that no row matched.
    struct { Uint16 code, mods; Uint32 id; } rows[] = {
        {'F', mod_Control, 1001},
        {'F', mod_Control | mod_Shift, 1001},
        {'F', 0, 0},
        {'F', mod_Shift, 0},
        {'Q', mod_Control | mod_Shift, 7},
        {'Q', mod_Control, 8},
        {key_Escape, 0, 5},
        {key_Escape, mod_Control | mod_Alt | mod_Shift, 5},
        {key_Return, mod_Alt, 10},
        {key_Return, 0, 0},
        {key_Enter, mod_Alt, 0},    // the codes differ although both type CR
        {key_F1, mod_Control, 11},
        {'Q', 0, 0},                // 'q' is also key_Return's code: a character row compares characters
    };
    for (auto& r : rows) {
        SKeyMsgData key = {0, 0, r.code, r.mods};
        EXPECT_EQ(UKeyboard::FindKeyCommand(key, table, sizeof(table) / sizeof(table[0])), r.id)
            << "code " << r.code << " mods " << r.mods;
    }
    SKeyMsgData ctrlF = {0, 0, 'F', mod_Control};
    EXPECT_EQ(UKeyboard::FindKeyCommand(ctrlF, table, 0), 0u);
    // This row asks for no modifiers, so only the character can rule it out: Return types CR, not
    // 'q', even though its code has the same value.
    const SKeyCmd returnByChar[] = {{12, 'q', 0}};
    SKeyMsgData ret = {0, 0, key_Return, 0};
    EXPECT_EQ(UKeyboard::FindKeyCommand(ret, returnByChar, 1), 0u);
}

TEST(Cursor, SetImageShowsTheSystemCursorOfItsKind)
{
    // Unknown kinds such as 99 fall back to the arrow, but GetImage still reports the number that
    // was set. mouseImage_Standard has to stay the last row, because the check after the loop
    // needs it as the current kind.
    struct { Uint32 kind; LPCSTR cursor; } rows[] = {
        {mouseImage_Wait, IDC_WAIT}, {mouseImage_Text, IDC_IBEAM}, {11, IDC_ARROW}, {3, IDC_CROSS},
        {mouseImage_SizeNESW, IDC_SIZENESW}, {mouseImage_NotAllowed, IDC_NO}, {99, IDC_ARROW},
        {mouseImage_Link, IDC_ARROW}, {mouseImage_Standard, IDC_ARROW},
    };
    for (auto& r : rows) {
        UMouse::SetImage(r.kind);
        EXPECT_EQ(UMouse::GetImage(), r.kind);
        // Loading a system cursor gives the same shared handle each time, so comparing handles is
        // enough.
        EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, r.cursor)) << "kind " << r.kind;
    }
    // the same kind again changes nothing, even when the system cursor was changed meanwhile
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    UMouse::SetImage(mouseImage_Standard);
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
}

TEST(Cursor, LocationIsThePointerOnTheScreen)
{
    StRealInput input;
    // If the pointer cannot be moved, the comparisons below mean nothing, so the test ends here.
    ASSERT_TRUE(::SetCursorPos(123, 45));
    SPoint p;
    UMouse::GetLocation(p);
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 45);
}
