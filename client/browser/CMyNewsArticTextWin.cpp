// The article window and the new-category dialog (twin: CMyNewsArticTextWin.h).
#include "CMyNewsArticTextWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CMyItemsWin.h"
#include "CMyNewsCategoryWin.h"
#include "CMyNewsListing.h"
#include "CMyNewsReadHistory.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "MsgBox.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "QuorvelFonts.h"
#include "UDateTime.h"
#include "UEditText.h"
#include "UFieldData.h"
#include "UFileSys.h"
#include "UIcon.h"
#include "UKeyboard.h"
#include "USound.h"
#include "UWindow.h"

#include <cstring>

namespace {

const Int32 kArticleIcon = 223;
const Int16 kBoxCloseComposing = 161;

// Turns a C string into the length-prefixed text the label takes. The buffer leaves room for 63
// characters; the longest text passed in this file, the category prompt, has 34.
CLabelView* Label(CViewHandler* inRoot, const SRect& inBounds, const char* inText)
{
    Uint8 text[64];
    text[0] = Uint8(std::strlen(inText));
    std::memcpy(text + 1, inText, text[0]);
    auto* label = new CLabelView(inRoot, inBounds, text, nullptr);
    label->SetFont(fontName_Default, nullptr, 9, 0);
    label->SetVisible(true);
    return label;
}

// An empty label to the right of a caption, filled in later through SetLabel. Its right edge
// follows the window's width.
CLabelView* ValueLabel(CViewHandler* inRoot, Int32 inTop, Int32 inBottom)
{
    auto* label = new CLabelView(inRoot, SRect(90, inTop, 290, inBottom), nullptr, nullptr);
    label->SetFont(fontName_Default, nullptr, 9, 0);
    label->mSizing = sizing_MoveRight;
    label->SetVisible(true);
    return label;
}

// inHit is the command reported when the button is pressed. The same icon is given three times, so
// the button looks alike in each of those states. The tip may have 63 characters at most.
CSimpleIconButtonView* NavButton(CViewHandler* inRoot, const SRect& inBounds, Int32 inIcon, Uint32 inHit,
                                 const char* inTip, bool inEnabled)
{
    auto* btn = new CSimpleIconButtonView(inRoot, inBounds);
    btn->SetIconIDs(inIcon, inIcon, inIcon);
    btn->mID = inHit;
    Uint8 tip[64];
    tip[0] = Uint8(std::strlen(inTip));
    std::memcpy(tip + 1, inTip, tip[0]);
    btn->SetTooltipMsg(tip);
    btn->SetEnable(inEnabled);
    btn->SetVisible(true);
    return btn;
}

// For the larger Reply and Send buttons. It takes no enabled state: SetAccess decides that for
// Reply. The tip has the same limit of 63 characters.
CIconButtonView* IconButton(CViewHandler* inRoot, const SRect& inBounds, Int32 inIcon, Uint32 inHit, const char* inTip)
{
    auto* btn = new CIconButtonView(inRoot, inBounds);
    btn->mRez.Reload('ICON', inIcon);
    btn->mID = inHit;
    Uint8 tip[64];
    tip[0] = Uint8(std::strlen(inTip));
    std::memcpy(tip + 1, inTip, tip[0]);
    btn->SetTooltipMsg(tip);
    btn->SetVisible(true);
    return btn;
}

void SetLabel(CLabelView* inLabel, const Uint8* inText)
{
    inLabel->SetText(inText + 1, inText[0]);
}

} // namespace

// --- the article window

CMyNewsArticTextWin::CMyNewsArticTextWin(CNZReadList* inReadList, bool inComposing, Uint32 inID, TPtrObj* inPath,
                                         Uint32 inPathSize, Uint32 inPathSum, Uint32 inParentID)
    : CWindow(SRect(0, 0, 300, 300), windowLayer_Document, 5, 0), mViews{}, mReadList(inReadList), mID(inID),
      mParentID(inParentID), mPath(inPath), mPathSize(inPath ? inPathSize : 0),
      mPathSum(inPathSum ? inPathSum : CMyPathData::PathSum(inPath, inPath ? inPathSize : 0)),
      mIsComposing(inComposing)
{
    // The initialisers have already taken over the path, which the destructor disposes, set its
    // size to 0 when there is no path, and worked out the sum when the caller passed 0.
    UWindow::SetLimits(mWindow, 300, 250, 0x7fff, 0x7fff);
    _SetWinIcon(mWindow, kArticleIcon);
    mViews.vc = new CContainerView(this, SRect(0, 0, 300, 300));
    mViews.vc->SetVisible(true);
    CContainerView* vc = mViews.vc;
    // A window has one set of buttons or the other. The members of the other set stay null from
    // mViews{}, so code that serves both kinds must test the pointer, as SetNav and SetAccess do.
    if (!mIsComposing) {
        // Parent and first reply start disabled, previous and next enabled; SetContentsFromFields
        // then sets all four from the article's IDs.
        mViews.goParent = NavButton(vc, SRect(3, 3, 15, 22), 218, kCmdParentArticle, "Open Parent", false);
        mViews.goPrev = NavButton(vc, SRect(18, 3, 29, 14), 224, kCmdPrevArticle, "Open Previous in Level", true);
        mViews.goNext = NavButton(vc, SRect(18, 16, 29, 27), 225, kCmdNextArticle, "Open Next in Level", true);
        mViews.goChild = NavButton(vc, SRect(32, 3, 44, 27), 219, kCmdFirstChildArticle, "Open First Reply", false);
        mViews.repl = IconButton(vc, SRect(54, 3, 78, 27), 220, kCmdReplyArticle, "Reply");
    } else {
        mViews.send = IconButton(vc, SRect(3, 3, 27, 27), 222, kCmdSendArticle, "Send");
        vc->mDefaultView = mViews.send;
    }
    mViews.box = new CBoxView(vc, SRect(5, 32, 295, 121), boxStyle_Sunken, nullptr, nullptr);
    mViews.box->mSizing = sizing_MoveRight;
    mViews.box->SetVisible(true);
    Label(vc, SRect(10, 37, 80, 53), "Title:");
    Label(vc, SRect(10, 58, 80, 74), "Poster:");
    Label(vc, SRect(10, 79, 80, 95), "Date:");
    Label(vc, SRect(10, 100, 80, 116), "Category:");
    // The title box for composing is taller than the plain label (34 to 60 against 37 to 53), so
    // the values under it move down a pixel: the poster goes from 58-74 to 59-75.
    const Int32 shift = mIsComposing ? 1 : 0;
    if (!mIsComposing) {
        mViews.titleLbl = ValueLabel(vc, 37, 53);
    } else {
        CScrollerView* titleBox = MakeTextBoxView(vc, SRect(87, 34, 293, 60), 8, &mViews.titleTxt);
        titleBox->mSizing = sizing_MoveRight;
        mViews.titleTxt->mID = kCmdArticleTitle;
        mViews.titleTxt->SetFont(fontName_Default, nullptr, 9, 0);
        mViews.titleTxt->SetEnterKeyAction(keyAction_Hit, keyAction_None);
        titleBox->SetVisible(true);
        // Composing starts in the title; a window for reading gives the focus to the article's
        // text further down.
        vc->SetFocusView(titleBox);
    }
    mViews.poster = ValueLabel(vc, 58 + shift, 74 + shift);
    mViews.date = ValueLabel(vc, 79 + shift, 95 + shift);
    mViews.category = ValueLabel(vc, 100 + shift, 116 + shift);
    // The category shown is the last name of the path; without a path the label stays empty.
    Uint8 name[256];
    name[0] = 0;
    if (mPath && mPathSize)
        name[0] = Uint8(UFileSys::GetPathTargetName(mPath, mPathSize, name + 1, 255));
    SetLabel(mViews.category, name);

    // The box reaches past the window, for reading from -2 to 302 in a width of 300, so its outer
    // edges lie out of sight.
    const SRect textBounds = mIsComposing ? SRect(-3, 127, 303, 303) : SRect(-2, 126, 302, 302);
    mViews.dataScroller = MakeTextBoxView(vc, textBounds, mIsComposing ? 0x0e : 0x2e, &mViews.data);
    mViews.dataScroller->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mViews.data->SetFont(fontName_Fixed, nullptr, 12, 0);
    // The same view serves both kinds of window; it can be typed in just while composing.
    UEditText::SetEditable(mViews.data->mText, mIsComposing);
    mViews.dataScroller->SetVisible(true);
    if (!mIsComposing)
        vc->SetFocusView(mViews.dataScroller);
    // Needs the buttons and the path, so it comes after both are set up.
    SetAccess();
    // From here on FindWindowByPathAndID and the closing of all news windows can find this window;
    // the destructor takes it off again.
    gApp->mNewsArticTxtWinList.AddItem(this);
    // An article opened with a known ID counts as read at once. With an ID of 0 this waits for
    // SetArticID.
    if (!mIsComposing && mReadList && mID)
        mReadList->SetRead(mID, true);
}

CMyNewsArticTextWin::~CMyNewsArticTextWin()
{
    // Off the list before the path goes, so that a search by path does not meet a window without
    // one. The path is this window's own; the read list is not, and is left alone.
    gApp->mNewsArticTxtWinList.RemoveItem(this);
    UMemory::Dispose(mPath);
}

void CMyNewsArticTextWin::SetContentsFromFields(TFieldDataObj* inFields)
{
    // A window for composing holds the user's draft, and has no title label to fill.
    if (mIsComposing)
        return;
    Uint8 text[256];
    UFieldData::GetPString(inFields, kFieldNewsArticleTitle, text, sizeof(text));
    SetMyTitle(text);
    UFieldData::GetPString(inFields, kFieldNewsArticlePoster, text, sizeof(text));
    SetLabel(mViews.poster, text);
    Uint8 date[8] = {};
    text[0] = 0;
    // The date must be exactly 8 bytes: two 16-bit numbers and one of 32 bits, high byte first.
    // Bytes 07 CF 00 00 00 00 00 0A read as 1999, 0 and 10. With another size the label is left
    // empty.
    if (UFieldData::GetFieldSize(inFields, kFieldNewsArticleDate) == 8) {
        UFieldData::GetField(inFields, kFieldNewsArticleDate, date, 8);
        SDateTimeStamp stamp{ReadBE16(date), ReadBE16(date + 2), ReadBE32(date + 4)};
        text[0] = Uint8(UDateTime::DateToText(stamp, text + 1, 255, 0x24));
    }
    SetLabel(mViews.date, text);
    // Each call stores the ID and sets its button: an ID of 0 disables it.
    SetPrevArticID(Uint32(UFieldData::GetInteger(inFields, kFieldNewsArticlePrevID)));
    SetNextArticID(Uint32(UFieldData::GetInteger(inFields, kFieldNewsArticleNextID)));
    SetParentID(Uint32(UFieldData::GetInteger(inFields, kFieldNewsArticleParentID)));
    SetFirstChildID(Uint32(UFieldData::GetInteger(inFields, kFieldNewsArticleFirstChildID)));
    Uint8 flavor[64];
    // The whole size is asked for besides the bytes read: a flavor longer than the 64-byte buffer
    // is refused for its size, instead of being judged by its first part. Text of another flavor
    // is not shown.
    const Uint32 size = UFieldData::GetFieldSize(inFields, kFieldNewsArticleFlavor);
    const Uint32 n = UFieldData::GetField(inFields, kFieldNewsArticleFlavor, flavor, sizeof(flavor));
    if (size <= sizeof(flavor) && IsFlavorText(flavor, n, "text/plain")) {
        SetArticleText(mViews.data, inFields);
        // The view may still be scrolled down from the article shown before in this window.
        mViews.dataScroller->ScrollToTop();
    }
}

void CMyNewsArticTextWin::SetMyTitle(const Uint8* inTitle)
{
    // The window's title is set in both kinds of window, which is why GetMyTitle can read it from
    // there.
    UWindow::SetTitle(mWindow, inTitle);
    if (mIsComposing) {
        mViews.titleTxt->SetText(inTitle + 1, inTitle[0]);
        // The title is filled in already, so the user goes on in the text.
        mViews.vc->SetFocusView(mViews.dataScroller);
    } else {
        SetLabel(mViews.titleLbl, inTitle);
    }
}

// outTitle needs 32 bytes: the title is cut to 31 characters, so one of 40 gives its first 31.
// While composing, TitleChanged keeps the window's title in step with the field.
void CMyNewsArticTextWin::GetMyTitle(Uint8* outTitle)
{
    Uint8 title[256];
    title[0] = Uint8(UWindow::GetTitle(mWindow, title + 1, 255));
    outTitle[0] = std::min<Uint8>(title[0], 31);
    std::memcpy(outTitle + 1, title + 1, outTitle[0]);
}

void CMyNewsArticTextWin::SetArticID(Uint32 inID)
{
    // The application is given the old ID and the new one, so this must come before mID is
    // overwritten.
    gApp->SetCurrentArticle(mPath, mPathSize, mPathSum, mID, inID);
    mID = inID;
    // The same rule as in the constructor, for an article that arrives in an open window.
    if (!mIsComposing && mReadList && mID)
        mReadList->SetRead(mID, true);
}

// Keeps an ID and its button in step. While composing there is no button, but the ID is still
// stored.
static void SetNav(CSimpleIconButtonView* inBtn, Uint32& outID, Uint32 inID)
{
    outID = inID;
    if (inBtn)
        inBtn->SetEnable(inID != 0);
}

void CMyNewsArticTextWin::SetPrevArticID(Uint32 inID) { SetNav(mViews.goPrev, mPrevID, inID); }
void CMyNewsArticTextWin::SetNextArticID(Uint32 inID) { SetNav(mViews.goNext, mNextID, inID); }
void CMyNewsArticTextWin::SetParentID(Uint32 inID) { SetNav(mViews.goParent, mParentID, inID); }
void CMyNewsArticTextWin::SetFirstChildID(Uint32 inID) { SetNav(mViews.goChild, mFirstChildID, inID); }

void CMyNewsArticTextWin::SetAccess()
{
    // Worked out afresh at each call, so it can be repeated when the privileges change. Replying
    // needs both a category to post to and the right to post there; a window for composing has no
    // Reply button.
    if (mViews.repl)
        mViews.repl->SetEnable(mPath && mPathSize && gApp->HasBundlePriv(kPrivPostArticles));
}

void CMyNewsArticTextWin::SetTextColor(const SMyColorInfo& inColors)
{
    // The background belongs to the scroller around the text, the colour and size to the text
    // itself.
    mViews.dataScroller->SetContentColor(inColors.backColor);
    UEditText::SetColor(mViews.data->mText, inColors.textColor);
    mViews.data->SetFontSize(inColors.textSize);
}

bool CMyNewsArticTextWin::CanClose()
{
    // A draft is judged by its text alone: with a title but no text the window closes without
    // asking.
    if (!mIsComposing || UEditText::IsEmpty(mViews.data->mText))
        return true;
    // Answer 1 sends the draft, 2 drops it, and any other keeps the window open.
    switch (MsgBox(kBoxCloseComposing)) {
        case 1:
            if (!UEditText::IsEmpty(mViews.titleTxt->mText) && !UEditText::IsEmpty(mViews.data->mText))
                // sent once this call has returned: sending deletes the window
                mViews.send->Hit(hitType_Activate, 1);
            else
                USound::Beep();
            // False in both cases: either the sending will delete the window, or the beep has told
            // the user that something is still to be filled in.
            return false;
        case 2:
            return true;
        default:
            return false;
    }
}

void CMyNewsArticTextWin::TitleChanged()
{
    if (!mIsComposing)
        return;
    // One length byte and 31 characters, the same limit as in GetMyTitle.
    Uint8 title[32];
    title[0] = Uint8(UEditText::GetText(mViews.titleTxt->mText, title + 1, 31));
    UWindow::SetTitle(mWindow, title);
    // Clears the mark, so that the next edit shows up as a new change.
    mViews.titleTxt->SetHasChanged(false);
}

CMyNewsArticTextWin* CMyNewsArticTextWin::FindWindowByPathAndID(Uint32 inID, const void* inPath, Uint32 inPathSize,
                                                                Uint32 inPathSum)
{
    if (!inPath || !inPathSize)
        return nullptr;
    // A caller that knows the sum passes it and saves the computing; 0 means it is worked out
    // here.
    const Uint32 sum = inPathSum ? inPathSum : UMemory::Checksum(inPath, inPathSize);
    for (Uint32 i = 1; i <= gApp->mNewsArticTxtWinList.mCount; i++) {
        // The cast relies on this list holding article windows, which the constructor adds.
        auto* win = static_cast<CMyNewsArticTextWin*>(gApp->mNewsArticTxtWinList.GetItem(i));
        // Cheap tests come first, the bytes of the path last. The sum only narrows the choice,
        // since different paths can share one, and the sizes must agree before Equal reads
        // inPathSize bytes of both. A window for composing is passed over: it is not showing an
        // article.
        if (!win->mIsComposing && win->mID == inID && win->mPathSum == sum && win->mPathSize == inPathSize &&
            UMemory::Equal(win->mPath, inPath, inPathSize))
            return win;
    }
    return nullptr;
}

void CMyNewsArticTextWin::KeyDown(const SKeyMsgData& inMsg)
{
    // The window's own handling comes first; the keys below are extra shortcuts. While composing
    // there are none, since letters are text there.
    CWindow::KeyDown(inMsg);
    if (mIsComposing)
        return;
    // Capitals are folded to small letters, 'R' (82) to 'r' (114), so Shift and Caps Lock make no
    // difference to the letter.
    const Uint16 ch = inMsg.keyChar >= 'A' && inMsg.keyChar <= 'Z' ? inMsg.keyChar + 32 : inMsg.keyChar;
    if (ch == 'r') {
        // Acts as a press of the Reply button, so a missing or disabled button makes the key do
        // nothing.
        if (mViews.repl && mViews.repl->mIsEnabled)
            mViews.repl->Hit(hitType_Activate, 1);
        return;
    }
    // Control must be the only modifier, Caps Lock aside.
    if (ch == 's' && (inMsg.mods & ~mod_CapsLock) == mod_Control) {
        gApp->SaveTextAs(mViews.data);
        return;
    }
    if (!(inMsg.mods & mod_Control))
        return;
    // Control has served to choose the navigation; the other modifiers go on to the application
    // with the request. The arrows match the four buttons: up and down for the level, left for the
    // parent, right for the first reply.
    const Uint16 mods = inMsg.mods & ~mod_Control;
    switch (inMsg.keyCode) {
        case key_Up: gApp->DoNewsArticGoPrev(this, mods); break;
        case key_Down: gApp->DoNewsArticGoNext(this, mods); break;
        case key_Left: gApp->DoNewsArticGoParent(this, mods); break;
        case key_Right: gApp->DoNewsArticGoFirstChild(this, mods); break;
    }
}

void CMyNewsArticTextWin::StateChanged()
{
    CWindow::StateChanged();
    // When an article's window becomes the active one, the application is told which article it
    // shows.
    if (!mIsComposing && UWindow::GetState(mWindow) == windowState_Active)
        gApp->SelectArticle(mPath, mPathSize, mPathSum, mID);
}

// --- the new category dialog

CMyNewNewsCatWin::CMyNewNewsCatWin()
    : CMyNewNewsCatWin(reinterpret_cast<const Uint8*>("\x14" "Create News Category"),
                       "Enter a name for the new category:")
{
}

// The other constructor passes its own title and prompt to this one, so another naming dialog can
// use the same layout. The prompt goes through Label and may have 63 characters at most.
CMyNewNewsCatWin::CMyNewNewsCatWin(const Uint8* inTitle, const char* inPrompt)
    : CWindow(SRect(0, 0, 300, 146), windowLayer_Modal, 0, 0)
{
    UWindow::SetTitle(mWindow, inTitle);
    auto* vc = new CContainerView(this, SRect(0, 0, 300, 146));
    vc->SetVisible(true);
    auto* icon = new CIconView(vc, SRect(10, 10, 42, 42));
    icon->SetIconID(1001);
    icon->SetVisible(true);
    Label(vc, SRect(50, 17, 290, 33), inPrompt);
    auto* box = new CBoxView(vc, SRect(10, 50, 290, 100), boxStyle_Sunken, nullptr, nullptr);
    box->SetVisible(true);
    CScrollerView* name = MakeTextBoxView(vc, SRect(50, 62, 250, 88), 8, &mViews.nameText);
    // The IDs tell the hits apart: 1 is Create, 2 Cancel and 3 the name.
    mViews.nameText->mID = 3;
    // Return and Enter are the Create button's
    mViews.nameText->SetEnterKeyAction(keyAction_None, keyAction_None);
    name->SetVisible(true);
    vc->SetFocusView(name);
    mViews.createBtn = new CButtonView(vc, SRect(214, 110, 290, 136), 1,
                                       reinterpret_cast<const Uint8*>("\x06" "Create"), true, nullptr);
    mViews.createBtn->mID = 1;
    // The name starts empty, so there is nothing to create yet; UpdateCreateButton enables the
    // button once there is text.
    mViews.createBtn->SetEnable(false);
    mViews.createBtn->SetVisible(true);
    vc->mDefaultView = mViews.createBtn;
    auto* cancel = new CButtonView(vc, SRect(124, 113, 194, 133), 2,
                                   reinterpret_cast<const Uint8*>("\x06" "Cancel"), false, nullptr);
    cancel->mID = 2;
    cancel->SetVisible(true);
    vc->mCancelView = cancel;
    SetAutoBounds(windowPos_Center, 4);
}

// To be called when the name has changed. The button follows whether there is text, and the change
// mark is cleared so that the next edit is noticed.
void CMyNewNewsCatWin::UpdateCreateButton()
{
    mViews.createBtn->SetEnable(!UEditText::IsEmpty(mViews.nameText->mText));
    mViews.nameText->SetHasChanged(false);
}

// outName needs 256 bytes: the length byte and up to 255 characters.
void CMyNewNewsCatWin::GetName(Uint8* outName)
{
    outName[0] = Uint8(UEditText::GetText(mViews.nameText->mText, outName + 1, 255));
}
