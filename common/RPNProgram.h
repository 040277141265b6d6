// The prepared form of a converted formula: a flat list of instructions over a stack of plain numbers,
// with each variable bound once to where its value lies.
#pragma once
#include "common/RPNTokens.h"
#include "common/VariableData.h"

#include <cstdint>
#include <memory>
#include <vector>

/// Runs a converted formula without the token objects' stack items and name look-ups. Built only for
/// formulas whose every value is a number and whose stack never runs short, so that each step does
/// exactly what its token would; anything else (texts, table files, curve look-ups) keeps the token path.
/// The tokens stay owned by the formula cache; functions that keep state between evaluations keep it in
/// their token, which both paths share.
class RPNProgram
{
public:
    /// The prepared form of `tokens`, or null when the formula must run token by token.
    static std::unique_ptr<RPNProgram> prepare(const RPNTokenA& tokens);

    /// The formula's value; throws the ExpError its tokens would throw, at the same step.
    double run();

    size_t variableCount() const { return m_slots.size(); }

private:
    // Two-operand operators whose right operand is the stack top (OP), a number (OP_NUMBER) or a variable
    // (OP_VARIABLE): an operand pushed just before its operator is folded into it, which saves a step.
#define QUOR_RPN_PROGRAM_BINARY_OPS(X)                                                                       \
    X(PLUS, ExpressionFvPlus)                                                                                \
    X(MINUS, ExpressionFvMinus)                                                                              \
    X(MUL, ExpressionFvMul)                                                                                  \
    X(DIV, ExpressionFvDiv)                                                                                  \
    X(MOD, ExpressionFvMod)                                                                                  \
    X(SHIFT_R, ExpressionFvShiftR)                                                                           \
    X(SHIFT_L, ExpressionFvShiftL)                                                                           \
    X(AND, ExpressionFvAnd)                                                                                  \
    X(LOGICAL_AND, ExpressionFvLogicalAnd)                                                                   \
    X(OR, ExpressionFvOr)                                                                                    \
    X(LOGICAL_OR, ExpressionFvLogicalOr)                                                                     \
    X(XOR, ExpressionFvXor)                                                                                  \
    X(LESS, ExpressionFvST)                                                                                  \
    X(LESS_EQUAL, ExpressionFvSTOrEqual)                                                                     \
    X(GREATER, ExpressionFvLT)                                                                               \
    X(GREATER_EQUAL, ExpressionFvLTOrEqual)                                                                  \
    X(EQUAL, ExpressionFvEqualTo)                                                                            \
    X(NOT_EQUAL, ExpressionFvNotEqualTo)

    enum Op : uint8_t
    {
        PUSH_NUMBER,
        PUSH_VARIABLE,
#define QUOR_RPN_PROGRAM_OP(OP, Class) OP, OP##_NUMBER, OP##_VARIABLE,
        QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
            NOT,
        NEGATE,
        CONDITIONAL,
        FLOOR,
        SUM,
        LOG2,
        LN,
        EXP,
        INTERPOLATE,
        SWITCH_CASE8,
        GPS_DISTANCE,
        GPS_COURSE,
        END
    };
    struct Instruction
    {
        Op op;
        uint32_t slot = 0;             // variable slot of PUSH_VARIABLE
        double number = 0;             // value of PUSH_NUMBER
        RPNTokenBase* token = nullptr; // functions that keep state
    };
    /// One variable of the formula: the token (for its name, source and error texts) and, when the source
    /// hands out addresses, where the value lies.
    struct Slot
    {
        const ExpressionVariable* token;
        VariableData::Binding binding;
        bool bindable = true;
    };

#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    double
    read(Slot& slot)
    {
        if (slot.binding.valid())
        {
            return *slot.binding.value;
        }
        return rebind(slot);
    }
    double rebind(Slot& slot);
    static bool isFoldable(Op op);

    std::vector<Instruction> m_code;
    std::vector<Slot> m_slots;
    size_t m_depth = 0; // most values on the stack at once
};
