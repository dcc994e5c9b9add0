// Bookmark files: read into texts that stay within their buffers, and a bookmark made of
// those texts read back the same.
#include "FuzzInput.h"
#include "QuorvelBookmarkFile.h"
#include "UFileSys.h"

#include <cstring>

namespace {

// Leaves the file closed, so a reader given the reference must open it itself; the caller disposes
// of the reference.
TFileSysRefObj* FileOf(const char* inPath, const void* inData, Uint32 inSize)
{
    TFileSysRefObj* file = UFileSys::_FSNewRefFromWinPath(inPath, Uint32(std::strlen(inPath)));
    UFileSys::CreateFileAndOpen(file, 0, 0, fsCreate_Truncate, fsPerm_ReadWrite);
    UFileSys::Write(file, 0, inData, inSize);
    UFileSys::Close(file);
    return file;
}

// Compares the length byte and the text it counts: a length of 3 compares four bytes. Bytes after
// the text do not matter, and unequal lengths already differ at the first byte.
bool SameText(const Uint8* inA, const Uint8* inB)
{
    return std::memcmp(inA, inB, inA[0] + 1) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    _FSForgetAllFiles();
    if (inSize > 0x10000)
        return 0;
    TFileSysRefObj* file = FileOf("Bookmarks\\server.qbm", inData, Uint32(inSize));
    Str255 address = {0};
    Str31 login = {0}, password = {0};
    if (!Refused([&] { UMyBookmarkFile::Read(file, address, login, password); })) {
        // Checked before the texts are compared, since SameText goes by the length byte and would
        // run past a Str31 if it held more than 31.
        if (login[0] > 31 || password[0] > 31)
            __builtin_trap();
        Uint8 record[kBookmarkSize];
        UMyBookmarkFile::Encode(address, login, password, record);
        TFileSysRefObj* copy = FileOf("Bookmarks\\copy.qbm", record, kBookmarkSize);
        Str255 address2 = {0};
        Str31 login2 = {0}, password2 = {0};
        // Runs outside Refused, unlike the first read: the fuzzed file may be turned down, but not
        // a record that Encode has just made.
        UMyBookmarkFile::Read(copy, address2, login2, password2);
        if (!SameText(address, address2) || !SameText(login, login2) || !SameText(password, password2))
            __builtin_trap();
        UFileSys::Dispose(copy);
    }
    UFileSys::Dispose(file);
    return 0;
}
