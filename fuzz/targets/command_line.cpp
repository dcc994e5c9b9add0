// The command line the browser or the shell starts the program with (a URL or documents):
// split into items as GetDocumentToOpen takes them, each a file reference or an address to open.
#include "FuzzInput.h"
#include "UApplication.h"
#include "UApplication(W).h"
#include "UFileSys.h"
#include "UMemory.h"

#include <cstring>
#include <string>

namespace {

// Each address handed on is one whole item of the line.
void OnMessage(void* inLine, void*, Uint32 inMsg, const void* inData, Uint32 inDataSize)
{
    const std::string& line = *static_cast<const std::string*>(inLine);
    if (inMsg == kMsgOpenURL
        && (inDataSize == 0 || line.find(static_cast<const char*>(inData), 0, inDataSize) == std::string::npos))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UApplication::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    _FSForgetAllFiles();
    // the system hands over a zero-ended line
    const char* text = reinterpret_cast<const char*>(inData);
    const std::string line(text, strnlen(text, inSize));

    // the items: non-empty, zero-ended pieces of the line that together take no more than it
    _KeepCommandLine(line.c_str());
    Uint32 size, total = 0;
    while (char* item = _TakeCommandLineItem(size)) {
        total += size;
        if (size == 0 || std::strlen(item) != size || total > line.size() || line.find(item) == std::string::npos)
            __builtin_trap();
        UMemory::Dispose(item);
    }
    if (_gCmdLineStr)
        __builtin_trap();

    // as the application takes them
    UApplication::SetMessageHandler(OnMessage, const_cast<std::string*>(&line));
    _KeepCommandLine(line.c_str());
    Refused([&] {
        while (TFileSysRefObj* ref = UApplication::GetDocumentToOpen())
            UFileSys::Dispose(ref);
    });
    // a refused item leaves the rest of the line for the next call
    while (_gCmdLineStr)
        if (char* item = _TakeCommandLineItem(size))
            UMemory::Dispose(item);
    UApplication::Process();
    return 0;
}
