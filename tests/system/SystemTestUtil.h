// Shared by the system tests: the recorder program, its output file, and registry keys made and removed by a test.
#pragma once

#include <string>

#include "Types.h"

// The folder of the running test program, with its trailing backslash.
std::string ProgramFolder();
// The running test program's full path.
std::string ProgramPath();
// The recorder helper beside the test program.
std::string RecorderPath();

// A file in the temporary folder named after the running test, removed again by the
// destructor; the recorder started from now on (directly or through the shell) writes its
// lines there. The mode sets QUORVEL_RECORDER_MODE for it.
class RecorderOutput {
public:
    explicit RecorderOutput(const char* inMode = "");
    ~RecorderOutput();

    // Waits (a few seconds at most) until the file holds this many lines; returns the lines,
    // each the recorder's own path, a tab and what it recorded.
    std::string WaitForLines(int inCount) const;
    // The lines written so far.
    std::string Lines() const;
    // The first line's record, when the recorder beside the test program wrote it.
    std::string FirstRecord() const;

    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// A length-prefixed copy of a C text.
struct PString {
    explicit PString(const char* inText);
    operator const Uint8*() const { return mText; }
    Uint8 mText[256];
};

// The text with its ASCII letters in upper case.
std::string Uppercase(std::string inText);

// Registry access for checks; roots are "HKCR" or "HKCU".
bool ReadRegText(const char* inRoot, const std::string& inKey, const char* inValueName, std::string& outText);
// Writes the text as REG_SZ, with its terminating zero or without it.
void WriteRegText(const char* inRoot, const std::string& inKey, const char* inValueName, const std::string& inText,
                  bool inWithZero = true);
void DeleteRegTree(const char* inRoot, const std::string& inKey);

// A name made unique for this test process, for keys that tests running side by side must not share.
std::string UniqueName(const char* inPrefix);
