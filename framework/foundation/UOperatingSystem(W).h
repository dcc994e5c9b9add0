// Inside the Windows half of UOperatingSystem.h, for the Windows halves that need OLE.
#pragma once

// Initialises OLE once per process and has it shut down when the process ends; a failed
// call leaves it to be tried again.
void _SafeOLEInit();
