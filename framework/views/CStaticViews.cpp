// The label, box, icon and picture views; twin of CStaticViews.h.
#include "CStaticViews.h"

#include "UFontDesc.h"
#include "UGraphics.h"
#include "UIcon.h"
#include "UPixmap.h"
#include "UUserInterface.h"
#include "UViewTitle.h"

// --- the label

CLabelView::CLabelView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds) {}

CLabelView::CLabelView(CViewHandler* inHandler, const SRect& inBounds, const Uint8* inText, TFontDescObj* inFont)
    : CView(inHandler, inBounds), mFont(inFont)
{
    mText = NewTitle(inText);
}

CLabelView::~CLabelView()
{
    UFontDesc::Dispose(mFont);
    UMemory::Dispose(mText);
}

void CLabelView::SetText(const void* inData, Uint32 inSize)
{
    SetTitleData(mText, inData, inSize);
    Refresh(mBounds);
}

void CLabelView::AppendText(const void* inData, Uint32 inSize)
{
    if (inSize == 0)
        return;
    // A label built without text has a null mText and so nothing to append to; the first addition
    // creates the handle instead.
    if (mText)
        UMemory::Append(mText, inData, inSize);
    else
        mText = UMemory::NewHandle(inData, inSize);
    Refresh(mBounds);
}

void CLabelView::SetFont(TFontDescObj* inFont)
{
    if (ReplaceFont(mFont, inFont))
        Refresh(mBounds);
}

void CLabelView::SetFont(const Uint8* inFace, const Uint8* inStyle, Uint32 inSize, Uint32 inEffect)
{
    // The new descriptor goes straight to the other overload, which makes it the label's own, so
    // the destructor disposes of it.
    SetFont(UFontDesc::New(inFace, inStyle, inSize, inEffect));
}

void CLabelView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32)
{
    if (!mText)
        return;
    UGraphics::SetFont(inImage, mFont);
    // The lock object has to live until the drawing call is done, because that call works on the
    // raw bytes of the handle.
    StTitleLock text(mText);
    // The text is laid out in the whole bounds and the update rectangle is passed separately, so a
    // partial redraw keeps the same layout.
    UGraphics::DrawTextBox(inImage, mBounds, inUpdate, text.Data(), text.Size(), 0, UFontDesc::GetAlign(mFont));
}

// --- the box

CBoxView::CBoxView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds) {}

CBoxView::CBoxView(CViewHandler* inHandler, const SRect& inBounds, Uint16 inStyle, const Uint8* inTitle,
                   TFontDescObj* inFont)
    : CView(inHandler, inBounds), mFont(inFont), mStyle(inStyle)
{
    mTitle = NewTitle(inTitle);
}

CBoxView::~CBoxView()
{
    UFontDesc::Dispose(mFont);
    UMemory::Dispose(mTitle);
}

void CBoxView::SetTitle(const void* inData, Uint32 inSize)
{
    SetTitleData(mTitle, inData, inSize);
    Refresh(mBounds);
}

void CBoxView::SetFont(TFontDescObj* inFont)
{
    if (ReplaceFont(mFont, inFont))
        Refresh(mBounds);
}

void CBoxView::SetStyle(Uint16 inStyle)
{
    if (inStyle == mStyle)
        return;
    mStyle = inStyle;
    Refresh(mBounds);
}

void CBoxView::SetPattern(Int16) {}

void CBoxView::Draw(TImageObj* inImage, const SRect&, Uint32)
{
    // SetStyle stores its value unchecked, so the switch must cope with any number: 2 and 4 draw
    // alike, and 9 would end in the default case. Only the default case shows the title.
    switch (mStyle) {
        case boxStyle_Sunken:
            UUserInterface::DrawSunkenBox(inImage, mBounds, nullptr);
            break;
        case boxStyle_Raised:
        case boxStyle_Raised2:
            UUserInterface::DrawRaisedBox(inImage, mBounds, nullptr);
            break;
        case boxStyle_Bar:
            UUserInterface::DrawBarBox(inImage, mBounds);
            break;
        default: {
            if (mTitle)
                UGraphics::SetFont(inImage, mFont);
            // The lock is built even when mTitle is null, so a box without a title takes the same
            // path; only the font is left out, as there is no text to use it.
            StTitleLock title(mTitle);
            UUserInterface::DrawEtchedBox(inImage, mBounds, title.Data(), title.Size());
            break;
        }
    }
}

// --- the icon

CIconView::CIconView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds) {}

CIconView::~CIconView()
{
    UIcon::Release(mIcon);
}

void CIconView::SetIconID(Int32 inID)
{
    // The loaded icon is handed over to SetIcon, so this view releases it when it is replaced or
    // in the destructor.
    SetIcon(UIcon::Load(inID));
}

void CIconView::SetIcon(TIconObj* inIcon)
{
    // Setting the icon already held must stop here; going on would release it and then keep the
    // pointer.
    if (inIcon == mIcon)
        return;
    UIcon::Release(mIcon);
    mIcon = inIcon;
    Refresh(mBounds);
}

void CIconView::Draw(TImageObj* inImage, const SRect&, Uint32)
{
    UIcon::Draw(mIcon, inImage, mBounds, align_CenterHoriz | align_CenterVert, pixmapTransform_None);
}

// --- the picture

CPictureView::CPictureView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds) {}

CPictureView::CPictureView(CViewHandler* inHandler, const SRect& inBounds, Int32 inID) : CView(inHandler, inBounds)
{
    mRez.Reload('PIXM', inID);
}

void CPictureView::Draw(TImageObj* inImage, const SRect&, Uint32)
{
    // The picture is fetched from mRez at each draw, so one that an owner loads there later
    // appears with the next redraw.
    UPixmap::Draw(mRez.Get(), 0, inImage, mBounds, align_CenterHoriz | align_CenterVert, pixmapTransform_None);
}
