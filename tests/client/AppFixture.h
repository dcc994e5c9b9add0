// The application object under test: a new one per test, the client's resource file loaded once, message boxes recorded instead of shown.
#pragma once

#include "FakeLogin.h"
#include "FakeServer.h"
#include "Quorvel.h"
#include "RunLoop.h"
#include "UError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMyAppTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The test's fake server, made on first use; the client leaves it before it goes.
    CFakeServer& Server();
    // Logs in to the test's server (an older server by default: no agreement awaited) and
    // waits until connected and agreed; false when it never was.
    bool LogIn(Uint32 inVersion = 149);
    // Starts logging in without waiting.
    void StartLogIn(Uint32 inVersion);
    // Waits until the server has received this many transactions.
    static bool AwaitReceived(CFakeServer& inServer, size_t inCount);

    CMyApplication* mApp = nullptr;

private:
    TModalDialogProc mOldDialogProc = nullptr;
    std::unique_ptr<CFakeServer> mServer;
};

// The messages of the message boxes shown since the test began, in order.
std::vector<std::string>& ShownBoxes();
// The button the next message boxes are answered with (1 by default).
Int32& BoxAnswer();
// Runs while a box or a file dialog is "shown", as if the user were looking at it.
std::function<void()>& WhileBoxShown();
// The open and save dialogs shown since the test began: their prompt and proposed name.
struct SFileDialogSeen {
    Uint32 kind;
    std::string prompt;
    std::string proposed;
};
std::vector<SFileDialogSeen>& FileDialogsSeen();
// The full path the user chooses in the next file dialogs; empty (the default) cancels them.
std::string& FileDialogAnswer();
// The folder this test's client keeps its "Data" and downloads in (gLocalFilesFolder),
// made empty for each test, with a trailing backslash.
std::string LocalFolderPath();
// Whole files as bytes, by their system path; a missing file reads as "".
std::string ReadFileBytes(const std::string& inPath);
void WriteFileBytes(const std::string& inPath, const std::string& inBytes);
// A length-prefixed copy of a text (cut to 255).
std::string P(const std::string& inText);
inline const Uint8* PS(const std::string& inText)
{
    return reinterpret_cast<const Uint8*>(inText.data());
}

// Plays the user at the modal windows the client opens on its own, from a timer while they
// run, for the answerer's life: the about box is clicked, the first-run wizard cancelled and
// an agreement agreed to (or disagreed with). Counts of each answered.
struct SModalAnswers {
    int about = 0;
    int wizard = 0;
    int agreement = 0;
    bool agree = true;
};
class StModalAnswerer {
public:
    explicit StModalAnswerer(SModalAnswers& ioAnswers);
    ~StModalAnswerer();
    StModalAnswerer(const StModalAnswerer&) = delete;
    StModalAnswerer& operator=(const StModalAnswerer&) = delete;

private:
    static void Answer(void* inContext, void*, Uint32, const void*, Uint32);
    SModalAnswers& mAnswers;
    struct TTimerObj* mTimer;
};
