// For tests of tasks: an application that records what it is told, a scripted task, and the fake server's address as the client takes it.
#pragma once

#include "FakeLogin.h"
#include "RunLoop.h"

#include "Quorvel.h"
#include "QuorvelMessages.h"
#include "QuorvelTasks.h"

#include "UError.h"
#include "UMessageSys.h"
#include "UTransport.h"

#include <string>
#include <vector>

// The client's application object as the program has it, with a record of the messages it
// takes and the errors it reports (instead of showing them).
class CTestApplication : public CMyApplication {
public:
    CTestApplication()
    {
        UTransport::Init();     // the program's entry starts the transports
        gApp = this;
        // the boxes the client shows come from its resource file: once per test program
        static bool sRezLoaded = false;
        if (!sRezLoaded)
            LoadRezFile();
        sRezLoaded = true;
    }
    ~CTestApplication() override
    {
        if (gApp == this)
            gApp = nullptr;
    }

    void HandleMessage(void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize) override
    {
        mMessages.push_back(inMsg);
        if (inMsg == kMsgServerMessage && inDataSize)
            mServerTexts.emplace_back(static_cast<const char*>(inData) + 1, static_cast<const Uint8*>(inData)[0]);
        CMyApplication::HandleMessage(inObject, inMsg, inData, inDataSize);
    }
    void Error(const SError& inError) override { mErrors.push_back(inError); }

    bool Took(Uint32 inMsg) const
    {
        for (Uint32 m : mMessages)
            if (m == inMsg)
                return true;
        return false;
    }
    template <class T>
    T* FindTask() const
    {
        CMyTask* task;
        for (Uint32 i = 0; mTaskList.GetNextItem(task, i);)
            if (T* found = dynamic_cast<T*>(task))
                return found;
        return nullptr;
    }

    std::vector<Uint32> mMessages;
    std::vector<std::string> mServerTexts;
    std::vector<SError> mErrors;
};

// The address text of the connect window for the fake server, length-prefixed.
inline std::string FakeServerAddress(const CFakeServer& inServer)
{
    std::string text = "127.0.0.1:" + std::to_string(inServer.GetPort());
    return std::string(1, char(text.size())) + text;
}

inline const Uint8* PText(const std::string& inText)
{
    return reinterpret_cast<const Uint8*>(inText.data());
}

inline std::string PString(const std::string& inText)
{
    return std::string(1, char(inText.size())) + inText;
}

