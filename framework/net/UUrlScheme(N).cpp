// Native half of UUrlScheme.h for the fuzz build: no registry and no shell, so nothing is
// registered and nothing opens; twin of UUrlScheme(W).cpp.
#include "UUrlScheme(W).h"

bool UUrlScheme::IsRegisteredForProtocol(const Uint8*)
{
    return false;
}

bool UUrlScheme::RegisterProtocol(const Uint8*)
{
    return false;
}

bool _ShellOpenURL(const char*)
{
    return false;
}
