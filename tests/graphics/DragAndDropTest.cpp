// Drag and drop: the bytes of flavour data, the system's drag objects called directly, and drags
// between the program's own windows through the system's real drag loop under Wine.
#include "UDragAndDropOle(W).h"

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OwnDesktop.h"
#include "RaisedBy.h"
#include "RunLoop.h"
#include "UFileSys.h"
#include "UApplication.h"
#include "UGraphics.h"
#include "UMessageSys.h"
#include "URegion.h"
#include "UTimer.h"
#include "UWindow.h"
#include "UWindow(W).h"

namespace {

// The length is explicit, so zero bytes inside a buffer take part in a comparison. Calls that fill
// the buffer inside the argument list work, because both arguments are evaluated before the string
// is built.
std::string Str(const void* p, Uint32 n)
{
    return std::string(static_cast<const char*>(p), n);
}

// --- the bytes

TEST(DragText, LeavesInTheSystemSetWithCrLfAndNoZeroFromTheTable)
{
    // "ab" CR "c", Macintosh "é", and the Apple sign, which the Windows set lacks
    const Uint8 text[] = {'a', 'b', '\r', 'c', 0x8E, 0xF0};
    // Six bytes come in, the CR gains a line feed and a closing zero is added: 6 + 1 + 1 = 8,
    // exactly the room that out has.
    ASSERT_EQ(_DDSystemTextSize(text, sizeof(text)), 8u);
    Uint8 out[8];
    _DDMakeSystemText(text, sizeof(text), out);
    const Uint8 expected[] = {'a', 'b', '\r', '\n', 'c', 0xE9, '?', 0};
    EXPECT_EQ(Str(out, 8), Str(expected, 8));
}

TEST(DragText, ReceivedTextCountsAndReadsWithoutLineFeeds)
{
    // sizeof gives 9: the text up to its zero, the two z's after it and the literal's own zero.
    // Only "ab\r\nc" counts as text, and without its line feed that leaves 4.
    const char block[] = "ab\r\nc\0zz";
    EXPECT_EQ(_DDReceivedTextSize(block, sizeof(block)), 4u);
    char out[16];
    EXPECT_EQ(Str(out, _DDCopyReceivedText(block, sizeof(block), out, sizeof(out), 0)), "ab\rc");
    // The offset counts characters of the converted text "ab\rc", not bytes of the block, so
    // offset 2 starts at the CR. A receiver reading in pieces can therefore add up the returned
    // counts.
    EXPECT_EQ(Str(out, _DDCopyReceivedText(block, sizeof(block), out, sizeof(out), 2)), "\rc");
    EXPECT_EQ(Str(out, _DDCopyReceivedText(block, sizeof(block), out, 2, 1)), "b\r");
    // Offset 9 still lies within the block's 9 bytes plus one but past the 4 characters of text,
    // so nothing is copied.
    EXPECT_EQ(_DDCopyReceivedText(block, sizeof(block), out, sizeof(out), 9), 0u);
    // a block without its zero ends at its size
    EXPECT_EQ(_DDReceivedTextSize("abc", 2), 2u);
}

// One read of a block laid out as a 4-byte length followed by data. The stored length and the real
// block size are set separately so that they can disagree.
struct SOwnCase {
    const char* name;
    Uint32 stored;      // the length field
    Uint32 blockSize;
    Uint32 size, offset;
    Uint32 expected;
};

class OwnFlavor : public testing::TestWithParam<SOwnCase> {};

TEST_P(OwnFlavor, ReadsNothingPastItsData)
{
    const SOwnCase& c = GetParam();
    // The vector has at least 4 bytes so that writing the length stays in bounds, even in the case
    // that then passes a block size of 3.
    std::vector<Uint8> block(c.blockSize < 4 ? 4 : c.blockSize);
    std::memcpy(block.data(), &c.stored, 4);
    // Each data byte holds its own position, so a byte read from offset 8 must be 8. A wrong
    // starting point shows up in the values as well as in the count.
    for (Uint32 i = 4; i < block.size(); i++)
        block[i] = Uint8(i - 4);
    // One byte more than the buffer size passed on, filled with a value the data never reaches.
    // After n bytes are copied, out[n] must still hold it, which catches a write of even one byte
    // too many.
    std::vector<Uint8> out(c.size + 1, 0xEE);
    const Uint32 n = _DDCopyOwnFlavor(block.data(), c.blockSize, out.data(), c.size, c.offset);
    ASSERT_EQ(n, c.expected);
    for (Uint32 i = 0; i < n; i++)
        EXPECT_EQ(out[i], Uint8(c.offset + i));
    EXPECT_EQ(out[n], 0xEE);
}

// The stored length and the block both limit a read. With 1000 stored in a 24-byte block, 24 - 4 =
// 20 bytes exist and offset 8 leaves 12. With offset 0xFFFFFFF0, adding the size 100 in 32 bits
// would wrap round to 84, so a bounds check on that sum would pass wrongly.
INSTANTIATE_TEST_SUITE_P(Reads, OwnFlavor, testing::Values(
    SOwnCase{"FromAnOffset", 20, 24, 100, 8, 12},
    SOwnCase{"CutByTheBuffer", 20, 24, 5, 8, 5},
    SOwnCase{"AtItsEnd", 20, 24, 100, 20, 0},
    SOwnCase{"PastItsEnd", 20, 24, 100, 21, 0},
    SOwnCase{"FarPastItsEnd", 20, 24, 100, 0xFFFFFFF0, 0},
    SOwnCase{"LengthLargerThanTheBlock", 1000, 24, 100, 8, 12},
    SOwnCase{"BlockWithoutItsLength", 20, 3, 100, 0, 0}),
    [](const testing::TestParamInfo<SOwnCase>& i) { return std::string(i.param.name); });

TEST(DragName, ReadsNothingPastTheName)
{
    char out[8];
    // Offset 2 of 6 leaves 4 bytes. The name's length is passed in, and no closing zero is counted
    // in the result.
    EXPECT_EQ(Str(out, _DDCopyName("abcdef", 6, out, sizeof(out), 2)), "cdef");
    EXPECT_EQ(_DDCopyName("abcdef", 6, out, sizeof(out), 6), 0u);
    EXPECT_EQ(_DDCopyName("abcdef", 6, out, sizeof(out), 7), 0u);
}

// --- the data object, called directly

class DataObject : public testing::Test {
protected:
    // Runs once for the whole fixture. OLE belongs to a thread, so it is started here on the
    // thread that runs the tests, ahead of the program's own modules.
    static void SetUpTestSuite()
    {
        ::OleInitialize(nullptr);
        UApplication::Init();
        UTimer::Init();
        UDragAndDrop::Init();
    }

    void SetUp() override
    {
        // The data object is made over a drag that is still empty. The tests add flavours
        // afterwards and expect them to be offered, so the object must look at the drag when it is
        // asked.
        mDrag = UDragAndDrop::New();
        mData = _DDNewDataObject(mDrag);
    }

    void TearDown() override
    {
        // The global state may still name mDrag as the running drag, so it is reset before the
        // drag goes away. The data object is released before the drag it was made over.
        _gDDData = SDragState{true};
        mData->Release();
        UDragAndDrop::Dispose(mDrag);
    }

    // Acts as the receiver: it copies the whole global block and then releases the medium. When
    // the request fails, the medium is not touched, the result is empty and outResult carries the
    // code.
    std::vector<Uint8> Get(Uint16 inFormat, HRESULT& outResult)
    {
        FORMATETC fmt = _DDFormatEtc(inFormat);
        STGMEDIUM medium = {};
        outResult = mData->GetData(&fmt, &medium);
        std::vector<Uint8> bytes;
        if (outResult == S_OK) {
            const Uint8* p = static_cast<const Uint8*>(::GlobalLock(medium.hGlobal));
            bytes.assign(p, p + ::GlobalSize(medium.hGlobal));
            ::GlobalUnlock(medium.hGlobal);
            ::ReleaseStgMedium(&medium);
        }
        return bytes;
    }

    // The state of a drop onto a target outside the program.
    void DropOutside()
    {
        // These four values together let a request for CF_HDROP call the send handler. With
        // running alone set, or with overOwnWindow true, the same request returns the list and the
        // handler is not called.
        _gDDData.running = mDrag;
        _gDDData.source = true;
        _gDDData.dropping = true;
        _gDDData.overOwnWindow = false;
    }

    TDragObj* mDrag = nullptr;
    IDataObject* mData = nullptr;
};

TEST_F(DataObject, OffersItsFlavoursInOrderAndHandsOutItsOwnBlocks)
{
    // The array is longer than its text: 11 characters and 9 zeros. All 20 bytes belong to the
    // flavour, so its block must be 4 + 20 = 24 bytes long.
    const Uint8 name[20] = "a file name";
    UDragAndDrop::AddFlavor(mDrag, 1, 'QVFN', name, sizeof(name));
    UDragAndDrop::AddTextFlavor(mDrag, 1, "ab\rc", 4);
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(mData->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC got[3];
    ULONG fetched = 0;
    // Asking for three when two exist gives S_FALSE, yet the two are still delivered and counted.
    EXPECT_EQ(formats->Next(3, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    // A clipboard format has 16 bits, so the four-character flavour code is identified by its low
    // half here.
    EXPECT_EQ(got[0].cfFormat, Uint16('QVFN'));
    EXPECT_EQ(got[1].cfFormat, CF_TEXT);
    EXPECT_EQ(got[1].tymed, DWORD(TYMED_HGLOBAL));
    ASSERT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Skip(1), S_OK);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(formats->Clone(&clone), S_OK);
    // The clone takes over the position after the skip, so its first format is the second flavour.
    // A null count is allowed by COM only when a single element is asked for.
    EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_TEXT);
    // Only one format is left, so skipping five reports S_FALSE and leaves the enumerator at its
    // end, where Next delivers none.
    EXPECT_EQ(formats->Skip(5), S_FALSE);
    EXPECT_EQ(formats->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    clone->Release();
    formats->Release();
    IEnumFORMATETC* none = nullptr;
    EXPECT_EQ(mData->EnumFormatEtc(DATADIR_SET, &none), E_NOTIMPL);

    HRESULT result;
    const std::vector<Uint8> own = Get(Uint16('QVFN'), result);
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(own.size(), 24u);
    Uint32 length;
    std::memcpy(&length, own.data(), 4);
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(Str(own.data() + 4, 11), "a file name");
    const std::vector<Uint8> text = Get(CF_TEXT, result);
    EXPECT_EQ(Str(text.data(), Uint32(text.size())), std::string("ab\r\nc\0", 6));
    // the receiver's release left the blocks to the drag: a second request gets them again
    EXPECT_EQ(Get(CF_TEXT, result), text);
}

TEST_F(DataObject, RefusesWhatItDoesNotHold)
{
    UDragAndDrop::AddTextFlavor(mDrag, 1, "x", 1);
    // The 8 leaves out the literal's zero. The path flavour is offered under its own format and
    // does not make the object answer for CF_HDROP.
    UDragAndDrop::AddFlavor(mDrag, 1, flavor_Path, "C:\\x.txt", 8);
    HRESULT result;
    Get(CF_HDROP, result);
    EXPECT_EQ(result, DV_E_FORMATETC);
    // The format is held but the medium is wrong, since flavours go out in global memory. Both
    // must match for S_OK.
    FORMATETC textAsFile = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_FILE};
    EXPECT_EQ(mData->QueryGetData(&textAsFile), S_FALSE);
    FORMATETC text = _DDFormatEtc(CF_TEXT);
    EXPECT_EQ(mData->QueryGetData(&text), S_OK);
    FORMATETC path = _DDFormatEtc(kPathClipFormat);
    EXPECT_EQ(mData->QueryGetData(&path), S_OK);

    // a caller's wide file name cannot be filled: refused, and nothing written
    wchar_t target[4] = L"abc";
    STGMEDIUM here = {};
    here.tymed = TYMED_FILE;
    here.lpszFileName = target;
    EXPECT_EQ(mData->GetDataHere(&path, &here), DV_E_TYMED);
    EXPECT_EQ(std::wstring(target), L"abc");

    STGMEDIUM gdi = {};
    gdi.tymed = TYMED_GDI;
    EXPECT_EQ(mData->SetData(&text, &gdi, FALSE), DV_E_TYMED);
    EXPECT_EQ(mData->DAdvise(&text, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
}

TEST_F(DataObject, FillsACallersBlockOnlyWhenItIsLargeEnough)
{
    UDragAndDrop::AddTextFlavor(mDrag, 1, "hello", 5);
    FORMATETC text = _DDFormatEtc(CF_TEXT);
    STGMEDIUM here = {};
    here.tymed = TYMED_HGLOBAL;
    // "hello" needs 6 bytes with its zero, so 3 are refused and 16 are enough. Memory from
    // GMEM_FIXED has a handle that is also its address, which lets the text be read below without
    // locking.
    here.hGlobal = ::GlobalAlloc(GMEM_FIXED, 3);
    EXPECT_EQ(mData->GetDataHere(&text, &here), STG_E_MEDIUMFULL);
    ::GlobalFree(here.hGlobal);
    here.hGlobal = ::GlobalAlloc(GMEM_FIXED, 16);
    ASSERT_EQ(mData->GetDataHere(&text, &here), S_OK);
    EXPECT_STREQ(static_cast<const char*>(here.hGlobal), "hello");
    ::GlobalFree(here.hGlobal);
}

TEST_F(DataObject, PromisedFileNamesStayInTheDropFolder)
{
    // Eleven characters go in and eleven come out, as "-.-..-evil-": both backslashes become
    // dashes, and so do the leading and the closing dot. Without separators the name cannot climb
    // out of the folder.
    UDragAndDrop::AddPromisedFileSysFlavor(mDrag, 11, "..\\..\\evil.");
    HRESULT result;
    const std::vector<Uint8> list = Get(CF_HDROP, result);
    ASSERT_EQ(result, S_OK);
    char path[MAX_PATH];
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    ASSERT_EQ(::DragQueryFileA(HDROP(list.data()), 0xFFFFFFFF, nullptr, 0), 1u);
    char folder[MAX_PATH];
    const Uint32 n = UFileSys::GetTempPathA(folder, sizeof(folder));
    const DROPFILES* head = reinterpret_cast<const DROPFILES*>(list.data());
    // pFiles is the distance in bytes from the start of the header to the first path.
    std::strcpy(path, reinterpret_cast<const char*>(list.data()) + head->pFiles);
    std::string expected(folder, n);
    if (expected.back() != '\\')
        expected += '\\';
    EXPECT_EQ(std::string(path), expected + "-.-..-evil-");
    EXPECT_EQ(RaisedBy([&] { UDragAndDrop::AddPromisedFileSysFlavor(mDrag, 0, ""); }), kErrBadArgument);
}

int gSendCalls = 0;

// The timer's callback captures nothing, so it reaches the request's flag through this global. It
// is valid only while that request is waiting.
bool* gDone = nullptr;
TTimerObj* gTransfer = nullptr;

void MakeLater(TDragObj*, Uint32 inItem, Uint32, void*, bool& outDone)
{
    gSendCalls++;
    EXPECT_EQ(inItem, 1u);
    // what the handler starts ends later, in the loop the request runs
    gDone = &outDone;
    // The handler returns with outDone still false. The flag is set when the timer fires, which
    // needs the waiting GetData to keep running the message loop.
    gTransfer = UTimer::StartNew([](void*, void*, Uint32 inMsg, const void*, Uint32) {
        if (inMsg == msg_Timer)
            *gDone = true;
    }, nullptr, 20, 0);
}

// Stands for a send handler that raises an error before any file is made.
void Fail(TDragObj*, Uint32, Uint32, void*, bool&)
{
    gSendCalls++;
    __Fail(kErrNameExists);
}

TEST_F(DataObject, APromiseIsMadeOnceAndWaitsForItsFiles)
{
    gSendCalls = 0;
    UDragAndDrop::AddPromisedFileSysFlavor(mDrag, 4, "file");
    UDragAndDrop::SetSendHandler(mDrag, MakeLater, this);
    HRESULT result;
    // the drop has not happened yet: the list goes out without making anything
    _gDDData.running = mDrag;
    Get(CF_HDROP, result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(gSendCalls, 0);
    DropOutside();
    Get(CF_HDROP, result);
    EXPECT_EQ(result, S_OK);
    EXPECT_TRUE(mDrag->promiseDone);
    Get(CF_HDROP, result);
    // Three requests were made: one before the drop, one that made the files and one after. Only
    // the middle one called the handler, since promiseDone then answers for the rest.
    EXPECT_EQ(gSendCalls, 1);
    UTimer::Dispose(gTransfer);
}

TEST_F(DataObject, APromiseThatFailsEndsTheRequestAndTellsTheApplication)
{
    gSendCalls = 0;
    // Static because the message handler is a lambda without captures. It is cleared because it
    // would keep its contents if the test were run again in the same process.
    static std::vector<SError> sErrors;
    sErrors.clear();
    UApplication::SetMessageHandler([](void*, void*, Uint32 inMsg, const void* inData, Uint32) {
        if (inMsg == msg_Error)
            sErrors.push_back(*static_cast<const SError*>(inData));
    }, nullptr);
    UDragAndDrop::AddPromisedFileSysFlavor(mDrag, 4, "file");
    UDragAndDrop::SetSendHandler(mDrag, Fail, this);
    DropOutside();
    HRESULT result;
    Get(CF_HDROP, result);
    EXPECT_EQ(result, E_FAIL);
    // The failure is remembered: the second request fails at once without calling the handler
    // again, so the application also hears of one error and not two.
    Get(CF_HDROP, result);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(gSendCalls, 1);
    // The error does not leave GetData as an exception. It reaches the application's handler as a
    // message, so the messages are processed before the count is checked.
    UApplication::Process();
    ASSERT_EQ(sErrors.size(), 1u);
    EXPECT_EQ(sErrors[0].type, kErrNameExists.type);
    EXPECT_EQ(sErrors[0].id, kErrNameExists.id);
    UApplication::SetMessageHandler(nullptr, nullptr);
}

TEST_F(DataObject, APromiseDropOntoTheProgramsOwnWindowMakesNothing)
{
    gSendCalls = 0;
    UDragAndDrop::AddPromisedFileSysFlavor(mDrag, 4, "file");
    UDragAndDrop::SetSendHandler(mDrag, Fail, this);
    DropOutside();
    // The handler set here raises an error when called, so S_OK as well as the zero count shows
    // that it was left alone.
    _gDDData.overOwnWindow = true;
    HRESULT result;
    Get(CF_HDROP, result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(gSendCalls, 0);
}

// --- drags between the program's own windows through the system's drag loop

struct SDropLog {
    std::vector<Uint32> msgs;
    std::string text;
    Uint32 ownSize = 0;
    bool own = false;
    bool closeOnDrop = false;
    TWindowObj* window = nullptr;
};

void RecordDrag(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32)
{
    SDropLog& log = *static_cast<SDropLog*>(inContext);
    // Other window messages carry other data, so they must be dropped before inData is cast. The
    // range also takes in msg_DragLeave.
    if (inMsg < msg_DragEnter || inMsg > msg_Drop)
        return;
    log.msgs.push_back(inMsg);
    const SDragMsgData& d = *static_cast<const SDragMsgData*>(inData);
    if (inMsg == msg_Drop) {
        char text[32];
        log.text = Str(text, UDragAndDrop::GetFlavorData(d.drag, 1, flavor_Text, text, sizeof(text)));
        log.ownSize = UDragAndDrop::GetFlavorDataSize(d.drag, 1, 'QVFN');
        log.own = UDragAndDrop::Equals(d.drag, _gDDData.running);
        UDragAndDrop::AcceptDrop(d.drag);
        if (log.closeOnDrop) {
            // The window is disposed of inside its own handler, as the last use of it. Clearing
            // the pointer keeps TearDown from disposing of the same window twice.
            UWindow::Dispose(static_cast<TWindowObj*>(inObject));
            log.window = nullptr;
        }
    } else {
        // The choice made here is the effect that DragEnter reports back to the caller.
        UDragAndDrop::SetDragAction(d.drag, dragAction_Move);
    }
}

class OwnWindows : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::OleInitialize(nullptr);
        UApplication::Init();
        UTimer::Init();
        UWindow::Init();
        UGraphics::Init();
        URegion::Init();
        UDragAndDrop::Init();
    }

    void SetUp() override
    {
        // The points used by DragAndDrop, 800, 640 and its neighbour, lie inside these bounds.
        mLog.window = UWindow::New(SRect(700, 560, 900, 710), windowLayer_Document, 0, 0);
        UWindow::SetMessageHandler(mLog.window, RecordDrag, &mLog);
        UWindow::SetVisible(mLog.window, windowShow_Front);
        UApplication::Process();
        mDrag = UDragAndDrop::New();
        UDragAndDrop::AddTextFlavor(mDrag, 1, "ab\rc", 4);
        const Uint8 name[5] = {'n', 'a', 'm', 'e', 0};
        UDragAndDrop::AddFlavor(mDrag, 1, 'QVFN', name, 5);
        // Makes the program look like the source of a drag in progress without entering the
        // system's loop, so the target can recognise mDrag as its own.
        _gDDData.running = mDrag;
        _gDDData.source = true;
        mData = _DDNewDataObject(mDrag);
        mTarget = _DDNewDropTarget(mLog.window);
    }

    void TearDown() override
    {
        mTarget->Release();
        mData->Release();
        _gDDData = SDragState{true};
        UWindow::Dispose(mLog.window);
        UDragAndDrop::Dispose(mDrag);
        UApplication::Process();
    }

    // What the system's drag loop does over the window: enter, a move, then the drop.
    DWORD DragAndDrop()
    {
        const POINTL at = {800, 640};
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(mTarget->DragEnter(mData, MK_LBUTTON, at, &effect), S_OK);
        EXPECT_EQ(effect, DWORD(DROPEFFECT_MOVE));
        // Same point and same keys as on entry, so the window gets no message. The next call moves
        // by one pixel and gives the single msg_DragMove.
        EXPECT_EQ(mTarget->DragOver(MK_LBUTTON, at, &effect), S_OK);
        const POINTL next = {801, 640};
        EXPECT_EQ(mTarget->DragOver(MK_LBUTTON, next, &effect), S_OK);
        // The effect goes both ways: the allowed set on entry, the chosen one on return. It holds
        // only the move by now, so the full set is put back before the drop.
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(mTarget->Drop(mData, 0, next, &effect), S_OK);
        return effect;
    }

    SDropLog mLog;
    TDragObj* mDrag = nullptr;
    IDataObject* mData = nullptr;
    IDropTarget* mTarget = nullptr;
};

TEST_F(OwnWindows, ADropReachesTheWindowWithTheDragsDataAndGivesTheSenderACopy)
{
    // The handler asked for a move, but the sender is told of a copy. By OLE's convention a source
    // that is told of a move removes its original.
    EXPECT_EQ(DragAndDrop(), DWORD(DROPEFFECT_COPY));
    // a hover without a change sends nothing; every drop is followed by a leave
    EXPECT_EQ(mLog.msgs, (std::vector<Uint32>{msg_DragEnter, msg_DragMove, msg_Drop, msg_DragLeave}));
    EXPECT_EQ(mLog.text, "ab\rc");
    EXPECT_EQ(mLog.ownSize, 5u);
    EXPECT_TRUE(mLog.own);
}

TEST_F(OwnWindows, AWindowClosedByItsDropIsNotTouchedAfterwards)
{
    mLog.closeOnDrop = true;
    EXPECT_EQ(DragAndDrop(), DWORD(DROPEFFECT_COPY));
    // Without the closing msg_DragLeave of the test above: once the drop has disposed of the
    // window, there is nothing left to send it to.
    EXPECT_EQ(mLog.msgs, (std::vector<Uint32>{msg_DragEnter, msg_DragMove, msg_Drop}));
    EXPECT_EQ(mLog.window, nullptr);
}

// --- files dropped by another program, through the system's drag loop and the window's
// registered target

// What a window reads from a drop of files.
struct SFileDrop {
    int drops = 0;
    Uint32 count = 0;
    bool hasFiles = false;
    std::vector<std::string> paths;     // the file flavour's data, item by item (0-based)
    std::vector<std::string> names;     // the references' names, item by item (1-based)
};

void RecordFiles(void* inContext, void*, Uint32 inMsg, const void* inData, Uint32)
{
    if (inMsg < msg_DragEnter || inMsg > msg_Drop)
        return;
    const SDragMsgData& d = *static_cast<const SDragMsgData*>(inData);
    // Set on every drag message and not just on the drop, because the loop asks the target for its
    // effect on entry and on each move. A target that offers none gets no drop.
    UDragAndDrop::SetDragAction(d.drag, dragAction_Copy);
    if (inMsg != msg_Drop)
        return;
    SFileDrop& drop = *static_cast<SFileDrop*>(inContext);
    drop.drops++;
    drop.count = UDragAndDrop::GetItemCount(d.drag);
    drop.hasFiles = UDragAndDrop::HasFlavor(d.drag, flavor_File);
    for (Uint32 item = 1; item <= drop.count; item++) {
        char path[MAX_PATH];
        // The two calls count differently: for the first file, item is 1, the file flavour is read
        // at 0 and the reference at 1.
        drop.paths.push_back(Str(path, UDragAndDrop::GetFlavorData(d.drag, item - 1, flavor_File, path, sizeof(path))));
        TFileSysRefObj* ref = UDragAndDrop::GetFileSysFlavor(d.drag, item);
        // The name comes back with its length in the first byte. Zeroed beforehand, it gives an
        // empty string when there is no reference, so names keeps step with paths.
        Uint8 name[256] = {};
        if (ref)
            UFileSys::GetName(ref, name);
        drop.names.push_back(Str(name + 1, name[0]));
        UFileSys::Dispose(ref);
    }
    UDragAndDrop::AcceptDrop(d.drag);
}

// The other program's side: drops once the loop has asked it a few times, the button held
// meanwhile as far as it is concerned.
class CDropAfterSource : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObject) override
    {
        if (inID == IID_IUnknown || inID == IID_IDropSource) {
            *outObject = this;
            return S_OK;
        }
        *outObject = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed and nothing is ever deleted, because the object lives on the test's
    // stack. It must therefore outlast the DoDragDrop call.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL inEscape, DWORD) override
    {
        if (inEscape)
            return DRAGDROP_S_CANCEL;
        // The first three questions get S_OK and the fourth ends the drag with a drop. The key
        // state is ignored, as no real button is down.
        return ++mAsked < 4 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

    int mAsked = 0;
};

// The shell's own data object over files of a folder, as a file manager hands it to the loop.
IDataObject* ShellFilesObject(const std::string& inFolder, const std::vector<std::string>& inNames)
{
    auto wide = [](const std::string& inText) {
        std::wstring out;
        // Going through unsigned char keeps 0xE9 as U+00E9. A signed char would be extended to
        // 0xFFE9 and the file would not be found.
        for (unsigned char c : inText)
            out.push_back(wchar_t(c));      // Windows-1252 letters of these names are their own code points
        return out;
    };
    IShellFolder* desktop = nullptr;
    IShellFolder* folder = nullptr;
    PIDLIST_RELATIVE folderID = nullptr;
    std::vector<PIDLIST_RELATIVE> items;
    IDataObject* data = nullptr;
    // Each step needs the result of the one before, so the first failure skips the rest. The
    // pointers not yet filled stay null for the clean-up below.
    if (SUCCEEDED(::SHGetDesktopFolder(&desktop))
        && SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, wide(inFolder).data(), nullptr, &folderID, nullptr))
        && SUCCEEDED(desktop->BindToObject(folderID, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder)))) {
        for (const std::string& name : inNames) {
            PIDLIST_RELATIVE item = nullptr;
            if (SUCCEEDED(folder->ParseDisplayName(nullptr, nullptr, wide(name).data(), nullptr, &item, nullptr)))
                items.push_back(item);
        }
        // Asked for only if every name was found, so the caller gets either an object over all the
        // files or null, never one over some of them.
        if (items.size() == inNames.size())
            folder->GetUIObjectOf(nullptr, UINT(items.size()), const_cast<PCUITEMID_CHILD_ARRAY>(items.data()),
                                  IID_IDataObject, nullptr, reinterpret_cast<void**>(&data));
    }
    for (PIDLIST_RELATIVE item : items)
        ::CoTaskMemFree(item);
    ::CoTaskMemFree(folderID);
    if (folder)
        folder->Release();
    if (desktop)
        desktop->Release();
    // The reference passes to the caller, who must release it.
    return data;
}

TEST_F(OwnWindows, FilesDroppedByAnotherProgramReachTheWindowAsAFileList)
{
    // the pointer and the window under it belong to the desktop
    RUN_IN_OWN_DESKTOP();
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof(temp), temp);
    const std::string folder = std::string(temp) + "dropped files";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    // 0xE9 is the accented letter in the Windows set, which tests a name beyond ASCII; the space
    // in the second name tests that paths are not split there.
    const std::vector<std::string> names = {"one.txt", "two words.txt", "caf\xE9.txt"};
    for (const std::string& name : names) {
        HANDLE f = ::CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE) << name;
        ::CloseHandle(f);
    }
    IDataObject* files = ShellFilesObject(folder, names);
    ASSERT_NE(files, nullptr) << "the shell made no data object for the files";

    SFileDrop drop;
    UWindow::SetMessageHandler(mLog.window, RecordFiles, &drop);
    // the pointer is the display's: it goes where no other test program puts a window
    UWindow::SetBounds(mLog.window, SRect(940, 830, 1140, 980));
    _gDDData = SDragState{true};    // the program runs no drag of its own
    ::SetCursorPos(1040, 900);
    // The drag loop finds its target through the window under the pointer. If another window lay
    // on top, the drop would go there, so the test stops here.
    ASSERT_EQ(::WindowFromPoint(POINT{1040, 900}), _WindowToHandle(mLog.window));
    CDropAfterSource source;
    DWORD effect = DROPEFFECT_NONE;
    // Blocks and runs its own message loop until the source ends the drag. Three effects are
    // allowed, and the copy reported below is the one RecordFiles chose.
    EXPECT_EQ(::DoDragDrop(files, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect),
              DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    files->Release();

    ASSERT_EQ(drop.drops, 1);
    EXPECT_TRUE(drop.hasFiles);
    EXPECT_EQ(drop.count, 3u);
    ASSERT_EQ(drop.paths.size(), 3u);
    for (size_t i = 0; i < names.size(); i++) {
        // The file flavour gives full paths and the references give bare names, both in the order
        // in which the shell object was built.
        EXPECT_EQ(drop.paths[i], folder + "\\" + names[i]);
        EXPECT_EQ(drop.names[i], names[i]);
    }
    // The files go first, since a directory can be removed only when it is empty.
    for (const std::string& name : names)
        ::DeleteFileA((folder + "\\" + name).c_str());
    ::RemoveDirectoryA(folder.c_str());
}

} // namespace
