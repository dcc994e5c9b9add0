// Reading the service's web pages: timing values, refresh addresses, pictures and links, addresses made absolute, and the web address settings.
#include "QuorvelWebAddresses.h"
#include "QuorvelWebPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Gives the bytes of the string itself, without a copy, so the pointer holds only while that
// string lives unchanged. The length is lost here, which is why the callers pass the size beside
// it.
const Uint8* U(const std::string& inText)
{
    return reinterpret_cast<const Uint8*>(inText.data());
}

std::string P(const std::string& inText)
{
    return std::string(1, char(inText.size())) + inText;
}

// The reverse of P: the first byte says how many characters follow. A length of zero gives an
// empty string, which is how the tests below see that a call left no address.
std::string T(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

// --- timing values

struct STimingCase {
    const char* name;
    std::string page;
    // How many values were taken before the search stopped, which is also what the call returns.
    Uint32 count;
    // The whole structure after the call: the fields past the stop keep what kBefore gave them.
    UMyWebPage::STiming expected;
};

// GoogleTest finds this by the argument's type and uses it in its messages; without it a failed
// case would be printed as raw bytes.
void PrintTo(const STimingCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

// Five different values, none of them zero, so that a field wrongly cleared or filled from its
// neighbour shows. In "lower case names" two values are read and 3, 4 and 5 must still stand.
const UMyWebPage::STiming kBefore = {1, 2, 3, 4, 5};

class Timing : public testing::TestWithParam<STimingCase> {};

TEST_P(Timing, ReadsTheValuesInOrderAndStopsAtTheFirstBadOne)
{
    const STimingCase& c = GetParam();
    // Each case starts from the same known values, since the call fills the structure in place.
    UMyWebPage::STiming t = kBefore;
    // the page's bytes only: a copy of its own shows a read past the end to the checker
    std::string page = c.page;
    EXPECT_EQ(UMyWebPage::SearchQVBannerTimeTag(U(page), Uint32(page.size()), t), c.count);
    EXPECT_EQ(t.appTime, c.expected.appTime);
    EXPECT_EQ(t.servTime, c.expected.servTime);
    EXPECT_EQ(t.trakTime, c.expected.trakTime);
    EXPECT_EQ(t.servRatio, c.expected.servRatio);
    EXPECT_EQ(t.trakRatio, c.expected.trakRatio);
}

// Times are written in seconds and come back in milliseconds, while ratios are taken as they are.
// So 4294967 becomes 4294967000, which fits 32 bits, but 4294968 would be 4294968000, above the
// limit of 4294967295, and is refused. The names have a fixed order, and a missing, zero or
// malformed value ends the reading, with the values before it kept.
INSTANTIATE_TEST_SUITE_P(
    Pages, Timing,
    testing::Values(
        STimingCase{"all five",
                    "<html><!-- QVBANNERTIME APP=\"60\" SERV=\"120\" TRAK=\"30\" SERV_RATIO=\"2\" TRAK_RATIO=\"3\" -->",
                    5, {60000, 120000, 30000, 2, 3}},
        STimingCase{"lower case names", "<!-- qvbannertime app=\"7\" serv=\"8\" -->", 2, {7000, 8000, 3, 4, 5}},
        STimingCase{"APP zero stops at once", "<!-- QVBANNERTIME APP=\"0\" SERV=\"120\"", 0, kBefore},
        STimingCase{"a value past 32 bits in ms fails like a zero",
                    "<!-- QVBANNERTIME APP=\"10\" SERV=\"4294968\" TRAK=\"3\"", 1, {10000, 2, 3, 4, 5}},
        STimingCase{"fifteen digits", "<!-- QVBANNERTIME APP=\"999999999999999\"", 0, kBefore},
        STimingCase{"the largest time that fits", "<!-- QVBANNERTIME APP=\"4294967\"", 1, {4294967000u, 2, 3, 4, 5}},
        STimingCase{"a ratio may use all 32 bits",
                    "<!-- QVBANNERTIME APP=\"1\" SERV=\"1\" TRAK=\"1\" SERV_RATIO=\"4294967295\"", 4,
                    {1000, 1000, 1000, 4294967295u, 5}},
        STimingCase{"a value of 16 characters", "<!-- QVBANNERTIME APP=\"0000000000000001\"", 0, kBefore},
        STimingCase{"no quotation mark", "<!-- QVBANNERTIME APP=60 SERV=\"1\"", 0, kBefore},
        STimingCase{"a space before =", "<!-- QVBANNERTIME APP =\"60\"", 0, kBefore},
        STimingCase{"not a number", "<!-- QVBANNERTIME APP=\"6x\"", 0, kBefore},
        STimingCase{"the next name too far", "<!-- QVBANNERTIME APP=\"6\"                          SERV=\"1\"",
                    1, {6000, 2, 3, 4, 5}},
        STimingCase{"cut in the value", "<!-- QVBANNERTIME APP=\"6", 0, kBefore},
        STimingCase{"cut after the name", "<!-- QVBANNERTIME APP", 0, kBefore},
        STimingCase{"no marker", "APP=\"60\"", 0, kBefore}));

// --- refresh address

struct SMetaCase {
    const char* name;
    std::string page;
    bool found;
    // Empty for the cases where nothing is found.
    std::string url;
};

void PrintTo(const SMetaCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

class Meta : public testing::TestWithParam<SMetaCase> {};

TEST_P(Meta, FindsTheRefreshAddress)
{
    const SMetaCase& c = GetParam();
    std::string page = c.page;
    // Deliberately compared after a failure too: the buffer gets no value here, so the call has to
    // write a zero length when it finds no address. The size is one length byte and up to 255
    // characters.
    Uint8 url[256];
    EXPECT_EQ(UMyWebPage::SearchMetaTag(U(page), Uint32(page.size()), url), c.found);
    EXPECT_EQ(T(url), c.url);
}

// The match ignores case and the space after the semicolon. A meta tag of another kind is passed
// over and the search goes on to the next one. An address whose closing quotation mark is cut off
// counts as not found, so "nex" is not given back as half an address.
INSTANTIATE_TEST_SUITE_P(
    Pages, Meta,
    testing::Values(
        SMetaCase{"plain", "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"300; URL=next.cgi\">", true, "next.cgi"},
        SMetaCase{"lower case", "<meta http-equiv=\"refresh\" content=\"5;url=http://h/n\">", true, "http://h/n"},
        SMetaCase{"the second meta is the refresh",
                  "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html\"><META HTTP-EQUIV=\"Refresh\" "
                  "CONTENT=\"1;URL=b\">",
                  true, "b"},
        SMetaCase{"no URL=", "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"300\">", false, ""},
        SMetaCase{"CONTENT without its quotation mark", "<META HTTP-EQUIV=\"REFRESH\" CONTENT=300;URL=x>", false, ""},
        SMetaCase{"cut in the value", "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"300; URL=nex", false, ""},
        SMetaCase{"no meta", "<html></html>", false, ""}));

// --- the picture and its link

struct SImageCase {
    const char* name;
    std::string page;
    bool found;
    std::string src, href, comment;
    // Zero when the link names no level, and also when its number is refused, as with 999, which a
    // single byte can't hold.
    Uint8 level;
    bool noCache;
};

void PrintTo(const SImageCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

class Image : public testing::TestWithParam<SImageCase> {};

TEST_P(Image, FindsThePictureItsLinkAndOptions)
{
    const SImageCase& c = GetParam();
    std::string page = c.page;
    // The fields are checked in the cases without a picture as well, so a failed search must still
    // leave empty strings, level 0 and noCache false.
    UMyWebPage::SImageTag tag;
    EXPECT_EQ(UMyWebPage::SearchImageTag(U(page), Uint32(page.size()), tag), c.found);
    EXPECT_EQ(T(tag.src), c.src);
    EXPECT_EQ(T(tag.href), c.href);
    EXPECT_EQ(T(tag.comment), c.comment);
    EXPECT_EQ(tag.resolveLevel, c.level);
    EXPECT_EQ(tag.noCache, c.noCache);
}

// The link and its options count only while the link is still open at the picture: after "</a>"
// the href is dropped though the picture is found. A picture without a usable src fails the whole
// search, but an alt too far away just leaves the comment empty.
INSTANTIATE_TEST_SUITE_P(
    Pages, Image,
    testing::Values(
        SImageCase{"a picture alone", "<img src=\"b.gif\" alt=\"An ad\">", true, "b.gif", "", "An ad", 0, false},
        SImageCase{"inside a link with options",
                   "<a href=\"http://ads/click\" resolvelevel=\"2\" nocache><IMG SRC=\"pics/b.jpg\"></a>", true,
                   "pics/b.jpg", "http://ads/click", "", 2, true},
        SImageCase{"a link that closed before", "<a href=\"x\">t</a><b><img src=\"p.gif\">", true, "p.gif", "", "",
                   0, false},
        SImageCase{"a level too big is left", "<a href=\"x\" resolvelevel=\"999\"><img src=\"p\">", true, "p", "x",
                   "", 0, false},
        SImageCase{"alt too far", "<img src=\"p\"                             alt=\"far\">", true, "p", "", "", 0,
                   false},
        SImageCase{"src without a quotation mark", "<img src=p.gif>", false, "", "", "", 0, false},
        SImageCase{"cut in the address", "<img src=\"b.g", false, "", "", "", 0, false},
        SImageCase{"cut after <img", "<img", false, "", "", "", 0, false},
        SImageCase{"no picture", "<a href=\"x\">text</a>", false, "", "", "", 0, false}));

// Unlike the tag searches above, this one tells upper from lower case. The last check passes 10 as
// the length, which ends the page at "<p><UPDATE", so a marker lying partly past the given end
// must not be found.
TEST(UpdateMarker, IsSearchedWithCase)
{
    std::string yes = "<p><UPDATE_QUORVEL_VERSION></p>", no = "<update_quorvel_version>";
    EXPECT_TRUE(UMyWebPage::HasUpdateMarker(U(yes), Uint32(yes.size())));
    EXPECT_FALSE(UMyWebPage::HasUpdateMarker(U(no), Uint32(no.size())));
    EXPECT_FALSE(UMyWebPage::HasUpdateMarker(U(yes), 10));
}

// --- addresses made absolute

struct SURLCase {
    std::string page, address;
    // Whether an address of another scheme, such as mailto:, may stand as it is. When false, it is
    // treated as a relative name and joined to the page's folder.
    bool allowOther;
    bool ok;
    std::string result;
};

void PrintTo(const SURLCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.page << " + " << inCase.address;
}

class CheckURL : public testing::TestWithParam<SURLCase> {};

TEST_P(CheckURL, MakesTheAddressAbsolute)
{
    const SURLCase& c = GetParam();
    // Held in a variable because U gives a pointer into it.
    std::string page = P(c.page);
    // The call reads the address from this buffer and writes its result over it, so it has room
    // for the longest result, not just for the text of the case.
    Uint8 address[256];
    address[0] = Uint8(c.address.size());
    std::memcpy(address + 1, c.address.data(), c.address.size());
    EXPECT_EQ(UMyWebPage::CheckURL(U(page), address, c.allowOther), c.ok);
    // A refused page address leaves an empty result, not the relative address that was passed in.
    EXPECT_EQ(T(address), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CheckURL,
    testing::Values(SURLCase{"http://h/dir/page.html", "pics/b.gif", false, true, "http://h/dir/pics/b.gif"},
                    SURLCase{"http://h/dir/page.html", "../b.gif", false, true, "http://h/b.gif"},
                    SURLCase{"http://h", "b.gif", false, true, "http://h/b.gif"},
                    SURLCase{"http://h", "../b.gif", false, true, "http://h/b.gif"},
                    // from the host's root: the whole path goes, not one folder
                    SURLCase{"http://h/a/b/p.html", "/x", false, true, "http://h/x"},
                    SURLCase{"http://h/a/b/p.html", "../x", false, true, "http://h/a/x"},
                    SURLCase{"http://h/a/p.cgi?u=/q/r", "n.cgi", false, true, "http://h/a/n.cgi"},
                    SURLCase{"http://h/p", "HTTP://other/x", false, true, "HTTP://other/x"},
                    SURLCase{"http://h/p", "mailto:a@b.c", true, true, "mailto:a@b.c"},
                    SURLCase{"http://h/p", "quorvel:h2", true, true, "quorvel:h2"},
                    SURLCase{"http://h/p", "quorvel:", true, true, "http://h/quorvel:"},
                    // a refresh address may not leave the web: another scheme is a name here
                    SURLCase{"http://h/d/p", "mailto:a@b.c", false, true, "http://h/d/mailto:a@b.c"},
                    SURLCase{"ftp://h/p", "b.gif", false, false, ""},
                    SURLCase{"HTTP://h/p", "b.gif", false, false, ""},
                    SURLCase{"http://", "b.gif", false, false, ""}));

TEST(CheckURLLength, TheResultIsCutTo255)
{
    // The folder part is 9 + 200 + 1 = 210 characters, and the 150 of the relative name make 360,
    // well over what a length byte can say.
    std::string page = P("http://h/" + std::string(200, 'd') + "/p");
    Uint8 address[256];
    std::string rel(150, 'r');
    address[0] = Uint8(rel.size());
    std::memcpy(address + 1, rel.data(), rel.size());
    // Too long a result is still a success, cut at the end; the start is compared below to show
    // that it was kept.
    ASSERT_TRUE(UMyWebPage::CheckURL(U(page), address, false));
    EXPECT_EQ(address[0], 255);
    EXPECT_EQ(T(address).substr(0, 10), "http://h/d");
}

// --- the web address settings

class WebAddresses : public testing::Test {
protected:
    // The addresses are shared by the whole program, so without this the settings of one test
    // would reach the next.
    void TearDown() override { UMyWebAddresses::Reset(); }
};

TEST_F(WebAddresses, ASettingsTextReplacesTheNamedAddressesOnly)
{
    // Mixes both line endings with lines that must change nothing: an unknown name, a banner
    // number out of range and a name without a value. The spaces around the update address must
    // not become part of it.
    std::string text = "banner0 127.0.0.1:8080\r\nmaker http://m/\nbogus x\nbanner9 y\ncommunity\nupdate  http://u/d  \n";
    UMyWebAddresses::Read(text.data(), Uint32(text.size()));
    const SMyWebAddresses& a = UMyWebAddresses::Get();
    EXPECT_EQ(T(a.bannerHost[0]), "127.0.0.1:8080");
    EXPECT_EQ(T(a.makerSite), "http://m/");
    EXPECT_EQ(T(a.updatePage), "http://u/d");
    EXPECT_EQ(T(a.communityHost), "community.quorvel.net");
    Uint8 page[256];
    // Number 6 is answered with the host that was set as banner0, so the new setting also reaches
    // the pages built from it.
    UMyWebAddresses::GetDefaultBannerPage(6, page);
    EXPECT_EQ(T(page), "http://127.0.0.1:8080/cgi-bin/network/banner.cgi");
    // An id above 2147483647 would come out negative if it were written as a signed number.
    UMyWebAddresses::GetCommunityBannerPage(4000000000u, page);
    EXPECT_EQ(T(page), "http://community.quorvel.net/cgi-bin/community.cgi?id=4000000000");
}

TEST_F(WebAddresses, OnlyABannerHostAndItsPortAreTrusted)
{
    // One host with a port and one without, the second in mixed case: the host is compared without
    // case, and a missing port means 80 on both sides.
    std::string text = "banner3 127.0.0.1:8080\nbanner4 Ads.Example\n";
    UMyWebAddresses::Read(text.data(), Uint32(text.size()));
    for (const char* trusted : {"http://127.0.0.1:8080/cgi-bin/network/banner.cgi", "http://ads.example/x",
                                "http://ads.example:80/"})
        EXPECT_TRUE(UMyWebAddresses::IsBannerHostAddress(U(P(trusted)))) << trusted;
    // Each address fails for its own reason: another port, no port where 8080 is set, a longer
    // host that merely begins like the right one, https, the host named only in the query, and no
    // scheme at all.
    for (const char* other : {"http://127.0.0.1:8081/", "http://127.0.0.1/", "http://ads.example.evil/",
                              "https://ads.example/", "http://x/?h=ads.example", "ads.example"})
        EXPECT_FALSE(UMyWebAddresses::IsBannerHostAddress(U(P(other)))) << other;
}

}  // namespace
