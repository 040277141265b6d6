#include "common/RPNProgram.h"

#include "common/RPNFunctions.h"

#include <cmath>
#include <cstddef>
#include <typeindex>
#include <unordered_map>

namespace {
struct OpInfo
{
    uint8_t op;
    unsigned operands;
};

template <class T> std::pair<const std::type_index, OpInfo> entry(uint8_t op, unsigned operands)
{
    return {std::type_index(typeid(T)), OpInfo{op, operands}};
}
} // namespace

bool RPNProgram::isFoldable(Op op)
{
    switch (op)
    {
#define QUOR_RPN_PROGRAM_OP(OP, Class) case OP:
        QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
        return true;
    default:
        return false;
    }
}

std::unique_ptr<RPNProgram> RPNProgram::prepare(const RPNTokenA& tokens)
{
    // Token classes whose every step the program repeats exactly, by exact class. Texts, table files and
    // curve look-ups are missing on purpose: they push texts or, on a failed look-up, nothing at all.
    static const std::unordered_map<std::type_index, OpInfo> known = {
        entry<ExpressionNumber>(PUSH_NUMBER, 0),
        entry<ExpressionVariable>(PUSH_VARIABLE, 0),
        entry<ExpressionFvPlus>(PLUS, 2),
        entry<ExpressionFvMinus>(MINUS, 2),
        entry<ExpressionFvMul>(MUL, 2),
        entry<ExpressionFvDiv>(DIV, 2),
        entry<ExpressionFvMod>(MOD, 2),
        entry<ExpressionFvShiftR>(SHIFT_R, 2),
        entry<ExpressionFvShiftL>(SHIFT_L, 2),
        entry<ExpressionFvAnd>(AND, 2),
        entry<ExpressionFvLogicalAnd>(LOGICAL_AND, 2),
        entry<ExpressionFvOr>(OR, 2),
        entry<ExpressionFvLogicalOr>(LOGICAL_OR, 2),
        entry<ExpressionFvXor>(XOR, 2),
        entry<ExpressionFvST>(LESS, 2),
        entry<ExpressionFvSTOrEqual>(LESS_EQUAL, 2),
        entry<ExpressionFvLT>(GREATER, 2),
        entry<ExpressionFvLTOrEqual>(GREATER_EQUAL, 2),
        entry<ExpressionFvEqualTo>(EQUAL, 2),
        entry<ExpressionFvNotEqualTo>(NOT_EQUAL, 2),
        entry<ExpressionFvNot>(NOT, 1),
        entry<ExpressionFvNegate>(NEGATE, 1),
        entry<ExpressionFvConditional>(CONDITIONAL, 3),
        entry<ExpressionFvFloor>(FLOOR, 1),
        entry<ExpressionFvSum>(SUM, 1),
        entry<ExpressionFvLog2>(LOG2, 1),
        entry<ExpressionFvLn>(LN, 1),
        entry<ExpressionFvExp>(EXP, 1),
        entry<ExpressionFvInterpolate>(INTERPOLATE, 5),
        entry<ExpressionFvSwitchCase8>(SWITCH_CASE8, 9),
        entry<ExpressionFvGetGPSDistance>(GPS_DISTANCE, 2),
        entry<ExpressionFvGetGPSCourse>(GPS_COURSE, 2),
    };

    std::unique_ptr<RPNProgram> program(new RPNProgram);
    program->m_code.reserve(tokens.size());
    size_t depth = 0;
    for (RPNTokenBase* token : tokens)
    {
        if (!token)
        {
            return nullptr;
        }
        auto it = known.find(std::type_index(typeid(*token)));
        if (it == known.end())
        {
            return nullptr;
        }
        const OpInfo& info = it->second;
        // A stack that runs short is an error whose place among other errors the token path keeps.
        if (depth < info.operands)
        {
            return nullptr;
        }
        depth = depth - info.operands + 1;
        program->m_depth = std::max(program->m_depth, depth);

        Instruction instruction;
        instruction.op = Op(info.op);
        if (info.op == PUSH_NUMBER)
        {
            // The token keeps its value private; it gives it up through the stack it pushes onto.
            RPNStack stack;
            token->interpret(stack);
            instruction.number = stack.pop().getNumber();
        }
        else if (info.op == PUSH_VARIABLE)
        {
            instruction.slot = uint32_t(program->m_slots.size());
            program->m_slots.push_back(Slot{static_cast<const ExpressionVariable*>(token), {}, true});
        }
        else
        {
            instruction.token = token;
        }
        if (isFoldable(instruction.op) && !program->m_code.empty())
        {
            // The operand pushed just before is the right one: read it in the operator's own step.
            const Instruction& last = program->m_code.back();
            if (last.op == PUSH_NUMBER || last.op == PUSH_VARIABLE)
            {
                instruction.op = Op(instruction.op + (last.op == PUSH_NUMBER ? 1 : 2));
                instruction.number = last.number;
                instruction.slot = last.slot;
                program->m_code.pop_back();
            }
        }
        program->m_code.push_back(instruction);
    }
    if (depth == 0)
    {
        return nullptr;
    }
    Instruction end;
    end.op = END;
    program->m_code.push_back(end);
    return program;
}

double RPNProgram::rebind(Slot& slot)
{
    VariableData* source = slot.token->getSource();
    if (source && slot.bindable)
    {
        VariableData::Binding binding;
        if (source->bindValue(slot.token->getName(), binding))
        {
            slot.binding = binding;
            return *binding.value;
        }
        slot.bindable = false;
    }
    // A source that hands out no addresses, or a name it does not know: the token asks the source and
    // reports a failure as it always does.
    slot.binding = VariableData::Binding();
    return slot.token->read();
}

#if defined(__GNUC__)
// Each step jumps straight to the code of the next: one indirect jump per step, which the processor
// predicts far better than the single shared jump of a switch.
#define QUOR_RPN_STEP(OP) L_##OP:
#define QUOR_RPN_NEXT goto* jump[(++in)->op]
#else
#define QUOR_RPN_STEP(OP) case OP:
#define QUOR_RPN_NEXT                                                                                        \
    ++in;                                                                                                    \
    continue
#endif

double RPNProgram::run()
{
    // The top of the stack lives in `top`, the values under it in s[0 .. n - 2]: most steps then work on a
    // register instead of storing and reloading memory. s[-1] takes the first push's empty top.
    double local[33];
    std::vector<double> heap;
    double* s = local + 1;
    if (m_depth > 32)
    {
        heap.resize(m_depth + 1);
        s = heap.data() + 1;
    }
    std::ptrdiff_t n = 0; // values on the stack, the top included
    double top = 0;
    const Instruction* in = m_code.data();
#if defined(__GNUC__)
    // clang-format off
    static const void* const jump[] = {
        &&L_PUSH_NUMBER,
        &&L_PUSH_VARIABLE,
#define QUOR_RPN_PROGRAM_OP(OP, Class) &&L_##OP, &&L_##OP##_NUMBER, &&L_##OP##_VARIABLE,
        QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
        &&L_NOT,
        &&L_NEGATE,
        &&L_CONDITIONAL,
        &&L_FLOOR,
        &&L_SUM,
        &&L_LOG2,
        &&L_LN,
        &&L_EXP,
        &&L_INTERPOLATE,
        &&L_SWITCH_CASE8,
        &&L_GPS_DISTANCE,
        &&L_GPS_COURSE,
        &&L_END,
    };
    // clang-format on
    static_assert(sizeof(jump) / sizeof(jump[0]) == END + 1, "one jump per step kind");
    goto* jump[in->op];
#else
    for (;;)
    {
        switch (in->op)
        {
#endif
    QUOR_RPN_STEP(PUSH_NUMBER)
    s[n - 1] = top;
    top = in->number;
    ++n;
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(PUSH_VARIABLE)
    {
        const double value = read(m_slots[in->slot]);
        s[n - 1] = top;
        top = value;
        ++n;
    }
    QUOR_RPN_NEXT;
#define QUOR_RPN_PROGRAM_STEP(OP, Class)                                                                     \
    QUOR_RPN_STEP(OP)                                                                                        \
    top = Class::compute(s[n - 2], top);                                                                     \
    --n;                                                                                                     \
    QUOR_RPN_NEXT;                                                                                           \
    QUOR_RPN_STEP(OP##_NUMBER)                                                                               \
    top = Class::compute(top, in->number);                                                                   \
    QUOR_RPN_NEXT;                                                                                           \
    QUOR_RPN_STEP(OP##_VARIABLE)                                                                             \
    top = Class::compute(top, read(m_slots[in->slot]));                                                      \
    QUOR_RPN_NEXT;
    QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_STEP)
#undef QUOR_RPN_PROGRAM_STEP
    QUOR_RPN_STEP(GPS_DISTANCE)
    top = static_cast<ExpressionFvGetGPSDistance*>(in->token)->next(s[n - 2], top);
    --n;
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(GPS_COURSE)
    top = static_cast<ExpressionFvGetGPSCourse*>(in->token)->next(s[n - 2], top);
    --n;
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(NOT)
    top = ExpressionFvNot::compute(top);
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(NEGATE)
    top = ExpressionFvNegate::compute(top);
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(CONDITIONAL)
    top = ExpressionFvConditional::compute(s[n - 3], s[n - 2], top);
    n -= 2;
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(FLOOR)
    top = std::floor(top);
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(SUM)
    top = static_cast<ExpressionFvSum*>(in->token)->add(top);
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(LOG2)
    top = ExpressionFvLog2::compute(top);
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(LN)
    top = ExpressionFvLn::compute(top);
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(EXP)
    top = ExpressionFvExp::compute(top);
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(INTERPOLATE)
    top = ExpressionFvInterpolate::compute(s[n - 5], s[n - 4], s[n - 3], s[n - 2], top);
    n -= 4;
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(SWITCH_CASE8)
    // It reads its nine values from memory.
    s[n - 1] = top;
    top = ExpressionFvSwitchCase8::compute(&s[n - 9]);
    n -= 8;
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(END)
    return top;
#if !defined(__GNUC__)
}
}
#endif
}
#undef QUOR_RPN_STEP
#undef QUOR_RPN_NEXT
