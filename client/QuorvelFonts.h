// The client's shared font descriptions, made once at start-up and locked, so views never free them.
#pragma once

struct TFontDescObj;

extern TFontDescObj* fd_Default9;
extern TFontDescObj* fd_Default9Right;
extern TFontDescObj* fd_Default9Bold;
extern TFontDescObj* fd_Default9BoldRight;
extern TFontDescObj* fd_Default9BoldCtr;
extern TFontDescObj* fd_Default10;
extern TFontDescObj* fd_Fixed9;             // 12 points, whatever its name says
extern TFontDescObj* fd_Default9BoldCenter; // the sans-serif face

// Null before start-up; a second call changes nothing.
void MakeSharedFonts();
