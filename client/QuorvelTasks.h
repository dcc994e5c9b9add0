// Tasks: every request as a small object that the application's pump advances one step at a time; the connect and login tasks. Twins: QuorvelTasks.cpp, QuorvelLoginTasks.cpp.
#pragma once

#include "StFieldData.h"
#include "Types.h"

// Windows read tasks too, and never see the network layer: the session stays opaque here.
struct TTransactSessionObj;

// A task is in the application's task list from its constructor to its destructor. The pump
// calls Process on every pass until the task sets mIsFinished and calls FinishTask; the
// finish timer deletes it 500 ms or more later. A task may also be deleted at any step: by
// Kill Task, by the pump after an error, or by a disconnect.
class CMyTask {
public:
    // Registers the task with the application under the length-prefixed description (null:
    // no row in the tasks window).
    explicit CMyTask(const Uint8* inDesc);
    virtual ~CMyTask();
    CMyTask(const CMyTask&) = delete;
    CMyTask& operator=(const CMyTask&) = delete;

    // One step; the base does nothing.
    virtual void Process();
    // True while this task holds the transfer queue, so that queued tasks behind it wait.
    virtual bool QueueUnder();
    // What the task is doing now, for the toolbar's connection line: characters without a
    // length byte, cut to the capacity; the count written.
    virtual Uint32 GetShortDesc(void* outText, Uint32 inMaxSize);
    // True for the steps of a login, whose end without success ends the connection: Kill
    // Task on one disconnects rather than deleting it.
    virtual bool IsLoginTask();

    bool IsFinished() const { return mIsFinished; }
    bool IsQueued() const { return mStage == 0; }
    bool IsStandAlone() const { return mIsStandAlone; }
    Uint16 GetStage() const { return mStage; }

protected:
    // Marks the task done and shows its finished bar; the finish timer deletes it.
    void Finish();
    void SetProgress(Uint32 inValue, Uint32 inMax, const Uint8* inText = nullptr);

    Uint16 mStage;              // each class numbers its own; 0 = waiting in the transfer queue
    Uint8 mIsFinished : 1;
    Uint8 mIsStandAlone : 1;    // survives a disconnect
};

// A task that makes one request on the server connection.
class CMyTransactTask : public CMyTask {
public:
    explicit CMyTransactTask(const Uint8* inDesc);
    ~CMyTransactTask() override;

protected:
    // Opens the request's session on the server connection and sends mFieldData.
    void SendRequest(Uint16 inType);
    // True once the reply is complete; its data then sits in mFieldData and the session
    // is gone. Raises the session's failure (time-out, lost connection).
    bool ReceiveReply(Uint32& outError);

    StFieldData mFieldData;                         // outgoing, then the reply
    TTransactSessionObj* mTranSession = nullptr;
};

// A row in the tasks window while the client waits for something the server sends on its
// own (the agreement after a login).
class CMyDummyTask : public CMyTask {
public:
    CMyDummyTask(const Uint8* inDesc, bool inIsLoginTask);

    bool IsLoginTask() override;
    void FinishDummyTask();

private:
    bool mIsLoginTask;
};

// --- connecting and logging in

// Opens the server connection and waits for the handshake; then starts the login.
//   stage        does                                      next
//   Start        starts connecting, shows "connecting"     AwaitHandshake
//   AwaitHandshake asks the connection's status each pass:  finished, a login task made,
//                connecting / handshake under way / ready  when ready
// Refused for its protocol version: message 1107, and the error goes on silently. Deleted
// unfinished, it drops the connection and shows "Not Connected".
class CMyConnectTask : public CMyTask {
public:
    enum EStage : Uint16 { stage_Start = 1, stage_AwaitHandshake = 2 };

    CMyConnectTask();
    ~CMyConnectTask() override;

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
    bool IsLoginTask() override;
};

// Sends the login (107) at construction and reads the server's answer.
//   stage        waits for             then
//   AwaitReply   the reply to 107      older server (< 150): 304 sent, agreed, users task;
//                                      else a placeholder until the agreement comes
class CMyLoginTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyLoginTask(const Uint8* inLogin, const Uint8* inPassword);

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
    bool IsLoginTask() override;

private:
    void FinishOlderServer();
    void AwaitAgreement();
};

// Accepts the server's agreement (121), made by the agreement command.
//   stage        waits for             then
//   AwaitReply   the reply to 121      agreed, connected, users task
// An older server needs no acceptance: finished at construction, nothing sent.
class CMyAgreedTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyAgreedTask();
    ~CMyAgreedTask() override;

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
    bool IsLoginTask() override;
};

// Fetches the list of users online (300).
//   stage        waits for             then
//   AwaitList    the reply to 300,     the list goes to the online users window
//                progress by bytes
class CMyGetOnlineUsersTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitList = 1 };

    CMyGetOnlineUsersTask();

    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
};

// --- posting to the flat news

// Posts a message to the flat news (103).
//   stage        waits for             then
//   AwaitReply   the reply to 103      the error checked, finished
// An empty text sends nothing: the task finishes at construction.
class CMyOldPostNewsTask : public CMyTransactTask {
public:
    enum EStage : Uint16 { stage_AwaitReply = 1 };

    CMyOldPostNewsTask(const void* inData, Uint32 inDataSize);

    void Process() override;
};
