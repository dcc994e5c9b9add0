// The options window: the user's name and icon, the client's options, the text sizes and
// colours, the event sounds and the SOCKS firewall, in five tabs; the application runs it and
// reads its hits: 1 Save, 2 Cancel, 3 the join/leave box, 4 the automatic-response box, 9 the
// master sound box (twin: CMyOptionsWin.cpp).
#pragma once

#include "CWindow.h"
#include "QuorvelOptions.h"

class CButtonView;
class CCheckBoxView;
class CColorView;
class CContainerView;
class CMyOptIconTab;
class CScrollerView;
class CTabbedView;
class CTextView;

enum {
    kOptionsSaveHit = 1,
    kOptionsCancelHit = 2,
    kOptionsJoinLeaveHit = 3,
    kOptionsAutoResponseHit = 4,
    kOptionsSoundsHit = 9
};

class CMyOptionsWin : public CWindow {
public:
    // Hidden, modal, centred, the General tab current.
    CMyOptionsWin();
    ~CMyOptionsWin() override;

    // Length-prefixed name and firewall text.
    void SetInfo(const Uint8* inName, const Uint8* inFirewall, const SMyOptions& inOptions);
    // Either output may be null: the name up to 31 bytes (32-byte buffer), the firewall's first
    // word up to 255 (256). The options take every control's value.
    void GetInfo(Uint8* outName, Uint8* outFirewall, SMyOptions& ioOptions);
    // "Show Date/Time" is enabled exactly while "Show Join/Leave in Chat" is marked.
    void ShowHideDateTime();
    // The automatic-response box is shown exactly while "Automatic response" is marked.
    void ShowHideAutomaticResponseText();
    // The sound boxes 1 to 9 are enabled exactly while the master box is marked.
    void UpdateSoundChecks();

    struct SFontViews {
        CTextView* size;
        CColorView* col;
        CColorView* backCol;
    };
    struct SViews {
        CContainerView* container;
        CTabbedView* tabs;
        CScrollerView* automaticResponseScroll;
        CTextView* nameText;
        CTextView* automaticResponseText;
        CTextView* firewallText;
        CMyOptIconTab* iconTab;             // owned by the tabbed view
        CCheckBoxView* showPrivMsgAtBack;
        CCheckBoxView* queueTransfers;
        CCheckBoxView* showJoinLeave;
        CCheckBoxView* showDateTime;
        CCheckBoxView* browseFolders;
        CCheckBoxView* toolbarButtonsTop;
        CCheckBoxView* showTooltips;
        CCheckBoxView* magneticWindows;
        CCheckBoxView* refusePrivateMsg;
        CCheckBoxView* refusePrivateChat;
        CCheckBoxView* automaticResponse;
        CCheckBoxView* useHttp;
        CCheckBoxView* filesList;
        CCheckBoxView* filesTree;
        CCheckBoxView* filesExpl;
        CCheckBoxView* newsList;
        CCheckBoxView* newsTree;
        CCheckBoxView* newsExpl;
        SFontViews fontChat;
        SFontViews fontPrivChat;
        SFontViews fontPrev;
        SFontViews fontNews;
        CButtonView* saveBtn;
    } mViews = {};
    static const Uint32 kSoundCheckCount = 10;
    CCheckBoxView* mSoundChecks[kSoundCheckCount] = {};     // 0 is the master box

protected:
    CContainerView* MakeGeneralTab();
    CContainerView* MakeColorTab();
    CContainerView* MakeSoundTab();
    CContainerView* MakeAdvancedTab();
};
