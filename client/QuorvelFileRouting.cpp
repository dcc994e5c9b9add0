// What the file tasks share: partial names, the transfer header, item headers of the folder exchange, the statistics, and the application's side of listings and queue positions.
#include "QuorvelFileTasks.h"

#include "Quorvel.h"
#include "CMyFileWin.h"
#include "UMemory.h"
#include "UDateTime.h"
#include "UError.h"
#include "UFieldData.h"

#include <cstring>

// --- partial files

void MakePartialFileName(Uint8* ioName)
{
    const Uint32 suffix = Uint32(std::strlen(kPartialFileSuffix));
    if (ioName[0] > 255 - suffix)
        ioName[0] = Uint8(255 - suffix);
    std::memcpy(ioName + 1 + ioName[0], kPartialFileSuffix, suffix);
    ioName[0] = Uint8(ioName[0] + suffix);
}

bool DropPartialFileSuffix(Uint8* ioName)
{
    const Uint32 suffix = Uint32(std::strlen(kPartialFileSuffix));
    if (ioName[0] < suffix || std::memcmp(ioName + 1 + ioName[0] - suffix, kPartialFileSuffix, suffix) != 0)
        return false;
    ioName[0] = Uint8(ioName[0] - suffix);
    return true;
}

// --- the transfer connection

Uint32 MakeTransferHeader(Uint8* outHeader, Uint32 inRefNum, Uint32 inDataSize, Uint16 inKind, Uint16 inFirstAction)
{
    std::memcpy(outHeader, "QRXF", 4);
    WriteBE32(outHeader + 4, inRefNum);
    WriteBE32(outHeader + 8, inDataSize);
    WriteBE16(outHeader + 12, inKind);
    WriteBE16(outHeader + 14, 0);
    if (!inFirstAction)
        return kXferHeaderSize;
    WriteBE16(outHeader + 16, inFirstAction);
    return kXferHeaderSize + 2;
}

bool ReadFldrItemHeader(const void* inData, Uint32 inSize, SMyFldrItemHeader& outItem, const char*& outError)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    // the type, a count and one name of at least a character
    if (!p || inSize < 2 + 2 + 4) {
        outError = "item header too short";
        return false;
    }
    if (inSize > kMaxFldrItemHeader) {
        outError = "item header too long";
        return false;
    }
    outItem.isFolder = (ReadBE16(p) & 1) != 0;
    outItem.path = p + 2;
    outItem.pathSize = inSize - 2;
    outItem.levels = ReadBE16(outItem.path);
    if (outItem.levels == 0) {
        outError = "item path without a name";
        return false;
    }
    Uint32 at = 2;
    for (Uint32 i = 0; i < outItem.levels; i++) {
        if (at + 3 > outItem.pathSize) {
            outError = "item path shorter than its count";
            return false;
        }
        const Uint8 length = outItem.path[at + 2];
        if (length == 0) {
            outError = "item path with an empty name";
            return false;
        }
        at += 3 + length;
        if (at > outItem.pathSize) {
            outError = "item path shorter than its count";
            return false;
        }
    }
    if (at != outItem.pathSize) {
        outError = "item path longer than its count";
        return false;
    }
    return true;
}

// --- statistics

Uint32 SMyTransferStats::Make(Uint32 inDone, Uint32 inTotal, Uint8* outText)
{
    const Uint32 elapsed = UDateTime::GetSeconds() - startSecs;
    if (elapsed == 0 || inDone <= 1024)
        return kStats_Below;
    const Uint32 rate = inDone / elapsed;
    // done may pass the total (a low total, flattened bytes against file sizes), and a rate of
    // 0 says nothing of what is left
    const Uint32 left = (rate == 0 || inDone >= inTotal) ? 0 : (inTotal - inDone) / rate;
    if (inDone == shownSize && rate == shownBPS && left == shownETR)
        return kStats_Same;
    gApp->GetTransferStatText(inDone, inTotal, rate, left, outText);
    shownSize = inDone;
    shownBPS = rate;
    shownETR = left;
    return kStats_Text;
}

// --- the application's side

void CMyApplication::SetFolderWinContent(const void* inPath, Uint32 inSize, TFieldDataObj* inFields)
{
    if (!inPath)
        inSize = 0;
    // tree and paned windows each take what belongs to them, then the cache keeps the listing
    if (mOptions.nFilesWindow != kWindowStyleList) {
        for (Uint32 i = 1; i <= mFileWinList.mCount; i++)
            if (CMyFileWin* win = AsFileWin(mFileWinList.GetItem(i)))
                win->SetContent(inPath, inSize, inFields, false);
        AddCacheFileList(inPath, inSize, inFields);
        return;
    }
    // a list window shows its own folder only; it caches what it shows
    CMyItemsWin* win = GetFolderWinByPath(inPath, inSize, inSize ? UMemory::Checksum(inPath, inSize) : 0);
    if (CMyFileWin* fileWin = AsFileWin(win))
        fileWin->SetContent(inPath, inSize, inFields, true);
}

void CMyApplication::ProcessTran_DownloadInfo(TFieldDataObj* inFields)
{
    if (!inFields)
        return;
    const Uint32 refNum = Uint32(UFieldData::GetInteger(inFields, kFieldRefNum));
    const Uint32 position = Uint32(UFieldData::GetInteger(inFields, kFieldWaitingCount));
    CMyTask* task;
    for (Uint32 i = 0; mTaskList.GetNextItem(task, i);) {
        CMyDownloadTask* download = dynamic_cast<CMyDownloadTask*>(task);
        if (download && download->GetStage() != 0 && download->ShowWaitingCount(refNum, position))
            return;
    }
}
