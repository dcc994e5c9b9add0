// Shared by the network tests: a recorder of posted messages and a check for raised framework errors.
#pragma once

#include "UApplication.h"
#include "UError.h"
#include "UTransport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Records every message that a transport or a transaction connection posts to it.
struct SMessageRecorder {
    std::vector<std::pair<Uint32, void*>> messages;
    std::pair<int, int> lastError{0, 0};     // of the last msg_Error

    static void Proc(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize)
    {
        SMessageRecorder* self = static_cast<SMessageRecorder*>(inContext);
        self->messages.emplace_back(inMsg, inObject);
        if (inMsg == msg_Error && inDataSize >= sizeof(SError)) {
            const SError* err = static_cast<const SError*>(inData);
            self->lastError = {err->type, err->id};
        }
    }
    size_t Count(Uint32 inMsg) const
    {
        size_t n = 0;
        for (auto& m : messages)
            n += m.first == inMsg;
        return n;
    }
};

// One socket transport for each test, its messages recorded.
class TransportTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UApplication::Init();
        UTransport::Init();
    }

    void SetUp() override
    {
        mTpt = UTransport::New(kProtocolTCP, true, 0);
        UTransport::SetMessageHandler(mTpt, SMessageRecorder::Proc, &mMessages);
    }

    void TearDown() override { UTransport::Dispose(mTpt); }

    SMessageRecorder mMessages;
    TTransportObj* mTpt = nullptr;
};

// The (type, id) an operation raises; (0, 0) when it raises nothing.
template <typename F>
std::pair<int, int> RaisedBy(F&& inOperation)
{
    try {
        inOperation();
    } catch (const SError& err) {
        return {err.type, err.id};
    }
    return {0, 0};
}

inline std::pair<int, int> Err(int inType, int inID)
{
    return {inType, inID};
}
