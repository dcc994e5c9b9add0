// Bookmark files read and encoded, portable (the fuzz build reads them too); the application's side is QuorvelBookmarks.cpp.
#pragma once

#include "CMyBookmarkFormat.h"
#include "Types.h"

struct TFileSysRefObj;

class UMyBookmarkFile {
public:
    // Reads a bookmark into length-prefixed texts (address up to 255 bytes, login and
    // password up to 31); each stored length is cut to its field, then to its buffer.
    // Fails (1,9) for a file shorter than its head or than a whole bookmark, (1,8) for
    // another magic; another version reads nothing and leaves the outputs as they were.
    static void Read(TFileSysRefObj* inFile, Uint8* outAddress, Uint8* outLogin, Uint8* outPassword);
    // The bookmark's bytes: the address whole, login and password cut to their fields.
    static void Encode(const Uint8* inAddress, const Uint8* inLogin, const Uint8* inPassword,
                       Uint8 (&outRecord)[kBookmarkSize]);

    static const Uint32 kMaxLoginLength = 31;
};
