// Routing replies: the server's error check, finding the windows that show a path, the transfer statistics line.
#include "Quorvel.h"
#include "CMyItemsWin.h"
#include "QuorvelMessages.h"
#include "UApplication.h"
#include "UText.h"

// Turns server replies into messages and failures, looks up open windows by path, and formats the
// progress text of a transfer. The window getters share one search and differ in the list they
// pass and in the style that selects the search. A null path of size 0 with checksum 0 stands for
// the root.
constexpr Uint32 kMaxStatPiece = 31;

// --- the server's error check

void CMyApplication::CheckServerError(Uint32 inError, TFieldDataObj* inFields)
{
    Str255 text;
    // Without a field list nothing else sets the text, and its length is tested below.
    text[0] = 0;
    if (inFields)
        UFieldData::GetPString(inFields, kFieldServerError, text, sizeof(text));
    // The text is posted even when inError is 0; the extra byte is its length prefix.
    if (text[0])
        UApplication::PostMessage(kMsgServerMessage, text, text[0] + 1, kServerTextPriority);
    if (inError == 0)
        return;
    // Posted before the failure is raised, because raising it leaves this function.
    UApplication::PostMessage(kMsgProcessTasks, nullptr, 0, 0);
    // a text shown already says it all
    __Fail(kErrFailed.type, kErrFailed.id, nullptr, 0, false, text[0] != 0);
}

// --- finding windows by path

// Lists and trees find alike: by checksum, size and bytes.
static CMyItemsWin* FindByPath(const CVoidPtrList& inList, Uint8 inStyle, const void* inPath, Uint32 inSize,
                               Uint32 inSum)
{
    if (inStyle != kWindowStyleList)
        return CMyItemsTreeWin<void>::FindWindowByPath(inList, inPath, inSize, inSum);
    return CMyItemsListWin::FindWindowByPath(inList, inPath, inSize, inSum);
}

CMyItemsWin* CMyApplication::GetRootFolderWin()
{
    return GetFolderWinByPath(nullptr, 0, 0);
}

CMyItemsWin* CMyApplication::GetFolderWinByPath(const void* inPath, Uint32 inSize, Uint32 inSum)
{
    return FindByPath(mFileWinList, mOptions.nFilesWindow, inPath, inSize, inSum);
}

CMyItemsWin* CMyApplication::GetRootNewsFolderWin()
{
    return GetNewsFolderWinByPath(nullptr, 0, 0);
}

CMyItemsWin* CMyApplication::GetNewsFolderWinByPath(const void* inPath, Uint32 inSize, Uint32 inSum)
{
    return FindByPath(mCategoryWinList, mOptions.nNewsWindow, inPath, inSize, inSum);
}

CMyItemsWin* CMyApplication::GetNewsArticleListWinByPath(const void* inPath, Uint32 inSize, Uint32 inSum)
{
    // Article windows are searched as trees whatever the options say.
    return FindByPath(mArticleTreeWinList, kWindowStyleTree, inPath, inSize, inSum);
}

// --- the transfer statistics line

void CMyApplication::GetTransferStatText(Uint32 inSoFar, Uint32 inTotal, Uint32 inRate, Uint32 inSecsLeft,
                                         Uint8* outText)
{
    Uint8 rate[kMaxStatPiece + 1], soFar[kMaxStatPiece + 1], total[kMaxStatPiece + 1], left[kMaxStatPiece + 1];
    rate[0] = Uint8(UText::SizeToText(inRate, rate + 1, kMaxStatPiece, 2));
    soFar[0] = Uint8(UText::SizeToText(inSoFar, soFar + 1, kMaxStatPiece, 0));
    total[0] = Uint8(UText::SizeToText(inTotal, total + 1, kMaxStatPiece, 0));
    left[0] = Uint8(UText::SecondsToText(inSecsLeft, left + 1, kMaxStatPiece));
    // Four pieces of at most 31 characters plus 7 literal ones make 131, well within the 255
    // allowed; outText needs room for the length byte too.
    outText[0] = Uint8(UText::Format(outText + 1, 255, "%#s/sec %#s/%#s %#s", rate, soFar, total, left));
}
