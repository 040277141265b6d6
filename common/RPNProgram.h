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
/// A conditional computes only the branch it takes where the other one cannot tell: a branch of steps that
/// can neither fail nor keep state is jumped over, and only its variables are read, in the order the
/// branch would read them, so that an unknown name fails or a moved table is looked up again exactly as
/// if the branch had run. Which branch is taken does not depend on the skipped one's value.
class RPNProgram
{
public:
    /// The prepared form of `tokens`, or null when the formula must run token by token.
    static std::unique_ptr<RPNProgram> prepare(const RPNTokenA& tokens);

    /// The formula's value; throws the ExpError its tokens would throw, at the same step.
    double run()
    {
        // With every variable bound to the table as it is, a read is a load: nothing in a run changes the
        // table, so the addresses hold to its end. Otherwise each read checks its binding and, when it no
        // longer holds, asks the source. The two runs are compiled apart: in the bound one no call is
        // made while the top of the stack is live, so it stays in a register.
        if (m_bound && *m_generation == m_boundAt)
        {
            return m_chain ? runChain() : steps<true>();
        }
        return steps<false>();
    }

    size_t variableCount() const { return m_slots.size(); }
    /// How many branches of conditionals the program may jump over.
    size_t skippableBranches() const { return m_skippable; }

private:
    // Two-operand operators whose right operand is the stack top (OP), a number (OP_NUMBER) or a variable
    // (OP_VARIABLE): an operand pushed just before its operator is folded into it, which saves a step.
    // Operators whose result a conditional tests: one computed just before the test is joined to it.
#define QUOR_RPN_PROGRAM_TESTS(X)                                                                            \
    X(LOGICAL_AND, ExpressionFvLogicalAnd)                                                                   \
    X(LOGICAL_OR, ExpressionFvLogicalOr)                                                                     \
    X(LESS, ExpressionFvST)                                                                                  \
    X(LESS_EQUAL, ExpressionFvSTOrEqual)                                                                     \
    X(GREATER, ExpressionFvLT)                                                                               \
    X(GREATER_EQUAL, ExpressionFvLTOrEqual)                                                                  \
    X(EQUAL, ExpressionFvEqualTo)                                                                            \
    X(NOT_EQUAL, ExpressionFvNotEqualTo)
#define QUOR_RPN_PROGRAM_BINARY_OPS(X)                                                                       \
    X(PLUS, ExpressionFvPlus)                                                                                \
    X(MINUS, ExpressionFvMinus)                                                                              \
    X(MUL, ExpressionFvMul)                                                                                  \
    X(DIV, ExpressionFvDiv)                                                                                  \
    X(MOD, ExpressionFvMod)                                                                                  \
    X(SHIFT_R, ExpressionFvShiftR)                                                                           \
    X(SHIFT_L, ExpressionFvShiftL)                                                                           \
    X(AND, ExpressionFvAnd)                                                                                  \
    X(OR, ExpressionFvOr)                                                                                    \
    X(XOR, ExpressionFvXor)                                                                                  \
    QUOR_RPN_PROGRAM_TESTS(X)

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
        // Jumps of conditionals; each reads the variables of the branch it jumps over.
        JUMP_IF_ZERO, // pops the condition; jumps over the then branch when it is 0
        JUMP,         // after the then branch: over the else branch
        SKIP_THEN,    // only the then branch can be skipped: when the condition on top is 0, a stand-in
        SKIP_ELSE,    // value replaces it; the same for the else branch when the condition is not 0
#define QUOR_RPN_PROGRAM_OP(OP, Class)                                                                       \
    JUMP_UNLESS_##OP, JUMP_UNLESS_##OP##_NUMBER, JUMP_UNLESS_##OP##_VARIABLE,
        QUOR_RPN_PROGRAM_TESTS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
    // A variable pushed just before an operator with a number or a variable of its own: one step
    // pushes the result (the second variable's slot is the next one).
#define QUOR_RPN_PROGRAM_OP(OP, Class) VARIABLE_##OP##_NUMBER, VARIABLE_##OP##_VARIABLE,
            QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
                END
    };
    // 32 bytes: the steps of a formula share as few cache lines as they can.
    struct Instruction
    {
        Op op;
        uint16_t readCount = 0; // the variable slots a jump reads: readCount of them from readFirst
        uint32_t slot = 0;      // variable slot of PUSH_VARIABLE
        union {
            double number = 0;   // value of PUSH_NUMBER
            const double* value; // where the variable lies while every variable is bound (see m_bound)
        };
        union {
            RPNTokenBase* token = nullptr; // functions that keep state
            struct
            {
                uint32_t target; // where a jump goes
                uint32_t readFirst;
            } branch;
            double operand;             // the number of a VARIABLE_*_NUMBER step
            const double* operandValue; // the second variable of a VARIABLE_*_VARIABLE step, when bound
        };
        const void* code = nullptr; // where the step's code begins, once the program has run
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
    /// The run, with every variable read through its step's address (`bound`) or through its slot.
    template <bool bound> double steps();
    /// The bound run of a chain (see m_chain): each step applies its operator to the value so far.
    double runChain() const;
    /// Whether the steps form a chain.
    bool isChain() const;
    /// Reads the variables of a branch jumped over, discarding their values.
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    void
    readSkipped(const Instruction& jump)
    {
        Slot* slot = m_slots.data() + jump.branch.readFirst;
        for (uint32_t i = 0; i < jump.readCount; ++i)
        {
            (void)read(slot[i]);
        }
    }
    /// After a run that read every variable: when all of them are bound to one table as it is now, the
    /// steps keep their addresses and the next runs read them straight while the table stays as it is.
    void keepAddresses();
    static bool isFoldable(Op op);
    /// Joins each variable pushed just before an operator taking a number or a variable into one step,
    /// where no jump lands between them.
    void joinOperands();
    /// The VARIABLE_* step of a push of a variable and `op`, or END.
    static Op joinedOperand(Op op);
    /// True for the VARIABLE_*_VARIABLE steps.
    static bool readsTwoSlots(Op op);
    static bool readsSlot(Op op);
    static bool joinedReadsSlot(Op op);
    /// The test step that also jumps when its result is 0, or END when `op` is not a test.
    static Op joinedTest(Op op);
    /// True when the step can neither fail nor keep state, apart from reading its variable.
    static bool cannotFail(const Instruction& instruction);
    /// Adds the jumps of the conditionals whose branches may be skipped; `operands` gives how many stack
    /// values each step takes.
    void addJumps(const std::vector<uint8_t>& operands);

    std::vector<Instruction> m_code;
    std::vector<Slot> m_slots;
    size_t m_depth = 0; // most values on the stack at once
    size_t m_skippable = 0;
    // Every variable is bound to the table whose count is at m_generation, as it was at m_boundAt.
    bool m_bound = false;
    bool m_threaded = false; // each step knows where its code begins
    // The steps are a chain: a variable, alone or with the first operator, then only the four arithmetic
    // operators each with a number or a variable, as in "clt * 1.8 + 32". Such a formula needs no
    // stack and no jumps, and runs in a plain loop without the threaded run's set-up.
    bool m_chain = false;
    // The chain is a variable times a number plus a number ("clt * 1.8 + 32", the usual scale and offset
    // of a reading): its two steps run without the chain's loop.
    bool m_scaleOffset = false;
    const uint64_t* m_generation = nullptr;
    uint64_t m_boundAt = 0;
};
