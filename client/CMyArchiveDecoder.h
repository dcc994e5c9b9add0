// The update archive decoder: recreates an archive's files and folders, fed the archive in pieces of any size.
//
// CMyArchiveDecoder.cpp parses; CMyArchiveDecoderFiles.cpp makes the items on disk. The
// parsing needs no system type, so it also builds as a native program with other item hooks.
#pragma once

#include "Types.h"
#include "UFileSys.h"

struct TZDecompressObj;

// Collects one head at a time; grown to the head's size, never shrunk.
class CMyBuffer {
public:
    CMyBuffer() = default;
    virtual ~CMyBuffer();
    CMyBuffer(const CMyBuffer&) = delete;
    CMyBuffer& operator=(const CMyBuffer&) = delete;

    // Room for inSize bytes; the bytes collected so far stay.
    void Reserve(Uint32 inSize);

    Uint8* mBuf = nullptr;
    Uint32 mSize = 0;        // bytes collected
    Uint32 mMaxSize = 0;     // bytes allocated
};

class CMyArchiveDecoder {
public:
    // Decoding steps, in the order an item passes them:
    //   Head          collect the 98-byte archive head                  -> SkipHeadRsvd
    //   SkipHeadRsvd  skip the head's reserved block                     -> ItemDone (no items: Done)
    //   PathHead      collect a 10-byte path head                        -> Path
    //   Path          collect the path data; make the item's reference   -> RsvdHead
    //   RsvdHead      collect the item's 2-byte reserved size            -> SkipItemRsvd
    //   SkipItemRsvd  skip the item's reserved block                     -> FileHead
    //   FileHead      collect the 12-byte file head; start the item      -> FileData, FolderMade or SkipData
    //   FileData      unpack a file's data                               -> ItemDone
    //   FolderMade    a folder was made                                  -> SkipData
    //   SkipData      skip data of an item that is no file               -> ItemDone
    //   ItemDone      count the item                                     -> PathHead or Done
    enum EState : Uint32 {
        state_Head = 0,
        state_SkipHeadRsvd = 1,
        state_PathHead = 2,
        state_Path = 3,
        state_RsvdHead = 4,
        state_SkipItemRsvd = 5,
        state_FileHead = 6,
        state_FileData = 7,
        state_FolderMade = 8,
        state_SkipData = 98,
        state_ItemDone = 99,
        state_Done = 100,
        state_Failed = 0xFFFFFFFF    // a step failed: no later call goes on
    };

    // What ProcessData tells its caller.
    enum { result_NeedHead = 0, result_More = 1, result_Done = 2 };

    // The items are made inside inFolder; it stays the caller's.
    explicit CMyArchiveDecoder(TFileSysRefObj* inFolder = fsParent_ProgramFolder);
    ~CMyArchiveDecoder();
    CMyArchiveDecoder(const CMyArchiveDecoder&) = delete;
    CMyArchiveDecoder& operator=(const CMyArchiveDecoder&) = delete;

    // Consumes every byte given, or stops once the archive is done.
    Uint32 ProcessData(const void* inData, Uint32 inSize);

    // Read by the caller once the archive is done; autoLaunchRef stays the decoder's.
    struct {
        Uint32 totalSize;
        Uint32 fileCount;
        TFileSysRefObj* autoLaunchRef;
        Uint16 autoLaunchNum;
        Uint8 name[64];              // length-prefixed, at most 63 characters
    } mArchive;

private:
    // Each takes what is left of the data and returns the bytes it consumed.
    Uint32 Step(const Uint8* inData, Uint32 inSize);
    Uint32 ProcessHeader(const Uint8* inData, Uint32 inSize);
    Uint32 ProcessPathHead(const Uint8* inData, Uint32 inSize);
    Uint32 ProcessPath(const Uint8* inData, Uint32 inSize);
    Uint32 ProcessFileRsvdHead(const Uint8* inData, Uint32 inSize);
    Uint32 ProcessFileRsvd(const Uint8* inData, Uint32 inSize);
    Uint32 ProcessFileHead(const Uint8* inData, Uint32 inSize);
    Uint32 ProcessFile(const Uint8* inData, Uint32 inSize);
    Uint32 ProcessFolder(const Uint8* inData, Uint32 inSize);
    Uint32 Skip(Uint32 inSize, Uint32 inNextState);
    // True once inHeadSize bytes are in mBuf; takes what it can of the data into it.
    bool Collect(const Uint8* inData, Uint32 inSize, Uint32 inHeadSize, Uint32& outUsed);

    // --- the items on disk (CMyArchiveDecoderFiles.cpp)
    void MakeItemRef(const Uint8* inPathData, Uint32 inPathSize, bool inIsAutoLaunch);
    void StartFile();
    void WriteFile(const Uint8* inData, Uint32 inSize);
    void EndFile();
    void MakeFolder();
    void DisposeItem();

    TFileSysRefObj* mFolder;
    Uint32 mState;
    Uint32 mProcessedSize;
    Uint32 mCurrentItem;
    CMyBuffer mBuf;
    struct {
        TFileSysRefObj* ref;
        Uint32 type;
        Uint16 pathSize;
        Uint16 rsvdSize;             // reserved bytes, or data, still to skip
        Uint32 compressionType;
        Uint32 decompressedSize;
        Uint32 compressedSize;
        Uint32 processedSize;
        TZDecompressObj* decompressor;
    } mCurrentFile;
};
