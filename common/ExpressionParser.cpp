/*
 * Evaluates an infix formula while parsing it, without building a tree. parse narrows the text to
 * 8-bit characters and reads the first token, then parse_level1 descends from the loosest-binding
 * operators to single numbers, names and parentheses. getToken keeps one token of look-ahead in
 * members, and each level returns with the first token it did not use still there for its caller.
 * Names are looked up in the VariableList, where parse also stores "result" after a success.
 * Errors travel from raise as ExpressionException up to parse, which rethrows them or returns NaN.
 */
#include "common/ExpressionParser.h"

#include <algorithm>

#include "common/Logger.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <mutex>
#include <random>

namespace {
// Result of a failed non-strict parse and of a binary operator with a NaN operand.
const double QuietNaN = std::numeric_limits<double>::quiet_NaN();

/// Truncation toward zero to int32; outside the range, and NaN, give INT32_MIN.
int32_t toInt(double value)
{
    // The limits lie one past the int32 range because the cast drops the fraction: 2147483647.9
    // still becomes 2147483647. The test must come before the cast, since casting an out-of-range
    // double is undefined behaviour.
    if (std::isnan(value) || value >= 2147483648.0 || value <= -2147483649.0)
    {
        return INT32_MIN;
    }
    return int32_t(value);
}

/// One engine for the whole program, seeded once: reseeding per call repeated numbers within a second.
double randomBelow(int32_t n)
{
    static std::mutex lock;
    static std::mt19937 engine{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    // n must not be 0, which would make the range empty; eval_function refuses that case before
    // calling. A negative n counts by its size, so 6 and -6 both give 0 to 5, and 64 bits let
    // INT32_MIN be negated without overflow.
    int64_t bound = n < 0 ? -int64_t(n) : int64_t(n);
    std::uniform_int_distribution<int64_t> pick(0, bound - 1);
    return double(pick(engine));
}

double numberFromText(const std::string& text)
{
    // The C locale's conversion: a point is the decimal separator whatever the user's locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

// '-' is left out because getToken makes it a token of its own. Inside a run of operator
// characters, "3*-2" would yield the unknown operator "*-".
bool isOperatorChar(char c)
{
    return std::string("&|<>=+/*%^!").find(c) != std::string::npos && c != 0;
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The argument is cut to an int32 first, so abs(-2.7) gives 2.
double fnAbs(double x)
{
    return std::fabs(double(toInt(x)));
}
double fnSqr(double x)
{
    return x * x;
}
double fnPow10(double x)
{
    return std::pow(10.0, x);
}
// With a NaN on either side the comparison is false and b is returned, so the order of the
// arguments matters then; fnMax behaves alike.
double fnMin(double a, double b)
{
    return b >= a ? a : b;
}
double fnMax(double a, double b)
{
    return a >= b ? a : b;
}
// Both branches are already computed when this runs, so an error in the branch not chosen still
// fails the formula. A NaN condition is not equal to 0 and picks a.
double fnIf(double c, double a, double b)
{
    return c == 0 ? b : a;
}
double fnRnd(double n)
{
    return randomBelow(toInt(n));
}
} // namespace

// The constants are written after the copy, so an entry named "pi" or "e" in the given values is
// replaced.
VariableList::VariableList(const DoubleHash& values) : DoubleHash(values)
{
    addPredefConstants();
}

void VariableList::addPredefConstants()
{
    (*this)["e"] = 2.718281828459045;
    (*this)["pi"] = 3.141592653589793;
    (*this)["true"] = 1;
    (*this)["false"] = 0;
}

void VariableList::trim(wxString& name)
{
    name.Trim(true).Trim(false);
}

bool VariableList::add(const wxString& name, double value)
{
    wxString key = name;
    trim(key);
    (*this)[key] = value;
    return true;
}

// Returns false and leaves *out untouched when the name is absent. The lookup uses find, so asking
// for an unknown name does not create an entry.
bool VariableList::get_value(const wxString& name, double* out) const
{
    wxString key = name;
    trim(key);
    const_iterator it = find(key);
    if (it == end())
    {
        return false;
    }
    *out = it->second;
    return true;
}

bool VariableList::del(const wxString& name)
{
    wxString key = name;
    trim(key);
    return erase(key) > 0;
}

bool VariableList::exist(const wxString& name) const
{
    wxString key = name;
    trim(key);
    return find(key) != end();
}

// A negative row is stored as -1 and means the formula has no line number. The message is built in
// the body because it needs the name and position members already set.
ExpressionException::ExpressionException(int row, int col, int code, const wxString& formula,
                                         const char* name)
    : m_code(code), m_row(row < 0 ? -1 : row), m_col(col), m_formula(formula),
      m_name(name ? wxString(name, wxConvISO8859_1) : wxString())
{
    createErr();
}

// Rebuilds the message from the code, name and position, so it has to run again after a position
// changes, as setRow and setCol do. A code without a case leaves only the position part.
void ExpressionException::createErr()
{
    wxString text;
    switch (m_code)
    {
    case SYNTAX_ERROR:
    case SYNTAX_ERROR_2:
        text = "Syntax error";
        break;
    case PARENTHESIS_MISSING:
        text = "Parentesis ) missing";
        break;
    case EMPTY_EXPRESSION:
        text = "Empty expression";
        break;
    case UNEXPECTED_END_5:
    case UNEXPECTED_END:
        text = "Unexpected end of expression";
        break;
    case VALUE_EXPECTED:
        text = "Value expected";
        break;
    case UNKNOWN_OPERATOR:
        text = "Unknown operator '" + m_name + "'";
        break;
    case UNKNOWN_FUNCTION:
        text = "Unknown function '" + m_name + "'";
        break;
    case UNKNOWN_VARIABLE:
        text = "Unknown variable '" + m_name + "'";
        break;
    case TOO_LONG:
        text = "Too long expression, maximum number of characters exceeded";
        break;
    case INVALID_OPERAND:
        text = "Invalid operand for '" + m_name + "'";
        break;
    case DEFINING_VARIABLE_FAILED:
        text = "Defining variable failed";
        break;
    case INTEGER_EXPECTED:
        text = "Integer value expected in function";
        break;
    default:
        break;
    }
    if (m_row < 0)
    {
        m_message = text + wxString::Format(" in column %d", m_col);
    }
    else
    {
        m_message = text + wxString::Format(" in line %d, column %d", m_row, m_col);
    }
}

void ExpressionException::setRow(int row)
{
    m_row = row;
    createErr();
}

void ExpressionException::setCol(int col)
{
    m_col = col;
    createErr();
}

wxString ExpressionException::getExprErr() const
{
    // Column 5 puts four spaces before the caret; column 1 or less puts none.
    return "\n" + m_formula + "\n" + wxString(' ', m_col > 1 ? size_t(m_col - 1) : 0) + "^";
}

ExpressionParser::ExpressionParser() : m_variables(new VariableList), m_ownsVariables(true)
{
    createFunctionList();
}

ExpressionParser::ExpressionParser(VariableList* variables) : m_variables(variables), m_ownsVariables(false)
{
    createFunctionList();
}

ExpressionParser::~ExpressionParser()
{
    if (m_ownsVariables)
    {
        delete m_variables;
    }
}

// The caller keeps ownership and must keep the table alive while the parser uses it. Null is
// accepted: each variable, "pi" included, is then unknown, and parse stores no "result".
void ExpressionParser::setVariableList(VariableList* variables)
{
    if (m_ownsVariables)
    {
        delete m_variables;
    }
    m_variables = variables;
    m_ownsVariables = false;
}

void ExpressionParser::addConstant(const wxString& name, const double& value)
{
    if (m_variables)
    {
        m_variables->add(name, value);
    }
}

void ExpressionParser::reset()
{
    m_expr.clear();
    m_token.clear();
    m_pos = 0;
    m_tokenStart = 0;
    m_tokenType = NONE;
    m_depth = 0;
}

// The number of arguments selects the table, so a name is known only with the count it is listed
// under. rnd and rand share the named fnRnd because eval_function compares the pointer to
// recognise both.
void ExpressionParser::createFunctionList()
{
    m_functions1 = {{"sin", [](double x) { return std::sin(x); }},
                    {"cos", [](double x) { return std::cos(x); }},
                    {"tan", [](double x) { return std::tan(x); }},
                    {"asin", [](double x) { return std::asin(x); }},
                    {"acos", [](double x) { return std::acos(x); }},
                    {"atan", [](double x) { return std::atan(x); }},
                    {"log", [](double x) { return std::log(x); }},
                    {"exp", [](double x) { return std::exp(x); }},
                    {"pow10", fnPow10},
                    {"sqr", fnSqr},
                    {"sqrt", [](double x) { return std::sqrt(x); }},
                    {"ceil", [](double x) { return std::ceil(x); }},
                    {"floor", [](double x) { return std::floor(x); }},
                    {"abs", fnAbs},
                    {"rnd", fnRnd},
                    {"rand", fnRnd}};
    m_functions2 = {{"atan2", [](double y, double x) { return std::atan2(y, x); }},
                    {"pow", [](double a, double b) { return std::pow(a, b); }},
                    {"min", fnMin},
                    {"max", fnMax}};
    m_functions3 = {{"if", fnIf}};
}

// The column is the start of the current token, counted from 1. Callers that fail before reading a
// token therefore set m_tokenStart themselves, and a check made after the next getToken reports
// the position of that later token.
void ExpressionParser::raise(int code, const std::string& name) const
{
    throw ExpressionException(-1, int(m_tokenStart) + 1, code, m_formula, name.c_str());
}

// Replaces the current token with the next one. The end of the formula is a DELIMITER with empty
// text, which is what isEnd tests and which get_operator_id maps to -1, so the operator loops stop
// there.
void ExpressionParser::getToken()
{
    m_tokenType = NONE;
    m_token.clear();
    while (m_pos < m_expr.size() && (m_expr[m_pos] == ' ' || m_expr[m_pos] == '\t'))
    {
        ++m_pos;
    }
    // Set before the end test, so that an error at the end points one column past the last
    // character.
    m_tokenStart = m_pos;
    if (m_pos >= m_expr.size())
    {
        m_tokenType = DELIMITER;
        return;
    }
    const char c = m_expr[m_pos];
    auto take = [&](auto accept) {
        while (m_pos < m_expr.size() && accept(m_expr[m_pos]))
        {
            m_token += m_expr[m_pos++];
            if (m_token.size() > MaxToken)
            {
                // Longer names and numbers than any formula needs: refuse rather than cut.
                raise(ExpressionException::SYNTAX_ERROR);
            }
        }
    };
    // These are always single tokens, so "((" is two parentheses and "2*-3" splits into "*" and
    // "-".
    if (c == '(' || c == ')' || c == '-')
    {
        m_token = c;
        ++m_pos;
        m_tokenType = DELIMITER;
    }
    else if (c == ',')
    {
        m_token = c;
        ++m_pos;
        m_tokenType = SEPARATOR;
    }
    else if (isOperatorChar(c))
    {
        // Takes the longest run, which keeps ">=" and "&&" whole. It also joins neighbours: "2*!a"
        // gives the unknown operator "*!", while "2* !a" gives two tokens.
        take(isOperatorChar);
        m_tokenType = DELIMITER;
    }
    else if (isDigit(c) || c == '.')
    {
        take([](char n) { return isDigit(n) || n == '.'; });
        // The sign is taken only directly after the exponent letter, so "1.5e-3" is one number but
        // "1.5-3" is a subtraction.
        if (m_pos < m_expr.size() && (m_expr[m_pos] == 'e' || m_expr[m_pos] == 'E'))
        {
            m_token += m_expr[m_pos++];
            if (m_pos < m_expr.size() && (m_expr[m_pos] == '+' || m_expr[m_pos] == '-'))
            {
                m_token += m_expr[m_pos++];
            }
            take(isDigit);
        }
        // Covers hexadecimal: "0x1F" arrives here with "0" in the token, takes the "x" and then
        // "1F", and numberFromText makes 31 of it.
        if (m_pos < m_expr.size() && (m_expr[m_pos] == 'x' || m_expr[m_pos] == 'X'))
        {
            m_token += m_expr[m_pos++];
            take(isHexDigit);
        }
        m_tokenType = NUMBER;
    }
    else if (isAlpha(c) || c == '_')
    {
        take([](char n) { return isAlpha(n) || isDigit(n) || n == '_'; });
        // Looks past blanks without moving m_pos. A name followed by "(" is a function, so "sin
        // (1)" is a call and "pi (2)" looks for a function called pi.
        size_t next = m_pos;
        while (next < m_expr.size() && (m_expr[next] == ' ' || m_expr[next] == '\t'))
        {
            ++next;
        }
        m_tokenType = (next < m_expr.size() && m_expr[next] == '(') ? FUNCTION : VARIABLE;
    }
    else
    {
        m_token = m_expr.substr(m_pos);
        m_pos = m_expr.size();
        m_tokenType = UNKNOWN;
        raise(ExpressionException::SYNTAX_ERROR);
    }
}

// The index in the table is the operator's id. The ranges in the parse levels and the cases of
// eval_operator depend on this order, so a new entry in the middle would shift them all.
int ExpressionParser::get_operator_id(const std::string& op)
{
    static const char* const ops[] = {"&&", "||", "!",  "&", "|", "<<", ">>", "==", "!=", "<",
                                      ">",  "<=", ">=", "+", "-", "*",  "/",  "%",  "^"};
    for (int i = 0; i < int(sizeof(ops) / sizeof(ops[0])); ++i)
    {
        if (op == ops[i])
        {
            return i;
        }
    }
    return -1;
}

// Only splits the formula into tokens and never evaluates it, so unknown names and unbalanced
// parentheses do not matter. Constants such as "pi" are listed too.
std::vector<wxString> ExpressionParser::variableNames(const wxString& formula)
{
    std::vector<wxString> names;
    wxCharBuffer narrow = formula.mb_str(wxConvLibc);
    if (!narrow.data() || narrow.length() > MaxFormula)
        return names;
    ExpressionParser tokens;
    tokens.m_formula = formula;
    tokens.m_expr.assign(narrow.data(), narrow.length());
    // The exception of a refused token is swallowed, which keeps the names collected so far.
    try
    {
        for (tokens.getToken(); !tokens.isEnd(); tokens.getToken())
        {
            if (tokens.m_tokenType != VARIABLE)
                continue;
            const wxString name(tokens.m_token.c_str(), wxConvLibc);
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    catch (const ExpressionException&)
    {
    }
    return names;
}

// A non-strict call stops at the first token that cannot continue the expression, so "2 3" gives
// 2, while strict mode raises an error for it. NaN is not proof of failure: sqrt(-1) is NaN as
// well, without an exception.
double ExpressionParser::parse(const wxString& formula, bool log, bool strict)
{
    m_formula = formula;
    try
    {
        wxCharBuffer narrow = formula.mb_str(wxConvLibc);
        if (!formula.empty() && (!narrow.data() || narrow.length() == 0))
        {
            // A character the 8-bit conversion cannot represent.
            m_tokenStart = 0;
            raise(ExpressionException::SYNTAX_ERROR);
        }
        std::string text(narrow.data() ? narrow.data() : "", narrow.length());
        if (text.size() > MaxFormula)
        {
            m_tokenStart = 0;
            raise(ExpressionException::TOO_LONG);
        }
        // Position and depth start afresh here, so a parse that was broken off by an exception
        // leaves nothing behind that disturbs the next one.
        m_expr = text;
        m_pos = 0;
        m_depth = 0;
        m_answer = 0;
        getToken();
        if (isEnd() && strict)
        {
            raise(ExpressionException::EMPTY_EXPRESSION);
        }
        double value = parse_level1();
        // Text is left over. A delimiter such as ")" in "2)" is reported as an unknown operator
        // with its text, other tokens as an unexpected end.
        if (strict && !isEnd())
        {
            raise(m_tokenType == DELIMITER ? ExpressionException::UNKNOWN_OPERATOR
                                           : ExpressionException::UNEXPECTED_END,
                  m_tokenType == DELIMITER ? m_token : std::string());
        }
        m_answer = value;
        // Reached only on success, so after a failure "result" still holds the previous value.
        if (m_variables)
        {
            m_variables->add("result", value);
        }
        return value;
    }
    catch (const ExpressionException& e)
    {
        if (log)
        {
            LOG_HERE(e.getMessage());
            LOG_HERE(e.getExprErr());
        }
        if (strict)
        {
            throw;
        }
        return QuietNaN;
    }
}

double ExpressionParser::parse_level1()
{
    return parse_level1b();
}

// "&&" and "||" share one level and group from the left: "1 || 0 && 0" is (1 || 0) && 0, which is
// 0. The right side is always evaluated, so an unknown variable there fails even when the left
// side decides the outcome.
double ExpressionParser::parse_level1b()
{
    double value = parse_level2();
    for (int op = get_operator_id(m_token); m_tokenType == DELIMITER && (op == 0 || op == 1);
         op = get_operator_id(m_token))
    {
        getToken();
        value = eval_operator(op, value, parse_level2());
    }
    return value;
}

// The bit operators and shifts bind more loosely than comparisons: "6 & 3 == 3" is 6 & 1, which is
// 0.
double ExpressionParser::parse_level2()
{
    double value = parse_level3();
    for (int op = get_operator_id(m_token); m_tokenType == DELIMITER && op >= 3 && op <= 6;
         op = get_operator_id(m_token))
    {
        getToken();
        value = eval_operator(op, value, parse_level3());
    }
    return value;
}

// Comparisons chain from the left on their 0 or 1 results: "3 > 2 > 1" becomes 1 > 1, which is 0.
double ExpressionParser::parse_level3()
{
    double value = parse_level4();
    for (int op = get_operator_id(m_token); m_tokenType == DELIMITER && op >= 7 && op <= 12;
         op = get_operator_id(m_token))
    {
        getToken();
        value = eval_operator(op, value, parse_level4());
    }
    return value;
}

double ExpressionParser::parse_level4()
{
    double value = parse_level5();
    for (int op = get_operator_id(m_token); m_tokenType == DELIMITER && (op == 13 || op == 14);
         op = get_operator_id(m_token))
    {
        getToken();
        value = eval_operator(op, value, parse_level5());
    }
    return value;
}

// "^" is exclusive or, not a power, and ranks with "*": "2 * 3 ^ 1" is 6 ^ 1, which is 7.
double ExpressionParser::parse_level5()
{
    double value = parse_level8();
    for (int op = get_operator_id(m_token); m_tokenType == DELIMITER && op >= 15 && op <= 18;
         op = get_operator_id(m_token))
    {
        getToken();
        value = eval_operator(op, value, parse_level8());
    }
    return value;
}

// Takes at most one sign or "!", and it applies to the next operand only: "-2*3" is (-2)*3. A
// second sign needs parentheses, since "--2" ends in VALUE_EXPECTED.
double ExpressionParser::parse_level8()
{
    int op = m_tokenType == DELIMITER ? get_operator_id(m_token) : -1;
    if (op == 14 || op == 2)
    {
        getToken();
        double value = parse_level9();
        return op == 14 ? -value : (value == 0 ? 1.0 : 0.0);
    }
    return parse_level9();
}

double ExpressionParser::parse_level9()
{
    if (m_tokenType == FUNCTION)
    {
        // Copied because the next getToken overwrites m_token. That token is always "(", since
        // getToken gives the type FUNCTION only when one follows.
        std::string name = m_token;
        getToken();
        return parse_level10(&name);
    }
    return parse_level10(nullptr);
}

// Reads a parenthesised list of one to three expressions, or a plain operand if no "(" is current.
// Without a function name only the first item counts, so "(1,2)" is 1. An empty list such as
// "rnd()" fails with VALUE_EXPECTED.
double ExpressionParser::parse_level10(const std::string* function)
{
    if (!isDelimiter("("))
    {
        return parse_number();
    }
    // Bounds the recursion: with MaxDepth 50, 49 nested pairs pass and the 50th is refused.
    if (m_depth + 1 >= MaxDepth)
    {
        raise(ExpressionException::SYNTAX_ERROR_2);
    }
    ++m_depth;
    getToken();
    std::vector<double> items{parse_level1b()};
    // A fourth argument is not read; its comma then stands where ")" must be and raises
    // PARENTHESIS_MISSING.
    for (int commas = 0; commas < 2 && m_tokenType == SEPARATOR; ++commas)
    {
        getToken();
        items.push_back(parse_level1b());
    }
    if (!isDelimiter(")"))
    {
        raise(ExpressionException::PARENTHESIS_MISSING);
    }
    getToken();
    double value = function ? eval_function(*function, items) : items.front();
    --m_depth;
    return value;
}

double ExpressionParser::parse_number()
{
    if (isEnd())
    {
        raise(ExpressionException::UNEXPECTED_END);
    }
    double value = 0;
    if (m_tokenType == NUMBER)
    {
        value = numberFromText(m_token);
    }
    else if (m_tokenType == VARIABLE)
    {
        value = eval_variable(m_token);
    }
    else
    {
        raise(ExpressionException::VALUE_EXPECTED);
    }
    // Moves on only after the value is taken, because the token text is needed for it and an
    // unknown variable should be reported at its own column.
    getToken();
    return value;
}

double ExpressionParser::eval_variable(const std::string& name) const
{
    double value = 0;
    if (!m_variables || !m_variables->get_value(wxString(name.c_str(), wxConvISO8859_1), &value))
    {
        raise(ExpressionException::UNKNOWN_VARIABLE, name);
    }
    return value;
}

// NaN is checked first, so it also passes through comparisons and logic: even "!=" with a NaN
// gives NaN, not 1.
double ExpressionParser::eval_operator(int op, double left, double right) const
{
    if (std::isnan(left) || std::isnan(right))
    {
        return QuietNaN;
    }
    // Used by the bit operators, shifts and "%"; a value outside int32 enters them as INT32_MIN.
    const int32_t l = toInt(left);
    const int32_t r = toInt(right);
    switch (op)
    {
    case 0:
        return (left != 0 && right != 0) ? 1 : 0;
    case 1:
        return (left != 0 || right != 0) ? 1 : 0;
    case 3:
        return double(l & r);
    case 4:
        return double(l | r);
    case 18:
        return double(l ^ r);
    case 5:
        // The shift is done unsigned to avoid signed overflow, and the count uses its low five
        // bits: 1 << 33 is 1 << 1, which is 2.
        return double(int32_t(uint32_t(l) << (uint32_t(r) & 31u)));
    case 6:
        return double(l >> (uint32_t(r) & 31u));
    case 7:
        return left == right ? 1 : 0;
    case 8:
        return left != right ? 1 : 0;
    case 9:
        return left < right ? 1 : 0;
    case 10:
        return left > right ? 1 : 0;
    case 11:
        return left <= right ? 1 : 0;
    case 12:
        return left >= right ? 1 : 0;
    case 13:
        return left + right;
    case 14:
        return left - right;
    case 15:
        return left * right;
    case 16:
        // Division by zero raises nothing: 1/0 is infinity and 0/0 is NaN.
        return left / right;
    case 17:
        // Tests the truncated operand, so "5 % 0.5" is refused too, while "7.9 % 3" is 7 % 3,
        // which is 1.
        if (r == 0)
        {
            raise(ExpressionException::INVALID_OPERAND, "%");
        }
        // INT32_MIN % -1 overflows in hardware; its true remainder is 0.
        return r == -1 ? 0.0 : double(l % r);
    default:
        return QuietNaN;
    }
}

// A known name with the wrong number of arguments, such as pow(2), ends as UNKNOWN_FUNCTION.
double ExpressionParser::eval_function(const std::string& name, const std::vector<double>& args) const
{
    switch (args.size())
    {
    case 1: {
        auto it = m_functions1.find(name);
        if (it == m_functions1.end())
        {
            break;
        }
        // The argument is truncated as in fnRnd itself, so rnd(0.5) is refused like rnd(0).
        if (it->second == fnRnd && toInt(args[0]) == 0)
        {
            raise(ExpressionException::INVALID_OPERAND, name);
        }
        return it->second(args[0]);
    }
    case 2: {
        auto it = m_functions2.find(name);
        if (it != m_functions2.end())
        {
            return it->second(args[0], args[1]);
        }
        break;
    }
    case 3: {
        auto it = m_functions3.find(name);
        if (it != m_functions3.end())
        {
            return it->second(args[0], args[1], args[2]);
        }
        break;
    }
    default:
        break;
    }
    raise(ExpressionException::UNKNOWN_FUNCTION, name);
}
