// Message and command dispatch: the client's messages, the dismiss of the image-error window, the drop on a chat's users, privileges.
#include "AppFixture.h"

#include "CDecompressGif.h"
#include "CMsgWin.h"
#include "QuorvelCommands.h"
#include "QuorvelMessages.h"
#include "UApplication.h"
#include "UWindow(W).h"
#include "Win32(W).h"

#include <cstring>

namespace {

class Dispatch : public CMyAppTest {};

// --- queued messages

struct SMessageRow {
    Uint32 msg;
    // The raw bytes of the message; for the text messages a length byte comes first.
    std::string data;
    std::string box;        // the message the box shows
};

TEST_F(Dispatch, EachMessageShowsItsBox)
{
    // In the last row the length byte claims 64 characters but only five follow, so the text ends
    // with the data and nothing beyond it is read.
    const SMessageRow rows[] = {
        {kMsgServerMessage, P("Welcome aboard"), "Welcome aboard"},
        {kMsgAdminMessage, P("Restart at noon"), "Restart at noon"},
        {kMsgConnectionLost, "", "The connection to the server was lost."},
        {kMsgTransferFailed, "", "A file transfer stopped because its connection to the server failed. "
                                 "A partial download can be resumed later."},
        {kMsgBadVersion, "", "This server uses a version of the protocol that this client does not support."},
        // a length byte that claims more than the message carries is believed only that far
        {kMsgServerMessage, std::string("\x40" "short", 6), "short"},
    };
    for (const SMessageRow& row : rows) {
        SCOPED_TRACE(row.msg);
        // Cleared for each row, so the count of one belongs to this message alone.
        ShownBoxes().clear();
        mApp->HandleMessage(nullptr, row.msg, row.data.data(), Uint32(row.data.size()));
        ASSERT_EQ(ShownBoxes().size(), 1u);
        EXPECT_EQ(ShownBoxes()[0], row.box);
    }
    // a text message without its text shows nothing
    ShownBoxes().clear();
    mApp->HandleMessage(nullptr, kMsgServerMessage, nullptr, 0);
    // One byte of data, the literal's terminating zero, which reads as a text of length zero. The
    // call before it has no data at all.
    mApp->HandleMessage(nullptr, kMsgAdminMessage, "", 1);
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(Dispatch, TheServersDisconnectEndsTheConnectionBeforeItsBox)
{
    ASSERT_TRUE(LogIn());
    // Starts as true, so the test also fails if no box appears and the hook never runs.
    bool connectedDuringBox = true;
    WhileBoxShown() = [&] { connectedDuringBox = mApp->mTpt != nullptr; };
    const std::string text = P("Closing for the night");
    mApp->HandleMessage(nullptr, kMsgServerDisconnect, text.data(), Uint32(text.size()));
    EXPECT_FALSE(connectedDuringBox);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0], "The server has disconnected you:\r\rClosing for the night");
}

TEST_F(Dispatch, ADisagreementDisconnectsSilently)
{
    ASSERT_TRUE(LogIn());
    mApp->HandleMessage(nullptr, kMsgDisagreed, nullptr, 0);
    EXPECT_EQ(mApp->mTpt, nullptr);
    EXPECT_TRUE(ShownBoxes().empty());
}

// --- the image-error window

std::vector<CMsgWin*> MsgWins()
{
    // The list counts from 1, and the cast yields null for windows of other types, which are
    // skipped. It is rebuilt on every call, so the tests always see the current state.
    std::vector<CMsgWin*> found;
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        if (auto* win = dynamic_cast<CMsgWin*>(gWindowList.GetItem(i)))
            found.push_back(win);
    return found;
}

TEST_F(Dispatch, TheImageErrorWindowsOkClosesIt)
{
    // The signature reads GIT, not GIF, so decoding fails at the header. The failure both throws
    // and leaves a message window open.
    const std::string broken = "GIT89a" + std::string(20, '\0');
    CDecompressGif decoder(Uint32(broken.size()), false);
    EXPECT_THROW(decoder.Decompress(broken.data(), Uint32(broken.size())), CErrorMessage);
    ASSERT_EQ(MsgWins().size(), 1u);
    // Taken while the window exists: after the click its object is gone, and the handle is all
    // that is left to check.
    HWND hwnd = _WindowToHandle(MsgWins()[0]->mWindow);
    RunLoopFor(300);    // longer than a button's flash
    ASSERT_EQ(MsgWins().size(), 1u);
    // the OK button sits at the bottom centre of the 270 x 120 window
    ::SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(135, 102));
    ::SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(135, 102));
    // The click does not close the window at once; that happens while the event loop runs.
    EXPECT_TRUE(RunLoopUntil([] { return MsgWins().empty(); }));
    EXPECT_FALSE(::IsWindow(hwnd));
}

// --- a user dropped on a private chat's users

SHitMsgData DropHit(Uint32 inUser, Uint32 inChat, Uint16 inDataSize = 8)
{
    // A drop carries two 4-byte ids, the user at offset 0 and the chat at 4. The size is a
    // separate argument so that a test can claim fewer bytes than were written.
    SHitMsgData hit;
    std::memset(&hit, 0, sizeof(hit));
    hit.id = kCmdChatUserList;
    hit.type = hitType_Drop;
    std::memcpy(hit.data, &inUser, 4);
    std::memcpy(hit.data + 4, &inChat, 4);
    hit.dataSize = inDataSize;
    return hit;
}

TEST_F(Dispatch, ADroppedUserIsInvitedWithBothIdsAsFieldIntegers)
{
    ASSERT_TRUE(LogIn());
    // Waits for what the client sends around its login, so that a late arrival is not counted as
    // an invitation.
    ASSERT_TRUE(AwaitReceived(Server(), 3));    // 107, 304 and 300
    const size_t before = Server().GetReceivedCount();

    // Six bytes cover the user but only half of the chat id.
    mApp->WindowHit(nullptr, DropHit(5, 7, 6));     // too short to hold both: dropped
    mApp->mIsAgreed = false;
    mApp->WindowHit(nullptr, DropHit(5, 7));        // not agreed: nothing
    mApp->mIsAgreed = true;
    mApp->WindowHit(nullptr, DropHit(5, 7));
    ASSERT_TRUE(AwaitReceived(Server(), before + 1));
    const SFakeTransaction invite = Server().GetReceived().back();
    // Just one more after three drops, so the short one and the one before the agreement sent
    // nothing.
    EXPECT_EQ(Server().GetReceivedCount(), before + 1);
    EXPECT_EQ(invite.type, kTranInviteToChat);
    // The ids arrive as 4-byte values in memory but leave as 2-byte fields with the high byte
    // first, so 5 becomes 00 05.
    EXPECT_EQ(FakeFieldData(invite.fields, kFieldUserID), std::string("\x00\x05", 2));
    EXPECT_EQ(FakeFieldData(invite.fields, kFieldChatID), std::string("\x00\x07", 2));
}

TEST_F(Dispatch, ADropWhileNotConnectedSendsNothing)
{
    mApp->WindowHit(nullptr, DropHit(5, 7));
    EXPECT_EQ(mApp->mTpt, nullptr);
}

// --- privileges: bit 0x80 >> (n mod 8) of byte n / 8

TEST_F(Dispatch, APrivilegeIsItsBitCountedFromTheTop)
{
    // Byte 1 is 0x01, its lowest bit, which is privilege 8 + 7 = 15. Byte 2 is 0x40, the second
    // bit from the top, so 16 + 1 = 17. The eight bytes hold 0 to 63, and 64 must be denied rather
    // than read from beyond them.
    const Uint8 bits[8] = {0x80, 0x01, 0x40, 0, 0x80, 0, 0, 0x01};
    std::memcpy(mApp->mMyAccess.bits, bits, 8);
    struct SRow {
        Uint32 priv;
        bool held;
    };
    const SRow rows[] = {{0, true}, {1, false}, {15, true}, {17, true}, {32, true}, {33, false}, {63, true},
                         {64, false}};
    // The general, folder and bundle checks must agree on every row, since each reads the same
    // access bits.
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.priv);
        EXPECT_EQ(mApp->HasGeneralPriv(row.priv), row.held);
        EXPECT_EQ(mApp->HasFolderPriv(row.priv), row.held);
        EXPECT_EQ(mApp->HasBundlePriv(row.priv), row.held);
    }
}

TEST_F(Dispatch, AStandardMessageShowsTextOnlyWhenThereIsOne)
{
    StFieldData fields;
    // Without a text field the title alone is not enough to bring up a box.
    mApp->ShowStandardMessage(fields, PS(P("Title")), true);
    EXPECT_TRUE(ShownBoxes().empty());
    UFieldData::AddCString(fields, kFieldText, "Hello");
    mApp->ShowStandardMessage(fields, PS(P("Title")), false);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0], "Hello");
}

}  // namespace
