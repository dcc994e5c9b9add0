// Error manager of JpegGlue.h: the library's standard table and rules, nothing printed, and a
// fatal error that jumps back instead of ending the program.
#include "JpegGlue.h"

namespace {

void ErrorExit(j_common_ptr inInfo)
{
    std::longjmp(reinterpret_cast<SJpegErrorMgr*>(inInfo->err)->jump, 1);
}

void OutputMessage(j_common_ptr)
{
}

} // namespace

jpeg_error_mgr* jpeg_lw_std_error(SJpegErrorMgr* outError)
{
    jpeg_std_error(&outError->pub);
    outError->pub.error_exit = ErrorExit;
    outError->pub.output_message = OutputMessage;
    return &outError->pub;
}
