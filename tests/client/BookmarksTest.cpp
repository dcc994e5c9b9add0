// Bookmark files: saved byte for byte, damaged ones refused or cut, opened as documents, saved from the connect window.
#include "AppFixture.h"

#include "RaisedBy.h"

#include "CMyLoginWin.h"
#include "CTextView.h"
#include "CWindow.h"
#include "UApplication.h"
#include "UFileSys.h"

#include <cstring>
#include <filesystem>

namespace {

// Big-endian pair, high byte first: 0x0103 gives the bytes 01 03. The cast to char keeps the low
// eight bits, and the braced list builds exactly two characters, so a zero byte stays in the
// string instead of ending it.
std::string BE16(Uint16 inValue)
{
    return {char(inValue >> 8), char(inValue)};
}

// A bookmark built from the layout by hand: magic, version, 128 zeros, then each text's
// u16 length and its room padded with zeros.
std::string Bookmark(const std::string& inAddress, const std::string& inLogin, const std::string& inPassword)
{
    // Magic, version and zeros take 4 + 2 + 128 = 134 bytes. The explicit count is needed because
    // a literal would stop at its first zero.
    std::string bytes = "QRsc" + BE16(1) + std::string(128, '\0');
    // Each text must fit its room: a login or password over 32 bytes, or an address over 256,
    // would wrap the unsigned subtraction into a huge padding count. Note the order too: the file
    // holds login, password, address, while the parameters begin with the address.
    bytes += BE16(Uint16(inLogin.size())) + inLogin + std::string(32 - inLogin.size(), '\0');
    bytes += BE16(Uint16(inPassword.size())) + inPassword + std::string(32 - inPassword.size(), '\0');
    bytes += BE16(Uint16(inAddress.size())) + inAddress + std::string(256 - inAddress.size(), '\0');
    return bytes;
}

// Makes a new reference on each call. The tests put it straight into a StFileSysRef, which owns it
// from then on.
TFileSysRefObj* RefTo(const std::string& inPath)
{
    return UFileSys::_FSNewRefFromWinPath(inPath.data(), Uint32(inPath.size()));
}

// Reads a Pascal string: byte 0 is the length and the characters follow, so "\x01?" comes back as
// "?".
std::string Text(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

class Bookmarks : public CMyAppTest {
protected:
    std::string Path() const { return LocalFolderPath() + "Test Server.qbm"; }
};

// --- writing

struct SSaved {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores
    // and must differ from row to row.
    const char* name;
    std::string address, login, password;
    std::string expected;
};

class SavedBookmarks : public Bookmarks, public testing::WithParamInterface<SSaved> {};

TEST_P(SavedBookmarks, HoldTheirBytes)
{
    const SSaved& row = GetParam();
    StFileSysRef file(RefTo(Path()));
    // The older file is 27 bytes long, so both the size and the content show whether the save
    // replaced it.
    WriteFileBytes(Path(), "an older bookmark, replaced");
    CMyApplication::SaveServerFile(file, PS(P(row.address)), PS(P(row.login)), PS(P(row.password)));
    const std::string written = ReadFileBytes(Path());
    // 134 bytes of head, then 2 + 32 for the login, 2 + 32 for the password and 2 + 256 for the
    // address make 460, whatever the texts hold. Checking this first keeps a wrong length from
    // showing up as a long byte dump.
    ASSERT_EQ(written.size(), 460u);
    EXPECT_EQ(written, row.expected);
}

// The "long" row pins the cut on saving: a login of 40 and a password of 33 both end at 32, with
// 32 as the stored length. An address of 255, the most a Pascal string can carry, is kept whole.
const SSaved kSaved[] = {
    {"plain", "127.0.0.1:5500", "guest", "secret", Bookmark("127.0.0.1:5500", "guest", "secret")},
    {"long", std::string(255, 'a'), std::string(40, 'l'), std::string(33, 'p'),
     Bookmark(std::string(255, 'a'), std::string(32, 'l'), std::string(32, 'p'))},
    {"empty", "", "", "", Bookmark("", "", "")},
};

INSTANTIATE_TEST_SUITE_P(Rows, SavedBookmarks, testing::ValuesIn(kSaved),
                         [](const testing::TestParamInfo<SSaved>& inInfo) { return inInfo.param.name; });

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of SSaved.
// Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const SSaved& inRow, std::ostream* outStream)
{
    *outStream << inRow.name;
}

TEST_F(Bookmarks, AFailedSaveKeepsTheBookmarkBefore)
{
    const std::string before = Bookmark("old.example.org", "ann", "pw");
    WriteFileBytes(Path(), before);
    // The save has to fail before it touches the bookmark itself. A directory at this name makes
    // it fail, so the test depends on the save using the ".new" name beside its target.
    std::filesystem::create_directory(Path() + ".new");     // nothing can be made there
    StFileSysRef file(RefTo(Path()));
    // Any error will do here. What counts is that the failure reaches the caller and that the old
    // bytes are still there afterwards.
    EXPECT_NE(RaisedBy([&] { CMyApplication::SaveServerFile(file, PS(P("new.example.org")), nullptr, nullptr); }),
              kNothingRaised);
    EXPECT_EQ(ReadFileBytes(Path()), before);
}

// --- reading, damaged files among them

struct SRead {
    const char* name;
    std::string bytes;
    SErrorCode raised;
    std::string address, login, password;    // "?" where the output is left as it was
};

// Fills all three rooms with letters and then overwrites only the length fields, so the number of
// letters read back shows how a length was understood.
std::string WithLengths(Uint16 inAddress, Uint16 inLogin, Uint16 inPassword)
{
    std::string bytes = Bookmark(std::string(256, 'a'), std::string(32, 'l'), std::string(32, 'p'));
    // The login length follows the 134-byte head. The password length comes 2 + 32 bytes later at
    // 168, and the address length another 34 later at 202. These offsets must move with the layout
    // in Bookmark.
    bytes.replace(134, 2, BE16(inLogin));
    bytes.replace(168, 2, BE16(inPassword));
    bytes.replace(202, 2, BE16(inAddress));
    return bytes;
}

class ReadBookmarks : public Bookmarks, public testing::WithParamInterface<SRead> {};

TEST_P(ReadBookmarks, GiveTheirTextsOrAnError)
{
    const SRead& row = GetParam();
    WriteFileBytes(Path(), row.bytes);
    StFileSysRef file(RefTo(Path()));
    // Each output starts as the one-character string "?", so a read that leaves it alone can be
    // told from one that stores an empty text.
    Str255 address = "\x01?", login = "\x01?", password = "\x01?";
    EXPECT_EQ(RaisedBy([&] { CMyApplication::ReadServerFile(file, address, login, password); }), row.raised);
    EXPECT_EQ(Text(address), row.address);
    EXPECT_EQ(Text(login), row.login);
    EXPECT_EQ(Text(password), row.password);
    // The reference is still alive at this point, so the read call itself must have closed the
    // file. Windows normally refuses to remove a file that is held open.
    EXPECT_TRUE(std::filesystem::remove(Path())) << "the file is closed again";
}

// Reading gives back at most 31 bytes of login and password, though 32 are stored. Only the low
// length byte counts: 0x01FF reads as 255 and is capped at 31, while 0x0100 reads as 0 and gives
// an empty text. The version is looked at before the full size: six bytes with version 2 raise
// nothing and leave the outputs alone, but five bytes are a bad size.
const SRead kRead[] = {
    {"plain", Bookmark("example.org:5600", "ann", "pw"), kNothingRaised, "example.org:5600", "ann", "pw"},
    {"login_of_32", Bookmark("h", std::string(32, 'l'), std::string(32, 'p')), kNothingRaised, "h",
     std::string(31, 'l'), std::string(31, 'p')},
    {"length_bytes_255", WithLengths(0x00FF, 0x01FF, 0xFFFF), kNothingRaised, std::string(255, 'a'),
     std::string(31, 'l'), std::string(31, 'p')},
    {"only_the_low_byte_counts", WithLengths(0x0103, 0x0100, 0x0202), kNothingRaised, "aaa", "", "pp"},
    {"459_bytes", Bookmark("h", "l", "p").substr(0, 459), kErrBadSize, "?", "?", "?"},
    {"5_bytes", "QRsc" + BE16(1).substr(0, 1), kErrBadSize, "?", "?", "?"},
    {"empty", "", kErrBadSize, "?", "?", "?"},
    {"bad_magic", "QRsd" + Bookmark("h", "l", "p").substr(4), kErrBadFormat, "?", "?", "?"},
    {"version_2", "QRsc" + BE16(2) + Bookmark("h", "l", "p").substr(6), kNothingRaised, "?", "?", "?"},
    {"version_2_short", "QRsc" + BE16(2), kNothingRaised, "?", "?", "?"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ReadBookmarks, testing::ValuesIn(kRead),
                         [](const testing::TestParamInfo<SRead>& inInfo) { return inInfo.param.name; });

// Same purpose as the printer for SSaved, and it matters more here, where a row carries a whole
// damaged file.
void PrintTo(const SRead& inRow, std::ostream* outStream)
{
    *outStream << inRow.name;
}

// --- as a document

TEST_F(Bookmarks, OpeningOneConnectsWithItsLoginUnderItsName)
{
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(Server(), login);
    // The port is known only at run time, so the bookmark is built here and not kept in a table.
    WriteFileBytes(Path(), Bookmark("127.0.0.1:" + std::to_string(Server().GetPort()), "ab", "pw"));
    StFileSysRef file(RefTo(Path()));
    mApp->OpenDocument(file);
    // Opening the document only starts the connection. The loop has to run until login and
    // agreement are both through, or the checks below would look at a half-made session.
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mIsConnected && mApp->mIsAgreed; }));
    EXPECT_TRUE(ShownBoxes().empty());
    // The server is named after the file, extension included, and not after the address inside it.
    EXPECT_EQ(Text(mApp->mServerName), "Test Server.qbm");
    const std::vector<SFakeTransaction> received = Server().GetReceived();
    ASSERT_FALSE(received.empty());
    // The login must be the first thing the server receives, with the bookmark's login in field
    // 105 and its password in 106, each in the form FakeComplement builds.
    EXPECT_EQ(received[0].type, 107);
    EXPECT_EQ(FakeFieldData(received[0].fields, 105), FakeComplement("ab"));
    EXPECT_EQ(FakeFieldData(received[0].fields, 106), FakeComplement("pw"));
}

// --- saved from the connect window

struct SConnectWinStep {
    std::string address;        // empty: the box is emptied
    std::string login, password;
    // The id handed to the window as the pressed button.
    Uint32 hit;
    std::string chosenFile;     // the save dialog's answer; empty cancels it
};

// Fills the open connect window and presses the next button.
void PressInConnectWindow(void* inContext, void*, Uint32, const void*, Uint32)
{
    // The context is the test's own vector, shared by every posted press. A press that finds it
    // empty does nothing, so extra messages do no harm.
    auto& steps = *static_cast<std::vector<SConnectWinStep>*>(inContext);
    if (steps.empty())
        return;
    // Copied and taken off the list before the hit, because the erase destroys the front element
    // and a hit can open a box from which the next press is posted.
    const SConnectWinStep step = steps.front();
    steps.erase(steps.begin());
    // Set before the hit, since the hit is what opens the save dialog that reads this answer.
    FileDialogAnswer() = step.chosenFile;
    for (Uint32 i = 1; i <= gWindowList.mCount; i++) {
        if (auto* win = dynamic_cast<CMyLoginWin*>(gWindowList.GetItem(i))) {
            win->SetInfo(PS(P(step.address)), PS(P(step.login)), PS(P(step.password)));
            // Clears the address box directly, so that an address left by the step before cannot
            // remain in it.
            if (step.address.empty())
                win->mViews.addressText->SetText(nullptr, 0);
            SHitMsgData hit;
            // Only the id matters to these presses; zeroing gives the other members a defined
            // value.
            std::memset(&hit, 0, sizeof(hit));
            hit.id = step.hit;
            win->Hit(hit);
        }
    }
}

TEST_F(Bookmarks, SaveInTheConnectWindowWritesOneAndTheWindowStays)
{
    const std::string chosen = LocalFolderPath() + "mine.qbm";
    // One save with a chosen file, one save whose dialog is cancelled, then Cancel to close the
    // window. Without the last step nothing would end the connect window's loop.
    std::vector<SConnectWinStep> steps = {
        {"10.0.0.7:5600", std::string(32, 'L'), "secret", kLoginSaveHit, chosen},
        {"", "", "", kLoginSaveHit, ""},
        {"", "", "", kLoginCancelHit, ""},
    };
    // each press after the application took the one before: the next comes from the dialog
    UApplication::PostMessage(1, nullptr, 0, 0, PressInConnectWindow, &steps);
    WhileBoxShown() = [&] { UApplication::PostMessage(1, nullptr, 0, 0, PressInConnectWindow, &steps); };
    // Runs the window until the Cancel step closes it, so the checks below see the finished state.
    mApp->DoShowConnect(nullptr, nullptr, nullptr, false);

    EXPECT_TRUE(steps.empty()) << "every press found the window";
    // Two dialogs for three presses: both saves ask for a file, Cancel does not.
    ASSERT_EQ(FileDialogsSeen().size(), 2u);
    const SFileDialogSeen& first = FileDialogsSeen()[0];
    EXPECT_EQ(first.kind, Uint32(modalDialog_SaveFile));
    EXPECT_EQ(first.prompt, "Save Bookmark As:");
    // A colon is not allowed in a Windows file name, so the one before the port becomes a dash.
    EXPECT_EQ(first.proposed, "10.0.0.7-5600.qbm") << "the address made a valid name";
    EXPECT_EQ(ReadFileBytes(chosen), Bookmark("10.0.0.7:5600", std::string(32, 'L'), "secret"));
    EXPECT_EQ(FileDialogsSeen()[1].proposed, "Untitled.qbm");
    // The directory holds just the chosen file, which also shows that no temporary file stays
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(LocalFolderPath()), {}), 1)
        << "a cancelled dialog writes nothing";
    EXPECT_EQ(mApp->mTpt, nullptr) << "saving connects nowhere";
}

}  // namespace
