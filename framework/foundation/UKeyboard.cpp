// Portable half of UKeyboard.h: matching key messages against the shortcut table; twin of UKeyboard(W).cpp.
#include "UKeyboard.h"

Uint32 UKeyboard::FindKeyCommand(const SKeyMsgData& inKey, const SKeyCmd* inTable, Uint32 inCount)
{
    Uint16 c = KeyToChar(inKey.keyCode, inKey.mods, 0);
    for (Uint32 i = 0; i < inCount; i++) {
        const SKeyCmd& row = inTable[i];
        Uint16 need = row.mods & ~keyCmd_KeyCode;
        Uint16 key = (row.mods & keyCmd_KeyCode) ? inKey.keyCode : c;
        if (key == row.key && (inKey.mods & need) == need)
            return row.id;
    }
    return 0;
}
