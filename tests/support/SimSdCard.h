// A simulated SD card of the ECU: logs of block records (type 1) and of trigger frames (type 2) laid out
// as the ECU writes them (index sectors with inode versions 1 to 3, a data area from sector 256, the stop
// sector's size byte), readable sector by sector, as 514-byte blocks with their CRC-16/XMODEM, or as a
// raw image file. Written from the card's layout with its own CRC and framing, not the program's.
// The card is shared between a test and the simulated ECU's thread (which reads it and erases it on a
// request), so every member takes the card's lock; logs() hands out a copy.
#pragma once

#include "tests/support/SimK7Ecu.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class SimSdCard
{
public:
    using Bytes = std::vector<uint8_t>;

    /// One record the card holds, as the generator wrote it.
    struct Record
    {
        unsigned rpm = 0;
        unsigned map = 0;
        uint8_t flags = 0;
    };

    struct Log
    {
        unsigned start = 0;
        unsigned end = 0;
        int dataType = 1;
        int fwWord = -1;
        int serial = -1;
        /// Type 1: the record bytes; type 2: the bodies of the realtime frames (without CRC).
        std::vector<Bytes> records;
        /// Type 2: the GPS frame bodies.
        std::vector<Bytes> gpsFrames;
    };

    explicit SimSdCard(int inodeVersion = 3, unsigned headerVersion = 10196);

    /// A log of `sectors` sectors of `recordSize`-byte records, the sequence byte counting from
    /// `firstSequence`; returns its index in logs().
    size_t addBlockLog(unsigned sectors, int recordSize = 69, uint8_t firstSequence = 0, int fwWord = -1,
                       int serial = -1);
    /// A trigger-frame log: identity records (compile time, serial, options, signature), EEPROM records,
    /// then realtime frames with a GPS frame every fifth one, packed into whole sectors.
    size_t addTriggerLog(unsigned realtimeFrames, int fwWord = 1248, int serial = 12345);
    /// Places raw sector bytes, for faults and edge cases.
    void setSector(unsigned sector, const Bytes& bytes);
    void eraseSector(unsigned sector);
    /// Byte 510 of the stop sector (the data size); written by the last log added.
    void setDataSizeByte(uint8_t size);
    /// Empties the card (an erase).
    void clear();
    /// An erase that leaves `sector` as it was, in one step (an index sector the erase did not reach).
    void eraseKeeping(unsigned sector);

    /// 512 bytes; an unwritten sector is all 0xFF (0x00 with `zeroFill`).
    Bytes sector(unsigned sector) const;
    /// The sector with its CRC-16/XMODEM, high byte first.
    Bytes block(unsigned sector) const;
    static uint16_t crcXmodem(const uint8_t* data, size_t length);
    unsigned stopIndex() const;
    std::vector<Log> logs() const;
    /// The card's sectors 0 .. stopIndex + `tail` as one image.
    Bytes image(unsigned tail = 16) const;
    bool writeImage(const std::string& path, unsigned tail = 16) const;

    /// The EEPROM image the trigger logs carry, and their identity texts.
    static Bytes eepromImage();
    static const char* compileTime() { return "Dec 19 2026 07:00:00"; }
    static const char* serialText() { return "v7.1_u054321"; }
    static const char* signature() { return "Quor k7 v1.1.96 test"; }

    std::atomic<bool> m_zeroFill{false};

private:
    void writeIndex();
    unsigned nextFree() const;

    Bytes sectorLocked(unsigned sector) const;
    unsigned stopIndexLocked() const;
    void setSectorLocked(unsigned sector, const Bytes& bytes);
    void setDataSizeByteLocked(uint8_t size);

    mutable std::mutex m_cardLock;
    int m_inodeVersion;
    unsigned m_headerVersion;
    std::map<unsigned, Bytes> m_sectors;
    std::vector<Log> m_logs;
};

/// The ECU's Man-mode card commands on a simulated card: "mss" (status '0', '1' or 'u'), "mse", "msd",
/// "msc", "msg" + six hex digits (one 514-byte block), "msG" + six hex digits (60 blocks), with faults.
class SimSdCardMenu : public SimMenuCommands
{
public:
    explicit SimSdCardMenu(SimSdCard& card) : m_card(card) {}

    /// Takes the text of a menu command that begins with "ms"; false while it is still incomplete. A
    /// complete command's answer is appended to `out`.
    bool command(const std::string& text, std::vector<uint8_t>& out) override;

    std::atomic<bool> logging{false};
    // Faults.
    std::atomic<int> busyPolls{0};         ///< the next N status requests answer 'u'
    std::atomic<bool> startFails{false};   ///< "mse" leaves logging off
    std::atomic<bool> keepSector0{false};  ///< an erase leaves the index sector
    std::atomic<int> badCrcs{0};           ///< the next N blocks carry a wrong CRC
    std::atomic<int> zeroBlocks{0};        ///< the next N blocks answer as 514 zero bytes
    std::atomic<bool> silent{false};       ///< nothing is answered
    std::atomic<bool> silentBlocks{false}; ///< sector requests are not answered; the status still is

    // What happened.
    std::vector<std::string> commands() const;
    size_t count(const std::string& prefix) const;

private:
    void block(unsigned sector, std::vector<uint8_t>& out);

    SimSdCard& m_card;
    mutable std::mutex m_lock;
    std::vector<std::string> m_commands;
};

/// The cable goes over to another ECU, with a card of its own, at the first command that begins with `at`:
/// after the first card's answer (`answered`), or with it lost. Without a serial text it never goes.
class CableMovesAtACommand : public SimMenuCommands
{
public:
    CableMovesAtACommand(SimK7Ecu& ecu, SimMenuCommands& first, SimMenuCommands& second, std::string serial,
                         std::string at, bool answered)
        : m_ecu(ecu), m_first(first), m_second(second), m_serial(std::move(serial)), m_at(std::move(at)),
          m_answered(answered)
    {
    }
    // On the ECU's thread, under its lock: the serial text changes there.
    bool command(const std::string& text, std::vector<uint8_t>& out) override
    {
        const size_t before = out.size();
        const bool complete = (m_moved ? m_second : m_first).command(text, out);
        if (complete && !m_moved && !m_serial.empty() && text.compare(0, m_at.size(), m_at) == 0)
        {
            m_moved = true;
            m_ecu.setSerialText(m_serial);
            if (!m_answered)
                out.resize(before);
        }
        return complete;
    }

private:
    SimK7Ecu& m_ecu;
    SimMenuCommands& m_first;
    SimMenuCommands& m_second;
    std::string m_serial;
    std::string m_at;
    bool m_answered;
    bool m_moved = false;
};
