// Bookmark files on the application's side: read for a document, saved from the connect window.
#include "Quorvel.h"
#include "CMyLoginWin.h"
#include "CMyTracker.h"
#include "QuorvelBookmarkFile.h"
#include "UFileSys.h"

#include <cstring>

static const Uint8 kUntitledName[] = "\x08" "Untitled";
static const Uint8 kSavePrompt[] = "\x11" "Save Bookmark As:";
static const char kBookmarkSuffix[] = ".qbm";

void CMyApplication::ReadServerFile(TFileSysRefObj* inFile, Uint8* outAddress, Uint8* outLogin, Uint8* outPassword)
{
    UMyBookmarkFile::Read(inFile, outAddress, outLogin, outPassword);
}

void CMyApplication::SaveServerFile(TFileSysRefObj* inFile, const Uint8* inAddress, const Uint8* inLogin,
                                    const Uint8* inPassword)
{
    Uint8 record[kBookmarkSize];
    UMyBookmarkFile::Encode(inAddress, inLogin, inPassword, record);
    WriteWholeFile(inFile, kBookmarkFileType, kBookmarkFileCreator, record, kBookmarkSize);
}

// The proposed name is the address, or "Untitled", with the bookmark's extension. The window
// stays open; a file that cannot be written is reported and the typed texts stay.
void CMyApplication::SaveConnectBookmark(CMyLoginWin& inWin)
{
    Str255 address;
    inWin.GetInfo(address, nullptr, nullptr);
    const Uint8* base = address[0] ? address : kUntitledName;
    const Uint32 suffixLength = sizeof(kBookmarkSuffix) - 1;
    const Uint32 baseLength = base[0] > 255 - suffixLength ? 255 - suffixLength : base[0];
    Str255 name;
    std::memcpy(name + 1, base + 1, baseLength);
    std::memcpy(name + 1 + baseLength, kBookmarkSuffix, suffixLength);
    name[0] = Uint8(baseLength + suffixLength);

    StFileSysRef file(UFileSys::UserSaveFile(name, kSavePrompt));
    if (!file)
        return;
    Uint8 login[CMyLoginWin::kMaxLoginSize + 1], password[CMyLoginWin::kMaxLoginSize + 1];
    inWin.GetInfo(address, login, password);
    try {
        SaveServerFile(file, address, login, password);
        if (mTracker)
            mTracker->RefreshBookmarks();
    } catch (const SError& err) {
        Error(err);
    }
}
