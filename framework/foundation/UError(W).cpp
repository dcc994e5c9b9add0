// Windows half of UError.h: the thread's last error, the system message box and the error box; twin of UError.cpp.
#include "Win32(W).h"

#include "UError.h"
#include "UText.h"

#include <string>

TModalBoxProc gModalBoxProc = nullptr;
TModalDialogProc gModalDialogProc = nullptr;

void _FailLastWinError(const std::source_location& inWhere)
{
    _FailWinError(Int32(::GetLastError()), inWhere);
}

void _FailLastWinError(const char* inFile, Uint32 inLine)
{
    _FailWinError(Int32(::GetLastError()), inFile, inLine);
}

Int32 UError::ShowModalBox(const char* inTitle, const char* inText, Uint32 inStyle)
{
    if (gModalBoxProc)
        return gModalBoxProc(inTitle, inText, inStyle);
    // The texts are the program's own, in Macintosh Roman; the system shows Windows-1252.
    std::string title(inTitle), text(inText);
    UText::MacToWindows(title.data(), Uint32(title.size()), title.data());
    UText::MacToWindows(text.data(), Uint32(text.size()), text.data());
    return ::MessageBoxA(nullptr, text.c_str(), title.c_str(), inStyle);
}

void UError::Alert(const SError& inError)
{
    if (inError.silent)
        return;

    char text[255 + 2 + 128 + 1];
    Uint32 n = GetMessage(inError, text, 255);
    text[n++] = '\r';
    text[n++] = '\r';
    n += GetDetailMessage(inError, text + n, 128);
    text[n] = 0;
    ShowModalBox("ERROR", text, MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK);
}
