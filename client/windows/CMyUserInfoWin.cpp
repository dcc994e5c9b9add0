// The user information window (twin: CMyUserInfoWin.h).
#include "CMyUserInfoWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CMyButtonBar.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "QuorvelMessageReaders.h"
#include "UGraphics.h"
#include "UMemory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Shows the server's text about one user and remembers that user's ID and name. The constructor
// builds the views and enters the window in the application's list, which the destructor takes it
// out of again. SetContent fills in the user, title and text, while SetAccess sets the buttons
// from the client's own rights and does not depend on the content. GetAccountName reads the text
// back out of the view, so SetContent has to come before it.
const Int32 kWidth = 370;
const Int32 kHeight = 300;
const Int32 kWinIconID = 215;
const Uint8 kUnnamedUser[] = "\x0C" "Unnamed User";

} // namespace

CMyUserInfoWin::CMyUserInfoWin() : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Document, 5, 0)
{
    _SetWinIcon(mWindow, kWinIconID);
    gApp->mUserInfoWinList.AddItem(this);
    UWindow::SetLimits(mWindow, 180, 150, 32767, 32767);

    auto* root = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    root->SetVisible(true);
    mViews.box = new CBoxView(root, SRect(0, 0, kWidth, 30), boxStyle_Raised, nullptr, nullptr);
    mViews.box->mSizing = sizing_MoveRight;
    mViews.box->SetVisible(true);

    mViews.chatBtn = MakeBarButton(root, SRect(3, 3, 27, 27), 415, "Private Chat", kCmdPrivateChat);
    mViews.msgBtn = MakeBarButton(root, SRect(30, 3, 54, 27), 206, "Private Message", kCmdPrivateMessage);
    mViews.refreshBtn = MakeBarButton(root, SRect(57, 3, 81, 27), 205, "Refresh", kCmdRefresh);
    mViews.openUserBtn =
        MakeBarButton(root, SRect(kWidth - 54, 3, kWidth - 30, 27), 418, "Open User", kCmdOpenUserAccount);
    // Both edges move with the window's right side, so the button keeps its width and its distance
    // from that side.
    mViews.openUserBtn->mSizing = sizing_MoveLeft | sizing_MoveRight;
    mViews.discBtn = MakeBarButton(root, SRect(kWidth - 27, 3, kWidth - 3, 27), 412, "Disconnect", kCmdDelete);
    mViews.discBtn->mSizing = sizing_MoveLeft | sizing_MoveRight;

    mViews.textScroll = MakeTextBoxView(root, SRect(-2, 30, 371, 302),
                                        scrollOpt_VertBar | 0x04 | scrollOpt_PlainFrame | scrollOpt_NoFocusRing,
                                        &mViews.infoText);
    mViews.textScroll->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mViews.infoText->SetFont(fontName_Fixed, nullptr, 12, 0);
    UEditText::SetEditable(mViews.infoText->mText, false);
    mViews.textScroll->SetVisible(true);
}

CMyUserInfoWin::~CMyUserInfoWin()
{
    // Without an application object there is no list to leave.
    if (gApp)
        gApp->mUserInfoWinList.RemoveItem(this);
}

void CMyUserInfoWin::SetContent(Uint16 inUserID, const Uint8* inUserName, TFieldDataObj* inFields, bool inResize)
{
    mUserID = inUserID;
    // 63 bytes and the length byte just fill mUserName: a name of 80 is cut to 63, and a null name
    // is stored as empty.
    const Uint32 n = inUserName ? std::min<Uint32>(inUserName[0], 63) : 0;
    mUserName[0] = Uint8(n);
    if (n)
        std::memcpy(mUserName + 1, inUserName + 1, n);

    // The title is read from the fields and not from inUserName, so the two can differ.
    Uint8 title[64];
    UFieldData::GetPString(inFields, kFieldUserName, title, sizeof(title));
    UWindow::SetTitle(mWindow, title[0] ? title : kUnnamedUser);

    THdlObj* text = UMyMessages::NewFieldHandle(inFields, kFieldText);
    try {
        // The handle is freed here only when this call throws; after success it belongs to the
        // text view.
        mViews.infoText->SetTextHandle(text);
    } catch (...) {
        UMemory::Dispose(text);
        throw;
    }
    mViews.infoText->SetFullHeight();
    if (inResize) {
        // The text counts for at most 300 and 40 is added, which covers the 30 of the button bar:
        // a text 120 high gives a window of 160, one of 500 gives 340.
        const Int32 h = std::min<Int32>(Int32(mViews.infoText->GetFullHeight()), 300);
        SetBounds(SRect(0, 0, 260, h + 40));
    }
}

void CMyUserInfoWin::SetAccess()
{
    mViews.chatBtn->SetEnable(gApp->HasGeneralPriv(kPrivReadChat) || gApp->HasGeneralPriv(kPrivSendChat));
    mViews.msgBtn->SetEnable(true);
    mViews.refreshBtn->SetEnable(gApp->HasGeneralPriv(kPrivGetUserInfo));
    // Without the right this button and Disconnect are hidden, while the chat and refresh buttons
    // are only disabled.
    mViews.openUserBtn->SetVisible(gApp->HasGeneralPriv(kPrivReadUsers));
    mViews.discBtn->SetVisible(gApp->HasGeneralPriv(kPrivDisconnectUsers));
}

Uint32 CMyUserInfoWin::GetAccountName(void* outName, Uint32 inMaxSize)
{
    SEditText* text = mViews.infoText->mText;
    const Uint32 size = UEditText::GetTextSize(text);
    if (!size)
        return 0;
    std::string bytes(size, '\0');
    // Cut to the number of bytes really copied, so that the search does not run into the zero
    // filling.
    bytes.resize(UEditText::GetText(text, bytes.data(), size));
    return UMyMessages::FindAccountName(bytes.data(), Uint32(bytes.size()), outName, inMaxSize);
}
