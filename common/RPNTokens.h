// Tokens of the RPN formula evaluator: the value stack, operand, punctuation and operator tokens,
// and the factory that makes a token from its text.
#pragma once
#include "common/ExpError.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

class VariableData;

/// One value on the evaluation stack: a number, or a text (which reads as the number 1.0).
class RPNStackItem
{
public:
    enum
    {
        NUMBER = 0,
        TEXT = 1
    };

    RPNStackItem() = default;
    explicit RPNStackItem(double number) : m_number(number) {}

    void setNumber(double number)
    {
        m_number = number;
        m_type = NUMBER;
    }
    /// The text must outlive the item: it is always the text of a token of the running formula.
    void setString(const wxString& text)
    {
        m_text = &text;
        m_type = TEXT;
    }
    int getType() const { return m_type; }
    bool isNumber() const { return m_type == NUMBER; }
    double getNumber() const { return m_number; }
    const wxString& getString() const;

private:
    int m_type = NUMBER;
    double m_number = 1.0;
    const wxString* m_text = nullptr;
};

/// The evaluation stack. Items are kept by value: an evaluation allocates nothing once the stack has grown.
class RPNStack
{
public:
    RPNStack() { m_items.reserve(32); }
    virtual ~RPNStack() = default;

    void push(const RPNStackItem& item) { m_items.push_back(item); }
    void pushNumber(double value) { m_items.emplace_back(value); }
    /// Removes and returns the top item; throws ExpError::SyntaxError on an empty stack.
    RPNStackItem pop()
    {
        if (m_items.empty())
        {
            throwUnderflow();
        }
        RPNStackItem item = m_items.back();
        m_items.pop_back();
        return item;
    }
    void clear() { m_items.clear(); }
    size_t size() const { return m_items.size(); }

private:
    [[noreturn]] static void throwUnderflow();
    std::vector<RPNStackItem> m_items;
};

class RPNTokenBase
{
public:
    virtual ~RPNTokenBase() = default;
    /// Takes the operands from the stack and pushes the result.
    virtual void interpret(RPNStack& stack) = 0;
    virtual wxString toString() const = 0;
};

class ExpressionBase : public RPNTokenBase
{
public:
    enum AssocType
    {
        ASSOC_NONE = 0,
        ASSOC_LEFT = 1,
        ASSOC_RIGHT = 2
    };
    enum TokenType
    {
        TT_NUMBER = 0,
        TT_OPERATOR = 1,
        TT_TEXT = 2,
        TT_VARIABLE = 3,
        TT_FUNCTION = 4,
        TT_NONE = 5,
        TT_LP = 6,
        TT_RP = 7,
        TT_COMMA = 8,
        TT_COLON = 9
    };

    void setOperator(const wxString& op) { m_operator = op; }
    void setPrec(unsigned prec) { m_prec = prec; }
    void setType(TokenType type) { m_type = type; }
    void setAssoc(AssocType assoc) { m_assoc = assoc; }
    const wxString& getOperator() const { return m_operator; }
    unsigned getPrec() const { return m_prec; }
    TokenType getType() const { return m_type; }
    AssocType getAssoc() const { return m_assoc; }

protected:
    ExpressionBase(TokenType type, unsigned prec = 0, AssocType assoc = ASSOC_NONE)
        : m_prec(prec), m_assoc(assoc), m_type(type)
    {
    }

private:
    unsigned m_prec = 0;
    AssocType m_assoc = ASSOC_NONE;
    TokenType m_type = TT_NONE;
    wxString m_operator;
};

/// Integer conversions of the operators. Out-of-range values saturate and NaN gives 0, so no
/// conversion is undefined.
namespace RPNInt {
int32_t toInt32(double value);
int64_t toInt64(double value);
} // namespace RPNInt

class ExpressionNumber : public ExpressionBase
{
public:
    explicit ExpressionNumber(double value) : ExpressionBase(TT_NUMBER), m_value(value) {}
    void interpret(RPNStack& stack) override { stack.pushNumber(m_value); }
    wxString toString() const override;

private:
    double m_value;
};

class ExpressionString : public ExpressionBase
{
public:
    explicit ExpressionString(const wxString& text) : ExpressionBase(TT_TEXT), m_text(text) {}
    void interpret(RPNStack& stack) override;
    wxString toString() const override { return m_text; }

private:
    wxString m_text;
};

class ExpressionVariable : public ExpressionBase
{
public:
    ExpressionVariable(const wxString& name, VariableData* source)
        : ExpressionBase(TT_VARIABLE), m_name(name), m_source(source)
    {
    }
    void interpret(RPNStack& stack) override { stack.pushNumber(read()); }
    wxString toString() const override { return m_name; }
    const wxString& getName() const { return m_name; }
    VariableData* getSource() const { return m_source; }
    /// The value from the source; throws ExpError::VariableException when the source has none.
    double read() const;

private:
    wxString m_name;
    VariableData* m_source;
};

/// "(", ")", "," and ":": used while converting to RPN only; interpreting one is a syntax error.
class ExpressionPunctuation : public ExpressionBase
{
public:
    void interpret(RPNStack& stack) override;
    wxString toString() const override { return m_spelling; }

protected:
    ExpressionPunctuation(TokenType type, const char* spelling, const char* name)
        : ExpressionBase(type), m_spelling(spelling), m_name(name)
    {
    }

private:
    wxString m_spelling;
    wxString m_name;
};

class ExpressionLP : public ExpressionPunctuation
{
public:
    ExpressionLP() : ExpressionPunctuation(TT_LP, "(", "LP") {}
};
class ExpressionRP : public ExpressionPunctuation
{
public:
    ExpressionRP() : ExpressionPunctuation(TT_RP, ")", "RP") {}
};
class ExpressionComma : public ExpressionPunctuation
{
public:
    ExpressionComma() : ExpressionPunctuation(TT_COMMA, ",", "COMMA") {}
};
class ExpressionColon : public ExpressionPunctuation
{
public:
    ExpressionColon() : ExpressionPunctuation(TT_COLON, ":", "COLON") {}
};

/// A two-operand operator: `Derived::compute(left, right)` gives the result of two numbers; a text
/// operand makes it push nothing.
template <class Derived> class ExpressionBinary : public ExpressionBase
{
public:
    void interpret(RPNStack& stack) override
    {
        RPNStackItem right = stack.pop();
        RPNStackItem left = stack.pop();
        if (left.isNumber() && right.isNumber())
        {
            stack.pushNumber(Derived::compute(left.getNumber(), right.getNumber()));
        }
    }
    wxString toString() const override { return Derived::spelling(); }

protected:
    ExpressionBinary(unsigned prec, AssocType assoc) : ExpressionBase(TT_OPERATOR, prec, assoc) {}
};

template <class Derived> class ExpressionUnary : public ExpressionBase
{
public:
    void interpret(RPNStack& stack) override
    {
        RPNStackItem operand = stack.pop();
        if (operand.isNumber())
        {
            stack.pushNumber(Derived::compute(operand.getNumber()));
        }
    }
    wxString toString() const override { return Derived::spelling(); }

protected:
    explicit ExpressionUnary(unsigned prec) : ExpressionBase(TT_OPERATOR, prec, ASSOC_RIGHT) {}
};

#define QUOR_RPN_BINARY(Class, Spelling, Prec, Assoc, Expr)                                                  \
    class Class : public ExpressionBinary<Class>                                                             \
    {                                                                                                        \
    public:                                                                                                  \
        Class() : ExpressionBinary(Prec, Assoc) {}                                                           \
        static const char* spelling() { return Spelling; }                                                   \
        static double compute(double l, double r) { return Expr; }                                           \
    };

QUOR_RPN_BINARY(ExpressionFvPlus, "+", 130, ASSOC_LEFT, l + r)
QUOR_RPN_BINARY(ExpressionFvMinus, "-", 130, ASSOC_LEFT, l - r)
QUOR_RPN_BINARY(ExpressionFvMul, "*", 140, ASSOC_LEFT, l* r)
QUOR_RPN_BINARY(ExpressionFvDiv, "/", 140, ASSOC_LEFT, l / r)
QUOR_RPN_BINARY(ExpressionFvShiftR, ">>", 120, ASSOC_LEFT,
                double(RPNInt::toInt32(l) >> (RPNInt::toInt32(r) & 31)))
QUOR_RPN_BINARY(ExpressionFvShiftL, "<<", 120, ASSOC_LEFT,
                double(int32_t(uint32_t(RPNInt::toInt32(l)) << (RPNInt::toInt32(r) & 31))))
QUOR_RPN_BINARY(ExpressionFvAnd, "&", 90, ASSOC_LEFT,
                double(uint32_t(RPNInt::toInt64(l)) & uint32_t(RPNInt::toInt64(r))))
QUOR_RPN_BINARY(ExpressionFvLogicalAnd, "&&", 60, ASSOC_LEFT, (l != 0 && r != 0) ? 1.0 : 0.0)
QUOR_RPN_BINARY(ExpressionFvOr, "|", 70, ASSOC_LEFT, double(RPNInt::toInt32(l) | RPNInt::toInt32(r)))
QUOR_RPN_BINARY(ExpressionFvLogicalOr, "||", 50, ASSOC_LEFT, (l != 0 || r != 0) ? 1.0 : 0.0)
QUOR_RPN_BINARY(ExpressionFvXor, "^", 80, ASSOC_LEFT, double(RPNInt::toInt32(l) ^ RPNInt::toInt32(r)))
QUOR_RPN_BINARY(ExpressionFvST, "<", 110, ASSOC_RIGHT, l < r ? 1.0 : 0.0)
QUOR_RPN_BINARY(ExpressionFvSTOrEqual, "<=", 110, ASSOC_RIGHT, l <= r ? 1.0 : 0.0)
QUOR_RPN_BINARY(ExpressionFvLT, ">", 110, ASSOC_RIGHT, l > r ? 1.0 : 0.0)
QUOR_RPN_BINARY(ExpressionFvLTOrEqual, ">=", 110, ASSOC_RIGHT, l >= r ? 1.0 : 0.0)
QUOR_RPN_BINARY(ExpressionFvEqualTo, "==", 100, ASSOC_RIGHT, l == r ? 1.0 : 0.0)
QUOR_RPN_BINARY(ExpressionFvNotEqualTo, "!=", 100, ASSOC_RIGHT, l != r ? 1.0 : 0.0)
#undef QUOR_RPN_BINARY

/// "mod": remainder of the truncating division of both operands as int32; a zero divisor is an error.
class ExpressionFvMod : public ExpressionBase
{
public:
    ExpressionFvMod() : ExpressionBase(TT_OPERATOR, 140, ASSOC_LEFT) {}
    void interpret(RPNStack& stack) override;
    /// Throws ExpError::ZeroDivide for a right operand that converts to 0.
    static double compute(double left, double right);
    wxString toString() const override { return "mod"; }
};

class ExpressionFvNot : public ExpressionUnary<ExpressionFvNot>
{
public:
    ExpressionFvNot() : ExpressionUnary(150) {}
    static const char* spelling() { return "!"; }
    static double compute(double v) { return RPNInt::toInt32(v) == 0 ? 1.0 : 0.0; }
};

class ExpressionFvNegate : public ExpressionUnary<ExpressionFvNegate>
{
public:
    ExpressionFvNegate() : ExpressionUnary(160) {}
    static const char* spelling() { return "~"; }
    static double compute(double v) { return double(~RPNInt::toInt32(v)); }
};

/// "?": pops else, then and the condition; a condition other than 0 (NaN included) chooses then.
class ExpressionFvConditional : public ExpressionBase
{
public:
    ExpressionFvConditional() : ExpressionBase(TT_OPERATOR, 40, ASSOC_LEFT) { setOperator("?"); }
    void interpret(RPNStack& stack) override;
    static double compute(double condition, double thenValue, double elseValue)
    {
        return condition != 0 ? thenValue : elseValue;
    }
    wxString toString() const override { return "?"; }
};

class ExpressionFactory
{
public:
    /// A new token for the text (owned by the caller), or null when the text makes no token.
    static ExpressionBase* create(const wxString& text, VariableData* source);
};

/// Token lists of a formula; they own nothing (the formula cache owns the tokens of RPN lists).
using InfixTokenA = std::vector<ExpressionBase*>;
using RPNTokenA = std::vector<RPNTokenBase*>;
