// Portable half of UTooltip.h. The tip window is made by the tooltip's start-up; without it
// tips stay disabled and requests for them are ignored.
#include "UTooltip.h"

namespace {

Uint16 sState = tooltipState_Disabled;

} // namespace

bool UTooltip::IsEnabled()
{
    return sState != tooltipState_Disabled;
}

Uint16 UTooltip::GetState()
{
    return sState;
}

void UTooltip::Activate(CView*, const Uint8*)
{
}

void UTooltip::Hide()
{
}
