// Command texts of UExternalApp.h: the command line of a started program and the quoted commands of registrations (twin: UExternalApp(W).cpp).
#include "UExternalApp.h"
#include "UExternalApp(W).h"

#include <cstring>

namespace {

const Uint32 kMaxTextSize = 4096;

// Appends pieces to a fixed buffer. After the first piece that does not fit, all later ones are
// dropped and Finish returns 0, so no line with a gap gets out.
class LineWriter {
public:
    LineWriter(char* outLine, Uint32 inMaxSize) : mLine(outLine), mMax(inMaxSize) {}

    void Put(const void* inData, Uint32 inSize)
    {
        // The >= keeps one byte for the final zero: a buffer of 8 takes 7 characters.
        if (mOverflow || mSize + inSize >= mMax) {
            mOverflow = true;
            return;
        }
        std::memcpy(mLine + mSize, inData, inSize);
        mSize += inSize;
    }
    void Put(const char* inText) { Put(inText, Uint32(std::strlen(inText))); }

    Uint32 Finish()
    {
        if (mOverflow || mMax == 0)
            return 0;
        mLine[mSize] = 0;
        return mSize;
    }

private:
    char* mLine;
    Uint32 mMax;
    Uint32 mSize = 0;
    bool mOverflow = false;
};

bool HoldsQuote(const void* inText, Uint32 inSize)
{
    return std::memchr(inText, '"', inSize) != nullptr;
}

} // namespace

// A path holding '%' is taken as a command template, and anything else as a plain path to be
// quoted.
Uint32 _BuildCommandLine(const void* inPath, Uint32 inPathSize, const void* inDoc, Uint32 inDocSize,
                         char* outLine, Uint32 inMaxSize)
{
    if (!inPath || inPathSize == 0 || inPathSize >= kMaxTextSize || inDocSize >= kMaxTextSize)
        return 0;
    bool hasDoc = inDoc && inDocSize > 0;
    // A quote in the document would end its quoted argument and start another.
    if (hasDoc && HoldsQuote(inDoc, inDocSize))
        return 0;

    const char* path = static_cast<const char*>(inPath);
    const char* percent = static_cast<const char*>(std::memchr(path, '%', inPathSize));
    LineWriter line(outLine, inMaxSize);
    if (percent) {
        // Without a document the template is used unchanged, with its '%' part.
        if (!hasDoc) {
            line.Put(path, inPathSize);
        } else {
            // The document replaces everything from the first '%' on. A template of "a.exe" "%1"
            // with d.txt gives "a.exe" "d.txt"; the closing quote was cut off with the rest, so it
            // is added again.
            Uint32 before = Uint32(percent - path);
            line.Put(path, before);
            line.Put(inDoc, inDocSize);
            if (before > 0 && path[before - 1] == '"')
                line.Put("\"");
        }
        return line.Finish();
    }

    // A quote inside a plain path would end the quoting added below.
    if (HoldsQuote(path, inPathSize))
        return 0;
    line.Put("\"");
    line.Put(path, inPathSize);
    line.Put("\"");
    if (hasDoc) {
        line.Put(" \"");
        line.Put(inDoc, inDocSize);
        line.Put("\"");
    }
    return line.Finish();
}

// The tail is added outside the quotes: C:\a.exe with the tail " %l" gives "C:\a.exe" %l.
Uint32 _MakeQuotedCommand(const char* inPath, const char* inTail, char* outText, Uint32 inMaxSize)
{
    Uint32 pathSize = Uint32(std::strlen(inPath));
    if (pathSize == 0 || HoldsQuote(inPath, pathSize))
        return 0;
    LineWriter text(outText, inMaxSize);
    text.Put("\"");
    text.Put(inPath, pathSize);
    text.Put("\"");
    text.Put(inTail);
    return text.Finish();
}

// Accepts printable ASCII without the space; bytes above '~' fail too.
bool _IsValidURLChar(Uint8 inChar)
{
    return inChar >= '!' && inChar <= '~' && inChar != '"' && inChar != '<' && inChar != '>';
}
