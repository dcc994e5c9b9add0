// What travels on the transfer connection, read and written without the application: partial names, the transfer header, the folder exchange's item headers, and the watch on a flattened stream; twin of QuorvelTransferFormat.cpp, which the fuzz build compiles too.
#pragma once

#include "Types.h"

// --- partial files

// The ending of a partial download's name.
constexpr const char* kPartialFileSuffix = ".qpf";
constexpr Uint32 kPartialFileType = 'QRft';
constexpr Uint32 kPartialFileCreator = 'QRLC';

// In place: the name cut to 251 characters, then ".qpf" after it.
void MakePartialFileName(Uint8* ioName);
// True when the name ends in ".qpf" and is at least that long; then it is cut off in place.
bool DropPartialFileSuffix(Uint8* ioName);

// --- the transfer connection

// What the client sends first on a transfer connection (big-endian on the wire).
enum {
    kXferKind_File = 0,         // download, view or upload of one file
    kXferKind_Folder = 1,       // download or upload of a folder
    kXferKind_Banner = 2
};
constexpr Uint32 kXferHeaderSize = 16;
// Actions of the folder exchange, sent by the receiving side.
enum {
    kFldrAction_Send = 1,
    kFldrAction_Resume = 2,
    kFldrAction_Next = 3
};
// An item header's path is at most this long; anything longer ends the transfer.
constexpr Uint32 kMaxFldrItemHeader = 2048 + 2;

// The header of a transfer connection: 16 bytes, 18 with the first action of a folder download.
Uint32 MakeTransferHeader(Uint8* outHeader, Uint32 inRefNum, Uint32 inDataSize, Uint16 inKind,
                          Uint16 inFirstAction = 0);

// One item header of the folder exchange, as read from the peer: its type and relative path.
// False (with outError set to a short text) for a header this client refuses: shorter than
// its fixed part, or whose path is not exactly its count of non-empty names.
struct SMyFldrItemHeader {
    bool isFolder;
    const Uint8* path;          // folder path data inside the header, relative to the folder
    Uint32 pathSize;
    Uint16 levels;
};
bool ReadFldrItemHeader(const void* inData, Uint32 inSize, SMyFldrItemHeader& outItem, const char*& outError);

// Follows a flattened-file stream's parts as its bytes pass, to tell when its DATA fork is
// whole: only then is a received file complete, whatever total the server announced.
struct SMyStreamWatch {
    // The first bytes of the chunk that belong to the stream up to the end of its DATA fork
    // (all of them until then; none once it is whole).
    Uint32 Take(const void* inData, Uint32 inSize);
    bool IsWhole() const { return mWhole; }
    // Bytes that must still come before the stream can be whole (at least 1 until it is).
    Uint32 BytesToCome() const;

private:
    Uint32 mStage = 0;          // 0 stream head, 1 fork head, 2 fork data
    Uint32 mGot = 0;
    Uint32 mForkType = 0;
    Uint32 mForkSize = 0;
    Uint8 mHead[16];
    bool mWhole = false;
};

