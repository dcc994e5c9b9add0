// The operating-system unit: the start-up check of the Windows version and OLE initialisation.
#pragma once

class UOperatingSystem {
public:
    // Once per process: ends the process (exit code 0) on a Windows too old to run the
    // program, after saying so; then initialises OLE (failing (1,1)).
    static void Init();
};
