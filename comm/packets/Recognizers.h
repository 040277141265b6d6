// Response recognizers: how a device client decides, byte by byte, that an answer is complete (a
// length, a literal, a version, a serial number, a regular expression, an AIM record), and the
// command/answer pairs that clients run as tables of steps.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <wx/regex.h>
#include <wx/string.h>

#include "comm/packets/AIMPackets.h"
#include "comm/packets/TriggerFrameReceiver.h"
#include "common/TxData.h"

class IRecognizer
{
public:
    virtual ~IRecognizer() = default;
    /// Consumes one received byte; true when the answer is complete.
    virtual bool feed(char b) = 0;
    /// Forgets everything received and waits for a new answer.
    virtual void reset() = 0;
    /// The recognised part of the answer as a new buffer owned by the caller; null when there is none.
    virtual TxData* getReceivedData() { return nullptr; }
    /// No recognizer reports a time-out; clients time out on their own.
    virtual bool isTimedout() { return false; }
};

/// Complete after n bytes.
class LengthRecognizer : public IRecognizer
{
public:
    explicit LengthRecognizer(unsigned int n);
    bool feed(char b) override;
    void reset() override;
    TxData* getReceivedData() override;

private:
    unsigned int m_length;
    unsigned int m_count;
    std::vector<unsigned char> m_buffer;
};

/// Complete after max bytes; after a time-out its data is the bytes received when at least min came.
class RangeRecognizer : public IRecognizer
{
public:
    RangeRecognizer(unsigned int min, unsigned int max);
    bool feed(char b) override;
    void reset() override;
    TxData* getReceivedData() override;

private:
    unsigned int m_min;
    unsigned int m_max;
    unsigned int m_count;
    std::vector<unsigned char> m_buffer;
};

/// Complete when the last bytes received spell the literal; overlapping starts are found too.
class StringRecognizer : public IRecognizer
{
public:
    explicit StringRecognizer(const wxString& literal);
    bool feed(char b) override;
    void reset() override;

private:
    std::string m_literal;
    std::vector<size_t> m_fallback;
    size_t m_matched;
};

/// Complete once a dotted version (up to three digits, one to three digits, one or two digits) has
/// gone by, such as 1.2.23 or 12.3.4.
class FirmwareVersionRecognizer : public IRecognizer
{
public:
    FirmwareVersionRecognizer();
    bool feed(char b) override;
    void reset() override;
    TxData* getReceivedData() override;

private:
    wxString m_version;
    int m_state;
    int m_digits;
};

/// Complete after n bytes; its data is the serial number found among them.
class SerialRecognizer : public IRecognizer
{
public:
    explicit SerialRecognizer(unsigned int n);
    bool feed(char b) override;
    void reset() override;
    TxData* getReceivedData() override;

private:
    unsigned int m_length;
    unsigned int m_count;
    std::vector<unsigned char> m_buffer;
    wxString m_serial;
    wxRegEx m_pattern;
};

/// Complete when the pattern matches the text received; its data is the pattern's first group.
class RegExRecognizer : public IRecognizer
{
public:
    /// Text kept for matching: older bytes are dropped, so an answer must match within this many.
    static constexpr size_t MAX_INCOMING = 1024;

    explicit RegExRecognizer(const wxString& pattern);
    bool feed(char b) override;
    void reset() override;
    TxData* getReceivedData() override;

    wxString getRE() const { return m_patternText; }
    wxString getIncomingString() const { return m_incoming; }

private:
    wxRegEx m_pattern;
    wxString m_patternText;
    wxString m_incoming;
    wxString m_matched;
};

/// Complete when one byte after another matched each position of the pattern, one parenthesised group
/// per position, "(x{n})" counting as n positions.
class RegExpRecognizerFsm : public IRecognizer
{
public:
    /// Positions beyond this are not entered.
    static constexpr size_t MAX_POSITIONS = 4096;

    explicit RegExpRecognizerFsm(const wxString& pattern);
    bool feed(char b) override;
    void reset() override;
    TxData* getReceivedData() override;

    size_t getPositionCount() const { return m_positions.size(); }

private:
    std::vector<std::shared_ptr<wxRegEx>> m_positions;
    size_t m_position;
    wxString m_received;
};

/// Complete at each AIM dash record with a good checksum.
class AIMRecognizer : public IRecognizer
{
public:
    bool feed(char b) override;
    void reset() override;

private:
    FSMAIM m_fsm;
};

/// Complete at each trigger frame with a good CRC that is not an error frame (type 127).
class TriggerFrameRecognizer : public IRecognizer
{
public:
    bool feed(char b) override;
    /// Nothing to forget: the receiver starts over at every frame end.
    void reset() override {}

private:
    TriggerFrameFSMCRC m_receiver;
};

/// One step of a client's command/answer table; owns its command and its answer recognizer.
class ResponseRecognizer : public IRecognizer
{
public:
    ResponseRecognizer(int id, TxData* command, IRecognizer* answer, int limit);
    ~ResponseRecognizer() override;
    ResponseRecognizer(const ResponseRecognizer&) = delete;
    ResponseRecognizer& operator=(const ResponseRecognizer&) = delete;

    bool feed(char b) override;
    void reset() override;
    TxData* getReceivedData() override;

    int m_id;
    /// Empty reads after which the client stops waiting for this answer.
    int m_limit;
    int m_idleCounter;
    IRecognizer* m_answer;
    TxData* m_command;
};
