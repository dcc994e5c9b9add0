// News replies: listings of either form and article lists, read into rows that stay within their records, threads that only point back.
#include "FuzzInput.h"
#include "CMyNewsListing.h"
#include "CMyNewsReadHistory.h"
#include "UFieldData.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x20000)
        return 0;
    // the input as fields: an id selector, a 16-bit size and the data
    TFieldDataObj* fields = UFieldData::New();
    const Uint16 kIDs[] = {323, 320, 321, 101};
    size_t at = 0;
    while (at + 3 <= inSize) {
        const Uint16 id = kIDs[inData[at] % 4];
        const Uint32 size = std::min<Uint32>(Uint32(inData[at + 1] << 8 | inData[at + 2]), Uint32(inSize - at - 3));
        UFieldData::AddField(fields, id, inData + at + 3, size);
        at += 3 + size;
    }
    std::vector<SNewsCatItm> rows;
    Refused([&] { ReadNewsCatListing(fields, nullptr, rows); });
    for (const SNewsCatItm& row : rows)
        if (row.icon)
            __builtin_trap();
    UFieldData::Dispose(fields);

    CNZReadList list(nullptr, 0);
    list.SetRead(1, true);
    std::vector<SMyNewsArticleRow> articles;
    const ENewsArticleListRead result = ReadNewsArticleList(inData, Uint32(inSize), &list, articles);
    if (articles.size() > kMaxNewsArticles || (result == articleList_BadHeader && !articles.empty()))
        __builtin_trap();
    for (size_t i = 0; i < articles.size(); i++)
        if (articles[i].parent > i || articles[i].art.title[0] > 31 || articles[i].art.poster[0] > 31)
            __builtin_trap();
    return 0;
}
