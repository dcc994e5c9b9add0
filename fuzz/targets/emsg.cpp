// 'EMSG' items: id-indexed arrays of error texts, looked up by id.
#include "FuzzInput.h"
#include "UError.h"

#include <initializer_list>
#include <vector>

namespace {

void Lookup(const std::vector<Uint8>& inItem, Uint32 inID)
{
    Uint8 text[256];
    if (UIDVarArray::GetItem(inItem.data(), Uint32(inItem.size()), inID, text, sizeof(text)) > sizeof(text))
        __builtin_trap();
    UIDVarArray::GetItem(inItem.data(), Uint32(inItem.size()), inID, text, 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    std::vector<Uint8> item(inData, inData + inSize);
    for (Uint32 id : {0u, 1u, 0x7FFFu, 0xFFFFFFFFu})
        Lookup(item, id);
    // every id the table names, and the ones beside it
    for (Uint32 at = 16; at + 4 <= inSize && at < 16 + 8 * 64; at += 8) {
        Uint32 id = ReadBE32(inData + at);
        Lookup(item, id - 1);
        Lookup(item, id);
        Lookup(item, id + 1);
    }
    return 0;
}
