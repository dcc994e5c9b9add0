// What the test programs' modal-box hook answered last: tests check which box a run would have shown.
#pragma once

#include "Types.h"

#include <string>
#include <vector>

struct SRecordedBox {
    int count = 0;          // boxes shown since the last Reset
    std::string title;      // of the last box
    std::string text;
    Uint32 style = 0;
};

// What the modal-dialog hook was asked last, and how it answers.
struct SRecordedDialog {
    int count = 0;                  // dialogs since the last Reset
    Uint32 kind = 0;                // of the last dialog (modalDialog_...)
    std::vector<Uint8> given;       // the value it started from
    Int32 answer = 2;               // the button of every answer: Cancel unless a test chooses
    std::vector<Uint8> reply;       // written over the value with OK, when of the value's size
};

namespace ModalBoxRecorder {

// Every test program answers boxes with this hook (OK, 1) instead of showing them.
Int32 Answer(const char* inTitle, const char* inText, Uint32 inStyle);

SRecordedBox& Last();
// Resets the dialogs too.
void Reset();

// Every test program answers modal dialogs with this hook instead of showing them.
Int32 AnswerDialog(Uint32 inKind, const Uint8* inPrompt, void* ioValue, Uint32 inValueSize);
SRecordedDialog& LastDialog();

} // namespace ModalBoxRecorder
