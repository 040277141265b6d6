// Texts and code names of the exception family.
#include "common/QuorException.h"

#include <exception>
#include <typeinfo>

#include <cstdlib>
#include <cxxabi.h>

namespace {
wxString typeName(const std::type_info* type)
{
    if (!type)
        return "an exception of unknown type";
    int status = 0;
    char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const wxString name = status == 0 && readable ? wxString(readable) : wxString(type->name());
    std::free(readable);
    return "an exception of type " + name;
}
} // namespace

wxString DescribeCurrentException()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return "no exception";
    try
    {
        std::rethrow_exception(current);
    }
    catch (const QuorExceptionBase& e)
    {
        return e.getErrorCodeAsString() + ": " + e.toString();
    }
    catch (const std::exception& e)
    {
        return typeName(&typeid(e)) + ": " + wxString::FromUTF8(e.what());
    }
    catch (...)
    {
        return typeName(abi::__cxa_current_exception_type());
    }
}

QuorExceptionBase::QuorExceptionBase(int code) : m_code(code), m_timeStamp(wxDateTime::UNow()) {}

int QuorExceptionBase::getCode() const
{
    return m_code;
}

wxDateTime QuorExceptionBase::GetTimeStamp() const
{
    return m_timeStamp;
}

SerialException::SerialException(int code) : QuorExceptionBase(code) {}

wxString SerialException::toString() const
{
    wxString text = "It seems that there are some problems with Quor communication.\n";
    switch (getCode())
    {
    case SP_CANNOT_INIT_ECU:
        text += "Cannot initialize ECU!\n";
        break;
    case SP_CANNOT_CLEAR_BUFF:
        text += "Serial port flooded with junk data!\n";
        break;
    case SP_CANNOT_OPEN:
        text += "Cannot open serial port!\n";
        break;
    case SP_WRITE_ERROR:
        text += "Cannot write to serial port!\n";
        break;
    default:
        break;
    }
    return text + "Check power, cables and serial port settings.";
}

wxString SerialException::getErrorCodeAsString() const
{
    switch (getCode())
    {
    case SP_CANNOT_INIT_ECU:
        return "SP_CANNOT_INIT_ECU";
    case SP_CANNOT_CLEAR_BUFF:
        return "SP_CANNOT_CLEAR_BUFF";
    case SP_CANNOT_OPEN:
        return "SP_CANNOT_OPEN";
    case SP_WRITE_ERROR:
        return "SP_WRITE_ERROR";
    case SP_UNKNOWN:
        return "SP_UNKNOWN";
    default:
        return "INVALID";
    }
}

GroupManagerException::GroupManagerException(int code, const wxString& message)
    : QuorExceptionBase(code), m_message(message)
{
}

wxString GroupManagerException::toString() const
{
    wxString text;
    switch (getCode())
    {
    case GGME_DB_NOT_FOUND:
        text = "The database file is not found!";
        break;
    case GGME_DB_NOT_SUITABLE:
        text = "The current database is not suitable.";
        break;
    case GGME_DB_EMPTY_GROUPS_DB:
        text = "Empty groups database!";
        break;
    case GGME_NOT_VALID_MTCONFIG:
        text = "Realtime descriptors not found.";
        break;
    default:
        text = "Unknown error.";
        break;
    }
    if (!m_message.empty())
        text += "\n" + m_message;
    return text;
}

wxString GroupManagerException::getErrorCodeAsString() const
{
    switch (getCode())
    {
    case GGME_DB_NOT_FOUND:
        return "GGME_DB_NOT_FOUND";
    case GGME_DB_NOT_SUITABLE:
        return "GGME_DB_NOT_SUITABLE";
    case GGME_DB_EMPTY_GROUPS_DB:
        return "GGME_DB_EMPTY_GROUPS_DB";
    case GGME_NOT_VALID_MTCONFIG:
        return "GGME_NOT_VALID_MTCONFIG";
    default:
        return "UNKOWN";
    }
}

wxString GroupManagerException::getMsg() const
{
    return m_message;
}

QuorGeneralNotification::QuorGeneralNotification(const wxVariantHash& properties)
    : QuorExceptionBase(QGNC_INFORMATION), m_type(0), m_properties(properties)
{
    auto type = m_properties.find("notification_type");
    if (type != m_properties.end() && type->second.GetType() == "long")
        m_type = static_cast<int>(type->second.GetLong());
}

wxString QuorGeneralNotification::toString() const
{
    return getErrorCodeAsString();
}

wxString QuorGeneralNotification::getErrorCodeAsString() const
{
    switch (getCode())
    {
    case QGNC_INFORMATION:
        return "QGNC_INFORMATION";
    case QGNC_WARNING:
        return "QGNC_WARNING";
    case QGNC_ERROR:
        return "QGNC_ERROR";
    default:
        return "UNKOWN";
    }
}

int QuorGeneralNotification::getType() const
{
    return m_type;
}

wxString QuorGeneralNotification::getTitle(long) const
{
    return wxString();
}

wxString QuorGeneralNotification::getMessage(long) const
{
    return wxString();
}

const wxVariantHash& QuorGeneralNotification::getProperties() const
{
    return m_properties;
}

QuorGeneralNotification QuorGeneralNotification::createMessageBoxNotificiation(int type,
                                                                               const wxString& title,
                                                                               const wxString& message,
                                                                               const wxString& logMessage)
{
    wxVariantHash properties;
    properties["notification_type"] = wxVariant(static_cast<long>(type));
    properties["output_types"] = wxVariant(1L);
    properties["message_box_title"] = wxVariant(title);
    properties["message_box_message"] = wxVariant(message);
    properties["log_file_message"] = wxVariant(logMessage);
    return QuorGeneralNotification(properties);
}

void QuorGeneralNotificationHandler::handle(QuorGeneralNotification&) {}
