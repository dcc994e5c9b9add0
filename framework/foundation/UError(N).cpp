// Native half of the modal box of UError.h for the fuzz build: no screen, so only a box
// procedure that was set is shown anything; twin of UError(W).cpp.
#include "UError.h"

TModalBoxProc gModalBoxProc = nullptr;

Int32 UError::ShowModalBox(const char* inTitle, const char* inText, Uint32 inStyle)
{
    return gModalBoxProc ? gModalBoxProc(inTitle, inText, inStyle) : 0;
}
