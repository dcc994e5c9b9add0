// For tests of the client's windows: the hits they post to the application, and a window shown
// with its drawing read back from its back buffer.
#pragma once

#include "UWindow(W).h"

#include "ControlKit.h"
#include "ViewKit.h"
#include "WindowProbe.h"

#include "CContainerView.h"
#include "CWindow.h"
#include "Quorvel.h"
#include "RunLoop.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Takes the hits that windows post to the application for the test's life; a reaction, when
// set, plays the application's part.
class StHitRecorder {
public:
    StHitRecorder()
    {
        sCurrent = this;
        CWindow::SetWindowHitHandler(Proc);
    }
    ~StHitRecorder()
    {
        CWindow::SetWindowHitHandler(nullptr);
        sCurrent = nullptr;
    }

    std::vector<Uint32> Ids() const
    {
        std::vector<Uint32> ids;
        for (const SHitMsgData& h : mHits)
            ids.push_back(h.id);
        return ids;
    }

    std::vector<SHitMsgData> mHits;
    std::function<void(CWindow*, const SHitMsgData&)> mReaction;

private:
    static void Proc(void* inContext, void*, Uint32, const void* inData, Uint32 inDataSize)
    {
        SHitMsgData hit = {};
        std::memcpy(&hit, inData, std::min<Uint32>(inDataSize, sizeof(hit)));
        sCurrent->mHits.push_back(hit);
        if (sCurrent->mReaction)
            sCurrent->mReaction(static_cast<CWindow*>(inContext), hit);
    }

    static inline StHitRecorder* sCurrent = nullptr;
};

// Lets the program's messages act: queued hits, redraws, timers.
inline void Settle(Uint32 inMillisecs = 60)
{
    RunLoopFor(inMillisecs);
}

// Puts a probe over the whole root view, shows the window and lets it draw; the window owns the probe.
inline CProbeView* ShowWithProbe(CWindow& ioWin, CContainerView* inRoot)
{
    auto* probe = new CProbeView(inRoot, SRect(0, 0, inRoot->mBounds.GetWidth(), inRoot->mBounds.GetHeight()));
    probe->SetVisible(true);
    UWindow::SetVisible(ioWin.mWindow, windowShow_Front);
    ::UpdateWindow(_WindowToHandle(ioWin.mWindow));
    Settle();
    return probe;
}

// The whole window drawn again, read back by its probe.
inline void Redraw(CWindow& ioWin)
{
    UWindow::Refresh(ioWin.mWindow);
    Settle();
}

inline SRect ContentBounds(CWindow& inWin)
{
    SRect b;
    UWindow::GetBounds(inWin.mWindow, b);
    return b;
}

inline std::string WindowTitle(CWindow& inWin)
{
    char title[256];
    const Uint32 n = UWindow::GetTitle(inWin.mWindow, title, sizeof(title));
    return std::string(title, n);
}

// Pixels in the rectangle that are not the colour.
inline int PixelsOtherThan(const CProbeView& inProbe, const SRect& inRect, COLORREF inColor)
{
    int n = 0;
    for (Int32 y = inRect.top; y < inRect.bottom; y++)
        for (Int32 x = inRect.left; x < inRect.right; x++)
            n += inProbe.Pixel(x, y) != inColor;
    return n;
}

// The same rectangle in two copies: how many pixels differ.
inline int PixelsChanged(const std::vector<COLORREF>& inBefore, const CProbeView& inProbe, const SRect& inRect)
{
    int n = 0, i = 0;
    for (Int32 y = inRect.top; y < inRect.bottom; y++)
        for (Int32 x = inRect.left; x < inRect.right; x++)
            n += inBefore[i++] != inProbe.Pixel(x, y);
    return n;
}

inline std::vector<COLORREF> Pixels(const CProbeView& inProbe, const SRect& inRect)
{
    std::vector<COLORREF> px;
    for (Int32 y = inRect.top; y < inRect.bottom; y++)
        for (Int32 x = inRect.left; x < inRect.right; x++)
            px.push_back(inProbe.Pixel(x, y));
    return px;
}

// Length-prefixed texts as the windows take and give them.
struct SPText {
    explicit SPText(const std::string& inText) : bytes(1, char(inText.size())) { bytes += inText; }
    operator const Uint8*() const { return reinterpret_cast<const Uint8*>(bytes.data()); }
    std::string bytes;
};

inline std::string FromPText(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

// The client's application object for the test's life, as gApp: what the windows read.
class StClientApp {
public:
    StClientApp() : mApp(new CMyApplication) { gApp = mApp.get(); }
    ~StClientApp() { mApp.reset(); }
    CMyApplication* operator->() const { return mApp.get(); }

    // Grants privilege n as the server's access bitmap does: byte n / 8, mask 0x80 >> (n % 8).
    void Grant(Uint32 inPriv)
    {
        reinterpret_cast<Uint8*>(&mApp->mMyAccess)[inPriv / 8] |= Uint8(0x80 >> (inPriv % 8));
    }

private:
    std::unique_ptr<CMyApplication> mApp;
};
