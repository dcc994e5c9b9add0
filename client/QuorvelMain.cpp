// The program's entry, called by the framework's WinMain: start the units, run the one application object.
#include "Quorvel.h"
#include "UApplication.h"
#include "UError.h"
#include "UOperatingSystem.h"
#include "UTransport.h"

#include <memory>

int LoomworkMain()
{
    try {
        UOperatingSystem::Init();
        UTransport::Init();
        if (!UTransport::HasTCP())
            __Fail(kErrNoTcp);
        std::unique_ptr<CMyApplication> app(new CMyApplication);
        gApp = app.get();
        app->StartUp();
        app->Run();
    } catch (const SError& err) {
        UError::Alert(err);
    }
    return 0;
}
