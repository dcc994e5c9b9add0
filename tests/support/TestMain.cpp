// Entry point of every test program: GoogleTest over the framework, with modal boxes answered by a recorder.
#include <gtest/gtest.h>

#include "ModalBoxRecorder.h"
#include "UError.h"

int main(int argc, char** argv)
{
    gModalBoxProc = ModalBoxRecorder::Answer;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
