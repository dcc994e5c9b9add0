// The program's entry, called by the framework's WinMain: start the framework and run the application.
#include "CApplication.h"
#include "UApplication.h"
#include "UError.h"
#include "UOperatingSystem.h"

#include <memory>

int LoomworkMain()
{
    try {
        UOperatingSystem::Init();
        std::unique_ptr<CApplication> app(new CApplication);
        app->Run();
    } catch (const SError& err) {
        UError::Alert(err);
    }
    return 0;
}
