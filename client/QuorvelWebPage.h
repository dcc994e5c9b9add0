// Reading the service's web pages: banner timing values, the refresh address, the banner picture
// and its link, the new-version marker, and relative addresses made absolute. Portable: no
// system type, so the fuzz build compiles it too (twin: QuorvelWebPage.cpp).
#pragma once

#include "Types.h"

namespace UMyWebPage {

// Where a marker starts at or after inFrom, the whole marker lying within the page and its
// start no later than inFrom + inWithin; -1 when absent. Case is ignored unless asked.
Int32 Find(const Uint8* inPage, Uint32 inSize, Uint32 inFrom, Uint32 inWithin, const char* inMarker,
           bool inWithCase = false);

// The banner timing values of a page; a value not read keeps what the caller put in.
struct STiming {
    Uint32 appTime;         // ms
    Uint32 servTime;        // ms
    Uint32 trakTime;        // ms
    Uint32 servRatio;
    Uint32 trakRatio;
};

// A value of the timing comment: inName at inStart (case ignored), then "=", a quotation mark,
// a non-zero decimal number and a quotation mark within 15 characters. Seconds (inIsTime) are
// given in ms; a value that does not fit 32 bits fails like a zero. outEnd is the index after
// the closing quotation mark.
bool SearchTimeRatioTag(const Uint8* inPage, Uint32 inSize, Uint32 inStart, bool inIsTime, const char* inName,
                        Uint32& outValue, Uint32& outEnd);
// "<!-- QVBANNERTIME" and then APP, SERV, TRAK (seconds), SERV_RATIO and TRAK_RATIO, each within 25
// characters of the value before; the search stops at the first that fails. The count read.
Uint32 SearchQVBannerTimeTag(const Uint8* inPage, Uint32 inSize, STiming& ioTiming);

// The address of the page's META refresh, as written (length-prefixed, at most 255); false
// without one.
bool SearchMetaTag(const Uint8* inPage, Uint32 inSize, Uint8* outURL);

// The page's first picture and the link around it, as written (length-prefixed, 255 each).
struct SImageTag {
    Uint8 src[256];
    Uint8 href[256];        // empty without a link
    Uint8 comment[256];
    Uint8 resolveLevel;
    bool noCache;
};
bool SearchImageTag(const Uint8* inPage, Uint32 inSize, SImageTag& outTag);

// "<UPDATE_QUORVEL_VERSION>", with case.
bool HasUpdateMarker(const Uint8* inPage, Uint32 inSize);

// Makes a cleaned address absolute against the page's address (both length-prefixed, 255):
// "http://" stays, so do "mailto:" and "quorvel:" when other schemes are allowed; "/x" takes
// the page's host, "../x" goes one folder up, anything else joins the page's folder. False,
// and the address emptied, when it cannot.
bool CheckURL(const Uint8* inPageAddress, Uint8* ioAddress, bool inAllowOtherSchemes);

// The host of an "http://" address (its letters as written) and its port, 80 when none is
// written; false for another scheme or no host.
bool GetHttpHost(const Uint8* inAddress, Uint8* outHost, Uint16& outPort);

}  // namespace UMyWebPage
