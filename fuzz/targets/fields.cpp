// Field lists as they arrive in a transaction's body: every field read by position and by id.
#include "FuzzInput.h"
#include "UFieldData.h"

#include <cstring>

namespace {

// Each getter is called again with very little room (7, 5 and 1 bytes), so that longer fields have
// to be cut to fit.
void ReadByID(TFieldDataObj* inList, Uint16 inID)
{
    Uint8 buffer[300];
    Uint8 text[256];
    char ctext[64];
    // Taken first as a bound for the read: a field of 1000 bytes may yield at most 300 here, and
    // one of 10 at most 10.
    Uint32 size = UFieldData::GetFieldSize(inList, inID);
    Uint32 n = UFieldData::GetField(inList, inID, buffer, sizeof(buffer));
    if (n > size || n > sizeof(buffer))
        __builtin_trap();
    UFieldData::ReadField(inList, inID, size / 2, buffer, 7);
    UFieldData::GetInteger(inList, inID);
    UFieldData::GetPString(inList, inID, text, sizeof(text));
    UFieldData::GetPString(inList, inID, text, 5);
    UFieldData::GetCString(inList, inID, ctext, sizeof(ctext));
    UFieldData::GetCString(inList, inID, ctext, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x20000)
        return 0;
    TFieldDataObj* list = UFieldData::New(UMemory::NewHandle(inData, Uint32(inSize)));
    Uint8 buffer[64];
    Uint16 count = UFieldData::GetFieldCount(list);
    // Goes one position beyond either end of 1..count: a list of two fields is asked for 0, 1, 2
    // and 3. The 32-bit index keeps a count of 0xFFFF from wrapping.
    for (Uint32 i = 0; i <= Uint32(count) + 1; i++) {
        Uint16 id = UFieldData::GetFieldID(list, i);
        Uint32 size = UFieldData::GetFieldSizeByIndex(list, i);
        if (UFieldData::GetFieldByIndex(list, i, buffer, sizeof(buffer)) > size)
            __builtin_trap();
        // Starts at the last byte, 9 for a field of 10; an empty field starts at 0, as size - 1
        // would wrap.
        UFieldData::ReadFieldByIndex(list, i, size ? size - 1 : 0, buffer, sizeof(buffer));
        ReadByID(list, id);
    }
    ReadByID(list, 0);
    ReadByID(list, 0xFFFF);
    UFieldData::Dispose(list);
    return 0;
}
