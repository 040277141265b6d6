// Two small recursive-descent evaluators reading from a character stream: Eval, a desk calculator,
// and Evaluation, a statement evaluator with variables, bit operators, "?:" and plug-in functions.
#pragma once
#include "common/Containers.h"

#include <wx/arrstr.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <unordered_map>

/// Error of Eval, with its message.
class SyntaxError
{
public:
    explicit SyntaxError(const wxString& message) : m_message(message) {}
    const wxString& get() const { return m_message; }

private:
    wxString m_message;
};

/// Division by zero in Eval.
class ZeroDivideException
{
};

namespace Error {
struct SyntaxError
{
    explicit SyntaxError(const wxString& text) : message(text) {}
    wxString message;
};
struct ZeroDivide
{
};
} // namespace Error

/// Deepest nesting of parentheses and prefix minus either evaluator follows before refusing the input.
constexpr int EvalMaxDepth = 200;

class Eval
{
public:
    Eval() = default;
    virtual ~Eval() = default;

    /// Evaluates the statements of the formula; the value of the last statement this object evaluated
    /// (0 when none was). Raises SyntaxError or ZeroDivideException.
    double evaluate(const wxString& formula);
    /// Sample formulas of the desk calculator (not evaluated).
    wxArrayString test();
    static bool isDigit(char c) { return (c >= '0' && c <= '9') || c == '.'; }

private:
    enum
    {
        NAME = 0,
        NUMBER = 1,
        END = 3,
        STATEMENT_END = 59
    };
    int get_token();
    double getDouble(char first);
    wxString getVariable(char first);
    double prim(bool get);
    double term(bool get);
    double expr(bool get);

    wxInputStream* m_stream = nullptr;
    int m_token = STATEMENT_END;
    double m_number = 0;
    wxString m_name;
    double m_last = 0;
    int m_depth = 0;
    DoubleHash m_symbols;
};

/// A function of Evaluation: the parameters of one call, then exec(). Create() makes a fresh instance
/// for each call from the registered prototype.
class FunctionBase
{
public:
    FunctionBase() = default;
    virtual ~FunctionBase() = default;
    virtual double exec() = 0;
    virtual FunctionBase* Create() = 0;

    void addParam(double value) { m_numbers.Add(value); }
    void addParam(const wxString& text) { m_texts.Add(text); }

protected:
    DoubleArray m_numbers;
    wxArrayString m_texts;
};

class Evaluation
{
public:
    Evaluation() = default;
    virtual ~Evaluation() = default;

    /// Registers a prototype (still owned by the caller) under the name, replacing an earlier one.
    void addFunction(const wxString& name, FunctionBase* prototype);
    /// The table names are read from and assigned to (not owned).
    void setVariables(DoubleHash* variables) { m_variables = variables; }
    /// Evaluates every statement; a failing statement is skipped and counted. The last good value.
    double calculate(wxInputStream* stream);
    double calculate(const wxString& text);
    int getErrorCount() const { return m_errors; }

private:
    enum
    {
        NAME = 0,
        FUNCTION = 1,
        NUMBER = 2,
        END = 3,
        STRING = 4,
        SHIFT_LEFT = 5,
        SHIFT_RIGHT = 6,
        STATEMENT_END = 59
    };
    void skip();
    int get_token();
    double prim(bool get);
    double term(bool get);
    double addition(bool get);
    double shift(bool get);
    double logical(bool get);
    double bitAnd(bool get);
    double bitOr(bool get);
    double expr(bool get);
    double call(const wxString& name);

    wxInputStream* m_stream = nullptr;
    DoubleHash* m_variables = nullptr;
    std::unordered_map<wxString, FunctionBase*, wxStringHash, wxStringEqual> m_functions;
    double m_number = 0;
    wxString m_name;
    int m_token = STATEMENT_END;
    int m_errors = 0;
    int m_depth = 0;
};

wxString boolToString(bool value);
