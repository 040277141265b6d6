// The program's exception family: every exception carries a code and its creation time and can
// describe itself for the user; serial-link and gauge-group store failures are its members, and a
// notification thrown to the central handler, which shows nothing for it.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/datetime.h>
#include <wx/string.h>

/// Inside a catch block: what the exception being handled says of itself (the program's own, a standard
/// one, or its kind when it is neither), for a log line that already says what was being done.
wxString DescribeCurrentException();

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

enum QuorGeneralNotificationCode
{
    QGNC_INFORMATION = 0,
    QGNC_WARNING = 1,
    QGNC_ERROR = 2
};

/// A notification described by a property bag, thrown to the central handler.
class QuorGeneralNotification : public QuorExceptionBase
{
public:
    /// Copies the whole bag; the type is taken from its "notification_type" entry (0 without one).
    explicit QuorGeneralNotification(const wxVariantHash& properties);

    /// The name of the code, which is always QGNC_INFORMATION.
    wxString toString() const override;
    wxString getErrorCodeAsString() const override;

    int getType() const;
    wxString getTitle(long) const;
    wxString getMessage(long) const;
    const wxVariantHash& getProperties() const;

    static QuorGeneralNotification createMessageBoxNotificiation(int type, const wxString& title,
                                                                 const wxString& message,
                                                                 const wxString& logMessage);

private:
    int m_type;
    wxVariantHash m_properties;
};

/// Takes notifications off the central handler without showing or logging anything.
class QuorGeneralNotificationHandler
{
public:
    void handle(QuorGeneralNotification& notification);
};
