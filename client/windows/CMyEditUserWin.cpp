// The account editor and the open-user dialog (twin: CMyEditUserWin.h).
#include "CMyEditUserWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CPasswordTextView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "UEditText.h"
#include "UMemory.h"

#include <algorithm>
#include <cstring>

// Two windows are built here, and both use the small helpers that turn C strings into
// length-prefixed texts. The editor's constructor walks this table once, turning kind 1 rows into
// title bars and kind 2 rows into check boxes, and stores the boxes in mAccessChecks in table
// order. SetAccess spreads a rights bitmap over those boxes and GetAccess collects it again, so
// SetAccess has to come first if bits without a box are to survive. SetInfo and GetInfo move the
// texts and pick whichever password box the constructor made. The open-user dialog asks for one
// login and keeps its Open button in step with the text.
const SMyAccessRow kMyAccessRows[39] = {
    {1, 0, "File System Maintenance"},
    {2, 2, "Can Download Files"},
    {2, 1, "Can Upload Files"},
    {2, 25, "Can Upload Anywhere"},
    {2, 0, "Can Delete Files"},
    {2, 3, "Can Rename Files"},
    {2, 4, "Can Move Files"},
    {2, 28, "Can Comment Files"},
    {2, 5, "Can Create Folders"},
    {2, 6, "Can Delete Folders"},
    {2, 7, "Can Rename Folders"},
    {2, 8, "Can Move Folders"},
    {2, 29, "Can Comment Folders"},
    {2, 30, "Can View Drop Boxes"},
    {2, 31, "Can Make Aliases"},
    {1, 0, "User Maintenance"},
    {2, 14, "Can Create Users"},
    {2, 15, "Can Delete Users"},
    {2, 16, "Can Read Users"},
    {2, 17, "Can Modify Users"},
    {2, 24, "Can Get User Info"},
    {2, 22, "Can Disconnect Users"},
    {2, 23, "Cannot be Disconnected"},
    {1, 0, "Broadcast"},
    {2, 32, "Can Broadcast"},
    {1, 0, "News"},
    {2, 20, "Can Read Articles"},
    {2, 21, "Can Post Articles"},
    {2, 33, "Can Delete Articles"},
    {2, 34, "Can Create Categories"},
    {2, 35, "Can Delete Categories"},
    {2, 36, "Can Create News Bundles"},
    {2, 37, "Can Delete News Bundles"},
    {1, 0, "Chat"},
    {2, 9, "Can Read Chat"},
    {2, 10, "Can Send Chat"},
    {1, 0, "Miscellaneous"},
    {2, 26, "Can Use Any Name"},
    {2, 27, "Don't Show Agreement"},
};

namespace {

const Int32 kWidth = 310;
const Int32 kHeight = 386;
const Int32 kWinIconID = 414;

const Uint8* PStr(const char* inText)
{
    return reinterpret_cast<const Uint8*>(inText);
}

// The length goes into one byte, so the text may have at most 255 characters.
void AddLabel(CContainerView* inRoot, const SRect& inBounds, const char* inText)
{
    Uint8 text[256];
    text[0] = Uint8(std::strlen(inText));
    std::memcpy(text + 1, inText, text[0]);
    auto* label = new CLabelView(inRoot, inBounds, text, nullptr);
    label->SetVisible(true);
}

// Hands back two views: the scroller as the result, which the constructors use for focus, and the
// text view inside it through outText, which holds the characters.
CScrollerView* AddTextBox(CContainerView* inRoot, const SRect& inBounds, CTextView** outText)
{
    CScrollerView* box = MakeTextBoxView(inRoot, inBounds, scrollOpt_StandardBox, outText);
    (*outText)->SetEnterKeyAction(keyAction_None, keyAction_None);
    box->SetVisible(true);
    return box;
}

// Writes a length byte and then the characters, so outText needs room for inMax + 1 bytes: 32 for
// the default of 31. The cap of 255 keeps the count within its single byte.
void CopyText(CTextView* inView, Uint32 inMax, Uint8* outText)
{
    outText[0] = Uint8(UEditText::GetText(inView->mText, outText + 1, std::min<Uint32>(inMax, 255)));
}

// The title buffer holds the length byte and at most 63 characters; a longer title would run past
// it.
CButtonView* AddButton(CContainerView* inRoot, const SRect& inBounds, Uint32 inID, const char* inTitle,
                       bool inDefault)
{
    Uint8 title[64];
    title[0] = Uint8(std::strlen(inTitle));
    std::memcpy(title + 1, inTitle, title[0]);
    auto* btn = new CButtonView(inRoot, inBounds, inID, title, inDefault, nullptr);
    btn->mID = inID;
    btn->SetVisible(true);
    return btn;
}

} // namespace

// --- the rights' check box

CMyAccessCheckBoxView::CMyAccessCheckBoxView(CViewHandler* inHandler, const SRect& inBounds, Uint32 inAccessID)
    : CCheckBoxView(inHandler, inBounds), mAccessID(inAccessID)
{
}

CMyAccessCheckBoxView::~CMyAccessCheckBoxView() = default;

// --- the account editor

CMyEditUserWin::CMyEditUserWin(bool inIsNewUser)
    : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Document, 0, 0), mIsNewUser(inIsNewUser)
{
    _SetWinIcon(mWindow, kWinIconID);
    // The literal is split because E and d are hex digits: written as one string, the escape would
    // swallow them. The 9 counts the characters of the title and must change with it.
    UWindow::SetTitle(mWindow, PStr("\x09" "Edit User"));
    SetAutoBounds(windowPos_Center, 0);

    auto* root = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    root->SetVisible(true);
    auto* frame = new CBoxView(root, SRect(10, 10, 300, 341), boxStyle_Sunken, nullptr, nullptr);
    frame->SetVisible(true);

    AddLabel(root, SRect(20, 25, 95, 41), "Name:");
    AddLabel(root, SRect(20, 55, 95, 71), "Login:");
    AddLabel(root, SRect(20, 85, 95, 101), "Password:");
    AddLabel(root, SRect(20, 120, 95, 136), "Access:");

    CScrollerView* nameBox = AddTextBox(root, SRect(110, 20, 290, 46), &mViews.nameText);
    AddTextBox(root, SRect(110, 50, 290, 76), &mViews.loginText);
    // Just one of passText and bulletPassText is set; the other stays null from the initialiser of
    // mViews. SetInfo, GetInfo and IsPasswordDummy test bulletPassText to learn which box exists.
    if (inIsNewUser) {
        AddTextBox(root, SRect(110, 80, 290, 106), &mViews.passText);
    } else {
        CScrollerView* box =
            MakePasswordBoxView(root, SRect(110, 80, 290, 106), scrollOpt_StandardBox, &mViews.bulletPassText);
        box->SetVisible(true);
    }

    auto* scroller = new CScrollerView(root, SRect(20, 140, 290, 330),
                                       scrollOpt_VertBar | scrollOpt_StandardBox | scrollOpt_NoContentFill, 0);
    scroller->SetCanFocus(true);
    // The width left inside the scroller, which the title bars are laid out against, so the
    // scroller has to exist before its content.
    const Int32 w = scroller->GetVisibleContentWidth();
    // The height of 500 is provisional; the real one is known after the rows are placed and is set
    // below.
    mViews.accessContainer = new CContainerView(scroller, SRect(0, 0, w, 500));
    mViews.accessContainer->SetVisible(true);
    scroller->SetVisible(true);

    CButtonView* save = AddButton(root, SRect(224, 350, 300, 376), kCmdSaveUser, "Save", true);
    root->mDefaultView = save;
    root->mCancelView = AddButton(root, SRect(140, 353, 210, 373), kCmdCancelUser, "Cancel", false);
    mViews.deleteBtn = AddButton(root, SRect(10, 353, 80, 373), kCmdDeleteUser, "Delete", false);

    // y is the top of the next row and box the next free slot in mAccessChecks. The first title
    // stands at 6, its boxes start at 26, and after the 14 file boxes y is 306, so the next title
    // lands at 322.
    Int32 y = 6;
    Uint32 box = 0;
    for (const SMyAccessRow& row : kMyAccessRows) {
        // Room for a length byte and 63 characters, which limits the labels in the table.
        Uint8 label[64];
        label[0] = Uint8(std::strlen(row.label));
        std::memcpy(label + 1, row.label, label[0]);
        if (row.kind == 1) {
            // Each group but the first gets a gap of 16 above its title; y is still 6 just for the
            // first row.
            if (y != 6)
                y += 16;
            auto* bar = new CBoxView(mViews.accessContainer, SRect(4, y, w - 4, y + 18), boxStyle_Sunken, nullptr,
                                     nullptr);
            bar->SetVisible(true);
            auto* title = new CLabelView(mViews.accessContainer, SRect(8, y + 1, w - 8, y + 17), label, nullptr);
            title->SetVisible(true);
            y += 20;
            continue;
        }
        auto* check = new CMyAccessCheckBoxView(mViews.accessContainer, SRect(16, y, 210, y + 18), row.bit);
        check->SetTitle(label + 1, label[0]);
        check->mIsAutoMark = 1;
        check->SetStyle(0);
        // A right the user of this client lacks is shown but cannot be switched, with
        // kPrivNoAgreement exempt. A disabled box still takes part in SetAccess and GetAccess, so
        // such a right keeps the value the account came with.
        if (row.bit != kPrivNoAgreement && !gApp->HasGeneralPriv(row.bit))
            check->SetEnable(false);
        check->SetVisible(true);
        // The number of kind 2 rows must equal kBoxCount. One more would write past the array, and
        // one fewer would leave a null pointer that SetAccess and GetAccess follow.
        mAccessChecks[box++] = check;
        y += 20;
    }
    // Fits the container to the rows, with a margin of 6 below. Six titles and 33 boxes at 20
    // each, five gaps of 16 and the starting 6 make y 866, so the height is 872.
    mViews.accessContainer->SetBounds(SRect(0, 0, w, y + 6));
    root->SetFocusView(nameBox);
}

CMyEditUserWin::~CMyEditUserWin() = default;

void CMyEditUserWin::SetAccess(const SMyUserAccess& inAccess)
{
    // The whole bitmap is kept, not just the bits shown: bit 11, for example, has no row in the
    // table and would otherwise be lost on saving.
    mAccess = inAccess;
    for (CMyAccessCheckBoxView* check : mAccessChecks)
        check->SetMark(UMyProtocol::HasPriv(inAccess, check->mAccessID) ? 1 : 0);
}

// Starts from the kept bitmap and overwrites the bits that have a box. mAccess itself is not
// updated, so a later call again starts from what SetAccess was given.
void CMyEditUserWin::GetAccess(SMyUserAccess& outAccess)
{
    outAccess = mAccess;
    for (CMyAccessCheckBoxView* check : mAccessChecks)
        UMyProtocol::SetPriv(outAccess, check->mAccessID, check->mMark != 0);
}

// A null pointer differs from an empty text: null leaves the box alone, while a length byte of 0
// sets it to no characters.
void CMyEditUserWin::SetInfo(const Uint8* inName, const Uint8* inLogin, const Uint8* inPassword)
{
    if (inName)
        mViews.nameText->SetText(inName + 1, inName[0]);
    if (inLogin)
        mViews.loginText->SetText(inLogin + 1, inLogin[0]);
    if (inPassword) {
        if (mViews.bulletPassText)
            mViews.bulletPassText->SetText(inPassword + 1, inPassword[0]);
        else
            mViews.passText->SetText(inPassword + 1, inPassword[0]);
    }
}

// Each output that is not null needs inMaxLength + 1 bytes, or 256 when inMaxLength is above 255.
void CMyEditUserWin::GetInfo(Uint8* outName, Uint8* outLogin, Uint8* outPassword, Uint32 inMaxLength)
{
    if (outName)
        CopyText(mViews.nameText, inMaxLength, outName);
    if (outLogin)
        CopyText(mViews.loginText, inMaxLength, outLogin);
    if (!outPassword)
        return;
    if (!mViews.bulletPassText) {
        CopyText(mViews.passText, inMaxLength, outPassword);
        return;
    }
    // The typed password is read from the masked view's own handle, not from its visible text. The
    // handle may be null, which counts as an empty password.
    THdlObj* password = mViews.bulletPassText->mPassword;
    // The smallest of the stored size, the caller's limit and 255: 40 stored bytes with the
    // default limit give 31.
    const Uint32 size = password ? std::min(UMemory::GetSize(password), std::min<Uint32>(inMaxLength, 255)) : 0;
    outPassword[0] = Uint8(size);
    // A size of 0 also covers the null handle, so nothing is read through it.
    if (size)
        UMemory::Read(password, 0, outPassword + 1, size);
}

// False for a new account, whose plain box has no dummy text. For an opened one it tells a caller
// that GetInfo would return a placeholder and not a password.
bool CMyEditUserWin::IsPasswordDummy() const
{
    return mViews.bulletPassText && mViews.bulletPassText->mIsDummy;
}

// --- the open-user dialog

CMyOpenUserWin::CMyOpenUserWin() : CWindow(SRect(0, 0, 280, 146), windowLayer_Modal, 0, 0)
{
    UWindow::SetTitle(mWindow, PStr("\x09" "Open User"));
    SetAutoBounds(windowPos_Center, 0);
    auto* root = new CContainerView(this, SRect(0, 0, 280, 146));
    root->SetVisible(true);
    auto* icon = new CIconView(root, SRect(10, 10, 42, 42));
    icon->SetIconID(1001);
    icon->SetVisible(true);
    AddLabel(root, SRect(50, 10, 265, 44), "Enter the login name of the user to open:");
    auto* frame = new CBoxView(root, SRect(10, 50, 270, 100), boxStyle_Sunken, nullptr, nullptr);
    frame->SetVisible(true);
    CScrollerView* box = AddTextBox(root, SRect(65, 62, 215, 88), &mViews.loginText);
    // The text view needs an ID of its own so that edits can be told from the buttons, which use 1
    // and 2.
    mViews.loginText->mID = 3;
    root->SetFocusView(box);
    mViews.openBtn = AddButton(root, SRect(194, 110, 270, 136), 1, "Open", true);
    // The login box starts empty, so Open starts disabled; UpdateOpenButton has to be called after
    // edits to enable it.
    mViews.openBtn->SetEnable(false);
    root->mDefaultView = mViews.openBtn;
    root->mCancelView = AddButton(root, SRect(104, 113, 174, 133), 2, "Cancel", false);
}

CMyOpenUserWin::~CMyOpenUserWin() = default;

void CMyOpenUserWin::UpdateOpenButton()
{
    mViews.openBtn->SetEnable(!UEditText::IsEmpty(mViews.loginText->mText));
    // Clears the changed flag once the button matches the text, so that the flag speaks of later
    // edits.
    mViews.loginText->SetHasChanged(false);
}

// outLogin needs inMaxLength + 1 bytes. An empty box gives a length byte of 0.
void CMyOpenUserWin::GetLogin(Uint8* outLogin, Uint32 inMaxLength)
{
    CopyText(mViews.loginText, inMaxLength, outLogin);
}
