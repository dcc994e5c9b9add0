// What the halves of the system proxy reading share (UTransport's GetProxyServerAddress): the
// settings and the choice made from them.
#pragma once

#include "Types.h"

// Reads the system's proxy settings: true when they name a proxy, whose text and bypass list
// are written zero-terminated (cut to the sizes given). Tests put their own in its place.
typedef bool (*TProxySettingsProc)(char* outProxy, Uint32 inProxySize, char* outBypass, Uint32 inBypassSize);
extern TProxySettingsProc gProxySettingsProc;
bool _ReadSystemProxySettings(char* outProxy, Uint32 inProxySize, char* outBypass, Uint32 inBypassSize);

// The choice GetProxyServerAddress makes from the system's proxy text and bypass list:
// entries of the bypass list are prefixes of host names; a proxy text with "kind=" entries
// names one proxy per kind, any other names one for every kind.
Uint32 _ChooseProxyServer(Uint16 inKind, const char* inProxy, const char* inBypass, const void* inHost,
                          Uint32 inHostSize, void* outText, Uint32 inMaxSize);
