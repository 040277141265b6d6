/*
 * Turns the pieces of a formula's text into token objects and supplies the evaluation steps of
 * several of them. The factory picks a token's class from its spelling; when the formula runs, a
 * token's interpret takes its operands off the shared stack and pushes its result. Operands come
 * off in reverse order, so the right one is popped first. Failures such as an unknown variable or
 * a zero divisor leave as an ExpError.
 */
#include "common/RPNTokens.h"

#include "common/Logger.h"
#include "common/RPNFunctions.h"
#include "common/StringUtil.h"
#include "common/VariableData.h"

#include <climits>
#include <cmath>
#include <unordered_map>

const wxString& RPNStackItem::getString() const
{
    // Static, so the returned reference stays valid when the item holds no text.
    static const wxString empty;
    return m_text ? *m_text : empty;
}

void RPNStack::throwUnderflow()
{
    throw ExpError::SyntaxError("RPNStack::pop() stack underflow");
}

// Truncates toward zero and saturates, since casting a NaN or out-of-range double to an integer is
// undefined behaviour: 7.9 gives 7, 3e9 gives INT32_MAX and NaN gives 0.
int32_t RPNInt::toInt32(double value)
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

int64_t RPNInt::toInt64(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    // The literal rounds up to 2^63 as a double, the first value that no longer fits, so >= must
    // catch it before the cast.
    if (value >= 9223372036854775807.0)
    {
        return INT64_MAX;
    }
    if (value <= -9223372036854775808.0)
    {
        return INT64_MIN;
    }
    return int64_t(value);
}

wxString ExpressionNumber::toString() const
{
    // Keeps six decimals: 0.1234567 becomes "0.123457".
    return wxString::Format("%f", m_value);
}

void ExpressionString::interpret(RPNStack& stack)
{
    RPNStackItem item;
    item.setString(m_text);
    stack.push(item);
}

// Looks the name up in the source on each call; a missing source and an unknown name raise the
// same exception.
double ExpressionVariable::read() const
{
    if (!m_source)
    {
        LOG_HERE("data is NULL!");
        throw ExpError::VariableException("variable not found : " + m_name);
    }
    double value = 0;
    if (!m_source->getValue(m_name, &value, nullptr))
    {
        throw ExpError::VariableException("variable not found : " + m_name);
    }
    return value;
}

void ExpressionPunctuation::interpret(RPNStack&)
{
    throw ExpError::SyntaxError("Illegal token : " + m_name);
}

void ExpressionFvMod::interpret(RPNStack& stack)
{
    RPNStackItem right = stack.pop();
    RPNStackItem left = stack.pop();
    // With a non-number operand, both are consumed and nothing is pushed.
    if (!left.isNumber() || !right.isNumber())
    {
        return;
    }
    stack.pushNumber(compute(left.getNumber(), right.getNumber()));
}

// Works on truncated 32-bit integers, and the result takes the left operand's sign: -7.9 mod 3 is
// -7 % 3 = -1. A divisor such as 0.5 truncates to 0 and throws.
double ExpressionFvMod::compute(double left, double right)
{
    int32_t l = RPNInt::toInt32(left);
    int32_t r = RPNInt::toInt32(right);
    if (r == 0)
    {
        throw ExpError::ZeroDivide(wxString::Format("division by zero: %d mod %d", l, r));
    }
    // INT32_MIN % -1 overflows in hardware; its true remainder is 0.
    return r == -1 ? 0.0 : double(l % r);
}

// Both branch values are already on the stack here, so a branch that throws does so even if it
// would not be chosen.
void ExpressionFvConditional::interpret(RPNStack& stack)
{
    RPNStackItem elseValue = stack.pop();
    RPNStackItem thenValue = stack.pop();
    RPNStackItem condition = stack.pop();
    if (condition.isNumber() && thenValue.isNumber() && elseValue.isNumber())
    {
        stack.pushNumber(compute(condition.getNumber(), thenValue.getNumber(), elseValue.getNumber()));
    }
}

namespace {
using TokenMaker = ExpressionBase* (*)();

// Gives each token class a creator of one signature, so the table can hold plain function
// pointers.
template <class T> ExpressionBase* make()
{
    return new T();
}

// Built on first use and matched exactly, including case. In the class names ST stands for "<" and
// LT for ">".
const std::unordered_map<std::wstring, TokenMaker>& spellings()
{
    static const std::unordered_map<std::wstring, TokenMaker> table = {
        {L"+", make<ExpressionFvPlus>},
        {L"-", make<ExpressionFvMinus>},
        {L"*", make<ExpressionFvMul>},
        {L"/", make<ExpressionFvDiv>},
        {L"mod", make<ExpressionFvMod>},
        {L">>", make<ExpressionFvShiftR>},
        {L"<<", make<ExpressionFvShiftL>},
        {L"!", make<ExpressionFvNot>},
        {L"~", make<ExpressionFvNegate>},
        {L"&", make<ExpressionFvAnd>},
        {L"&&", make<ExpressionFvLogicalAnd>},
        {L"|", make<ExpressionFvOr>},
        {L"||", make<ExpressionFvLogicalOr>},
        {L"^", make<ExpressionFvXor>},
        {L"?", make<ExpressionFvConditional>},
        {L"<", make<ExpressionFvST>},
        {L"<=", make<ExpressionFvSTOrEqual>},
        {L">", make<ExpressionFvLT>},
        {L">=", make<ExpressionFvLTOrEqual>},
        {L"==", make<ExpressionFvEqualTo>},
        {L"!=", make<ExpressionFvNotEqualTo>},
        {L"(", make<ExpressionLP>},
        {L")", make<ExpressionRP>},
        {L",", make<ExpressionComma>},
        {L":", make<ExpressionColon>},
        {L"table", make<ExpressionFvTable>},
        {L"floor", make<ExpressionFvFloor>},
        {L"sum", make<ExpressionFvSum>},
        {L"getGpsDistance", make<ExpressionFvGetGPSDistance>},
        {L"getGpsCourse", make<ExpressionFvGetGPSCourse>},
        {L"interpolate", make<ExpressionFvInterpolate>},
        {L"interpolate2d", make<ExpressionFvInterpolate2D>},
        {L"interpolate3d", make<ExpressionFvInterpolate3D>},
        {L"switchCase8", make<ExpressionFvSwitchCase8>},
        {L"log2", make<ExpressionFvLog2>},
        {L"ln", make<ExpressionFvLn>},
        {L"exp", make<ExpressionFvExp>},
    };
    return table;
}
} // namespace

// Returns a newly allocated token, or null for empty or unrecognised text.
ExpressionBase* ExpressionFactory::create(const wxString& text, VariableData* source)
{
    if (text.empty())
    {
        return nullptr;
    }
    // Must precede the letter test, or words such as "mod" and "floor" would become variables.
    auto it = spellings().find(text.ToStdWstring());
    if (it != spellings().end())
    {
        return it->second();
    }
    if (StringUtil::isAlpha(text[0]))
    {
        return new ExpressionVariable(text, source);
    }
    double value = 0;
    // Parses with a decimal point whatever the user's locale.
    if (text.ToCDouble(&value))
    {
        return new ExpressionNumber(value);
    }
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (text.length() >= 2 && text[0] == '"' && text.Last() == '"')
    {
        return new ExpressionString(text.Mid(1, text.length() - 2));
    }
    return nullptr;
}
