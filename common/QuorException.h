// The program's exception family: every exception carries a code and its creation time and can
// describe itself for the user; serial-link and gauge-group store failures are its members.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

class QuorExceptionBase
{
public:
    explicit QuorExceptionBase(int code);
    virtual ~QuorExceptionBase() = default;

    /// The text shown to the user by the central handler.
    virtual wxString toString() const = 0;
    /// The symbolic name of the code.
    virtual wxString getErrorCodeAsString() const = 0;
    virtual int getCode() const;
    /// The moment of construction (not of throwing), with milliseconds.
    virtual wxDateTime GetTimeStamp() const;

private:
    int m_code;
    wxDateTime m_timeStamp;
};

enum SerialExceptionCode
{
    SP_CANNOT_INIT_ECU = -80,
    SP_CANNOT_CLEAR_BUFF = -99,
    SP_CANNOT_OPEN = -100,
    SP_WRITE_ERROR = -150,
    SP_UNKNOWN = -200
};

/// Thrown by the byte transports when a port cannot be opened or written.
class SerialException : public QuorExceptionBase
{
public:
    explicit SerialException(int code);
    wxString toString() const override;
    wxString getErrorCodeAsString() const override;
};

enum GroupManagerExceptionCode
{
    GGME_DB_NOT_FOUND = 0,
    GGME_DB_NOT_SUITABLE = 1,
    GGME_DB_EMPTY_GROUPS_DB = 2,
    GGME_NOT_VALID_MTCONFIG = 3
};

/// Thrown by the gauge-group store when its database is missing, unsuitable or empty.
class GroupManagerException : public QuorExceptionBase
{
public:
    GroupManagerException(int code, const wxString& message);
    wxString toString() const override;
    wxString getErrorCodeAsString() const override;
    virtual wxString getMsg() const;

private:
    wxString m_message;
};
