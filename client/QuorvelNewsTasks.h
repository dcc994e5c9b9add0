// The threaded news requests: listing bundles and categories, reading, posting and deleting articles, making and deleting bundles and categories (twin: QuorvelNewsTasks.cpp).
#pragma once

#include "QuorvelTasks.h"

#include <vector>

// Every news task sends its request at construction; the listing and reading ones follow
// the reply's bytes and hand it to the application's router, the others check the error.
//   stage        waits for         then
//   AwaitReply   the reply         routed (listings, articles) or checked; finished

// Lists a bundle (370); the top bundle has no path.
class CMyGetNewsCatListTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyGetNewsCatListTask(const void* inPath, Uint32 inPathSize);

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    std::vector<Uint8> mPathData;
    Str255 mName;                   // the bundle's last level, empty for the top
};

// The news opened at a path given at start-up: a path that names a category lists its bundle
// once, then selects and opens the category.
class CMyStartupGetNewsCatListTask : public CMyGetNewsCatListTask {
public:
    CMyStartupGetNewsCatListTask(const void* inPath, Uint32 inPathSize, const Uint8* inCategoryName);

    void Process() override;

    Str255 mCategoryName;
};

// Makes a bundle (381) or a category (382) in the bundle at the path.
class CMyNewNewsFldrTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyNewNewsFldrTask(const void* inPath, Uint32 inPathSize, const Uint8* inName);

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    Str255 mName;
};

class CMyNewNewsCatTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyNewNewsCatTask(const void* inPath, Uint32 inPathSize, const Uint8* inName);

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    Str255 mName;
};

// Deletes the bundle or category of that name in the holder bundle (380). An item path that
// does not fit 2,048 bytes fails (1,2) and sends nothing.
class CMyDeleteNewsFldrItemTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyDeleteNewsFldrItemTask(const Uint8* inItemName, Uint16 inType, const void* inPath, Uint32 inPathSize);

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    Str255 mName;
};

// Lists a category's articles (371).
class CMyGetNewsArtListTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyGetNewsArtListTask(const void* inPath, Uint32 inPathSize);

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    std::vector<Uint8> mPathData;
    Str255 mName;
};

// Reads one article (400); inOptions is the navigation command that asked (1170, 1171, 1176,
// 1177), any other value none.
class CMyGetNewsArticleDataTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyGetNewsArticleDataTask(const void* inPath, Uint32 inPathSize, Uint32 inID, const Uint8* inArticTitle,
                              const char* inFlavor, Uint32 inOptions);

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
    bool GetThisNewsArticle(const void* inPath, Uint32 inPathSize, Uint32 inID) const;

    std::vector<Uint8> mPathData;
    Uint32 mID;
    Str255 mName;
    Uint32 mInfoAction;             // the navigation command, 0 none
};

// Posts a text article (410); a text that does not fit one field (65,535 bytes) fails (1,10)
// and sends nothing.
class CMyPostNewsTextArticle : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyPostNewsTextArticle(const void* inPath, Uint32 inPathSize, Uint32 inParentID, const Uint8* inTitle,
                           Uint32 inFlags, const void* inData, Uint32 inDataSize);

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    Str255 mName;
};

// Deletes an article (411), with its replies when asked.
class CMyNewsDeleteArticTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyNewsDeleteArticTask(const void* inPath, Uint32 inPathSize, Uint32 inArticID, const Uint8* inTitle,
                           bool inDeleteChildren);

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    Str255 mName;
};

// The largest field a request carries.
constexpr Uint32 kMaxFieldSize = 65535;
// Item paths of a deletion are built in this much room.
constexpr Uint32 kMaxNewsPathSize = 2048;
