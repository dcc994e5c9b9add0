// The test programs' modal-box hook: records each box instead of showing it; see ModalBoxRecorder.h.
#include "ModalBoxRecorder.h"

namespace ModalBoxRecorder {

SRecordedBox& Last()
{
    static SRecordedBox sLast;
    return sLast;
}

void Reset()
{
    Last() = SRecordedBox();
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

} // namespace ModalBoxRecorder
