// Shared by the network tests: a recorder of posted messages and a check for raised framework errors.
#pragma once

#include "RaisedBy.h"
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
    SErrorCode lastError = kNothingRaised;     // of the last msg_Error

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

