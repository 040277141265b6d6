// A simulated ECU behind a pseudo-terminal, for trying the program online by hand: it prints the port,
// which `make run PORT=...` takes, and runs until interrupted. It runs the k7's firmware 1.2.23 with that
// firmware's pages, the one the first start's description is for (the program switches it to trigger-frame
// mode once it has read the version); "quordesk_sim_ecu 1.1.90" runs the older sample firmware with the
// sample description's pages instead, which stays on the MegaTune side; "quordesk_sim_ecu 1.1.89" runs the
// pages of the description a user places in the settings folder (tests/support/data/quorDesk-k7-1.1.89.ini,
// to be copied into the config folder by hand), with no firmware header for it. Its
// engine runs a slow rev cycle over the sample description's channels (speed, pressure, throttle, the two
// temperatures, the battery, the current VE, the wide-band lambda about its target and the boost target with
// the valve's duty), so the gauges move as on a car and the live VE analyzer has samples to tune from.
// Firmware 1.2.23 also prints its configuration for the configuration download and keeps two logs on its
// SD card, which the card's menu items start, stop, erase and list; 1.1.90 keeps two as well, which the
// program reaches through the card's commands of the ECU's menu. Its crank wheel turns while its trigger
// logger runs (Record triggerlog).
// For trying the link's patience by hand: SIGUSR1 makes the next realtime record 400 ms late (a busy
// moment), SIGUSR2 makes the ECU fall silent, or speak again (a pulled cable, plugged back).
// "--sram-follows-eeprom" makes firmware 1.2.23 copy its EEPROM writes into the SRAM page of page 30 (its
// page 12), as a firmware that keeps the two in step; without it that page keeps its own bytes.
// "--byte-timed" gives it a real UART's timing: answers leave byte by byte at the line rate and the host's
// bytes are taken as the line brings them; "--baud RATE" starts it at another rate than 9600. "--link PATH"
// keeps a symbolic link PATH to the current port (give the program PATH); SIGHUP then pulls the cable and
// plugs it back a moment later on a new pty, with the same ECU and another one (another serial number) in
// turn. "--pull-at-write N" makes SIGHUP pull the cable only once the N-th page write after it is in (an
// upload cut midway); another ECU plugged then holds its flash's bytes in its RAM. "--hold-at-write N" makes
// SIGHUP take the cable out at that write with the port kept open, as between an adapter and the ECU: the ECU
// answers nothing, what the host sends meanwhile waits in its driver, and "--out" seconds later the cable is
// back on the same port, where the ECU reads first what the driver kept (0: at the SIGHUP itself). After each
// replug the ECU prints the first bytes the new line brought and the writes, burns and stores it takes there,
// with its RAM bytes not burnt into its flash; "--help" lists the options.
// "--late-eeprom-write N" holds the answer to the N-th EEPROM write back until the program sends again (it
// gave up waiting), as an ECU busy past the program's patience, and says when it left.
// "--drop-write PAGE OFFSET" acknowledges every write to that byte (PAGE counted in the order the pages are
// added) without taking it, so that an upload's verify fails there.
// "--set-byte PAGE OFFSET VALUE" starts 1.2.23's page PAGE (the description's number) with VALUE at OFFSET,
// so that the ECU holds what a window cannot show (every bit set, bits no choice names, values between
// the digits shown); "--watch-byte PAGE OFFSET" prints that byte's RAM and flash at the start and at every
// change, to see what a window's Send or Burn did to it.
// "--noise N" puts N random bytes on the line before a realtime record every 3 seconds, as bursts a line
// picks up between two answers.
// "--counts PATH" keeps in PATH what the ECU served and what its line carried, renewed about every 50 ms:
// for a watcher outside (the first dashboard's benchmark) that cannot see into the line.
// "--bytes PAGE OFFSET HEX" starts the ECU with the bytes HEX (two hex digits each) from OFFSET of that page
// (counted as --drop-write counts), in its RAM and its flash: a table tuned between the digits its window
// shows, or a byte with every bit set. "--dump PATH" keeps in PATH every page's RAM and flash in hex, one
// line each, renewed about every 50 ms, so that a watcher sees which bytes a window's Send or Burn changed.
// "--old-bootloader N" gives the ECU the old bootloader the bootloader upgrade wizard replaces (its menu
// starts the page loader, which writes the bootloader's eight pages), whose cable is pulled once N pages are
// written (0: never), as a hand part-way through the upgrade.
#include "tests/support/SampleEcu.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Extras1223.h"
#include "tests/support/SimTriggerWheel.h"
#include "tests/support/UserPlacedEcu.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t lateAsked = 0;
volatile std::sig_atomic_t silenceToggles = 0;
volatile std::sig_atomic_t replugs = 0;
void onReplug(int)
{
    replugs = replugs + 1;
}
void onSignal(int)
{
    stopRequested = 1;
}
void onLate(int)
{
    lateAsked = 1;
}
void onSilence(int)
{
    silenceToggles = silenceToggles + 1;
}

/// The counts as one whole file: a reader never finds half of them (written beside it, renamed over).
void writeCounts(const std::string& path, const SimK7Ecu& ecu)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
        return;
    std::fprintf(file, "records %d\nframe_ends_in %ld\nframe_ends_out %ld\nbytes_in %ld\nbytes_out %ld\n",
                 ecu.realtimeServed(), ecu.frameEndsReceived(), ecu.frameEndsSent(), ecu.bytesReceived(),
                 ecu.bytesSent());
    if (std::fclose(file) == 0)
        std::rename(temporary.c_str(), path.c_str());
}
/// Every page's RAM and flash, a line each ("ram 3: 2f 32 ..."), as one whole file.
void writeDump(const std::string& path, const SimK7Ecu& ecu, size_t pages)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
        return;
    for (size_t page = 0; page < pages; ++page)
        for (const bool ram : {true, false})
        {
            const std::vector<unsigned char> bytes = ram ? ecu.pageRam(page) : ecu.pageFlash(page);
            std::fprintf(file, "%s %zu:", ram ? "ram" : "flash", page);
            for (unsigned char b : bytes)
                std::fprintf(file, " %02x", b);
            std::fprintf(file, "\n");
        }
    if (std::fclose(file) == 0)
        std::rename(temporary.c_str(), path.c_str());
}

/// The bytes of "--bytes PAGE OFFSET HEX" put over the page's RAM and flash; false for a page, an offset
/// or a text that does not fit.
bool putBytes(SimK7Ecu& ecu, int page, int offset, const std::string& hex)
{
    std::vector<unsigned char> bytes = ecu.pageRam(static_cast<size_t>(page));
    if (page < 0 || bytes.empty() || offset < 0 || hex.size() % 2 != 0 ||
        static_cast<size_t>(offset) + hex.size() / 2 > bytes.size())
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2)
            return false;
        bytes[static_cast<size_t>(offset) + i / 2] = static_cast<unsigned char>(value);
    }
    ecu.setPageBytes(static_cast<size_t>(page), bytes);
    return true;
}

struct GivenBytes
{
    int page;
    int offset;
    std::string hex;
};
} // namespace

int main(int argc, char** argv)
{
    SimK7Extras1223 extras;
    SimK7Ecu ecu;
    std::string firmware = "1.2.23";
    std::string link;
    bool byteTimed = false;
    int pullAtWrite = 0;
    int holdAtWrite = -1;
    bool swapAtWake = false;
    const char* const units[] = {SimK7Ecu::SerialText, "v1.1_u777001"};
    int unit = 0;
    int outSeconds = 1;
    bool sramFollowsEeprom = false;
    std::string countsPath;
    struct PageByte
    {
        int page;
        int offset;
        int value;
    };
    std::vector<PageByte> setBytes, watchedBytes;
    int noiseBytes = 0;
    std::string dumpPath;
    std::vector<GivenBytes> givenBytes;
    int oldBootloaderPull = -1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::printf(
                "usage: quordesk_sim_ecu [1.2.23 | 1.1.90 | 1.1.89] [options]\n"
                "A simulated k7 ECU behind a pseudo-terminal; prints the port for `make run PORT=...`.\n"
                "  --baud RATE            the ECU's line rate (9600)\n"
                "  --byte-timed           answers byte by byte at the line rate, the host's bytes taken as\n"
                "                         the line brings them\n"
                "  --link PATH            a symbolic link PATH to the current port (give the program PATH)\n"
                "  --out S                seconds the cable stays out at a SIGHUP (1)\n"
                "  --pull-at-write N      SIGHUP pulls the cable once the N-th page write after it is in\n"
                "  --hold-at-write N      SIGHUP takes the cable out at the N-th page write after it with "
                "the\n"
                "                         port kept open (the host's driver holds what it sends), and puts\n"
                "                         it back --out seconds later on the same port (0: at once)\n"
                "  --swap-at-wake         the ECU a SIGUSR2 wakes is the other unit (777001, then the first\n"
                "                         again), the port and its line kept open all along\n"
                "  --drop-write PAGE OFF  every write to that byte is acknowledged, not taken\n"
                "  --late-eeprom-write N  the answer to the N-th EEPROM write leaves only when the host\n"
                "                         sends again\n"
                "  --sram-follows-eeprom  1.2.23's SRAM page of page 30 follows its EEPROM writes\n"
                "  --set-byte PAGE OFF V  1.2.23's page PAGE (the description's number) starts with the\n"
                "                         byte V (0x.. for hexadecimal) at OFF; may be repeated\n"
                "  --watch-byte PAGE OFF  prints that byte of 1.2.23's page PAGE, RAM and flash, at the\n"
                "                         start and at every change; may be repeated\n"
                "  --noise N              N random bytes on the line before a realtime record every 3 s\n"
                "  --bytes PAGE OFF HEX   starts that page with the bytes HEX from OFF in RAM and flash\n"
                "  --dump PATH            keeps in PATH every page's RAM and flash in hex, renewed\n"
                "                         every 50 ms\n"
                "  --old-bootloader N     the ECU has the old bootloader, and its cable is pulled once the\n"
                "                         bootloader upgrade has written N pages (0: never)\n"
                "  --counts PATH          keeps in PATH the realtime records served and the frame ends\n"
                "                         and bytes the line brought and took, renewed every 50 ms\n"
                "Signals: SIGHUP pulls the cable and plugs it back (the same ECU, then another in turn),\n"
                "SIGUSR1 makes the next realtime record 400 ms late, SIGUSR2 silences the ECU or wakes it.\n"
                "After a replug it prints the first bytes and frame types the new line brought, and the\n"
                "writes, burns and stores it takes there.\n");
            return 0;
        }
        if (arg == "--byte-timed")
            byteTimed = true;
        else if (arg == "--sram-follows-eeprom")
            sramFollowsEeprom = true;
        else if (arg == "--set-byte" && i + 3 < argc)
        {
            const int page = std::atoi(argv[i + 1]), offset = std::atoi(argv[i + 2]);
            setBytes.push_back({page, offset, int(std::strtol(argv[i + 3], nullptr, 0) & 0xFF)});
            i += 3;
        }
        else if (arg == "--watch-byte" && i + 2 < argc)
        {
            watchedBytes.push_back({std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), -1});
            i += 2;
        }
        else if (arg == "--noise" && i + 1 < argc)
            noiseBytes = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--counts" && i + 1 < argc)
            countsPath = argv[++i];
        else if (arg == "--dump" && i + 1 < argc)
            dumpPath = argv[++i];
        else if (arg == "--bytes" && i + 3 < argc)
        {
            givenBytes.push_back({std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), argv[i + 3]});
            i += 3;
        }
        else if (arg == "--link" && i + 1 < argc)
            link = argv[++i];
        else if (arg == "--old-bootloader" && i + 1 < argc)
            oldBootloaderPull = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--out" && i + 1 < argc)
            outSeconds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--pull-at-write" && i + 1 < argc)
            pullAtWrite = std::atoi(argv[++i]);
        else if (arg == "--swap-at-wake")
            swapAtWake = true;
        else if (arg == "--hold-at-write" && i + 1 < argc)
            holdAtWrite = std::atoi(argv[++i]);
        else if (arg == "--baud" && i + 1 < argc)
            ecu.setBaudRate(std::atoi(argv[++i]));
        else if (arg == "--late-eeprom-write" && i + 1 < argc)
            ecu.faults().holdEepromWriteAnswer = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--drop-write" && i + 2 < argc)
        {
            ecu.faults().dropWritePage = std::atoi(argv[++i]);
            ecu.faults().dropWriteOffset = std::atoi(argv[++i]);
            ecu.faults().dropWrites = -1;
        }
        else
            firmware = arg;
    }
    ecu.setByteTimed(byteTimed);
    SimBootloader::Options bootOptions;
    // The page loader writes only the bootloader's own pages, the last eight of the k7's flash.
    bootOptions.firstWritablePage = 504;
    bootOptions.lastWritablePage = 511;
    bootOptions.disconnectAfterPages = oldBootloaderPull > 0 ? oldBootloaderPull : -1;
    SimBootloader oldBootloader(bootOptions);
    if (oldBootloaderPull >= 0)
    {
        // The serial number's letter tells the bootloader's kind: 'h' the old one.
        ecu.setSerialText("v1.1_h482913");
        ecu.setBootloader(&oldBootloader);
        ecu.setPageLoaderAnswer(SimK7Ecu::PAGE_LOADER_STARTS);
    }
    // 1.1.90's card is reached only through its menu: a log of block records and one of trigger frames.
    SimSdCard menuCard;
    SimSdCardMenu cardMenu{menuCard};
    if (firmware == "1.1.90")
    {
        loadSamplePages(ecu);
        menuCard.addBlockLog(40, 69, 0, 1248, 4242);
        menuCard.addTriggerLog(60, 1248, 4242);
        ecu.setSdCard(&cardMenu);
    }
    else if (firmware == "1.2.23")
    {
        loadK7Pages1223(ecu, [&setBytes](int page, std::vector<unsigned char>& bytes) {
            for (const PageByte& b : setBytes)
                if (b.page == page && b.offset >= 0 && size_t(b.offset) < bytes.size())
                    bytes[size_t(b.offset)] = static_cast<unsigned char>(b.value);
        });
        ecu.setStoresBurn(true);
        serveK7Extras1223(ecu, extras, QUOR_SOURCE_DIR "/resources/sample/fw_desc/firmware_1.2.23/global.h");
        if (sramFollowsEeprom)
            ecu.setPageFollowsEeprom(K7SharedPage1223, K7SharedEepromBase1223);
    }
    else if (firmware == userplaced::Version)
        userplaced::loadPages(ecu);
    else
    {
        std::fprintf(stderr, "quordesk_sim_ecu: firmware 1.2.23 (the default), 1.1.90 or 1.1.89, not %s\n",
                     firmware.c_str());
        return 2;
    }
    for (const GivenBytes& given : givenBytes)
        if (!putBytes(ecu, given.page, given.offset, given.hex))
        {
            std::fprintf(stderr, "quordesk_sim_ecu: --bytes %d %d %s does not fit that page\n", given.page,
                         given.offset, given.hex.c_str());
            return 2;
        }
    size_t pageCount = 0;
    while (!ecu.pageRam(pageCount).empty())
        ++pageCount;
    // Its crank wheel turns at 6000 rpm while its trigger logger runs, so Record triggerlog draws teeth.
    SimTriggerWheel wheel;
    wheel.spark = true;
    ecu.setTriggerLogStream(wheel.stream(8));
    ecu.setTriggerWheelTurning(true);
    if (!ecu.startPty())
    {
        std::fprintf(stderr, "quordesk_sim_ecu: no pseudo-terminal could be opened\n");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGUSR1, onLate);
    std::signal(SIGUSR2, onSilence);
    std::signal(SIGHUP, onReplug);
    const auto pointLink = [&] {
        if (link.empty())
            return;
        ::unlink(link.c_str());
        if (::symlink(ecu.slavePath().c_str(), link.c_str()) != 0)
            std::fprintf(stderr, "quordesk_sim_ecu: no link %s\n", link.c_str());
    };
    pointLink();
    std::printf("%s\n", ecu.slavePath().c_str());
    std::fflush(stdout);
    int replugsSeen = 0;
    // After a replug, the types of the first trigger frames the new line brought are printed once.
    size_t framesAtPlug = 0;
    bool framesShown = true;
    bool bytesShown = true;
    // Big-endian words, as the description reads them; temperatures are sent as degrees Celsius + 100.
    auto word = [&ecu](size_t offset, int value) {
        ecu.setRealtimeByte(offset, (value >> 8) & 0xFF);
        ecu.setRealtimeByte(offset + 1, value & 0xFF);
    };
    ecu.setRealtimeByte(6, 100 + 35);      // intake air
    ecu.setRealtimeByte(7, 100 + 86);      // coolant
    ecu.setRealtimeByte(9, 14 * 255 / 30); // 14 V
    ecu.setRealtimeByte(2, 1); // the engine runs (bit 0 of its status byte), as on the sample drive
    const auto start = std::chrono::steady_clock::now();
    int silenceSeen = 0;
    unsigned cableAtArm = 0;
    bool armed = false;
    bool holdArmed = false;
    size_t opsShown = 0;
    // The trigger logger's switch-ons shown so far (told per unit once another is behind the line).
    int loggerStartsShown = 0;
    int lateAnswersShown = 0;
    // The ECU's own page index of a description page of 1.2.23: the order the pages were added in.
    const auto ecuPageOf = [](int page) {
        for (size_t i = 0; i < std::size(K7Pages1223); ++i)
            if (K7Pages1223[i].page == page)
                return int(i);
        return -1;
    };
    int writesShown = 0, burnsShown = 0;
    const auto showWatched = [&] {
        if (firmware != "1.2.23" || watchedBytes.empty())
            return;
        if (ecu.writesApplied() != writesShown || ecu.burns() != burnsShown)
        {
            writesShown = ecu.writesApplied();
            burnsShown = ecu.burns();
            std::printf("%d page writes and %d burns taken\n", writesShown, burnsShown);
            std::fflush(stdout);
        }
        for (PageByte& b : watchedBytes)
        {
            const int index = ecuPageOf(b.page);
            if (index < 0)
                continue;
            const std::vector<unsigned char> ram = ecu.pageRam(size_t(index)),
                                             flash = ecu.pageFlash(size_t(index));
            if (b.offset < 0 || size_t(b.offset) >= ram.size())
                continue;
            const int now = (ram[size_t(b.offset)] << 8) | flash[size_t(b.offset)];
            if (now == b.value)
                continue;
            b.value = now;
            std::printf("page %d byte %d: RAM %02X flash %02X (%d writes, %d burns taken)\n", b.page,
                        b.offset, ram[size_t(b.offset)], flash[size_t(b.offset)], ecu.writesApplied(),
                        ecu.burns());
            std::fflush(stdout);
        }
    };
    auto nextNoise = start + std::chrono::seconds(3);
    while (!stopRequested)
    {
        showWatched();
        if (noiseBytes > 0 && std::chrono::steady_clock::now() >= nextNoise)
        {
            nextNoise += std::chrono::seconds(3);
            ecu.faults().noiseBeforeRecord = noiseBytes;
        }
        if (ecu.lateEepromWriteAnswers() != lateAnswersShown)
        {
            lateAnswersShown = ecu.lateEepromWriteAnswers();
            std::printf("a held EEPROM write answer left late, after the host sent again (%d EEPROM writes "
                        "taken)\n",
                        ecu.eepromWrites());
            std::fflush(stdout);
        }
        if (lateAsked)
        {
            lateAsked = 0;
            ecu.faults().lateRecordMs = 400;
            ecu.faults().lateRecords = 1;
        }
        if (replugs != replugsSeen && pullAtWrite > 0 && !armed)
        {
            armed = true;
            // Armed: the ECU pulls its cable itself at that write.
            ecu.faults().pullAtWrites = ecu.writesApplied() + pullAtWrite;
            cableAtArm = ecu.connection();
            std::printf("the cable is pulled at write %d\n", ecu.faults().pullAtWrites.load());
            std::fflush(stdout);
        }
        if (replugs != replugsSeen && holdAtWrite >= 0 && !holdArmed)
        {
            holdArmed = true;
            if (holdAtWrite == 0)
                ecu.holdLine();
            else
                ecu.faults().holdLineAtWrites = ecu.writesApplied() + holdAtWrite;
            std::printf("the cable comes out at write %d, the port kept\n",
                        ecu.faults().holdLineAtWrites.load());
            std::fflush(stdout);
        }
        if (holdArmed && ecu.lineHeld())
        {
            replugsSeen = replugs;
            holdArmed = false;
            std::printf("cable out after %d write(s), the port kept; RAM bytes not burnt: %u\n",
                        ecu.writesApplied(), static_cast<unsigned>(ecu.unburntBytes()));
            std::fflush(stdout);
            ::sleep(static_cast<unsigned>(outSeconds));
            std::printf("the host's driver holds %u byte(s) for the line\n",
                        static_cast<unsigned>(ecu.heldBytes()));
            const bool another = replugsSeen % 2 == 0;
            opsShown = ecu.memoryOps().size();
            if (another)
                ecu.resumeLineWithAnotherEcu("v1.1_u777001");
            else
                ecu.resumeLine();
            std::printf("the cable is back on %s (%s)\n", ecu.slavePath().c_str(),
                        another ? "another ECU" : "the same ECU");
            std::fflush(stdout);
            framesAtPlug = ecu.triggerFrameTypes().size();
            framesShown = false;
            bytesShown = false;
        }
        const bool pulledItself = armed && ecu.connection() != cableAtArm;
        if (replugs != replugsSeen && holdAtWrite < 0 && (pullAtWrite == 0 || pulledItself))
        {
            replugsSeen = replugs;
            armed = false;
            if (!pulledItself)
                ecu.pullCable();
            std::printf("pulled after %d write(s); RAM bytes not burnt: %u\n", ecu.writesApplied(),
                        static_cast<unsigned>(ecu.unburntBytes()));
            const std::vector<unsigned char> old = ecu.receivedOn(ecu.connection() - 1);
            std::printf("last bytes on the old line:");
            for (size_t i = old.size() > 16 ? old.size() - 16 : 0; i < old.size(); ++i)
                std::printf(" %02x", old[i]);
            std::printf("\n");
            // The old line's name may be handed to another terminal meanwhile: the link names none.
            if (!link.empty())
                ::unlink(link.c_str());
            ::sleep(static_cast<unsigned>(outSeconds));
            const bool another = replugsSeen % 2 == 0;
            opsShown = ecu.memoryOps().size();
            if (!(another
                      ? (pullAtWrite > 0 ? ecu.plugAnotherEcu("v1.1_u777001") : ecu.plugCable("v1.1_u777001"))
                      : ecu.plugCable(SimK7Ecu::SerialText)))
                std::fprintf(stderr, "quordesk_sim_ecu: no pseudo-terminal could be opened\n");
            pointLink();
            std::printf("%s (%s)\n", ecu.slavePath().c_str(), another ? "another ECU" : "the same ECU");
            std::fflush(stdout);
            framesAtPlug = ecu.triggerFrameTypes().size();
            framesShown = false;
            bytesShown = false;
        }
        if (!bytesShown)
        {
            const std::vector<unsigned char> first = ecu.receivedOn(ecu.connection());
            if (first.size() >= 16)
            {
                std::printf("first bytes on the new line:");
                for (size_t i = 0; i < 16; ++i)
                    std::printf(" %02x", first[i]);
                std::printf("\n");
                std::fflush(stdout);
                bytesShown = true;
            }
        }
        if (!framesShown)
        {
            const std::vector<int> types = ecu.triggerFrameTypes();
            if (types.size() >= framesAtPlug + 12)
            {
                std::printf("first frame types on the new line:");
                for (size_t i = framesAtPlug; i < framesAtPlug + 12; ++i)
                    std::printf(" %d", types[i]);
                std::printf("\n");
                std::fflush(stdout);
                framesShown = true;
            }
        }
        if (replugsSeen > 0 || (swapAtWake && silenceSeen > 0))
        {
            static const char* const kinds[] = {"write", "burn", "store", "load"};
            const std::vector<SimK7Ecu::MemoryOp> ops = ecu.memoryOps();
            for (; opsShown < ops.size(); ++opsShown)
                std::printf("on line %u (%s): %s (EEPROM control %d), RAM bytes not burnt: %u\n",
                            ops[opsShown].connection, units[unit], kinds[ops[opsShown].kind],
                            ops[opsShown].code, static_cast<unsigned>(ops[opsShown].unburnt));
            for (; loggerStartsShown < ecu.triggerLogStarts(); ++loggerStartsShown)
                std::printf("on line %u (%s): trigger logger switched on (40 03 f7)\n", ecu.connection(),
                            units[unit]);
            std::fflush(stdout);
        }
        if (silenceToggles != silenceSeen)
        {
            silenceSeen = silenceToggles;
            const bool silent = silenceSeen % 2 == 1;
            if (!silent && swapAtWake)
            {
                unit = 1 - unit;
                ecu.swapEcuBehindTheLine(units[unit]);
                // From here on what it prints is what this unit takes.
                opsShown = ecu.memoryOps().size();
                loggerStartsShown = ecu.triggerLogStarts();
                std::printf("another ECU behind the line, the port kept open: %s\n", units[unit]);
                std::fflush(stdout);
            }
            ecu.faults().silent = silent;
        }
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Twenty seconds from idle to 6000 rpm and back; the throttle and the pressure lead the speed.
        const double load = 0.5 - 0.5 * std::cos(t * 2 * M_PI / 20);
        word(14, static_cast<int>(850 + 5150 * load));
        word(4, static_cast<int>((30 + 70 * load) * 4));
        ecu.setRealtimeByte(8, static_cast<int>(255 * load));
        // VE and lambda as the sample log has them: stoichiometric target, the sensor a little off it.
        const double kpa = 30 + 70 * load;
        ecu.setRealtimeByte(20, static_cast<int>(35 + 0.3 * kpa));
        ecu.setRealtimeByte(40, 56);
        ecu.setRealtimeByte(10, static_cast<int>((1 + 0.03 * std::sin(t * 2 * M_PI / 1.7)) * 470 - 306));
        // Near the top of the cycle the ECU sets a boost target of 100 kPa (in 4 kPa steps) and drives the
        // valve at about half duty; below that it sets none and the valve rests open.
        const bool boosting = load > 0.8;
        ecu.setRealtimeByte(48, boosting ? 25 : 0);
        ecu.setRealtimeByte(49, boosting ? static_cast<int>(255 * (0.55 - 0.1 * load)) : 0);
        if (!countsPath.empty())
            writeCounts(countsPath, ecu);
        if (!dumpPath.empty())
            writeDump(dumpPath, ecu, pageCount);
        ::usleep(50000);
    }
    if (!link.empty())
        ::unlink(link.c_str());
    // The ECU's line thread feeds the bootloader: it ends before the bootloader goes.
    ecu.stop();
    return 0;
}
