// Banners: the built-in picture, the web banner rotation and its cache, the server's banner and the banner commands of the toolbar.
#include "Quorvel.h"

#include "CMyNewToolbarWin.h"
#include "CTempFile.h"
#include "QuorvelMessages.h"
#include "QuorvelWebAddresses.h"
#include "QuorvelWebTasks.h"

#include "UDateTime.h"
#include "UHttpTransact.h"
#include "UMemory.h"
#include "URez.h"
#include "UTimer.h"

#include <cstring>

namespace {

// The first byte is the length of the text behind it, so it has to change with the wording: 0x27
// counts the 39 bytes here, and 0x18 the 24 of the loading text below.
const Uint8 kUserAgent[] = "\x27" "Quorvel/1.7.2GM - 0920 (Win32; U; i386)";
const Uint8 kNoText[] = "";
const Uint8 kLoadingServerBannerText[] = "\x18" "Loading Server Banner...";

// Copies a length-prefixed text and cuts it to inMax; a null source gives an empty text. The
// output needs room for inMax + 1 bytes, so 256 with the default.
void CopyText(Uint8* outText, const Uint8* inText, Uint32 inMax = 255)
{
    Uint32 n = inText ? inText[0] : 0;
    if (n > inMax)
        n = inMax;
    outText[0] = Uint8(n);
    if (n)
        std::memmove(outText + 1, inText + 1, n);
}

Uint32 TickCount()
{
    return UDateTime::GetMilliseconds();
}

}  // namespace

// The codes are compared as whole four-byte values, so case and the trailing space of 'BMP '
// count. Pictures of the server and from the web must pass this before they reach the toolbar.
bool CMyApplication::IsShownBannerKind(Uint32 inType)
{
    return inType == 'BMP ' || inType == 'JPEG' || inType == 'PICT' || inType == 'GIFf';
}

// --- the pictures

void CMyApplication::GetResourceBanner()
{
    if (!mToolsWin)
        return;
    // The built-in picture has no comment and a resolve level of 0, and its resource is released
    // only after the toolbar has been handed it.
    TRezObj* rez = URez::SearchChain('JPEG', kBuiltInBannerID);
    if (!rez)
        return;
    THdlObj* picture = URez::LoadItem(rez, 'JPEG', kBuiltInBannerID, true);
    if (!picture)
        return;
    mToolsWin->SetImageHdl(picture, 'JPEG', UMyWebAddresses::Get().makerSite, nullptr, 0);
    URez::ReleaseItem(rez, 'JPEG', kBuiltInBannerID);
}

// Hands out the page already in mBannerURL and picks a new one only when that is empty, so
// repeated calls ask for the same page until something changes mBannerURL. A community banner goes
// before the default rotation.
void CMyApplication::ChooseBannerPage(Uint8* outAddress)
{
    if (!mBannerURL[0]) {
        if (mCommunityBannerID)
            UMyWebAddresses::GetCommunityBannerPage(mCommunityBannerID, mBannerURL);
        else
            UMyWebAddresses::GetDefaultBannerPage(mDefaultBannerCount, mBannerURL);
    }
    CopyText(outAddress, mBannerURL);
}

// Banners are fetched only while the toolbar window is there to show them.
void CMyApplication::GetRemoteBanner()
{
    ClearBannerImage();
    if (!mToolsWin)
        return;
    // a new banner period: the default pages may be tried once more
    mDefaultPagesFetched = 0;
    // When the server's banner has its turn it is shown at once and no web page is asked for in
    // this round.
    if (DoCheckServerBanner())
        return;
    Str255 page;
    ChooseBannerPage(page);
    // The message tells DoShowBannerToolbar's side which kind of page was fetched, as default
    // pictures are dropped while a community banner is set.
    new CMyGetBannerTask(kNoText, page, mCommunityBannerID ? kMsgShowCommunityBanner : kMsgShowBanner);
}

void CMyApplication::GetRemoteBannerTime()
{
    Str255 page;
    ChooseBannerPage(page);
    new CMyGetBannerTimeTask(kNoText, page, 0);
}

void CMyApplication::SetupHttpTransaction(THttpTransactObj* inReq, const Uint8* inReferer)
{
    UHttpTransact::SetMessageHandler(inReq, MessageHandler, this);
    UHttpTransact::SetUserAgent(inReq, kUserAgent);
    if (inReferer && inReferer[0])
        UHttpTransact::SetReferer(inReq, inReferer);
}

void CMyApplication::SetAgreementImage(const void* inData, Uint32 inSize, Uint32 inType, const Uint8* inURL,
                                       const Uint8* inComment, Uint8 inResolveLevel)
{
    // Clearing comes first because the link and comment below are written only when they are not
    // empty; without data the call just clears.
    ClearAgreementImage();
    if (!inData || !inSize)
        return;
    mAgreementImage = UMemory::NewHandle(inData, inSize);
    mAgreementImageType = inType;
    if (inURL && inURL[0])
        CopyText(mAgreementImageURL, inURL);
    if (inComment && inComment[0])
        CopyText(mAgreementImageComment, inComment);
    mAgreementResolveLevel = inResolveLevel;
}

// Takes over the handle and disposes of the one held before. Type and link are left alone, as
// ProcessTran_ServerBanner has already stored them when it starts a download.
void CMyApplication::TakeServerBanner(THdlObj* inImage)
{
    UMemory::Dispose(mAgreementImage);
    mAgreementImage = inImage;
}

void CMyApplication::ClearBannerImage()
{
    UMemory::Dispose(mBannerImage);
    mBannerImage = nullptr;
    mBannerImageType = 0;
    mBannerImageURL[0] = 0;
    mBannerImageComment[0] = 0;
    mBannerResolveLevel = 0;
}

// Makes the picture the current banner and then, unless caching is refused or there is no key,
// writes it to a temporary file that SearchTempBanner can find by the same key.
void CMyApplication::SetBannerImage(const void* inData, Uint32 inSize, Uint32 inType, const Uint8* inKey,
                                    const Uint8* inURL, const Uint8* inComment, Uint8 inResolveLevel,
                                    bool inNoCache, const Uint8* inFileInfo)
{
    ClearBannerImage();
    if (!inData || !inSize)
        return;
    mBannerImage = UMemory::NewHandle(inData, inSize);
    mBannerImageType = inType;
    if (inURL && inURL[0])
        CopyText(mBannerImageURL, inURL);
    if (inComment && inComment[0])
        CopyText(mBannerImageComment, inComment);
    mBannerResolveLevel = inResolveLevel;
    if (inNoCache || !inKey || !inKey[0])
        return;

    // Older entries of the same key go first, so a key has one file. The list counts from 1, and
    // after a removal the next entry slides into place i, which is why i moves on only when
    // nothing was removed.
    for (Uint32 i = 1; CEncodedTempFile* file = mTempBannerList.GetItem(i);) {
        if (file->CompareFileName(inKey, nullptr)) {
            mTempBannerList.RemoveItem(file);
            file->DeleteFile();
            delete file;
        } else {
            i++;
        }
    }
    // the cache keeps the newest pictures only
    while (mTempBannerList.mCount >= kMaxTempBanners) {
        // New files are added at the end, so item 1 is the oldest. Making room before the addition
        // keeps the count at kMaxTempBanners or below.
        CEncodedTempFile* oldest = mTempBannerList.RemoveItem(Uint32(1));
        oldest->DeleteFile();
        delete oldest;
    }
    auto* file = new CEncodedTempFile;
    try {
        file->SetTempFile(inKey, inType);
        file->SetFileInfo(inFileInfo);
        // A failed write costs only the cache entry: the picture is already in mBannerImage and
        // can still be shown.
        if (!file->WriteFileData(inData, inSize)) {
            file->DeleteFile();
            delete file;
            return;
        }
    } catch (...) {
        delete file;
        throw;
    }
    mTempBannerList.AddItem(file);
}

bool CMyApplication::SearchTempBanner(const Uint8* inKey, const Uint8* inURL, const Uint8* inComment,
                                      Uint8 inResolveLevel, Uint8* outFileInfo, Uint32& outSize)
{
    outSize = 0;
    if (outFileInfo)
        outFileInfo[0] = 0;
    for (Uint32 i = 1; CEncodedTempFile* file = mTempBannerList.GetItem(i);) {
        // Entries whose file is no longer valid are dropped on the way to the match; those behind
        // the match are not looked at.
        if (!file->IsValidFile()) {
            mTempBannerList.RemoveItem(file);
            file->DeleteFile();
            delete file;
            continue;
        }
        if (!file->CompareFileName(inKey, nullptr)) {
            i++;
            continue;
        }
        // The current banner is cleared only once a match is found, so a miss leaves it as it was.
        // If the matching file cannot be read, the result is false and no banner is left.
        ClearBannerImage();
        Uint32 type = 0;
        mBannerImage = file->ReadFileData(&type);
        if (!mBannerImage)
            return false;
        mBannerImageType = type;
        if (inURL && inURL[0])
            CopyText(mBannerImageURL, inURL);
        if (inComment && inComment[0])
            CopyText(mBannerImageComment, inComment);
        mBannerResolveLevel = inResolveLevel;
        if (outFileInfo)
            file->GetFileInfo(outFileInfo, 64);
        outSize = UMemory::GetSize(mBannerImage);
        return true;
    }
    return false;
}

void CMyApplication::DeleteAllTempBanner()
{
    while (CEncodedTempFile* file = mTempBannerList.RemoveItem(Uint32(1))) {
        // One file that cannot be deleted must not stop the rest, so an SError ends here and the
        // entry is freed all the same.
        try {
            file->DeleteFile();
        } catch (const SError&) {
        }
        delete file;
    }
}

// --- the toolbar's banner

void CMyApplication::DoShowServerBannerToolbar()
{
    if (!mToolsWin || !mAgreementImage || !IsShownBannerKind(mAgreementImageType))
        return;
    mToolsWin->SetImageHdl(mAgreementImage, mAgreementImageType, mAgreementImageURL, mAgreementImageComment,
                           mAgreementResolveLevel);
    // The timer and mBannerStartTime are set together: the first ends the period, the second lets
    // DoShowBannerToolbar measure how much of it has passed.
    UTimer::Start(mBannerTimer, mServTime, 1);
    mBannerStartTime = TickCount();
    // Coming from an application banner, only the flag changes; when the flag was already clear,
    // the banner time is requested as well.
    if (mIsAppBanner)
        mIsAppBanner = false;
    else
        GetRemoteBannerTime();
}

bool CMyApplication::DoCheckServerBanner()
{
    if (!mIsConnected || !mIsAgreed || !mAgreementImage || !IsShownBannerKind(mAgreementImageType))
        return false;
    // Counts the turns since the server's banner was last shown; calls turned away above do not
    // count. With mServRatio 3 and a count of 0, three calls return false, the fourth shows the
    // banner and the count starts again. A ratio of 0 shows it each time.
    if (++mAgreementImageCount <= mServRatio)
        return false;
    DoShowServerBannerToolbar();
    mAgreementImageCount = 0;
    return true;
}

void CMyApplication::DoShowBannerToolbar(bool inCommunityBanner)
{
    if (!mToolsWin)
        return;
    const Uint32 now = TickCount();
    // A server banner keeps its place for mServTime. With 10000 and a start at 5000, a picture
    // arriving at 12000 is dropped and one at 15000 is shown. An application banner can be
    // replaced at once, and a start of 0 means no period is running.
    const bool due = mIsAppBanner || mBannerStartTime == 0 || now - mBannerStartTime >= mServTime;
    if (!due || (mCommunityBannerID && !inCommunityBanner)) {
        ClearBannerImage();
        return;
    }
    bool shown = false;
    if (mBannerImage) {
        if (IsShownBannerKind(mBannerImageType))
            shown = mToolsWin->SetImageHdl(mBannerImage, mBannerImageType, mBannerImageURL, mBannerImageComment,
                                           mBannerResolveLevel);
        ClearBannerImage();
        if (shown)
            mDefaultPagesFetched = 0;
    } else if (!mCommunityBannerID && mDefaultPagesFetched < kDefaultBannerPageCount) {
        // pages without a picture are tried once round the six, then the rotation waits for
        // its period
        mDefaultPagesFetched++;
        // The index wraps, so with six pages 5 is followed by 0. The fetch only starts here; shown
        // stays false, and the built-in picture fills the toolbar meanwhile.
        mDefaultBannerCount = Uint8((mDefaultBannerCount + 1) % kDefaultBannerPageCount);
        UMyWebAddresses::GetDefaultBannerPage(mDefaultBannerCount, mBannerURL);
        new CMyGetBannerTask(kNoText, mBannerURL, kMsgShowBanner);
    }
    // Nothing new could be shown: a community banner falls back on the server's picture if there
    // is a usable one, the default rotation on the built-in picture.
    if (!shown) {
        if (mCommunityBannerID) {
            if (mAgreementImage && IsShownBannerKind(mAgreementImageType)) {
                mToolsWin->SetImageHdl(mAgreementImage, mAgreementImageType, mAgreementImageURL,
                                       mAgreementImageComment, mAgreementResolveLevel);
                UTimer::Start(mBannerTimer, mServTime, 1);
                mBannerStartTime = TickCount();
                if (mIsAppBanner)
                    mIsAppBanner = false;
                else
                    GetRemoteBannerTime();
            }
        } else {
            GetResourceBanner();
        }
    }
    // Reached on each path past the due test, fallback included. With mIsAppBanner set, the next
    // picture to arrive is due without waiting for mServTime.
    UTimer::Start(mBannerTimer, mAppTime, 1);
    mBannerStartTime = TickCount();
    mIsAppBanner = true;
}

// After a disconnect: the built-in picture, and the rotation goes on without the server.
void CMyApplication::ShowBannerNotConnected()
{
    if (mIsAppBanner || !mToolsWin)
        return;
    // mIsAppBanner is false here, so without this 0 the picture fetched below could be dropped as
    // arriving within the server banner's period.
    mBannerStartTime = 0;
    GetResourceBanner();
    ClearBannerImage();
    if (DoCheckServerBanner())
        return;
    Str255 page;
    ChooseBannerPage(page);
    new CMyGetBannerTask(kNoText, page, kMsgShowBanner);
}

// --- the server's banner (122)

void CMyApplication::EndServerBannerDownloads()
{
    for (Uint32 i = 1; CMyTask* task = mTaskList.GetItem(i); i++)
        if (auto* download = dynamic_cast<CMyDownloadBannerTask*>(task))
            download->Abandon();
}

void CMyApplication::ProcessTran_ServerBanner(TFieldDataObj* inFields)
{
    // Running downloads belong to the previous banner, so they are abandoned before the fields are
    // filled for the new one.
    EndServerBannerDownloads();
    ClearAgreementImage();
    // Zeroed so that bytes the field does not fill cannot form a known kind by chance. The four
    // bytes are read big-endian: 42 4D 50 20 becomes 'BMP '.
    Uint8 kind[4] = {};
    UFieldData::GetField(inFields, kFieldBannerType, kind, sizeof(kind));
    mAgreementImageType = ReadBE32(kind);
    Str255 url;
    UFieldData::GetPString(inFields, kFieldBannerURL, url, sizeof(url));
    // For this kind the address is a page to fetch, not the banner's link. While the type stays
    // 'URL ', DoShowServerBannerToolbar shows nothing.
    if (mAgreementImageType == 'URL ') {
        if (url[0])
            new CMyGetBannerTask(kLoadingServerBannerText, url, kMsgShowServerBanner);
        else
            mAgreementImageType = 0;
        return;
    }
    if (!IsShownBannerKind(mAgreementImageType)) {
        mAgreementImageType = 0;
        return;
    }
    CopyText(mAgreementImageURL, url);
    new CMyDownloadBannerTask;
}

// --- a banner's link

void CMyApplication::LaunchUrl(const Uint8* inURL, Uint8 inResolveLevel)
{
    // A resolve level of 0 marks a picture without a working link, so a click on it starts no
    // task.
    if (inResolveLevel && inURL && inURL[0])
        new CMyLaunchUrlTask(inURL, inResolveLevel);
}
