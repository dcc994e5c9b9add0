// The user's commands on the application's dialogs and windows: the options, the first-run
// wizard, showing and closing the fixed windows, the about box, the custom toolbar's actions;
// and posting to the flat news.
#include "Quorvel.h"
#include "CMyFileInfoWin.h"
#include "CContainerView.h"
#include "CMyAboutWin.h"
#include "CMyChatWin.h"
#include "CMyItemsWin.h"
#include "CMyNewToolbarWin.h"
#include "CMyOptIconTab.h"
#include "CCheckBoxView.h"
#include "CMyOptionsWin.h"
#include "CMyTasksWin.h"
#include "CMyTracker.h"
#include "CMyUserListWin.h"
#include "CMyWizardWin.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "MsgBox.h"
#include "QuorvelCommands.h"
#include "QuorvelMessages.h"
#include "QuorvelTasks.h"
#include "UApplication.h"
#include "UEditText.h"
#include "USound.h"
#include "UText.h"
#include "UTooltip.h"
#include "UTransact.h"
#include "UTransport.h"
#include "UWindow.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

enum {
    kBoxNameEmpty = 129
};

// DoOptions gives this port to a firewall address that names none of its own.
constexpr Uint16 kFirewallPort = 1080;
constexpr Int16 kSoundSnap = 137;
constexpr Int16 kSoundUnsnap = 138;
constexpr Int16 kWizardPriority = -20;
constexpr Int32 kAboutPicture = 130;
// The first byte is the length: 0x0E is 14, the characters of the text after it. The literal is
// split because a hex escape takes in every hex digit that follows, and the "1" would otherwise
// become part of it.
const Uint8 kVersionText[] = "\x0E" "1.7.2GM - 0920";
const Uint8 kAutoResponseDefault[] = "\x34" "I'm not able to respond right now. Please try later!";
// sizeof counts the length byte and the closing zero besides the text: 54 - 2 = 52 = 0x34. A
// change to the wording must change the length byte too, or the build stops here.
static_assert(sizeof(kAutoResponseDefault) - 2 == 0x34, "the default response's length byte");

// Where the wizard connects; QUORVEL_COMMUNITY_SERVER names another.
const char kCommunityServerDefault[] = "community.quorvel.net";

// Exact, byte for byte, so case counts. The lengths are compared first, which keeps memcmp inside
// both texts; two empty texts are the same.
bool SameText(const Uint8* inA, const Uint8* inB)
{
    return inA[0] == inB[0] && std::memcmp(inA + 1, inB + 1, inA[0]) == 0;
}

// inMax counts characters without the length byte, so outText needs inMax + 1 bytes and callers
// pass sizeof - 1; it may not exceed 255. A longer text is cut: 40 characters with an inMax of 31
// leave 31. memmove allows the two texts to overlap.
void CopyText(const Uint8* inText, Uint8* outText, Uint32 inMax)
{
    const Uint32 n = inText[0] < inMax ? inText[0] : inMax;
    outText[0] = Uint8(n);
    std::memmove(outText + 1, inText + 1, n);
}

// A name as it may be shown to others: control characters become asterisks, letters of
// the upper half stay.
void CleanName(Uint8* ioName)
{
    UText::ReplaceNonPrinting(ioName + 1, ioName[0], 0, '*', 1);
}

// Just the empty name and a single space count as blank; two spaces pass.
bool IsBlankName(const Uint8* inName)
{
    return inName[0] == 0 || (inName[0] == 1 && inName[1] == ' ');
}

// Compares the raw bytes, so a difference in any member counts as a change of colours.
bool SameColors(const SMyColorInfo& inA, const SMyColorInfo& inB)
{
    return std::memcmp(&inA, &inB, sizeof(inA)) == 0;
}

// Destroys a window through its class's destructor, whatever list it leaves.
void DestroyWindow(CWindow* inWin)
{
    delete inWin;
}

} // namespace

// --- the options

bool CMyApplication::DoOptions()
{
    // The dialog lives on the stack, so each return below destroys it.
    CMyOptionsWin win;
    // The sound system knows whether sounds are on, so the stored flag is refreshed from it before
    // the dialog shows the options. This and the default icon below stay even after Cancel.
    mOptions.SoundPrefs.playSounds = USound::IsCanPlay();
    if (mIconID == 0)
        mIconID = kDefaultIconID;
    win.mViews.iconTab->SetIconID(Int16(mIconID));
    win.SetInfo(mUserName, mFirewallAddress.name, mOptions);
    // With sound unavailable the first check is disabled, then the others are brought in line by
    // the same call that a click among them makes.
    if (mSoundDisabled) {
        win.mSoundChecks[0]->SetEnable(false);
        win.UpdateSoundChecks();
    }
    UWindow::SetVisible(win.mWindow, windowShow_Front);

    Str31 name;
    Str255 firewall;
    SMyOptions options = mOptions;
    for (bool done = false; !done;) {
        win.ProcessModal();
        switch (win.GetHitID()) {
            case kOptionsSaveHit:
                // Each Save starts again from the current options, so an attempt refused for its
                // name leaves nothing behind, and what the dialog does not fill in keeps its
                // value.
                options = mOptions;
                win.GetInfo(name, firewall, options);
                CleanName(name);
                // Tested after the cleaning, on the text that would be stored.
                if (IsBlankName(name)) {
                    MsgBox(kBoxNameEmpty);
                    // Leaves the switch but not the loop: done is still false, so the dialog stays
                    // open with what was typed.
                    break;
                }
                done = true;
                break;
            case kOptionsCancelHit:
                // Nothing from the dialog has been copied to the application yet, so leaving here
                // drops it all.
                return false;
            case kOptionsJoinLeaveHit:
                win.ShowHideDateTime();
                break;
            case kOptionsAutoResponseHit:
                win.ShowHideAutomaticResponseText();
                break;
            case kOptionsSoundsHit:
                win.UpdateSoundChecks();
                break;
        }
    }
    const Int16 icon = win.mViews.iconTab->GetIconID();
    // Hidden rather than destroyed: the object stands until the return, while the choices below
    // take effect with the dialog off the screen.
    UWindow::SetVisible(win.mWindow, windowShow_Hide);

    // 1. the name and the firewall
    bool changed = !SameText(name, mUserName);
    // The comparison above needs the old name, so the copy must follow it.
    CopyText(name, mUserName, sizeof(mUserName) - 1);
    Uint8 cleaned[256];
    // The cleaned size that is returned becomes the length byte; the full-size buffer lets the
    // text be cut to the address's own field afterwards.
    cleaned[0] = Uint8(UTransport::CleanUpAddressText(kAddressType_InternetName, firewall + 1, firewall[0],
                                                      cleaned + 1, 255));
    CopyText(cleaned, mFirewallAddress.name, sizeof(mFirewallAddress.name) - 1);
    mFirewallAddress.type = kAddressType_InternetName;
    // A colon in the cleaned text means that it carries its own port, and the separate port is
    // then 0. "proxy:8080" gives 0, "proxy" gives 1080, and so does an empty text.
    mFirewallAddress.port = std::memchr(cleaned + 1, ':', cleaned[0]) ? 0 : kFirewallPort;
    // 2. the icon
    if (icon != 0 && Uint16(icon) != mIconID) {
        // An icon of 0 means none was chosen and leaves the old one. The cast puts both sides in
        // the stored type: an icon of -2 is kept, and compared, as 65534.
        changed = true;
        mIconID = Uint16(icon);
    }
    // 3. sounds
    USound::SetCanPlay(options.SoundPrefs.playSounds);
    mOptions.SoundPrefs = options.SoundPrefs;
    // 4. plain flags
    mOptions.bShowPrivMsgAtBack = options.bShowPrivMsgAtBack;
    mOptions.bQueueTransfers = options.bQueueTransfers;
    mOptions.bShowJoinLeaveInChat = options.bShowJoinLeaveInChat;
    // The date and time choice belongs to the join and leave lines; with those off, the earlier
    // choice is kept for when they come back.
    if (options.bShowJoinLeaveInChat)
        mOptions.bShowDateTime = options.bShowDateTime;
    mOptions.bBrowseFolders = options.bBrowseFolders;
    // 5. the toolbar's buttons
    if (options.bToolbarButtonsTop != mOptions.bToolbarButtonsTop) {
        // The views are laid out again just when the side really changes, and the toolbar window
        // may not exist.
        mOptions.bToolbarButtonsTop = options.bToolbarButtonsTop;
        if (mToolsWin)
            mToolsWin->SetViewsPosition();
    }
    // 6. magnetic windows
    mOptions.bMagneticWindows = options.bMagneticWindows;
    // Reads the sound preferences stored in step 3, so it must stay after that step; without that
    // preference the windows snap with sound numbers of 0.
    if (mOptions.SoundPrefs.magneticWindows)
        UWindow::EnableSnapWindows(mOptions.bMagneticWindows, kSoundSnap, kSoundUnsnap);
    else
        UWindow::EnableSnapWindows(mOptions.bMagneticWindows, 0, 0);
    // 7. the window styles: the open windows of the old style go (the news reopens in the new
    // one once those windows exist)
    if (options.nFilesWindow != mOptions.nFilesWindow) {
        // Stored before the windows are closed and the public files shown again, so that code
        // reading the option on the way finds the new style.
        mOptions.nFilesWindow = options.nFilesWindow;
        DoCloseAllFileWindows();
        DoShowPublicFiles();
    }
    if (options.nNewsWindow != mOptions.nNewsWindow) {
        mOptions.nNewsWindow = options.nNewsWindow;
        DoCloseAllNewsWindows();
    }
    // 8. what other users see of the options
    if (options.bRefusePrivateMsg != mOptions.bRefusePrivateMsg
        || options.bRefusePrivateChat != mOptions.bRefusePrivateChat
        || options.bAutomaticResponse != mOptions.bAutomaticResponse)
        changed = true;
    // The three flags are copied after the comparison above, which needs their old values.
    mOptions.bRefusePrivateMsg = options.bRefusePrivateMsg;
    mOptions.bRefusePrivateChat = options.bRefusePrivateChat;
    mOptions.bAutomaticResponse = options.bAutomaticResponse;
    // The text is looked at just while automatic response is on; turned off, the stored text waits
    // unchanged for the next time.
    if (options.bAutomaticResponse
        && !SameText(options.psAutomaticResponseText, mOptions.psAutomaticResponseText)) {
        changed = true;
        // An emptied text is replaced by the default, so the stored response is not left empty by
        // this step. Either one is cut to 127 characters.
        if (options.psAutomaticResponseText[0])
            CopyText(options.psAutomaticResponseText, mOptions.psAutomaticResponseText, 127);
        else
            CopyText(kAutoResponseDefault, mOptions.psAutomaticResponseText, 127);
    }
    // 9. tooltips and the tunnel
    mOptions.bShowTooltips = options.bShowTooltips;
    UTooltip::SetEnable(mOptions.bShowTooltips);
    mOptions.bUseHttp = options.bUseHttp;
    // 10. the colours
    if (!SameColors(options.ColorPublicChat, mOptions.ColorPublicChat)
        || !SameColors(options.ColorPrivateChat, mOptions.ColorPrivateChat))
        SetChatColor(options.ColorPublicChat, options.ColorPrivateChat);
    // These two are set at each Save, without the comparison that guards the chat colours.
    SetNewsColor(options.ColorNews);
    SetViewTextColor(options.ColorViewText);
    // 11. the server hears what changed
    if (mIsConnected && mIsAgreed && changed && mTpt) {
        // Built last, so that the user information is gathered from the values stored above. The
        // flag covers the name, the icon, the refusals and the automatic response; a change to
        // other options alone sends nothing. The list is disposed at the end of this block.
        StFieldData fields;
        GetClientUserInfo(fields);
        UTransact::SendTransaction(mTpt, kTranClientUserInfo, fields);
    }
    // 12. and the preferences are kept
    WritePrefs();
    return true;
}

// --- the first run

const Uint8* CMyApplication::GetCommunityServerAddress()
{
    // Static, so the pointer returned outlives the call; the next call fills the same buffer
    // again.
    static Uint8 address[256];
    const char* text = std::getenv("QUORVEL_COMMUNITY_SERVER");
    if (!text || !*text)
        text = kCommunityServerDefault;
    // An unset or empty variable has fallen back to the default by now. One length byte counts to
    // 255 at most, so a longer name is cut there.
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    address[0] = Uint8(n);
    std::memcpy(address + 1, text, n);
    return address;
}

// Builds four panes in the order they are added (welcome, name, icon, ready) and runs them. The
// choices stay in the views until Process returns true; then they are stored and the connection is
// started.
void CMyApplication::DoWizard()
{
    CWizard wizard;
    UWindow::SetTitle(wizard.mWindow, reinterpret_cast<const Uint8*>("\x13" "Welcome to Quorvel!"));

    auto* welcome = new CLabelView(
        wizard.mContainerView, SRect(40, 15, 300, 200),
        reinterpret_cast<const Uint8*>(
            "\x9F" "Welcome To Quorvel!\r\rAs a first-time user of Quorvel, please complete these steps to setup "
            "your options.\r\rThe options you set will be visible to others online."),
        nullptr);
    wizard.AddPane(welcome);

    // The label and the text box share one container, since AddPane takes a single view for each
    // step.
    auto* namePane = new CContainerView(wizard.mContainerView, SRect(0, 0, 340, 150));
    auto* nameLabel = new CLabelView(
        namePane, SRect(40, 15, 300, 50),
        reinterpret_cast<const Uint8*>("\x42" "Enter the name you will use to identify yourself to others online."),
        nullptr);
    nameLabel->SetVisible(true);
    CTextView* nameText = nullptr;
    CScrollerView* nameBox = MakeTextBoxView(namePane, SRect(50, 70, 290, 96), scrollOpt_StandardBox, &nameText);
    // Neither key acts in the text box, as in the new category dialog, where they are left to the
    // button.
    nameText->SetEnterKeyAction(keyAction_None, keyAction_None);
    nameText->SetText(mUserName + 1, mUserName[0]);
    // Selects the whole current name, so that typing replaces it.
    UEditText::SetSelect(nameText->mText, 0, mUserName[0]);
    nameBox->SetVisible(true);
    namePane->SetFocusView(nameBox);
    wizard.AddPane(namePane);

    auto* iconTab = new CMyOptIconTab(wizard.mContainerView);
    iconTab->SetIconID(Int16(mIconID));
    wizard.AddPane(iconTab);

    auto* ready = new CLabelView(
        wizard.mContainerView, SRect(40, 15, 300, 200),
        reinterpret_cast<const Uint8*>(
            "\x9B" "You are now ready to explore the Quorvel Universe!\r\rClicking Finish sets these options and "
            "connects you to the Quorvel community server.\r\rHappy Quorveling!"),
        nullptr);
    wizard.AddPane(ready);

    // Abandoned: name and icon are as they were, and no connection is started.
    if (!wizard.Process())
        return;
    Str255 name;
    // Read while the wizard still stands: nameText and iconTab point to views inside it.
    name[0] = Uint8(UEditText::GetText(nameText->mText, name + 1, 255));
    CleanName(name);
    CopyText(name, mUserName, sizeof(mUserName) - 1);
    if (const Int16 icon = iconTab->GetIconID())
        mIconID = Uint16(icon);
    const Uint8* server = GetCommunityServerAddress();
    DoConnect(server, server, nullptr, nullptr, false);
}

// --- the fixed windows

namespace {

// Three cases: a hidden window is shown in front; a visible one already in front is hidden when
// toggling; otherwise it comes to the front. A window that does not exist is ignored.
void ShowFixedWindow(CWindow* inWin, bool inToggle)
{
    if (!inWin)
        return;
    TWindowObj* w = inWin->mWindow;
    if (!UWindow::IsVisible(w)) {
        UWindow::SetVisible(w, windowShow_Front);
    } else if (inToggle && UWindow::GetFront(UWindow::GetLayer(w)) == w) {
        // The front is judged within the window's own layer, so a window of another layer lying
        // above does not prevent the toggle. Returning here keeps the steps below from working on
        // a window just hidden.
        UWindow::SetVisible(w, windowShow_Hide);
        return;
    } else {
        UWindow::SetVisible(w, windowShow_Front);
    }
    // A collapsed window would show little more than its title, so it is opened out before it is
    // brought back within the screen.
    if (UWindow::IsCollapsed(w))
        UWindow::Expand(w);
    inWin->SetAutoBounds(windowPos_OnScreen, 0);
}

} // namespace

// With mToggleWinVis set, repeating the command hides the window while it is in front; the two
// commands below work the same way.
void CMyApplication::DoShowChatWin()
{
    ShowFixedWindow(mChatWin, mToggleWinVis);
}

void CMyApplication::DoShowTasksWin()
{
    ShowFixedWindow(mTasksWin, mToggleWinVis);
}

void CMyApplication::DoShowConnectedUsersWin()
{
    ShowFixedWindow(mConnectedUsersWin, mToggleWinVis);
}

// --- closing windows

bool CMyApplication::DoCloseWindow(CWindow* inWin)
{
    if (!inWin)
        return false;
    // These are hidden, not destroyed: the members go on pointing to live windows, which the show
    // commands bring back.
    CWindow* const fixed[] = {mChatWin, mTasksWin, mConnectedUsersWin,
                              mCustToolsWin, mToolsWin};
    for (CWindow* w : fixed)
        if (w && w == inWin) {
            UWindow::SetVisible(inWin->mWindow, windowShow_Hide);
            return true;
        }
    // the servers window is hidden
    if (mTracker && mTracker->CloseWindow(inWin))
        return true;
    // the flat news (hidden), a private chat (left), a received message, an invitation
    if (CloseMessagesWindow(inWin))
        return true;
    // the windows of a folder, a news bundle, a viewer or a user's details are made again
    // when asked for: they go
    for (const CPtrList<CMyItemsWin>* list : {&mFileWinList, &mCategoryWinList, &mArticleTreeWinList})
        for (Uint32 i = 1; i <= list->mCount; i++)
            if (static_cast<CWindow*>(list->GetItem(i)) == inWin) {
                // The window may leave this very list as it is destroyed, so the loop must not go
                // on: return at once.
                DestroyWindow(inWin);
                return true;
            }
    for (const CPtrList<CWindow>* list : {&mViewWinList, &mUserInfoWinList})
        if (list->GetItemIndex(inWin)) {
            DestroyWindow(inWin);
            return true;
        }
    // Recognised by its type rather than looked up in a list.
    if (dynamic_cast<CMyFileInfoWin*>(inWin)) {
        DestroyWindow(inWin);
        return true;
    }
    // False tells the caller that none of the above knew the window and that it is still open.
    return false;
}

void CMyApplication::DoCloseAllFileWindows()
{
    // each window leaves the list as it goes
    while (CMyItemsWin* win = mFileWinList.GetItem(1)) {
        // The loop ends when position 1 is empty, so each round must shorten the list. If
        // destroying the window takes a count of 3 to 2, nothing more is needed; if it is still 3,
        // the entry is removed here, or the same dead window would come up again.
        const Uint32 count = mFileWinList.mCount;
        DestroyWindow(win);
        if (mFileWinList.mCount == count)
            mFileWinList.RemoveItem(Uint32(1));
    }
}

void CMyApplication::DoCloseAllNewsWindows()
{
    for (CPtrList<CMyItemsWin>* list : {&mCategoryWinList, &mArticleTreeWinList})
        while (CMyItemsWin* win = list->GetItem(1)) {
            const Uint32 count = list->mCount;
            DestroyWindow(win);
            if (list->mCount == count)
                list->RemoveItem(Uint32(1));
        }
    // The article windows take themselves off this list in their destructor; the count is checked
    // all the same, as for the lists above.
    while (CWindow* win = mNewsArticTxtWinList.GetItem(1)) {
        const Uint32 count = mNewsArticTxtWinList.mCount;
        DestroyWindow(win);
        if (mNewsArticTxtWinList.mCount == count)
            mNewsArticTxtWinList.RemoveItem(Uint32(1));
    }
}

// --- the about box

void CMyApplication::DoAbout()
{
    // The modal loop below goes on handling events, so the command can arrive again while the box
    // is open; the second call does nothing.
    if (mInAbout)
        return;
    mInAbout = true;
    // Its destructor runs on each way out of the function: it deletes the box, clears the pointer
    // and allows the next call. A wizard that was put off is posted as a message, not run here, so
    // it starts after this function has ended. Its flag is cleared first, so one request gives one
    // message.
    struct StEnd {
        CMyApplication* app;
        ~StEnd()
        {
            delete app->mAboutWin;
            app->mAboutWin = nullptr;
            app->mInAbout = false;
            if (app->mWizardAfterAbout) {
                app->mWizardAfterAbout = false;
                UApplication::PostMessage(kMsgShowWizard, nullptr, 0, kWizardPriority);
            }
        }
    } end{this};

    // A box that is already up may have hits waiting; they are read until none is left, so that an
    // old click does not dismiss it at once.
    if (mAboutWin) {
        while (mAboutWin->GetHitID()) {
        }
    } else {
        mAboutWin = MakeClickPicWin(SRect(0, 0, 216, 333), kAboutPicture, kVersionText);
    }
    mAboutWin->SetAutoBounds(windowPos_Center, 0);
    UWindow::SetVisible(mAboutWin->mWindow, windowShow_Front);
    // Control stays here until the box is dismissed; the end object then deletes it.
    mAboutWin->ProcessModal();
}

// --- the custom toolbar

void CMyApplication::DoCustToolbarAction(Uint32 inAction)
{
    // the actions are the commands of the same names: each runs as its shortcut does
    struct SAction {
        Uint32 action;
        Uint32 command;
    };
    static const SAction kActions[] = {
        {1, kCmdOptions},   {2, kCmdConnect},   {4, kCmdShowNews},  {5, kCmdPostNews},
        {6, kCmdShowChat},  {7, kCmdShowFiles}, {8, kCmdShowUsers}, {9, kCmdShowTasks},
        {10, kCmdQuit},     {11, kCmdAbout},    {12, kCmdNewUser},  {13, kCmdOpenUser},
        {15, kCmdShowServers}, {666, kCmdSecret},
    };
    // The switch runs first and its cases return; other actions are looked up in the table. Action
    // 7, for example, matches no case, finds kCmdShowFiles in the table and goes to KeyCommand.
    switch (inAction) {
        case 1:
            DoOptions();
            return;
        case 2:
            DoShowConnect(nullptr, nullptr, nullptr, false);
            return;
        // Has no row in the table. A transport alone is enough, so this also works before the
        // application counts as connected.
        case 3:
            if (mIsConnected || mTpt)
                KillTasksAndDisconnect();
            return;
        case 6:
            DoShowChatWin();
            return;
        case 8:
            DoShowConnectedUsersWin();
            return;
        case 9:
            DoShowTasksWin();
            return;
        case 10:
            UserQuit();
            return;
        case 11:
            DoAbout();
            return;
    }
    for (const SAction& a : kActions)
        if (a.action == inAction) {
            SKeyMsgData none;
            // No key was pressed, so the command gets a message without key or modifiers. An
            // action found in neither place ends the function with nothing done.
            std::memset(&none, 0, sizeof(none));
            KeyCommand(a.command, none);
            return;
        }
}

// --- posting to the flat news

CMyOldPostNewsTask::CMyOldPostNewsTask(const void* inData, Uint32 inDataSize)
    : CMyTransactTask(reinterpret_cast<const Uint8*>("\x12" "Posting message..."))
{
    // Nothing to post: the task is finished from the start and no request goes out.
    if (!inData || !inDataSize) {
        Finish();
        return;
    }
    UFieldData::AddField(mFieldData, kFieldText, inData, inDataSize);
    SendRequest(kTranOldPostNews);
    // Two steps in all: the request sent, then the reply received.
    SetProgress(1, 2);
}

void CMyOldPostNewsTask::Process()
{
    // Process may be called again after the end; a finished task must not look for a reply.
    if (mIsFinished)
        return;
    Uint32 error;
    // No reply yet: the task stays as it is and tries again at the next call.
    if (!ReceiveReply(error))
        return;
    // The task ends whether or not the server refused the post; a refusal is left to the
    // application, with the reply's fields.
    gApp->CheckServerError(error, mFieldData);
    SetProgress(2, 2);
    Finish();
}
