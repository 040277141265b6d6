// Firmware upload and verification end to end: the real worker and serial port over a pty, against the
// simulated bootloader, with its faults.
#include "comm/device/boot/FirmwareImageCheck.h"
#include "comm/device/boot/FirmwareUploader.h"
#include "comm/device/boot/FirmwareVerifier.h"
#include "comm/device/boot/IHexParser.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "tests/comm_device/BootTestSupport.h"
#include "tests/comm_link/LinkTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {
std::vector<unsigned char> pageBytes(unsigned page)
{
    std::vector<unsigned char> bytes(256);
    for (unsigned i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(page * 7 + i * 13);
    return bytes;
}

std::unique_ptr<FirmwareData> makeImage(const std::vector<unsigned>& pages)
{
    auto image = std::make_unique<FirmwareData>(ECUInfo::DEVICE_K7);
    for (unsigned page : pages)
    {
        const std::vector<unsigned char> bytes = pageBytes(page);
        image->setPageData(page, 0, bytes.data(), 256);
    }
    return image;
}

/// A worker and a serial port on the program side of a pty.
struct Link
{
    explicit Link(SimPty& pty)
    {
        config.setPortName(pty.slavePath());
        config.setBaudRate(115200);
        port = std::make_unique<SerialPortHandlerSFile>(&config);
        port->open();
    }
    /// Runs the client to its end; false when the worker did not stop in time.
    bool run(CommunicationControllerClient& client, int timeoutMs = 20000)
    {
        client.setTimeout(300);
        worker = std::make_unique<CommunicationController2>(&sink, &client, port.get());
        worker->start(50);
        return runEventLoopUntil([&] { return worker->hasEnded(); }, timeoutMs);
    }

    SerialConfig config;
    std::unique_ptr<SerialPortHandlerSFile> port;
    CommunicationEventSink sink;
    std::unique_ptr<CommunicationController2> worker;
};

/// The image as the program reads it from an Intel HEX file written for these pages.
std::unique_ptr<FirmwareData> readImage(ECUInfo::Device device, const std::string& text)
{
    TempDir dir;
    IHexParser parser(device);
    if (parser.parse(dir.write("image.hex", text), true) != 0)
        return nullptr;
    return std::unique_ptr<FirmwareData>(parser.getFirmwareData());
}

using Kinds = std::vector<int>;

/// The text's lines, each with its "\n".
std::vector<std::string> hexLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines, size_t from = 0, size_t to = std::string::npos)
{
    std::string text;
    for (size_t i = from; i < std::min(to, lines.size()); ++i)
        text += lines[i];
    return text;
}

/// The program's way from an image file to the flash: the whole check first, and only an image that
/// passed it goes to the bootloader. True when the upload ran to its end.
bool uploadCheckedFile(Link& link, const std::string& text, wxString& error)
{
    TempDir dir;
    std::unique_ptr<FirmwareData> image =
        FirmwareImageCheck::Read(dir.write("quor.hex", text), ECUInfo::DEVICE_K7, "1.2.31", error);
    if (!image)
        return false;
    BootRecorder recorder;
    FirmwareUploader uploader(&recorder, &recorder, image.get(), ECUInfo::BOOT_UHEX);
    return link.run(uploader) && uploader.getState() == FirmwareUploader::FINISHED;
}
} // namespace

TEST(BootUpload, EraseThenEveryPageWithItsChecksumThenVerify)
{
    SimPty pty;
    ASSERT_TRUE(pty.ok());
    SimBootloader boot(pty, {});
    boot.setPage(40, std::vector<unsigned char>(256, 0x55));
    Link link(pty);
    const std::vector<unsigned> pages = {5, 3, 4, 0, 503};
    std::unique_ptr<FirmwareData> image = makeImage(pages);

    BootRecorder recorder;
    FirmwareUploader uploader(&recorder, &recorder, image.get(), ECUInfo::BOOT_UHEX);
    ASSERT_TRUE(link.run(uploader));
    EXPECT_EQ(uploader.getState(), FirmwareUploader::FINISHED);
    EXPECT_EQ(recorder.timeouts, 0);

    // The whole flash is erased before the first page, and the pages are written in image order.
    const std::vector<std::string> commands = boot.commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0], "e");
    EXPECT_EQ(boot.page(40), std::vector<unsigned char>(256, 0xFF));
    EXPECT_EQ(boot.writtenPages(), pages);
    for (unsigned page : pages)
        EXPECT_EQ(boot.page(page), pageBytes(page)) << page;
    EXPECT_EQ(commands[1], "A 0280");
    EXPECT_EQ(commands[2], "Dkk");

    EXPECT_EQ(recorder.uploads.front(), FirmwareUploadEvent::ERASING_PAGES_STARTED);
    EXPECT_EQ(recorder.countUploads(FirmwareUploadEvent::ERASING_PAGES_SUCCEEDED), 1);
    EXPECT_EQ(recorder.countUploads(FirmwareUploadEvent::UPLOADING_PAGES_STARTED), 1);
    EXPECT_EQ(recorder.countUploads(FirmwareUploadEvent::PAGE_UPLOADED), 5);
    EXPECT_EQ(recorder.uploads.back(), FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);

    BootRecorder verifyRecorder;
    FirmwareVerifier verifier(&verifyRecorder, &verifyRecorder, image.get(), NTCFinder());
    ASSERT_TRUE(link.run(verifier));
    EXPECT_EQ(verifyRecorder.verifies,
              Kinds({FirmwareVerifyEvent::PAGE_VERIFIED, FirmwareVerifyEvent::PAGE_VERIFIED,
                     FirmwareVerifyEvent::PAGE_VERIFIED, FirmwareVerifyEvent::PAGE_VERIFIED,
                     FirmwareVerifyEvent::PAGE_VERIFIED, FirmwareVerifyEvent::SUCCEEDED}));
    EXPECT_EQ(verifyRecorder.timeouts, 0);
}

TEST(BootUpload, MarkerBootloadersEraseOnlyTheMarkerPage)
{
    SimBootloader::Options options;
    options.markerEraseRefusals = 2;
    SimPty pty;
    SimBootloader boot(pty, options);
    boot.setPage(40, std::vector<unsigned char>(256, 0x55));
    boot.setPage(503, std::vector<unsigned char>(256, 0x00));
    Link link(pty);
    std::unique_ptr<FirmwareData> image = makeImage({1, 2});
    image->m_ascending = false;

    BootRecorder recorder;
    FirmwareUploader uploader(&recorder, &recorder, image.get(), ECUInfo::BOOT_VHEX);
    ASSERT_TRUE(link.run(uploader));
    EXPECT_EQ(uploader.getState(), FirmwareUploader::FINISHED);
    const std::vector<std::string> commands = boot.commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 4),
              std::vector<std::string>({"A 01F7", "Dguard", "Dguard", "Dguard"}));
    EXPECT_EQ(boot.page(503), std::vector<unsigned char>(256, 0xFF));
    EXPECT_EQ(boot.page(40), std::vector<unsigned char>(256, 0x55));
    EXPECT_EQ(boot.writtenPages(), std::vector<unsigned>({2, 1}));
    EXPECT_EQ(recorder.countUploads(FirmwareUploadEvent::ERASING_PAGES_STARTED), 0);
}

TEST(BootUpload, ImagesTheDeviceCannotTakeAreRefusedBeforeAnythingIsErased)
{
    for (const std::vector<unsigned>& pages : {std::vector<unsigned>{}, std::vector<unsigned>{1, 2, 504}})
    {
        SimPty pty;
        SimBootloader boot(pty, {});
        boot.setPage(1, std::vector<unsigned char>(256, 0x55));
        Link link(pty);
        std::unique_ptr<FirmwareData> image = makeImage(pages);
        BootRecorder recorder;
        FirmwareUploader uploader(&recorder, &recorder, image.get(), ECUInfo::BOOT_UHEX);
        ASSERT_TRUE(link.run(uploader));
        EXPECT_EQ(uploader.getState(), FirmwareUploader::TIMEDOUT);
        EXPECT_EQ(recorder.timeouts, 1);
        EXPECT_EQ(recorder.uploads, Kinds({FirmwareUploadEvent::UPLOADING_PAGES_FAILED}));
        runEventLoopFor(50);
        EXPECT_TRUE(boot.commands().empty());
        EXPECT_EQ(boot.page(1), std::vector<unsigned char>(256, 0x55));
    }
}

TEST(BootUpload, DamagedImageFilesAreRefusedBeforeAnythingIsErased)
{
    const std::string good = smallFirmwareHex();
    const std::vector<std::string> lines = hexLines(good);
    ASSERT_EQ(lines.size(), 25u);
    struct Case
    {
        std::string name;
        std::string text;
        std::string reason;
    };
    auto withLine = [&](size_t index, const std::string& line) {
        std::vector<std::string> changed = lines;
        changed[index] = line;
        return joined(changed);
    };
    std::string badDigit = lines[6];
    badDigit[20] = badDigit[20] == '0' ? '1' : '0';
    std::vector<Case> cases = {
        {"start code damaged", withLine(5, ";" + lines[5].substr(1)), "not a record"},
        {"start code gone", withLine(5, lines[5].substr(1)), "not a record"},
        {"a data digit changed", withLine(6, badDigit), "bad record checksum in line 7"},
        {"a blank after a record", withLine(2, lines[2].substr(0, lines[2].size() - 1) + " \n"), "damaged"},
        {"a record of an unknown type", withLine(4, hexRecord(0, 6, {}) + lines[4]), "unknown record type"},
        {"no end-of-file record", joined(lines, 0, 24), "no end-of-file record"},
        {"cut inside a record", joined(lines, 0, 10) + lines[10].substr(0, 30), "damaged"},
        {"the first record missing", joined(lines, 1), "the flash from 00000 to 0001F (page 0) is missing"},
        {"a record missing", joined(lines, 0, 3) + joined(lines, 4), "the flash from 00060 to 0007F"},
        {"a page missing", joined(lines, 0, 8) + joined(lines, 16), "the flash from 00100 to 001FF (page 1)"},
    };
    for (size_t end = 1; end < 24; ++end)
        cases.push_back({"cut at the end of line " + std::to_string(end), joined(lines, 0, end),
                         "no end-of-file record"});

    SimPty pty;
    ASSERT_TRUE(pty.ok());
    SimBootloader boot(pty, {});
    const std::vector<unsigned char> firmware(256, 0x55);
    for (unsigned page = 0; page < 4; ++page)
        boot.setPage(page, firmware);
    Link link(pty);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString error;
        EXPECT_FALSE(uploadCheckedFile(link, c.text, error));
        EXPECT_NE(error.ToStdString().find(c.reason), std::string::npos) << error;
    }
    // The bootloader heard nothing and the firmware in its flash is as it was.
    runEventLoopFor(50);
    EXPECT_TRUE(boot.commands().empty());
    for (unsigned page = 0; page < 4; ++page)
        EXPECT_EQ(boot.page(page), firmware) << page;

    // The same way takes the sound image into the flash.
    wxString error;
    ASSERT_TRUE(uploadCheckedFile(link, good, error)) << error;
    EXPECT_EQ(boot.commands().front(), "e");
    EXPECT_EQ(boot.writtenPages(), std::vector<unsigned>({0, 1, 2}));
    std::unique_ptr<FirmwareData> image = readImage(ECUInfo::DEVICE_K7, good);
    for (unsigned page = 0; page < 3; ++page)
    {
        bool valid = false;
        const unsigned char* bytes = image->getPageData(page, valid);
        ASSERT_TRUE(valid);
        EXPECT_EQ(boot.page(page), std::vector<unsigned char>(bytes, bytes + 256)) << page;
    }
}

TEST(BootUpload, FaultsFailLoudlyAndNeverReportSuccess)
{
    struct Case
    {
        const char* name;
        SimBootloader::Options options;
        bool portError;
    };
    SimBootloader::Options refused;
    refused.failPage = 3;
    SimBootloader::Options garbled;
    garbled.failPage = 3;
    garbled.failAnswer = 'x';
    SimBootloader::Options silent;
    silent.silentAfterPages = 1;
    SimBootloader::Options pulled;
    pulled.disconnectAfterPages = 1;
    const std::vector<Case> cases = {{"checksum refused", refused, false},
                                     {"garbled page answer", garbled, false},
                                     {"silence mid-upload", silent, false},
                                     {"cable pulled", pulled, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SimPty pty;
        SimBootloader boot(pty, c.options);
        Link link(pty);
        std::unique_ptr<FirmwareData> image = makeImage({2, 3, 4});
        BootRecorder recorder;
        FirmwareUploader uploader(&recorder, &recorder, image.get(), ECUInfo::BOOT_UHEX);
        ASSERT_TRUE(link.run(uploader));
        EXPECT_NE(uploader.getState(), FirmwareUploader::FINISHED);
        if (c.portError)
        {
            // The worker ends on the port error and reports it itself; the client is not finished.
            EXPECT_TRUE(link.worker->error());
            runEventLoopUntil([&] { return !link.sink.kinds.empty(); }, 3000);
            EXPECT_FALSE(link.sink.kinds.empty());
            EXPECT_EQ(recorder.timeouts, 0);
            // The owner hears where it stopped: the page the loader took was written, or on its way when its
            // acknowledgement was lost with the line; the others never went.
            ASSERT_TRUE(runEventLoopUntil([&] { return !recorder.lost.empty(); }, 3000));
            ASSERT_EQ(recorder.lost.size(), 1u);
            const FirmwareUploadStop& stop = recorder.lost.front();
            EXPECT_EQ(boot.writtenPages(), std::vector<unsigned>({2}));
            EXPECT_TRUE((stop.written == std::vector<int>{2} && stop.onItsWay == -1) ||
                        (stop.written.empty() && stop.onItsWay == 2))
                << stop.written.size() << " written, on its way: " << stop.onItsWay;
            EXPECT_EQ(stop.notSent, std::vector<int>({3, 4}));
        }
        else
        {
            EXPECT_EQ(uploader.getState(), FirmwareUploader::TIMEDOUT);
            EXPECT_EQ(recorder.timeouts, 1);
            EXPECT_TRUE(recorder.lost.empty()) << "the port stayed";
        }
        EXPECT_EQ(recorder.countUploads(FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED), 0);
        EXPECT_LE(recorder.countUploads(FirmwareUploadEvent::PAGE_UPLOADED), 1);
    }
}

TEST(BootUpload, AbortStopsTheUploadAtTheNextWrite)
{
    SimPty pty;
    // Pages take their time to write, so the abort meets the upload under way on any machine.
    SimBootloader::Options slow;
    slow.pageWriteDelayMs = 200;
    SimBootloader boot(pty, slow);
    Link link(pty);
    std::unique_ptr<FirmwareData> image = makeImage({1, 2, 3, 4, 5, 6});
    BootRecorder recorder;
    FirmwareUploader uploader(&recorder, &recorder, image.get(), ECUInfo::BOOT_UHEX);
    uploader.setTimeout(300);
    link.worker = std::make_unique<CommunicationController2>(&link.sink, &uploader, link.port.get());
    link.worker->start(50);
    ASSERT_TRUE(runEventLoopUntil([&] { return !boot.writtenPages().empty(); }, 10000));
    uploader.Abort();
    ASSERT_TRUE(runEventLoopUntil([&] { return link.worker->hasEnded(); }, 20000));
    EXPECT_EQ(uploader.getState(), FirmwareUploader::TIMEDOUT);
    EXPECT_LT(boot.writtenPages().size(), 6u);
    EXPECT_EQ(recorder.countUploads(FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED), 0);
}

TEST(BootVerify, AnyUnexplainedDifferenceFails)
{
    SimPty pty;
    SimBootloader boot(pty, {});
    const std::vector<unsigned> pages = {10, 11, 12, 13};
    for (unsigned page : pages)
        boot.setPage(page, pageBytes(page));
    std::vector<unsigned char> changed = pageBytes(12);
    changed[17] ^= 0x01;
    boot.setPage(12, changed);
    Link link(pty);
    std::unique_ptr<FirmwareData> image = makeImage(pages);

    BootRecorder recorder;
    FirmwareVerifier verifier(&recorder, &recorder, image.get(), NTCFinder());
    ASSERT_TRUE(link.run(verifier));
    EXPECT_EQ(recorder.verifies, Kinds({FirmwareVerifyEvent::PAGE_VERIFIED,
                                        FirmwareVerifyEvent::PAGE_VERIFIED, FirmwareVerifyEvent::FAILED}));
    EXPECT_EQ(verifier.getResult(), FirmwareVerifier::RESULT_DIFFERENT);

    BootRecorder empty;
    FirmwareData nothing(ECUInfo::DEVICE_K7);
    FirmwareVerifier emptyVerifier(&empty, &empty, &nothing, NTCFinder());
    ASSERT_TRUE(link.run(emptyVerifier));
    EXPECT_EQ(empty.verifies, Kinds({FirmwareVerifyEvent::FAILED}));
}

TEST(BootUpload, PagesAboveTheFirst256LandAtTheirOwnNumbers)
{
    // Pages 44 and 247 share their low address byte with 300 and 503: a high page that lost its
    // upper address bits would overwrite them, which the flash check below catches.
    const std::vector<unsigned> pages = {0, 44, 247, 255, 256, 300, 502, 503};
    struct Case
    {
        const char* name;
        int bootType;
        const char* firstCommand;
    };
    const std::vector<Case> cases = {{"BOOT_HEX", ECUInfo::BOOT_HEX, "e"},
                                     {"BOOT_UHEX", ECUInfo::BOOT_UHEX, "e"},
                                     {"BOOT_SHEX", ECUInfo::BOOT_SHEX, "A 01F7"},
                                     {"BOOT_LHEX", ECUInfo::BOOT_LHEX, "A 01F7"},
                                     {"BOOT_VHEX", ECUInfo::BOOT_VHEX, "A 01F7"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SimPty pty;
        ASSERT_TRUE(pty.ok());
        SimBootloader boot(pty, {});
        Link link(pty);
        // Read from a file whose upper pages sit behind a segment record, as a large firmware's do.
        std::unique_ptr<FirmwareData> image = readImage(ECUInfo::DEVICE_K7, hexPages(pages, 256, pageBytes));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->m_pages, std::vector<int>(pages.begin(), pages.end()));

        BootRecorder recorder;
        FirmwareUploader uploader(&recorder, &recorder, image.get(), c.bootType);
        ASSERT_TRUE(link.run(uploader, 60000));
        EXPECT_EQ(uploader.getState(), FirmwareUploader::FINISHED);
        EXPECT_EQ(recorder.timeouts, 0);
        const std::vector<std::string> commands = boot.commands();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands[0], c.firstCommand);
        // 300 × 256 / 2 and 503 × 256 / 2: the full 16-bit word address goes out.
        EXPECT_NE(std::find(commands.begin(), commands.end(), "A 9600"), commands.end());
        EXPECT_NE(std::find(commands.begin(), commands.end(), "A FB80"), commands.end());

        EXPECT_EQ(boot.writtenPages(), pages);
        for (unsigned page : pages)
            EXPECT_EQ(boot.page(page), pageBytes(page)) << "page " << page;

        BootRecorder verifyRecorder;
        FirmwareVerifier verifier(&verifyRecorder, &verifyRecorder, image.get(), NTCFinder());
        ASSERT_TRUE(link.run(verifier, 60000));
        ASSERT_FALSE(verifyRecorder.verifies.empty());
        EXPECT_EQ(verifyRecorder.verifies.back(), FirmwareVerifyEvent::SUCCEEDED);
        EXPECT_EQ(verifier.getResult(), FirmwareVerifier::RESULT_SUCCEEDED);
    }
}

TEST(BootUpload, DisplayPagesAboveTheFirst256LandAtTheirOwnNumbers)
{
    // The display's 128-byte pages: its images run well past page 255 and are written without an erase.
    const std::vector<unsigned> pages = {0, 44, 247, 300, 503, 700};
    auto bytesOf = [](unsigned page) {
        std::vector<unsigned char> bytes(128);
        for (unsigned i = 0; i < 128; ++i)
            bytes[i] = static_cast<unsigned char>(page * 11 + i * 5 + (page >> 8));
        return bytes;
    };
    for (int bootType : {int(ECUInfo::BOOT_CHEX), int(ECUInfo::BOOT_CHEX2)})
    {
        SCOPED_TRACE(bootType);
        SimBootloader::Options options;
        options.deviceChar = '2';
        options.pageSize = 128;
        options.seedWithWordAddress = false;
        SimPty pty;
        ASSERT_TRUE(pty.ok());
        SimBootloader boot(pty, options);
        Link link(pty);
        // Page 700 lies beyond the first 64 KiB of the file.
        std::unique_ptr<FirmwareData> file = readImage(ECUInfo::DEVICE_ZELTA, hexPages(pages, 128, bytesOf));
        ASSERT_TRUE(file);
        FirmwareData& image = *file;
        ASSERT_EQ(image.m_pageSize, 128u);
        ASSERT_EQ(image.m_pages, std::vector<int>(pages.begin(), pages.end()));

        BootRecorder recorder;
        FirmwareUploader uploader(&recorder, &recorder, &image, bootType);
        ASSERT_TRUE(link.run(uploader, 60000));
        EXPECT_EQ(uploader.getState(), FirmwareUploader::FINISHED);
        const std::vector<std::string> commands = boot.commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "e"), 0);
        // 700 × 128 / 2: the word address needs both bytes.
        EXPECT_NE(std::find(commands.begin(), commands.end(), "A AF00"), commands.end());
        EXPECT_EQ(boot.writtenPages(), pages);
        for (unsigned page : pages)
            EXPECT_EQ(boot.page(page), bytesOf(page)) << "page " << page;

        BootRecorder verifyRecorder;
        FirmwareVerifier verifier(&verifyRecorder, &verifyRecorder, &image, NTCFinder());
        ASSERT_TRUE(link.run(verifier, 60000));
        EXPECT_EQ(verifier.getResult(), FirmwareVerifier::RESULT_SUCCEEDED);
    }
}

TEST(BootUpload, APageBeyondTheWordAddressIsRefusedNotWrappedOntoTheFirstPages)
{
    // Display pages have no upper bound in the image, but page 1024's word address (65536) would go
    // out as 0000 and write over page 0.
    SimBootloader::Options options;
    options.deviceChar = '2';
    options.pageSize = 128;
    options.seedWithWordAddress = false;
    SimPty pty;
    ASSERT_TRUE(pty.ok());
    SimBootloader boot(pty, options);
    const std::vector<unsigned char> kept(128, 0x5A);
    boot.setPage(0, kept);
    Link link(pty);
    FirmwareData image(ECUInfo::DEVICE_ZELTA);
    const std::vector<unsigned char> bytes(128, 0x11);
    for (unsigned page : {1023u, 1024u})
        image.setPageData(page, 0, bytes.data(), 128);

    BootRecorder recorder;
    FirmwareUploader uploader(&recorder, &recorder, &image, ECUInfo::BOOT_CHEX);
    ASSERT_TRUE(link.run(uploader));
    EXPECT_EQ(uploader.getState(), FirmwareUploader::TIMEDOUT);
    EXPECT_EQ(recorder.uploads, Kinds({FirmwareUploadEvent::UPLOADING_PAGES_FAILED}));
    EXPECT_EQ(boot.page(0), kept);

    // The flash already holds the bytes at 0000: a wrapped address would make the check pass.
    boot.setPage(1023, bytes);
    boot.setPage(0, bytes);
    BootRecorder verifyRecorder;
    FirmwareVerifier verifier(&verifyRecorder, &verifyRecorder, &image, NTCFinder());
    ASSERT_TRUE(link.run(verifier));
    EXPECT_EQ(verifier.getResult(), FirmwareVerifier::RESULT_DIFFERENT);
    EXPECT_EQ(verifyRecorder.verifies.back(), FirmwareVerifyEvent::FAILED);
    const std::vector<std::string> commands = boot.commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "A 0000"), 0);
    EXPECT_EQ(boot.writtenPages(), std::vector<unsigned>());
}

TEST(BootUpload, WhereAnUploadStoppedIsToldByItsPagesInTheirOrder)
{
    // Pages with gaps, written first to last or last to first as the image says.
    std::unique_ptr<FirmwareData> image = makeImage({0, 1, 2, 5, 7, 8, 9});
    const struct
    {
        bool ascending;
        int acknowledged;
        bool nextSent;
        const char* told;
    } cases[] = {
        {true, 0, false, "none of the 7 pages was sent (0 to 2, 5, 7 to 9)"},
        {true, 0, true,
         "none of the 7 pages was written, page 0 was on its way and may be written whole, in part or not at "
         "all, and 6 were not sent (1, 2, 5, 7 to 9)"},
        {true, 1, false, "1 of 7 pages was written (0) and 6 were not sent (1, 2, 5, 7 to 9)"},
        {true, 4, true,
         "4 of 7 pages were written (0 to 2, 5), page 7 was on its way and may be written whole, in part or "
         "not "
         "at all, and 2 were not sent (8, 9)"},
        {true, 6, true,
         "6 of 7 pages were written (0 to 2, 5, 7, 8) and page 9 was on its way and may be written whole, in "
         "part or not at all"},
        {false, 3, false, "3 of 7 pages were written (9 to 7) and 4 were not sent (5, 2 to 0)"},
        {false, 7, false, "7 of 7 pages were written (9 to 7, 5, 2 to 0)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.told);
        image->m_ascending = c.ascending;
        const FirmwareUploadStop stop = FirmwareUploader::stopAfter(*image, c.acknowledged, c.nextSent);
        EXPECT_EQ(stop.written.size() + stop.notSent.size() + (stop.onItsWay >= 0 ? 1u : 0u), 7u);
        EXPECT_EQ(FirmwareUploader::describeStop(stop), c.told);
    }
}
