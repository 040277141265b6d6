#include "comm/packets/Recognizers.h"

#include "common/QuietWxLog.h"

#include <map>

namespace {
const char* const kSerialPattern = "(\\w{1}\\d{1}.\\d{1}_\\w{1}\\d{6})";
constexpr int kMaxVersionDigits = 3;

wxString latin1(unsigned char byte)
{
    return wxString(wxUniChar(static_cast<unsigned int>(byte)));
}

wxString latin1(const unsigned char* bytes, size_t count)
{
    return wxString(reinterpret_cast<const char*>(bytes), wxConvISO8859_1, count);
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

/// Compiles in the advanced syntax; a pattern that does not compile is reported as such, not through
/// the framework's log (which may open a window). The link's worker compiles and matches too: there the
/// scope keeps nothing behind (QuietWxLog).
bool compile(wxRegEx& re, const wxString& pattern)
{
    QuietWxLog quiet;
    return !pattern.empty() && re.Compile(pattern, wxRE_ADVANCED) && re.IsValid();
}

/// The first group of the last match, or the whole match when the pattern has no group.
wxString firstGroup(const wxRegEx& re, const wxString& text)
{
    QuietWxLog quiet;
    return re.GetMatch(text, re.GetMatchCount() > 1 ? 1 : 0);
}
} // namespace

LengthRecognizer::LengthRecognizer(unsigned int n) : m_length(n), m_count(0), m_buffer(n) {}

bool LengthRecognizer::feed(char b)
{
    if (m_count < m_length)
        m_buffer[m_count++] = static_cast<unsigned char>(b);
    return m_count >= m_length;
}

void LengthRecognizer::reset()
{
    m_count = 0;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
}

TxData* LengthRecognizer::getReceivedData()
{
    return new TxData(m_buffer.data(), m_count);
}

RangeRecognizer::RangeRecognizer(unsigned int min, unsigned int max)
    : m_min(min), m_max(max), m_count(0), m_buffer(max)
{
}

bool RangeRecognizer::feed(char b)
{
    if (m_count < m_max)
        m_buffer[m_count++] = static_cast<unsigned char>(b);
    return m_count >= m_max;
}

void RangeRecognizer::reset()
{
    m_count = 0;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
}

TxData* RangeRecognizer::getReceivedData()
{
    return m_count < m_min ? new TxData() : new TxData(m_buffer.data(), m_count);
}

StringRecognizer::StringRecognizer(const wxString& literal) : m_matched(0)
{
    const wxCharBuffer bytes = literal.mb_str(wxConvISO8859_1);
    m_literal.assign(bytes.data(), bytes.length());
    // For each matched length, the longest proper prefix that is also a suffix: where a broken match
    // continues, so that the byte that broke it can start the next one ("ppwOK" holds "pwOK").
    m_fallback.assign(m_literal.size() + 1, 0);
    for (size_t i = 1, k = 0; i < m_literal.size(); ++i)
    {
        while (k > 0 && m_literal[i] != m_literal[k])
            k = m_fallback[k];
        if (m_literal[i] == m_literal[k])
            ++k;
        m_fallback[i + 1] = k;
    }
}

bool StringRecognizer::feed(char b)
{
    if (m_literal.empty())
        return false;
    while (m_matched > 0 && m_literal[m_matched] != b)
        m_matched = m_fallback[m_matched];
    if (m_literal[m_matched] == b)
        ++m_matched;
    if (m_matched == m_literal.size())
    {
        m_matched = 0;
        return true;
    }
    return false;
}

void StringRecognizer::reset()
{
    m_matched = 0;
}

FirmwareVersionRecognizer::FirmwareVersionRecognizer()
{
    reset();
}

void FirmwareVersionRecognizer::reset()
{
    m_version.clear();
    m_state = 0;
    m_digits = 0;
}

bool FirmwareVersionRecognizer::feed(char b)
{
    const unsigned char c = static_cast<unsigned char>(b);
    auto restart = [this]() {
        m_version.clear();
        m_state = 0;
        m_digits = 0;
    };
    switch (m_state)
    {
    case 0:
        if (isDigit(c))
        {
            m_version = latin1(c);
            m_digits = 1;
            m_state = 1;
        }
        return false;
    case 1:
        if (c == '.')
        {
            m_version += '.';
            m_digits = 0;
            m_state = 2;
        }
        else if (isDigit(c))
        {
            // A longer run keeps its last digits: the version's first number ends at the point.
            m_version += latin1(c);
            if (++m_digits > kMaxVersionDigits)
            {
                m_version.Remove(0, 1);
                m_digits = kMaxVersionDigits;
            }
        }
        else
        {
            restart();
        }
        return false;
    case 2:
    case 3:
        if (isDigit(c) && m_digits < kMaxVersionDigits)
        {
            m_version += latin1(c);
            ++m_digits;
            m_state = 3;
        }
        else if (c == '.' && m_state == 3)
        {
            m_version += '.';
            m_digits = 0;
            m_state = 4;
        }
        else
        {
            restart();
        }
        return false;
    case 4:
        if (isDigit(c))
        {
            m_version += latin1(c);
            m_state = 5;
        }
        else
        {
            restart();
        }
        return false;
    case 5:
        if (isDigit(c))
            m_version += latin1(c);
        m_state = 6;
        return true;
    default:
        return true;
    }
}

TxData* FirmwareVersionRecognizer::getReceivedData()
{
    return new TxData(m_version);
}

SerialRecognizer::SerialRecognizer(unsigned int n) : m_length(n), m_count(0), m_buffer(n)
{
    compile(m_pattern, kSerialPattern);
}

bool SerialRecognizer::feed(char b)
{
    if (m_count < m_length)
    {
        m_buffer[m_count++] = static_cast<unsigned char>(b);
        const wxString text = latin1(m_buffer.data(), m_count);
        if (m_pattern.IsValid() && m_pattern.Matches(text))
            m_serial = firstGroup(m_pattern, text);
    }
    return m_count >= m_length;
}

void SerialRecognizer::reset()
{
    m_count = 0;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
}

TxData* SerialRecognizer::getReceivedData()
{
    return new TxData(m_serial);
}

RegExRecognizer::RegExRecognizer(const wxString& pattern) : m_patternText(pattern)
{
    compile(m_pattern, pattern);
}

bool RegExRecognizer::feed(char b)
{
    m_incoming += latin1(static_cast<unsigned char>(b));
    if (m_incoming.length() > MAX_INCOMING)
        m_incoming.Remove(0, m_incoming.length() - MAX_INCOMING / 2);
    if (!m_pattern.IsValid() || !m_pattern.Matches(m_incoming))
        return false;
    m_matched = firstGroup(m_pattern, m_incoming);
    return true;
}

void RegExRecognizer::reset()
{
    m_incoming.clear();
    m_matched.clear();
}

TxData* RegExRecognizer::getReceivedData()
{
    return new TxData(m_matched);
}

RegExpRecognizerFsm::RegExpRecognizerFsm(const wxString& pattern) : m_position(0)
{
    std::map<wxString, std::shared_ptr<wxRegEx>> compiled;
    size_t from = 0;
    while (m_positions.size() < MAX_POSITIONS)
    {
        const size_t open = pattern.find('(', from);
        if (open == wxString::npos)
            break;
        const size_t close = pattern.find(')', open);
        if (close == wxString::npos)
            break;
        from = close + 1;
        wxString group = pattern.substr(open, close - open + 1);
        unsigned long count = 1;
        const size_t brace = group.find('{');
        if (brace != wxString::npos)
        {
            const size_t end = group.find('}', brace);
            if (end == wxString::npos || !group.substr(brace + 1, end - brace - 1).ToULong(&count))
                continue;
            group = group.substr(0, brace) + group.substr(end + 1);
        }
        std::shared_ptr<wxRegEx>& re = compiled[group];
        if (!re)
        {
            re = std::make_shared<wxRegEx>();
            compile(*re, group);
        }
        for (unsigned long i = 0; i < count && m_positions.size() < MAX_POSITIONS; ++i)
            m_positions.push_back(re);
    }
}

bool RegExpRecognizerFsm::feed(char b)
{
    if (m_positions.empty() || m_position >= m_positions.size())
        return false;
    const wxString character = latin1(static_cast<unsigned char>(b));
    m_received += character;
    const wxRegEx& re = *m_positions[m_position];
    if (re.IsValid() && re.Matches(character))
        return ++m_position == m_positions.size();
    m_position = 0;
    m_received.clear();
    return false;
}

void RegExpRecognizerFsm::reset()
{
    m_position = 0;
    m_received.clear();
}

TxData* RegExpRecognizerFsm::getReceivedData()
{
    return new TxData(m_received);
}

bool AIMRecognizer::feed(char b)
{
    return m_fsm.feed(static_cast<unsigned char>(b)) == FSMAIM::RECORD_OK;
}

void AIMRecognizer::reset()
{
    m_fsm.reset();
}

bool TriggerFrameRecognizer::feed(char b)
{
    // The error frame with which the ECU refuses a command is no answer.
    return m_receiver.parse(static_cast<unsigned char>(b)) &&
           m_receiver.getType() != TriggerFrameEx::TRIGGERFRAME_ERROR_TYPE;
}

ResponseRecognizer::ResponseRecognizer(int id, TxData* command, IRecognizer* answer, int limit)
    : m_id(id), m_limit(limit), m_idleCounter(0), m_answer(answer), m_command(command)
{
}

ResponseRecognizer::~ResponseRecognizer()
{
    delete m_answer;
    delete m_command;
}

bool ResponseRecognizer::feed(char b)
{
    return m_answer && m_answer->feed(b);
}

void ResponseRecognizer::reset()
{
    if (m_answer)
        m_answer->reset();
    m_idleCounter = 0;
}

TxData* ResponseRecognizer::getReceivedData()
{
    return m_answer ? m_answer->getReceivedData() : nullptr;
}
