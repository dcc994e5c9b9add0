// Starting programs with a document, activating them, and file-type registration.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include "SystemTestUtil.h"
#include "UExternalApp.h"
#include "UExternalApp(W).h"
#include "UFileSys.h"

#include <cstring>
#include <string>

namespace {

// --- the command line

struct SLineCase {
    const char* name;
    std::string path;
    std::string doc;
    const char* expected;    // null: refused
};

// Prints the name alone, which keeps the texts of 4096 characters out of the test output.
void PrintTo(const SLineCase& inCase, std::ostream* outStream)
{
    *outStream << inCase.name;
}

class CommandLine : public testing::TestWithParam<SLineCase> {};

TEST_P(CommandLine, QuotesThePathAndTheDocument)
{
    const SLineCase& c = GetParam();
    // Larger than any line these cases could give, so a refusal comes from the texts and not from
    // lack of room.
    char line[10000];
    Uint32 size = _BuildCommandLine(c.path.data(), Uint32(c.path.size()), c.doc.data(), Uint32(c.doc.size()),
                                    line, sizeof(line));
    // A size of 0 means refused. The content of the buffer is then not looked at.
    if (!c.expected) {
        EXPECT_EQ(size, 0u);
        return;
    }
    // The returned size leaves out the closing zero, which the comparison below still needs in the
    // buffer.
    ASSERT_EQ(size, std::strlen(c.expected));
    EXPECT_STREQ(line, c.expected);
}

// A path with %1 is a template: the document takes that place, quoted only if the template has
// quotes there, and " -rest" after it falls away. Without a document the %1 stays. Otherwise path
// and document each get quotes. A quote inside a document is refused, since it would end the
// quoted text and turn the remainder into further arguments.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLine, testing::Values(
    SLineCase{"PathWithBlanks", "C:\\Program Files\\x.exe", "a b.txt", "\"C:\\Program Files\\x.exe\" \"a b.txt\""},
    SLineCase{"NoDocument", "C:\\Program Files\\x.exe", "", "\"C:\\Program Files\\x.exe\""},
    SLineCase{"QuotedTemplate", "\"C:\\x.exe\" \"%1\"", "d.txt", "\"C:\\x.exe\" \"d.txt\""},
    SLineCase{"PlainTemplate", "C:\\x.exe %1 -rest", "d.txt", "C:\\x.exe d.txt"},
    SLineCase{"TemplateWithoutDocument", "C:\\x.exe %1", "", "C:\\x.exe %1"},
    SLineCase{"QuoteInDocument", "C:\\x.exe", "a\" -evil \"b", nullptr},
    SLineCase{"QuoteInTemplateDocument", "C:\\x.exe \"%1\"", "a\"b", nullptr},
    SLineCase{"QuoteInPath", "C:\\x\".exe", "d", nullptr},
    SLineCase{"EmptyPath", "", "d", nullptr},
    SLineCase{"PathTooLong", std::string(4096, 'p'), "d", nullptr},
    SLineCase{"DocumentTooLong", "C:\\x.exe", std::string(4096, 'd'), nullptr}),
    [](const testing::TestParamInfo<SLineCase>& info) { return std::string(info.param.name); });

// 4095 characters is the most either text may have, one less than the refused cases above. The 5
// added are two pairs of quotes and the blank between them: 4095 + 4095 + 5 = 8195.
TEST(CommandLineSize, TheLongestTextsFit)
{
    std::string path(4095, 'p'), doc(4095, 'd');
    char line[2 * 4096 + 8];
    EXPECT_EQ(_BuildCommandLine(path.data(), 4095, doc.data(), 4095, line, sizeof(line)), 4095u + 4095u + 5u);
}

// --- starting programs

// A folder with blanks beside a program named after the folder's first word: an unquoted
// command line would start that program instead.
class BlankFolder : public testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ::GetTempPathA(sizeof(temp), temp);
        // GetTempPath ends its result with a backslash, so the unique name follows directly.
        mBase = std::string(temp) + UniqueName("extapp") + "\\";
        mFolder = mBase + "my tools\\";
        ::CreateDirectoryA(mBase.c_str(), nullptr);
        ::CreateDirectoryA(mFolder.c_str(), nullptr);
        mProgram = mFolder + "urlrecorder.exe";
        ASSERT_TRUE(::CopyFileA(RecorderPath().c_str(), mProgram.c_str(), FALSE));
        // Both programs are copies of the recorder, so if the wrong one were started it would
        // report its own path and the comparison would fail.
        ASSERT_TRUE(::CopyFileA(RecorderPath().c_str(), (mBase + "my.exe").c_str(), FALSE));
    }
    void TearDown() override
    {
        ::DeleteFileA(mProgram.c_str());
        ::DeleteFileA((mBase + "my.exe").c_str());
        ::RemoveDirectoryA(mFolder.c_str());
        ::RemoveDirectoryA(mBase.c_str());
    }

    std::string mBase, mFolder, mProgram;
};

TEST_F(BlankFolder, NewStartsTheQuotedProgram)
{
    RecorderOutput output;
    const char doc[] = "some file.txt";
    TExternalAppObj* app = UExternalApp::New(mProgram.data(), Uint32(mProgram.size()), doc, sizeof(doc) - 1);
    ASSERT_NE(app, nullptr);
    // The recorder writes the path it runs from, a tab and its whole command line, so one
    // comparison covers both the program chosen and the quoting.
    EXPECT_EQ(output.WaitForLines(1), mProgram + "\t\"" + mProgram + "\" \"some file.txt\"\n");
    UExternalApp::Dispose(app);
}

TEST_F(BlankFolder, LaunchApplicationTakesTheReferencesPath)
{
    RecorderOutput output;
    TFileSysRefObj* ref = UFileSys::_FSNewRefFromWinPath(mProgram.data(), Uint32(mProgram.size()));
    TExternalAppObj* app = UExternalApp::LaunchApplication(ref, "doc", 3);
    // The reference stays the caller's and is disposed of right after the launch; the started
    // application is used without it.
    UFileSys::Dispose(ref);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(output.WaitForLines(1), mProgram + "\t\"" + mProgram + "\" \"doc\"\n");
    UExternalApp::Dispose(app);
}

// Covers a null path, a quote in the document, a program that does not exist and null objects.
// Each start gives null, and disposing of null must do no harm.
TEST(ExternalApp, RefusalsStartNothing)
{
    const std::string recorder = RecorderPath();
    EXPECT_EQ(UExternalApp::New(nullptr, 0, "d", 1), nullptr);
    EXPECT_EQ(UExternalApp::New(recorder.data(), Uint32(recorder.size()), "a\"b", 3), nullptr);
    const char missing[] = "C:\\no such folder\\none.exe";
    EXPECT_EQ(UExternalApp::New(missing, sizeof(missing) - 1, nullptr, 0), nullptr);
    EXPECT_EQ(UExternalApp::LaunchApplication(nullptr, nullptr, 0), nullptr);
    EXPECT_FALSE(UExternalApp::TryToActivate(nullptr));
    UExternalApp::Dispose(nullptr);
}

TEST(ExternalApp, TryToActivateFindsTheProgramsWindow)
{
    RecorderOutput output("window");
    const std::string recorder = RecorderPath();
    TExternalAppObj* app = UExternalApp::New(recorder.data(), Uint32(recorder.size()), nullptr, 0);
    ASSERT_NE(app, nullptr);
    // The window belongs to another process and appears some time after the start, so the
    // recorder's first line is awaited before looking for it.
    output.WaitForLines(1);
    EXPECT_TRUE(UExternalApp::TryToActivate(app));
    // Posted rather than sent, so the test does not wait for the other process to handle it.
    if (HWND window = ::FindWindowA("QuorvelRecorderWindow", nullptr))
        ::PostMessageA(window, WM_CLOSE, 0, 0);
    UExternalApp::Dispose(app);
}

// --- file types

class FileTypeRegistration : public testing::Test {
protected:
    // Cleaned before the test as well, so that an entry left by an interrupted run cannot pass for
    // one written here.
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    void Clean()
    {
        DeleteRegTree("HKCR", "." + mExt);
        DeleteRegTree("HKCR", mExt + "File");
        DeleteRegTree("HKCR", mExt + "Other");
    }

    std::string mExt = UniqueName("qvt");
    // Built from mExt, so it must be declared after it: members are initialised in the order of
    // their declaration.
    PString mName{mExt.c_str()};
};

TEST_F(FileTypeRegistration, WritesTheKeysAndRecognisesThem)
{
    EXPECT_FALSE(UExternalApp::IsRegisteredAssociation(mName));
    ASSERT_TRUE(UExternalApp::RegisterAssociation(mName, PString("Quorvel Bookmark")));
    EXPECT_TRUE(UExternalApp::IsRegisteredAssociation(mName));

    std::string text;
    ASSERT_TRUE(ReadRegText("HKCR", "." + mExt, nullptr, text));
    // The extension names a type, and the type holds the description, icon and open command, so
    // the later lookups start from this name.
    EXPECT_EQ(text, mExt + "File");
    ASSERT_TRUE(ReadRegText("HKCR", mExt + "File", nullptr, text));
    EXPECT_EQ(text, "Quorvel Bookmark");
    ASSERT_TRUE(ReadRegText("HKCR", mExt + "File\\DefaultIcon", nullptr, text));
    EXPECT_EQ(text, ProgramPath() + ",0");
    ASSERT_TRUE(ReadRegText("HKCR", mExt + "File\\shell\\open\\command", nullptr, text));
    EXPECT_EQ(text, "\"" + ProgramPath() + "\" %l");

    // Registering again without a description keeps the one set before.
    const PString empty("");
    // Both ways of giving no description are tried, empty text and null. The casts give the two
    // list elements one type, which the loop over a braced list needs.
    for (const Uint8* desc : {static_cast<const Uint8*>(empty), static_cast<const Uint8*>(nullptr)}) {
        ASSERT_TRUE(UExternalApp::RegisterAssociation(mName, desc));
        ASSERT_TRUE(ReadRegText("HKCR", mExt + "File", nullptr, text));
        EXPECT_EQ(text, "Quorvel Bookmark");
    }
}

TEST_F(FileTypeRegistration, FollowsTheTypeNameAndComparesTheCommand)
{
    const std::string type = mExt + "File";
    const std::string command = "\"" + ProgramPath() + "\" %l";
    // The command must match in its quotes and letter case; only the closing zero may be missing.
    // The type may have any name, as the last case shows, because the check follows what the
    // extension's key says.
    struct SCase {
        const char* what;
        std::string typeName;
        std::string command;
        bool withZero;
        bool registered;
    } cases[] = {
        {"written without the zero", type, command, false, true},
        {"unquoted", type, ProgramPath() + " %l", true, false},
        {"another program", type, "\"C:\\other.exe\" %l", true, false},
        {"program in other letter case", type, "\"" + Uppercase(ProgramPath()) + "\" %l", true, false},
        {"a type name of another's making", mExt + "Other", command, true, true},
    };
    for (const SCase& c : cases) {
        // Without this a type key from the case before would remain and could answer for the
        // current one.
        Clean();
        // Only the type name and the command are written. The cases expected to be registered thus
        // also show that the check does without description and icon.
        WriteRegText("HKCR", "." + mExt, nullptr, c.typeName);
        WriteRegText("HKCR", c.typeName + "\\shell\\open\\command", nullptr, c.command, c.withZero);
        EXPECT_EQ(UExternalApp::IsRegisteredAssociation(mName), c.registered) << c.what;
    }
}

} // namespace
