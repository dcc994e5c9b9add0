// The threaded news of the fake server: a store of bundles, categories and threaded articles, and the handlers of 370, 371, 380-382, 400, 410 and 411 that answer from it; twin of FakeNews.cpp.
#pragma once

#include "FakeServer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SFakeArticle {
    Uint32 id = 0;
    Uint32 parent = 0;              // 0 starts a thread
    std::string title;
    std::string poster = "poster";
    Uint16 year = 2026;
    Uint32 seconds = 86400;
    Uint32 flags = 0;
    // flavours with their text; the size sent is the text's
    std::vector<std::pair<std::string, std::string>> flavors = {{"text/plain", "text"}};
};

struct SFakeNewsItem {
    bool isBundle = true;
    std::string name;
    std::string guid;               // 16 bytes for a category
    Uint32 addSN = 1;
    Uint32 delSN = 0;
    std::vector<std::unique_ptr<SFakeNewsItem>> children;     // a bundle's
    std::vector<SFakeArticle> articles;                       // a category's, in list order
};

class CFakeNewsStore {
public:
    CFakeNewsStore();

    // --- building (path: names from the top, "/"-separated; "" is the top)
    SFakeNewsItem& AddBundle(const std::string& inHolder, const std::string& inName);
    SFakeNewsItem& AddCategory(const std::string& inHolder, const std::string& inName, Uint8 inGuidByte);
    SFakeArticle& AddArticle(const std::string& inCategory, const SFakeArticle& inArticle);
    SFakeNewsItem* Find(const std::string& inPath);

    // --- how it answers
    bool shortForm = false;         // listings in fields 320 instead of 323
    std::map<Uint16, std::pair<Uint32, std::string>> errors;    // type -> error code and text
    Uint32 nextArticleID = 1000;

    // Installs the handlers on the server; the store must outlive it.
    void Install(CFakeServer& ioServer);

    // --- reading the wire forms, for tests and handlers alike
    // The path of field 325 as "/"-separated names; false when malformed.
    static bool ReadPath(const std::string& inData, std::string& outPath);
    static std::string MakePath(const std::string& inPath);
    // The article list data (field 321) of a category.
    std::string ArticleList(const SFakeNewsItem& inCategory) const;
    SFakeFields Listing(const SFakeNewsItem& inBundle) const;

    std::recursive_mutex mLock;
    SFakeNewsItem mRoot;

private:
    void Answer(CFakeConnection& ioConn, const SFakeTransaction& inRequest);
    SFakeFields ArticleFields(const SFakeNewsItem& inCategory, size_t inIndex) const;
};

// A category's long-form record (field 323 data), and a bundle's.
std::string FakeCategoryRecord(const std::string& inGuid, Uint16 inCount, Uint32 inAddSN, Uint32 inDelSN,
                               const std::string& inName);
std::string FakeBundleRecord(Uint16 inCount, const std::string& inName);
// Article list data as the layout gives it, from (id, parent, title, poster, flavours).
std::string FakeArticleListData(const std::vector<SFakeArticle>& inArticles, Uint32 inCount);
