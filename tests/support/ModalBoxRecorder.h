// What the test programs' modal-box hook answered last: tests check which box a run would have shown.
#pragma once

#include "Types.h"

#include <string>

struct SRecordedBox {
    int count = 0;          // boxes shown since the last Reset
    std::string title;      // of the last box
    std::string text;
    Uint32 style = 0;
};

namespace ModalBoxRecorder {

// Every test program answers boxes with this hook (OK, 1) instead of showing them.
Int32 Answer(const char* inTitle, const char* inText, Uint32 inStyle);

SRecordedBox& Last();
void Reset();

} // namespace ModalBoxRecorder
