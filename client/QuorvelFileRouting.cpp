// What the file tasks share: partial names, the transfer header, item headers of the folder exchange, the statistics, and the application's side of listings and queue positions.
#include "QuorvelFileTasks.h"

#include "Quorvel.h"
#include "CMyFileWin.h"
#include "UMemory.h"
#include "UDateTime.h"
#include "UError.h"
#include "UFieldData.h"

#include <cstring>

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
