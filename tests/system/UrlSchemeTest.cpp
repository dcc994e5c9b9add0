// The URL scheme's registration, the browser's handler list, and URLs opened from texts through the shell.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include "FakeDispatch.h"
#include "SystemTestUtil.h"
#include "UOleAutomation.h"
#include "UTransport.h"
#include "UUrlScheme.h"
#include "UUrlScheme(W).h"

#include <cstring>
#include <string>

namespace {

// Tests URL handling from the rule for what may be opened, through the search for a URL around a
// position in a text and the registry entries for a scheme, to a launch by the shell. The
// registration tests write real keys under names made for this process, and put the global
// gProgID_Protocol_Handler back when they end, since other tests read the same variable. The
// launch tests register the recorder helper as the scheme's program and then read from its output
// file which command line the shell built.
std::string Quoted(const std::string& inPath, const char* inTail)
{
    return "\"" + inPath + "\"" + inTail;
}

// --- which runs may be opened

struct SLaunchCase {
    const char* url;
    bool launchable;
};

// Test names stay plain: a failure shows the URL itself.
void PrintTo(const SLaunchCase& inCase, std::ostream* outStream)
{
    *outStream << (inCase.launchable ? "opened" : "refused");
}

class LaunchableURL : public testing::TestWithParam<SLaunchCase> {};

TEST_P(LaunchableURL, OnlyAbsoluteURLsOfKnownSchemes)
{
    const SLaunchCase& c = GetParam();
    // The length leaves out the terminating zero, and the URL is added to the message because the
    // test names don't show it.
    EXPECT_EQ(_IsLaunchableURL(c.url, Uint32(std::strlen(c.url))), c.launchable) << c.url;
}

INSTANTIATE_TEST_SUITE_P(Schemes, LaunchableURL, testing::Values(
    SLaunchCase{"http://host/x", true},
    SLaunchCase{"HTTPS://host", true},
    SLaunchCase{"ftp://host/f.txt", true},
    SLaunchCase{"mailto:me@host", true},
    SLaunchCase{"quorvel://host:5500/files", true},
    SLaunchCase{"Quorvel:host", true},
    SLaunchCase{"C:\\x.exe", false},
    SLaunchCase{"\\\\host\\share\\x.exe", false},
    SLaunchCase{"file:///C:/x.exe", false},
    SLaunchCase{"file:C:\\x.exe", false},
    SLaunchCase{"javascript:alert(1)", false},
    SLaunchCase{"xhttp://host", false},
    SLaunchCase{"http:host", false},
    SLaunchCase{"http:///x", false},
    SLaunchCase{"http://\\host", false},
    SLaunchCase{"quorvel:\\\\host\\x", false},
    SLaunchCase{"quorvel:x", false},
    SLaunchCase{"www.host.com", false}));

TEST(URLRun, ExtendsBothWaysFromThePosition)
{
    // The run is 16 characters long, from index 4 up to but not including 20. Position 14 is the
    // "h" of "host", so the search has to go left as well as right.
    const char text[] = "see quorvel://host/x now";
    // 99 is no possible answer in a text of 24 characters, so the checks below prove that both
    // values were written.
    Uint32 start = 99, end = 99;
    ASSERT_TRUE(_FindURLRun(text, sizeof(text) - 1, 14, start, end));
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(end, 20u);
    // Just behind the run still finds it; a position among blanks finds nothing.
    ASSERT_TRUE(_FindURLRun(text, sizeof(text) - 1, 20, start, end));
    EXPECT_EQ(start, 4u);
    const char blanks[] = "a   b";
    EXPECT_FALSE(_FindURLRun(blanks, sizeof(blanks) - 1, 2, start, end));
    EXPECT_FALSE(_FindURLRun(text, sizeof(text) - 1, 99, start, end));
}

// --- the shell's entries

class SchemeRegistration : public testing::Test {
protected:
    // A run that was killed can leave its key behind, and Windows uses process numbers again, so
    // the key is removed before the test as well as after it.
    void SetUp() override
    {
        // The browser's list is another test's business.
        mSavedProgID = gProgID_Protocol_Handler;
        gProgID_Protocol_Handler = nullptr;
        DeleteRegTree("HKCR", mScheme);
    }
    void TearDown() override
    {
        DeleteRegTree("HKCR", mScheme);
        gProgID_Protocol_Handler = mSavedProgID;
    }

    std::string CommandKey() const { return mScheme + "\\shell\\open\\command"; }

    std::string mScheme = UniqueName("qvscheme");
    // Built from mScheme, so it must stay declared below it: members are initialized in the order
    // of their declaration.
    PString mName{mScheme.c_str()};
    const char* mSavedProgID = nullptr;
};

TEST_F(SchemeRegistration, RegistersTheQuotedProgramOnce)
{
    EXPECT_FALSE(UUrlScheme::IsRegisteredForProtocol(mName));
    ASSERT_TRUE(UUrlScheme::RegisterProtocol(mName));
    EXPECT_TRUE(UUrlScheme::IsRegisteredForProtocol(mName));

    std::string text;
    ASSERT_TRUE(ReadRegText("HKCR", mScheme, nullptr, text));
    EXPECT_EQ(text, "URL:" + mScheme + " Protocol");
    // The shell takes a key for a URL scheme because this value exists; its text is empty, so the
    // successful read is the real check.
    ASSERT_TRUE(ReadRegText("HKCR", mScheme, "URL Protocol", text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(ReadRegText("HKCR", CommandKey(), nullptr, text));
    // The quotes keep a program path with blanks in one piece when the command line is split.
    EXPECT_EQ(text, Quoted(ProgramPath(), " %1"));

    // Registered already: nothing is written again.
    WriteRegText("HKCR", mScheme, nullptr, "left alone");
    EXPECT_TRUE(UUrlScheme::RegisterProtocol(mName));
    // If RegisterProtocol had written its entries again, the marker would have been replaced by
    // the "URL:" text.
    ASSERT_TRUE(ReadRegText("HKCR", mScheme, nullptr, text));
    EXPECT_EQ(text, "left alone");
}

TEST_F(SchemeRegistration, CommandsThatDifferAreWrittenAgain)
{
    // The command must match exactly, down to letter case and quotes; a missing terminating zero
    // alone doesn't count as a difference.
    struct SCase {
        std::string command;
        bool withZero;
        bool registered;
    } cases[] = {
        {Quoted(ProgramPath(), " %1"), false, true},    // written by a version that left out the zero
        {ProgramPath() + " %1", true, false},            // the unquoted form
        {Quoted(ProgramPath(), " %1x"), true, false},
        {Quoted(Uppercase(ProgramPath()), " %1"), true, false},  // the program in other letter case
    };
    for (const SCase& c : cases) {
        WriteRegText("HKCR", CommandKey(), nullptr, c.command, c.withZero);
        EXPECT_EQ(UUrlScheme::IsRegisteredForProtocol(mName), c.registered) << c.command;
        // Must succeed from whatever command the row left, either by accepting it or by replacing
        // it, and the check that follows then has to agree.
        EXPECT_TRUE(UUrlScheme::RegisterProtocol(mName));
        EXPECT_TRUE(UUrlScheme::IsRegisteredForProtocol(mName)) << c.command;
    }
}

// Goes through the states in order, each building on the keys left by the one before: no list
// entry, an entry naming this handler, an entry naming another one, and last a browser object that
// says yes and then no.
TEST(BrowserRegistration, TheBrowsersListMustNotNameAnotherHandler)
{
    const std::string scheme = UniqueName("qvbrowser");
    const std::string browserKey = "Software\\Netscape\\Netscape Navigator\\Automation Protocols";
    PString name(scheme.c_str());
    const char* savedProgID = gProgID_Protocol_Handler;
    gProgID_Protocol_Handler = "Quorvel.Protocol.1";
    std::string existing;
    bool browserKeyExisted = ReadRegText("HKCU", browserKey, "", existing);

    ASSERT_TRUE(UUrlScheme::RegisterProtocol(name));
    EXPECT_TRUE(UUrlScheme::IsRegisteredForProtocol(name)) << "no browser list: the shell alone counts";

    // Stored without its terminating zero, and still has to count as the same handler.
    WriteRegText("HKCU", browserKey, scheme.c_str(), "Quorvel.Protocol.1", false);
    EXPECT_TRUE(UUrlScheme::IsRegisteredForProtocol(name));
    EXPECT_TRUE(UUrlScheme::RegisterProtocol(name));

    // Another handler named, and no browser object to ask: the shell is still registered.
    WriteRegText("HKCU", browserKey, scheme.c_str(), "Other.Handler.1");
    // The shell's entries are complete here, so the other name in the list is what turns the
    // answer to false.
    EXPECT_FALSE(UUrlScheme::IsRegisteredForProtocol(name));
    // With the shell's key gone, the read below proves that RegisterProtocol wrote it again
    // although it returned false.
    DeleteRegTree("HKCR", scheme);
    EXPECT_FALSE(UUrlScheme::RegisterProtocol(name));
    std::string text;
    EXPECT_TRUE(ReadRegText("HKCR", scheme + "\\shell\\open\\command", nullptr, text));

    // The browser's object is asked to take the handler; its answer decides.
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    FakeDispatch browser;
    FakeFactory factory(&browser);
    GUID classID;
    ::CoCreateGuid(&classID);
    wchar_t wideID[64];
    ::StringFromGUID2(classID, wideID, 64);
    DWORD cookie = 0;
    // A new class ID can't clash with an installed class. REGCLS_MULTIPLEUSE keeps the factory
    // available after its first use, and the fake and the factory must outlive the registration,
    // which ends with the revoke below.
    ASSERT_TRUE(SUCCEEDED(::CoRegisterClassObject(classID, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie)));
    // Leads from the program ID to the class just registered. The class ID's text is plain ASCII,
    // so narrowing its characters loses nothing.
    WriteRegText("HKCR", "Netscape.Registry.1\\CLSID", nullptr, std::string(wideID, wideID + wcslen(wideID)));

    EXPECT_TRUE(UUrlScheme::RegisterProtocol(name));
    ASSERT_EQ(browser.mCalls.size(), 1u);
    const FakeDispatch::SCall& call = browser.mCalls[0];
    EXPECT_EQ(call.name, L"RegisterProtocol");
    ASSERT_EQ(call.args.size(), 2u);
    // Arguments arrive last first, so index 1 is the first one, the scheme, and index 0 the
    // second, the handler.
    EXPECT_EQ(std::wstring(V_BSTR(&call.args[1])), std::wstring(scheme.begin(), scheme.end()));
    EXPECT_STREQ(V_BSTR(&call.args[0]), L"Quorvel.Protocol.1");
    // From here the browser answers no, and RegisterProtocol has to pass that on.
    browser.mResult = 0;
    EXPECT_FALSE(UUrlScheme::RegisterProtocol(name));

    ::CoRevokeClassObject(cookie);
    DeleteRegTree("HKCR", "Netscape.Registry.1");
    ::OleUninitialize();
    if (!browserKeyExisted)
        DeleteRegTree("HKCU", "Software\\Netscape");
    DeleteRegTree("HKCR", scheme);
    gProgID_Protocol_Handler = savedProgID;
}

// --- opening URLs through the shell, with "quorvel" registered to the recorder

class LaunchURLTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The shell now starts the recorder for this scheme, so a launch leaves a line in a file
        // that the test can read.
        WriteRegText("HKCR", "quorvel", nullptr, "URL:quorvel Protocol");
        WriteRegText("HKCR", "quorvel", "URL Protocol", "");
        WriteRegText("HKCR", "quorvel\\shell\\open\\command", nullptr, Quoted(RecorderPath(), " %1"));
    }

    // The URL the shell handed to the recorder.
    std::string Recorded(const RecorderOutput& inOutput) const
    {
        std::string record = inOutput.FirstRecord();
        std::string prefix = Quoted(RecorderPath(), " ");
        // The recorded command line is the quoted helper path, a blank and the URL, so what
        // follows this prefix is the URL as the shell passed it on.
        if (record.compare(0, prefix.size(), prefix) != 0)
            return "unexpected: " + record;
        return record.substr(prefix.size());
    }
};

TEST_F(LaunchURLTest, OpensTheRunAroundThePosition)
{
    RecorderOutput output;
    const char text[] = "see quorvel://host/x now";
    // On entry start is the position to search from; on return it is the start of the run. The end
    // is output alone.
    Uint32 start = 14, end = 0;
    ASSERT_TRUE(UTransport::LaunchURL(text, sizeof(text) - 1, &start, &end));
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(end, 20u);
    EXPECT_EQ(Recorded(output), "quorvel://host/x");
}

TEST_F(LaunchURLTest, ALongRunIsCut)
{
    RecorderOutput output;
    std::string text = "quorvel://host/" + std::string(600 - 15, 'a');
    Uint32 end = 0;
    ASSERT_TRUE(UUrlScheme::LaunchURL(text.data(), Uint32(text.size()), nullptr, &end));
    // The end tells the caller where the opened part stopped, at 511, and not where the run in the
    // text ends.
    EXPECT_EQ(end, 511u);
    EXPECT_EQ(Recorded(output), text.substr(0, 511));
}

TEST_F(LaunchURLTest, PathsSharesAndOtherSchemesStartNothing)
{
    RecorderOutput output;
    std::string recorder = RecorderPath();
    std::string fileURL = "file:///" + recorder;
    // With forward slashes this is a proper file URL of a program that exists, so letting it
    // through would really start the recorder and leave a line.
    for (char& c : fileURL) {
        if (c == '\\')
            c = '/';
    }
    const std::string refused[] = {recorder, fileURL, "file:" + recorder, "\\\\127.0.0.1\\c$\\x.exe",
                                   "javascript:alert(1)", "   "};
    for (const std::string& text : refused) {
        // Marker values: a refused call must leave both as they were. Position 1 lies inside each
        // of the texts.
        Uint32 start = 1, end = 77;
        EXPECT_FALSE(UUrlScheme::LaunchURL(text.data(), Uint32(text.size()), &start, &end)) << text;
        EXPECT_EQ(start, 1u);
        EXPECT_EQ(end, 77u);
    }
    // Whatever had been started would have recorded before this one.
    const char allowed[] = "quorvel://last";
    ASSERT_TRUE(UUrlScheme::LaunchURL(allowed, sizeof(allowed) - 1, nullptr, nullptr));
    EXPECT_EQ(Recorded(output), "quorvel://last");
    std::string lines = output.WaitForLines(1);
    // The first line break is also the last character, so the file holds exactly one line and none
    // of the refused texts started the recorder.
    EXPECT_EQ(lines.find('\n'), lines.size() - 1) << lines;
}

} // namespace
