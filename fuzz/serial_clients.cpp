// Outside bytes into the serial clients that answer-reading code lives in: the bootloader clients, the
// firmware fetchers and the serial-number record, the configuration download, the trigger log reader,
// the scanner and the mode and baud selectors, the AIM detector and parser, the trigger-frame clients
// and the handlers of the trigger-frame answers.
//
// Input: byte 0 picks the client (and a variant of its set-up), the rest is a list of passes as
// fuzz/FuzzPorts.h reads them.
#include "comm/device/AIMDetector.h"
#include "comm/device/AIMParser.h"
#include "comm/device/FirmwareFetchers.h"
#include "comm/device/ModeSelectors.h"
#include "comm/device/PortScanner.h"
#include "comm/device/boot/BootStateDetector.h"
#include "comm/device/boot/ConfigDownloader.h"
#include "comm/device/boot/FirmwarePatchVerifier.h"
#include "comm/device/boot/FirmwareUploader.h"
#include "comm/device/boot/FirmwareVerifier.h"
#include "comm/device/boot/SFloodProcess.h"
#include "comm/device/boot/TriggerFrameMemoryClients.h"
#include "comm/device/boot/TriggerLogReader.h"
#include "comm/device/tframe/FirmwareInfoHandler.h"
#include "comm/device/tframe/RealtimeHandler.h"
#include "comm/device/tframe/TriggerFrameCommandFactory.h"
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "comm/device/tframe/TriggerFrameMemoryHandler.h"
#include "comm/device/tframe/TriggerFrameReaderClient.h"
#include "comm/device/tframe/TriggerFrameSDCardHandler.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/SerialNumber.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "comm/packets/VEZAPacketFactory.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "fuzz/FuzzPorts.h"

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
using fuzzports::drive;
using fuzzports::FakePort;
using fuzzports::Feed;
using fuzzports::MaxPasses;
// A reference, not a copy: setting the time here also moves the clock that the shared pass helpers
// in fuzzports use.
int64_t& s_now = fuzzports::now();
// Serial-number records per input: each formats log text even with the log off.
constexpr int MaxRecords = 16;

/// Takes every event a client posts and frees what the real receivers free.
class Sink : public wxEvtHandler
{
public:
    // Takes ownership as wxEvtHandler's own method does, but frees the event at once instead of
    // queuing it. No event loop has to run, and nothing piles up between inputs. The caller must
    // not touch the event afterwards.
    void QueueEvent(wxEvent* event) override
    {
        if (auto* general = dynamic_cast<GeneralEvent*>(event))
        {
            // Deleting null does nothing, so an event without a payload needs no test. The data
            // pointer is untyped, hence the cast: a client posting to this sink must have
            // allocated that data as an unsigned char array.
            delete general->GetClientObject();
            delete[] static_cast<unsigned char*>(general->GetClientData());
        }
        delete event;
    }
    // The caller keeps its event here, so a clone goes to QueueEvent, which deletes it.
    void AddPendingEvent(const wxEvent& event) override { QueueEvent(event.Clone()); }
};

// One object stands in for every listener the clients ask for, which is why some constructors
// below get it twice, once for each interface. The bodies are empty because only the clients'
// handling of the bytes is under test. A client with a new listener type needs its interface added
// here.
class Quiet : public BootStateListener,
              public TimeoutListener,
              public FirmwareVerifierListener,
              public FirmwareUploaderListener,
              public FirmwareVersionFetcherListener,
              public FirmwareInfoFetcherListener,
              public ConfigDownloadListener,
              public VezaPacketReceiver,
              public PortScannerListener,
              public DeviceModeSelectorListener,
              public BaudRateSelectorListener
{
public:
    void OnBootStateDetected(const FirmwareInfo&) override {}
    void OnTimeout() override {}
    void OnFirmwareVerifyEvent(FirmwareVerifyEvent&) override {}
    void OnFirmwareUploaderEvent(FirmwareUploadEvent&) override {}
    void OnFirmwareVersion(const FirmwareVersion&) override {}
    void OnFirmwareInfoFetched(const FirmwareInfo&) override {}
    void OnConfigDownloaded() override {}
    void receive(const VEZAPacket&) override {}
    void OnDeviceFound(PortScannerEvent&) override {}
    void OnDeviceNotFound() override {}
    void OnDeviceModeSelected(ECUInfo::EcuMode) override {}
    void OnBaudrateChanged(unsigned) override {}
};

/// A two-page image for the bootloader clients, its contents taken from the variant.
std::unique_ptr<FirmwareData> makeImage(ECUInfo::Device device, unsigned variant)
{
    // Both pages hold the same pattern, and the low two bits of the variant set the flags. With
    // variant 3 the bytes run 3, 10, 17 and so on, wrapping at 256 (index 37 gives 262, stored as
    // 6), and both flags are false. The caller owns the image and must keep it alive while a
    // client uses the raw pointer.
    auto image = std::make_unique<FirmwareData>(device);
    std::vector<unsigned char> page(image->m_pageSize);
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<unsigned char>(i * 7 + variant);
    image->setPageData(1, 0, page.data(), static_cast<unsigned>(page.size()));
    image->setPageData(2, 0, page.data(), static_cast<unsigned>(page.size()));
    image->m_ascending = (variant & 1) == 0;
    image->m_eraseBeforeUpload = (variant & 2) == 0;
    return image;
}

/// The trigger-frame answer handlers, each with a request of its own outstanding, fed every frame the
/// input holds.
void answerHandlers(Feed& feed, unsigned variant, Sink& sink)
{
    // The descriptor and the queue come first because the handlers below keep working through
    // pointers to them. Locals are destroyed in reverse order, so both outlast every handler.
    VEZADescriptor descriptor;
    fuzzports::describePages(descriptor);
    TriggerFrameCommunicationController queue(nullptr);
    queue.setClock([] { return static_cast<long>(s_now); });
    FirmwareInfoHandler info(&queue, &sink);
    TriggerFrameSDCardHandler sdcard(&sink, &queue);
    TriggerFrameMemoryHandler memory(&sink, &queue, &descriptor);
    VEZAPacketFactory vezaFactory(&descriptor);
    TriggerFrameCommandFactory tfFactory(&descriptor);
    memory.setVezaPacketFactory(&vezaFactory);
    memory.setTriggerFrameFactory(&tfFactory);
    RealtimeHandler realtime(&sink, &queue);

    info.fetchFirmwareInfo();
    // The remainder picks the card request and bit 2 picks the memory request, so variants 0 to 7
    // cover every pairing. For example, first byte 153 gives variant 6: 6 % 4 is 2, which starts a
    // log, and bit 2 is set, which asks for all pages with syncing on.
    switch (variant % 4)
    {
    case 0:
        sdcard.getStatus();
        break;
    case 1:
        sdcard.getBlock(variant);
        break;
    case 2:
        sdcard.startLog();
        break;
    default:
        sdcard.stopLog();
        break;
    }
    if (variant & 4)
    {
        memory.setSyncing(true);
        memory.request(std::make_unique<ReadAllPageCommand>());
    }
    else
    {
        memory.readSramSection({SramReadPart{0x0100, 16}, SramReadPart{0x0200, 8}});
    }
    realtime.request();

    // Every frame goes to all four handlers, whether or not it answers their request, and to the
    // queue last. The second callback empties the queue by drawing each waiting request and timing
    // it out at once, so requests that never get an answer take the timeout path too.
    fuzzports::frames(
        feed,
        [&](const TriggerFrameExPtr& frame) {
            info.onReceiveTriggerFrame(frame);
            sdcard.onReceiveTriggerFrame(frame);
            memory.onReceiveTriggerFrame(frame);
            realtime.onReceiveTriggerFrame(frame);
            queue.onReceiveTriggerFrame(frame);
        },
        [&] {
            TriggerFrameExPtr sent;
            while (queue.poll(sent))
                queue.timeout();
        });
    // Has to run before the function returns: the two factories were declared after the memory
    // handler and are therefore destroyed before it.
    memory.cleanup();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, because wxInitializer shuts wxWidgets down in its destructor. As a plain local it
    // would do so on return, before the first input.
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    // The program log would format and write a line for much of what the clients do.
    Logger::setSilent(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Every input starts at the same time, so a result does not depend on the inputs run before
    // it. A client's sleep only adds its milliseconds to this clock, so long waits and timeouts
    // cost no real time.
    s_now = 1000000;
    CommunicationClock::install([] { return s_now; }, [](unsigned ms) { s_now += ms; });
    // Must match the switch: cases 0 to 20 plus the default. Changing it alters which client and
    // variant a saved input reaches.
    constexpr unsigned ClientCount = 22;
    // First byte 100 gives choice 12 and variant 4, the port scanner with bit 0 clear. As 255 is
    // 11 * 22 + 13, variants reach 11 for choices 0 to 13 but only 10 for the later ones.
    const unsigned choice = data[0] % ClientCount;
    const unsigned variant = data[0] / ClientCount;
    Feed feed(data + 1, size - 1);
    Quiet quiet;
    Sink sink;
    // The port draws on the same feed that is handed to drive, so clients that read the port
    // themselves and clients that are fed share one input.
    FakePort port(&feed);
    const std::vector<int> rates = {9600, 19200, 57600, 115200};
    const ECUInfo::EcuMode modes[] = {ECUInfo::MODE_MAN, ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_TRIGGER_FRAME,
                                      ECUInfo::MODE_BOOT};
    switch (choice)
    {
    case 0:
    case 1: {
        BootStateDetector detector(&quiet, &quiet, choice == 1, (variant & 1) != 0);
        detector.setTimeout(1000);
        drive(detector, feed);
        break;
    }
    case 2: {
        // The S-flood runs its detector itself, reading the port; a stopped job only builds it.
        struct Flood : SFloodProcess
        {
            using SFloodProcess::SFloodProcess;
            // Sets the stop flag from inside a derived class, so that the job can be marked as
            // stopped before it starts.
            void hold() { m_stopped = true; }
        } flood(&port);
        flood.hold();
        flood.start(50);
        // The pass limit ends the loop even if process keeps returning true.
        for (int pass = 0; pass < MaxPasses && flood.process(); ++pass)
        {
        }
        flood.finished();
        break;
    }
    case 3: {
        // Declared before the verifier so that it is destroyed after it, as the verifier gets only
        // a raw pointer. The same holds for the uploader's image below.
        auto image = makeImage(variant & 4 ? ECUInfo::DEVICE_ZELTA : ECUInfo::DEVICE_K7, variant);
        FirmwareVerifier verifier(&quiet, &quiet, image.get());
        drive(verifier, feed);
        break;
    }
    case 4: {
        auto image = makeImage(variant & 8 ? ECUInfo::DEVICE_ZELTA : ECUInfo::DEVICE_K7, variant);
        // With variant 9 the uploader gets a Zelta image, not ascending and with the erase flag
        // set, and 4 as its last argument.
        FirmwareUploader uploader(&quiet, &quiet, image.get(), 3 + (variant & 3));
        drive(uploader, feed);
        break;
    }
    case 5: {
        FirmwarePatchVerifier verifier(&quiet);
        drive(verifier, feed);
        break;
    }
    case 6: {
        K7FirmwareVersionFetcher fetcher(&quiet, &quiet);
        drive(fetcher, feed);
        break;
    }
    case 7: {
        K7FirmwareInfoFetcher fetcher(&quiet, &quiet);
        drive(fetcher, feed);
        break;
    }
    case 8: {
        ZeltaFirmwareInfoFetcher fetcher(&quiet, &quiet, modes[variant % 4]);
        drive(fetcher, feed);
        break;
    }
    case 9: {
        // The serial-number record: twelve bytes as the bootloader sends them, and as text.
        for (int n = 0; n < MaxRecords && !feed.exhausted(); ++n)
        {
            const Feed::Pass pass = feed.next();
            std::vector<unsigned char> bytes(pass.begin(), pass.end());
            // A record is exactly twelve bytes: a pass of five is padded with seven zeros, and one
            // of twenty is cut to its first twelve. Without this, the copy below could overrun the
            // array.
            bytes.resize(SerialNumber::Size);
            // The record takes over an array, as the bootloader clients hand it theirs.
            auto* owned = new unsigned char[SerialNumber::Size];
            std::copy(bytes.begin(), bytes.end(), owned);
            // The array belongs to the record from here on and must not be deleted in this
            // function. The vector keeps its own copy for the text form below.
            SerialNumber record(owned);
            if (record.isOk())
                (void)record.getserialNumber();
            (void)record.getSerialNumberStr();
            (void)record.getserialNumberHex();
            // ISO 8859-1 turns each byte into one character, and the explicit length keeps zero
            // bytes, so the text always has twelve characters.
            SerialNumber text(
                wxString(reinterpret_cast<const char*>(bytes.data()), wxConvISO8859_1, SerialNumber::Size));
            (void)text.isOk();
            (void)text.getSerialNumberStr();
        }
        break;
    }
    case 10: {
        ConfigDownloader downloader(&quiet, &quiet, &quiet);
        drive(downloader, feed);
        break;
    }
    case 11: {
        TriggerLogReader reader(&quiet, &sink);
        if (variant & 1)
            reader.changeBaudrate(57600);
        drive(reader, feed);
        break;
    }
    case 12: {
        wxVariantHash options;
        PortScanner scanner(&quiet, &port, rates, &options, variant & 1 ? 57600 : 0);
        drive(scanner, feed);
        break;
    }
    case 13: {
        ECUInfo::EcuMode reached = ECUInfo::MODE_UNKNOWN;
        // The second mode never is MODE_MAN, since variant / 4 + 1 runs from 1 to 3. Variant 5
        // pairs MODE_MEGATUNE with MODE_TRIGGER_FRAME, while variants 1, 6 and 11 give the same
        // mode twice. The last flag is set only from variant 8 up, so always together with
        // MODE_BOOT as the second mode.
        DeviceModeSelector selector(&quiet, &quiet, &port, rates, modes[variant % 4],
                                    modes[(variant / 4 + 1) % 4], &reached, (variant & 8) != 0);
        drive(selector, feed);
        break;
    }
    case 14: {
        BaudRateSelector selector(&quiet, &quiet, &port, rates, modes[variant % 4], 19200,
                                  variant & 4 ? 115200 : 57600);
        drive(selector, feed);
        break;
    }
    case 15: {
        AIMDetector detector(&sink);
        drive(detector, feed);
        break;
    }
    case 16: {
        AIMParser parser(&sink);
        // Variant 3 sends channels 0, 1 and 2; variants 0 and 8 send none, so the parser then
        // starts with no channel sent.
        for (unsigned char channel = 0; channel < (variant & 7); ++channel)
            parser.sendChannel(channel);
        while (!feed.exhausted())
        {
            const Feed::Pass pass = feed.next();
            std::vector<unsigned char> bytes(pass.begin(), pass.end());
            // An empty pass skips rx, as an empty vector's data pointer may be null, but still
            // reaches tx below.
            if (!bytes.empty())
                parser.rx(bytes.data(), static_cast<int>(bytes.size()));
            unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
            int length = 0;
            parser.tx(buffer, length);
        }
        break;
    }
    case 17: {
        TriggerFrameCommunicationController controller(&sink);
        controller.setClock([] { return static_cast<long>(s_now); });
        controller.setTriggerLogMode((variant & 1) != 0);
        TriggerFrameCommunicationClient client(&controller, &port);
        // Queued before the passes begin, so that the client has a request to send and the input's
        // bytes can arrive as its answer.
        controller.request(TriggerFrameRequest(TriggerFrameFactory::createReadEEPROM(12)));
        drive(client, feed);
        break;
    }
    case 18: {
        // Variant 3 gives 0x0103, 245 and a last argument of 16 + 24 = 40.
        TriggerFrameReaderClient reader(0x0100 + variant, variant & 1 ? 245 : 244, &sink, 16 + variant * 8);
        drive(reader, feed);
        break;
    }
    case 19: {
        auto bytes = std::make_shared<std::vector<unsigned char>>(40, static_cast<unsigned char>(variant));
        TriggerFrameWriterClient writer(bytes, 33, 0x0100, variant & 1 ? 251 : 249, &sink);
        writer.setProgressEventHandler(&sink);
        drive(writer, feed);
        break;
    }
    case 20: {
        EepromReaderTFFormat reader(&sink);
        drive(reader, feed);
        break;
    }
    default:
        answerHandlers(feed, variant, sink);
        break;
    }
    // Each client is local to its case block and already destroyed here, so none is left running
    // on the fuzzer's clock. A case has to leave by break, not return, to get to this line.
    CommunicationClock::install(nullptr, nullptr);
    return 0;
}
