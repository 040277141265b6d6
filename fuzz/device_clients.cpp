// Outside bytes into the device link's receivers: the detector (of an ECU, or of an AIM dash first), the
// frame receiver, the password checker, the connected MegaTune-style client (reading pages, polling
// realtime records only, or resting while it reads the ECU's pulse trains), the page synchroniser and the
// check that the menu handed the device to its page loader, pass by pass as the worker feeds them, with a
// clock that only the passes and sleeps move. The first byte picks the receiver (modulo 9).
#include "comm/device/DeviceDetector.h"
#include "comm/device/DeviceFrameReceiver.h"
#include "comm/device/FirmwareFetchers.h"
#include "comm/device/Megatune.h"
#include "comm/device/boot/PageLoaderCheck.h"
#include "comm/packets/VEZADescriptor.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
int64_t s_now = 0;

class Quiet : public DeviceDetectorListener,
              public TimeoutListener,
              public PasswordCheckerListener,
              public MegatuneSyncerListener
{
public:
    void OnDeviceFound(ECUInfo::Device, ECUInfo::EcuMode) override {}
    void OnDeviceNotFound() override {}
    void OnTimeout() override {}
    void OnDeviceProtected(const wxString&) override {}
    void OnDeviceNotProtected(const wxString&) override {}
    void OnFirmwareDataSynced() override {}
};

/// Takes the page-loader check's result; it posts exactly one.
class Results : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        ++posted;
        delete event;
    }
    int posted = 0;
};

void drive(CommunicationControllerClient& client, const uint8_t* data, size_t size)
{
    size_t at = 0;
    for (int pass = 0; pass < 4000 && !client.isFinished(); ++pass)
    {
        client.startProcess();
        unsigned char buffer[256];
        int length = 0;
        client.write(buffer, length);
        s_now += 1;
        // A byte below 8 stands for a pass in which nothing arrived.
        if (at >= size || data[at] < 8)
        {
            unsigned char zero = 0;
            client.read(&zero, 0);
            ++at;
            continue;
        }
        for (int i = 0; i < 16 && at < size && data[at] >= 8; ++i, ++at)
        {
            unsigned char byte = data[at];
            client.read(&byte, 1);
        }
    }
}
} // namespace

// The program log stays silent: a line written per input would cost more than the reading.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CommunicationClock::install([] { return s_now; }, [](unsigned ms) { s_now += ms; });
    Quiet quiet;
    const uint8_t choice = data[0] % 9;
    ++data;
    --size;
    VEZADescriptor descriptor;
    descriptor.addPage(0, "0xE0", "0xD0", "VEZA_GET_TABLEDATA", 0);
    descriptor.addVEZATable("VEZA_TABLE_VE", 0, 64, "ve");
    descriptor.addVEZATableToPage(0, "VEZA_TABLE_VE");
    descriptor.addQd2EcuId(0, 0);
    MegatuneConfig config;
    config.realtimeCheckType = MegatuneConfig::CHECK_CRC;
    config.pageCheckType = MegatuneConfig::CHECK_CRC;
    config.hasPageSizeAndCrc = true;
    config.realtimeLength = 75;
    config.pageSizes[0] = 66;
    switch (choice)
    {
    case 0: {
        DeviceFrameReceiver receiver;
        for (size_t i = 0; i < size; ++i)
            if (receiver.parse(data[i]))
                (void)receiver.getType();
        break;
    }
    case 1: {
        DeviceDetector detector(&quiet, wxVariantHash());
        drive(detector, data, size);
        break;
    }
    case 2: {
        PasswordChecker checker(&quiet);
        drive(checker, data, size);
        break;
    }
    case 3: {
        Megatune client(&quiet, nullptr, config, &descriptor);
        client.enableRealtime();
        client.request(std::make_unique<ReadAllPageCommand>());
        drive(client, data, size);
        break;
    }
    case 4: {
        // Realtime held: whatever arrives is read as the ECU's unasked pulse-train frames.
        Megatune client(&quiet, nullptr, config, &descriptor);
        client.enableRealtime();
        client.holdRealtime(true);
        drive(client, data, size);
        break;
    }
    case 5: {
        MegatuneSyncer syncer(nullptr, &quiet, &quiet, &descriptor, &config);
        drive(syncer, data, size);
        break;
    }
    case 6: {
        // Realtime records only: damaged ones send it into the count-off of the answers still owed and the
        // search for the next record's end (noise between records), silent passes into its time-outs.
        config.rtErrorCount = 50;
        Megatune client(&quiet, nullptr, config, &descriptor);
        client.enableRealtime();
        drive(client, data, size);
        break;
    }
    case 7: {
        // An AIM dash is listened for before the ECU is probed.
        wxVariantHash options;
        options["checkAIM"] = 1L;
        options["aimfallbacktime"] = 0L;
        DeviceDetector detector(&quiet, options);
        drive(detector, data, size);
        break;
    }
    default: {
        Results results;
        {
            PageLoaderCheck check(&results, 1);
            drive(check, data, size);
            if (check.isFinished())
            {
                check.finish();
                if (results.posted != 1)
                    abort();
            }
        }
        break;
    }
    }
    CommunicationClock::install(nullptr, nullptr);
    return 0;
}
