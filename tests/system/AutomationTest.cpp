// The automation client's calls, and the protocol handler server seen from its own process and from another one.
#include "Win32(W).h"
#include <ole2.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "FakeDispatch.h"
#include "SystemTestUtil.h"
#include "UApplication.h"
#include "UApplication(W).h"
#include "UMemory.h"
#include "UExternalApp.h"
#include "UOleAutomation.h"
#include "UOleAutomation(W).h"

#include <cstring>
#include <string>

namespace {

// --- the client

class InvokeTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with a fake of its own.
    FakeDispatch mFake;
};

// Sends one argument of each kind through a single call and checks the type and value that the
// object receives.
TEST_F(InvokeTest, ArgumentsArriveInReverseSlotsWithTheirTypes)
{
    VARIANT byValue;
    V_VT(&byValue) = VT_I4;
    V_I4(&byValue) = 42;
    VARIANT_BOOL flag = VARIANT_TRUE;
    Int32 number = 0;
    // Each letter describes one argument, and an & belongs to the letter after it, so these 16
    // characters stand for 14 arguments. The casts give the arguments the exact types that their
    // letters call for.
    ASSERT_TRUE(UOleAutomation::Invoke(&mFake, DISPATCH_METHOD, nullptr, L"Call", "iIrRcdsbbveD&b&I", 7,
                                       Int32(-70000), 1.5f, 2.25, Int64(123456789012LL), 3.5, L"text", 5, 0,
                                       byValue, Int32(0x80004005), static_cast<IDispatch*>(&mFake), &flag, &number));
    ASSERT_EQ(mFake.mCalls.size(), 1u);
    const FakeDispatch::SCall& call = mFake.mCalls[0];
    EXPECT_EQ(call.name, L"Call");
    ASSERT_EQ(call.args.size(), 14u);
    // IDispatch receives its arguments last first. This turns the order back: arg(0) is args[13]
    // and arg(13) is args[0].
    auto arg = [&](size_t inIndex) { return &call.args[call.args.size() - 1 - inIndex]; };
    EXPECT_EQ(V_VT(arg(0)), VT_I2);
    EXPECT_EQ(V_I2(arg(0)), 7);
    EXPECT_EQ(V_VT(arg(1)), VT_I4);
    EXPECT_EQ(V_I4(arg(1)), -70000);
    EXPECT_EQ(V_VT(arg(2)), VT_R4);
    EXPECT_EQ(V_R4(arg(2)), 1.5f);
    EXPECT_EQ(V_R8(arg(3)), 2.25);
    EXPECT_EQ(V_VT(arg(4)), VT_CY);
    // The 64-bit number goes into the currency as it is, without being scaled by the 10000 that a
    // currency unit stands for.
    EXPECT_EQ(V_CY(arg(4)).int64, 123456789012LL);
    EXPECT_EQ(V_VT(arg(5)), VT_DATE);
    EXPECT_EQ(V_DATE(arg(5)), 3.5);
    EXPECT_EQ(V_VT(arg(6)), VT_BSTR);
    EXPECT_STREQ(V_BSTR(arg(6)), L"text");
    EXPECT_EQ(V_VT(arg(7)), VT_BOOL);
    // The 5 passed in arrives as VARIANT_TRUE, which is -1: a C truth value is converted, not
    // copied.
    EXPECT_EQ(V_BOOL(arg(7)), VARIANT_TRUE);
    EXPECT_EQ(V_BOOL(arg(8)), VARIANT_FALSE);
    EXPECT_EQ(V_VT(arg(9)), VT_I4);
    EXPECT_EQ(V_I4(arg(9)), 42);
    EXPECT_EQ(V_VT(arg(10)), VT_ERROR);
    EXPECT_EQ(V_VT(arg(11)), VT_DISPATCH);
    EXPECT_EQ(V_VT(arg(12)), VT_BYREF | VT_BOOL);
    // The caller's flag held VARIANT_TRUE before the call, so the false seen by the object shows
    // that Invoke resets it first.
    EXPECT_EQ(call.boolSeen, VARIANT_FALSE) << "a boolean by reference starts false";
    EXPECT_EQ(V_VT(arg(13)), VT_BYREF | VT_I4);
    // The object gets the address of the caller's own variable, so what it writes there needs no
    // copying back.
    EXPECT_EQ(static_cast<void*>(V_I4REF(arg(13))), static_cast<void*>(&number));
    EXPECT_TRUE(call.namedArgs.empty());
}

TEST_F(InvokeTest, TypeTextsPutsAndFailures)
{
    VARIANT result;
    ::VariantInit(&result);
    // Counting stops at the first character that is no type letter.
    ASSERT_TRUE(UOleAutomation::Invoke(&mFake, DISPATCH_METHOD, &result, L"Two", "ss-s", L"a", L"b", L"c"));
    EXPECT_EQ(V_I4(&result), 1);
    EXPECT_EQ(mFake.mCalls.back().args.size(), 2u);
    // The first argument is in the last slot, so "a" is found at index 1 and "b" at 0.
    EXPECT_STREQ(V_BSTR(&mFake.mCalls.back().args[1]), L"a");
    EXPECT_STREQ(V_BSTR(&mFake.mCalls.back().args[0]), L"b");

    ASSERT_TRUE(UOleAutomation::Invoke(&mFake, DISPATCH_PROPERTYPUT, nullptr, L"Value", "I", 5));
    // OLE requires the new value of a property put to be named DISPID_PROPERTYPUT; a method call,
    // as in the test above, names nothing.
    ASSERT_EQ(mFake.mCalls.back().namedArgs.size(), 1u);
    EXPECT_EQ(mFake.mCalls.back().namedArgs[0], DISPID_PROPERTYPUT);

    // The count is taken before three calls that must fail: a put without a value, an unknown name
    // and a null object. That it stays the same shows that none of them was recorded by the fake.
    size_t calls = mFake.mCalls.size();
    EXPECT_FALSE(UOleAutomation::Invoke(&mFake, DISPATCH_PROPERTYPUT, nullptr, L"Value", ""));
    EXPECT_FALSE(UOleAutomation::Invoke(&mFake, DISPATCH_METHOD, nullptr, L"Missing", ""));
    EXPECT_FALSE(UOleAutomation::Invoke(nullptr, DISPATCH_METHOD, nullptr, L"Call", ""));
    EXPECT_EQ(mFake.mCalls.size(), calls);
}

// --- the texts Open accepts

struct SOpenCase {
    const char* url;
    bool accepted;
};

// Test names stay plain: a failure shows the text itself.
void PrintTo(const SOpenCase& inCase, std::ostream* outStream)
{
    *outStream << (inCase.accepted ? "accepted" : "refused");
}

class OpenText : public testing::TestWithParam<SOpenCase> {};

TEST_P(OpenText, OnlyOneQuorvelURL)
{
    EXPECT_EQ(_IsAcceptableOpenURL(GetParam().url, Uint32(std::strlen(GetParam().url))), GetParam().accepted)
        << GetParam().url;
}

// The scheme is accepted in capitals and without the two slashes, yet "quorvel:x" is refused. A
// second URL, a quote, backslashes, another scheme and a byte outside ASCII are refused as well.
INSTANTIATE_TEST_SUITE_P(Texts, OpenText, testing::Values(
    SOpenCase{"quorvel://host:5500/files", true},
    SOpenCase{"QUORVEL://host", true},
    SOpenCase{"quorvel:host", true},
    SOpenCase{"quorvel://a quorvel://b", false},
    SOpenCase{"quorvel://host\" C:\\x.exe", false},
    SOpenCase{"C:\\x.exe", false},
    SOpenCase{"http://host", false},
    SOpenCase{"quorvel:\\\\host\\x", false},
    SOpenCase{"quorvel:x", false},
    SOpenCase{"quorvel://h\xe9te", false},
    SOpenCase{"", false}));

// --- the server, with an identity of its own for each test process

std::vector<Uint32> gSeenMessages;

// Keeps just the message numbers, in order of arrival. They go into a global because the handler
// is registered without a context pointer.
void RecordMessage(void*, void*, Uint32 inMsg, const void*, Uint32)
{
    gSeenMessages.push_back(inMsg);
}

// Gives the server a class ID and program ID of this test's own, starts it, and afterwards removes
// its registry entries and puts the program's globals back.
class ProtocolServer : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the other COM calls. It also puts this thread in a single-threaded
        // apartment, where calls from another process arrive through window messages.
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        GUID id;
        ::CoCreateGuid(&id);
        // The text form of a GUID has 38 characters, braces included, and a closing zero. All are
        // ASCII, so the narrowing below loses nothing.
        wchar_t wide[64];
        ::StringFromGUID2(id, wide, 64);
        for (int i = 0; wide[i]; i++)
            mClassID += char(wide[i]);
        mProgID = UniqueName("Quorvel.ProtocolTest") + ".1";
        mSavedClassID = gClsid_Protocol_Handler;
        mSavedProgID = gProgID_Protocol_Handler;
        // The globals now point into the two member strings, which must stay unchanged until
        // TearDown restores the saved pointers.
        gClsid_Protocol_Handler = mClassID.c_str();
        gProgID_Protocol_Handler = mProgID.c_str();

        UApplication::Init();
        UApplication::SetMessageHandler(RecordMessage, nullptr);
        gSeenMessages.clear();
        ASSERT_TRUE(_InitOleAutomationServer());
    }

    void TearDown() override
    {
        // The server stops first, while the message handler and the globals with its identity are
        // still in place.
        _UninitOleAutomationServer();
        UApplication::SetMessageHandler(nullptr, nullptr);
        // The pending line belongs to the whole program. Freeing it and clearing its size and
        // offset lets the next test start from "(none)".
        UMemory::Dispose(_gCmdLineStr);
        _gCmdLineStr = nullptr;
        _gCmdLineStrSize = _gCmdLineStrOffset = 0;
        DeleteRegTree("HKCR", mProgID);
        DeleteRegTree("HKCR", "CLSID\\" + mClassID);
        gClsid_Protocol_Handler = mSavedClassID;
        gProgID_Protocol_Handler = mSavedProgID;
        ::OleUninitialize();
    }

    // Goes through COM by program ID, as a client would. The caller owns the returned reference
    // and must release it; after a failure it is null, which the tests check before going on.
    IDispatch* Handler()
    {
        std::wstring progID(mProgID.begin(), mProgID.end());
        IDispatch* disp = nullptr;
        EXPECT_TRUE(UOleAutomation::CreateObject(progID.c_str(), disp));
        return disp;
    }

    // Expects only the call itself to succeed, which it does for a refused URL too. A refusal
    // shows in PendingLine and in the messages, not here.
    void Open(IDispatch* inHandler, const wchar_t* inURL)
    {
        EXPECT_TRUE(UOleAutomation::Invoke(inHandler, DISPATCH_METHOD, nullptr, L"Open", "s", inURL));
    }

    // Runs what the handler queued; returns how many documents messages came.
    int OpenDocumentsMessages()
    {
        // Cleared first, so the count covers only what this one Process call delivers, and calling
        // it repeatedly counts no message twice.
        gSeenMessages.clear();
        UApplication::Process();
        int count = 0;
        for (Uint32 msg : gSeenMessages)
            count += msg == msg_OpenDocuments;
        return count;
    }

    // "(none)" tells a line that was never set from an empty one. The text is built from pointer
    // and size and does not rely on a closing zero.
    std::string PendingLine() const
    {
        return _gCmdLineStr ? std::string(_gCmdLineStr, _gCmdLineStrSize) : "(none)";
    }

    std::string mClassID, mProgID;
    const char* mSavedClassID = nullptr;
    const char* mSavedProgID = nullptr;
};

// The entries lead both ways: from the program ID to the class ID, and from the class back to the
// program ID and to the program's quoted path.
TEST_F(ProtocolServer, RegistersItsEntriesOnStart)
{
    std::string text;
    const std::string classKey = "CLSID\\" + mClassID;
    ASSERT_TRUE(ReadRegText("HKCR", mProgID, nullptr, text));
    EXPECT_EQ(text, mProgID);
    ASSERT_TRUE(ReadRegText("HKCR", mProgID + "\\CLSID", nullptr, text));
    EXPECT_EQ(text, mClassID);
    ASSERT_TRUE(ReadRegText("HKCR", classKey, nullptr, text));
    EXPECT_EQ(text, mProgID);
    ASSERT_TRUE(ReadRegText("HKCR", classKey + "\\ProgID", nullptr, text));
    EXPECT_EQ(text, mProgID);
    ASSERT_TRUE(ReadRegText("HKCR", classKey + "\\LocalServer32", nullptr, text));
    EXPECT_EQ(text, "\"" + ProgramPath() + "\"");

    const char* id = mClassID.c_str();
    const char* progID = mProgID.c_str();
    EXPECT_TRUE(UOleAutomation::IsRegisteredServer(id, progID, true));
    EXPECT_FALSE(UOleAutomation::IsRegisteredServer(id, progID, false));
    // The last argument leaves out the closing zero of the stored text; the check must still
    // recognise the entry.
    WriteRegText("HKCR", classKey + "\\LocalServer32", nullptr, "\"" + ProgramPath() + "\"", false);
    EXPECT_TRUE(UOleAutomation::IsRegisteredServer(id, progID, true)) << "written without the zero";
    WriteRegText("HKCR", classKey + "\\LocalServer32", nullptr, ProgramPath());
    EXPECT_FALSE(UOleAutomation::IsRegisteredServer(id, progID, true)) << "unquoted";
    // Registering over the unquoted entry must repair it, not merely leave it because a key is
    // already there.
    EXPECT_TRUE(UOleAutomation::RegisterServer(id, progID, true));
    EXPECT_TRUE(UOleAutomation::IsRegisteredServer(id, progID, true));
}

TEST_F(ProtocolServer, InitializeAnswersOnlyItsScheme)
{
    IDispatch* handler = Handler();
    ASSERT_NE(handler, nullptr);
    struct SCase {
        const wchar_t* protocol;
        const wchar_t* url;
        short expected;
    } cases[] = {
        {L"quorvel", L"quorvel://host", 1},
        {L"Quorvel", L"quorvel://host", 0},
        {L"quorvelx", L"quorvel://host", 0},
        {L"http", L"quorvel://host", 0},
        {L"quorvel://host", L"quorvel", 0},    // the arguments keep their order
        {L"quorvel", nullptr, 0},
    };
    // Every call succeeds, and the answer is in the result: 1 only for the exact protocol
    // "quorvel". Unlike the scheme in Open, "Quorvel" in another letter case gives 0, as does a
    // null URL.
    for (const SCase& c : cases) {
        VARIANT result;
        ::VariantInit(&result);
        ASSERT_TRUE(UOleAutomation::Invoke(handler, DISPATCH_METHOD, &result, L"Initialize", "ss", c.protocol, c.url));
        EXPECT_EQ(V_VT(&result), VT_I2);
        EXPECT_EQ(V_I2(&result), c.expected) << (c.protocol ? c.protocol : L"");
    }
    handler->Release();
}

TEST_F(ProtocolServer, OpenKeepsTheLastURLAndPostsEachTime)
{
    IDispatch* handler = Handler();
    ASSERT_NE(handler, nullptr);
    Open(handler, L"quorvel://first");
    Open(handler, L"quorvel://me:pw@second:5500/files");
    // The second URL has replaced the first, though no message has been processed yet; the two
    // messages counted below show that each Open still posts its own.
    EXPECT_EQ(PendingLine(), "quorvel://me:pw@second:5500/files");
    EXPECT_EQ(_gCmdLineStrOffset, 0u);
    EXPECT_EQ(OpenDocumentsMessages(), 2);
    handler->Release();
}

TEST_F(ProtocolServer, OpenRefusesAnythingButOneURL)
{
    IDispatch* handler = Handler();
    ASSERT_NE(handler, nullptr);
    // The scheme with its slashes takes 10 characters, so 246 more make 256, one too many, while
    // 245 make the longest accepted text of 255.
    const std::wstring tooLong = L"quorvel://" + std::wstring(246, L'a');
    const std::wstring longest = L"quorvel://" + std::wstring(245, L'a');
    const std::wstring refused[] = {L"C:\\x.exe", L"http://host", L"quorvel://a quorvel://b",
                                    L"quorvel://a\" -x", L"quorvel://h\x4e2d", tooLong, L""};
    for (const std::wstring& url : refused)
        Open(handler, url.c_str());
    Open(handler, nullptr);
    // Nothing was pending before, so this shows that a refused URL is neither stored nor
    // announced.
    EXPECT_EQ(PendingLine(), "(none)");
    EXPECT_EQ(OpenDocumentsMessages(), 0);

    // An accepted URL after all the refusals shows that they left the handler working.
    Open(handler, longest.c_str());
    EXPECT_EQ(PendingLine().size(), 255u);
    EXPECT_EQ(OpenDocumentsMessages(), 1);
    handler->Release();
}

TEST_F(ProtocolServer, ClassFactoryHandsOutTheOneObject)
{
    CLSID id;
    std::wstring wide(mClassID.begin(), mClassID.end());
    ASSERT_TRUE(SUCCEEDED(::CLSIDFromString(wide.c_str(), &id)));
    IClassFactory* factory = nullptr;
    ASSERT_TRUE(SUCCEEDED(::CoGetClassObject(id, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory))));
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    IUnknown* aggregated = nullptr;
    // A non-null outer object asks for aggregation. The factory itself serves as one, since the
    // request must be refused in any case.
    EXPECT_EQ(factory->CreateInstance(factory, IID_IUnknown, reinterpret_cast<void**>(&aggregated)),
              CLASS_E_NOAGGREGATION);
    ASSERT_TRUE(SUCCEEDED(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&first))));
    ASSERT_TRUE(SUCCEEDED(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&second))));
    // Both pointers were asked for as IUnknown, the interface by which COM tells whether two
    // objects are the same.
    EXPECT_EQ(first, second);
    void* other = nullptr;
    EXPECT_EQ(first->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    // The object is one, but each CreateInstance handed out a reference of its own, so both are
    // released.
    first->Release();
    second->Release();
    factory->Release();
}

TEST_F(ProtocolServer, AnotherProcessHandsOverAURL)
{
    RecorderOutput output("automate");
    ::SetEnvironmentVariableA("QUORVEL_RECORDER_PROGID", mProgID.c_str());
    const std::string recorder = RecorderPath();
    const char url[] = "quorvel://guest@host:5500/news";
    TExternalAppObj* client = UExternalApp::New(recorder.data(), Uint32(recorder.size()), url, sizeof(url) - 1);
    ASSERT_NE(client, nullptr);

    // The calls arrive through this thread's window messages, up to the client's last release.
    int documents = 0;
    // The thread must keep handling messages here, or the client's calls would never be answered.
    // The wait ends at a message or after 20 ms, so the output is looked at regularly, for 15
    // seconds at most.
    for (DWORD start = ::GetTickCount(); output.Lines().empty() && ::GetTickCount() - start < 15000;) {
        documents += OpenDocumentsMessages();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    // The count is summed over all rounds of the loop, so a message handled in an early round is
    // not lost.
    EXPECT_EQ(documents, 1);
    EXPECT_EQ(PendingLine(), url);
    // Compares only the 11 characters of "automate ok"; what follows them in the record is left
    // open.
    EXPECT_EQ(output.FirstRecord().substr(0, 11), "automate ok");
    UExternalApp::Dispose(client);
}

} // namespace
