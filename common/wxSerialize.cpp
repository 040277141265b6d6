#include "common/wxSerialize.h"

#include "common/Logger.h"

#include <cstring>
#include <vector>

namespace {
const unsigned char TAG_BOOL = 'b';
const unsigned char TAG_UINT8 = 'c';
const unsigned char TAG_UINT16 = 'w';
const unsigned char TAG_UINT32 = 'l';
const unsigned char TAG_UINT64 = 'q';
const unsigned char TAG_INT = 'i';
const unsigned char TAG_INTINT = 'I';
const unsigned char TAG_DOUBLE = 'd';
const unsigned char TAG_STRING = 's';
const unsigned char TAG_ARRSTRING = 'a';
const unsigned char TAG_DATETIME = 't';
const unsigned char TAG_RECORD = 'r';
const unsigned char TAG_ENTER = '<';
const unsigned char TAG_LEAVE = '>';

const size_t DOUBLE_SIZE = 10;
const size_t DATETIME_SIZE = 9;
// Lengths from the stream are trusted only as far as bytes actually arrive: payloads are read
// in pieces of this size, so a forged length costs no more memory than the stream really holds.
const size_t READ_PIECE = 64 * 1024;

void appendUtf16(std::vector<unsigned short>& units, const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        if (c >= 0x10000 && c <= 0x10FFFF)
        {
            c -= 0x10000;
            units.push_back(static_cast<unsigned short>(0xD800 + (c >> 10)));
            units.push_back(static_cast<unsigned short>(0xDC00 + (c & 0x3FF)));
        }
        else if (c > 0x10FFFF)
            units.push_back(0xFFFD);
        else
            units.push_back(static_cast<unsigned short>(c));
    }
}

wxString fromUtf16(const std::vector<unsigned short>& units)
{
    wxString text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        wxUint32 u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
        {
            wxUint32 c = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            text += wxUniChar(c);
            ++i;
        }
        else if (u >= 0xD800 && u <= 0xDFFF)
            text += wxUniChar(0xFFFD);
        else
            text += wxUniChar(u);
    }
    return text;
}

// Doubles travel as their IEEE 754 bits, big-endian, followed by two zero bytes of padding.
void encodeDouble(double value, unsigned char* out)
{
    wxUint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    out[8] = 0;
    out[9] = 0;
}

double decodeDouble(const unsigned char* in)
{
    wxUint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | in[i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

wxSerialize::wxSerialize(wxOutputStream& stream, unsigned int version, const wxString& header, bool)
{
    InitAll();
    m_writeMode = true;
    m_ostream = &stream;
    if (!stream.IsOk())
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_BADOSTREAM);
        return;
    }
    m_opened = true;
    m_errorCode = wxSERIALIZE_ERR_OK;
    SaveString(header);
    SaveUint32(version);
    m_header = header;
    m_version = version;
    m_status.m_header = header;
    m_status.m_version = version;
    if (!stream.IsOk() || m_errorCode != wxSERIALIZE_ERR_OK)
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_HEADER_WRITE);
}

wxSerialize::wxSerialize(wxInputStream& stream, unsigned int version, const wxString& header, bool)
{
    InitAll();
    m_writeMode = false;
    m_istream = &stream;
    if (!stream.IsOk())
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_BADISTREAM);
        return;
    }
    m_opened = true;
    m_errorCode = wxSERIALIZE_ERR_OK;

    wxString found = LoadStringW();
    if (m_errorCode != wxSERIALIZE_ERR_OK || !stream.IsOk())
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_NOHEADER_s1, header);
        return;
    }
    if (!header.IsEmpty() && header != found)
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_WRONGHEADER_s1_s2, header, found);
        return;
    }
    m_header = header;
    m_status.m_header = header;

    unsigned int streamVersion = LoadUint32();
    if (m_errorCode != wxSERIALIZE_ERR_OK || !stream.IsOk())
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_NOVERSION);
        return;
    }
    if (version != 0 && streamVersion > version)
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_BADVERSION_s1_s2, wxString::Format("%u", version),
                 wxString::Format("%u", streamVersion));
        return;
    }
    m_version = streamVersion;
    m_status.m_version = streamVersion;
}

wxSerialize::~wxSerialize() = default;

void wxSerialize::InitAll()
{
    m_errorCode = wxSERIALIZE_ERR_ILL;
    m_errorText.clear();
    m_header.clear();
    m_version = 0;
    m_opened = false;
    m_writeMode = false;
    m_objectLevel = 0;
    m_haveBoundary = false;
    m_boundary = 0;
    m_status = Status();
}

wxString wxSerialize::GetLibVersionString()
{
    return wxString::Format("wxSerialize v%d.%d", GetLibVersionMajor(), GetLibVersionMinor());
}

wxString wxSerialize::GetHeaderName(int tag)
{
    switch (tag)
    {
    case TAG_BOOL:
        return "bool";
    case TAG_UINT8:
        return "8bits uint";
    case TAG_DOUBLE:
        return "double";
    case TAG_UINT32:
        return "32bits uint";
    case TAG_UINT64:
        return "64bits uint";
    case TAG_RECORD:
        return "data record";
    case TAG_STRING:
        return "string";
    case TAG_UINT16:
        return "16bits uint";
    default:
        break;
    }
    if (tag >= 0x30 && tag <= 0x7F)
        return wxString(wxUniChar(static_cast<wxUint32>(tag)));
    return wxString::Format("0x%02X", static_cast<unsigned int>(tag & 0xFF));
}

int wxSerialize::LogError(int code, int kind, const wxString& text1, const wxString& text2)
{
    // Only the first error counts; a serializer that never opened has a code but no text yet.
    if (!m_errorText.IsEmpty() || code == wxSERIALIZE_ERR_OK)
        return m_errorCode;

    wxString message;
    switch (kind)
    {
    case wxSERIALIZE_ERR_STR_BADOSTREAM:
        message = "Bad output stream";
        break;
    case wxSERIALIZE_ERR_STR_BADISTREAM:
        message = "Bad input stream";
        break;
    case wxSERIALIZE_ERR_STR_HEADER_WRITE:
        message = "Cannot write version and/or header information to stream";
        break;
    case wxSERIALIZE_ERR_STR_NOHEADER_s1:
        message = "No valid header found in stream but expected header '" + text1 + "'";
        break;
    case wxSERIALIZE_ERR_STR_WRONGHEADER_s1_s2:
        message = "Wrong header in start of stream, expected header '" + text1 + " and got '" + text2 + "'";
        break;
    case wxSERIALIZE_ERR_STR_NOVERSION:
        message = "No version information found in stream";
        break;
    case wxSERIALIZE_ERR_STR_BADVERSION_s1_s2:
        message = "Bad version in stream: this reader knows versions up to " + text1 +
                  " but the stream has version " + text2;
        break;
    case wxSERIALIZE_ERR_STR_NOWRITE_IN_READ:
        message = "Cannot write while in read mode!";
        break;
    case wxSERIALIZE_ERR_STR_NOREAD_IN_WRITE:
        message = "Cannot read while in write mode!";
        break;
    case wxSERIALIZE_ERR_STR_EOF:
        message = "End of stream error while reading!";
        break;
    case wxSERIALIZE_ERR_STR_WRONGCHUNK_s1_s2:
        message = "Expected chunk item of type '" + text1 + "' but got type '" + text2 + "'";
        break;
    case wxSERIALIZE_ERR_STR_INTSIZE:
        message = "Cannot read back 'int' value because it's of unknown size (need 1, 2, 4 or 8)";
        break;
    case wxSERIALIZE_ERR_STR_UNKNOWNHEADER_s1:
        message = "Unknown '" + text1 + "' header in stream";
        break;
    case wxSERIALIZE_ERR_STR_SYNC_ENTER:
        message = "Sync Error: Illegal LeaveObject() header encountered, expected EnterObject()";
        break;
    case wxSERIALIZE_ERR_STR_SYNC_LEVEL:
        message = "Sync Error: Level dropped below 0, too much LeaveObject() calls ?";
        break;
    case wxSERIALIZE_ERR_STR_BADDATETIME:
        message = "Invalid date and time in stream";
        break;
    default:
        message = text1;
        break;
    }
    m_opened = false;
    m_errorCode = code;
    m_errorText = message;
    Logger::log(2, message);
    return m_errorCode;
}

bool wxSerialize::StreamOk() const
{
    if (m_writeMode)
        return m_ostream && m_ostream->IsOk();
    return m_istream && m_istream->IsOk();
}

bool wxSerialize::Eof() const
{
    if (m_writeMode || !m_istream)
        return false;
    if (m_istream->Eof())
        return true;
    // Memory and other sized streams only flag their end after a failed read; ask where we are.
    wxFileOffset length = m_istream->GetLength();
    wxFileOffset pos = m_istream->TellI();
    return length != wxInvalidOffset && pos != wxInvalidOffset && pos >= length;
}

bool wxSerialize::CanStore()
{
    if (!m_writeMode)
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_NOWRITE_IN_READ);
        return false;
    }
    if (!m_opened)
        return false;
    return m_errorCode == wxSERIALIZE_ERR_OK;
}

bool wxSerialize::CanLoad()
{
    if (m_writeMode)
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_NOREAD_IN_WRITE);
        return false;
    }
    if (!m_opened)
        return false;
    // A pending object marker is data not yet consumed, so the stream is not finished for us.
    if (!m_haveBoundary && Eof())
    {
        LogError(wxSERIALIZE_ERR_EOF, wxSERIALIZE_ERR_STR_EOF);
        return false;
    }
    return m_errorCode == wxSERIALIZE_ERR_OK;
}

// ---- untagged payloads: writing

void wxSerialize::WriteBytes(const void* buffer, size_t count)
{
    if (CanStore() && count > 0)
        m_ostream->Write(buffer, count);
}

void wxSerialize::SaveUint8(unsigned char value)
{
    WriteBytes(&value, 1);
}

void wxSerialize::SaveUint16(unsigned short value)
{
    unsigned char b[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    WriteBytes(b, 2);
}

void wxSerialize::SaveUint32(unsigned int value)
{
    unsigned char b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    WriteBytes(b, 4);
}

void wxSerialize::SaveUint64(unsigned long long value)
{
    unsigned char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(value >> (56 - 8 * i));
    WriteBytes(b, 8);
}

void wxSerialize::SaveString(const wxString& value)
{
    if (!CanStore())
        return;
    std::vector<unsigned short> units;
    appendUtf16(units, value);
    SaveUint32(static_cast<unsigned int>(units.size()));
    std::vector<unsigned char> bytes(units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i)
    {
        bytes[2 * i] = static_cast<unsigned char>(units[i] >> 8);
        bytes[2 * i + 1] = static_cast<unsigned char>(units[i]);
    }
    WriteBytes(bytes.data(), bytes.size());
}

// ---- untagged payloads: reading

bool wxSerialize::ReadBytes(void* buffer, size_t count)
{
    if (!CanLoad())
        return false;
    if (count == 0)
        return true;
    m_istream->Read(buffer, count);
    if (m_istream->LastRead() != count)
    {
        // A failing device is not the end of the data; the caller names what could not be read.
        if (m_istream->GetLastError() != wxSTREAM_READ_ERROR)
            LogError(wxSERIALIZE_ERR_EOF, wxSERIALIZE_ERR_STR_EOF);
        return false;
    }
    return true;
}

bool wxSerialize::CheckRemaining(unsigned long long bytes)
{
    wxFileOffset length = m_istream->GetLength();
    wxFileOffset pos = m_istream->TellI();
    if (length == wxInvalidOffset || pos == wxInvalidOffset || length < pos)
        return true;
    if (bytes > static_cast<unsigned long long>(length - pos))
    {
        LogError(wxSERIALIZE_ERR_EOF, wxSERIALIZE_ERR_STR_EOF);
        return false;
    }
    return true;
}

void wxSerialize::SkipBytes(unsigned long long count)
{
    if (!CheckRemaining(count))
        return;
    char scratch[4096];
    while (count > 0 && m_errorCode == wxSERIALIZE_ERR_OK)
    {
        size_t piece = count < sizeof scratch ? static_cast<size_t>(count) : sizeof scratch;
        if (!ReadBytes(scratch, piece))
            return;
        count -= piece;
    }
}

unsigned char wxSerialize::LoadUint8()
{
    unsigned char b = 0;
    return ReadBytes(&b, 1) ? b : 0;
}

unsigned short wxSerialize::LoadUint16()
{
    unsigned char b[2];
    if (!ReadBytes(b, 2))
        return 0;
    return static_cast<unsigned short>((b[0] << 8) | b[1]);
}

unsigned int wxSerialize::LoadUint32()
{
    unsigned char b[4];
    if (!ReadBytes(b, 4))
        return 0;
    return (static_cast<unsigned int>(b[0]) << 24) | (static_cast<unsigned int>(b[1]) << 16) |
           (static_cast<unsigned int>(b[2]) << 8) | b[3];
}

unsigned long long wxSerialize::LoadUint64()
{
    unsigned char b[8];
    if (!ReadBytes(b, 8))
        return 0;
    unsigned long long v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    return v;
}

wxString wxSerialize::LoadStringW()
{
    unsigned int count = LoadUint32();
    if (m_errorCode != wxSERIALIZE_ERR_OK || !CheckRemaining(2ULL * count))
        return wxEmptyString;
    std::vector<unsigned short> units;
    std::vector<unsigned char> piece;
    size_t left = count;
    while (left > 0)
    {
        size_t n = left < READ_PIECE ? left : READ_PIECE;
        piece.resize(2 * n);
        if (!ReadBytes(piece.data(), piece.size()))
            return wxEmptyString;
        for (size_t i = 0; i < n; ++i)
            units.push_back(static_cast<unsigned short>((piece[2 * i] << 8) | piece[2 * i + 1]));
        left -= n;
    }
    return fromUtf16(units);
}

wxArrayString wxSerialize::LoadArrayString()
{
    wxArrayString result;
    unsigned int count = LoadUint32();
    // Every string needs at least its 4-byte length.
    if (m_errorCode != wxSERIALIZE_ERR_OK || !CheckRemaining(4ULL * count))
        return result;
    for (unsigned int i = 0; i < count && m_errorCode == wxSERIALIZE_ERR_OK; ++i)
    {
        wxString s = LoadStringW();
        if (m_errorCode == wxSERIALIZE_ERR_OK)
            result.Add(s);
    }
    return result;
}

bool wxSerialize::LoadBool()
{
    return LoadUint8() != 0;
}

int wxSerialize::LoadSizedInt(unsigned char size)
{
    switch (size)
    {
    case 1:
        return LoadUint8();
    case 2:
        return LoadUint16();
    case 4:
        return static_cast<int>(LoadUint32());
    case 8:
        return static_cast<int>(static_cast<unsigned int>(LoadUint64()));
    default:
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_INTSIZE);
        return 0;
    }
}

int wxSerialize::LoadInt()
{
    unsigned char size = LoadUint8();
    if (m_errorCode != wxSERIALIZE_ERR_OK)
        return 0;
    return LoadSizedInt(size);
}

void wxSerialize::LoadIntInt(int& value1, int& value2)
{
    unsigned char size = LoadUint8();
    if (m_errorCode != wxSERIALIZE_ERR_OK)
        return;
    int a = LoadSizedInt(size);
    int b = LoadSizedInt(size);
    if (m_errorCode == wxSERIALIZE_ERR_OK)
    {
        value1 = a;
        value2 = b;
    }
}

wxDateTime wxSerialize::LoadDateTime()
{
    unsigned char b[DATETIME_SIZE];
    if (!ReadBytes(b, DATETIME_SIZE))
        return wxDateTime();
    int day = b[0];
    int month = b[1];
    int year = (b[2] << 8) | b[3];
    int hour = b[4];
    int minute = b[5];
    int second = b[6];
    int millis = (b[7] << 8) | b[8];
    if (day == 0 && month == 0 && year == 0 && hour == 0 && minute == 0 && second == 0 && millis == 0)
        return wxDateTime();
    // Checked here because the framework asserts on an impossible date instead of failing.
    if (month > 11 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month), year) || hour > 23 ||
        minute > 59 || second > 59 || millis > 999)
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_BADDATETIME);
        return wxDateTime();
    }
    return wxDateTime(
        static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month), year,
        static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
        static_cast<wxDateTime::wxDateTime_t>(second), static_cast<wxDateTime::wxDateTime_t>(millis));
}

double wxSerialize::LoadDouble()
{
    unsigned char b[DOUBLE_SIZE];
    if (!ReadBytes(b, DOUBLE_SIZE))
        return 0;
    return decodeDouble(b);
}

void wxSerialize::Load(wxMemoryBuffer& buffer)
{
    unsigned int length = LoadUint32();
    if (m_errorCode != wxSERIALIZE_ERR_OK || length == 0 || !CheckRemaining(length))
        return;
    wxMemoryBuffer data;
    size_t done = 0;
    while (done < length)
    {
        size_t n = length - done < READ_PIECE ? length - done : READ_PIECE;
        if (!ReadBytes(data.GetAppendBuf(n), n))
            return;
        data.UngetAppendBuf(n);
        done += n;
    }
    if (buffer.GetBufSize() < length)
        buffer.SetBufSize(length + 1024);
    std::memcpy(buffer.GetData(), data.GetData(), length);
    buffer.SetDataLen(length);
}

// ---- records

bool wxSerialize::WriteTag(unsigned char tag)
{
    if (!CanStore())
        return false;
    SaveUint8(tag);
    return true;
}

bool wxSerialize::WriteDone()
{
    return m_errorCode == wxSERIALIZE_ERR_OK && StreamOk();
}

bool wxSerialize::WriteBool(bool value)
{
    if (WriteTag(TAG_BOOL))
        SaveUint8(value ? 1 : 0);
    return WriteDone();
}

bool wxSerialize::WriteUint8(unsigned char value)
{
    if (WriteTag(TAG_UINT8))
        SaveUint8(value);
    return WriteDone();
}

bool wxSerialize::WriteUint16(unsigned short value)
{
    if (WriteTag(TAG_UINT16))
        SaveUint16(value);
    return WriteDone();
}

bool wxSerialize::WriteUint32(unsigned int value)
{
    if (WriteTag(TAG_UINT32))
        SaveUint32(value);
    return WriteDone();
}

bool wxSerialize::WriteUint64(unsigned long long value)
{
    if (WriteTag(TAG_UINT64))
        SaveUint64(value);
    return WriteDone();
}

bool wxSerialize::WriteInt(int value)
{
    if (WriteTag(TAG_INT))
    {
        SaveUint8(4);
        SaveUint32(static_cast<unsigned int>(value));
    }
    return WriteDone();
}

bool wxSerialize::WriteIntInt(int value1, int value2)
{
    if (WriteTag(TAG_INTINT))
    {
        SaveUint8(4);
        SaveUint32(static_cast<unsigned int>(value1));
        SaveUint32(static_cast<unsigned int>(value2));
    }
    return WriteDone();
}

bool wxSerialize::WriteDouble(double value)
{
    if (WriteTag(TAG_DOUBLE))
    {
        unsigned char b[DOUBLE_SIZE];
        encodeDouble(value, b);
        WriteBytes(b, DOUBLE_SIZE);
    }
    return WriteDone();
}

bool wxSerialize::WriteString(const wxString& value)
{
    if (WriteTag(TAG_STRING))
        SaveString(value);
    return WriteDone();
}

bool wxSerialize::WriteArrayString(const wxArrayString& value)
{
    if (WriteTag(TAG_ARRSTRING))
    {
        SaveUint32(static_cast<unsigned int>(value.GetCount()));
        for (size_t i = 0; i < value.GetCount(); ++i)
            SaveString(value[i]);
    }
    return WriteDone();
}

bool wxSerialize::WriteDateTime(const wxDateTime& value)
{
    if (WriteTag(TAG_DATETIME))
    {
        unsigned char b[DATETIME_SIZE] = {0};
        if (value.IsValid())
        {
            wxDateTime::Tm tm = value.GetTm();
            b[0] = static_cast<unsigned char>(tm.mday);
            b[1] = static_cast<unsigned char>(tm.mon);
            b[2] = static_cast<unsigned char>(tm.year >> 8);
            b[3] = static_cast<unsigned char>(tm.year);
            b[4] = static_cast<unsigned char>(tm.hour);
            b[5] = static_cast<unsigned char>(tm.min);
            b[6] = static_cast<unsigned char>(tm.sec);
            b[7] = static_cast<unsigned char>(tm.msec >> 8);
            b[8] = static_cast<unsigned char>(tm.msec);
        }
        WriteBytes(b, DATETIME_SIZE);
    }
    return WriteDone();
}

bool wxSerialize::Write(const wxMemoryBuffer& buffer)
{
    if (WriteTag(TAG_RECORD))
    {
        SaveUint32(static_cast<unsigned int>(buffer.GetDataLen()));
        WriteBytes(buffer.GetData(), buffer.GetDataLen());
    }
    return true;
}

bool wxSerialize::LoadChunkHeader(unsigned char expected)
{
    if (m_haveBoundary || !CanLoad())
        return false;
    unsigned char tag = LoadUint8();
    if (m_errorCode != wxSERIALIZE_ERR_OK)
        return false;
    if (tag == TAG_ENTER || tag == TAG_LEAVE)
    {
        m_haveBoundary = true;
        m_boundary = tag;
        return false;
    }
    if (tag != expected)
    {
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_WRONGCHUNK_s1_s2, GetHeaderName(expected),
                 GetHeaderName(tag));
        return false;
    }
    return true;
}

#define QUOR_READ_RECORD(tag, load)                                                                          \
    if (!LoadChunkHeader(tag))                                                                               \
        return false;                                                                                        \
    auto v = load;                                                                                           \
    if (m_errorCode != wxSERIALIZE_ERR_OK || !StreamOk())                                                    \
        return false;                                                                                        \
    value = v;                                                                                               \
    return true

bool wxSerialize::ReadBool(bool& value)
{
    QUOR_READ_RECORD(TAG_BOOL, LoadBool());
}

bool wxSerialize::ReadUint8(unsigned char& value)
{
    QUOR_READ_RECORD(TAG_UINT8, LoadUint8());
}

bool wxSerialize::ReadUint16(unsigned short& value)
{
    QUOR_READ_RECORD(TAG_UINT16, LoadUint16());
}

bool wxSerialize::ReadUint32(unsigned int& value)
{
    QUOR_READ_RECORD(TAG_UINT32, LoadUint32());
}

bool wxSerialize::ReadUint64(unsigned long long& value)
{
    QUOR_READ_RECORD(TAG_UINT64, LoadUint64());
}

bool wxSerialize::ReadInt(int& value)
{
    QUOR_READ_RECORD(TAG_INT, LoadInt());
}

bool wxSerialize::ReadDouble(double& value)
{
    QUOR_READ_RECORD(TAG_DOUBLE, LoadDouble());
}

bool wxSerialize::ReadString(wxString& value)
{
    QUOR_READ_RECORD(TAG_STRING, LoadStringW());
}

bool wxSerialize::ReadArrayString(wxArrayString& value)
{
    QUOR_READ_RECORD(TAG_ARRSTRING, LoadArrayString());
}

bool wxSerialize::ReadDateTime(wxDateTime& value)
{
    QUOR_READ_RECORD(TAG_DATETIME, LoadDateTime());
}

#undef QUOR_READ_RECORD

bool wxSerialize::ReadIntInt(int& value1, int& value2)
{
    if (!LoadChunkHeader(TAG_INTINT))
        return false;
    int a = 0, b = 0;
    LoadIntInt(a, b);
    if (m_errorCode != wxSERIALIZE_ERR_OK || !StreamOk())
        return false;
    value1 = a;
    value2 = b;
    return true;
}

bool wxSerialize::Read(wxMemoryBuffer& buffer)
{
    if (m_haveBoundary || !CanLoad())
        return false;
    unsigned char tag = LoadUint8();
    if (m_errorCode != wxSERIALIZE_ERR_OK)
        return false;
    if (tag == TAG_ENTER || tag == TAG_LEAVE)
    {
        m_haveBoundary = true;
        m_boundary = tag;
        return false;
    }
    if (tag != TAG_RECORD)
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_WRONGCHUNK_s1_s2, GetHeaderName(TAG_RECORD),
                 GetHeaderName(tag));
    else
        Load(buffer);
    return true;
}

void wxSerialize::SkipData(unsigned char tag)
{
    switch (tag)
    {
    case TAG_BOOL:
    case TAG_UINT8:
        SkipBytes(1);
        break;
    case TAG_UINT16:
        SkipBytes(2);
        break;
    case TAG_UINT32:
        SkipBytes(4);
        break;
    case TAG_UINT64:
        SkipBytes(8);
        break;
    case TAG_INT:
    case TAG_INTINT: {
        unsigned char size = LoadUint8();
        if (m_errorCode != wxSERIALIZE_ERR_OK)
            break;
        if (size != 1 && size != 2 && size != 4 && size != 8)
        {
            LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_INTSIZE);
            break;
        }
        SkipBytes(tag == TAG_INT ? size : 2u * size);
        break;
    }
    case TAG_DOUBLE:
        SkipBytes(DOUBLE_SIZE);
        break;
    case TAG_STRING: {
        unsigned int count = LoadUint32();
        if (m_errorCode == wxSERIALIZE_ERR_OK)
            SkipBytes(2ULL * count);
        break;
    }
    case TAG_ARRSTRING: {
        unsigned int count = LoadUint32();
        if (m_errorCode == wxSERIALIZE_ERR_OK && CheckRemaining(4ULL * count))
        {
            for (unsigned int i = 0; i < count && m_errorCode == wxSERIALIZE_ERR_OK; ++i)
            {
                unsigned int units = LoadUint32();
                if (m_errorCode == wxSERIALIZE_ERR_OK)
                    SkipBytes(2ULL * units);
            }
        }
        break;
    }
    case TAG_DATETIME:
        SkipBytes(DATETIME_SIZE);
        break;
    case TAG_RECORD: {
        unsigned int length = LoadUint32();
        if (m_errorCode == wxSERIALIZE_ERR_OK)
            SkipBytes(length);
        break;
    }
    case TAG_ENTER:
    case TAG_LEAVE:
        break;
    default:
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_UNKNOWNHEADER_s1, GetHeaderName(tag));
        break;
    }
}

bool wxSerialize::EnterObject()
{
    if (m_errorCode != wxSERIALIZE_ERR_OK || !StreamOk())
        return false;
    if (m_writeMode)
    {
        if (CanStore())
        {
            ++m_objectLevel;
            SaveUint8(TAG_ENTER);
        }
    }
    else if (CanLoad())
    {
        ++m_objectLevel;
        FindCurrentEnterLevel();
    }
    return m_errorCode == wxSERIALIZE_ERR_OK && StreamOk();
}

void wxSerialize::FindCurrentEnterLevel()
{
    if (m_haveBoundary)
    {
        m_haveBoundary = false;
        if (m_boundary == TAG_ENTER)
            return;
        LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_SYNC_ENTER);
        return;
    }
    while (StreamOk() && m_errorCode == wxSERIALIZE_ERR_OK)
    {
        unsigned char tag = LoadUint8();
        if (m_errorCode != wxSERIALIZE_ERR_OK)
            return;
        if (tag == TAG_ENTER)
            return;
        if (tag == TAG_LEAVE)
        {
            LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_SYNC_ENTER);
            return;
        }
        m_status.m_dataSkipped = true;
        SkipData(tag);
    }
}

bool wxSerialize::LeaveObject()
{
    if (m_errorCode != wxSERIALIZE_ERR_OK || !StreamOk())
        return false;
    if (m_writeMode)
    {
        if (CanStore())
        {
            --m_objectLevel;
            if (m_objectLevel >= 0)
                SaveUint8(TAG_LEAVE);
            else
                LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_SYNC_LEVEL);
        }
    }
    else if (CanLoad())
    {
        --m_objectLevel;
        if (m_objectLevel < 0)
            LogError(wxSERIALIZE_ERR_ILL, wxSERIALIZE_ERR_STR_SYNC_LEVEL);
        else
            FindCurrentLeaveLevel();
    }
    return m_errorCode == wxSERIALIZE_ERR_OK && StreamOk();
}

void wxSerialize::FindCurrentLeaveLevel()
{
    int depth = 1;
    if (m_haveBoundary)
    {
        m_haveBoundary = false;
        if (m_boundary == TAG_LEAVE)
            return;
        depth = 2;
    }
    bool first = true;
    while (depth > 0 && StreamOk() && m_errorCode == wxSERIALIZE_ERR_OK)
    {
        unsigned char tag = LoadUint8();
        if (m_errorCode != wxSERIALIZE_ERR_OK)
            return;
        if (!first)
            m_status.m_dataSkipped = true;
        first = false;
        if (tag == TAG_ENTER)
            ++depth;
        else if (tag == TAG_LEAVE)
            --depth;
        SkipData(tag);
    }
}

// ---- operators

wxSerialize& wxSerialize::operator<<(unsigned char value)
{
    WriteUint8(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(unsigned short value)
{
    WriteUint16(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(unsigned int value)
{
    WriteUint32(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(unsigned long long value)
{
    WriteUint64(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(int value)
{
    WriteInt(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(const wxString& value)
{
    WriteString(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(const wxArrayString& value)
{
    WriteArrayString(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(const wchar_t* value)
{
    WriteString(value ? wxString(value) : wxString());
    return *this;
}

wxSerialize& wxSerialize::operator<<(bool value)
{
    WriteBool(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(double value)
{
    WriteDouble(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(const wxDateTime& value)
{
    WriteDateTime(value);
    return *this;
}

wxSerialize& wxSerialize::operator<<(const wxSize& value)
{
    WriteIntInt(value.GetWidth(), value.GetHeight());
    return *this;
}

wxSerialize& wxSerialize::operator<<(const wxPoint& value)
{
    WriteIntInt(value.x, value.y);
    return *this;
}

wxSerialize& wxSerialize::operator>>(unsigned char& value)
{
    ReadUint8(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(unsigned short& value)
{
    ReadUint16(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(unsigned int& value)
{
    ReadUint32(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(unsigned long long& value)
{
    ReadUint64(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(int& value)
{
    ReadInt(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(wxString& value)
{
    ReadString(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(wxArrayString& value)
{
    ReadArrayString(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(bool& value)
{
    ReadBool(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(double& value)
{
    ReadDouble(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(wxDateTime& value)
{
    ReadDateTime(value);
    return *this;
}

wxSerialize& wxSerialize::operator>>(wxSize& value)
{
    int w = 0, h = 0;
    if (ReadIntInt(w, h))
        value = wxSize(w, h);
    return *this;
}

wxSerialize& wxSerialize::operator>>(wxPoint& value)
{
    int x = 0, y = 0;
    if (ReadIntInt(x, y))
        value = wxPoint(x, y);
    return *this;
}
