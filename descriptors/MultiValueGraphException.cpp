/*
 * Pairs an error code with a free message and turns the code into its constant's name or a
 * sentence for the user.
 */
#include "descriptors/MultiValueGraphException.h"

MultiValueGraphException::MultiValueGraphException(int code, const wxString& message)
    : QuorExceptionBase(code), m_message(message)
{
}

wxString MultiValueGraphException::toString() const
{
    switch (getCode())
    {
    case MVGE_SYMBOL_LIMIT_REACHED:
        return "MVGE_SYMBOL_LIMIT_REACHED";
    case MVGE_PROFILE_EXISTS:
        return "MVGE_PROFILE_EXISTS";
    default:
        return "UNKOWN";
    }
}

wxString MultiValueGraphException::getErrorCodeAsString() const
{
    wxString text;
    switch (getCode())
    {
    case MVGE_SYMBOL_LIMIT_REACHED:
        text = "The symbol limit reached.";
        break;
    case MVGE_PROFILE_EXISTS:
        text = "Profile already exists. Please choose another name";
        break;
    default:
        break;
    }
    // The message goes on a line of its own below the sentence; for a code without a sentence, the
    // line break comes first.
    if (!m_message.empty())
        text << "\n" << m_message;
    return text;
}

wxString MultiValueGraphException::getMsg() const
{
    return m_message;
}
