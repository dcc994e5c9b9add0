// The fake server's threaded news (twin: FakeNews.h).
#include "FakeNews.h"

#include "QuorvelProtocol.h"

#include <cstring>

namespace {

// Keeps a tree of news bundles and categories in memory and answers the threaded news requests
// from it. Install sends all the request types to Answer, which decodes the path, finds the item
// and then lists, reads, posts, creates or deletes. Inside the store a path is names joined by
// slashes, while on the wire it is a counted list of names; ReadPath and MakePath convert between
// the two. One recursive lock guards the tree, because Answer and the Add methods call Find while
// they hold it.
std::string BE16(Uint16 inValue)
{
    return {char(inValue >> 8), char(inValue)};
}

std::string BE32(Uint32 inValue)
{
    return {char(inValue >> 24), char(inValue >> 16), char(inValue >> 8), char(inValue)};
}

// The length goes into one byte, so a longer text is cut to 255 bytes. "Bob" becomes 03 followed
// by its three letters, and an empty text is a single zero byte.
std::string PStr(const std::string& inText)
{
    const std::string cut = inText.substr(0, 255);
    return std::string(1, char(cut.size())) + cut;
}

// For "a/b" the first slash is at 1, so "a" is taken and the search goes on at 2; no slash
// follows, so "b" runs to the end. An empty path gives no names, which is how the root is meant. A
// name cannot itself contain a slash.
std::vector<std::string> Split(const std::string& inPath)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at < inPath.size()) {
        const size_t slash = inPath.find('/', at);
        const size_t end = slash == std::string::npos ? inPath.size() : slash;
        names.push_back(inPath.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// An empty holder is the root, so the name then stands alone without a leading slash.
std::string Join(const std::string& inHolder, const std::string& inName)
{
    return inHolder.empty() ? inName : inHolder + "/" + inName;
}

// Depth-first order of a category's articles with their levels: the order the server keeps
// its links in (previous and next among siblings, the first reply).
struct SLinks {
    // 0 stands for no such article, so article ids must start above it.
    Uint32 prev = 0, next = 0, parent = 0, firstChild = 0;
};

// One pass in stored order finds all the links. With 1 at the top, 2 and 4 as replies to 1, and 3
// at the top, article 1 gets first child 2 and next 3, while article 2 gets parent 1 and next 4.
SLinks LinksOf(const std::vector<SFakeArticle>& inArticles, size_t inIndex)
{
    SLinks links;
    const SFakeArticle& art = inArticles[inIndex];
    links.parent = art.parent;
    Uint32 previous = 0;
    bool seen = false;
    for (const SFakeArticle& other : inArticles) {
        // This must come before the sibling test below, which skips every article with another
        // parent, the replies among them.
        if (other.parent == art.id && !links.firstChild)
            links.firstChild = other.id;
        if (other.parent != art.parent)
            continue;
        if (other.id == art.id) {
            seen = true;
            // Here previous holds the last sibling met before the article itself, or 0 if it is
            // the first.
            links.prev = previous;
            continue;
        }
        if (seen && !links.next)
            links.next = other.id;
        previous = other.id;
    }
    return links;
}

} // namespace

std::string FakeCategoryRecord(const std::string& inGuid, Uint16 inCount, Uint32 inAddSN, Uint32 inDelSN,
                               const std::string& inName)
{
    std::string guid = inGuid;
    // The guid takes exactly 16 bytes whatever the caller gave: a short one is filled with zeros,
    // a long one cut. The fields after it would shift otherwise. With the name "News" the record
    // is 2 + 2 + 16 + 4 + 4 + 5 = 33 bytes.
    guid.resize(16, '\0');
    return BE16(3) + BE16(inCount) + guid + BE32(inAddSN) + BE32(inDelSN) + PStr(inName);
}

// Shorter than a category's record, with no guid or serial numbers: "News" takes 2 + 2 + 5 = 9
// bytes. The leading number tells the two kinds apart.
std::string FakeBundleRecord(Uint16 inCount, const std::string& inName)
{
    return BE16(2) + BE16(inCount) + PStr(inName);
}

// The count is a separate argument, so a test can announce a number that differs from the articles
// that follow. The head is 4 + 4 + 1 + 1 = 10 bytes; each article has 22 fixed bytes, then its
// title, poster and flavors.
std::string FakeArticleListData(const std::vector<SFakeArticle>& inArticles, Uint32 inCount)
{
    std::string data = BE32(0) + BE32(inCount) + PStr("") + PStr("");
    for (const SFakeArticle& art : inArticles) {
        data += BE32(art.id) + BE16(art.year) + BE16(0) + BE32(art.seconds) + BE32(art.parent) + BE32(art.flags);
        data += BE16(Uint16(art.flavors.size())) + PStr(art.title) + PStr(art.poster);
        // Only the size of each flavor's data is listed, not the data. The size has two bytes, so
        // anything larger is given as 65535 instead of wrapping round to a small number.
        for (const auto& flavor : art.flavors)
            data += PStr(flavor.first) + BE16(Uint16(std::min<size_t>(flavor.second.size(), 0xFFFF)));
    }
    return data;
}

CFakeNewsStore::CFakeNewsStore()
{
    // The root must count as a bundle, or requests with an empty path could neither list it nor
    // create anything in it.
    mRoot.isBundle = true;
}

// Walks down one name at a time and returns null as soon as a name is missing; an empty path
// returns the root. The pointer is good until the item or one of its holders is deleted.
SFakeNewsItem* CFakeNewsStore::Find(const std::string& inPath)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    SFakeNewsItem* item = &mRoot;
    for (const std::string& name : Split(inPath)) {
        SFakeNewsItem* found = nullptr;
        // The loop does not stop at a match, so among children of the same name the last one added
        // is found.
        for (auto& child : item->children)
            if (child->name == name)
                found = child.get();
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

// The holder must already exist. The new item is held by its own pointer in the list, so the
// returned reference stays good when more siblings are added.
SFakeNewsItem& CFakeNewsStore::AddBundle(const std::string& inHolder, const std::string& inName)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    SFakeNewsItem* holder = Find(inHolder);
    auto item = std::make_unique<SFakeNewsItem>();
    item->isBundle = true;
    item->name = inName;
    holder->children.push_back(std::move(item));
    return *holder->children.back();
}

SFakeNewsItem& CFakeNewsStore::AddCategory(const std::string& inHolder, const std::string& inName, Uint8 inGuidByte)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    SFakeNewsItem* holder = Find(inHolder);
    auto item = std::make_unique<SFakeNewsItem>();
    item->isBundle = false;
    item->name = inName;
    // Sixteen bytes made from one, so that categories with different bytes get different guids,
    // the same on each run. For 0x41 that is fifteen times 0x41 and then 0x41 ^ 0x5A = 0x1B.
    item->guid = std::string(15, char(inGuidByte)) + char(inGuidByte ^ 0x5A);
    holder->children.push_back(std::move(item));
    return *holder->children.back();
}

// The category must exist. The articles are held by value, so the returned reference may become
// invalid with the next article added or removed. The raised serial number appears in the
// category's record.
SFakeArticle& CFakeNewsStore::AddArticle(const std::string& inCategory, const SFakeArticle& inArticle)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    SFakeNewsItem* category = Find(inCategory);
    category->articles.push_back(inArticle);
    category->addSN++;
    return category->articles.back();
}

// Reads a two-byte count, then for each level two skipped bytes, a length byte and the name. For
// "a/b" that is 2 + 4 + 4 = 10 bytes. Empty data is valid and means the root. After a failure the
// path may hold the levels read so far, so it must not be used.
bool CFakeNewsStore::ReadPath(const std::string& inData, std::string& outPath)
{
    outPath.clear();
    if (inData.empty())
        return true;
    if (inData.size() < 2)
        return false;
    const Uint32 levels = Uint8(inData[0]) << 8 | Uint8(inData[1]);
    size_t at = 2;
    for (Uint32 i = 0; i < levels; i++) {
        // Checked before the length byte is read; the next test then makes sure that the name
        // itself fits.
        if (at + 3 > inData.size())
            return false;
        const size_t length = Uint8(inData[at + 2]);
        if (at + 3 + length > inData.size())
            return false;
        outPath = Join(outPath, inData.substr(at + 3, length));
        at += 3 + length;
    }
    // Bytes left after the last level make the path invalid too.
    return at == inData.size();
}

// The reverse of ReadPath. The root gives no data at all rather than a count of 0.
std::string CFakeNewsStore::MakePath(const std::string& inPath)
{
    if (inPath.empty())
        return "";
    const std::vector<std::string> names = Split(inPath);
    std::string data = BE16(Uint16(names.size()));
    for (const std::string& name : names)
        data += std::string(2, '\0') + PStr(name);
    return data;
}

std::string CFakeNewsStore::ArticleList(const SFakeNewsItem& inCategory) const
{
    return FakeArticleListData(inCategory.articles, Uint32(inCategory.articles.size()));
}

SFakeFields CFakeNewsStore::Listing(const SFakeNewsItem& inBundle) const
{
    SFakeFields fields;
    for (const auto& child : inBundle.children) {
        // The short form has one byte for the kind, 1 for a bundle and 10 for a category, and then
        // the bare name without a length. The long form adds the count: children for a bundle,
        // articles for a category.
        if (shortForm) {
            fields.push_back({kFieldNewsCatNameItem, std::string(1, char(child->isBundle ? 1 : 10)) + child->name});
        } else if (child->isBundle) {
            fields.push_back({kFieldNewsCatInfoItem, FakeBundleRecord(Uint16(child->children.size()), child->name)});
        } else {
            fields.push_back({kFieldNewsCatInfoItem, FakeCategoryRecord(child->guid, Uint16(child->articles.size()),
                                                                        child->addSN, child->delSN, child->name)});
        }
    }
    return fields;
}

SFakeFields CFakeNewsStore::ArticleFields(const SFakeNewsItem& inCategory, size_t inIndex) const
{
    const SFakeArticle& art = inCategory.articles[inIndex];
    // The links are worked out on each request and not stored, so they stay right after posts and
    // deletions.
    const SLinks links = LinksOf(inCategory.articles, inIndex);
    SFakeFields fields;
    fields.push_back(FakeText(kFieldNewsArticleTitle, art.title));
    fields.push_back(FakeText(kFieldNewsArticlePoster, art.poster));
    fields.push_back({kFieldNewsArticleDate, BE16(art.year) + BE16(0) + BE32(art.seconds)});
    fields.push_back(FakeInteger(kFieldNewsArticlePrevID, links.prev));
    fields.push_back(FakeInteger(kFieldNewsArticleNextID, links.next));
    fields.push_back(FakeInteger(kFieldNewsArticleParentID, links.parent));
    fields.push_back(FakeInteger(kFieldNewsArticleFirstChildID, links.firstChild));
    // Only the first flavor is sent. An article without any gets neither the flavor nor the data
    // field.
    if (!art.flavors.empty()) {
        fields.push_back(FakeText(kFieldNewsArticleFlavor, art.flavors[0].first));
        fields.push_back({kFieldNewsArticleData, art.flavors[0].second});
    }
    return fields;
}

void CFakeNewsStore::Install(CFakeServer& ioServer)
{
    // All types share one handler, which captures this store by pointer; the store must therefore
    // outlive the server's use of it.
    for (Uint16 type : {kTranGetNewsCatList, kTranGetNewsArtList, kTranDeleteNewsFldrItem, kTranNewNewsFldr,
                        kTranNewNewsCat, kTranGetNewsArticleData, kTranPostNewsTextArticle, kTranNewsDeleteArtic})
        ioServer.On(type, [this](CFakeConnection& ioConn, const SFakeTransaction& inRequest) {
            Answer(ioConn, inRequest);
        });
}

void CFakeNewsStore::Answer(CFakeConnection& ioConn, const SFakeTransaction& inRequest)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // An error set by the test for this request type comes before everything else, so the tree is
    // not changed and even a malformed request gets that error.
    auto error = errors.find(inRequest.type);
    if (error != errors.end()) {
        ioConn.ReplyError(inRequest, error->second.first, error->second.second);
        return;
    }
    std::string path;
    const std::string pathData = FakeFieldData(inRequest.fields, kFieldNewsPath);
    if (!inRequest.fieldsValid || !ReadPath(pathData, path)) {
        ioConn.ReplyError(inRequest, 1, "Bad request.");
        return;
    }
    // This may be null. Each case below tests it together with the kind of item it needs.
    SFakeNewsItem* item = Find(path);
    auto integer = [&](Uint16 inID) {
        const std::string data = FakeFieldData(inRequest.fields, inID);
        Uint32 value = 0;
        // The cast matters where char is signed: a byte such as 0x80 would otherwise spread its
        // sign over the higher bits. A missing field reads as 0.
        for (char c : data)
            value = value << 8 | Uint8(c);
        return value;
    };
    switch (inRequest.type) {
        case kTranGetNewsCatList:
            if (!item || !item->isBundle)
                return ioConn.ReplyError(inRequest, 1, "No such bundle.");
            return ioConn.Reply(inRequest, Listing(*item));
        case kTranGetNewsArtList:
            if (!item || item->isBundle)
                return ioConn.ReplyError(inRequest, 1, "No such category.");
            return ioConn.Reply(inRequest, {{kFieldNewsArtListData, ArticleList(*item)}});
        case kTranGetNewsArticleData: {
            if (!item || item->isBundle)
                return ioConn.ReplyError(inRequest, 1, "No such category.");
            const Uint32 id = integer(kFieldNewsArticleID);
            for (size_t i = 0; i < item->articles.size(); i++)
                if (item->articles[i].id == id)
                    return ioConn.Reply(inRequest, ArticleFields(*item, i));
            return ioConn.ReplyError(inRequest, 1, "No such article.");
        }
        case kTranPostNewsTextArticle: {
            if (!item || item->isBundle)
                return ioConn.ReplyError(inRequest, 1, "No such category.");
            SFakeArticle art;
            art.id = nextArticleID++;
            // The article id in the request is the one being answered; 0 makes the new article
            // start a thread.
            art.parent = integer(kFieldNewsArticleID);
            art.title = FakeFieldData(inRequest.fields, kFieldNewsArticleTitle);
            art.poster = "guest";
            art.flavors = {{FakeFieldData(inRequest.fields, kFieldNewsArticleFlavor),
                            FakeFieldData(inRequest.fields, kFieldNewsArticleData)}};
            // a reply goes after the last article of its thread, so that it follows its parent
            item->articles.push_back(art);
            item->addSN++;
            return ioConn.Reply(inRequest, {});
        }
        case kTranNewsDeleteArtic: {
            if (!item || item->isBundle)
                return ioConn.ReplyError(inRequest, 1, "No such category.");
            const Uint32 id = integer(kFieldNewsArticleID);
            const bool replies = integer(kFieldNewsDeleteReplies) != 0;
            // Collects the ids first and erases afterwards. With 2 answering 1 and 3 answering 2,
            // deleting 1 with replies adds 2 and then 3 in a single pass. That works because a
            // reply stands after its parent in the list. Without replies only the named article
            // goes.
            std::vector<Uint32> gone = {id};
            for (size_t i = 0; replies && i < item->articles.size(); i++)
                for (Uint32 g : std::vector<Uint32>(gone))
                    if (item->articles[i].parent == g)
                        gone.push_back(item->articles[i].id);
            std::erase_if(item->articles, [&](const SFakeArticle& a) {
                return std::find(gone.begin(), gone.end(), a.id) != gone.end();
            });
            item->delSN++;
            return ioConn.Reply(inRequest, {});
        }
        case kTranNewNewsFldr:
        case kTranNewNewsCat: {
            if (!item || !item->isBundle)
                return ioConn.ReplyError(inRequest, 1, "No such bundle.");
            const bool bundle = inRequest.type == kTranNewNewsFldr;
            // The two requests carry the new name in different fields.
            const std::string name = FakeFieldData(inRequest.fields, bundle ? kFieldFileName : kFieldNewsCatName);
            if (name.empty())
                return ioConn.ReplyError(inRequest, 1, "A name is needed.");
            if (bundle)
                AddBundle(path, name);
            else
                AddCategory(path, name, Uint8(0x40 + item->children.size()));
            return ioConn.Reply(inRequest, {});
        }
        case kTranDeleteNewsFldrItem: {
            // The root has no holder to be removed from, so an empty path is refused.
            if (!item || path.empty())
                return ioConn.ReplyError(inRequest, 1, "No such item.");
            const size_t slash = path.rfind('/');
            // For "a/b" the holder is "a"; for "a" there is no slash and the holder is the root.
            SFakeNewsItem* holder = Find(slash == std::string::npos ? "" : path.substr(0, slash));
            // Compares addresses, not names, so a sibling of the same name stays. Erasing frees
            // the item with everything below it, and the pointer must not be used afterwards.
            std::erase_if(holder->children, [&](const std::unique_ptr<SFakeNewsItem>& c) { return c.get() == item; });
            return ioConn.Reply(inRequest, {});
        }
    }
}
