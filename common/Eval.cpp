#include "common/Eval.h"

#include "common/Logger.h"

#include <wx/sstream.h>

#include <cctype>
#include <cmath>
#include <memory>

namespace {
/// Next character of the stream, or false at its end.
bool readChar(wxInputStream* stream, char& c)
{
    if (!stream)
    {
        return false;
    }
    int value = stream->GetC();
    if (value == wxEOF)
    {
        return false;
    }
    c = char(value);
    return true;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

/// Reads the run of characters accepted by `accept` after `first`; the first other one goes back.
template <class Accept> wxString readRun(wxInputStream* stream, char first, Accept accept)
{
    std::string text(1, first);
    char c = 0;
    while (readChar(stream, c))
    {
        if (!accept(c))
        {
            stream->Ungetch(c);
            break;
        }
        // Longer names and numbers than any statement holds: stop growing, the rest is read and dropped.
        if (text.size() < 256)
        {
            text += c;
        }
    }
    return wxString(text.c_str(), wxConvISO8859_1);
}

double toNumber(const wxString& text)
{
    double value = 0;
    return text.ToCDouble(&value) ? value : 0;
}

int32_t toInt(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 2147483647.0)
    {
        return INT32_MAX;
    }
    if (value <= -2147483648.0)
    {
        return INT32_MIN;
    }
    return int32_t(value);
}

/// Counts one level of nesting for the life of the object and refuses input nested too deep.
template <class Error> class DepthGuard
{
public:
    explicit DepthGuard(int& depth) : m_depth(depth)
    {
        if (++m_depth > EvalMaxDepth)
        {
            --m_depth;
            throw Error("nesting too deep");
        }
    }
    ~DepthGuard() { --m_depth; }

private:
    int& m_depth;
};
} // namespace

double Eval::evaluate(const wxString& formula)
{
    wxStringInputStream stream(formula);
    m_stream = &stream;
    m_depth = 0;
    struct Reset
    {
        wxInputStream*& stream;
        ~Reset() { stream = nullptr; }
    } reset{m_stream};
    while (!stream.Eof())
    {
        get_token();
        if (m_token == END)
        {
            break;
        }
        if (m_token == STATEMENT_END)
        {
            continue;
        }
        m_last = expr(false);
    }
    return m_last;
}

wxArrayString Eval::test()
{
    m_symbols["pi"] = 3.14;
    m_symbols["e"] = 2.71;
    wxArrayString formulas;
    for (const char* f :
         {"2+2", "(2*(5+2))/8", "(2* (5 +  2 )) / 8 * (15 + pi )", "2*pi", "2*pip", "12.45/(3.14-pi)"})
    {
        formulas.Add(f);
    }
    return formulas;
}

int Eval::get_token()
{
    char c = 0;
    do
    {
        if (!readChar(m_stream, c))
        {
            return m_token = END;
        }
        if (c == '\n')
        {
            return m_token = STATEMENT_END;
        }
    } while (std::isspace(static_cast<unsigned char>(c)));
    switch (c)
    {
    case ';':
        return m_token = STATEMENT_END;
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '=':
        return m_token = c;
    default:
        if (isNumberChar(c))
        {
            m_number = getDouble(c);
            return m_token = NUMBER;
        }
        if (isLetter(c))
        {
            m_name = getVariable(c);
            return m_token = NAME;
        }
        throw SyntaxError("Bad token!");
    }
}

double Eval::getDouble(char first)
{
    return toNumber(readRun(m_stream, first, isNumberChar));
}

wxString Eval::getVariable(char first)
{
    return readRun(m_stream, first, [](char c) { return isLetter(c) || (c >= '0' && c <= '9'); });
}

double Eval::prim(bool get)
{
    DepthGuard<SyntaxError> guard(m_depth);
    if (get)
    {
        get_token();
    }
    switch (m_token)
    {
    case NUMBER: {
        double v = m_number;
        get_token();
        return v;
    }
    case NAME: {
        wxString name = m_name;
        if (get_token() == '=')
        {
            double v = expr(true);
            m_symbols[name] = v;
            return v;
        }
        DoubleHash::const_iterator it = m_symbols.find(name);
        if (it == m_symbols.end())
        {
            throw SyntaxError("Symbol not found: " + name + "\n");
        }
        return it->second;
    }
    case '-':
        return -prim(true);
    case '(': {
        double v = expr(true);
        if (m_token != ')')
        {
            throw SyntaxError("')' expected!\n");
        }
        get_token();
        return v;
    }
    default:
        throw SyntaxError("Primary symbol expected!\n");
    }
}

double Eval::term(bool get)
{
    double left = prim(get);
    for (;;)
    {
        if (m_token == '*')
        {
            left *= prim(true);
        }
        else if (m_token == '/')
        {
            double d = prim(true);
            if (d == 0)
            {
                throw ZeroDivideException();
            }
            left /= d;
        }
        else
        {
            return left;
        }
    }
}

double Eval::expr(bool get)
{
    double left = term(get);
    for (;;)
    {
        if (m_token == '+')
        {
            left += term(true);
        }
        else if (m_token == '-')
        {
            left -= term(true);
        }
        else
        {
            return left;
        }
    }
}

void Evaluation::addFunction(const wxString& name, FunctionBase* prototype)
{
    m_functions[name] = prototype;
}

double Evaluation::calculate(const wxString& text)
{
    wxStringInputStream stream(text);
    return calculate(&stream);
}

double Evaluation::calculate(wxInputStream* stream)
{
    m_stream = stream;
    m_depth = 0;
    double last = 0;
    while (m_stream && m_stream->CanRead())
    {
        try
        {
            get_token();
            if (m_token == END)
            {
                break;
            }
            if (m_token == STATEMENT_END)
            {
                continue;
            }
            last = expr(false);
        }
        catch (const Error::SyntaxError&)
        {
            skip();
        }
        catch (const Error::ZeroDivide&)
        {
            skip();
        }
    }
    m_stream = nullptr;
    return last;
}

void Evaluation::skip()
{
    m_errors++;
    m_depth = 0;
    char c = 0;
    while (readChar(m_stream, c))
    {
        if (c == '\n' || c == ';')
        {
            return;
        }
    }
}

int Evaluation::get_token()
{
    char c = 0;
    do
    {
        if (!readChar(m_stream, c))
        {
            return m_token = END;
        }
        if (c == '\n' || c == '\0' || c == ';')
        {
            return m_token = STATEMENT_END;
        }
    } while (std::isspace(static_cast<unsigned char>(c)));

    auto nameChar = [](char n) {
        return isLetter(n) || (n >= '0' && n <= '9') || n == '.' || n == '[' || n == ']' || n == '_';
    };
    switch (c)
    {
    case '"': {
        std::string text;
        char n = 0;
        bool more = readChar(m_stream, n);
        while (more && nameChar(n))
        {
            if (text.size() < 256)
            {
                text += n;
            }
            more = readChar(m_stream, n);
        }
        m_name = wxString(text.c_str(), wxConvISO8859_1);
        if (more && n == ')')
        {
            return m_token = ')';
        }
        if (more && n != '"')
        {
            Logger::logf(LOG_MESSAGE, "Evaluation::prim() in get_token \": c=%c", n);
        }
        return m_token = STRING;
    }
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case ':':
    case '=':
    case '?':
    case '|':
        return m_token = c;
    case '<':
    case '>': {
        char n = 0;
        if (readChar(m_stream, n))
        {
            if (n == c)
            {
                return m_token = (c == '<') ? SHIFT_LEFT : SHIFT_RIGHT;
            }
            m_stream->Ungetch(n);
        }
        return m_token = c;
    }
    default:
        if (isNumberChar(c))
        {
            m_number = toNumber(readRun(m_stream, c, isNumberChar));
            return m_token = NUMBER;
        }
        if (isLetter(c))
        {
            m_name = readRun(m_stream, c, nameChar);
            char n = 0;
            if (readChar(m_stream, n))
            {
                if (n == '(')
                {
                    return m_token = FUNCTION;
                }
                m_stream->Ungetch(n);
            }
            return m_token = NAME;
        }
        throw Error::SyntaxError("bad token");
    }
}

double Evaluation::call(const wxString& name)
{
    auto it = m_functions.find(name);
    if (it == m_functions.end() || !it->second)
    {
        throw Error::SyntaxError(wxString::Format("function %s not found!", name));
    }
    std::unique_ptr<FunctionBase> instance(it->second->Create());
    get_token();
    if (m_token == ')')
    {
        throw Error::SyntaxError("primary expected");
    }
    for (;;)
    {
        if (m_token == STRING)
        {
            instance->addParam(m_name);
            get_token();
        }
        else
        {
            instance->addParam(expr(false));
        }
        if (m_token == ',')
        {
            get_token();
            continue;
        }
        if (m_token == ')')
        {
            break;
        }
        throw Error::SyntaxError(") expected");
    }
    double result = instance->exec();
    get_token();
    return result;
}

double Evaluation::prim(bool get)
{
    DepthGuard<Error::SyntaxError> guard(m_depth);
    if (get)
    {
        get_token();
    }
    switch (m_token)
    {
    case NUMBER: {
        double v = m_number;
        get_token();
        return v;
    }
    case NAME: {
        if (!m_variables)
        {
            throw Error::SyntaxError("table is not set!)");
        }
        wxString name = m_name;
        if (m_variables->find(name) == m_variables->end())
        {
            Logger::log(LOG_MESSAGE, "Evaluation::prim() variable not found in hash table!!! " + name);
            (*m_variables)[name] = 0;
        }
        if (get_token() == '=')
        {
            double v = expr(true);
            (*m_variables)[name] = v;
            return v;
        }
        return (*m_variables)[name];
    }
    case FUNCTION:
        return call(m_name);
    case '(': {
        double v = expr(true);
        if (m_token != ')')
        {
            throw Error::SyntaxError(") expected");
        }
        get_token();
        return v;
    }
    case '-':
        return -prim(true);
    default:
        throw Error::SyntaxError("primary expected");
    }
}

double Evaluation::term(bool get)
{
    double left = prim(get);
    for (;;)
    {
        if (m_token == '*')
        {
            left *= prim(true);
        }
        else if (m_token == '/')
        {
            double d = prim(true);
            if (d == 0)
            {
                throw Error::ZeroDivide();
            }
            left /= d;
        }
        else
        {
            return left;
        }
    }
}

double Evaluation::addition(bool get)
{
    double left = term(get);
    for (;;)
    {
        if (m_token == '+')
        {
            left += term(true);
        }
        else if (m_token == '-')
        {
            left -= term(true);
        }
        else
        {
            return left;
        }
    }
}

double Evaluation::shift(bool get)
{
    double left = addition(get);
    while (m_token == SHIFT_LEFT || m_token == SHIFT_RIGHT)
    {
        bool toLeft = m_token == SHIFT_LEFT;
        uint32_t count = uint32_t(toInt(addition(true))) & 31u;
        int32_t value = toInt(left);
        left = toLeft ? double(int32_t(uint32_t(value) << count)) : double(value >> count);
    }
    return left;
}

double Evaluation::logical(bool get)
{
    double left = shift(get);
    while (m_token == '<' || m_token == '>')
    {
        bool less = m_token == '<';
        double right = shift(true);
        left = (less ? left < right : left > right) ? 1 : 0;
    }
    return left;
}

double Evaluation::bitAnd(bool get)
{
    double left = logical(get);
    while (m_token == '&')
    {
        left = double(toInt(left) & toInt(logical(true)));
    }
    return left;
}

double Evaluation::bitOr(bool get)
{
    double left = bitAnd(get);
    while (m_token == '|')
    {
        left = double(toInt(left) | toInt(bitAnd(true)));
    }
    return left;
}

double Evaluation::expr(bool get)
{
    // Chained conditionals nest here without passing through prim.
    DepthGuard<Error::SyntaxError> guard(m_depth);
    double condition = bitOr(get);
    if (m_token != '?')
    {
        return condition;
    }
    double a = expr(true);
    if (m_token != ':')
    {
        throw Error::SyntaxError(": expected");
    }
    double b = expr(true);
    return condition == 0 ? b : a;
}

wxString boolToString(bool value)
{
    return value ? "true" : "false";
}
