// Windows half of UClipboard.h: the system clipboard's plain text (no portable half).
#include "Win32(W).h"

#include <cstring>

#include "UClipboard.h"
#include "UClipboard(W).h"
#include "UError.h"
#include "UMemory.h"
#include "UMemory(W).h"
#include "UText.h"

namespace {

Uint32 FormatOf(const char* inType)
{
    return inType ? _MIMEToWinClipFormat(inType, Uint32(std::strlen(inType))) : 0;
}

} // namespace

// Only the exact ten lower-case bytes match, so "text/plain;x" gives 0. The length is tested
// first, which keeps memcmp from reading past a shorter type.
UINT _MIMEToWinClipFormat(const char* inType, Uint32 inLength)
{
    return (inLength == 10 && std::memcmp(inType, "text/plain", 10) == 0) ? CF_TEXT : 0;
}

THdlObj* UClipboard::GetData(const char* inType)
{
    Uint32 format = FormatOf(inType);
    if (!format || !::OpenClipboard(nullptr))
        return nullptr;

    THdlObj* result = nullptr;
    HANDLE h = ::GetClipboardData(format);
    const char* text = h ? static_cast<const char*>(::GlobalLock(h)) : nullptr;
    if (text) {
        // the block may be larger than its text, or lack the terminator
        Uint32 size = Uint32(strnlen(text, ::GlobalSize(h)));
        // Creating the handle may throw; the block is then unlocked and the clipboard closed
        // before the error goes on, since an open clipboard shuts out other programs.
        try {
            result = UMemory::NewHandle(text, size);
        } catch (...) {
            ::GlobalUnlock(h);
            ::CloseClipboard();
            throw;
        }
        ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    if (!result)
        return nullptr;

    // Drops LF in place: n never passes i, so no unread byte is overwritten. The 4 bytes a, CR,
    // LF, b become a, CR, b with n = 3, and SetSize cuts off the leftover byte.
    char* p = static_cast<char*>(UMemory::Lock(result));
    Uint32 size = UMemory::GetSize(result), n = 0;
    for (Uint32 i = 0; i < size; i++)
        if (p[i] != '\n')
            p[n++] = p[i];
    UText::WindowsToMac(p, n, p);
    UMemory::Unlock(result);
    UMemory::SetSize(result, n);
    return result;
}

void UClipboard::SetData(const char* inType, const void* inData, Uint32 inSize)
{
    if (!FormatOf(inType))
        return;

    THdlObj* hdl = UMemory::NewHandle(inData, inSize);
    try {
        {
            // The inner scope ends the lock before the calls below change the handle's size.
            StHdlLock text(hdl);
            UText::MacToWindows(text.Data(), inSize, text.Data());
        }
        // CF_TEXT ends at a zero byte, so one is appended before the block is handed over.
        UMemory::Append(hdl, "", 1);
        UMemory::SearchAndReplaceAll(hdl, 0, "\r", 1, "\r\n", 2);
    } catch (...) {
        UMemory::Dispose(hdl);
        throw;
    }
    Uint32 sysSize;
    // From here the text is in block, which each failure path below frees instead of hdl.
    HGLOBAL block = _HdlToWinHdl(hdl, sysSize);

    if (!::OpenClipboard(nullptr)) {
        // Fetched before the clean-up calls, which may replace the thread's last error.
        DWORD err = ::GetLastError();
        ::GlobalFree(block);
        _FailWinError(Int32(err));
    }
    if (!::EmptyClipboard()) {
        DWORD err = ::GetLastError();
        ::GlobalFree(block);
        ::CloseClipboard();
        _FailWinError(Int32(err));
    }
    // the system owns the block once it takes it
    if (!::SetClipboardData(CF_TEXT, block)) {
        DWORD err = ::GetLastError();
        ::GlobalFree(block);
        ::CloseClipboard();
        _FailWinError(Int32(err));
    }
    ::CloseClipboard();
}
