// The server's agreement after login: shown, then answered with 121 (Agree) or a disconnect
// (Disagree).
#include "Quorvel.h"
#include "CMyAgreementWin.h"
#include "QuorvelMessages.h"
#include "QuorvelTasks.h"
#include "UApplication.h"
#include "UMemory.h"

#include <memory>

namespace {

bool IsShownImageKind(Uint32 inType)
{
    return inType == 'BMP ' || inType == 'JPEG' || inType == 'PICT' || inType == 'GIFf';
}

} // namespace

// A later agreement of a session already answered (or being answered) is not shown again:
// a second 121 would follow.
static bool IsAgreementAnswered(const CMyApplication& inApp)
{
    if (inApp.mIsAgreed)
        return true;
    for (Uint32 i = 1; i <= inApp.mTaskList.mCount; i++)
        if (dynamic_cast<CMyAgreedTask*>(inApp.mTaskList.GetItem(i)))
            return true;
    return false;
}

void CMyApplication::DoShowAgreement()
{
    if (mInAgreement || !mIsConnected || !mTpt || IsAgreementAnswered(*this))
        return;
    mInAgreement = true;
    struct StEnd {
        bool& flag;
        ~StEnd() { flag = false; }
    } end{mInAgreement};

    const bool hasImage = mAgreementImage && IsShownImageKind(mAgreementImageType);
    if (mNoAgreement || (!mAgreementText && !hasImage)) {
        new CMyAgreedTask;
        // the server's picture goes to the toolbar when the agreement is not shown
        if (mNoAgreement && hasImage)
            DoShowServerBannerToolbar();
        else if (!mIsAppBanner)
            GetRemoteBanner();
        return;
    }

    std::unique_ptr<CMyAgreementWin> win;
    try {
        win = std::make_unique<CMyAgreementWin>();
        const bool imageShown = hasImage && win->SetImageHdl(mAgreementImage, mAgreementImageType,
                                                             mAgreementImageURL, mAgreementImageComment,
                                                             mAgreementResolveLevel);
        if (mAgreementText) {
            THdlObj* text = mAgreementText;
            mAgreementText = nullptr;
            win->SetTextHdl(text);
        } else if (!imageShown) {
            win.reset();
            new CMyAgreedTask;
            if (!mIsAppBanner)
                GetRemoteBanner();
            return;
        }

        UWindow::SetVisible(win->mWindow, windowShow_Front);
        TTransactObj* const tpt = mTpt;
        win->mIsModal = 1;
        // the loop ends with an answer, or without one when the connection drops or the
        // program quits
        for (bool answered = false; !answered && mIsConnected && mTpt == tpt && !UApplication::IsQuitting();) {
            // one system message at a time, as every modal loop: keys typed after the
            // answer wait for what it brings
            if (!win->mHitQueue.mHead) {
                UApplication::ProcessAndSleep();
                continue;
            }
            switch (win->GetHitID()) {
                case kAgreementAgreeHit:
                    answered = true;
                    new CMyAgreedTask;
                    if (imageShown)
                        DoShowServerBannerToolbar();
                    else if (!mIsAppBanner)
                        GetRemoteBanner();
                    break;
                case kAgreementDisagreeHit:
                    answered = true;
                    UApplication::PostMessage(kMsgDisagreed, nullptr, 0, 0);
                    break;
            }
        }
        win.reset();
    } catch (...) {
        UMemory::Dispose(mAgreementText);
        mAgreementText = nullptr;
        ClearAgreementImage();
        win.reset();
        if (mIsConnected || mTpt)
            KillTasksAndDisconnect();
        throw;
    }
}
