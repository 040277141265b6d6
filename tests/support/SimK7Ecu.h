// A simulated k7 ECU for the device link's tests, written from the link's protocol descriptions: the
// detection banners, mode switches, the communication lock, identity rows, the page size and CRC
// table, page reads, writes and burns, realtime records, baud-rate changes, and switchable faults. In
// trigger-frame mode it serves the same ECU in frames: its details, realtime records, the page table, the
// pages at their SRAM page addresses (ECU page ids in addPage order), reads at a plain SRAM address, writes,
// burns and the stored tables, the EEPROM, baud-rate changes, the test tools and the SD card's commands and
// blocks; a frame it does not know gets the unknown-command error. It runs in-process (receive/tick),
// behind a pseudo-terminal or behind a loopback TCP listener; there its output leaves at the line rate a
// real serial line carries (see setPaced).
#pragma once

#include "tests/support/PtyNumberHold.h"
#include "tests/support/SimEepromAnswer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimBootloader;
class SimSdCard;

/// Menu commands the ECU's menu hands on (the SD card's "ms" commands): the text so far of a command;
/// false while it is incomplete, else its answer appended to `out`.
class SimMenuCommands
{
public:
    virtual ~SimMenuCommands() = default;
    virtual bool command(const std::string& text, std::vector<uint8_t>& out) = 0;
};

class SimK7Ecu
{
public:
    enum Mode
    {
        MEGATUNE,
        MAN,
        BOOT,
        TRIGGER_FRAME
    };

    struct Page
    {
        unsigned char readCommand;
        unsigned char writeCommand;
        std::vector<unsigned char> ram;
        std::vector<unsigned char> flash;
    };

    /// Switchable faults; safe to change while the ECU runs.
    struct Faults
    {
        std::atomic<int> badRealtimeCrc{0};  ///< the next N realtime records carry a wrong CRC
        std::atomic<int> badPageCrc{0};      ///< the next N page answers carry a wrong CRC
        std::atomic<bool> splitReads{false}; ///< answers trickle out a few bytes at a time
        std::atomic<int> dropBytes{0};       ///< the next N answers lose one byte each
        std::atomic<bool> noise{false};      ///< random bytes on the line every few milliseconds
        /// The next realtime record goes on the line behind this many random bytes, as a burst a line picks
        /// up between two answers (0: none).
        std::atomic<int> noiseBeforeRecord{0};
        std::atomic<bool> silent{false}; ///< nothing is answered
        /// The next N requests for an ECU detail (serial number, signature, ...) in trigger-frame mode go
        /// unanswered, a request the host sends again counted again: as an ECU found at a line it does not
        /// hear well.
        std::atomic<int> unansweredDetails{0};
        std::atomic<int> lateMs{0}; ///< every answer waits this long
        /// The next realtime record stops after this many of its bytes (-1: none)...
        std::atomic<int> stallAfter{-1};
        /// ...for this many milliseconds; 0 freezes the output there (see `frozen`).
        std::atomic<int> stallMs{0};
        /// The next N realtime records each leave `lateRecordMs` after their request came, the records
        /// behind them on the line waiting as well (an ECU busy for a moment, or a host that reads late).
        std::atomic<int> lateRecords{0};
        std::atomic<int> lateRecordMs{0};
        /// The next answer of the SD card's menu that is longer than this many bytes (a sector's, not a
        /// status character) stops after them (-1: none), for `stallMs` as above (0 freezes the output).
        std::atomic<int> cardStallAfter{-1};
        std::atomic<bool> frozen{false}; ///< nothing leaves while set; the test clears it to go on
        /// Once this many page writes are applied in all, the ECU sets `frozen` itself, on its own
        /// thread, so that no answer leaves after that write however late the test looks (-1: none).
        std::atomic<int> freezeAtWrites{-1};
        /// The ECU's processor stands still, as the process of an ECU stopped with SIGSTOP does: nothing is
        /// read off the line, handled or sent while set. What the host sends meanwhile waits in the line and
        /// is handled in order once it is cleared; an answer that was leaving goes on where it stopped.
        std::atomic<bool> paused{false};
        /// Once this many page writes are applied in all, the ECU sets `paused` itself, on its own thread,
        /// right after that write, before its answer leaves (-1: none).
        std::atomic<int> pauseAtWrites{-1};
        /// Once this many trigger-frame page reads are answered in all (pageReads), the ECU sets `paused`
        /// itself right after that answer is made, before it leaves (-1: none).
        std::atomic<int> pauseAtPageReads{-1};
        /// The same for the MegaTune side's page reads: the page answer is made, then the ECU stands still
        /// before it leaves (-1: none).
        std::atomic<int> pauseAtMenuPageReads{-1};
        /// Once this many page reads are answered in all (pageReads, either protocol), the cable is pulled
        /// right there, on the ECU's own thread, as that answer is made (-1: none).
        std::atomic<int> pullAtPageReads{-1};
        /// A pause the ECU set itself (pauseAtWrites, pauseAtPageReads) ends by itself after this many
        /// milliseconds of its own clock (0: when the test clears `paused`).
        std::atomic<int> pauseMs{0};
        /// Once this many page writes are applied in all, every byte the host sends is lost (-1: none).
        std::atomic<int> deafAfterWrites{-1};
        /// Once this many page writes are applied in all, the cable is pulled right there, on the ECU's own
        /// thread: that write is in the RAM, its answer and everything the host sends after it are lost
        /// (-1: none). plugCable() puts a new line in as after any pull.
        std::atomic<int> pullAtWrites{-1};
        /// Once this many page writes are applied in all, the answer to the last one goes on the line and
        /// then the cable is pulled, as by a hand just after the ECU answered (-1: none).
        std::atomic<int> pullCableAfterWrites{-1};
        /// Once this many burns are carried out in all, the cable is pulled right there, on the ECU's own
        /// thread: the RAM is burnt into the flash, and whatever would have told the host so (the EEPROM
        /// poll's answer, the next answer on the MegaTune side) is lost with everything after it (-1: none).
        std::atomic<int> pullAtBurns{-1};
        /// Once this many page writes are applied in all, the cable comes out between the adapter and the
        /// ECU while the port stays open: that write is in the RAM, its answer is lost, and the ECU reads and
        /// answers nothing until resumeLine(). What the host sends meanwhile is held by its driver, as an
        /// adapter whose flow control stops its output with the cable out holds it, and reaches the ECU
        /// when the cable is back, unless the host dropped its unsent output before (-1: none).
        std::atomic<int> holdLineAtWrites{-1};
        /// Writes to this byte (page index in addPage order, offset) and the `dropWriteBytes` - 1 after it
        /// are acknowledged by the line but not applied, `dropWrites` times in all (-1: always).
        std::atomic<int> dropWritePage{-1};
        std::atomic<int> dropWriteOffset{-1};
        std::atomic<int> dropWriteBytes{1};
        std::atomic<int> dropWrites{0};
        /// The configuration dump stops after this many of its lines and the menu falls silent (-1: none).
        std::atomic<int> dumpStallAfter{-1};
        /// The menu takes the dump commands ("mcd", "mct") and answers nothing, as a firmware without
        /// them; everything else answers as before.
        std::atomic<bool> refuseDump{false};
        /// After the bootloader's "E" the firmware does not start: the ECU answers nothing any more.
        std::atomic<bool> silentAfterLeavingBoot{false};
        /// The next request to enter the menu from the MegaTune side ("Man") is taken and never answered: the
        /// ECU stays where it was and falls silent there (`silent` is set), as one that hangs on the way into
        /// its menu. Once.
        std::atomic<bool> silentAtMenuEntry{false};
        /// In trigger-frame mode the trigger logger's switch-on is answered with an error frame and the
        /// logger stays off, as a firmware built without it: realtime requests are answered as before.
        std::atomic<bool> refuseTriggerLog{false};
        /// A byte left on the line (the tail of an earlier answer) that reaches the host just before
        /// each serial number answer (-1: none).
        std::atomic<int> strayBeforeSerial{-1};
        /// The next N serial number answers ("mci") leave `lateSerialMs` after the command came, as from a
        /// menu busy for a moment; what the menu answers after them waits behind them.
        std::atomic<int> lateSerials{0};
        std::atomic<int> lateSerialMs{0};
        /// The menu's switch into trigger-frame mode ("Mat") is ignored: the ECU stays where it is.
        std::atomic<bool> refuseTriggerFrameMode{false};
        /// The next N EEPROM write answers confirm a length one too many (the chunk is not applied).
        std::atomic<int> badEepromWriteAnswers{0};
        /// The answer to the Nth EEPROM write from now (1 the next) is held back, once, until the host sends
        /// again, and leaves before the ECU takes what came then: an ECU busy past the host's patience
        /// answers late, whatever the host's load (0: none). The write itself is applied at once; the ECU
        /// takes the host's new bytes once the program has read the late answer off the line.
        std::atomic<int> holdEepromWriteAnswer{0};
        /// Once this many EEPROM write frames are applied in all, the ECU answers that one and then falls
        /// silent
        /// (`silent` is set), as an ECU that hangs midway through an EEPROM upload (-1: none).
        std::atomic<int> silentAfterEepromWrites{-1};
        /// Once this many EEPROM write frames are applied in all, the cable is pulled right there, on the
        /// ECU's own thread: that write is in the EEPROM, its answer and everything after it are lost (-1:
        /// none).
        std::atomic<int> pullAtEepromWrites{-1};
        /// Once this many EEPROM read requests have come in all (eepromReads), the cable is pulled right
        /// there, on the ECU's own thread, before that one is answered (-1: none).
        std::atomic<int> pullAtEepromReads{-1};
        /// Once this many lines of the configuration dumps have gone on the line in all, the cable is pulled
        /// as soon as the program has read them, as by a hand part-way through the dump; 0 pulls it as the
        /// first dump command comes, unanswered (-1: none).
        std::atomic<int> pullAtDumpLines{-1};
        /// EEPROM read requests go unanswered while set.
        std::atomic<bool> silentEepromReads{false};
        /// The next N EEPROM read requests go unanswered, a request the host sends again counted again.
        std::atomic<int> unansweredEepromReads{0};
        /// What the menu's link check "mxc" gets (LinkCheckAnswer).
        std::atomic<int> linkCheckAnswer{0};
    };

    /// Answers of the menu's link check.
    enum LinkCheckAnswer
    {
        LINK_CHECK_BANNER = 0, ///< "Yes, menu and comm worx"
        LINK_CHECK_OTHER = 1,  ///< another text of the same length
        LINK_CHECK_SILENT = 2  ///< nothing
    };

    /// The two stored configurations of the menu's table commands.
    enum Table
    {
        TABLE_A = 0,
        TABLE_B = 1
    };

    SimK7Ecu();
    ~SimK7Ecu();
    SimK7Ecu(const SimK7Ecu&) = delete;
    SimK7Ecu& operator=(const SimK7Ecu&) = delete;

    // Set-up, before the ECU runs.
    void setMode(Mode mode) { m_mode = mode; }
    void setBaudRate(int rate) { m_baudRate = rate; }
    /// Paces the output on a pty or TCP line at the ECU's line rate: baud / 10 bytes a second (start
    /// bit, eight data bits, stop bit), each byte readable once its stop bit has passed. On by default;
    /// tests that only need speed switch it off.
    void setPaced(bool paced) { m_paced = paced; }
    /// As a real ECU's UART on a serial line: each answer byte leaves in a write of its own when its stop bit
    /// has passed, and the host's bytes are taken one by one as the line brings them at the same rate, so a
    /// write is applied once its last byte is through and the answer to a request behind a burst of writes
    /// waits for the whole burst. Off by default: the ECU then takes at once what the host wrote.
    void setByteTimed(bool timed) { m_byteTimed = timed; }
    /// Runs the ECU's thread ahead of the machine's ordinary work (a real-time class where the process may
    /// use one), as a real ECU has its own processor that no load on the host can take; an answer's last
    /// byte then leaves on time instead of a wake-up later. Off by default; before the ECU starts.
    /// ranOnOwnProcessor is false when the system refused the class (the ECU then runs as an ordinary
    /// thread).
    void setOwnProcessor(bool own) { m_ownProcessor = own; }
    bool ranOnOwnProcessor() const { return m_ranOnOwnProcessor; }
    bool isPaced() const { return m_paced; }
    /// Locks the ECU with the password whose low half is `low` (the lock scheme derives the rest).
    void lock(unsigned low) { m_locked = true, m_passwordLow = low; }
    void setFirmwareVersion(const std::string& version) { m_version = version; }
    /// The 12-character serial text the identity and the lock prompt carry (SerialText by default); its
    /// letter after "_" tells the bootloader kind ('u' universal, 'h' the old one).
    /// Before the line runs, or on its thread under its lock; from another thread while it runs:
    /// swapEcuBehindTheLine.
    void setSerialText(const std::string& serial) { m_serial = serial; }
    void setRealtimeLength(int length) { m_realtimeLength = length; }
    /// Pins a byte of every realtime record from now on (the engine's speed, a sensor); -1 frees it again.
    void setRealtimeByte(size_t offset, int value);
    /// What a realtime rule sees of the ECU: the page RAM (in the order the pages were added) and the
    /// position the idle air controller is locked at from the PC (0: not locked).
    struct RealtimeState
    {
        std::vector<const std::vector<unsigned char>*> ram;
        int iacLock = 0;
    };
    /// A realtime byte that follows the ECU's state: at every record `rule` returns the byte, or -1 to
    /// leave it as it is. Rules are applied in the order of their offsets after the pinned bytes; a rule
    /// is called on the ECU's thread with the ECU's state locked, so it must not call back into the
    /// simulator. An empty rule removes it.
    using RealtimeRule = std::function<int(const RealtimeState& state)>;
    void setRealtimeRule(size_t offset, RealtimeRule rule);
    void setChecks(bool realtimeCrc, bool pageCrc, bool pageTable)
    {
        m_realtimeCrc = realtimeCrc, m_pageCrc = pageCrc, m_pageTable = pageTable;
    }
    void addPage(unsigned char readCommand, unsigned char writeCommand,
                 const std::vector<unsigned char>& bytes);
    /// The page `page` (in the order added) holds `bytes` in its RAM, its flash and both stored tables,
    /// as an ECU tuned before the host came.
    void setPageBytes(size_t page, const std::vector<unsigned char>& bytes);
    void setBurnCommand(unsigned char command) { m_burnCommand = command; }
    /// Sets the stored table of one page (both tables start as the page's bytes of addPage).
    void setStoredTable(Table table, size_t page, const std::vector<unsigned char>& bytes);
    /// Flips the config switch: the ECU runs the chosen table, which it loads into its working pages.
    void setConfigSwitch(Table table);
    /// The bootloader the ECU reboots into (not owned; lineless, see SimBootloader): while the ECU is
    /// in boot mode the line's bytes go to it, and its "E" starts the firmware again. Without one the
    /// ECU's boot mode answers only the probe.
    void setBootloader(SimBootloader* bootloader) { m_bootloader = bootloader; }
    /// The bytes the menu's trigger logger sends after "mde40" (it stops at "mde00").
    void setTriggerLogStream(const std::vector<unsigned char>& bytes);
    /// Whether the wheel keeps turning while the trigger logger runs, as on a running engine: over the pty
    /// the stream goes out again each time the last has left the line, until "mde00". Off, it goes out once
    /// a start and the logger then falls silent.
    void setTriggerWheelTurning(bool turning) { m_wheelTurning = turning; }
    int triggerLogStarts() const { return m_triggerLogStarts; }
    /// The menu's link checks ("mxc") received.
    int linkChecks() const { return m_linkChecks; }
    int triggerLogStops() const { return m_triggerLogStops; }
    /// Whether the trigger logger of the unit on the line runs now.
    bool triggerLogRuns() const { return m_triggerLogOn; }
    /// The SD card whose "ms" commands the menu answers (not owned); without one they go unanswered.
    /// Safe while the ECU runs: the card changes between two commands, as a cable moved to another ECU.
    void setSdCard(SimMenuCommands* card)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sdCard = card;
    }
    /// The card trigger-frame mode's SD-card requests are served from (not owned): the command frame
    /// (type 250: status 1, start 2, stop 3, erase 4) answered by 122, the block read (243) by 115 with
    /// the 514-byte block and the block number. Without one they get the unknown-command error, as from
    /// a firmware without card logging.
    void setTriggerFrameSdCard(SimSdCard* card) { m_tfCard = card; }
    bool triggerFrameCardLogging() const { return m_tfCardLogging; }
    /// How the menu answers the page-loader request (DeviceLink::MenuPageLoaderRequest).
    enum PageLoaderAnswer
    {
        PAGE_LOADER_STARTS, ///< boot mode with boot state DeviceLink::PageLoaderBootState
        PAGE_LOADER_OTHER,  ///< boot mode, the bootloader keeps the boot state it has
        PAGE_LOADER_NONE    ///< the request is ignored: the menu stays and answers nothing
    };
    void setPageLoaderAnswer(PageLoaderAnswer answer) { m_pageLoaderAnswer = answer; }
    /// After the bootloader's "E" that follows written flash pages the ECU runs a newly flashed image: it
    /// reports `version` and its pages (working, flash and both stored tables) start again from `defaults`,
    /// one byte vector per page in addPage order. A visit that wrote nothing (a patch check, a verify)
    /// changes neither; nor does leaving the bootloader without this call.
    void setNewImage(const std::string& version, const std::vector<std::vector<unsigned char>>& defaults);
    /// The Man-mode configuration dump: the menu's "mcd" answers `mcd`, its "mct" answers `mct`, each
    /// line followed by CR LF. Without this call both commands are ignored.
    void setConfigDump(const std::vector<std::string>& mcd, const std::vector<std::string>& mct);
    /// The same dump made from the pages as they are when it is asked for (edits and burns included):
    /// `maker(ram, mct)` gives the lines of "mcd" (false) or "mct" (true) from the page RAM in addPage order.
    /// It runs on the ECU's thread with its state locked and must not call back into the simulator.
    using ConfigDumpMaker = std::function<std::vector<std::string>(
        const std::vector<const std::vector<unsigned char>*>& ram, bool mct)>;
    void setConfigDumpMaker(ConfigDumpMaker maker);
    /// The 4096-byte EEPROM that trigger-frame mode reads (type 245, answered by 117 with the bytes from
    /// block index × 16 in the layout of setEepromAnswer) and writes (type 249: up to 16 bytes, address
    /// high and low, answered by 121 with address high, low and the count).
    void setEeprom(const std::vector<unsigned char>& bytes);
    std::vector<unsigned char> eeprom() const;
    /// The layout of the EEPROM read answers (240 bytes and the byte address by default).
    void setEepromAnswer(SimEepromAnswer layout) { m_eepromAnswer = layout; }
    /// EEPROM writes from byte `eepromFrom` on land in the working bytes of page `page` (addPage order)
    /// too, from its byte 0, as a firmware that keeps its SRAM copy of that stretch in step with the
    /// EEPROM; a page of -1 (the default) keeps its own bytes whatever the EEPROM gets.
    void setPageFollowsEeprom(int page, size_t eepromFrom);
    /// EEPROM write frames applied, and the times the ECU entered trigger-frame mode.
    int eepromWrites() const { return m_eepromWrites; }
    /// EEPROM read requests taken (answered or not).
    int eepromReads() const { return m_eepromReads; }
    /// EEPROM write answers held back (Faults::holdEepromWriteAnswer) that have since left, late.
    int lateEepromWriteAnswers() const { return m_lateEepromWriteAnswers; }
    int triggerFrameEntries() const { return m_triggerFrameEntries; }
    /// The requests to enter the menu from the MegaTune side ("Man") received, answered or not.
    int menuEntryRequests() const { return m_menuEntryRequests; }
    /// How many times the ECU started a newly flashed image.
    int newImageStarts() const { return m_newImageStarts; }

    /// The ECU details trigger-frame mode answers (type 242, answered by 114 with the text and the detail).
    enum TriggerFrameDetail
    {
        TF_DETAIL_COMPILATION_TIME = 2,
        TF_DETAIL_SERIAL_NUMBER = 3,
        TF_DETAIL_SIGNATURE = 4, ///< 24 characters ending in ", " and the version, then the option bytes
        TF_DETAIL_CODE_VERSION = 5
    };

    /// The 12-character serial text the lock prompt carries; its last six digits key "password.txt".
    static constexpr const char* SerialText = "v1.1_u482913";
    static constexpr const char* SerialDigits = "482913";
    /// The four hexadecimal digits that unlock an ECU locked with `low`.
    static std::string unlockAnswer(unsigned low);
    /// The CRC-16/MODBUS of `bytes`.
    static unsigned short crc16(const std::vector<unsigned char>& bytes, size_t count);

    // In-process use: bytes in, bytes out.
    std::vector<unsigned char> receive(const unsigned char* data, size_t length);
    /// Time passing without input (resolves a lone "S", makes noise).
    std::vector<unsigned char> tick();

    /// Puts one pulse-train packet (VEZA type 128: 0x0A, sequence, 128, length, the 4-byte records of a
    /// 24-bit time stamp and the level flags, CRC-16/MODBUS low byte first) on the line unasked, as the
    /// ECU's pulse-train output streams them.
    void streamPulseTrain(unsigned char sequence, const std::vector<unsigned char>& records);

    // Transports.
    bool startPty();
    const std::string& slavePath() const { return m_slavePath; }
    bool startTcp();
    unsigned short tcpPort() const { return m_tcpPort; }
    /// Closes the line as a pulled cable does; the ECU itself keeps its state.
    void pullCable();
    /// Opens a new line (a new pty path or the same TCP port) after a pulled cable.
    bool plugCable();
    /// The same with another ECU behind the new line: it tells `serial` as its serial text from then on. Its
    /// trigger logger is its own: off, or running on as that unit's was left when its cable went.
    bool plugCable(const std::string& serial);
    void stop();
    /// Takes the cable out with the port kept now, as Faults::holdLineAtWrites does at a write.
    void holdLine();
    /// Whether the cable is out with the port kept (Faults::holdLineAtWrites).
    bool lineHeld() const { return m_lineHeld; }
    /// The host's bytes its driver holds for the line while the cable is out, unsent.
    size_t heldBytes() const;
    /// Puts the cable back on the port it was pulled from: a new connection, on which the ECU first reads
    /// the bytes the host's driver held, then the rest as it comes.
    void resumeLine();
    /// The same with another ECU behind the cable (see plugAnotherEcu).
    void resumeLineWithAnotherEcu(const std::string& serial);

    // What the ECU holds as a tuner judges it: RAM bytes not burnt into the flash, and the operations that
    // changed that, by the connection they came on.
    /// One write, burn, store or load the ECU carried out.
    struct MemoryOp
    {
        enum Kind
        {
            WRITE, ///< a page write into the RAM
            BURN,  ///< the RAM burnt into the flash
            STORE, ///< the RAM stored as table A or B (the EEPROM control's 5 and 6 in trigger-frame mode)
            LOAD   ///< table A or B loaded into the RAM
        } kind;
        /// The EEPROM control's operation code in trigger-frame mode (4 burn, 5 and 6 store, 1 and 2 load), 0
        /// for a write and for the MegaTune side's commands.
        int code;
        /// The line it came on: 0 before the first pull, one more for each pull.
        unsigned connection;
        /// RAM bytes that differ from the flash once it was carried out.
        size_t unburnt;
    };
    std::vector<MemoryOp> memoryOps() const;
    /// RAM bytes that differ from the flash, over every page.
    size_t unburntBytes() const;
    /// The line the ECU is on now: 0 before the first pull, one more for each pull.
    unsigned connection() const { return m_cable; }
    /// The table stores (the EEPROM control's 5 and 6 in trigger-frame mode, "mcS0" and "mcS1") also burn
    /// the RAM into the flash, as a k7 does. On by default; off, the stores fill the stored tables only.
    void setStoresBurn(bool burn) { m_storesBurn = burn; }
    /// Plugs another ECU of the same firmware behind a new line, with the serial text `serial`, which holds
    /// in its RAM what this one's flash holds: nothing of it is unburnt, and no write made for the ECU before
    /// it is in it.
    bool plugAnotherEcu(const std::string& serial);
    /// Another ECU of the same firmware takes the line at once, the port and its line kept open (an adapter
    /// left plugged in while its cable goes to another car's ECU): it tells `serial`, its RAM holds what the
    /// flash holds, and it answers whatever comes from now on. With holdLine() before it and resumeLine()
    /// after, the change has a pause of silence between the two ECUs.
    void swapEcuBehindTheLine(const std::string& serial);
    /// The page writes ("w") and burns ("B") the unit whose serial text is `serial` carried out, in arrival
    /// order, on either link.
    std::vector<std::string> writesOf(const std::string& serial) const;

    Faults& faults() { return m_faults; }

    // Observation.
    Mode mode() const { return m_mode; }
    int baudRate() const { return m_baudRate; }
    bool isLocked() const { return m_locked; }
    std::vector<unsigned char> pageRam(size_t page) const;
    std::vector<unsigned char> pageFlash(size_t page) const;
    int realtimeServed() const { return m_realtimeServed; }
    /// Bytes read from the line and bytes put on it (pty or TCP).
    long bytesReceived() const { return m_bytesReceived; }
    /// The bytes that came in on the line `connection` (0 before the first pull, one more for each), in the
    /// order they came and byte for byte as the host put them on that line, whether the ECU took them or
    /// not (a line at another rate, a silent ECU, bytes after a pull): the first ReceivedKept of each.
    std::vector<unsigned char> receivedOn(unsigned connection) const;
    static constexpr size_t ReceivedKept = 1 << 20;
    long bytesSent() const { return m_bytesSent; }
    /// The frame ends (0x7E) that came in on the line and that went out on it: in trigger-frame mode one
    /// for each frame, counted on the wire whatever the ECU made of the frame.
    long frameEndsReceived() const { return m_frameEndsReceived; }
    long frameEndsSent() const { return m_frameEndsSent; }
    /// The longest delay, in ms, between a byte's time on the line and its writing, or by which the
    /// serving thread's wait for input overran (the ECU's thread starved by a loaded machine): how long
    /// the ECU itself fell silent.
    int maxLateMs() const { return m_maxLateMs; }
    int writesApplied() const { return m_writesApplied; }
    /// Page reads answered in MegaTune mode (the answer is queued for the line when this counts it).
    int pageReads() const { return m_pageReads; }
    /// Writes that arrived but were dropped by the fault.
    int writesDropped() const { return m_writesDropped; }
    std::vector<unsigned char> storedTable(Table table, size_t page) const;
    Table configSwitch() const { return m_switch; }
    /// The menu's table commands in arrival order: "S0", "S1", "L0", "L1".
    std::vector<std::string> tableCommands() const;
    /// The menu's output test commands in arrival order, without "md": "h92" (output code), "n01"
    /// (ignition output).
    std::vector<std::string> outputTests() const;
    /// Every visit to the menu that ended with "bye", as the menu understood it: "Man", its commands,
    /// "bye" ("Manmde02bye", "ManmcS0bye").
    std::vector<std::string> menuVisits() const;
    /// The lock commands taken, in order: "mdiXX" (idle air controller), "mdaXX" (ignition advance) in
    /// the menu, and "XYYZZ" for the tachometer output's raw command (its two bytes in hex).
    std::vector<std::string> lockCommands() const;
    /// The same, of the ECU whose serial text is `serial` only (another unit plugged in keeps its own).
    std::vector<std::string> lockCommandsOf(const std::string& serial) const;
    /// The type of every trigger frame the ECU whose serial text is `serial` took, in arrival order.
    std::vector<int> triggerFrameTypesOf(const std::string& serial) const;
    int iacLock() const { return m_iacLock; }
    int burns() const { return m_burns; }
    /// The bytes taken for no command, in arrival order: each AIM dash record passed on (channel, 0xA3,
    /// value high, value low, sum) as one group of five, any other stray byte as a group of one.
    std::vector<std::vector<unsigned char>> rawTaken() const;
    /// The type of every trigger frame taken with a good CRC, in arrival order (the ECU details request 242,
    /// realtime 160, SRAM write 251, EEPROM write 249...).
    std::vector<int> triggerFrameTypes() const;
    /// Realtime requests seen so far when the last write arrived (-1 before any write).
    int realtimeBeforeLastWrite() const { return m_realtimeBeforeLastWrite; }
    /// The port's line rate on the program's side (pty only; 0 when unknown).
    int lineRate() const;

private:
    void process(unsigned char byte, std::vector<unsigned char>& out);
    void processMegatune(unsigned char byte, std::vector<unsigned char>& out);
    void processMan(unsigned char byte, std::vector<unsigned char>& out);
    void processBoot(unsigned char byte, std::vector<unsigned char>& out);
    void processTriggerFrame(unsigned char byte, std::vector<unsigned char>& out);
    /// One received trigger frame, unescaped and with a good CRC, without the CRC (m_lock held).
    void triggerFrameRequest(const std::vector<unsigned char>& body, std::vector<unsigned char>& out);
    /// Copies EEPROM bytes just written into the page that follows the EEPROM, if any (m_lock held).
    void followEepromWrite(size_t address, size_t count);
    /// The SD-card requests of trigger-frame mode; false for a frame that is none (m_lock held).
    bool triggerFrameSdRequest(const std::vector<unsigned char>& body, std::vector<unsigned char>& out);
    /// The configuration dump of the maker over the pages as they are now (m_lock held).
    std::vector<std::string> pageDump(bool mct) const;
    /// The firmware starts after the bootloader (m_lock held).
    void leaveBootloader();
    /// Notes an operation the ECU carried out, with what is unburnt after it (m_lock held).
    void noteMemoryOp(MemoryOp::Kind kind, int code);
    /// Pulls the cable when the burn just carried out is the one Faults::pullAtBurns names (lock held).
    void pullAtBurn();
    /// Sets Faults::paused from the ECU's own thread, to end after Faults::pauseMs.
    void pauseItself();
    /// Counts a page write applied; freezes or pulls the cable where the faults say so (m_lock held).
    void countWriteApplied();
    /// A write to this byte of page `index` is acknowledged and not applied (Faults::dropWritePage).
    bool dropsWrite(size_t index, size_t offset) const;
    /// What pullCable does, from the ECU's own thread (m_lock held).
    void pullCableLocked();
    size_t unburntBytesLocked() const;
    void dump(const std::vector<std::string>& lines, std::vector<unsigned char>& out);
    void banner(std::vector<unsigned char>& out) const;
    /// One realtime record's data bytes, without a CRC (m_lock held).
    std::vector<unsigned char> realtimeRecord();
    void realtime(std::vector<unsigned char>& out);
    /// The page table: each page's CRC (low byte first), then each page's size, then its type.
    std::vector<unsigned char> pageTableBody() const;
    void pageTable(std::vector<unsigned char>& out);
    /// An error frame of trigger-frame mode with its 16-bit code (family low, detail high).
    static void errorFrame(std::vector<unsigned char>& out, unsigned code);
    /// The ECU detail's text as trigger-frame mode answers it; empty for a detail it does not know.
    std::string ecuDetail(int detail) const;
    void options(std::vector<unsigned char>& out) const;
    static void append(std::vector<unsigned char>& out, const std::string& text);
    static void frame(std::vector<unsigned char>& out, const std::vector<unsigned char>& body);
    void run();
    /// Whether the program's side of `fd` runs at the simulated rate (true when unknown).
    bool lineMatches(int fd) const;
    static int rateOfLine(int fd);
    static void tellDriverFlushes(int master);
    using Clock = std::chrono::steady_clock;
    /// One byte waiting for the line.
    struct Outgoing
    {
        unsigned char byte;
        Clock::time_point notBefore; ///< its transmission starts no earlier
        int gapMs;                   ///< the line stays idle this long after the byte before it
        bool freeze;                 ///< the output freezes before this byte (see Faults::frozen)
    };
    void send(std::vector<unsigned char> bytes);
    /// Bytes that reached the ECU from the line, answered (or handed to the bootloader) as they came.
    void take(int fd, const unsigned char* data, size_t length);
    /// The line's bytes in boot mode, when a bootloader is set.
    void serveBootloader(int fd, const unsigned char* data, size_t length);
    /// Puts the bytes whose time has come on the line; returns when the next one is due.
    Clock::time_point flush(int fd);
    /// Puts every queued byte on the line at its pace before returning.
    void drain(int fd);
    /// Waits, boundedly, until the port's far end has read what was sent: a pty's hang-up drops what it holds
    /// unread, as an adapter pulled out drops what its driver holds.
    void awaitReadByPort();

    mutable std::mutex m_lock;
    std::atomic<Mode> m_mode{MEGATUNE};
    std::atomic<int> m_baudRate{9600};
    std::atomic<bool> m_locked{false};
    unsigned m_passwordLow = 0;
    std::string m_version = "1.1.90";
    std::string m_serial = SerialText;
    int m_realtimeLength = 75;
    bool m_realtimeCrc = true;
    std::map<size_t, unsigned char> m_realtimeFixed;
    std::map<size_t, RealtimeRule> m_realtimeRules;
    std::vector<std::string> m_lockCommands;
    std::map<std::string, std::vector<std::string>> m_lockCommandsByUnit;
    /// See writesOf (m_lock held).
    std::map<std::string, std::vector<std::string>> m_writesByUnit;
    std::map<std::string, std::vector<int>> m_triggerFrameTypesByUnit;
    /// Keeps the lock command `text` as taken (m_lock held).
    void noteLockCommand(const std::string& text)
    {
        m_lockCommands.push_back(text);
        m_lockCommandsByUnit[m_serial].push_back(text);
    }
    std::atomic<int> m_iacLock{0};
    bool m_pageCrc = true;
    bool m_pageTable = true;
    std::vector<Page> m_pages;
    /// Stored tables A and B, one byte vector per page.
    std::vector<std::vector<unsigned char>> m_stored[2];
    std::atomic<Table> m_switch{TABLE_A};
    std::vector<std::string> m_tableCommands;
    std::vector<std::string> m_outputTests;
    std::string m_menuVisit;
    std::mutex m_triggerLogLock;
    std::vector<unsigned char> m_triggerLogStream;
    std::atomic<int> m_triggerLogStarts{0};
    std::atomic<int> m_linkChecks{0};
    std::atomic<int> m_triggerLogStops{0};
    std::atomic<bool> m_wheelTurning{false};
    /// A start the logger has had and no stop after it.
    std::atomic<bool> m_triggerLogOn{false};
    /// The loggers of the units unplugged, by serial text, as each was left (m_lock held).
    std::map<std::string, bool> m_triggerLogOnOfUnit;
    std::vector<std::string> m_menuVisits;
    std::atomic<int> m_writesDropped{0};
    unsigned char m_burnCommand = 'B';
    std::string m_pending;
    std::vector<unsigned char> m_rawRecord;
    std::vector<std::vector<unsigned char>> m_rawTaken;
    std::vector<int> m_triggerFrameTypes;
    std::vector<unsigned char> m_command;
    bool m_awaitPassword = false;
    std::string m_password;
    std::atomic<int> m_realtimeServed{0};
    std::atomic<int> m_writesApplied{0};
    std::atomic<int> m_pageReads{0};
    /// When the pause the ECU set itself ends (Faults::pauseMs); ECU thread only.
    std::chrono::steady_clock::time_point m_pauseEnds{};
    std::atomic<int> m_burns{0};
    std::atomic<int> m_realtimeBeforeLastWrite{-1};
    std::atomic<int> m_pendingRate{0};
    unsigned m_counter = 0;
    unsigned m_noiseSeed = 12345;
    Faults m_faults;
    SimMenuCommands* m_sdCard = nullptr;
    SimSdCard* m_tfCard = nullptr;
    std::atomic<bool> m_tfCardLogging{false};
    SimBootloader* m_bootloader = nullptr;
    std::atomic<int> m_pageLoaderAnswer{PAGE_LOADER_STARTS};
    bool m_hasNewImage = false;
    std::string m_newVersion;
    std::vector<std::vector<unsigned char>> m_newDefaults;
    std::atomic<int> m_newImageStarts{0};
    std::vector<unsigned char> m_eeprom = std::vector<unsigned char>(4096, 0xFF);
    std::atomic<int> m_eepromWrites{0};
    std::atomic<int> m_eepromReads{0};
    /// Dump lines put on the line so far, and a pull due once they are read (Faults::pullAtDumpLines).
    int m_dumpLines = 0;
    std::atomic<bool> m_pullAfterSend{false};
    std::vector<unsigned char> m_heldEepromWriteAnswer;
    std::atomic<int> m_lateEepromWriteAnswers{0};
    int m_eepromFollowingPage = -1;
    size_t m_eepromFollowedFrom = 0;
    std::atomic<SimEepromAnswer> m_eepromAnswer{SimEepromAnswer::LONG_BYTE_ADDRESS};
    std::atomic<int> m_triggerFrameEntries{0};
    std::atomic<int> m_menuEntryRequests{0};
    std::vector<MemoryOp> m_memoryOps;
    std::atomic<bool> m_storesBurn{true};
    /// The bootloader's written pages when it was last left.
    size_t m_pagesWrittenAtLeave = 0;
    bool m_hasDump = false;
    std::vector<std::string> m_dumpMcd;
    std::vector<std::string> m_dumpMct;
    ConfigDumpMaker m_dumpMaker;
    // Where the next realtime record stalls, as an index into the answer receive() builds (-1: none).
    long m_stallAt = -1;
    int m_stallMs = 0;
    long m_lateAt = -1;
    int m_lateMs = 0;

    // The line, owned by the ECU's thread: bytes not yet sent, and when the line is free again.
    std::atomic<bool> m_paced{true};
    std::atomic<bool> m_byteTimed{false};
    // The host's bytes on their way over the line (byte-timed only), each with the time its stop bit is in.
    std::deque<std::pair<unsigned char, Clock::time_point>> m_in;
    Clock::time_point m_inFree;
    std::deque<Outgoing> m_out;
    // Packets the test sent unasked (under m_lock), put on the line by the ECU's thread.
    std::vector<std::vector<unsigned char>> m_unasked;
    Clock::time_point m_lineFree;
    // Counts pulled cables: bytes queued for a line that went away are dropped, never sent on the next.
    std::atomic<unsigned> m_cable{0};
    unsigned m_cableSeen = 0;
    std::atomic<long> m_bytesReceived{0};
    // What each line brought, by its connection (under m_lock).
    std::map<unsigned, std::vector<unsigned char>> m_received;
    std::atomic<long> m_bytesSent{0};
    std::atomic<long> m_frameEndsReceived{0};
    std::atomic<long> m_frameEndsSent{0};
    std::atomic<int> m_maxLateMs{0};

    int m_master = -1;
    int m_listener = -1;
    int m_peer = -1;
    // Ends of a pulled cable, closed by the serving thread once it no longer holds them.
    std::vector<int> m_retired;
    // The numbers of the lines pulled, taken until the ECU stops (under m_lock).
    PtyNumberHold m_pulledNumbers;
    // The cable out with the port kept, and what the host's driver holds for the line meanwhile: the bytes
    // it sent since, less what it dropped (under m_lock).
    std::atomic<bool> m_lineHeld{false};
    std::vector<unsigned char> m_held;
    bool m_heldDue = false;
    std::string m_slavePath;
    unsigned short m_tcpPort = 0;
    bool m_tcp = false;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    bool m_ownProcessor = false;
    std::atomic<bool> m_ranOnOwnProcessor{false};
};
