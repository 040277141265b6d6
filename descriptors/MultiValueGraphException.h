#pragma once

// Raised by the log graph's profile handling: a profile title taken twice, a lane given more symbols
// than it may hold. The profile editors show getErrorCodeAsString() to the user.

#include "common/QuorException.h"

class MultiValueGraphException : public QuorExceptionBase
{
public:
    enum Code
    {
        MVGE_SYMBOL_LIMIT_REACHED = 0,
        MVGE_PROFILE_EXISTS = 1
    };

    MultiValueGraphException(int code, const wxString& message);

    wxString toString() const override;
    wxString getErrorCodeAsString() const override;
    virtual wxString getMsg() const;

private:
    wxString m_message;
};
