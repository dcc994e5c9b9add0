// Windows half of UKeyboard.h: the virtual-key tables, key characters and the Alt key state; twin of UKeyboard.cpp.
#include "Win32(W).h"

#include <array>

#include "UKeyboard.h"
#include "UKeyboard(W).h"
#include "UText.h"

namespace {

// The two directions are separate because several codes can share one virtual key. key_Enter and
// key_Return both map back to VK_RETURN, but VK_RETURN gives key_Return alone.
struct SKeyRow {
    Uint8 code;
    Uint8 vk;
    bool forward;    // the virtual key gives the code (else the code only maps back)
    bool backward;   // the code maps back to the virtual key
};

// One row per mapping; ranges are spelled out by the builder below.
constexpr SKeyRow kKeyRows[] = {
    {0x1A, VK_NUMLOCK, true, true},
    {0x1C, VK_DIVIDE, true, true},
    {0x1D, VK_MULTIPLY, true, true},
    {0x1E, VK_SUBTRACT, true, true},
    {0x1F, VK_ADD, true, true},
    {key_Enter, VK_RETURN, false, true},
    {0x21, VK_DECIMAL, true, true},
    {0x60, VK_OEM_MINUS, false, true},
    {0x61, VK_OEM_PLUS, false, true},
    {0x62, VK_OEM_4, false, true},
    {0x63, VK_OEM_6, false, true},
    {0x64, VK_OEM_5, false, true},
    {0x65, VK_OEM_1, false, true},
    {0x66, VK_OEM_7, false, true},
    {0x67, VK_OEM_COMMA, false, true},
    {0x68, VK_OEM_PERIOD, false, true},
    {0x69, VK_OEM_2, false, true},
    {0x6A, VK_OEM_3, false, true},
    {key_Tab, VK_TAB, false, true},
    {key_Return, VK_RETURN, true, true},
    {key_Space, VK_SPACE, true, true},
    {key_Home, VK_HOME, true, true},
    {key_End, VK_END, true, true},
    {key_PageUp, VK_PRIOR, true, true},
    {key_PageDown, VK_NEXT, true, true},
    {key_Up, VK_UP, true, true},
    {key_Down, VK_DOWN, true, true},
    {key_Left, VK_LEFT, true, true},
    {key_Right, VK_RIGHT, true, true},
    {key_Escape, VK_ESCAPE, true, true},
    {key_Backspace, VK_BACK, true, true},
    {key_Insert, VK_INSERT, true, true},
    {key_Delete, VK_DELETE, true, true},
    {key_CapsLock, VK_CAPITAL, true, true},
    {key_Shift, VK_SHIFT, true, false},
    {key_Shift, VK_LSHIFT, true, true},
    {key_RightShift, VK_RSHIFT, true, true},
    {key_Control, VK_CONTROL, true, false},
    {key_Control, VK_LCONTROL, true, true},
    {key_RightControl, VK_RCONTROL, true, true},
    {key_Option, VK_MENU, true, false},
    {key_Option, VK_LMENU, true, true},
    {key_RightOption, VK_RMENU, true, true},
};

// Two lookup tables, one per direction, indexed by the code to translate. Entries that nothing
// fills stay 0, which means no mapping.
struct SKeyTables {
    std::array<Uint8, 256> toStd{};
    std::array<Uint8, 256> toWin{};

    constexpr void Both(int inCode, int inVK)
    {
        toStd[inVK] = Uint8(inCode);
        toWin[inCode] = Uint8(inVK);
    }

    // Runs at compile time for kKeyTables, so an index beyond 255 would stop the build instead of
    // writing outside a table.
    constexpr SKeyTables()
    {
        for (int i = 0; i < 10; i++)
            Both(key_Keypad0 + i, VK_NUMPAD0 + i);
        // The virtual keys of digits and letters equal their ASCII codes, so 'A' maps to 0x41 both
        // ways.
        for (int c = '0'; c <= '9'; c++)
            Both(c, c);
        for (int c = 'A'; c <= 'Z'; c++)
            Both(c, c);
        for (int i = 0; i < 24; i++)
            Both(key_F1 + i, VK_F1 + i);
        // Comes after the ranges, so a row wins over a range entry for the same index. Among the
        // rows a later one would win, which is why each direction should be set once: VK_SHIFT and
        // VK_LSHIFT both give key_Shift, but only VK_LSHIFT is mapped back.
        for (const SKeyRow& row : kKeyRows) {
            if (row.forward)
                toStd[row.vk] = row.code;
            if (row.backward)
                toWin[row.code] = row.vk;
        }
    }
};

constexpr SKeyTables kKeyTables;

} // namespace

// Gives 0 for a virtual key without a forward mapping, such as VK_TAB, as well as for values
// beyond the table.
Uint16 _WinKeyCodeToStd(UINT inVirtualKey)
{
    return inVirtualKey > 255 ? 0 : kKeyTables.toStd[inVirtualKey];
}

UINT _StdKeyCodeToWin(Uint32 inKeyCode)
{
    return inKeyCode > 255 ? 0 : kKeyTables.toWin[inKeyCode];
}

// The two unnamed arguments have no effect on the result.
Uint16 UKeyboard::KeyToChar(Uint32 inKeyCode, Uint32, Uint32)
{
    UINT vk = _StdKeyCodeToWin(inKeyCode);
    if (vk == 0)
        return 0;
    // the high bit marks a dead key; the low word is the unmodified character
    UINT c = ::MapVirtualKeyA(vk, MAPVK_VK_TO_CHAR) & 0xFFFF;
    // MapVirtualKeyA reports letters in upper case, hence the lookup. The range test keeps the
    // index inside 0 to 255.
    return c > 255 ? 0 : ___lower_map[c];
}

bool UKeyboard::IsOptionKeyDown()
{
    // The high bit says that the key is down at this moment; the other bits are masked off.
    // VK_MENU stands for the left and the right Alt key.
    return (::GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
}
