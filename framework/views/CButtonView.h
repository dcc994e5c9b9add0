// Push buttons drawn by the framework: the text button with its default and focus looks and the
// standard dialog buttons it builds, the icon button and the three-icon button (twin: CButtonView.cpp).
#pragma once

#include "CView.h"
#include "URez.h"

class CContainerView;
struct TFontDescObj;
struct TIconObj;
struct SPushButton;

// Option bits of a button description.
enum {
    btnOpt_CommandID = 1,    // the id goes to the command id instead of the view id
    btnOpt_Normal    = 2,
    btnOpt_Default   = 4,    // the default button and the container's default view
    btnOpt_Cancel    = 8     // the container's cancel view
};

// One standard dialog button.
struct SButtons {
    Uint32 id;
    const Uint8* title;      // length-prefixed; required
    Uint32 options;          // btnOpt_...
    class CButtonView** outBtn;    // where the new button is stored; may be null
};

// How long a button shows itself pressed when the keyboard activates it.
const Uint32 kButtonFlashMillisecs = 150;

class CButtonView : public CView {
public:
    CButtonView(CViewHandler* inHandler, const SRect& inBounds);
    // The title is copied; the button owns the font.
    CButtonView(CViewHandler* inHandler, const SRect& inBounds, Uint32 inCommandID, const Uint8* inTitle,
                bool inIsDefault, TFontDescObj* inFont);
    ~CButtonView() override;

    virtual void SetTitle(const void* inData, Uint32 inSize);
    virtual void SetFont(TFontDescObj* inFont);
    virtual void SetDefault(bool inIsDefault);
    // Pressed for a moment, then the hit; nothing while a flash is under way.
    virtual void Flash();

    // Build the standard 80 x 24 buttons; false, building nothing, for a bad description.
    static bool BuildButton(CContainerView* inContainer, const SRect& inRect, const SButtons* inDesc);
    // A default and a cancel button, in either order: the default at the left, built first.
    static bool BuildButtons(CContainerView* inContainer, const SRect& inRect, const SButtons* inPair);

    bool SetEnable(bool inEnable) override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    bool KeyDown(const SKeyMsgData& inMsg) override;
    void Timer(TTimerObj* inTimer) override;
    bool ChangeState(Uint16 inState) override;

    THdlObj* mTitle = nullptr;
    TFontDescObj* mFont = nullptr;
    TTimerObj* mFlashTimer = nullptr;
    Uint8 mIsDefault : 1 = 0;
    Uint8 mIsFocused : 1 = 0;
    Uint8 mIsHilited : 1 = 0;
    Uint8 mIsFlashHilited : 1 = 0;
    Uint8 mIsAltHit : 1 = 0;
    Uint8 mIsDrawDisabled : 1 = 0;

private:
    friend struct SPushButton;
    void UpdateActive();
    bool IsCancelView();
};

class CIconButtonView : public CView {
public:
    CIconButtonView(CViewHandler* inHandler, const SRect& inBounds);
    // Loads the 'ICON' item of the id into mRez; the button owns the font.
    CIconButtonView(CViewHandler* inHandler, const SRect& inBounds, Uint32 inCommandID, const Uint8* inTitle,
                    Int32 inIconID, Uint16 inOptions, TFontDescObj* inFont);
    ~CIconButtonView() override;

    virtual void SetTitle(const void* inData, Uint32 inSize);
    virtual void SetFont(TFontDescObj* inFont);
    // Layout bits of UIconButton (iconButton_...).
    virtual void SetOptions(Uint16 inOptions);
    virtual void Flash();

    bool SetEnable(bool inEnable) override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    bool KeyDown(const SKeyMsgData& inMsg) override;
    void Timer(TTimerObj* inTimer) override;
    bool ChangeState(Uint16 inState) override;

    THdlObj* mTitle = nullptr;
    TFontDescObj* mFont = nullptr;
    // Owners may load their icon into it themselves; it is drawn at the next draw.
    StRezLoader mRez;
    TTimerObj* mFlashTimer = nullptr;
    Uint16 mOptions = 2;
    Uint8 mIsHilited : 1 = 0;
    Uint8 mIsFlashHilited : 1 = 0;
    Uint8 mIsAltHit : 1 = 0;
    Uint8 mIsDrawDisabled : 1 = 0;

private:
    friend struct SPushButton;
    void UpdateActive();
};

// A button that is only its icons: normal, disabled and pressed, each may be null.
class CSimpleIconButtonView : public CView {
public:
    CSimpleIconButtonView(CViewHandler* inHandler, const SRect& inBounds);
    ~CSimpleIconButtonView() override;

    // Releases the icons held and keeps these.
    virtual void SetIcons(TIconObj* inEnabled, TIconObj* inDisabled, TIconObj* inHilited);
    // A missing icon is null.
    void SetIconIDs(Int32 inEnabledID, Int32 inDisabledID, Int32 inHilitedID);

    bool SetEnable(bool inEnable) override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    bool ChangeState(Uint16 inState) override;

    TIconObj* mEnabledIcon = nullptr;
    TIconObj* mDisabledIcon = nullptr;
    TIconObj* mHilitedIcon = nullptr;
    Uint8 mIsHilited : 1 = 0;
    Uint8 mIsDrawDisabled : 1 = 0;

private:
    friend struct SPushButton;
    void UpdateActive();
};
