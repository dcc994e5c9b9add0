// Pictures that tests leave for people to look at: the build's artifacts folder, beside the
// tests' working folder.
#pragma once

#include "Win32(W).h"

// Writes the bitmap as a 24-bit BMP file of that name in the artifacts folder.
void SaveArtifactBmp(HDC inDC, HBITMAP inBitmap, int inWidth, int inHeight, const char* inName);
