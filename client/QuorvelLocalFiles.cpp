// The client's files beside the program: the folder "Data" and the resource file in it.
#include "Quorvel.h"
#include "UFileSys.h"
#include "URez.h"

static const Uint8 kDataFolderName[] = "\x04" "Data";
static const Uint8 kRezFileName[] = "\x0B" "quorvel.dat";
// one name to the file system: it reaches into "Data"
static const Uint8 kRezFilePath[] = "\x11" "Data//quorvel.dat";

void CMyApplication::LoadRezFile()
{
    StFileSysRef data(UFileSys::New(fsParent_ProgramFolder, nullptr, kDataFolderName));
    if (!UFileSys::Exists(data))
        UFileSys::CreateFolder(data);
    StFileSysRef inData(UFileSys::New(data, nullptr, kRezFileName));
    if (!UFileSys::Exists(inData)) {
        // an older installation kept it beside the program
        StFileSysRef beside(UFileSys::New(fsParent_ProgramFolder, nullptr, kRezFileName));
        if (UFileSys::Exists(beside))
            UFileSys::Move(beside, data);
    }
    URez::AddProgramFileToSearchChain(kRezFilePath);
}
