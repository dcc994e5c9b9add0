// The task base classes of QuorvelTasks.h: registration with the application, progress, the one-request task, the placeholder.
#include "QuorvelTasks.h"

#include "Quorvel.h"
#include "UTransact.h"

// --- CMyTask

CMyTask::CMyTask(const Uint8* inDesc) : mStage(1), mIsFinished(0), mIsStandAlone(0)
{
    // The task joins the list while only its base part exists: until the derived constructor
    // starts, a virtual call on it reaches this class's own version.
    gApp->AddTask(this, inDesc);
}

CMyTask::~CMyTask()
{
    gApp->RemoveTask(this);
}

void CMyTask::Process()
{
}

bool CMyTask::QueueUnder()
{
    return false;
}

Uint32 CMyTask::GetShortDesc(void* /*outText*/, Uint32 /*inMaxSize*/)
{
    return 0;
}

bool CMyTask::IsLoginTask()
{
    return false;
}

void CMyTask::Finish()
{
    // The flag goes up first, so that FinishTask already sees a finished task.
    mIsFinished = 1;
    gApp->FinishTask(this);
}

void CMyTask::SetProgress(Uint32 inValue, Uint32 inMax, const Uint8* inText)
{
    gApp->SetTaskProgress(this, inValue, inMax, inText);
}

// --- CMyTransactTask

CMyTransactTask::CMyTransactTask(const Uint8* inDesc) : CMyTask(inDesc)
{
}

CMyTransactTask::~CMyTransactTask()
{
    // the session first, then the field list with its member
    UTransact::DisposeSession(mTranSession);
}

void CMyTransactTask::SendRequest(Uint16 inType)
{
    // The pointer is overwritten without a look at its old value, so no session may be open when
    // this is called.
    mTranSession = UTransact::NewSendSession(gApp->mTpt, inType);
    UTransact::SendSessionData(mTranSession, mFieldData);
}

bool CMyTransactTask::ReceiveReply(Uint32& outError)
{
    if (!UTransact::IsSessionReceiveComplete(mTranSession))
        return false;
    outError = UTransact::GetSessionReceiveError(mTranSession);
    UTransact::ReceiveSessionData(mTranSession, mFieldData);
    UTransact::DisposeSession(mTranSession);
    // Cleared because the destructor disposes of whatever session is still held here. If reading
    // the reply raises, this line is not reached and the destructor does the cleanup.
    mTranSession = nullptr;
    return true;
}

// --- CMyDummyTask

CMyDummyTask::CMyDummyTask(const Uint8* inDesc, bool inIsLoginTask) : CMyTask(inDesc), mIsLoginTask(inIsLoginTask)
{
}

bool CMyDummyTask::IsLoginTask()
{
    return mIsLoginTask;
}

void CMyDummyTask::FinishDummyTask()
{
    Finish();
}
