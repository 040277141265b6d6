// The trigger-frame relay's request handling: the answers it caches come from frames the ECU sent, the
// requests from a peer on its TCP port; both are outside bytes. Byte 0 says how many of the following
// bytes are the ECU's frames (times two); the rest is what the peer sends, fed to the relay's answering.
#include "comm/link/MulticastManager.h"
#include "common/Logger.h"

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
MulticastManager* s_relay = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    // The program log would format and write a line for much of what the clients do.
    Logger::setSilent(true);
    s_relay = new MulticastManager;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t ecuBytes = std::min<size_t>(size - 1, size_t(data[0]) * 2);
    const uint8_t* ecu = data + 1;
    const uint8_t* peer = ecu + ecuBytes;
    const size_t peerBytes = size - 1 - ecuBytes;

    MulticastManager& relay = *s_relay;
    // Empties every cache, as a new connection to the ECU does.
    relay.startSendingEcuDetailsAndPages();
    TriggerFrameFSMCRC fromEcu;
    for (size_t i = 0; i < ecuBytes; ++i)
    {
        if (!fromEcu.parse(ecu[i]))
            continue;
        auto frame = std::make_shared<TriggerFrameEx>(fromEcu.getFrame(), true);
        // The relay's owner caches memory answers under the page id that precedes their type.
        const IntArray& body = frame->getData();
        const int key = body.size() >= 2 ? body[body.size() - 2] & 0xFF : -1;
        relay.add(frame, key);
    }
    relay.stopSendingEcuDetailsAndPages();

    TriggerFrameFSMCRC fromPeer;
    std::string out;
    // In the eight-byte reads of the relay's socket loop.
    for (size_t at = 0; at < peerBytes; at += 8)
        relay.answer(fromPeer, peer + at, std::min<size_t>(8, peerBytes - at), out);
    return 0;
}
