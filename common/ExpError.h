// Errors raised inside the RPN formula evaluator; RPNParser::calculate turns each into a failed result.
#pragma once
#include <wx/string.h>

namespace ExpError {
class ExpError
{
public:
    explicit ExpError(const wxString& message) : m_message(message) {}
    const wxString& toString() const { return m_message; }

private:
    wxString m_message;
};

class ZeroDivide : public ExpError
{
public:
    using ExpError::ExpError;
};

class SyntaxError : public ExpError
{
public:
    using ExpError::ExpError;
};

class VariableException : public ExpError
{
public:
    using ExpError::ExpError;
};
} // namespace ExpError
