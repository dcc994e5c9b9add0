// Portable half of UApplication.h: the application queue, the run loop over the system's messages, the command line and the clean-up lists; twin of UApplication(W).cpp.
#include "UApplication.h"
#include "UApplication(W).h"
#include "UError.h"
#include "UFileSys.h"
#include "UMemory.h"
#include "UUrlText.h"

#include <cstring>

char* _gCmdLineStr = nullptr;
Uint32 _gCmdLineStrSize = 0;
Uint32 _gCmdLineStrOffset = 0;

namespace {

TMessageSysObj* gAppQueue = nullptr;
bool gQuit = false;
bool gWaiting = false;   // only while blocked for the next system message

bool RunQueued(const Uint32* inFilter)
{
    bool ran = false;
    while (UMessageSys::Execute(gAppQueue, inFilter))
        ran = true;
    return ran;
}

// Frees a command-line item when it goes out of scope.
class StItem {
public:
    explicit StItem(char* inItem) : mItem(inItem) {}
    ~StItem() { UMemory::Dispose(mItem); }
    StItem(const StItem&) = delete;
    StItem& operator=(const StItem&) = delete;

private:
    char* mItem;
};

class StWaiting {
public:
    StWaiting() { gWaiting = true; }
    ~StWaiting() { gWaiting = false; }
};

} // namespace

// --- the queue

void UApplication::Init()
{
    if (gAppQueue)
        return;
    gAppQueue = UMessageSys::New();
    if (_gCmdLineStr)
        UMessageSys::Post(gAppQueue, msg_OpenDocuments, nullptr, 0, 0, nullptr, nullptr, nullptr);
}

void UApplication::SetMessageHandler(TMessageProc inProc, void* inContext)
{
    UMessageSys::SetDefaultProc(gAppQueue, inProc, inContext);
}

void UApplication::PostMessage(Uint32 inMsg, const void* inData, Uint32 inDataSize, Int16 inPriority,
                               TMessageProc inProc, void* inContext, void* inObject)
{
    UMessageSys::Post(gAppQueue, inMsg, inData, inDataSize, inPriority, inProc, inContext, inObject);
    if (gWaiting)
        _WakeSystemWait();
}

void UApplication::ReplaceMessage(Uint32 inMsg, const void* inData, Uint32 inDataSize, Int16 inPriority,
                                  TMessageProc inProc, void* inContext, void* inObject)
{
    UMessageSys::Replace(gAppQueue, inMsg, inData, inDataSize, inPriority, inProc, inContext, inObject);
}

void UApplication::FlushMessages(TMessageProc inProc, void* inContext, void* inObject)
{
    // without a queue nothing can be queued; destructors flush and must not fail
    if (gAppQueue)
        UMessageSys::Flush(gAppQueue, inProc, inContext, inObject);
}

void UApplication::SendMessage(Uint32 inMsg, const void* inData, Uint32 inDataSize, Int16 /*inPriority*/,
                               TMessageProc inProc, void* inContext, void* inObject)
{
    UMessageSys::Send(gAppQueue, inMsg, inData, inDataSize, inProc, inContext, inObject);
}

// --- the loop

void UApplication::Process()
{
    _DispatchSystemMessages();
    RunQueued(nullptr);
}

void UApplication::ProcessOnly(const Uint32* inFilter)
{
    _DispatchSystemMessages();
    RunQueued(inFilter);
}

void UApplication::ProcessAndSleep()
{
    // One system message a pass: a loop that waits for a condition comes back anyway, and
    // where a look at the system's queue is a round trip to the window server, the look that
    // would find it empty costs as much as dispatching a message.
    bool busy = _DispatchSystemMessages(true);
    busy = RunQueued(nullptr) || busy;
    // what just ran may have met the caller's condition (or quit): sleeping now would
    // leave it unseen until some unrelated system message arrives
    if (busy)
        return;
    {
        StWaiting waiting;
        _WaitSystemMessage();
    }
    // outside the wait: what the dispatch posts needs no wake-up
    _DispatchSystemMessages(true);
}

void UApplication::Run()
{
    while (!gQuit) {
        Process();
        // messages queued before and during a quit have run
        if (gQuit)
            break;
        ProcessAndSleep();
    }
    gQuit = false;
}

void UApplication::Quit()
{
    UProgramCleanup::CleanupAppl();
    gQuit = true;
}

bool UApplication::IsQuitting()
{
    return gQuit;
}

TFileSysRefObj* UApplication::GetDocumentToOpen()
{
    Uint32 size;
    while (char* item = _TakeCommandLineItem(size)) {
        StItem guard(item);
        Uint32 addrStart, addrSize;
        if (!_GetURLAddress(item, size, addrStart, addrSize))
            return UFileSys::_FSNewRefFromWinPath(item, size);
        // the client opens URLs itself; the item names no file
        PostMessage(kMsgOpenURL, item, size, 0);
    }
    return nullptr;
}

TFileSysRefObj* UApplication::GetAppRef()
{
    return UFileSys::_FSGetModuleRef();
}

void UApplication::SetCanOpenDocuments(bool /*inCanOpen*/)
{
}

void UApplication::ShowWantsAttention()
{
}

// --- the command line

bool _IsEmbeddingCommandLine(const char* inText)
{
    static const char kEmbedding[] = "-embedding";
    for (Uint32 i = 0; i < sizeof(kEmbedding) - 1; ++i) {
        char c = inText[i];   // a shorter line stops at its zero, which matches nothing
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != kEmbedding[i])
            return false;
    }
    return true;
}

void _KeepCommandLine(const char* inText)
{
    if (!inText || !*inText || _IsEmbeddingCommandLine(inText))
        return;
    Uint32 size = Uint32(std::strlen(inText));
    try {
        _gCmdLineStr = static_cast<char*>(UMemory::New(inText, size + 1));
        _gCmdLineStrSize = size;
        _gCmdLineStrOffset = 0;
    } catch (...) {
    }
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void ForgetCommandLine()
{
    UMemory::Dispose(_gCmdLineStr);
    _gCmdLineStr = nullptr;
    _gCmdLineStrSize = 0;
    _gCmdLineStrOffset = 0;
}

} // namespace

char* _TakeCommandLineItem(Uint32& outSize)
{
    while (_gCmdLineStr && _gCmdLineStrOffset < _gCmdLineStrSize) {
        const char* rest = _gCmdLineStr + _gCmdLineStrOffset;
        Uint32 restSize = _gCmdLineStrSize - _gCmdLineStrOffset;
        const char* item;
        Uint32 itemSize;

        const char* firstColon = static_cast<const char*>(std::memchr(rest, ':', restSize));
        bool oneColonAtMost = !firstColon || !std::memchr(firstColon + 1, ':', rest + restSize - firstColon - 1);
        if (_gCmdLineStrOffset == 0 && oneColonAtMost) {
            // a whole line with at most one colon is one item: a path may hold blanks
            item = rest;
            itemSize = restSize;
            if (itemSize && item[0] == '"') {
                ++item;
                --itemSize;
            }
            if (itemSize && item[itemSize - 1] == '"')
                --itemSize;
            _gCmdLineStrOffset = _gCmdLineStrSize;
        } else {
            itemSize = 0;
            while (itemSize < restSize && !IsBlank(rest[itemSize]))
                ++itemSize;
            item = rest;
            _gCmdLineStrOffset += itemSize + (itemSize < restSize ? 1 : 0);
        }

        char* copy = nullptr;
        if (itemSize) {
            copy = static_cast<char*>(UMemory::New(itemSize + 1));
            std::memcpy(copy, item, itemSize);
            copy[itemSize] = 0;
        }
        if (_gCmdLineStrOffset >= _gCmdLineStrSize)
            ForgetCommandLine();
        // runs of blanks give empty items, which name nothing
        if (copy) {
            outSize = itemSize;
            return copy;
        }
    }
    if (_gCmdLineStr)
        ForgetCommandLine();
    return nullptr;
}

// --- clean-up lists

namespace {

// Procedure addresses in a handle, created on the first install.
struct SCleanupList {
    THdlObj* procs = nullptr;
    Uint16 count = 0;
};

SCleanupList gSystemList;
SCleanupList gApplList;

void Install(SCleanupList& ioList, TCleanupProc inProc)
{
    if (ioList.procs)
        UMemory::Append(ioList.procs, &inProc, sizeof(inProc));
    else
        ioList.procs = UMemory::NewHandle(&inProc, sizeof(inProc));
    ++ioList.count;
}

void RunList(SCleanupList& ioList)
{
    // taken off first: a procedure that installs another starts a fresh list
    THdlObj* procs = ioList.procs;
    Uint16 count = ioList.count;
    ioList.procs = nullptr;
    ioList.count = 0;
    for (Uint16 i = 0; i < count; ++i) {
        TCleanupProc proc;
        UMemory::Read(procs, i * sizeof(proc), &proc, sizeof(proc));
        try {
            proc();
        } catch (...) {
        }
    }
    UMemory::Dispose(procs);
}

// Runs the system list as the program's static objects are destroyed.
struct StSystemCleanup {
    ~StSystemCleanup() { UProgramCleanup::CleanupSystem(); }
} gSystemCleanupAtExit;

} // namespace

void UProgramCleanup::InstallSystem(TCleanupProc inProc)
{
    Install(gSystemList, inProc);
}

void UProgramCleanup::InstallAppl(TCleanupProc inProc)
{
    Install(gApplList, inProc);
}

void UProgramCleanup::CleanupAppl()
{
    RunList(gApplList);
}

void UProgramCleanup::CleanupSystem()
{
    RunList(gSystemList);
}
