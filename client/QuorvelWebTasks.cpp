// The banner and web tasks (twin: QuorvelWebTasks.h).
#include "QuorvelWebTasks.h"

#include "Quorvel.h"
#include "QuorvelMessages.h"
#include "QuorvelWebAddresses.h"
#include "QuorvelWebPage.h"

#include "UApplication.h"
#include "UEditText.h"
#include "UError.h"
#include "UHttpTransact.h"
#include "UMemory.h"
#include "UTimer.h"
#include "UTransact.h"
#include "UTransport.h"

#include <cstring>

namespace {

const Uint32 kFinishTimerMillisecs = 30000;
// A picture that keeps redirecting is given up after this many.
const Uint32 kMaxPictureRedirects = 8;
const Uint32 kTransferMagic = 'QRXF';
const Uint16 kTransferKindBanner = 2;

const Uint8 kLaunchingText[] = "\x14" "Launching browser...";
const Uint8 kLoadingServerBanner[] = "\x18" "Loading Server Banner...";

void CopyText(Uint8* outText, const Uint8* inText)
{
    const Uint32 n = inText ? inText[0] : 0;
    outText[0] = Uint8(n);
    if (n)
        std::memmove(outText + 1, inText + 1, n);
}

// inContext is the task itself, handed to UTimer::New as a bare pointer, so the timer must not
// outlive the task; the destructor disposes of it.
void BannerTimerProc(void* inContext, void* /*inObject*/, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg == msg_Timer)
        static_cast<CMyGetBannerTimeTask*>(inContext)->FinishTimer();
}

void LaunchTimerProc(void* inContext, void* /*inObject*/, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg == msg_Timer)
        static_cast<CMyLaunchUrlTask*>(inContext)->FinishTimer();
}

bool IsShownPictureKind(Uint32 inType)
{
    return inType == 'JPEG' || inType == 'GIFf' || inType == 'BMP ';
}

}  // namespace

// --- CMyGetBannerTimeTask

CMyGetBannerTimeTask::CMyGetBannerTimeTask(const Uint8* inDesc, const Uint8* inAddress, Uint32 inMsg)
    : CMyTask(inDesc && inDesc[0] ? inDesc : nullptr)
{
    mAddress[0] = 0;
    mHttpTransact = UHttpTransact::New();
    if (inAddress && inAddress[0]) {
        CopyText(mAddress, inAddress);
        // Has to be set before the next line, where IsLoginTask reads it to choose between the
        // server's name and the banner address.
        mMsg = inMsg;
        gApp->SetupHttpTransaction(mHttpTransact, IsLoginTask() ? gApp->mAddress.name : mAddress);
        if (Request(mAddress)) {
            mFinishTimer = UTimer::New(BannerTimerProc, this);
            UTimer::Start(mFinishTimer, kFinishTimerMillisecs, 0);
            return;
        }
    }
    // Reached without an address or when the request could not start. The task is then already
    // finished when the derived constructor runs, which is why that one tests mIsFinished.
    Finish();
}

CMyGetBannerTimeTask::~CMyGetBannerTimeTask()
{
    UTimer::Dispose(mFinishTimer);
    UHttpTransact::Dispose(mHttpTransact);
}

bool CMyGetBannerTimeTask::Request(const Uint8* inAddress)
{
    return UHttpTransact::StartConnect(mHttpTransact, inAddress, kHttpVersion11, true, 0);
}

// CMyGetBannerTask::IsForServer tests the same two messages; a further message for a server's
// banner has to go into both.
bool CMyGetBannerTimeTask::IsLoginTask()
{
    return mMsg == kMsgShowAgreement || mMsg == kMsgShowServerBanner;
}

void CMyGetBannerTimeTask::Process()
{
    if (mIsFinished || !UHttpTransact::IsComplete(mHttpTransact))
        return;
    Uint32 size, type;
    const void* body = UHttpTransact::ReceiveHttpData(mHttpTransact, size, type);
    // No body while the connection is up means waiting for a later Process. With the connection
    // gone the task ends, and the banner timer is not started from here.
    if (!body) {
        if (!UHttpTransact::IsConnected(mHttpTransact))
            FinishBannerTask();
        return;
    }
    // Read before the timer is started, so a SERV value on this page already sets the delay used
    // below. A body of another type still ends the task and starts the timer with the time held.
    if (type == 'TEXT')
        SearchQVBannerTimeTag(body, size);
    FinishBannerTask();
    if (gApp->mBannerTimer)
        UTimer::Start(gApp->mBannerTimer, gApp->mServTime, 1);
}

void CMyGetBannerTimeTask::FinishBannerTask()
{
    Finish();
}

// Gives the task one last Process when its time is up, so a reply that has just come in is still
// used. If that step does not end the task, it is ended here.
void CMyGetBannerTimeTask::FinishTimer()
{
    if (mIsFinished)
        return;
    try {
        Process();
    } catch (const SError&) {
        // the task ends below whatever the step raised
    }
    if (!mIsFinished)
        FinishBannerTask();
}

Uint32 CMyGetBannerTimeTask::SearchQVBannerTimeTag(const void* inPage, Uint32 inSize)
{
    // Starts from the current values, so those the page does not give are written back unchanged.
    UMyWebPage::STiming timing = {gApp->mAppTime, gApp->mServTime, gApp->mTrakTime, gApp->mServRatio,
                                  gApp->mTrakRatio};
    const Uint32 count = UMyWebPage::SearchQVBannerTimeTag(static_cast<const Uint8*>(inPage), inSize, timing);
    gApp->mAppTime = timing.appTime;
    gApp->mServTime = timing.servTime;
    gApp->mTrakTime = timing.trakTime;
    gApp->mServRatio = timing.servRatio;
    gApp->mTrakRatio = timing.trakRatio;
    return count;
}

// --- CMyGetBannerTask

CMyGetBannerTask::CMyGetBannerTask(const Uint8* inDesc, const Uint8* inAddress, Uint32 inMsg)
    : CMyGetBannerTimeTask(inDesc, inAddress, inMsg)
{
    mImgSrc[0] = mImgHref[0] = mImgComment[0] = mLastModified[0] = 0;
    if (!mIsFinished)
        SetProgress(1, 5);
}

bool CMyGetBannerTask::IsForServer() const
{
    return mMsg == kMsgShowAgreement || mMsg == kMsgShowServerBanner;
}

void CMyGetBannerTask::FinishBannerTask()
{
    // Keeps mMsg from being posted twice, since several paths and the timer can end the task.
    if (mIsFinished)
        return;
    Finish();
    UApplication::PostMessage(mMsg, nullptr, 0, 0);
}

// The address is cleaned first and then joined to mAddress, so mAddress must hold the address it
// was found at. On failure ioAddress comes back empty.
bool CMyGetBannerTask::CheckURL(Uint8* ioAddress, bool inAllowOtherSchemes)
{
    Uint8 clean[256];
    clean[0] = Uint8(UTransport::CleanUpAddressText(kAddressType_InternetName, ioAddress + 1, ioAddress[0], clean + 1,
                                                    255));
    CopyText(ioAddress, clean);
    return UMyWebPage::CheckURL(mAddress, ioAddress, inAllowOtherSchemes);
}

bool CMyGetBannerTask::SearchMetaTag(const void* inPage, Uint32 inSize)
{
    Uint8 url[256];
    if (!UMyWebPage::SearchMetaTag(static_cast<const Uint8*>(inPage), inSize, url))
        return false;
    // When the tag is there but its address cannot be made absolute, url is empty, mBannerURL is
    // emptied with it, and the false lets ReadPage put in a default page. Without the tag
    // mBannerURL is left alone.
    const bool ok = CheckURL(url, false);
    CopyText(gApp->mBannerURL, url);
    return ok;
}

bool CMyGetBannerTask::SearchImageTag(const void* inPage, Uint32 inSize)
{
    UMyWebPage::SImageTag tag;
    if (!UMyWebPage::SearchImageTag(static_cast<const Uint8*>(inPage), inSize, tag))
        return false;
    // the picture is known by its whole address: the same name on two hosts is two pictures
    CopyText(mImgSrc, tag.src);
    if (!CheckURL(mImgSrc, false))
        return false;
    CopyText(mImgHref, tag.href);
    // A link that cannot be made absolute is left empty, and the picture still counts.
    if (mImgHref[0])
        CheckURL(mImgHref, true);
    CopyText(mImgComment, tag.comment);
    mResolveLevel = tag.resolveLevel;
    mNoCache = tag.noCache;
    return true;
}

// Called for the first picture address and again after a redirect, because a stored date belongs
// to one mImgSrc. Without a match the date is emptied, and the request is made without one. The
// server's banner is not looked up at all.
void CMyGetBannerTask::AskCache()
{
    mLastModified[0] = 0;
    if (IsForServer())
        return;
    mCachedSize = 0;
    if (!gApp->SearchTempBanner(mImgSrc, mImgHref, mImgComment, mResolveLevel, mLastModified, mCachedSize))
        mLastModified[0] = 0;
}

void CMyGetBannerTask::ReadPage(const Uint8* inPage, Uint32 inSize)
{
    if (!IsForServer()) {
        SearchQVBannerTimeTag(inPage, inSize);
        // SearchMetaTag stands on the left because it also stores the next address: it has to run
        // even when a community banner is set, which only bars the default page.
        if (!SearchMetaTag(inPage, inSize) && gApp->mCommunityBannerID == 0)
            UMyWebAddresses::GetDefaultBannerPage(gApp->mDefaultBannerCount, gApp->mBannerURL);
    }
    if (SearchImageTag(inPage, inSize)) {
        AskCache();
        mStage = stage_RequestPicture;
    }
    // only a page of the rotation, from a banner host, may announce a new version; the
    // application asks the user later, outside this step
    if (!IsForServer() && UMyWebPage::HasUpdateMarker(inPage, inSize) &&
        UMyWebAddresses::IsBannerHostAddress(mAddress))
        UApplication::PostMessage(kMsgUpdateVersion, nullptr, 0, 0);
    SetProgress(2, 5);
}

// The server's picture goes to the agreement image without a date. A picture of the rotation takes
// its Last-Modified date along, empty when the reply gave none.
void CMyGetBannerTask::TakePicture(const void* inData, Uint32 inSize, Uint32 inType)
{
    if (IsForServer()) {
        gApp->SetAgreementImage(inData, inSize, inType, mImgHref, mImgComment, mResolveLevel);
    } else {
        Uint8 modified[64];
        if (!UHttpTransact::GetLastModified(mHttpTransact, modified, sizeof(modified)))
            modified[0] = 0;
        gApp->SetBannerImage(inData, inSize, inType, mImgSrc, mImgHref, mImgComment, mResolveLevel, mNoCache,
                             modified);
    }
    SetProgress(4, 5);
}

void CMyGetBannerTask::Process()
{
    Uint32 redirects = 0;
    // One call runs through as many stages as it can: a page with a picture goes straight on to
    // the picture's request. The loop is left only where the network must be awaited or the task
    // has ended; a break leaves just the switch and goes round again.
    for (;;) {
        if (mIsFinished)
            return;
        switch (mStage) {
            case stage_ReadPage:
            case stage_AwaitPicture: {
                if (!UHttpTransact::IsComplete(mHttpTransact)) {
                    if (UHttpTransact::IsFailed(mHttpTransact))
                        FinishBannerTask();
                    return;
                }
                const bool page = mStage == stage_ReadPage;
                if (!page && UHttpTransact::IsNotModified(mHttpTransact)) {
                    mStage = stage_Done;
                    break;
                }
                if (!page) {
                    Uint8 location[256];
                    if (UHttpTransact::GetLocation(mHttpTransact, location, sizeof(location))) {
                        const Uint8* pageAddress = mImgSrc;
                        Uint8 base[256];
                        CopyText(base, pageAddress);
                        // a relative location is taken against the picture's own address
                        Uint8 saved[256];
                        // The member CheckURL takes no base of its own but reads mAddress, so the
                        // picture's address stands in for this one call and the page's is then put
                        // back.
                        CopyText(saved, mAddress);
                        CopyText(mAddress, base);
                        const bool ok = CheckURL(location, false);
                        CopyText(mAddress, saved);
                        if (!ok || ++redirects > kMaxPictureRedirects) {
                            mStage = stage_Done;
                            break;
                        }
                        CopyText(mImgSrc, location);
                        AskCache();
                        mStage = stage_RequestPicture;
                        break;
                    }
                }
                Uint32 size, type;
                const void* body = UHttpTransact::ReceiveHttpData(mHttpTransact, size, type);
                if (!body) {
                    if (!UHttpTransact::IsConnected(mHttpTransact))
                        FinishBannerTask();
                    return;
                }
                // Set before the body is used, because ReadPage may move the stage on to
                // stage_RequestPicture. A page without a picture leaves it as it is, and the next
                // round ends the task.
                mStage = stage_Done;
                if (page) {
                    if (type == 'TEXT')
                        ReadPage(static_cast<const Uint8*>(body), size);
                } else if (IsShownPictureKind(type)) {
                    TakePicture(body, size, type);
                }
                break;
            }
            case stage_RequestPicture:
                UHttpTransact::SetLastModified(mHttpTransact, mLastModified[0] ? mLastModified : nullptr, mCachedSize);
                mStage = Request(mImgSrc) ? stage_AwaitPicture : stage_Done;
                SetProgress(3, 5);
                if (mStage == stage_AwaitPicture)
                    return;
                break;
            // stage_Done ends here. mMsg is posted on this path even when no picture was found or
            // taken.
            default:
                SetProgress(5, 5);
                FinishBannerTask();
                return;
        }
    }
}

// --- CMyLaunchUrlTask

CMyLaunchUrlTask::CMyLaunchUrlTask(const Uint8* inAddress, Uint8 inResolveLevel) : CMyTask(kLaunchingText)
{
    mAddress[0] = 0;
    mHttpTransact = UHttpTransact::New();
    // With no address or a level of 0 the task ends with nothing opened; so it does when the first
    // request cannot start.
    if (inAddress && inAddress[0] && inResolveLevel) {
        CopyText(mAddress, inAddress);
        mResolveLevel = inResolveLevel;
        gApp->SetupHttpTransaction(mHttpTransact, nullptr);
        if (UHttpTransact::StartConnect(mHttpTransact, mAddress, kHttpVersion11, true, 0)) {
            mFinishTimer = UTimer::New(LaunchTimerProc, this);
            UTimer::Start(mFinishTimer, kFinishTimerMillisecs, 0);
            SetProgress(1, 3);
            return;
        }
    }
    Finish();
}

CMyLaunchUrlTask::~CMyLaunchUrlTask()
{
    UTimer::Dispose(mFinishTimer);
    UHttpTransact::Dispose(mHttpTransact);
}

void CMyLaunchUrlTask::Open()
{
    // the application's way of opening addresses: only the allowed schemes go to the browser
    if (gLaunchURLProc)
        gLaunchURLProc(mAddress + 1, mAddress[0], nullptr, nullptr);
    Done();
}

void CMyLaunchUrlTask::Done()
{
    SetProgress(3, 3);
    Finish();
}

// mResolveLevel counts the redirects left. With 2, the first redirect is requested and leaves 1;
// the second brings it to 0, and its address is opened without a request. A reply that names no
// location opens the address that was asked.
void CMyLaunchUrlTask::Process()
{
    if (mIsFinished)
        return;
    if (mStage == stage_AwaitReply) {
        if (!UHttpTransact::IsComplete(mHttpTransact)) {
            if (UHttpTransact::IsFailed(mHttpTransact))
                Done();
            return;
        }
        Uint8 location[256];
        if (mResolveLevel == 0 || !UHttpTransact::GetLocation(mHttpTransact, location, sizeof(location))) {
            Open();
            return;
        }
        mResolveLevel--;
        // a relative location is resolved against the address that named it
        UMyWebPage::CheckURL(mAddress, location, true);
        // CheckURL empties a location it cannot make absolute. mAddress still holds the address
        // that named it, and that one is opened.
        if (!location[0]) {
            Open();
            return;
        }
        const bool isHttp = location[0] > 7 && UMyWebPage::Find(location + 1, location[0], 0, 0, "http://") == 0;
        CopyText(mAddress, location);
        // the last redirect allowed, or another scheme: opened as named, never requested
        if (mResolveLevel == 0 || !isHttp) {
            Open();
            return;
        }
        mStage = stage_Request;
    }
    if (mStage == stage_Request) {
        SetProgress(2, 3);
        if (UHttpTransact::StartConnect(mHttpTransact, mAddress, kHttpVersion11, true, 0))
            mStage = stage_AwaitReply;
        else
            Done();
    }
}

// Takes one last step like the banner tasks, but a task still waiting after it ends with nothing
// opened.
void CMyLaunchUrlTask::FinishTimer()
{
    if (mIsFinished)
        return;
    try {
        Process();
    } catch (const SError&) {
    }
    if (!mIsFinished)
        Finish();
}

// --- CMyDownloadBannerTask

CMyDownloadBannerTask::CMyDownloadBannerTask() : CMyTransactTask(kLoadingServerBanner)
{
    SetProgress(0, 1);
    SendRequest(kTranDownloadBanner);
}

CMyDownloadBannerTask::~CMyDownloadBannerTask()
{
    if (mTpt)
        UTransport::Dispose(mTpt);
    UMemory::Dispose(mImage);
}

// The members are nulled as they are released, so the destructor, which runs later, does not
// dispose of them a second time.
void CMyDownloadBannerTask::End()
{
    if (mTpt) {
        TTransportObj* tpt = mTpt;
        mTpt = nullptr;
        UTransport::Dispose(tpt);
    }
    UMemory::Dispose(mImage);
    mImage = nullptr;
    Finish();
}

void CMyDownloadBannerTask::Abandon()
{
    if (!mIsFinished)
        End();
}

// The stages are tested one after another, so a single call can go from reply to connection to
// data. A return while waiting keeps mStage, and the next call takes up there.
void CMyDownloadBannerTask::Process()
{
    if (mIsFinished)
        return;
    if (mStage == stage_AwaitReply) {
        Uint32 error;
        if (!ReceiveReply(error))
            return;
        gApp->CheckServerError(error, mFieldData);
        mRefNum = Uint32(UFieldData::GetInteger(mFieldData, kFieldRefNum));
        mTotalSize = Uint32(UFieldData::GetInteger(mFieldData, kFieldTotalSize));
        // nothing to fetch, or more than any picture the client keeps: no block is made
        if (mTotalSize == 0 || mTotalSize > kHttpMaxResponseSize) {
            End();
            return;
        }
        mTpt = gApp->StartTransferTransportConnect();
        mStage = stage_Connect;
    }
    if (mStage == stage_Connect) {
        Uint16 status;
        try {
            status = UTransport::GetConnectStatus(mTpt);
        } catch (const SError&) {
            End();      // refused: the banner stays as it was
            return;
        }
        if (status != kConnectStatus_Connected)
            return;
        // The magic goes to offset 0, the reference number from the reply to 4, a zero to 8 and
        // the kind to 12; the two bytes after it are zero from the initializer.
        Uint8 head[16] = {};
        WriteBE32(head, kTransferMagic);
        WriteBE32(head + 4, mRefNum);
        WriteBE32(head + 8, 0);
        WriteBE16(head + 12, kTransferKindBanner);
        UTransport::Send(mTpt, head, sizeof(head));
        mImage = UMemory::NewHandle(mTotalSize);
        mStage = stage_Receive;
    }
    void* buf;
    Uint32 size;
    while (mDownloadedSize < mTotalSize && UTransport::ReceiveBuffer(mTpt, buf, size)) {
        if (size) {
            // With 1000 bytes expected and 900 in hand, a buffer of 300 gives only 100 to the
            // block. Without this limit the copy would run past its end.
            const Uint32 room = mTotalSize - mDownloadedSize;
            const Uint32 n = size < room ? size : room;
            void* data = UMemory::Lock(mImage);
            std::memcpy(static_cast<Uint8*>(data) + mDownloadedSize, buf, n);
            UMemory::Unlock(mImage);
            mDownloadedSize += n;
        }
        UTransport::DisposeBuffer(buf);
        if (!size)
            break;
    }
    SetProgress(mDownloadedSize, mTotalSize);
    if (mDownloadedSize >= mTotalSize) {
        UTransport::Disconnect(mTpt);
        THdlObj* image = mImage;
        // The block passes to gApp, so mImage is cleared first; End would otherwise dispose of
        // what was just handed over.
        mImage = nullptr;
        gApp->TakeServerBanner(image);
        End();
        UApplication::PostMessage(kMsgShowServerBanner, nullptr, 0, 0);
        return;
    }
    // Tested after the size, so a sender that closes right after the last byte still counts as
    // complete.
    if (!UTransport::IsConnected(mTpt)) {
        // cut off: what came is dropped
        gApp->ClearAgreementImage();
        End();
    }
}
