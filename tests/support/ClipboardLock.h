// The system clipboard is shared by every test process: a test that uses it holds this
// lock, so that test programs running side by side do not interleave their steps.
#pragma once

#include "Win32(W).h"

class StClipboardTestLock {
public:
    StClipboardTestLock() : mMutex(::CreateMutexA(nullptr, FALSE, "QuorvelTestsClipboard"))
    {
        ::WaitForSingleObject(mMutex, INFINITE);
    }
    ~StClipboardTestLock()
    {
        ::ReleaseMutex(mMutex);
        ::CloseHandle(mMutex);
    }
    StClipboardTestLock(const StClipboardTestLock&) = delete;
    StClipboardTestLock& operator=(const StClipboardTestLock&) = delete;

private:
    HANDLE mMutex;
};
