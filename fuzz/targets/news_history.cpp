// The news read history: any file opens (a damaged one is replaced), lends lists and is written back, and what it wrote opens again with the same marks.
#include "FuzzInput.h"
#include "CMyNewsReadHistory.h"
#include "UFileSys.h"

#include <cstring>

namespace {

TFileSysRefObj* HistoryRef()
{
    static const char kPath[] = "Data\\News History";
    return UFileSys::_FSNewRefFromWinPath(kPath, sizeof(kPath) - 1);
}

SGUID Guid(Uint8 inByte)
{
    SGUID guid;
    std::memset(&guid, inByte, sizeof(guid));
    return guid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    _FSForgetAllFiles();
    if (inSize > 0x40000)
        return 0;
    TFileSysRefObj* file = HistoryRef();
    UFileSys::CreateFileAndOpen(file, 0, 0, fsCreate_Truncate, fsPerm_ReadWrite);
    UFileSys::Write(file, 0, inData, Uint32(inSize));
    UFileSys::Close(file);
    UFileSys::Dispose(file);

    Uint32 counts[3] = {};
    Refused([&] {
        CMyNewsReadHistory history(HistoryRef());
        for (Uint8 g = 1; g <= 3; g++) {
            CNZReadList* list = history.GetReadList(Guid(g));
            for (Uint32 i = 0; i + 1 < list->GetCount(); i++)
                if (list->mID[i] >= list->mID[i + 1])
                    __builtin_trap();
            list->SetRead(g * 1000, true);
            counts[g - 1] = list->GetCount();
        }
        history.PurgeToDisk();
    });
    if (!counts[0])
        return 0;
    CMyNewsReadHistory again(HistoryRef());
    for (Uint8 g = 1; g <= 3; g++)
        if (again.GetReadList(Guid(g))->GetCount() != counts[g - 1])
            __builtin_trap();
    return 0;
}
