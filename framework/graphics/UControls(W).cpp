// GDI half of UControls.h: push buttons and check boxes over the system's frame controls,
// icon buttons, scroll bars and progress bars drawn line by line (twin: UControls.cpp).
#include "UUserInterface(W).h"
#include "UControls.h"
#include "UControls(W).h"
#include "UPixmap.h"
#include "UError.h"

#include <algorithm>

// --- push buttons

enum EButtonLook { kButtonNormal, kButtonFocused, kButtonHilited, kButtonDisabled };

// Paints the default button as a dark outline around a raised bevel. The end point of a line run
// is not drawn, which is why several runs end one pixel past their last visible one.
static void DrawDefaultFrame(HDC inDC, const SRect& r)
{
    _FillRect(inDC, SRect(r.left + 2, r.top + 2, r.right - 3, r.bottom - 3), _3DFACE_BRUSH);
    _FrameRect(inDC, r, _3DDKSHADOW_BRUSH);
    _DrawLines(inDC, _3DHILIGHT_PEN, {{r.right - 2, r.top + 1}, {r.left + 1, r.top + 1}, {r.left + 1, r.bottom - 1}});
    _DrawLines(inDC, _3DSHADOW_PEN, {{r.left + 2, r.bottom - 3}, {r.right - 3, r.bottom - 3}, {r.right - 3, r.top + 1}});
    // Must come last: it takes over the two end pixels of the highlight. For (0,0,20,10) the
    // highlight covers (18,1) and (1,8), and this run then darkens both, closing the lower right
    // edge.
    _DrawLines(inDC, _3DDKSHADOW_PEN, {{r.left + 1, r.bottom - 2}, {r.right - 2, r.bottom - 2}, {r.right - 2, r.top}});
}

static void DrawPushFrame(HDC inDC, const SRect& inRect, bool inPushed)
{
    RECT rc = _ToRECT(inRect);
    ::DrawFrameControl(inDC, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (inPushed ? DFCS_PUSHED : 0));
}

static void DrawButtonFocus(HDC inDC, const SRect& r)
{
    // The inset is one pixel larger on the right and bottom, where the bevel is thicker. A button
    // less than 8 pixels wide or high leaves no room and gets no focus mark.
    RECT rc = {r.left + 3, r.top + 3, r.right - 4, r.bottom - 4};
    if (rc.left < rc.right && rc.top < rc.bottom)
        ::DrawFocusRect(inDC, &rc);
}

static void DrawButton(TImageObj* inImage, const SRect& inRect, const SButtonInfo& inInfo, EButtonLook inLook)
{
    CheckObject(inImage);
    if (inRect.IsEmpty())
        return;
    StControlDraw draw(inImage);
    HDC dc = draw.mDC;
    bool isDefault = inInfo.flags & buttonFlag_Default;

    // Being pressed outranks being the default button, and a disabled default button falls back to
    // the plain raised frame.
    if (inLook == kButtonHilited)
        DrawPushFrame(dc, inRect, true);
    else if (isDefault && inLook != kButtonDisabled)
        DrawDefaultFrame(dc, inRect);
    else
        DrawPushFrame(dc, inRect, false);
    // DrawFocusRect inverts pixels, so a second call on the same spot would erase the mark. It is
    // therefore drawn after the frame has repainted the face beneath it.
    if (inLook == kButtonFocused || inLook == kButtonHilited)
        DrawButtonFocus(dc, inRect);

    const UINT format = DT_CENTER | DT_VCENTER;
    SRect title = inRect;
    // The title moves one pixel right and down to follow the sunken frame.
    if (inLook == kButtonHilited)
        title.Offset(1, 1);
    if (inLook == kButtonDisabled)
        _DrawEmbossedTitle(dc, title, inInfo.title, inInfo.titleLength, format);
    else
        _DrawTitle(dc, title, inInfo.title, inInfo.titleLength, ::GetSysColor(COLOR_BTNTEXT), format);
}

// Whether the button is the default comes from the flags in inInfo, while the look comes from the
// method called; a default button can thus be drawn with or without the focus mark.
void UButton::Draw(TImageObj* inImage, const SRect& inRect, const SButtonInfo& inInfo)
{
    DrawButton(inImage, inRect, inInfo, kButtonNormal);
}

void UButton::DrawFocused(TImageObj* inImage, const SRect& inRect, const SButtonInfo& inInfo)
{
    DrawButton(inImage, inRect, inInfo, kButtonFocused);
}

void UButton::DrawHilited(TImageObj* inImage, const SRect& inRect, const SButtonInfo& inInfo)
{
    DrawButton(inImage, inRect, inInfo, kButtonHilited);
}

void UButton::DrawDisabled(TImageObj* inImage, const SRect& inRect, const SButtonInfo& inInfo)
{
    DrawButton(inImage, inRect, inInfo, kButtonDisabled);
}

// --- icon buttons

static void DrawIconButton(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo,
                           EButtonLook inLook)
{
    CheckObject(inImage);
    if (inRect.IsEmpty())
        return;
    // A private copy, because the layer is replaced by the one worked out for this image and
    // rectangle. That has to happen before CalcRects, which lays out the parts from the same
    // record, and the final pixmap draw uses it too.
    SIconButtonInfo info = inInfo;
    info.layer = _GetIconButtonLayer(inImage, inRect, inInfo);
    SRect face, title, icon;
    UIconButton::CalcRects(inImage, inRect, info, &face, &title, &icon);
    Uint32 transform = pixmapTransform_None;
    // Only the contents shift when pressed; the face keeps its place and its frame changes
    // instead. The pixmap is darkened for pressed and lightened for disabled.
    if (inLook == kButtonHilited) {
        title.Offset(1, 1);
        icon.Offset(1, 1);
        transform = pixmapTransform_Darken;
    } else if (inLook == kButtonDisabled)
        transform = pixmapTransform_Lighten;

    {
        StControlDraw draw(inImage);
        HDC dc = draw.mDC;
        // The layout may yield no face, in which case just title and icon appear.
        if (!face.IsEmpty())
            DrawPushFrame(dc, face, inLook == kButtonHilited);
        UINT format = (info.options & iconButton_IconLeft ? DT_LEFT : DT_CENTER) | DT_VCENTER;
        if (inLook == kButtonDisabled)
            _DrawEmbossedTitle(dc, title, info.title, info.titleLength, format);
        else
            _DrawTitle(dc, title, info.title, info.titleLength, ::GetSysColor(COLOR_BTNTEXT), format);
    }
    // outside the drawing scope: the pixmap copies use the surface's own state
    UPixmap::Draw(info.pixmap, info.layer, inImage, icon, align_CenterHoriz | align_CenterVert, transform);
}

void UIconButton::Draw(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo)
{
    DrawIconButton(inImage, inRect, inInfo, kButtonNormal);
}

void UIconButton::DrawHilited(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo)
{
    DrawIconButton(inImage, inRect, inInfo, kButtonHilited);
}

void UIconButton::DrawDisabled(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo)
{
    DrawIconButton(inImage, inRect, inInfo, kButtonDisabled);
}

// --- check boxes and radio buttons

static void DrawCheckBox(TImageObj* inImage, const SRect& r, const SCheckBoxInfo& inInfo, EButtonLook inLook)
{
    CheckObject(inImage);
    if (r.IsEmpty())
        return;
    StControlDraw draw(inImage);
    HDC dc = draw.mDC;

    UINT state = inInfo.style == checkBoxStyle_Radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (inInfo.mark)
        state |= DFCS_CHECKED;
    if (inLook == kButtonHilited)
        state |= DFCS_PUSHED;
    else if (inLook == kButtonDisabled)
        state |= DFCS_INACTIVE;
    // Centres a box 13 pixels high: a height of 20 gives top + 4 to top + 17, and a height of 13
    // fits exactly.
    Int32 boxTop = r.top + r.GetHeight() / 2 - 6;
    RECT box = {r.left + 2, boxTop, r.left + 15, boxTop + 13};
    ::DrawFrameControl(dc, &box, DFC_BUTTON, state);

    if (inLook == kButtonFocused || inLook == kButtonHilited) {
        // The measured width is unsigned; capping it at 0x10000 keeps the conversion and the edge
        // sum below within Int32 for ordinary coordinates.
        Int32 width = Int32(std::min<Uint32>(_GetTitleWidth(dc, inInfo.title, inInfo.titleLength), 0x10000));
        // Follows the text rather than the control's right edge: it starts 2 pixels before the
        // title at left + 19 and ends 4 after it. A title 50 wide gives left + 17 to left + 73.
        RECT focus = {r.left + 17, r.top, r.left + width + 23, r.bottom};
        ::DrawFocusRect(dc, &focus);
    }

    SRect title(r.left + 19, r.top, r.right, r.bottom);
    if (inLook == kButtonDisabled) {
        // The embossed look takes two passes: a highlight copy one pixel right and down, then the
        // shadow copy over it. Reversed, the highlight would cover parts of the readable text.
        SRect lit(r.left + 20, r.top, r.right, r.bottom);
        lit.Offset(0, 1);
        _DrawTitle(dc, lit, inInfo.title, inInfo.titleLength, ::GetSysColor(COLOR_3DHILIGHT), DT_LEFT | DT_VCENTER);
        _DrawTitle(dc, title, inInfo.title, inInfo.titleLength, ::GetSysColor(COLOR_3DSHADOW), DT_LEFT | DT_VCENTER);
    } else
        _DrawTitle(dc, title, inInfo.title, inInfo.titleLength, ::GetSysColor(COLOR_BTNTEXT), DT_LEFT | DT_VCENTER);
}

void UCheckBox::Draw(TImageObj* inImage, const SRect& inRect, const SCheckBoxInfo& inInfo)
{
    DrawCheckBox(inImage, inRect, inInfo, kButtonNormal);
}

void UCheckBox::DrawFocused(TImageObj* inImage, const SRect& inRect, const SCheckBoxInfo& inInfo)
{
    DrawCheckBox(inImage, inRect, inInfo, kButtonFocused);
}

void UCheckBox::DrawHilited(TImageObj* inImage, const SRect& inRect, const SCheckBoxInfo& inInfo)
{
    DrawCheckBox(inImage, inRect, inInfo, kButtonHilited);
}

void UCheckBox::DrawDisabled(TImageObj* inImage, const SRect& inRect, const SCheckBoxInfo& inInfo)
{
    DrawCheckBox(inImage, inRect, inInfo, kButtonDisabled);
}

// --- scroll bars

// A page area: the grey pattern in the scroll-bar colour on white, or in button shadow on
// black while pressed, inside a dark frame.
static void DrawPageArea(HDC inDC, const SRect& inRect, bool inPressed)
{
    _FrameRect(inDC, inRect, _3DDKSHADOW_BRUSH);
    SRect inside = inRect;
    inside.Inset(1, 1);
    ::SetTextColor(inDC, ::GetSysColor(inPressed ? COLOR_3DSHADOW : COLOR_SCROLLBAR));
    ::SetBkColor(inDC, inPressed ? RGB(0, 0, 0) : RGB(255, 255, 255));
    // The pattern takes its two colours from the context's text and background colours, so both
    // must be set before this fill. They stay set afterwards.
    _FillRect(inDC, inside, _HALFTONE_BRUSH);
}

// The arrow mark: lines 8, 6, 4 and 2 pixels long forming a triangle centred in the arrow.
static void DrawArrowMark(HDC inDC, const SRect& inRect, bool inVertical, bool inToStart, HPEN inPen)
{
    // The mark measures 8 by 4 pixels when vertical and 4 by 8 when horizontal. In a 16 by 16
    // vertical arrow at the origin it starts at (4,6).
    Int32 cx = inRect.left + (inRect.GetWidth() - (inVertical ? 8 : 4)) / 2;
    Int32 cy = inRect.top + (inRect.GetHeight() - (inVertical ? 4 : 8)) / 2;
    for (Int32 i = 0; i < 4; i++) {
        // The longest line has i = 0. Toward the start it lands on row 3 and the shortest on row
        // 0, so the mark points up or left; otherwise the order is reversed and it points down or
        // right.
        Int32 row = inToStart ? 3 - i : i;     // row 0 is the base, 8 long
        // Each step loses one pixel at both ends: lengths 8, 6, 4, 2 at insets 0, 1, 2, 3.
        Int32 length = 8 - 2 * i, inset = i;
        if (inVertical)
            _DrawLines(inDC, inPen, {{cx + inset, cy + row}, {cx + inset + length, cy + row}});
        else
            _DrawLines(inDC, inPen, {{cx + row, cy + inset}, {cx + row, cy + inset + length}});
    }
}

static void DrawArrow(HDC inDC, const SRect& inRect, bool inVertical, bool inToStart, bool inPressed, HPEN inMarkPen)
{
    // DrawBar passes all four possible arrows without testing them, so those the bar lacks are
    // dropped here.
    if (inRect.IsEmpty())
        return;
    // A pressed arrow turns flat and dark; its mark stays where it was.
    if (inPressed) {
        _FrameRect(inDC, inRect, _3DDKSHADOW_BRUSH);
        SRect inside = inRect;
        inside.Inset(1, 1);
        _FillRect(inDC, inside, _3DSHADOW_BRUSH);
    } else
        _DrawRaisedFace(inDC, inRect);
    DrawArrowMark(inDC, inRect, inVertical, inToStart, inMarkPen);
}

static void DrawBar(TImageObj* inImage, const SRect& inRect, const SScrollBarInfo& inInfo, Uint32 inPressed,
                    bool inDisabled)
{
    CheckObject(inImage);
    if (inRect.IsEmpty())
        return;
    StControlDraw draw(inImage);
    HDC dc = draw.mDC;
    SRect parts[8];
    _GetScrollBarParts(inRect, inInfo, parts);

    // Without a start arrow the bar has no usable parts, and a plain raised face fills the whole
    // of it.
    if (parts[scrollPart_StartArrow].IsEmpty()) {
        _DrawRaisedFace(dc, inRect);
        return;
    }

    if (inDisabled) {
        // A disabled bar shows one unbroken page area. The union also spans the gap left for the
        // thumb: 16..40 and 60..100 become 16..100. An empty half does not disturb it.
        SRect page = parts[scrollPart_PageBefore];
        page |= parts[scrollPart_PageAfter];
        if (!page.IsEmpty())
            DrawPageArea(dc, page, false);
    } else {
        for (Uint32 part : {scrollPart_PageBefore, scrollPart_PageAfter})
            if (!parts[part].IsEmpty())
                DrawPageArea(dc, parts[part], inPressed == part);
    }

    // The longer side decides the direction; a square bar counts as vertical.
    bool vertical = inRect.GetWidth() <= inRect.GetHeight();
    HPEN markPen = inDisabled ? _3DSHADOW_PEN : _3DDKSHADOW_PEN;
    for (Uint32 part : {scrollPart_StartArrow, scrollPart_EndArrow, scrollPart_EndBackArrow, scrollPart_StartFwdArrow}) {
        // Direction depends on what the arrow does, not where it sits: the back arrow at the end
        // still points to the start.
        bool toStart = part == scrollPart_StartArrow || part == scrollPart_EndBackArrow;
        DrawArrow(dc, parts[part], vertical, toStart, !inDisabled && inPressed == part, markPen);
    }

    // A disabled bar gets no thumb, which is why its page area was drawn across that place.
    if (!inDisabled && !parts[scrollPart_Thumb].IsEmpty())
        _DrawRaisedFace(dc, parts[scrollPart_Thumb]);
}

void UScrollBar::Draw(TImageObj* inImage, const SRect& inRect, const SScrollBarInfo& inInfo, Uint32 inPressedPart)
{
    DrawBar(inImage, inRect, inInfo, inPressedPart, false);
}

void UScrollBar::DrawDisabled(TImageObj* inImage, const SRect& inRect, const SScrollBarInfo& inInfo)
{
    DrawBar(inImage, inRect, inInfo, scrollPart_None, true);
}

// --- progress bars

void UProgressBar::Draw(TImageObj* inImage, const SRect& inRect, const SProgressBarInfo& inInfo)
{
    CheckObject(inImage);
    if (inRect.IsEmpty())
        return;
    StControlDraw draw(inImage);
    HDC dc = draw.mDC;
    const SRect& r = inRect;

    // the highlight's right line runs up through the top row
    _DrawLines(dc, _3DSHADOW_PEN, {{r.right - 2, r.top}, {r.left, r.top}, {r.left, r.bottom - 1}});
    // Begins one pixel in from the left and takes the rightmost column, which the shadow run above
    // left free by starting at right - 2.
    _DrawLines(dc, _3DHILIGHT_PEN, {{r.left + 1, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top - 1}});

    SRect inside = r;
    inside.Inset(1, 1);
    // A ring in the face colour separates the bevel from the bar.
    _FrameRect(dc, inside, _3DFACE_BRUSH);

    // The 4 is one bevel pixel and one ring pixel on each side. Narrower bars give 0, since a
    // negative difference would turn into a huge unsigned width.
    Uint32 width = r.GetWidth() > 4 ? Uint32(r.GetWidth() - 4) : 0;
    Int32 bar = Int32(UProgressBar::GetBarLength(width, inInfo));
    SRect fill(inside.left + 1, inside.top + 1, inside.left + 1 + bar, inside.bottom - 1);
    _FillRect(dc, fill, _ACTIVECAPTION_BRUSH);
    // Paints the rest of the track from where the bar stops, so a bar that has become shorter
    // leaves no trace. With width 104 and a bar of 50 from left 0, the fill covers 2..52 and this
    // covers 52..102.
    _FillRect(dc, SRect(fill.right, fill.top, r.right - 2, fill.bottom), _3DFACE_BRUSH);
}
