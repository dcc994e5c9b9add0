// The framework's error record, raising errors, the Windows error table, error texts and the error box.
#pragma once

#include <source_location>

#include "Types.h"
#include "UErrorCodes.h"

// A failure travels as this record, thrown by __Fail. It is copied byte for byte into
// queued messages (20 bytes), so it stays a plain record.
struct SError {
    Int16 type;           // the family
    Int16 id;             // the failure within the family
    const char* file;     // source file that raised it; "" when not given (may be null)
    Uint32 line;          // 0 when not given
    Int32 special;        // the Windows error number of mapped system errors, else 0
    Uint32 fatal : 1;     // carried, not acted upon by the framework
    Uint32 silent : 1;    // never shown by the framework
    Uint32 spare : 30;    // always 0, so that equal records are equal byte for byte

    SError(Int16 inType, Int16 inID);
    SError(Int16 inType, Int16 inID, const char* inFile, Uint32 inLine, bool inFatal, bool inSilent);
    // A named error with the place that built it.
    explicit SError(SErrorCode inCode, const std::source_location& inWhere = std::source_location::current());
};

[[noreturn]] void __Fail(Int16 inType, Int16 inID);
// Raises a named error (UErrorCodes.h) with the place that raised it.
[[noreturn]] void __Fail(SErrorCode inCode,
                         const std::source_location& inWhere = std::source_location::current());
[[noreturn]] void __Fail(Int16 inType, Int16 inID, const char* inFile, Uint32 inLine,
                         bool inFatal, bool inSilent);

// The framework's one check of a handle or object handed in by a caller: null fails
// kErrBadArgument at the caller's place, anything else is returned as it is.
template <class T>
T* CheckObject(T* inObject, const std::source_location& inWhere = std::source_location::current())
{
    if (!inObject)
        __Fail(kErrBadArgument, inWhere);
    return inObject;
}

// Raise the mapped error of a Windows error number (kept in special) with the place that
// raised it, or with a file and line the caller names (the file may be null).
[[noreturn]] void _FailWinError(Int32 inWinError,
                                const std::source_location& inWhere = std::source_location::current());
[[noreturn]] void _FailWinError(Int32 inWinError, const char* inFile, Uint32 inLine);
[[noreturn]] void _FailLastWinError(const std::source_location& inWhere = std::source_location::current());
[[noreturn]] void _FailLastWinError(const char* inFile, Uint32 inLine);

// The framework's debug hook: receives a text naming a broken rule of a caller, and does
// nothing in the shipped program (a debugger breaks here). Not the system's DebugBreak().
void DebugBreak(const char* inText);

// Maps a Windows error number to an error type and id; unknown numbers give (1,1).
void _WinToGenError(Int32 inWinError, Int16& outType, Int16& outID);

// Every modal box of the framework goes through this hook when it is set (tests answer
// boxes without showing them); null shows the real system box. The style is the system's
// message box style; the result is the button pressed.
typedef Int32 (*TModalBoxProc)(const char* inTitle, const char* inText, Uint32 inStyle);
extern TModalBoxProc gModalBoxProc;

// The same seam for every modal chooser and dialog: when set, it answers in place of the user.
// The kind names the dialog; the value is what it edits (the colour chooser's SColor), taken
// back only when the answer is modalAnswer_OK. Returns the button pressed, or a dialog's hit id.
typedef Int32 (*TModalDialogProc)(Uint32 inKind, const Uint8* inPrompt, void* ioValue, Uint32 inValueSize);
extern TModalDialogProc gModalDialogProc;

enum {
    modalAnswer_OK     = 1,
    modalAnswer_Cancel = 2
};

// Kinds of modal dialogs, as the seam hears them.
enum {
    modalDialog_Color = 'colr',    // the system colour chooser; the value is an SColor
    // The system's open and save dialogs; the prompt is the title. The value is the path
    // buffer (MAX_PATH + 1 bytes, zero-ended): the proposed name in, the chosen full path out.
    modalDialog_OpenFile = 'open',
    modalDialog_SaveFile = 'save'
};

class UError {
public:
    static void Init();

    // The error's text from the 'EMSG' resources, or a fallback text; at most inMaxSize
    // bytes, no terminator. Returns the length written; never raises.
    static Uint32 GetMessage(const SError& inError, void* outText, Uint32 inMaxSize);

    // The detail line ("ID type/id [special] @ file #line"), cut to inMaxSize bytes, no
    // terminator. The file is shown by its base name: the build's folders mean nothing to a user.
    static Uint32 GetDetailMessage(const SError& inError, void* outText, Uint32 inMaxSize);

    // The standard error box; silent errors show nothing.
    static void Alert(const SError& inError);

    // Shows a modal box (through gModalBoxProc when set); returns the button pressed.
    static Int32 ShowModalBox(const char* inTitle, const char* inText, Uint32 inStyle);
};

// Id-indexed arrays of variable-length items ("IVA1"), the format of the 'EMSG' resources.
class UIDVarArray {
public:
    // Copies item inID into the buffer (at most inMaxSize bytes); returns the number copied,
    // 0 when the item is absent or the array is malformed.
    static Uint32 GetItem(const void* inData, Uint32 inDataSize, Uint32 inID,
                          void* outData, Uint32 inMaxSize);
};
