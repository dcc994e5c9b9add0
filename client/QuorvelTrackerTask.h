// The tracker listing task: its own connection to one tracker, whose server lists it hands to
// the server browser (twin: QuorvelTrackerTask.cpp).
#pragma once

#include "Quorvel.h"
#include "QuorvelTasks.h"

struct TTransportObj;
struct TTimerObj;

// Lists one tracker's servers; stand-alone, so a disconnect from the server keeps it.
//   stage        waits for                      then
//   Connect      -                              connecting to the tracker
//   AwaitConnect the connection                 the 6-byte request sent
//   ReplyHead    the 6-byte reply head          magic and version checked: (1,8), (1,7)
//   MsgHead      a message's type and size
//   MsgData      its data                       a server list goes to the browser; finished
//                                               once the servers received reach the total
// A network failure, an early close or 30 s of silence finish it as refused; any other error
// goes to the pump, and the destructor of an unfinished task marks the tracker "Closed".
class CMyGetTrackServListTask : public CMyTransactTask {
public:
    enum EStage : Uint16 {
        stage_Connect = 1,
        stage_AwaitConnect = 2,
        stage_ReplyHead = 3,
        stage_MsgHead = 4,
        stage_MsgData = 5
    };

    // The login and password are taken for the caller's sake and kept nowhere: the protocol
    // uses none.
    CMyGetTrackServListTask(const Uint8* inAddress, const Uint8* inName, Uint16 inTrackerID, const Uint8* inLogin,
                            const Uint8* inPassword);
    ~CMyGetTrackServListTask() override;

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
    Uint16 GetTrackerID() const { return mTrackerID; }
    Uint32 GetCount() const { return mCount; }
    Uint32 GetTotalCount() const { return mTotalCount; }

    // How long a tracker may stay silent; tests shorten it.
    static Uint32 sSilenceMillisecs;

private:
    void Step();
    bool ReadMessages();
    void TakeMessage();
    void EndRefused();
    void CheckSilence();
    void Heard();
    static void SilenceTimerProc(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inSize);

    Uint8 mName[256];
    TTransportObj* mTpt = nullptr;
    Uint32 mCount = 0;
    Uint32 mTotalCount = 0;
    THdlObj* mMsgData = nullptr;
    Uint32 mMsgDataSize = 0;
    Uint32 mRcvdSize = 0;
    Uint16 mMsgType = 0;
    Uint8 mLoginHeader[70];
    bool mClearedList = false;
    SMyNameAddress mTrackerAddress;
    Uint16 mTrackerID;
    TTimerObj* mSilenceTimer = nullptr;
    Uint32 mLastHeard = 0;
};
