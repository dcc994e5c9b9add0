// The client's field encodings read from a server's transaction: file and user list
// entries, privileges, date stamps and complemented texts.
#include "FuzzInput.h"
#include "QuorvelProtocol.h"

// Uses the same bytes three ways: as a file entry, as a user entry, and as a field list whose
// fields are each read as every kind of value. No result of one reading feeds another, so a single
// input exercises them all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x20000)
        return 0;
    SMyFileListEntry file;
    SMyUserListEntry user;
    UMyProtocol::ReadFileListEntry(inData, Uint32(inSize), file);
    UMyProtocol::ReadUserListEntry(inData, Uint32(inSize), user);
    if (file.name[0] > 255 || user.name[0] > 63)
        __builtin_trap();

    TFieldDataObj* list = UFieldData::New(UMemory::NewHandle(inData, Uint32(inSize)));
    for (Uint32 i = 1; i <= UFieldData::GetFieldCount(list); i++) {
        Uint16 id = UFieldData::GetFieldID(list, i);
        SMyUserAccess access;
        SDateTimeStamp stamp;
        Uint8 text[256];
        // The id does not choose the reader, so each one also meets fields of sizes and contents
        // meant for another kind.
        UMyProtocol::GetAccess(list, id, access);
        UMyProtocol::GetDateStamp(list, id, stamp);
        UMyProtocol::GetComplementedPString(list, id, text, sizeof(text));
        UMyProtocol::GetComplementedPString(list, id, text, 3);
    }
    UFieldData::Dispose(list);
    return 0;
}
