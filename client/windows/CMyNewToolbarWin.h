// The main window: the banner, a row of icon buttons for the client's main commands and the
// connection line (twin: CMyNewToolbarWin.cpp).
#pragma once

#include "CMyBannerWin.h"

class CIconButtonView;
class CMyConnectedInfoView;

class CMyNewToolbarWin : public CMyBannerWin {
public:
    // Built hidden, without a banner; the application gives it one, places and shows it.
    CMyNewToolbarWin();
    ~CMyNewToolbarWin() override;

    // Chat, Broadcast, New User and Open User from the user's privileges.
    void SetAccess();
    // A new banner from the image file in the handle (kept by the caller); the window is
    // resized around it. False, nothing changed, without a handle or for an image that does
    // not decode.
    bool SetImageHdl(THdlObj* inImage, Uint32 inType, const Uint8* inURL, const Uint8* inComment, Uint8 inResolveLevel);
    // Lays the views out for the window's size and the "Toolbar Buttons on Top" option.
    void SetViewsPosition();
    // The connection line from the application's state: connection, users and tasks.
    void UpdateInfoBar();

    Uint8 mButtonHeight = 24;
    Uint8 mButtonWidth = 24;
    Uint8 mButtonSpace = 4;     // between two buttons and around the row
    Uint8 mButtonDepl = 5;      // at the window's left and right edges

    struct SViews {
        CIconButtonView* optionsBtn;
        CIconButtonView* disconnectBtn;
        CIconButtonView* serversBtn;
        CIconButtonView* broadcastBtn;
        CIconButtonView* newsBtn;
        CIconButtonView* chatBtn;
        CIconButtonView* filesBtn;
        CIconButtonView* usersBtn;
        CIconButtonView* tasksBtn;
        CIconButtonView* newUserBtn;
        CIconButtonView* openUserBtn;
        CIconButtonView* bannerNextBtn;
        CIconButtonView* aboutBtn;
        CIconButtonView* quitBtn;
        CMyConnectedInfoView* connectInfo;
    } mViews = {};

private:
    // Gives the button the rectangle, then moves the rectangle one slot right.
    void SetIconButton(CIconButtonView* inButton, SRect& ioRect);
    CIconButtonView* NewButton(const SRect& inBounds, Int32 inIconID, const char* inTip, Uint32 inID);
};

// The connection line's main text: "Connected to: ..." with the users online, or "Not
// Connected", then the task counts; length-prefixed, at most 255 characters.
void MakeInfoBarText(bool inConnected, const Uint8* inServerName, Uint32 inUsersOnline, Uint32 inActiveTasks,
                     Uint32 inQueuedTasks, Uint8* outText);
