// The options window: its five tabs and the values moved in and out (twin: CMyOptionsWin.h).
#include "CMyOptionsWin.h"

#include "CButtonView.h"
#include "CCheckBoxView.h"
#include "CColorView.h"
#include "CContainerView.h"
#include "CMyOptIconTab.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTabbedView.h"
#include "CTextView.h"
#include "QuorvelFonts.h"
#include "UEditText.h"
#include "UFontDesc.h"
#include "UGraphics.h"
#include "UText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Builds the options dialog and moves a whole SMyOptions record, the user's name and the firewall
// address into and out of its controls. The constructor makes the tabbed view first and then one
// page for each tab, and the Make methods store their controls in mViews or mSoundChecks. SetInfo
// sets the marks and texts and then calls the three methods that show, hide or enable dependent
// controls; the application calls the same three when their controlling box is hit. GetInfo reads
// everything back. The chosen icon takes no part in this and is reached through mViews.iconTab.
const Int32 kWidth = 400;
const Int32 kHeight = 326;

const Uint8* P(const char* inText)
{
    // Only a cast: the literal has to carry its own length byte.
    return reinterpret_cast<const Uint8*>(inText);
}

void AddLabel(CContainerView* inContainer, const SRect& inBounds, const std::string& inText,
              TFontDescObj* inFont = nullptr)
{
    // The length byte is added at run time, so callers pass plain text of at most 255 bytes. An
    // empty text gives a lone zero byte, as for the first column heading of the Display tab.
    const std::string p = std::string(1, char(inText.size())) + inText;
    auto* label = new CLabelView(inContainer, inBounds, P(p.c_str()), inFont);
    label->SetVisible(true);
}

CCheckBoxView* AddCheck(CContainerView* inContainer, const SRect& inBounds, const char* inTitle,
                        Uint32 inID = 0, Uint16 inStyle = 0)
{
    auto* box = new CCheckBoxView(inContainer, inBounds);
    box->SetTitle(inTitle, Uint32(std::strlen(inTitle)));
    box->SetStyle(inStyle);
    // Boxes that other controls depend on get an id of their own; the rest keep 0 and are simply
    // read by GetInfo.
    box->mID = inID;
    box->SetVisible(true);
    return box;
}

CScrollerView* AddTextBox(CContainerView* inContainer, const SRect& inBounds, CTextView** outText)
{
    CScrollerView* scroller = MakeTextBoxView(inContainer, inBounds, scrollOpt_StandardBox, outText);
    // Return and Enter reach the container, whose default button saves
    (*outText)->SetEnterKeyAction(keyAction_None, keyAction_None);
    scroller->SetVisible(true);
    return scroller;
}

void SetBoxText(CTextView* inView, const Uint8* inText)
{
    // A null text empties the box, unlike in the connect window, where null leaves the box as it
    // was.
    inView->SetText(inText ? inText + 1 : nullptr, inText ? inText[0] : 0);
}

Uint8 GetBoxText(CTextView* inView, Uint8* outText, Uint32 inMax)
{
    // Stores the length and returns it too. The buffer needs inMax + 1 bytes, and inMax may be at
    // most 255.
    return outText[0] = Uint8(UEditText::GetText(inView->mText, outText + 1, inMax));
}

void LinkRadios(CCheckBoxView* inA, CCheckBoxView* inB, CCheckBoxView* inC)
{
    // Joins the three boxes in a closed ring, so the other two can be reached from whichever one
    // is clicked.
    inA->mNext = inB;
    inB->mNext = inC;
    inC->mNext = inA;
}

void MarkStyle(Uint8 inStyle, CCheckBoxView* inList, CCheckBoxView* inTree, CCheckBoxView* inPaned)
{
    inList->SetMark(inStyle == kWindowStyleList);
    inTree->SetMark(inStyle == kWindowStyleTree);
    // A value that is neither List nor Tree marks Paned, so exactly one of the three is marked
    // even for an unknown style.
    inPaned->SetMark(inStyle != kWindowStyleList && inStyle != kWindowStyleTree);
}

Uint8 ReadStyle(CCheckBoxView* inList, CCheckBoxView* inTree)
{
    // Paned is the fallback here as well, so it needs no argument. An unknown style passed through
    // MarkStyle is therefore saved as Paned.
    return inList->mMark ? kWindowStyleList : inTree->mMark ? kWindowStyleTree : kWindowStylePaned;
}

void SetFontGroup(const CMyOptionsWin::SFontViews& inViews, const SMyColorInfo& inInfo)
{
    // Cut to 31 characters, the most that GetFontGroup reads back.
    const std::string size = std::to_string(inInfo.textSize).substr(0, 31);
    inViews.size->SetText(size.data(), Uint32(size.size()));
    inViews.col->SetColor(inInfo.textColor);
    inViews.backCol->SetColor(inInfo.backColor);
}

void GetFontGroup(const CMyOptionsWin::SFontViews& inViews, SMyColorInfo& outInfo)
{
    Uint8 text[32];
    // The buffer of 32 holds the length byte and 31 characters. "12" gives n = 2 and a size of 12,
    // while an empty box gives 0 without calling the conversion.
    const Uint32 n = GetBoxText(inViews.size, text, 31);
    outInfo.textSize = Uint16(n ? UText::TextToUInteger(text + 1, n, 0, 0) : 0);
    outInfo.textColor = inViews.col->mColor;
    outInfo.backColor = inViews.backCol->mColor;
}

// The sound boxes in the order of mSoundChecks: {byte, bit} of the 20-byte record.
struct SSoundBit {
    // The place of the flag in the options' SoundPrefs, addressed as plain bytes, so that SetInfo
    // and GetInfo can share one table.
    Uint8 byte;
    Uint8 mask;
};
const SSoundBit kSoundBits[CMyOptionsWin::kSoundCheckCount] = {
    {16, 0x01},     // playSounds
    {16, 0x02},     // chat
    {16, 0x08},     // fileTransfer
    {16, 0x10},     // privMsg
    {16, 0x20},     // join
    {16, 0x40},     // leave
    {16, 0x80},     // login
    {17, 0x01},     // error
    {17, 0x02},     // chatInvite
    {0, 0x01},      // magneticWindows
};

} // namespace

CMyOptionsWin::CMyOptionsWin() : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Modal, 0, 0)
{
    UWindow::SetTitle(mWindow, P("\x07" "Options"));
    SetAutoBounds(windowPos_Center, 0);

    CContainerView* c = mViews.container = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    c->SetVisible(true);
    // Stored before any page is made, because the Make methods use mViews.tabs as the parent of
    // their containers.
    CTabbedView* tabs = mViews.tabs = new CTabbedView(c, SRect(10, 10, 390, 280));
    // The font is a global that may be null; the tabs then keep their own.
    if (fd_Default9)
        tabs->SetFont(fd_Default9);
    tabs->AddTab(P("\x07" "General"));
    tabs->AddTab(P("\x04" "Icon"));
    tabs->AddTab(P("\x07" "Display"));
    tabs->AddTab(P("\x05" "Sound"));
    tabs->AddTab(P("\x08" "Advanced"));
    // Tabs are numbered from 1 in the order of the AddTab calls above, so a new tab in the middle
    // shifts the numbers below it.
    tabs->SetTabView(1, MakeGeneralTab());
    mViews.iconTab = new CMyOptIconTab(tabs);
    tabs->SetTabView(2, mViews.iconTab);
    tabs->SetTabView(3, MakeColorTab());
    tabs->SetTabView(4, MakeSoundTab());
    tabs->SetTabView(5, MakeAdvancedTab());
    tabs->SetCurrentTab(1);
    tabs->SetVisible(true);

    const SButtons pair[2] = {
        {kOptionsSaveHit, P("\x04" "Save"), btnOpt_Default, &mViews.saveBtn},
        {kOptionsCancelHit, P("\x06" "Cancel"), btnOpt_Cancel, nullptr},
    };
    CButtonView::BuildButtons(c, SRect(210, 290, 390, 316), pair);
    c->SetFocusView(tabs);
}

CMyOptionsWin::~CMyOptionsWin() = default;

CContainerView* CMyOptionsWin::MakeGeneralTab()
{
    auto* c = new CContainerView(mViews.tabs, SRect(0, 0, 380, 270));
    auto* box = new CBoxView(c, SRect(10, 130, 360, 235), boxStyle_Etched, nullptr, nullptr);
    box->SetVisible(true);
    AddLabel(c, SRect(20, 16, 102, 32), "Your Name:");
    CScrollerView* name = AddTextBox(c, SRect(110, 10, 360, 36), &mViews.nameText);
    mViews.queueTransfers = AddCheck(c, SRect(20, 45, 370, 63), "Queue File Transfers");
    // Has an id because Show Date/Time depends on it: the application answers the hit with
    // ShowHideDateTime.
    mViews.showJoinLeave = AddCheck(c, SRect(20, 65, 205, 83), "Show Join/Leave in Chat", kOptionsJoinLeaveHit);
    mViews.showDateTime = AddCheck(c, SRect(210, 65, 370, 83), "Show Date/Time");
    mViews.showPrivMsgAtBack = AddCheck(c, SRect(20, 85, 370, 103), "Show Private Messages at Back");
    mViews.browseFolders = AddCheck(c, SRect(20, 105, 370, 123), "Browse folders using a separate window");
    mViews.refusePrivateMsg = AddCheck(c, SRect(20, 140, 350, 158), "Refuse private messages");
    mViews.refusePrivateChat = AddCheck(c, SRect(20, 160, 350, 178), "Refuse private chat");
    mViews.automaticResponse = AddCheck(c, SRect(20, 180, 350, 198), "Automatic response", kOptionsAutoResponseHit);
    mViews.automaticResponseScroll = AddTextBox(c, SRect(20, 200, 350, 226), &mViews.automaticResponseText);
    // AddTextBox has just shown the box, so it is hidden again here until SetInfo or a hit on
    // Automatic response calls ShowHideAutomaticResponseText.
    mViews.automaticResponseScroll->SetVisible(false);
    c->SetFocusView(name);
    c->SetVisible(true);
    return c;
}

CContainerView* CMyOptionsWin::MakeColorTab()
{
    auto* c = new CContainerView(mViews.tabs, SRect(0, 0, 380, 270));
    TFontDescObj* heading = fd_Default9BoldCenter;
    const char* headings[4] = {"", "Size", "Text Color", "Back Color"};
    // The columns of the heading row. The controls below are centred under them: the size box from
    // 179 to 214 lies in the middle of 167 to 226.
    const Int32 lefts[4] = {20, 167, 229, 296}, rights[4] = {164, 226, 293, 360};
    for (int i = 0; i < 4; i++)
        AddLabel(c, SRect(lefts[i], 10, rights[i], 40), headings[i], heading);

    const char* rows[4] = {"Public Chat", "Private Chat", "View Text", "News Posts"};
    // Pointers to the four groups in the order of the row titles, so one loop can fill them. The
    // two arrays have to be changed together.
    SFontViews* groups[4] = {&mViews.fontChat, &mViews.fontPrivChat, &mViews.fontPrev, &mViews.fontNews};
    for (int i = 0; i < 4; i++) {
        // Rows are 32 apart and their controls 24 high. View Text is row 2, so b is 89 and its
        // controls run from 95 to 119.
        const Int32 b = 25 + 32 * i;
        AddLabel(c, SRect(20, b + 6, 152, b + 30), rows[i]);
        AddTextBox(c, SRect(179, b + 6, 214, b + 30), &groups[i]->size);
        groups[i]->size->SetFont(fontName_Default, nullptr, 9, 0);
        groups[i]->col = new CColorView(c, SRect(241, b + 6, 281, b + 30));
        groups[i]->col->SetVisible(true);
        groups[i]->backCol = new CColorView(c, SRect(308, b + 6, 348, b + 30));
        groups[i]->backCol->SetVisible(true);
    }
    mViews.toolbarButtonsTop = AddCheck(c, SRect(20, 175, 184, 191), "Toolbar Buttons on Top");
    mViews.magneticWindows = AddCheck(c, SRect(20, 195, 184, 211), "Magnetic Windows");
    mViews.showTooltips = AddCheck(c, SRect(20, 215, 184, 231), "Show ToolTips");

    auto* files = new CBoxView(c, SRect(188, 159, 274, 239), boxStyle_Etched, P("\x05" "Files"), nullptr);
    files->SetVisible(true);
    // Style 1 is used for the boxes that exclude each other; the files and the news boxes form two
    // separate rings.
    mViews.filesList = AddCheck(c, SRect(194, 175, 268, 191), "List", 0, 1);
    mViews.filesTree = AddCheck(c, SRect(194, 195, 268, 211), "Tree", 0, 1);
    mViews.filesExpl = AddCheck(c, SRect(194, 215, 268, 231), "Paned", 0, 1);
    LinkRadios(mViews.filesList, mViews.filesTree, mViews.filesExpl);
    auto* news = new CBoxView(c, SRect(282, 159, 368, 239), boxStyle_Etched, P("\x04" "News"), nullptr);
    news->SetVisible(true);
    mViews.newsList = AddCheck(c, SRect(288, 175, 362, 191), "List", 0, 1);
    mViews.newsTree = AddCheck(c, SRect(288, 195, 362, 211), "Tree", 0, 1);
    mViews.newsExpl = AddCheck(c, SRect(288, 215, 362, 231), "Paned", 0, 1);
    LinkRadios(mViews.newsList, mViews.newsTree, mViews.newsExpl);
    c->SetVisible(true);
    return c;
}

CContainerView* CMyOptionsWin::MakeSoundTab()
{
    auto* c = new CContainerView(mViews.tabs, SRect(0, 0, 570, 340));
    // The titles, the right edges and kSoundBits share one index, so a new box needs an entry at
    // the same place in all three.
    static const char* const kTitles[kSoundCheckCount] = {
        "Play Sounds for:", "Chat", "File transfer complete", "Private Message", "Join", "Leave", "Logged in",
        "Error", "Chat Invitation", "Magnetic Windows"};
    static const Int32 kRights[kSoundCheckCount] = {208, 216, 290, 250, 216, 216, 216, 216, 220, 290};
    // Box 0 is the master switch. It stands further left than the rest and is the only one with an
    // id, since UpdateSoundChecks has to follow its mark.
    mSoundChecks[0] = AddCheck(c, SRect(50, 20, kRights[0], 38), kTitles[0], kOptionsSoundsHit);
    for (Uint32 i = 1; i < kSoundCheckCount; i++) {
        // The other boxes are 20 apart from 50 down: box 3, Private Message, runs from 90 to 108.
        const Int32 top = 50 + 20 * Int32(i - 1);
        mSoundChecks[i] = AddCheck(c, SRect(100, top, kRights[i], top + 18), kTitles[i]);
    }
    c->SetVisible(true);
    return c;
}

CContainerView* CMyOptionsWin::MakeAdvancedTab()
{
    auto* c = new CContainerView(mViews.tabs, SRect(0, 0, 570, 340));
    AddLabel(c, SRect(20, 15, 131, 31), "SOCKS firewall:");
    CScrollerView* firewall = AddTextBox(c, SRect(20, 35, 340, 61), &mViews.firewallText);
    AddLabel(c, SRect(20, 70, 340, 140),
             "If your network requires you to connect through a SOCKS firewall, ask your network administrator "
             "for the address.  If you're not sure, leave the box empty.");
    mViews.useHttp = AddCheck(c, SRect(20, 160, 340, 176), "Tunnel through HTTP proxy");
    AddLabel(c, SRect(20, 180, 340, 228),
             "If your network is behind a firewall, and you use an http proxy server, check this box.  "
             "(You will only be able to connect to v1.7 or newer servers)");
    // The firewall box takes the focus of this page, as the name box does on the General page.
    c->SetFocusView(firewall);
    c->SetVisible(true);
    return c;
}

void CMyOptionsWin::SetInfo(const Uint8* inName, const Uint8* inFirewall, const SMyOptions& inOptions)
{
    SetBoxText(mViews.nameText, inName);
    SetBoxText(mViews.firewallText, inFirewall);

    // The reference is const, but that covers only the pointers in the record; the views they
    // point to can still be changed.
    const SViews& v = mViews;
    v.showPrivMsgAtBack->SetMark(inOptions.bShowPrivMsgAtBack);
    v.queueTransfers->SetMark(inOptions.bQueueTransfers);
    v.showJoinLeave->SetMark(inOptions.bShowJoinLeaveInChat);
    v.showDateTime->SetMark(inOptions.bShowDateTime);
    v.browseFolders->SetMark(inOptions.bBrowseFolders);
    v.toolbarButtonsTop->SetMark(inOptions.bToolbarButtonsTop);
    v.showTooltips->SetMark(inOptions.bShowTooltips);
    v.magneticWindows->SetMark(inOptions.bMagneticWindows);
    v.refusePrivateMsg->SetMark(inOptions.bRefusePrivateMsg);
    v.refusePrivateChat->SetMark(inOptions.bRefusePrivateChat);
    v.automaticResponse->SetMark(inOptions.bAutomaticResponse);
    v.useHttp->SetMark(inOptions.bUseHttp);

    const Uint8* response = inOptions.psAutomaticResponseText;
    // At most 127 bytes are used whatever the stored length byte says, the same limit GetInfo
    // applies when it reads the box back.
    v.automaticResponseText->SetText(response + 1, std::min<Uint32>(response[0], 127));
    // Has to follow the SetMark of automaticResponse above, since the mark decides whether the box
    // shows.
    ShowHideAutomaticResponseText();

    SetFontGroup(v.fontChat, inOptions.ColorPublicChat);
    SetFontGroup(v.fontPrivChat, inOptions.ColorPrivateChat);
    SetFontGroup(v.fontPrev, inOptions.ColorViewText);
    SetFontGroup(v.fontNews, inOptions.ColorNews);

    MarkStyle(inOptions.nFilesWindow, v.filesList, v.filesTree, v.filesExpl);
    MarkStyle(inOptions.nNewsWindow, v.newsList, v.newsTree, v.newsExpl);

    // The record is read as bytes. For box 3 the table says byte 16 and mask 0x10, so it is marked
    // when that bit is set.
    const Uint8* sounds = reinterpret_cast<const Uint8*>(&inOptions.SoundPrefs);
    for (Uint32 i = 0; i < kSoundCheckCount; i++)
        mSoundChecks[i]->SetMark((sounds[kSoundBits[i].byte] & kSoundBits[i].mask) != 0);

    // These two read the marks just set, so they come last. Called earlier, they would enable the
    // boxes by the marks from before.
    UpdateSoundChecks();
    ShowHideDateTime();
}

void CMyOptionsWin::GetInfo(Uint8* outName, Uint8* outFirewall, SMyOptions& ioOptions)
{
    // outName needs 32 bytes and outFirewall 256, length byte included. Either may be null and is
    // then skipped.
    if (outName)
        GetBoxText(mViews.nameText, outName, 31);
    if (outFirewall)
        GetBoxText(mViews.firewallText, outFirewall, 255);

    const SViews& v = mViews;
    // The marks are read whether or not a box is enabled, so a greyed box is still saved by its
    // mark.
    ioOptions.bShowPrivMsgAtBack = v.showPrivMsgAtBack->mMark;
    ioOptions.bQueueTransfers = v.queueTransfers->mMark;
    ioOptions.bShowJoinLeaveInChat = v.showJoinLeave->mMark;
    ioOptions.bShowDateTime = v.showDateTime->mMark;
    ioOptions.bBrowseFolders = v.browseFolders->mMark;
    ioOptions.bToolbarButtonsTop = v.toolbarButtonsTop->mMark;
    ioOptions.bShowTooltips = v.showTooltips->mMark;
    ioOptions.bMagneticWindows = v.magneticWindows->mMark;
    ioOptions.bRefusePrivateMsg = v.refusePrivateMsg->mMark;
    ioOptions.bRefusePrivateChat = v.refusePrivateChat->mMark;
    ioOptions.bAutomaticResponse = v.automaticResponse->mMark;
    ioOptions.bUseHttp = v.useHttp->mMark;

    // With the response switched off, the text already in ioOptions stays, so an edit made before
    // unmarking the box is not taken over.
    if (v.automaticResponse->mMark)
        GetBoxText(v.automaticResponseText, ioOptions.psAutomaticResponseText, 127);

    GetFontGroup(v.fontChat, ioOptions.ColorPublicChat);
    GetFontGroup(v.fontPrivChat, ioOptions.ColorPrivateChat);
    GetFontGroup(v.fontPrev, ioOptions.ColorViewText);
    GetFontGroup(v.fontNews, ioOptions.ColorNews);

    ioOptions.nFilesWindow = ReadStyle(v.filesList, v.filesTree);
    ioOptions.nNewsWindow = ReadStyle(v.newsList, v.newsTree);

    Uint8* sounds = reinterpret_cast<Uint8*>(&ioOptions.SoundPrefs);
    // Cleared first because the loop only sets bits: an unmarked box has to leave its bit at 0.
    // With only Chat and Logged in marked, byte 16 becomes 0x02 | 0x80 = 0x82.
    std::memset(sounds, 0, sizeof(ioOptions.SoundPrefs));
    for (Uint32 i = 0; i < kSoundCheckCount; i++)
        if (mSoundChecks[i]->mMark)
            sounds[kSoundBits[i].byte] |= kSoundBits[i].mask;
}

void CMyOptionsWin::ShowHideDateTime()
{
    // The date and time option is available only while join and leave lines are shown. Its mark is
    // not changed here.
    mViews.showDateTime->SetEnable(mViews.showJoinLeave->mMark != 0);
}

void CMyOptionsWin::ShowHideAutomaticResponseText()
{
    // The scroller is hidden, not just the text view, so the whole box disappears. Its text is not
    // cleared here.
    mViews.automaticResponseScroll->SetVisible(mViews.automaticResponse->mMark != 0);
}

void CMyOptionsWin::UpdateSoundChecks()
{
    const bool on = mSoundChecks[0]->mMark != 0;
    // Starts at 1 so that the master box itself stays enabled and can be switched on again.
    for (Uint32 i = 1; i < kSoundCheckCount; i++)
        mSoundChecks[i]->SetEnable(on);
}
