// The main window: its buttons, banner sizing and connection line (twin: CMyNewToolbarWin.h).
#include "CMyNewToolbarWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CMyConnectedInfoView.h"
#include "CScrollerView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "QuorvelFonts.h"
#include "QuorvelTasks.h"
#include "UText.h"

#include <cstring>

namespace {

// Builds the main window and keeps its buttons, banner and connection line in step with the window
// size, the options and the application's state. Two tables describe the buttons, and both the
// constructor and SetViewsPosition walk them, so the order in a table is the order on screen.
// SetImageHdl takes a new banner, resizes the window around it and then calls SetViewsPosition.
// SetAccess and UpdateInfoBar read gApp without testing it, so the application object has to exist
// before they are called.
const Int32 kFirstWidth = 400;
const Int32 kFirstHeight = 46;
const Int32 kInfoLineHeight = 15;
const Int32 kInfoLineTop = 31;
const Uint8 kTitle[] = "\x0F" "Quorvel Connect";
const Uint8 kNotConnected[] = "\x0D" "Not Connected";

struct SButtonDesc {
    // A pointer to a member of SViews, so one loop can create or place a button and still reach it
    // by name, as in mViews.*d.member.
    CIconButtonView* CMyNewToolbarWin::SViews::*member;
    Int32 iconID;
    const char* tooltip;
    Uint32 id;
};

using V = CMyNewToolbarWin::SViews;

// Left to right.
const SButtonDesc kLeftButtons[10] = {
    {&V::optionsBtn, 419, "Options", kCmdOptions},
    {&V::serversBtn, 233, "Servers", kCmdShowServers},
    {&V::usersBtn, 237, "Users", kCmdShowUsers},
    {&V::chatBtn, 238, "Chat", kCmdShowChat},
    {&V::newsBtn, 236, "News", kCmdShowNews},
    {&V::filesBtn, 235, "Files", kCmdShowFiles},
    {&V::tasksBtn, 416, "Tasks", kCmdShowTasks},
    {&V::broadcastBtn, 239, "Broadcast", kCmdBroadcast},
    {&V::newUserBtn, 234, "New User", kCmdNewUser},
    {&V::openUserBtn, 418, "Open User", kCmdOpenUser},
};

// From the right edge leftwards.
const SButtonDesc kRightButtons[4] = {
    {&V::quitBtn, 213, "Quit", kCmdQuit},
    {&V::aboutBtn, 215, "About", kCmdAbout},
    {&V::bannerNextBtn, 219, "Next Ad", kCmdNextAd},
    {&V::disconnectBtn, 412, "Disconnect", kCmdDisconnect},
};

void ToPascal(const char* inText, Uint8* outText)
{
    // The text may have at most 255 characters, since its length goes into one byte, and outText
    // needs one byte more than the text. The terminating null is not copied.
    outText[0] = Uint8(std::strlen(inText));
    std::memcpy(outText + 1, inText, outText[0]);
}

} // namespace

void MakeInfoBarText(bool inConnected, const Uint8* inServerName, Uint32 inUsersOnline, Uint32 inActiveTasks,
                     Uint32 inQueuedTasks, Uint8* outText)
{
    // Text is formatted after the length byte, which is filled in last. One user on a server named
    // Home, with two active tasks, gives "Connected to: Home    1 User Online    Tasks: 2 Active,
    // 0 Queued    ". Without a connection the server name is not read.
    char* out = reinterpret_cast<char*>(outText + 1);
    const Uint32 max = 255;
    Uint32 n;
    if (!inConnected)
        n = UText::Format(out, max, "Not Connected    ");
    else if (inUsersOnline == 1)
        n = UText::Format(out, max, "Connected to: %#s    1 User Online    ", inServerName);
    else
        n = UText::Format(out, max, "Connected to: %#s    %lu Users Online    ", inServerName,
                          static_cast<unsigned long>(inUsersOnline));
    // The task counts are appended at n with only the remaining room, so both parts together stay
    // within the 255 that the length byte can express.
    n += UText::Format(out + n, max - n, "Tasks: %lu Active, %lu Queued    ", static_cast<unsigned long>(inActiveTasks),
                       static_cast<unsigned long>(inQueuedTasks));
    outText[0] = Uint8(n);
}

CMyNewToolbarWin::CMyNewToolbarWin()
    : CMyBannerWin(SRect(0, 0, kFirstWidth, kFirstHeight), windowLayer_Floating, 0, 0)
{
    UWindow::SetTitle(mWindow, kTitle);
    mContainerView = new CContainerView(this, SRect(0, 0, kFirstWidth, kFirstHeight));
    mContainerView->SetVisible(true);

    // With the default sizes a slot is 24 + 4 = 28 pixels. The left buttons start at 6, 34, 62 and
    // so on, and the tenth ends at 282. The right row's last button starts at 287, so the two rows
    // just fit in the first width of 400.
    const Int32 slot = mButtonWidth + mButtonSpace;
    for (Uint32 i = 0; i < 10; i++) {
        const Int32 left = mButtonDepl + 1 + Int32(i) * slot;
        const SButtonDesc& d = kLeftButtons[i];
        mViews.*d.member = NewButton(SRect(left, mButtonSpace, left + mButtonWidth, mButtonSpace + mButtonHeight),
                                     d.iconID, d.tooltip, d.id);
    }
    // The state before any privileges are known. SetAccess later decides the three hidden buttons
    // and Chat, but it does not touch News or Files.
    mViews.newsBtn->SetEnable(false);
    mViews.filesBtn->SetEnable(false);
    mViews.broadcastBtn->SetVisible(false);
    mViews.newUserBtn->SetVisible(false);
    mViews.openUserBtn->SetVisible(false);

    Int32 right = kFirstWidth - mButtonDepl;
    for (const SButtonDesc& d : kRightButtons) {
        mViews.*d.member = NewButton(SRect(right - mButtonWidth, mButtonSpace, right, mButtonSpace + mButtonHeight),
                                     d.iconID, d.tooltip, d.id);
        right -= slot;
    }
    Uint8 tip[16], altTip[16];
    ToPascal("Next Ad", tip);
    ToPascal("Cha-Ching!", altTip);
    // Replaces the single tip that NewButton has set with a pair. Both texts fit the 16-byte
    // buffers, the longer one taking 11 bytes with its length.
    mViews.bannerNextBtn->SetTooltipMsg(tip, altTip);
    mViews.disconnectBtn->SetVisible(false);

    mViews.connectInfo = new CMyConnectedInfoView(mContainerView, SRect(0, kInfoLineTop, kFirstWidth, kFirstHeight),
                                                  kNotConnected, fd_Default9);
    mViews.connectInfo->mID = kCmdConnectInfo;
    mViews.connectInfo->SetVisible(true);
}

CMyNewToolbarWin::~CMyNewToolbarWin() = default;

CIconButtonView* CMyNewToolbarWin::NewButton(const SRect& inBounds, Int32 inIconID, const char* inTip, Uint32 inID)
{
    // The button is made inside mContainerView, so the container has to be created before the
    // first call.
    auto* btn = new CIconButtonView(mContainerView, inBounds);
    btn->mRez.Reload('ICON', inIconID);
    Uint8 tip[256];
    ToPascal(inTip, tip);
    btn->SetTooltipMsg(tip);
    btn->mID = inID;
    btn->SetVisible(true);
    return btn;
}

// --- privileges

void CMyNewToolbarWin::SetAccess()
{
    // Either chat privilege is enough. Chat is greyed out without one, while the three buttons
    // below vanish.
    mViews.chatBtn->SetEnable(gApp->HasGeneralPriv(kPrivReadChat) || gApp->HasGeneralPriv(kPrivSendChat));
    mViews.broadcastBtn->SetVisible(gApp->HasGeneralPriv(kPrivBroadcast));
    mViews.newUserBtn->SetVisible(gApp->HasGeneralPriv(kPrivCreateUsers));
    mViews.openUserBtn->SetVisible(gApp->HasGeneralPriv(kPrivReadUsers));
}

// --- the banner and the layout

bool CMyNewToolbarWin::SetImageHdl(THdlObj* inImage, Uint32 inType, const Uint8* inURL, const Uint8* inComment,
                                   Uint8 inResolveLevel)
{
    if (!inImage || !SetImage(inImage, inType, inURL, inComment, inResolveLevel, 0))
        return false;
    // The banner, the button row with a gap on both sides, and 16 for the connection line and the
    // one-pixel offset of the row. A banner 60 high gives 60 + 24 + 8 + 16 = 108, and the
    // connection line then starts at 93.
    const Int32 height = mImageScrollerView->mBounds.GetHeight() + mButtonHeight + 2 * mButtonSpace + 16;
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    // The edge next to the buttons stays put: the window grows downwards with the buttons on top
    // and upwards otherwise. So the row keeps its place on the screen when banners of different
    // heights follow each other.
    if (gApp && gApp->mOptions.bToolbarButtonsTop)
        bounds.bottom = bounds.top + height;
    else
        bounds.top = bounds.bottom - height;
    if (bounds.GetWidth() < kMinWindowWidth)
        bounds.right = bounds.left + kMinWindowWidth;
    SetBounds(bounds);
    SetAutoBounds(windowPos_OnScreen, 0);
    // Comes after SetBounds because the layout is worked out from the window's current size.
    SetViewsPosition();
    return true;
}

void CMyNewToolbarWin::SetIconButton(CIconButtonView* inButton, SRect& ioRect)
{
    // A button already in place is not set again, but the slot moves on in either case: 6 to 30
    // becomes 34 to 58.
    if (inButton->mBounds != ioRect)
        inButton->SetBounds(ioRect);
    ioRect.left = ioRect.right + mButtonSpace;
    ioRect.right = ioRect.left + mButtonWidth;
}

void CMyNewToolbarWin::SetViewsPosition()
{
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    const Int32 w = bounds.GetWidth(), h = bounds.GetHeight();
    const SRect banner = mImageScrollerView ? mImageScrollerView->mBounds : SRect();
    // Without an application object the buttons go below the banner.
    const bool buttonsTop = gApp && gApp->mOptions.bToolbarButtonsTop;
    const Int32 rowTop = buttonsTop ? mButtonSpace + 1 : banner.GetHeight() + mButtonSpace + 1;
    const Int32 bannerTop = buttonsTop ? rowTop + mButtonHeight + mButtonSpace : 0;

    if (mImageScrollerView) {
        const SRect moved(banner.left, bannerTop, banner.right, bannerTop + banner.GetHeight());
        if (moved != banner)
            mImageScrollerView->SetBounds(moved);
    }

    SRect slot(mButtonDepl + 1, rowTop, mButtonDepl + 1 + mButtonWidth, rowTop + mButtonHeight);
    // Hidden buttons keep their slots, so the others don't shift when SetAccess shows or hides
    // one.
    for (const SButtonDesc& d : kLeftButtons)
        SetIconButton(mViews.*d.member, slot);

    // The right row is measured from the current width, so it follows the right edge. In a window
    // 400 wide Quit takes 371 to 395 and About 343 to 367.
    Int32 right = w - mButtonDepl;
    for (const SButtonDesc& d : kRightButtons) {
        CIconButtonView* btn = mViews.*d.member;
        const SRect r(right - mButtonWidth, rowTop, right, rowTop + mButtonHeight);
        if (btn->mBounds != r)
            btn->SetBounds(r);
        right = r.left - mButtonSpace;
    }

    mViews.connectInfo->SetBounds(SRect(0, h - kInfoLineHeight, w, h));
    UWindow::Refresh(mWindow);
}

// --- the connection line

void CMyNewToolbarWin::UpdateInfoBar()
{
    Uint8 text[256];
    MakeInfoBarText(gApp->mIsConnected, gApp->mServerName, gApp->GetOnlineUserCount(), gApp->mActiveTaskCount, gApp->mQueuedTaskCount, text);
    mViews.connectInfo->SetText(text + 1, text[0]);

    Uint8 desc[255];
    CMyTask* first = gApp->mTaskList.GetItem(1);
    // An empty task list gives length 0, and desc is then unset, so the length alone says how much
    // of it may be read. Unlike text above, desc has no length byte.
    const Uint32 n = first ? first->GetShortDesc(desc, sizeof(desc)) : 0;
    mViews.connectInfo->SetAltText(desc, n);
}
