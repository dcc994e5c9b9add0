// The readers of the message, user, account and private chat replies and pushes: a server's
// field list, and a user's information text searched for its account name.
#include "FuzzInput.h"
#include "QuorvelMessageReaders.h"
#include "UFieldData.h"
#include "UMemory.h"

#include <initializer_list>

// Takes the input first as plain information text, then as a field list. The four readers share
// that one list, so each also meets replies shaped for the others; the texts copied out of its
// fields then go back through the account name search.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x20000)
        return 0;
    Uint8 name[64];
    // The rooms are none, a few bytes, and one less than the buffer holds; the length returned may
    // not exceed the room given.
    for (Uint32 room : {0u, 3u, 63u}) {
        if (UMyMessages::FindAccountName(inData, Uint32(inSize), name, room) > room)
            __builtin_trap();
    }

    TFieldDataObj* list = UFieldData::New(UMemory::NewHandle(inData, Uint32(inSize)));
    SMyAccountReply account;
    SMyPrivMsgHead head;
    SMyInviteReply invite;
    SMyChatInvite chat;
    UMyMessages::ReadAccountReply(list, account);
    UMyMessages::ReadPrivMsgHead(list, head);
    UMyMessages::ReadInviteReply(list, invite);
    UMyMessages::ReadChatInvite(list, chat);
    if (head.userName[0] > 63)
        __builtin_trap();
    for (Uint16 id : {kFieldText, kFieldQuotedText, kFieldUserName}) {
        THdlObj* text = UMyMessages::NewFieldHandle(list, id);
        if (UMemory::GetSize(text) != UFieldData::GetFieldSize(list, id))
            __builtin_trap();
        // An empty handle is never locked: the null pointer skips the search, and the handle goes
        // straight to Dispose.
        if (void* p = UMemory::GetSize(text) ? UMemory::Lock(text) : nullptr) {
            UMyMessages::FindAccountName(p, UMemory::GetSize(text), name, 63);
            UMemory::Unlock(text);
        }
        UMemory::Dispose(text);
    }
    UFieldData::Dispose(list);
    return 0;
}
