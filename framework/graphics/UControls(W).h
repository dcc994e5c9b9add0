// What the halves of UControls.h share: where a scroll bar's parts lie and which layer an
// icon button draws.
#pragma once

#include "UControls.h"

// Every scroll bar part (outParts[i] is part i).
void _GetScrollBarParts(const SRect& inRect, const SScrollBarInfo& inInfo, SRect outParts[8]);
Uint32 _GetIconButtonLayer(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo);
