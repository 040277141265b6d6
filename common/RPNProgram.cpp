/*
 * Turns a formula's token list into a flat array of steps and runs it on a stack of plain doubles.
 * prepare translates the tokens, folds right operands into their operators, then calls addJumps,
 * joinOperands and isChain in that order, because each works on the steps the one before it laid
 * out. A program starts in the checked run, steps<false>, which finds its variables through their
 * slots; when that run ends well, keepAddresses writes the variables' addresses into the steps.
 * From then on steps<true> and runChain read through those addresses, which hold only while the
 * variable source's generation stays the one recorded.
 */
#include "common/RPNProgram.h"

#include "common/RPNFunctions.h"

#include <cmath>
#include <cstddef>
#include <typeindex>
#include <unordered_map>

namespace {
// What prepare needs to know of a token class: the step it becomes and how many stack values that
// step takes. Every step pushes exactly one value, so the results need no field.
struct OpInfo
{
    uint8_t op;
    unsigned operands;
};

// Builds one row of the table in prepare. The key is the exact class T, so a class derived from T
// has a different key and is not found under this row.
template <class T> std::pair<const std::type_index, OpInfo> entry(uint8_t op, unsigned operands)
{
    return {std::type_index(typeid(T)), OpInfo{op, operands}};
}
} // namespace

// True for the plain form of a binary operator, the one that takes both operands from the stack.
// Its _NUMBER and _VARIABLE forms give false, since their right operand is already folded in.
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

// True for the steps that read exactly one variable through their slot and exist before jumps and
// joined steps are made. addJumps counts slots with it, so a step kind that reads a slot but is
// not listed here would shift the slot ranges of skipped branches.
bool RPNProgram::readsSlot(Op op)
{
    switch (op)
    {
    case PUSH_VARIABLE:
#define QUOR_RPN_PROGRAM_OP(OP, Class) case OP##_VARIABLE:
        QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
        return true;
    default:
        return false;
    }
}

// Tells addJumps which steps may be left out of a branch not taken without changing the outcome. A
// step that can throw or keeps state between evaluations has to run either way. Kinds not listed
// count as failing, so an unlisted kind costs speed but not correctness.
bool RPNProgram::cannotFail(const Instruction& instruction)
{
    // The remainder fails on a zero divisor; only a number other than 0 is known before the run.
    if (instruction.op == MOD || instruction.op == MOD_VARIABLE)
    {
        return false;
    }
    if (instruction.op == MOD_NUMBER)
    {
        // The test is on the converted integer: x % 8 can be skipped, while x % 0 has to run so
        // that its error appears.
        return RPNInt::toInt32(instruction.number) != 0;
    }
    switch (instruction.op)
    {
    // Plain arithmetic: a division by zero gives an infinity or NaN, never an error; the integer
    // conversions saturate.
    case PUSH_NUMBER:
    case PUSH_VARIABLE:
#define QUOR_RPN_PROGRAM_OP(OP, Class)                                                                       \
    case OP:                                                                                                 \
    case OP##_NUMBER:                                                                                        \
    case OP##_VARIABLE:
        QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
    case NOT:
    case NEGATE:
    case CONDITIONAL:
    case FLOOR:
    case EXP:
    case INTERPOLATE:
        return true;
    // The logarithms and the selector fail outside their domain; the sum and the GPS functions keep
    // state between evaluations.
    default:
        return false;
    }
}

// Returns null when a token is null or of a class outside the table, when the stack would run
// short, or when there are no tokens; calculate then takes the path without a prepared form. The
// program keeps pointers to variable, sum and GPS tokens, so it must not be run after the tokens
// are deleted. As an example, a * 2 + b becomes VARIABLE_MUL_NUMBER with operand 2, then
// PLUS_VARIABLE.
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
    // Runs parallel to m_code, one entry per step, and has to be pushed and popped together with
    // it: addJumps uses it to find where each operand's computation began.
    std::vector<uint8_t> operands; // stack values each step takes
    operands.reserve(tokens.size());
    size_t depth = 0;
    for (RPNTokenBase* token : tokens)
    {
        // One token that cannot be repeated exactly gives up the whole formula; a program is never
        // made for only a part of it.
        if (!token)
        {
            return nullptr;
        }
        // typeid on the dereferenced pointer gives the class the object really has, not
        // RPNTokenBase.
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
        // The operands go and one result comes. A conditional at depth 3 gives 3 - 3 + 1 = 1, and
        // a push at depth 1 gives 1 - 0 + 1 = 2.
        depth = depth - info.operands + 1;
        // The peak is taken before folding, so it is an upper bound for the finished program;
        // steps sizes its stack by it and does no further check.
        program->m_depth = std::max(program->m_depth, depth);

        Instruction instruction;
        instruction.op = Op(info.op);
        // Counts what the step will really pop; folding the right operand below lowers it by one.
        unsigned taken = info.operands;
        if (info.op == PUSH_NUMBER)
        {
            // The token keeps its value private; it gives it up through the stack it pushes onto.
            RPNStack stack;
            token->interpret(stack);
            instruction.number = stack.pop().getNumber();
        }
        else if (info.op == PUSH_VARIABLE)
        {
            // Each variable token gets its own slot, even for a repeated name: a + a uses slots 0
            // and 1. Slots therefore follow step order, which joinOperands and the slot ranges of
            // the jumps rely on.
            instruction.slot = uint32_t(program->m_slots.size());
            program->m_slots.push_back(Slot{static_cast<const ExpressionVariable*>(token), {}, true});
        }
        else if (info.op == SUM || info.op == GPS_DISTANCE || info.op == GPS_COURSE)
        {
            // These three keep their running state in the token itself, so the step calls the
            // token instead of copying anything out of it.
            instruction.token = token;
        }
        // Each step pushes one value, so the last step in m_code is the one that produced the
        // right operand. If it is anything but a plain push, the operator stays in its stack form.
        if (isFoldable(instruction.op) && !program->m_code.empty())
        {
            // The operand pushed just before is the right one: read it in the operator's own step.
            const Instruction& last = program->m_code.back();
            if (last.op == PUSH_NUMBER || last.op == PUSH_VARIABLE)
            {
                // Relies on the order of Op: each binary operator is followed directly by its
                // _NUMBER form and then its _VARIABLE form.
                instruction.op = Op(instruction.op + (last.op == PUSH_NUMBER ? 1 : 2));
                instruction.number = last.number;
                instruction.slot = last.slot;
                // The number and slot are copied first, because `last` refers to the element
                // removed here.
                program->m_code.pop_back();
                operands.pop_back();
                --taken;
            }
        }
        program->m_code.push_back(instruction);
        operands.push_back(uint8_t(taken));
    }
    // Every token leaves at least one value, so this holds only for an empty token list.
    if (depth == 0)
    {
        return nullptr;
    }
    // The order matters. addJumps needs `operands`, which matches the steps only before they are
    // rearranged, and joinOperands needs the finished jumps to know which steps are jumped to.
    program->addJumps(operands);
    program->joinOperands();
    program->m_chain = program->isChain();
    // The shape x * 2 + 10, a variable scaled by a number and shifted by another, which runChain
    // computes without its loop.
    program->m_scaleOffset = program->m_chain && program->m_code.size() == 2 &&
                             program->m_code[0].op == VARIABLE_MUL_NUMBER &&
                             program->m_code[1].op == PLUS_NUMBER;
    // END is added last, so the passes above never meet it. Its index is the step count they
    // worked with, so a jump to one past the last step lands on END.
    Instruction end;
    end.op = END;
    program->m_code.push_back(end);
    return program;
}

// The four arithmetic operators of a chain.
#define QUOR_RPN_CHAIN_OPS(X)                                                                                \
    X(PLUS, ExpressionFvPlus)                                                                                \
    X(MINUS, ExpressionFvMinus)                                                                              \
    X(MUL, ExpressionFvMul)                                                                                  \
    X(DIV, ExpressionFvDiv)

// A chain starts from one variable and changes that single value with arithmetic steps whose right
// operand is a number or variable, as in x * 2 - y. It then needs neither stack nor jumps. Called
// before END is added, which would otherwise make the answer false.
bool RPNProgram::isChain() const
{
    // A nonzero m_skippable means addJumps put jumps into the program, and runChain cannot follow
    // them.
    if (m_code.empty() || m_skippable != 0)
    {
        return false;
    }
    switch (m_code.front().op)
    {
    case PUSH_VARIABLE:
#define QUOR_RPN_PROGRAM_OP(OP, Class)                                                                       \
    case VARIABLE_##OP##_NUMBER:                                                                             \
    case VARIABLE_##OP##_VARIABLE:
        QUOR_RPN_CHAIN_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
        break;
    // A formula that begins with a number, such as 2 * x, is no chain: its first step is
    // PUSH_NUMBER.
    default:
        return false;
    }
    // Only forms with a folded right operand are allowed. A plain operator would need a second
    // value on a stack, and a joined step in the middle would push one.
    for (size_t i = 1; i < m_code.size(); ++i)
    {
        switch (m_code[i].op)
        {
#define QUOR_RPN_PROGRAM_OP(OP, Class)                                                                       \
    case OP##_NUMBER:                                                                                        \
    case OP##_VARIABLE:
            QUOR_RPN_CHAIN_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
            break;
        default:
            return false;
        }
    }
    return true;
}

// Computes a program for which isChain holds, keeping the one value in `top`. It reads through the
// addresses that keepAddresses stored, without checking them, so the caller has to make sure that
// they are still current.
double RPNProgram::runChain() const
{
    // Only while every variable is bound: each step reads its value through its address.
    const Instruction* in = m_code.data();
    if (m_scaleOffset)
    {
        // The two steps one after the other: the product is rounded before the sum, as in the loop.
        const double scaled = ExpressionFvMul::compute(*in[0].value, in[0].operand);
        return ExpressionFvPlus::compute(scaled, in[1].number);
    }
    // The first step fills `top`. For x - y it is VARIABLE_MINUS_VARIABLE with x as the left
    // operand and y as the right.
    double top = 0;
    switch (in->op)
    {
    case PUSH_VARIABLE:
        top = *in->value;
        break;
#define QUOR_RPN_PROGRAM_OP(OP, Class)                                                                       \
    case VARIABLE_##OP##_NUMBER:                                                                             \
        top = Class::compute(*in->value, in->operand);                                                       \
        break;                                                                                               \
    case VARIABLE_##OP##_VARIABLE:                                                                           \
        top = Class::compute(*in->value, *in->operandValue);                                                 \
        break;
        QUOR_RPN_CHAIN_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
    default:
        // Not reached for a chain: isChain admits only the first steps handled above.
        break;
    }
    // Begins with the second step. There is no count to test: END stops the loop, at once when the
    // first step was the whole formula.
    for (++in;; ++in)
    {
        switch (in->op)
        {
#define QUOR_RPN_PROGRAM_OP(OP, Class)                                                                       \
    case OP##_NUMBER:                                                                                        \
        top = Class::compute(top, in->number);                                                               \
        break;                                                                                               \
    case OP##_VARIABLE:                                                                                      \
        top = Class::compute(top, *in->value);                                                               \
        break;
            QUOR_RPN_CHAIN_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
        default: // END
            return top;
        }
    }
}
#undef QUOR_RPN_CHAIN_OPS

// The single step that replaces a variable push and the operator after it, or END when there is
// none. END can serve as that mark because no joined form has its value.
RPNProgram::Op RPNProgram::joinedOperand(Op op)
{
    switch (op)
    {
#define QUOR_RPN_PROGRAM_OP(OP, Class)                                                                       \
    case OP##_NUMBER:                                                                                        \
        return VARIABLE_##OP##_NUMBER;                                                                       \
    case OP##_VARIABLE:                                                                                      \
        return VARIABLE_##OP##_VARIABLE;
        QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
    default:
        return END;
    }
}

// The joined steps whose right operand is a variable too. They name only the first slot; the
// second is the one right after it.
bool RPNProgram::readsTwoSlots(Op op)
{
    switch (op)
    {
#define QUOR_RPN_PROGRAM_OP(OP, Class) case VARIABLE_##OP##_VARIABLE:
        QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
        return true;
    default:
        return false;
    }
}

// Merges a variable push with the operator that uses it as its left operand, then moves the jump
// targets to the new positions. In x * 2 the steps PUSH_VARIABLE and MUL_NUMBER become one
// VARIABLE_MUL_NUMBER, which saves a dispatch.
void RPNProgram::joinOperands()
{
    const size_t count = m_code.size();
    // Marks the steps some jump lands on. The extra entry is for a jump to the end, where END will
    // stand.
    std::vector<bool> landing(count + 1, false);
    for (const Instruction& step : m_code)
    {
        // The test is a range of Op, so every jump kind has to stay between JUMP_IF_ZERO and
        // VARIABLE_PLUS_NUMBER in the enumeration.
        if (step.op >= JUMP_IF_ZERO && step.op < VARIABLE_PLUS_NUMBER) // every kind of jump
        {
            landing[step.branch.target] = true;
        }
    }
    // The new index of each old step, used to correct the targets once all steps are placed.
    std::vector<uint32_t> moved(count + 1);
    std::vector<Instruction> code;
    code.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        moved[i] = uint32_t(code.size());
        const Instruction& step = m_code[i];
        // An operator that is jumped to has to stay a step of its own. In (c ? 1 : x) + 2 the jump
        // after the 1 lands on the + 2; merged with the push of x, that step would read x and
        // ignore the 1.
        Op joined = i + 1 < count && step.op == PUSH_VARIABLE && !landing[i + 1]
                        ? joinedOperand(m_code[i + 1].op)
                        : END;
        // The joined step finds its second variable at slot + 1, so any other pair of slots stays
        // two steps.
        if (joined != END && readsTwoSlots(joined) && m_code[i + 1].slot != step.slot + 1)
        {
            joined = END;
        }
        if (joined == END)
        {
            code.push_back(step);
            continue;
        }
        // The operator's own variable is the slot after the pushed one (slots are made in step order),
        // which the step finds without keeping it.
        Instruction both = step;
        both.op = joined;
        if (!readsTwoSlots(joined))
        {
            both.operand = m_code[i + 1].number;
        }
        code.push_back(both);
        // Advances past the operator as well and maps it to the joined step. No jump uses this
        // entry, since an operator that is landed on is never merged.
        moved[++i] = uint32_t(code.size() - 1);
    }
    // A jump to the end stays a jump to the end.
    moved[count] = uint32_t(code.size());
    for (Instruction& step : code)
    {
        if (step.op >= JUMP_IF_ZERO && step.op < VARIABLE_PLUS_NUMBER)
        {
            step.branch.target = moved[step.branch.target];
        }
    }
    m_code = std::move(code);
}

// Lets a conditional compute only the branch it needs, where leaving out the other cannot change
// the result or an error. A branch that may fail or keeps state is still computed. Expects one
// entry of `operands` per step. With no branch to skip, m_code stays as it is.
void RPNProgram::addJumps(const std::vector<uint8_t>& operands)
{
    // Each value on the stack is the result of the steps from where its computation began up to the step
    // that pushed it. A conditional's three operands are thus three adjoining runs of steps: condition,
    // then branch, else branch.
    struct Conditional
    {
        // The positions of the conditional step and of the first step of each branch. The
        // condition ends right before thenBegins, so its own start is not needed.
        uint32_t at, thenBegins, elseBegins;
    };
    const size_t count = m_code.size();
    std::vector<Conditional> conditionals;
    // Running totals: the difference of two entries tells about a whole run of steps without
    // walking it.
    std::vector<uint32_t> failingBefore(count + 1, 0); // steps before i that may fail or keep state
    std::vector<uint32_t> slotsBefore(count + 1, 0);   // variable slots of the steps before i
    std::vector<uint32_t> begins;                      // where each value on the stack began
    for (uint32_t i = 0; i < count; ++i)
    {
        const Instruction& step = m_code[i];
        failingBefore[i + 1] = failingBefore[i] + (cannotFail(step) ? 0 : 1);
        slotsBefore[i + 1] = slotsBefore[i] + (readsSlot(step.op) ? 1 : 0);
        const size_t taken = operands[i];
        // A value's computation begins where its deepest operand began, or at the step itself when
        // it takes none. The index stays in range because prepare has refused formulas whose stack
        // runs short.
        const uint32_t begin = taken ? begins[begins.size() - taken] : i;
        if (step.op == CONDITIONAL)
        {
            // The else value is on top and the then value right under it, hence the last and the
            // second to last entry.
            conditionals.push_back({i, begins[begins.size() - 2], begins[begins.size() - 1]});
        }
        begins.resize(begins.size() - taken);
        begins.push_back(begin);
    }
    if (conditionals.empty())
    {
        return;
    }

    // The jumps to add before steps, and the conditionals that give way to them. The step before the
    // beginning of a branch ends the condition or the then branch of exactly one conditional, so no two
    // conditionals add a jump at the same place.
    enum Kind : uint8_t
    {
        NONE,
        THEN_OVER, // JUMP_IF_ZERO before the then branch, when both branches can be skipped
        ELSE_OVER, // JUMP before the else branch
        THEN_ONLY, // SKIP_THEN
        ELSE_ONLY  // SKIP_ELSE
    };
    // The jump to put before a step, and the index in `conditionals` of the conditional it serves.
    struct Insert
    {
        Kind kind = NONE;
        uint32_t conditional = 0;
    };
    std::vector<Insert> inserts(count + 1);
    std::vector<bool> dropped(count, false);
    // Whether the steps from `from` up to but not including `to` may be skipped: none can fail or
    // keep state, and their slots can be counted in the 16 bits of readCount.
    auto clean = [&](uint32_t from, uint32_t to) {
        // Slots are made in step order, one per reading step, so a run's slots adjoin.
        return failingBefore[to] == failingBefore[from] && slotsBefore[to] - slotsBefore[from] <= 0xFFFF;
    };
    for (uint32_t c = 0; c < conditionals.size(); ++c)
    {
        const Conditional& cond = conditionals[c];
        const bool thenClean = clean(cond.thenBegins, cond.elseBegins);
        const bool elseClean = clean(cond.elseBegins, cond.at);
        if (inserts[cond.thenBegins].kind != NONE || inserts[cond.elseBegins].kind != NONE)
        {
            continue; // cannot happen (see above); the conditional then simply computes both branches
        }
        if (thenClean && elseClean)
        {
            // With jumps around both branches each path leaves exactly one value, the one wanted,
            // so nothing is left to choose and the conditional step goes.
            inserts[cond.thenBegins] = {THEN_OVER, c};
            inserts[cond.elseBegins] = {ELSE_OVER, c};
            dropped[cond.at] = true;
            m_skippable += 2;
        }
        else if (thenClean)
        {
            // As in x > 0 ? x : ln(x): the logarithm can fail, so the else branch runs for every
            // x, and only the then branch is jumped over. The conditional step stays to pick the
            // value.
            inserts[cond.thenBegins] = {THEN_ONLY, c};
            ++m_skippable;
        }
        else if (elseClean)
        {
            inserts[cond.elseBegins] = {ELSE_ONLY, c};
            ++m_skippable;
        }
    }
    if (m_skippable == 0)
    {
        return;
    }

    // Lay the steps out again with the jumps; `before[i]` is where the jumps added before step i begin,
    // `after[i]` where step i itself lands.
    std::vector<Instruction> code;
    // A conditional adds at most two jumps.
    code.reserve(count + 2 * conditionals.size());
    std::vector<uint32_t> before(count + 1);
    std::vector<uint32_t> after(count + 1);
    std::vector<std::pair<uint32_t, Insert>> jumps; // where each jump lies
    for (uint32_t i = 0; i < count; ++i)
    {
        before[i] = uint32_t(code.size());
        // A jump goes in ahead of the step it was planned for, so falling out of the step before
        // always meets it.
        const Insert insert = inserts[i];
        if (insert.kind != NONE)
        {
            Instruction jump;
            // Only JUMP_IF_ZERO consumes the condition; the SKIP kinds leave it for the
            // conditional step. The step before must not be a dropped conditional: in (a ? b : c >
            // 1) ? x : y the last step laid out is the inner else branch's test, which the path
            // through b never runs, so that test cannot carry the outer jump.
            const Op joined =
                insert.kind == THEN_OVER && i > 0 && !dropped[i - 1] ? joinedTest(code.back().op) : END;
            if (joined != END)
            {
                // The condition's last step is a test: it jumps itself.
                code.back().op = joined;
                // The targets are filled in after the layout, when the places of later steps are
                // known.
                jumps.emplace_back(uint32_t(code.size() - 1), insert);
            }
            else
            {
                jump.op = insert.kind == THEN_OVER   ? JUMP_IF_ZERO
                          : insert.kind == ELSE_OVER ? JUMP
                          : insert.kind == THEN_ONLY ? SKIP_THEN
                                                     : SKIP_ELSE;
                jumps.emplace_back(uint32_t(code.size()), insert);
                code.push_back(jump);
            }
        }
        // For a dropped conditional this is simply the place of whatever follows it.
        after[i] = uint32_t(code.size());
        if (!dropped[i])
        {
            code.push_back(m_code[i]);
        }
    }
    before[count] = after[count] = uint32_t(code.size());
    for (const auto& placed : jumps)
    {
        Instruction& jump = code[placed.first];
        const Conditional& cond = conditionals[placed.second.conditional];
        uint32_t from = cond.thenBegins;
        uint32_t to = cond.elseBegins;
        switch (placed.second.kind)
        {
        case THEN_OVER:
            // Landing on that jump instead would skip the else branch too and leave no value.
            jump.branch.target = after[cond.elseBegins]; // past the jump over the else branch
            break;
        case ELSE_OVER:
            // `before`, not `after`: in a ? (b ? 1 : 2) : 3 the step after the inner conditional
            // begins the outer else branch, and the outer jump placed there has to run, or the 3
            // would be computed on top of the inner value.
            jump.branch.target = before[cond.at + 1]; // where the conditional's value is used
            from = cond.elseBegins;
            to = cond.at;
            break;
        case THEN_ONLY:
            jump.branch.target = before[cond.elseBegins];
            break;
        case ELSE_ONLY:
            jump.branch.target = before[cond.at]; // the conditional itself, which picks the then value
            from = cond.elseBegins;
            to = cond.at;
            break;
        case NONE:
            break;
        }
        // The slots of the branch jumped over. The checked run reads them although their values
        // are not used, so a missing variable there is reported just as without the jump.
        jump.branch.readFirst = slotsBefore[from];
        // The cast loses nothing, as `clean` refused branches with more than 0xFFFF slots.
        jump.readCount = uint16_t(slotsBefore[to] - slotsBefore[from]);
    }
    m_code = std::move(code);
}

// The form of a test that jumps by itself instead of pushing its result, or END when the step is
// not a test. In x > 5 ? a : b the steps GREATER_NUMBER and JUMP_IF_ZERO become one
// JUMP_UNLESS_GREATER_NUMBER.
RPNProgram::Op RPNProgram::joinedTest(Op op)
{
    switch (op)
    {
#define QUOR_RPN_PROGRAM_OP(OP, Class)                                                                       \
    case OP:                                                                                                 \
        return JUMP_UNLESS_##OP;                                                                             \
    case OP##_NUMBER:                                                                                        \
        return JUMP_UNLESS_##OP##_NUMBER;                                                                    \
    case OP##_VARIABLE:                                                                                      \
        return JUMP_UNLESS_##OP##_VARIABLE;
        QUOR_RPN_PROGRAM_TESTS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
    default:
        return END;
    }
}

// Called when a checked run reaches END. Stores each variable's address in the steps that read it,
// provided that every slot is bound and all of them share one generation counter and one value of
// it. Otherwise the program stays unbound, and a later checked run tries again.
void RPNProgram::keepAddresses()
{
    // Stands in for a source's counter in a formula without variables: it stays 0, equal to the 0
    // in `boundAt`. It is static because m_generation keeps pointing at it after the return.
    static const uint64_t noTable = 0;
    m_bound = false;
    const uint64_t* generation = &noTable;
    uint64_t boundAt = 0;
    for (const Slot& slot : m_slots)
    {
        // The slot had to be read through its token, so there is no address to keep.
        if (!slot.binding.valid())
        {
            return;
        }
        // The first slot sets the counter and value that the others have to match. One comparison
        // can then vouch for all addresses; variables from two different sources never pass.
        if (generation == &noTable)
        {
            generation = slot.binding.generation;
            boundAt = slot.binding.boundAt;
        }
        else if (slot.binding.generation != generation || slot.binding.boundAt != boundAt)
        {
            return;
        }
    }
    for (Instruction& step : m_code)
    {
        // Steps that read one slot, the jumping tests included.
        if (readsSlot(step.op) || joinedReadsSlot(step.op))
        {
            step.value = m_slots[step.slot].binding.value;
        }
        else if (step.op >= VARIABLE_PLUS_NUMBER && step.op < END)
        {
            step.value = m_slots[step.slot].binding.value;
            if (readsTwoSlots(step.op))
            {
                // The joined step names the slot of its left variable; the right one is the next
                // slot.
                step.operandValue = m_slots[step.slot + 1].binding.value;
            }
        }
    }
    m_generation = generation;
    m_boundAt = boundAt;
    // Set last, after every early return, so it is true only when all the addresses are in place.
    m_bound = true;
}

// The jumping tests that compare with a variable. They are kept apart from readsSlot, which serves
// addJumps before such steps exist.
bool RPNProgram::joinedReadsSlot(Op op)
{
    switch (op)
    {
#define QUOR_RPN_PROGRAM_OP(OP, Class) case JUMP_UNLESS_##OP##_VARIABLE:
        QUOR_RPN_PROGRAM_TESTS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
        return true;
    default:
        return false;
    }
}

// Binds the slot to its variable anew and returns the current value. Without a binding the value,
// or the exception, comes from the token.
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
        // A source that refuses once is not asked to bind again while this flag is down; the
        // slot's value comes from the token.
        slot.bindable = false;
    }
    // A source that hands out no addresses, or a name it does not know: the token asks the source and
    // reports a failure as it always does.
    slot.binding = VariableData::Binding();
    // The binding was cleared first, so that keepAddresses cannot take an old address for a valid
    // one, even if this call throws.
    return slot.token->read();
}

#if defined(__GNUC__)
// Each step jumps straight to the code of the next: one indirect jump per step, which the processor
// predicts far better than the single shared jump of a switch.
// Each step holds the address of its code in the bound run, which saves looking it up in the table; the
// checked run looks it up.
#define QUOR_RPN_STEP(OP) L_##OP:
// `bound` is a template constant, so each instantiation keeps just one of the two look-ups.
#define QUOR_RPN_DISPATCH goto*(bound ? in->code : jump[in->op])
// This and QUOR_RPN_GOTO expand to several statements, so under an if they need braces.
#define QUOR_RPN_NEXT                                                                                        \
    ++in;                                                                                                    \
    QUOR_RPN_DISPATCH
// The target is an index into m_code, not an offset from the current step.
#define QUOR_RPN_GOTO(TARGET)                                                                                \
    in = code + (TARGET);                                                                                    \
    QUOR_RPN_DISPATCH
#else
#define QUOR_RPN_STEP(OP) case OP:
// `continue` goes back to the loop around the switch in steps, which then dispatches on the new
// `in`.
#define QUOR_RPN_NEXT                                                                                        \
    ++in;                                                                                                    \
    continue
#define QUOR_RPN_GOTO(TARGET)                                                                                \
    in = code + (TARGET);                                                                                    \
    continue
#endif
// When `skip` holds: reads the variables of the branch jumped over and pushes a stand-in for its value.
#define QUOR_RPN_SKIP_WITH_STAND_IN(skip)                                                                    \
    if (skip)                                                                                                \
    {                                                                                                        \
        if (!bound)                                                                                          \
        {                                                                                                    \
            readSkipped(*in);                                                                                \
        }                                                                                                    \
        s[n - 1] = top;                                                                                      \
        top = 0;                                                                                             \
        ++n;                                                                                                 \
        QUOR_RPN_GOTO(in->branch.target);                                                                    \
    }                                                                                                        \
    QUOR_RPN_NEXT
// The value of the step's own variable: a plain load in the bound run, and in the checked run a
// read through the slot.
#define QUOR_RPN_READ (bound ? *in->value : read(m_slots[in->slot]))
// Pops nothing more: jumps over the then branch, reading its variables, when the condition `c` is 0.
#define QUOR_RPN_JUMP_IF_ZERO(c)                                                                             \
    if ((c) == 0)                                                                                            \
    {                                                                                                        \
        if (!bound)                                                                                          \
        {                                                                                                    \
            readSkipped(*in);                                                                                \
        }                                                                                                    \
        QUOR_RPN_GOTO(in->branch.target);                                                                    \
    }                                                                                                        \
    QUOR_RPN_NEXT

// Runs the steps up to END and returns the top value. The bound run trusts the stored addresses
// and leaves out the reads for skipped branches; the checked run does both in full and prepares
// the addresses. Take (a + b) * (c + d): the first sum goes to `top` with n = 1, the second moves
// it to s[0] and makes n = 2, and the product takes s[0] and `top` and leaves n = 1.
template <bool bound> double RPNProgram::steps()
{
    // The top of the stack lives in `top`, the values under it in s[0 .. n - 2]: most steps then work on a
    // register instead of storing and reloading memory. s[-1] takes the first push's empty top.
    double local[33];
    // Stays empty, and so allocates nothing, unless the formula is deeper than 32 values.
    std::vector<double> heap;
    double* s = local + 1;
    // 33 doubles give s[-1] to s[31]. All 32 places are needed at full depth, because SWITCH_CASE8
    // writes `top` to s[n - 1].
    if (m_depth > 32)
    {
        heap.resize(m_depth + 1);
        s = heap.data() + 1;
    }
    // Signed, because the first push stores to s[n - 1] with n = 0.
    std::ptrdiff_t n = 0; // values on the stack, the top included
    double top = 0;
    const Instruction* const code = m_code.data();
    const Instruction* in = code;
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
        &&L_JUMP_IF_ZERO,
        &&L_JUMP,
        &&L_SKIP_THEN,
        &&L_SKIP_ELSE,
#define QUOR_RPN_PROGRAM_OP(OP, Class) &&L_JUMP_UNLESS_##OP, &&L_JUMP_UNLESS_##OP##_NUMBER, &&L_JUMP_UNLESS_##OP##_VARIABLE,
        QUOR_RPN_PROGRAM_TESTS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
#define QUOR_RPN_PROGRAM_OP(OP, Class) &&L_VARIABLE_##OP##_NUMBER, &&L_VARIABLE_##OP##_VARIABLE,
        QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_OP)
#undef QUOR_RPN_PROGRAM_OP
        &&L_END,
    };
    // clang-format on
    static_assert(sizeof(jump) / sizeof(jump[0]) == END + 1, "one jump per step kind");
    // The first bound run writes into each step the address of its code. Those labels belong to
    // this instantiation, so the checked run must not use them. It has to happen before the first
    // dispatch, which already reads `code`.
    if (bound && !m_threaded)
    {
        for (Instruction& step : m_code)
        {
            step.code = jump[step.op];
        }
        m_threaded = true;
    }
    QUOR_RPN_DISPATCH;
#else
    // Left only by the return at END or by an exception.
    for (;;)
    {
        switch (in->op)
        {
#endif
    QUOR_RPN_STEP(PUSH_NUMBER)
    s[n - 1] = top;
    // The old top has just been stored under it; with an empty stack that store went to s[-1] and
    // is never used as an operand.
    top = in->number;
    ++n;
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(PUSH_VARIABLE)
    {
        const double value = QUOR_RPN_READ;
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
    top = Class::compute(top, QUOR_RPN_READ);                                                                \
    QUOR_RPN_NEXT;
    // The left operand comes first in each call: s[n - 2] in the plain form, `top` in the folded
    // ones. For 7 - x the 7 is in `top` and x is read by the step. The folded forms replace `top`
    // and leave n alone.
    QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_STEP)
#undef QUOR_RPN_PROGRAM_STEP
    QUOR_RPN_STEP(GPS_DISTANCE)
    top = static_cast<ExpressionFvGetGPSDistance*>(in->token)->next(s[n - 2], top);
    // Two values became one. The state carried to the next evaluation is in the token, so this
    // step has to run once per evaluation.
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
    // Five values in, one out.
    n -= 4;
    QUOR_RPN_NEXT;
    QUOR_RPN_STEP(SWITCH_CASE8)
    // It reads its nine values from memory.
    s[n - 1] = top;
    // The nine values lie side by side from s[n - 9] to s[n - 1], once `top` has been stored as
    // well.
    top = ExpressionFvSwitchCase8::compute(&s[n - 9]);
    n -= 8;
    QUOR_RPN_NEXT;
    // A condition other than 0, NaN included, takes the then branch, as ExpressionFvConditional does.
    QUOR_RPN_STEP(JUMP_IF_ZERO)
    {
        // The condition is popped before the jump, so both branches start from the same stack.
        // With nothing under it, s[n - 2] is s[-1], which the first push has filled.
        const double c = top;
        top = s[n - 2];
        --n;
        QUOR_RPN_JUMP_IF_ZERO(c);
    }
    QUOR_RPN_STEP(JUMP)
    if (!bound)
    {
        readSkipped(*in);
    }
    // The then value is already in `top` and stays the conditional's result.
    QUOR_RPN_GOTO(in->branch.target);
    QUOR_RPN_STEP(SKIP_THEN)
    // The conditional picks the else value; the then value it passes over may be anything.
    QUOR_RPN_SKIP_WITH_STAND_IN(top == 0);
    QUOR_RPN_STEP(SKIP_ELSE)
    QUOR_RPN_SKIP_WITH_STAND_IN(s[n - 2] != 0);
#define QUOR_RPN_PROGRAM_STEP(OP, Class)                                                                     \
    QUOR_RPN_STEP(JUMP_UNLESS_##OP)                                                                          \
    {                                                                                                        \
        const double c = Class::compute(s[n - 2], top);                                                      \
        top = s[n - 3];                                                                                      \
        n -= 2;                                                                                              \
        QUOR_RPN_JUMP_IF_ZERO(c);                                                                            \
    }                                                                                                        \
    QUOR_RPN_STEP(JUMP_UNLESS_##OP##_NUMBER)                                                                 \
    {                                                                                                        \
        const double c = Class::compute(top, in->number);                                                    \
        top = s[n - 2];                                                                                      \
        --n;                                                                                                 \
        QUOR_RPN_JUMP_IF_ZERO(c);                                                                            \
    }                                                                                                        \
    QUOR_RPN_STEP(JUMP_UNLESS_##OP##_VARIABLE)                                                               \
    {                                                                                                        \
        const double c = Class::compute(top, QUOR_RPN_READ);                                                 \
        top = s[n - 2];                                                                                      \
        --n;                                                                                                 \
        QUOR_RPN_JUMP_IF_ZERO(c);                                                                            \
    }
    // The plain form pops both operands of the test, the other two pop just the left one; none
    // pushes the result, as the jump uses it up. With x = 3, the test of x > 5 gives 0 and jumps
    // to the else branch.
    QUOR_RPN_PROGRAM_TESTS(QUOR_RPN_PROGRAM_STEP)
#undef QUOR_RPN_PROGRAM_STEP
#define QUOR_RPN_PROGRAM_STEP(OP, Class)                                                                     \
    QUOR_RPN_STEP(VARIABLE_##OP##_NUMBER)                                                                    \
    {                                                                                                        \
        const double a = QUOR_RPN_READ;                                                                      \
        s[n - 1] = top;                                                                                      \
        top = Class::compute(a, in->operand);                                                                \
        ++n;                                                                                                 \
    }                                                                                                        \
    QUOR_RPN_NEXT;                                                                                           \
    QUOR_RPN_STEP(VARIABLE_##OP##_VARIABLE)                                                                  \
    {                                                                                                        \
        const double a = QUOR_RPN_READ;                                                                      \
        const double b = bound ? *in->operandValue : read(m_slots[in->slot + 1]);                            \
        s[n - 1] = top;                                                                                      \
        top = Class::compute(a, b);                                                                          \
        ++n;                                                                                                 \
    }                                                                                                        \
    QUOR_RPN_NEXT;
    QUOR_RPN_PROGRAM_BINARY_OPS(QUOR_RPN_PROGRAM_STEP)
#undef QUOR_RPN_PROGRAM_STEP
    QUOR_RPN_STEP(END)
    if (!bound)
    {
        // Reached only when no step threw. The variables of skipped branches have been read as
        // well by then, so their slots can be bound too.
        keepAddresses();
    }
    // Values left under the top are ignored.
    return top;
#if !defined(__GNUC__)
}
}
#endif
}
// The template's body is in this file only, so both forms are instantiated here for callers
// elsewhere to link against.
template double RPNProgram::steps<true>();
template double RPNProgram::steps<false>();

#undef QUOR_RPN_STEP
#undef QUOR_RPN_NEXT
#undef QUOR_RPN_DISPATCH
#undef QUOR_RPN_GOTO
#undef QUOR_RPN_JUMP_IF_ZERO
#undef QUOR_RPN_READ
#undef QUOR_RPN_SKIP_WITH_STAND_IN
