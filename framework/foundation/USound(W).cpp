// Windows half of USound.h: wave outputs whose finished buffers are reported to a hidden window; twin of USound.cpp.
#include "Win32(W).h"
#include <mmsystem.h>

#include "USound.h"
#include "UApplication.h"
#include "UError.h"
#include "UMemory.h"

// An output is in the gOutputs list from a successful open until DisposeOutput; being in the list
// is what tells BufferDone that a finished buffer still has an owner to notify.
struct TSoundOutputObj {
    TSoundOutputObj* next;
    HWAVEOUT waveOut;
    TMessageProc proc;
    void* context;
    Uint8 scratch[32];
};

namespace {

const char kWindowClass[] = "USound-waveout";

// Newest first and used without a lock, so outputs must be opened and disposed on the thread that
// owns the notify window and dispatches its messages.
TSoundOutputObj* gOutputs = nullptr;
HWND gNotifyWindow = nullptr;

// A buffer has played: free its header and tell the output's owner, unless the output is
// gone (a disposed output's buffers end here unreported).
void BufferDone(HWAVEOUT inWaveOut, WAVEHDR* inHeader)
{
    ::waveOutUnprepareHeader(inWaveOut, inHeader, sizeof(WAVEHDR));
    // Taken out of the header because the header is freed before the message is sent; the layout
    // is the one msg_SoundDone promises, pointer first and then size.
    struct {
        void* data;
        Uint32 size;
    } done = {inHeader->lpData, Uint32(inHeader->dwBufferLength)};
    // Freed before the search so that a buffer whose output is already gone does not leak its
    // header. The samples themselves stay the caller's.
    UMemory::Dispose(inHeader);

    for (TSoundOutputObj* out = gOutputs; out; out = out->next) {
        if (out->waveOut == inWaveOut) {
            if (!out->proc)
                return;
            try {   // called from the system's dispatch: nothing may unwind through it
                UApplication::SendMessage(msg_SoundDone, &done, sizeof(done), 0, out->proc, out->context, out);
            } catch (...) {
            }
            // Leave without touching the output again: its procedure may dispose of it, as
            // SoundDone in the portable half does.
            return;
        }
    }
}

// For MM_WOM_DONE the system passes the device handle in wParam and the header given to
// waveOutWrite in lParam.
LRESULT CALLBACK NotifyWindowProc(HWND inWindow, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    if (inMsg != MM_WOM_DONE)
        return ::DefWindowProcA(inWindow, inMsg, inWParam, inLParam);
    BufferDone(reinterpret_cast<HWAVEOUT>(inWParam), reinterpret_cast<WAVEHDR*>(inLParam));
    return 0;
}

void MakeNotifyWindow()
{
    if (gNotifyWindow)
        return;
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NotifyWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    // The class can already be there when an earlier call registered it but then failed to create
    // the window.
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        _FailLastWinError();
    gNotifyWindow = ::CreateWindowExA(0, kWindowClass, "", WS_OVERLAPPED, 0, 0, 32, 32,
                                      nullptr, nullptr, instance, nullptr);
    if (!gNotifyWindow)
        _FailLastWinError();
}

void CheckOutput(TSoundOutputObj* inOutput)
{
    CheckObject(inOutput);
}

} // namespace

void USound::Init()
{
}

void USound::Beep()
{
    ::MessageBeep(MB_OK);
}

TSoundOutputObj* USound::NewOutput(Uint16 inChannels, Uint32 inRate, Uint16 inBytesPerSample,
                                   Uint32 /*inUnused1*/, Uint32 /*inUnused2*/, Uint32 /*inUnused3*/,
                                   TMessageProc inProc, void* inContext)
{
    if (!inChannels || !inRate || !inBytesPerSample)
        __Fail(kErrBadArgument);
    MakeNotifyWindow();

    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = inChannels;
    format.nSamplesPerSec = inRate;
    // 2 channels of 2 bytes at 44100 give 16 bits, a block of 4 bytes and 176400 bytes per second.
    format.wBitsPerSample = WORD(inBytesPerSample * 8);
    format.nBlockAlign = WORD(inChannels * inBytesPerSample);
    format.nAvgBytesPerSec = inRate * format.nBlockAlign;

    // Allocated before the open, which stores the handle in it, but linked only afterwards, so a
    // failed open has just this block to free.
    TSoundOutputObj* out = static_cast<TSoundOutputObj*>(UMemory::NewClear(sizeof(TSoundOutputObj)));
    MMRESULT result = ::waveOutOpen(&out->waveOut, WAVE_MAPPER, &format,
                                    reinterpret_cast<DWORD_PTR>(gNotifyWindow), 0, CALLBACK_WINDOW);
    if (result != MMSYSERR_NOERROR) {
        UMemory::Dispose(out);
        _FailWinError(Int32(result));
    }
    out->proc = inProc;
    out->context = inContext;
    out->next = gOutputs;
    gOutputs = out;
    return out;
}

void USound::EnqueueOutput(TSoundOutputObj* inOutput, const void* inData, Uint32 inSize)
{
    if (!inOutput || !inData || !inSize)
        __Fail(kErrBadArgument);
    // The device uses the header until the buffer is done, so each buffer gets its own heap block,
    // which BufferDone frees.
    WAVEHDR* header = static_cast<WAVEHDR*>(UMemory::NewClear(sizeof(WAVEHDR)));
    header->lpData = static_cast<LPSTR>(const_cast<void*>(inData));
    header->dwBufferLength = inSize;
    MMRESULT result = ::waveOutPrepareHeader(inOutput->waveOut, header, sizeof(WAVEHDR));
    if (result == MMSYSERR_NOERROR) {
        result = ::waveOutWrite(inOutput->waveOut, header, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR)
            ::waveOutUnprepareHeader(inOutput->waveOut, header, sizeof(WAVEHDR));
    }
    // A buffer that was not accepted brings no done message, so its header has to be freed here.
    if (result != MMSYSERR_NOERROR) {
        UMemory::Dispose(header);
        _FailWinError(Int32(result));
    }
}

void* USound::GetOutputScratch(TSoundOutputObj* inOutput)
{
    CheckOutput(inOutput);
    return inOutput->scratch;
}

void USound::DisposeOutput(TSoundOutputObj* inOutput)
{
    if (!inOutput)
        return;
    // Unlinking comes before the reset, so that the buffers the reset returns find no output in
    // BufferDone and are freed without a report.
    for (TSoundOutputObj** link = &gOutputs; *link; link = &(*link)->next) {
        if (*link == inOutput) {
            *link = inOutput->next;
            break;
        }
    }
    // the stopped buffers come back as done notifications; free them before closing
    ::waveOutReset(inOutput->waveOut);
    // The filter is by window and message, so done messages of other outputs are taken here too;
    // those are still linked and get their report as usual.
    MSG msg;
    while (::PeekMessageA(&msg, gNotifyWindow, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE))
        BufferDone(reinterpret_cast<HWAVEOUT>(msg.wParam), reinterpret_cast<WAVEHDR*>(msg.lParam));
    ::waveOutClose(inOutput->waveOut);
    // Messages already queued carry this output as their object, so they must go before its memory
    // does.
    UApplication::FlushMessages(inOutput->proc, inOutput->context, inOutput);
    UMemory::Dispose(inOutput);
}
