// What a tracker sends and the tracker block: server records read from any message data stay
// within it, the search rule takes any text, and a block is read without reaching past its end.
#include "CMyTrackerData.h"
#include "FuzzInput.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x10000)
        return 0;
    const Uint32 size = Uint32(inSize);

    // the input as one message's records
    Uint32 at = 0;
    SMyServerRecord rec;
    Uint8 name[256];
    while (UMyTrackerData::ReadServerRecord(inData, size, at, rec)) {
        if (at > size || rec.desc + 1 + rec.desc[0] > inData + size)
            __builtin_trap();
        std::memcpy(name, rec.name, rec.name[0] + 1);
    }

    // its first bytes as a search text over the rest
    Uint8 text[256] = {0};
    const Uint32 textSize = size ? inData[0] % 64 : 0;
    if (textSize + 1 <= size) {
        text[0] = Uint8(textSize);
        std::memcpy(text + 1, inData + 1, textSize);
        const Uint32 rest = size - textSize - 1;
        Uint8 searched[256] = {0};
        searched[0] = Uint8(rest > 255 ? 255 : rest);
        std::memcpy(searched + 1, inData + textSize + 1, searched[0]);
        UMyTrackerData::FilterPasses(text, searched, searched);
    }

    // the input as a tracker block, and what was read written and read back the same
    SMyTrackerBlockHead head;
    bool complete = false;
    std::string again;
    Refused([&] {
        const Uint32 value = UMyTrackerData::ReadBlock(inData, size, head, complete, [&](const SMyTrackerText& t) {
            for (const Uint8* s : {t.login, t.pass, t.address, t.name, t.comments})
                if (s[0] > kTrackerTextMaxKept)
                    __builtin_trap();
            if (again.empty())
                UMyTrackerData::StartBlock(head, again);
            UMyTrackerData::AddBlockRecord(t, again);
        });
        if (complete && !again.empty()) {
            UMyTrackerData::FinishBlock(again);
            SMyTrackerBlockHead head2;
            bool complete2 = false;
            const Uint32 value2 = UMyTrackerData::ReadBlock(again.data(), Uint32(again.size()), head2, complete2,
                                                            [](const SMyTrackerText&) {});
            if (!complete2 || value2 != value)
                __builtin_trap();
        }
    });
    return 0;
}
