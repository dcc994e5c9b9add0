// The framework units the view and window tests stand on, started once for the test program.
#include <gtest/gtest.h>

#include "UApplication.h"
#include "UGraphics.h"
#include "URegion.h"
#include "UTimer.h"
#include "UWindow.h"

namespace {

class ViewEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        UApplication::Init();
        UTimer::Init();
        UWindow::Init();
        UGraphics::Init();
        URegion::Init();
    }
};

const testing::Environment* const gViewEnvironment = testing::AddGlobalTestEnvironment(new ViewEnvironment);

} // namespace
