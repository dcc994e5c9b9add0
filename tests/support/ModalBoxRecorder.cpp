// The test programs' modal-box hook: records each box instead of showing it; see ModalBoxRecorder.h.
#include "ModalBoxRecorder.h"

#include <algorithm>

namespace ModalBoxRecorder {

// Made on the first call and kept until the program ends; Reset assigns into the same object, so a
// reference a test holds stays valid.
SRecordedBox& Last()
{
    static SRecordedBox sLast;
    return sLast;
}

SRecordedDialog& LastDialog()
{
    static SRecordedDialog sLast;
    return sLast;
}

void Reset()
{
    Last() = SRecordedBox();
    // This also puts the answer back to 2 and empties the reply, so a test chooses them after
    // Reset.
    LastDialog() = SRecordedDialog();
}

Int32 Answer(const char* inTitle, const char* inText, Uint32 inStyle)
{
    SRecordedBox& box = Last();
    ++box.count;
    box.title = inTitle ? inTitle : "";
    box.text = inText ? inText : "";
    box.style = inStyle;
    return 1;
}

Int32 AnswerDialog(Uint32 inKind, const Uint8*, void* ioValue, Uint32 inValueSize)
{
    SRecordedDialog& dialog = LastDialog();
    ++dialog.count;
    dialog.kind = inKind;
    const Uint8* value = static_cast<const Uint8*>(ioValue);
    // Copied before the reply can overwrite the value. A reply of another size is not written, yet
    // the answer is still returned.
    dialog.given.assign(value, value + inValueSize);
    if (dialog.answer == 1 && dialog.reply.size() == inValueSize)
        std::copy(dialog.reply.begin(), dialog.reply.end(), static_cast<Uint8*>(ioValue));
    return dialog.answer;
}

} // namespace ModalBoxRecorder
