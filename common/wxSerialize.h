// wxSerialize: typed values written to and read back from a framework stream in a compact,
// versioned binary form (big-endian records with one-byte tags, grouped into objects).
#pragma once

#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <cstdint>

/// Error codes of a serializer: 0 while in order, -1 after the end of the input stream, -2 otherwise.
enum wxSerializeErrorCode
{
    wxSERIALIZE_ERR_OK = 0,
    wxSERIALIZE_ERR_EOF = -1,
    wxSERIALIZE_ERR_ILL = -2
};

/// Which message `LogError` composes; the two texts fill it where the message has room for them.
enum wxSerializeErrorKind
{
    wxSERIALIZE_ERR_STR_BADOSTREAM = 1,
    wxSERIALIZE_ERR_STR_BADISTREAM,
    wxSERIALIZE_ERR_STR_HEADER_WRITE,
    wxSERIALIZE_ERR_STR_NOHEADER_s1,
    wxSERIALIZE_ERR_STR_WRONGHEADER_s1_s2,
    wxSERIALIZE_ERR_STR_NOVERSION,
    wxSERIALIZE_ERR_STR_BADVERSION_s1_s2,
    wxSERIALIZE_ERR_STR_NOWRITE_IN_READ,
    wxSERIALIZE_ERR_STR_NOREAD_IN_WRITE,
    wxSERIALIZE_ERR_STR_EOF,
    wxSERIALIZE_ERR_STR_WRONGCHUNK_s1_s2,
    wxSERIALIZE_ERR_STR_INTSIZE,
    wxSERIALIZE_ERR_STR_UNKNOWNHEADER_s1,
    wxSERIALIZE_ERR_STR_SYNC_ENTER,
    wxSERIALIZE_ERR_STR_SYNC_LEVEL,
    wxSERIALIZE_ERR_STR_BADDATETIME
};

class wxSerialize
{
public:
    /// A writing serializer: the stream header (header text, version) is written at once.
    wxSerialize(wxOutputStream& stream, unsigned int version, const wxString& header,
                bool partialMode = false);
    /// A reading serializer: the stream header is read and checked at once. A version of 0 accepts any.
    wxSerialize(wxInputStream& stream, unsigned int version, const wxString& header,
                bool partialMode = false);
    virtual ~wxSerialize();

    wxSerialize(const wxSerialize&) = delete;
    wxSerialize& operator=(const wxSerialize&) = delete;

    virtual wxSerialize& operator<<(unsigned char value);
    virtual wxSerialize& operator<<(unsigned short value);
    virtual wxSerialize& operator<<(unsigned int value);
    virtual wxSerialize& operator<<(unsigned long long value);
    virtual wxSerialize& operator<<(int value);
    virtual wxSerialize& operator<<(const wxString& value);
    virtual wxSerialize& operator<<(const wxArrayString& value);
    virtual wxSerialize& operator<<(const wchar_t* value);
    virtual wxSerialize& operator<<(bool value);
    virtual wxSerialize& operator<<(double value);
    virtual wxSerialize& operator<<(const wxDateTime& value);
    virtual wxSerialize& operator<<(const wxSize& value);
    virtual wxSerialize& operator<<(const wxPoint& value);

    virtual wxSerialize& operator>>(unsigned char& value);
    virtual wxSerialize& operator>>(unsigned short& value);
    virtual wxSerialize& operator>>(unsigned int& value);
    virtual wxSerialize& operator>>(unsigned long long& value);
    virtual wxSerialize& operator>>(int& value);
    virtual wxSerialize& operator>>(wxString& value);
    virtual wxSerialize& operator>>(wxArrayString& value);
    virtual wxSerialize& operator>>(bool& value);
    virtual wxSerialize& operator>>(double& value);
    virtual wxSerialize& operator>>(wxDateTime& value);
    virtual wxSerialize& operator>>(wxSize& value);
    virtual wxSerialize& operator>>(wxPoint& value);

    bool WriteBool(bool value);
    bool WriteUint8(unsigned char value);
    bool WriteUint16(unsigned short value);
    bool WriteUint32(unsigned int value);
    bool WriteUint64(unsigned long long value);
    bool WriteInt(int value);
    bool WriteIntInt(int value1, int value2);
    bool WriteDouble(double value);
    bool WriteString(const wxString& value);
    bool WriteArrayString(const wxArrayString& value);
    bool WriteDateTime(const wxDateTime& value);
    /// Writes a raw data record; always true (the error state tells whether it was written).
    bool Write(const wxMemoryBuffer& buffer);

    bool ReadBool(bool& value);
    bool ReadUint8(unsigned char& value);
    bool ReadUint16(unsigned short& value);
    bool ReadUint32(unsigned int& value);
    bool ReadUint64(unsigned long long& value);
    bool ReadInt(int& value);
    bool ReadIntInt(int& value1, int& value2);
    bool ReadDouble(double& value);
    bool ReadString(wxString& value);
    bool ReadArrayString(wxArrayString& value);
    bool ReadDateTime(wxDateTime& value);
    /// True as soon as a record tag other than an object marker was read; the error state tells
    /// whether the record itself was read.
    bool Read(wxMemoryBuffer& buffer);

    bool EnterObject();
    bool LeaveObject();

    bool Eof() const;
    bool CanLoad();
    bool CanStore();
    bool IsOk() const { return m_errorCode == wxSERIALIZE_ERR_OK && m_opened; }
    int GetErrorCode() const { return m_errorCode; }
    const wxString& GetErrorText() const { return m_errorText; }
    unsigned int GetVersion() const { return m_version; }
    const wxString& GetHeader() const { return m_header; }
    int GetObjectLevel() const { return m_objectLevel; }
    bool IsDataSkipped() const { return m_status.m_dataSkipped; }

    /// Records the first error (later ones are dropped) and writes it to the program log.
    int LogError(int code, int kind, const wxString& text1 = wxEmptyString,
                 const wxString& text2 = wxEmptyString);
    /// Name of a record tag as messages show it.
    static wxString GetHeaderName(int tag);

    static int GetLibVersionMajor() { return 1; }
    static int GetLibVersionMinor() { return 1; }
    static wxString GetLibVersionString();

    // Untagged payload forms.
    void SaveChar(unsigned char value) { SaveUint8(value); }
    void SaveUint8(unsigned char value);
    void SaveUint16(unsigned short value);
    void SaveUint32(unsigned int value);
    void SaveUint64(unsigned long long value);
    void SaveString(const wxString& value);

    unsigned char LoadChar() { return LoadUint8(); }
    unsigned char LoadUint8();
    unsigned short LoadUint16();
    unsigned int LoadUint32();
    unsigned long long LoadUint64();
    wxString LoadStringW();
    wxArrayString LoadArrayString();
    bool LoadBool();
    int LoadInt();
    void LoadIntInt(int& value1, int& value2);
    wxDateTime LoadDateTime();
    double LoadDouble();
    void Load(wxMemoryBuffer& buffer);

protected:
    void InitAll();
    bool LoadChunkHeader(unsigned char expected);
    void SkipData(unsigned char tag);
    void FindCurrentEnterLevel();
    void FindCurrentLeaveLevel();
    bool StreamOk() const;
    bool WriteTag(unsigned char tag);
    bool WriteDone();
    bool ReadBytes(void* buffer, size_t count);
    void WriteBytes(const void* buffer, size_t count);
    bool CheckRemaining(unsigned long long bytes);
    void SkipBytes(unsigned long long count);
    int LoadSizedInt(unsigned char size);

    struct Status
    {
        unsigned int m_version = 0;
        wxString m_header;
        bool m_dataSkipped = false;
    };

    int m_errorCode;
    wxString m_errorText;
    wxString m_header;
    unsigned int m_version;
    bool m_opened;
    bool m_writeMode;
    wxOutputStream* m_ostream = nullptr;
    wxInputStream* m_istream = nullptr;
    int m_objectLevel;
    bool m_haveBoundary;
    unsigned char m_boundary;
    Status m_status;
};
