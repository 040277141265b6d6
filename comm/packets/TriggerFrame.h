// Trigger frames, the ECU's second link protocol: TriggerFrameEx (one frame: body with the type last,
// its escaped wire form with CRC-16/MODBUS and the closing 0x7E) and TriggerFrame (a decoded trigger-log
// frame of 16-bit timer values), with the names of the type and error codes.
#pragma once

#include "common/Containers.h"

#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

// One value per element; trigger frames keep one byte value per element.
using IntArray = wxArrayInt;

// Tooth and event times in milliseconds by frame type (1: the teeth).
WX_DECLARE_HASH_MAP(int, DoubleArray, wxIntegerHash, wxIntegerEqual, Int2DoubleArrayHash);

class TriggerFrameEx
{
public:
    // Type codes of requests; an answer carries the request's type minus 128.
    enum Type
    {
        READ_REALTIME_RESPONSE = 32,
        EEPROM_CONTROL_RESPONSE = 111,
        READ_ECU_DETAILS_RESPONSE = 114,
        SDCARD_GETBLOCK_RESPONSE = 115,
        SRAM_READ_RESPONSE = 116,
        EEPROM_READ_RESPONSE = 117,
        GET_PAGE_LEN_CRC_RESPONSE = 120,
        EEPROM_WRITE_RESPONSE = 121,
        SDCARD_RESPONSE = 122,
        SRAM_WRITE_RESPONSE = 123,
        CHANGE_BAUDRATE_RESPONSE = 124,
        TRIGGERFRAME_ERROR_TYPE = 127,
        READ_REALTIME_REQUEST = 160,
        EXIT_TRIGGERFRAME_MODE = 177,
        EEPROM_CONTROL_REQUEST = 239,
        SIMPLE_MSG_STUFFED_TYPE_COMMAND = 240,
        READ_FLASH_STUFFED_TYPE_COMMAND = 241,
        READ_ECU_DETAILS_REQUEST = 242,
        READ_SDCARD_STUFFED_TYPE_COMMAND = 243,
        SRAM_READ_REQUEST = 244,
        EEPROM_READ_REQUEST = 245,
        GO_BOOTLOADER_STUFFED_TYPE_COMMAND = 246,
        TEST_TOOLS_STUFFED_TYPE_COMMAND = 247,
        GET_PAGE_LEN_CRC_STUFFED_TYPE_COMMAND = 248,
        EEPROM_WRITE_REQUEST = 249,
        SD_CMD_STUFFED_TYPE_COMMAND = 250,
        SRAM_WRITE_REQUEST = 251,
        CHANGE_BAUDRATE_REQUEST = 252
    };

    // The type of an empty frame, which no valid frame has.
    static constexpr int EMPTY_FRAME_TYPE = 258;

    TriggerFrameEx();
    // An unescaped received frame; `stripCrc` drops its last two elements when it has more than one.
    TriggerFrameEx(const IntArray& received, bool stripCrc);
    TriggerFrameEx(int type, const unsigned char* payload, unsigned int length);
    TriggerFrameEx(int type, int address);
    TriggerFrameEx(int type, int address, const unsigned char* payload, unsigned int length);
    TriggerFrameEx(int type, int subtype, int address, const unsigned char* payload, unsigned int length);
    TriggerFrameEx(const TriggerFrameEx& other) = default;
    TriggerFrameEx& operator=(const TriggerFrameEx& other) = default;
    virtual ~TriggerFrameEx() = default;

    // Rebuilds the body: payload, the address (when 0 or more) in the width of `type`, the subtype (when
    // 0 or more), then the type.
    void create(int type, int subtype, int address, const unsigned char* payload, unsigned int length);
    void create(int type, int address, const unsigned char* payload, unsigned int length);
    void setData(const IntArray& body);

    const IntArray& getData() const { return m_body; }
    // The last body value; EMPTY_FRAME_TYPE for an empty body.
    int getType() const;
    bool isOK() const { return m_isOK; }
    // The wire form: escaped body, escaped CRC low and high byte, 0x7E. Built whenever the body changes,
    // so a frame shared between threads is only ever read.
    const IntArray& getEscapedData() const { return m_escaped; }
    // Up to `max` body bytes in a new array; null when the frame is not OK or empty.
    std::unique_ptr<unsigned char[]> getAsByteArray(unsigned int max) const;
    // Copies up to `max` body bytes and returns their number; 0 when not OK or empty.
    unsigned int getAsByteArray(unsigned char* destination, unsigned int max) const;

    // Every body byte as "%02x ".
    wxString toString() const;
    // "EMPTY TRIGGERFRAME", the error text of an error frame, or the type name.
    wxString getInfoString() const;
    // The type name, then " | " and the error name when the body has more than one byte.
    wxString getErrorInfoString() const;
    // An error frame of the SD-card family (3).
    bool isSDCardErrorType() const;
    // The 16-bit error code of an error frame: the two bytes before the type, high first (one byte when
    // the body has two); 0 for a body of one byte or none.
    int getErrorCode() const;

private:
    void rebuildWireForm();

    IntArray m_body;
    bool m_isOK = false;
    IntArray m_escaped;
};

using TriggerFrameExPtr = std::shared_ptr<const TriggerFrameEx>;

// One decoded trigger-log frame: its 16-bit timer values, plus the event time and data of its type.
class TriggerFrame : public IntArray
{
public:
    // Results of addFrame besides the frame type.
    enum Result
    {
        UNSUPPORTED_TYPE = 257,
        TOO_SHORT = 258,
        CRC_MISMATCH = 259,
        EMPTY = 260
    };

    TriggerFrame() = default;

    // Decodes one unescaped received frame with its two CRC bytes; returns the type or a Result.
    int addFrame(const IntArray& received);
    bool checkCRC() const { return m_crcReceived == m_crcCalculated; }
    // The last timer value, 0 when there is none.
    int getLastPRTrigger() const;
    // Appends the frame's times in milliseconds (4 µs ticks). `offset` carries the 16-bit timer
    // overflows and `last` the largest tick count across frames; both are 64-bit so that a capture of
    // any length cannot overflow them.
    void convertFrame2Time(Int2DoubleArrayHash& times, int64_t& offset, int64_t& last) const;

    static wxString getTypeAsString(int type);
    static wxString getErrorSubTypeAsString(int code);
    // The error name of `code` for an error frame (type 127), else an empty text.
    static wxString getSubTypeAsString(int type, int code);

    // Appends one byte to an integer list, escaping 0x7D and 0x7E.
    template <class List> static void escape(int byte, List& out)
    {
        const int value = byte & 0xFF;
        if (value == 0x7D || value == 0x7E)
        {
            out.push_back(0x7D);
            out.push_back(value ^ 0x20);
        }
        else
        {
            out.push_back(value);
        }
    }

    uint16_t m_eventTime = 0;
    uint16_t m_data = 0;
    uint8_t m_type = 0;
    uint16_t m_crcReceived = 0;
    uint16_t m_crcCalculated = 0;
};
