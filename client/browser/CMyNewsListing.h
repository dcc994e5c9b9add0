// The news replies read into rows: bundle and category listings (fields 323 and 320) and a category's article list (field 321) (twin: CMyNewsListing.cpp). Portable: the fuzz build reads them too.
#pragma once

#include "Types.h"
#include "UDateTime.h"
#include "UGUID.h"

#include <vector>

struct TFieldDataObj;
struct TIconObj;
class CMyNewsReadHistory;
class CNZReadList;

// Row types: the long listing form's, then the short form's own type bytes.
enum {
    newsType_Bundle = 2,
    newsType_Category = 3,
    newsType_ShortBundle = 1,
    newsType_ShortCategory = 10,
    newsType_ShortOther = 255
};

// One row of a bundle listing.
struct SNewsCatItm {
    TIconObj* icon;     // loaded by the view that shows the row; null in a row just read
    SGUID guid;         // as the server sent it; all zero but for long-form categories
    Uint32 addSN;
    Uint32 delSN;
    Uint16 count;
    Uint8 unread : 1;
    Uint8 type;
    Uint8 name[256];    // length-prefixed
};

// Appends the rows of one listing reply. The long form is read when the first field is 323;
// its records of another size or type are skipped. The short form ends at a field under 2
// bytes: false then, the rows before it kept. Categories of the long form are unread when they
// hold articles and the history says their add serial is new (no history: never).
bool ReadNewsCatListing(TFieldDataObj* inFields, CMyNewsReadHistory* inHist, std::vector<SNewsCatItm>& ioRows);
// The icon a row of that type shows.
Int32 NewsCatIconID(Uint8 inType);

// Flavour codes, OR-ed together in an article's flavors.
enum {
    newsFlavor_Text = 1,
    newsFlavor_Jpeg = 10,
    newsFlavor_Gif = 11
};

constexpr Uint32 kMaxNewsArticles = 10000;

struct SMyNewsArticle {
    Uint32 id;
    SDateTimeStamp dts;
    Uint32 flags;
    Uint32 size;        // every flavour's size together
    Uint16 flavCount;
    Uint16 flavors;
    Uint8 read : 1;
    Uint8 title[32];    // length-prefixed, cut to 31
    Uint8 poster[32];
};

// An article as read, with the row it answers: 1-based among the rows before it, 0 for one
// that starts a thread (also when the article it names is not among them).
struct SMyNewsArticleRow {
    SMyNewsArticle art;
    Uint32 parent;
};

enum ENewsArticleListRead {
    articleList_BadHeader,      // nothing read; the rows shown stay
    articleList_Read,           // every article read
    articleList_Cut             // the data ended inside an article: the rows before it
};

// Reads the data of field 321. With a read list: its total count becomes the list's count,
// every row's mark is CheckRead's answer, and a list read whole drops the ids not seen.
ENewsArticleListRead ReadNewsArticleList(const void* inData, Uint32 inSize, CNZReadList* inReadList,
                                         std::vector<SMyNewsArticleRow>& outRows);
// The code of one MIME type: exact, case-sensitive; 0 for any other.
Uint16 NewsFlavorCode(const Uint8* inType, Uint32 inLength);
// A field's bytes, with or without a final zero, are this text.
bool IsFlavorText(const void* inField, Uint32 inSize, const char* inText);
