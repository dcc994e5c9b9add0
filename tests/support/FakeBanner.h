// The server's side of banners for the tests: the fields of 109 and 122 of every kind, the
// answer to 212, and a transfer port that serves the banner (kind 2).
#pragma once

#include "FakeServer.h"

#include <cstdint>
#include <memory>

// 122: the kind as four characters ("URL ", "BMP ", "JPEG"...) and the link or page address.
SFakeFields FakeServerBanner(const std::string& inKind, const std::string& inURL);
// 109 with a picture: the kind as its small number (1 URL, 3 JPEG, 4 GIF, 5 BMP, 6 PICT),
// the picture's bytes (none for a URL) and its URL.
SFakeFields FakeAgreementWithBanner(const std::string& inText, Uint16 inKind, const std::string& inImage,
                                    const std::string& inURL);
// Answers 212 with the reference number and the size (field 107, 108); an error code when given.
void InstallFakeBannerReply(CFakeServer& ioServer, Uint32 inRefNum, Uint32 inSize, Uint32 inError = 0);

// A listener on the port after the server's, where clients open their transfer connections:
// it reads each 16-byte header, records it, and answers with the bytes given for its kind.
class CFakeTransferPort {
public:
    CFakeTransferPort();
    ~CFakeTransferPort();
    CFakeTransferPort(const CFakeTransferPort&) = delete;
    CFakeTransferPort& operator=(const CFakeTransferPort&) = delete;

    // Listens on the socket the fake server bound on its next port; false without one.
    bool Listen(std::uintptr_t inBoundSocket);
    // What a header of this kind is answered with, then the connection is closed.
    void Serve(Uint16 inKind, const std::string& inBytes);
    // The headers received, 16 bytes each.
    std::vector<std::string> Headers();
    size_t ConnectionCount();

private:
    struct SState;
    std::shared_ptr<SState> mState;
};

// A fake server whose next port is a transfer port of this kind.
std::unique_ptr<CFakeServer> NewServerWithTransferPort(CFakeTransferPort& outPort);
