// Parsing half of CMyArchiveDecoder.h: the archive's heads put together from pieces, one step at a time.
#include "CMyArchiveDecoder.h"
#include "CMyArchiveFormat.h"
#include "UError.h"

#include <cstring>
#include <new>

// --- CMyBuffer

CMyBuffer::~CMyBuffer()
{
    delete[] mBuf;
}

// The new block is allocated before the old one is freed, so running out of memory leaves the
// buffer as it was.
void CMyBuffer::Reserve(Uint32 inSize)
{
    if (inSize <= mMaxSize)
        return;
    Uint8* bigger = new (std::nothrow) Uint8[inSize];
    if (!bigger)
        __Fail(kErrOutOfMemory);
    // An empty buffer may still have a null mBuf, which must not reach memcpy even for a size of
    // 0.
    if (mSize)
        std::memcpy(bigger, mBuf, mSize);
    delete[] mBuf;
    mBuf = bigger;
    mMaxSize = inSize;
}

// --- CMyArchiveDecoder

CMyArchiveDecoder::CMyArchiveDecoder(TFileSysRefObj* inFolder)
    : mArchive(), mFolder(inFolder), mState(state_Head), mProcessedSize(0), mCurrentItem(0), mCurrentFile()
{
}

// Runs steps until the data is used up or the archive is done; bytes after the archive's end are
// left alone and not counted in mProcessedSize. The state and the partly collected head stay in
// the object, so the next call resumes exactly where this one stopped.
Uint32 CMyArchiveDecoder::ProcessData(const void* inData, Uint32 inSize)
{
    // Null with a size of 0 is allowed: steps that need no data can still run.
    if (!inData && inSize)
        __Fail(kErrBadArgument);
    const Uint8* data = static_cast<const Uint8*>(inData);
    try {
        // Some steps move on without data (an empty block, a made folder, a counted item),
        // so the loop runs until a step can go no further.
        while (mState != state_Done) {
            // A step that uses nothing but changes the state is progress. Only when neither
            // happens is more data needed, and without that test the loop would spin forever on an
            // incomplete head.
            const Uint32 before = mState;
            const Uint32 used = Step(data, inSize);
            data += used;
            inSize -= used;
            mProcessedSize += used;
            if (used == 0 && mState == before)
                break;
        }
    } catch (...) {
        // Releases the half-made item, then sets a state for which Step has no case, so every
        // later call fails with kErrWrongState.
        DisposeItem();
        mState = state_Failed;
        throw;
    }
    // Until the whole head is read, mArchive holds nothing the caller could use.
    if (mState == state_Head)
        return result_NeedHead;
    return mState == state_Done ? result_Done : result_More;
}

Uint32 CMyArchiveDecoder::Step(const Uint8* inData, Uint32 inSize)
{
    switch (mState) {
        case state_Head:         return ProcessHeader(inData, inSize);
        case state_SkipHeadRsvd: return Skip(inSize, state_ItemDone);
        case state_PathHead:     return ProcessPathHead(inData, inSize);
        case state_Path:         return ProcessPath(inData, inSize);
        case state_RsvdHead:     return ProcessFileRsvdHead(inData, inSize);
        case state_SkipItemRsvd: return ProcessFileRsvd(inData, inSize);
        case state_FileHead:     return ProcessFileHead(inData, inSize);
        case state_FileData:     return ProcessFile(inData, inSize);
        case state_FolderMade:   return ProcessFolder(inData, inSize);
        case state_SkipData:     return Skip(inSize, state_ItemDone);
        case state_ItemDone:
            // mCurrentItem was raised when the item's path head was read, so it counts the current
            // item too. With a fileCount of 2, item 1 leads to another path head and item 2 to
            // Done; with 0, the archive ends right after its head.
            mState = mCurrentItem >= mArchive.fileCount ? state_Done : state_PathHead;
            return 0;
    }
    __Fail(kErrWrongState);
}

// Lets a head arrive in pieces: a 98-byte head given as 60 and then 38 bytes returns false with 60
// used, then true with 38 used. Callers must ask for the same inHeadSize until it returns true,
// since the bytes still needed are inHeadSize less those collected.
bool CMyArchiveDecoder::Collect(const Uint8* inData, Uint32 inSize, Uint32 inHeadSize, Uint32& outUsed)
{
    mBuf.Reserve(inHeadSize);
    outUsed = inHeadSize - mBuf.mSize;
    if (outUsed > inSize)
        outUsed = inSize;
    if (outUsed)
        std::memcpy(mBuf.mBuf + mBuf.mSize, inData, outUsed);
    mBuf.mSize += outUsed;
    if (mBuf.mSize < inHeadSize)
        return false;
    // Only the count is reset. The bytes stay in mBuf.mBuf, where the caller reads them before the
    // next Collect overwrites them.
    mBuf.mSize = 0;
    return true;
}

// Counts rsvdSize down over as many calls as it takes: 300 bytes to skip with 100 at hand leaves
// 200 and the same state. With nothing to skip it moves on at once and uses no data.
Uint32 CMyArchiveDecoder::Skip(Uint32 inSize, Uint32 inNextState)
{
    const Uint32 n = inSize < mCurrentFile.rsvdSize ? inSize : mCurrentFile.rsvdSize;
    mCurrentFile.rsvdSize = Uint16(mCurrentFile.rsvdSize - n);
    if (mCurrentFile.rsvdSize == 0)
        mState = inNextState;
    return n;
}

Uint32 CMyArchiveDecoder::ProcessHeader(const Uint8* inData, Uint32 inSize)
{
    Uint32 used;
    if (!Collect(inData, inSize, kArcHeadSize, used))
        return used;
    const Uint8* head = mBuf.mBuf;
    if (ReadBE32(head + kArcHeadSig) != kArcSignature)
        __Fail(kErrBadFormat);
    if (ReadBE32(head + kArcHeadVersion) != kArcVersion)
        __Fail(kErrBadVersion);
    mArchive.totalSize = ReadBE32(head + kArcHeadTotalSize);
    mArchive.fileCount = ReadBE16(head + kArcHeadFileCount);
    mArchive.autoLaunchNum = ReadBE16(head + kArcHeadAutoLaunch);
    Uint8 length = head[kArcHeadName];
    // The length byte comes from the archive and is cut to what the name field holds, so the copy
    // below stays inside both the head and mArchive.name.
    if (length > kArcNameRoom - 1)
        length = kArcNameRoom - 1;
    mArchive.name[0] = length;
    std::memcpy(mArchive.name + 1, head + kArcHeadName + 1, length);
    // Skip works on mCurrentFile.rsvdSize, so the archive's own reserved block borrows that field
    // before the first item exists.
    mCurrentFile.rsvdSize = ReadBE16(head + kArcHeadRsvdSize);
    mState = state_SkipHeadRsvd;
    return used;
}

Uint32 CMyArchiveDecoder::ProcessPathHead(const Uint8* inData, Uint32 inSize)
{
    Uint32 used;
    if (!Collect(inData, inSize, kArcPathHeadSize, used))
        return used;
    // Must come before the fields are cleared, or the pointers would be lost. An item that was
    // neither file nor folder still holds its reference here, as neither EndFile nor MakeFolder
    // ran for it.
    DisposeItem();
    mCurrentFile = {};
    mCurrentFile.type = ReadBE32(mBuf.mBuf + kArcPathHeadType);
    mCurrentFile.pathSize = ReadBE16(mBuf.mBuf + kArcPathHeadPathSize);
    // Checked before ProcessPath has Collect allocate a buffer of this size.
    if (mCurrentFile.pathSize > kArcMaxPathSize)
        __Fail(kErrBadSize);
    // Items are numbered from 1, so an autoLaunchNum of 0 matches none.
    mCurrentItem++;
    mState = state_Path;
    return used;
}

Uint32 CMyArchiveDecoder::ProcessPath(const Uint8* inData, Uint32 inSize)
{
    Uint32 used;
    if (!Collect(inData, inSize, mCurrentFile.pathSize, used))
        return used;
    MakeItemRef(mBuf.mBuf, mCurrentFile.pathSize, mCurrentItem == mArchive.autoLaunchNum);
    mState = state_RsvdHead;
    return used;
}

Uint32 CMyArchiveDecoder::ProcessFileRsvdHead(const Uint8* inData, Uint32 inSize)
{
    Uint32 used;
    if (!Collect(inData, inSize, kArcRsvdHeadSize, used))
        return used;
    mCurrentFile.rsvdSize = ReadBE16(mBuf.mBuf);
    mState = state_SkipItemRsvd;
    return used;
}

Uint32 CMyArchiveDecoder::ProcessFileRsvd(const Uint8*, Uint32 inSize)
{
    return Skip(inSize, state_FileHead);
}

Uint32 CMyArchiveDecoder::ProcessFileHead(const Uint8* inData, Uint32 inSize)
{
    Uint32 used;
    if (!Collect(inData, inSize, kArcFileHeadSize, used))
        return used;
    const Uint8* head = mBuf.mBuf;
    mCurrentFile.compressionType = ReadBE32(head + kArcFileHeadCompression);
    mCurrentFile.decompressedSize = ReadBE32(head + kArcFileHeadDecompressed);
    mCurrentFile.compressedSize = ReadBE32(head + kArcFileHeadCompressed);
    // Applies to every item, so a folder with an unknown compression type fails too.
    if (mCurrentFile.compressionType != kArcCompressZlib && mCurrentFile.compressionType != kArcCompressRaw)
        __Fail(kErrBadFormat);
    if (mCurrentFile.type == kArcItemFile) {
        StartFile();
        mState = state_FileData;
    } else if (mCurrentFile.type == kArcItemFolder) {
        // This already disposes of the item's reference, but compressedSize survives for
        // ProcessFolder.
        MakeFolder();
        mState = state_FolderMade;
    } else {
        // Only the low 16 bits: such an item carries at most 65,535 bytes of data.
        mCurrentFile.rsvdSize = Uint16(mCurrentFile.compressedSize);
        mState = state_SkipData;
    }
    return used;
}

Uint32 CMyArchiveDecoder::ProcessFile(const Uint8* inData, Uint32 inSize)
{
    // Progress is measured in packed bytes, as they lie in the archive. With 10,000 in all, 4,000
    // done and 8,000 given, 6,000 are taken and 2,000 are left for the next item.
    Uint32 n = mCurrentFile.compressedSize - mCurrentFile.processedSize;
    if (n > inSize)
        n = inSize;
    // An empty write is kept back because a ProcessUnflatten call with no data is what EndFile
    // uses to finish the file.
    if (n)
        WriteFile(inData, n);
    mCurrentFile.processedSize += n;
    // Also true at once for a file with no data, which is then made and closed without a single
    // write.
    if (mCurrentFile.processedSize == mCurrentFile.compressedSize) {
        EndFile();
        mState = state_ItemDone;
    }
    return n;
}

Uint32 CMyArchiveDecoder::ProcessFolder(const Uint8*, Uint32)
{
    // Hands any data stored with the folder to Skip. Returning 0 is enough to keep ProcessData
    // going, since the state changes.
    mCurrentFile.rsvdSize = Uint16(mCurrentFile.compressedSize);
    mState = state_SkipData;
    return 0;
}
