// A simulated k7 bootloader on the device side of a pty: answers the query "S" (new or old form), takes
// page addresses, erases (all pages, or the addressed page behind its guard word), writes pages whose
// checksum it checks against its own computation, reports page checksums and leaves on "E".
// Switches make it refuse a page, fall silent or pull the cable after a number of written pages.
// It runs on its own pty, or inside the line of a SimK7Ecu that has rebooted into its bootloader: the
// ECU then feeds it the line's bytes and carries out the steps it returns.
#pragma once

#include "tests/support/SimPty.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimBootloader
{
public:
    struct Options
    {
        /// Device character after "AVR": '3' k7, '2' Zelta; 'E' answers in the older form ("AVR", 'E',
        /// "FI1").
        char deviceChar = '3';
        char bootStateChar = '5';
        /// 12 bytes after the boot state (the serial number).
        std::string serial = "v1.2_u000123";
        /// What the older form reports as its marker page's checksum.
        uint32_t oldMarkerChecksum = 0;
        unsigned pageSize = 256;
        /// Page checksums start from the page's word address (k7); a display's loader starts from 0.
        bool seedWithWordAddress = true;
        /// How long "e" takes before its acknowledgement.
        int eraseDelayMs = 250;
        /// Guard word that must follow "D" to erase the addressed page.
        std::vector<unsigned char> eraseGuard = {0xE5, 0x7A, 0x3C, 0x96};
        /// Marker-page erases answered 'n' before one succeeds.
        int markerEraseRefusals = 0;
        /// How long the first "S" waits for its answer, as a loader that has just started; the queries
        /// that arrive meanwhile are answered after it, each in turn.
        int firstQueryDelayMs = 0;
        /// How long a page write takes before its acknowledgement.
        int pageWriteDelayMs = 0;
        /// A page whose write is answered with `failAnswer` (and not written).
        int failPage = -1;
        /// Pages outside [firstWritablePage, lastWritablePage] are refused like `failPage` (-1: no
        /// bound on that side), so that a loader confined to its own window can be played.
        int firstWritablePage = -1;
        int lastWritablePage = -1;
        unsigned char failAnswer = 'N';
        /// A page whose write is taken and acknowledged, but whose first byte the flash does not keep:
        /// only a verification finds it.
        int decayPage = -1;
        /// After this many written pages the bootloader answers nothing more.
        int silentAfterPages = -1;
        /// After this many written pages the device side of the pty is closed.
        int disconnectAfterPages = -1;
    };

    /// What the bootloader does for one complete command: wait, answer, maybe pull the cable, maybe
    /// leave for the firmware ("E").
    struct Step
    {
        int delayMs = 0;
        std::vector<unsigned char> answer;
        bool pullCable = false;
        bool left = false;
    };

    /// A bootloader answering on its own pty, with a thread of its own.
    SimBootloader(SimPty& pty, const Options& options);
    /// A bootloader without a line: its owner feeds it bytes and carries out its steps.
    explicit SimBootloader(const Options& options);
    ~SimBootloader();
    SimBootloader(const SimBootloader&) = delete;
    SimBootloader& operator=(const SimBootloader&) = delete;

    /// Puts bytes into flash, as a firmware already there.
    void setPage(unsigned page, const std::vector<unsigned char>& bytes);
    /// The page's flash bytes (erased flash reads 0xFF).
    std::vector<unsigned char> page(unsigned page) const;
    /// The page checksum as the bootloader computes it over its own flash.
    uint32_t checksum(unsigned page) const;
    /// Pages written by "Dkk", in order.
    std::vector<unsigned> writtenPages() const;
    /// Every command in the order received: "S", "A xxxx", "e", "Dkk", "Dll", "DCC", "Dguard", "E".
    std::vector<std::string> commands() const;
    bool hasLeft() const { return m_left; }
    /// Takes bytes from the line (lineless bootloader).
    void feed(const unsigned char* data, size_t length);
    /// The next complete command's step; false when no complete command is waiting.
    bool nextStep(Step& step);
    /// Hands back the bytes no command has used yet (the firmware reads them after "E").
    std::vector<unsigned char> takeUnread();
    /// A silent bootloader takes commands but answers nothing, as one that was reset or unplugged.
    void setSilent(bool silent) { m_silent = silent; }
    /// From the next command that starts with `command` on ("S", "A", "DCC", "Dll", "Dkk", "e"), that
    /// command's own answer included, the bootloader answers nothing, as one that hangs at that step, until
    /// setSilent(false); empty: never.
    void setSilentFrom(const std::string& command);
    /// The boot state the banner reports from now on.
    void setBootState(char state);
    /// From now on each page checksum ("Dll") takes this long before its answer, as a loader summing a page
    /// of slow flash; the other commands are answered at once.
    void setChecksumDelayMs(int ms) { m_checksumDelayMs = ms; }

private:
    void run();
    /// Consumes one complete command from the front of m_pending (m_lock held).
    bool parseOne(Step& step);
    void answer(Step& step, const std::vector<unsigned char>& bytes);
    uint32_t checksumOf(unsigned page, const std::vector<unsigned char>& bytes) const;
    unsigned addressedPage() const;

    SimPty* m_pty = nullptr;
    Options m_options;
    mutable std::mutex m_lock;
    std::map<unsigned, std::vector<unsigned char>> m_flash;
    std::vector<unsigned> m_written;
    std::vector<std::string> m_commands;
    std::vector<unsigned char> m_pending;
    unsigned m_address = 0;
    int m_markerRefusalsLeft;
    bool m_queried = false;
    std::string m_silentFrom;
    std::atomic<bool> m_silent{false};
    std::atomic<int> m_checksumDelayMs{0};
    std::atomic<bool> m_left{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
