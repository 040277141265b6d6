// Request frames of the trigger-frame link built from page numbers (SRAM page reads and writes, the
// EEPROM page, burn) over the memory-layout descriptor, and the queued request with its deadline.
#pragma once

#include "comm/packets/TriggerFrame.h"

#include <string>
#include <vector>

class VEZADescriptor;

using TriggerFrameList = std::vector<TriggerFrameExPtr>;

class TriggerFrameFactory
{
public:
    /// Program page id of the EEPROM page, read at EEPROM address 12 and written at 192 + offset.
    static constexpr int EEPROM_PAGE = 30;
    static constexpr int EEPROM_PAGE_READ_ADDRESS = 12;
    static constexpr int EEPROM_PAGE_WRITE_BASE = 192;

    /// The descriptor is not owned and must outlive the factory.
    explicit TriggerFrameFactory(const VEZADescriptor* descriptor) : m_descriptor(descriptor) {}

    /// 0xFF00 | the page's ECU page id; 0 when the id is unknown or above 255.
    int createSramAddress(int page) const;
    /// Null when the page has no SRAM address.
    TriggerFrameExPtr createReadPageTF(int page) const;
    /// Null when the page has no SRAM address; offsets from 256 go to the page's second half.
    TriggerFrameExPtr createWriteTF(int page, int offset, unsigned int value) const;
    static TriggerFrameExPtr createReadEEPROM(int address);
    /// Null when `offset` is above 63 or the byte would lie beyond the 4096-byte EEPROM.
    static TriggerFrameExPtr createWriteEEPROM(int base, unsigned int offset, unsigned char value);
    static TriggerFrameList createBurn();
    TriggerFrameList createReadPage(int page) const;
    /// Every memory page in declaration order, each by the read of createReadPage (page 30 from the EEPROM
    /// block its writes go to, the others at their SRAM page address), then the EEPROM read of page 30
    /// when the description declares EEPROM pages.
    TriggerFrameList createReadAllPage() const;
    /// The program page ids whose answers createReadAllPage() brings, in the same order: one list
    /// source, so that answers cannot be attributed to the wrong page.
    std::vector<int> readAllPageIds() const;
    TriggerFrameList createWrite(int page, int offset, unsigned int value) const;

private:
    const VEZADescriptor* m_descriptor;
};

/// One queued request: the frame with its time-out (0: 1000 ms), the sends still allowed after a
/// time-out, and the deadline on the queue's clock once sent.
struct TriggerFrameRequest
{
    TriggerFrameRequest() = default;
    explicit TriggerFrameRequest(const TriggerFrameExPtr& frame) : frame(frame) {}
    TriggerFrameRequest(const TriggerFrameExPtr& frame, unsigned int timeout, unsigned int tryCount)
        : frame(frame), timeout(timeout), tryCount(tryCount)
    {
    }

    TriggerFrameExPtr frame;
    unsigned int timeout = 0;
    unsigned int tryCount = 0;
    long timestamp = 0;
    /// Part of an operation its owner takes back when the link goes (QuorCommand::dropOnLinkLoss).
    bool dropOnLinkLoss = false;
    /// A burn a window gave (BurnCommand, no operation's): when the link goes before the ECU confirmed it,
    /// it is told lost and never sent again, to this ECU or another.
    bool windowBurn = false;
    /// A command a window gave that is kept for nobody (a lock's Send, a test tool; not the release of a
    /// lock): when the link goes before the ECU answered it, it is told not sent and never sent again, so
    /// that it does not take effect, unannounced, whenever the ECU comes back.
    bool endsWithTheLink = false;
    /// The serial number of the ECU it was given for and the command's name (QuorCommand::unit, givenBy);
    /// empty: the link's own, for whichever ECU answers.
    std::string unit;
    std::string givenBy;
    /// Its operation has told the user why it ended (a recording switched off after its link went): found
    /// given for another ECU than the one that answers, it is dropped without telling it again.
    bool endToldAlready = false;
    /// Kept while another ECU answers than the one it was given for, and sent once that ECU is on the line
    /// again (a recording's switch-off: the ECU's logger runs on through a pulled cable until it comes).
    bool waitsForItsUnit = false;
};
