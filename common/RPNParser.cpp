/*
 * Turns formula text into a value in three steps: parseInfix cuts the text into tokens, infixToRpn
 * reorders them into RPN, and evaluate runs them over a stack. Converted formulas, with a prepared
 * program where there is one, stay in a bounded cache, so a repeated formula skips the first two
 * steps. The token list, the stack and m_rpn are working state shared by the parser's methods, so
 * one parser serves one caller at a time. Token ownership moves from the infix list to the RPN
 * list once conversion succeeds, and the clean-up paths depend on that. Formulas that failed for
 * lack of a variable are remembered apart and are not parsed again until their variables answer.
 */
#include "common/RPNParser.h"

#include "common/Logger.h"
#include "common/StringUtil.h"

#include <wx/regex.h>

// Tries the two recent slots chosen for this text, then the map. Returns null when the formula is
// not cached, and the caller then has to build it.
RPNCache::Formula* RPNCache::lookupElsewhere(const wxString& formula)
{
    if (!m_recent)
    {
        return nullptr; // nothing was ever inserted
    }
    const wxStringCharType* text = formula.wx_str();
    Recent* pair = recentPair(text);
    Entry* entry = nullptr;
    if (holds(pair[0], formula, text))
    {
        entry = pair[0].entry;
    }
    else if (holds(pair[1], formula, text))
    {
        entry = pair[1].entry;
        // The last used slot of a pair comes first, so a miss pushes out the older one: with A, B
        // a hit on B gives B, A, and a new C then gives C, B.
        std::swap(pair[0], pair[1]);
    }
    else
    {
        auto it = m_entries.find(formula);
        if (it == m_entries.end())
        {
            return nullptr;
        }
        entry = it->second.get();
        pair[1] = pair[0];
        pair[0] = Recent{text, it->first.wx_str(), it->first.length(), entry};
    }
    touch(*entry);
    return entry;
}

// The handle keeps the Formula object alive after the cache erases it, but not its tokens: drop
// frees those and clears the object's cache pointer.
std::shared_ptr<RPNCache::Formula> RPNCache::share(const wxString& formula) const
{
    auto it = m_entries.find(formula);
    return it == m_entries.end() ? nullptr : it->second;
}

// Takes over the token list and its tokens. They live until the formula is replaced, evicted,
// erased or cleared.
void RPNCache::insert(const wxString& formula, RPNTokenA* tokens, std::unique_ptr<RPNProgram> program)
{
    // An existing entry has to go first: emplace below would leave it in place, so the new tokens
    // would have no owner and m_order would list the text twice.
    erase(formula);
    // Makes room before adding, so the size does not pass the capacity: with room for 3 and 3
    // held, the entry at the back of m_order goes and the new one is the third.
    while (m_entries.size() >= m_capacity && !m_order.empty())
    {
        erase(m_order.back());
    }
    if (!m_recent)
    {
        m_recent.reset(new Recent[RecentSlots]);
    }
    m_order.push_front(formula);
    auto entry = std::make_shared<Formula>();
    entry->tokens = tokens;
    entry->program = std::move(program);
    entry->cache = this;
    entry->age = m_order.begin();
    m_entries.emplace(formula, std::move(entry));
}

// The slots hold plain pointers, so this must run before the entry is released. The loop goes on
// after a hit because the same entry may sit in more than one slot.
void RPNCache::forgetRecent(const Entry* entry)
{
    if (!m_recent)
    {
        return;
    }
    for (size_t i = 0; i < RecentSlots; ++i)
    {
        if (m_recent[i].entry == entry)
        {
            m_recent[i] = Recent();
        }
    }
}

void RPNCache::drop(Formula& formula)
{
    // Handles may still hold the formula; they see it dropped and never reach the freed tokens.
    formula.cache = nullptr;
    formula.program.reset(); // first: it only refers to the tokens
    deleteTokens(formula.tokens);
    formula.tokens = nullptr;
}

void RPNCache::erase(const wxString& formula)
{
    auto it = m_entries.find(formula);
    if (it == m_entries.end())
    {
        return;
    }
    forgetRecent(it->second.get());
    // This may destroy the very string that `formula` refers to, as insert passes m_order.back().
    // From here on only the iterator is used.
    m_order.erase(it->second->age);
    drop(*it->second);
    m_entries.erase(it);
}

// Empties the slots in one pass at the end instead of once per entry, as erase would. The slot
// array itself stays allocated for later inserts.
void RPNCache::clear()
{
    for (auto& entry : m_entries)
    {
        drop(*entry.second);
    }
    m_entries.clear();
    m_order.clear();
    if (m_recent)
    {
        for (size_t i = 0; i < RecentSlots; ++i)
        {
            m_recent[i] = Recent();
        }
    }
}

void RPNCache::deleteTokens(RPNTokenA* tokens)
{
    if (!tokens)
    {
        return;
    }
    for (RPNTokenBase* token : *tokens)
    {
        delete token;
    }
    delete tokens;
}

RPNParser::RPNParser()
    : m_cache(CacheCapacity), m_reportedVariableErrors(100), m_reportedOtherErrors(100),
      m_reportedSuspicious(100)
{
}

RPNParser::~RPNParser()
{
    clearCache();
    deleteInfix();
}

// Valid only while the infix list owns its tokens, that is before a conversion has succeeded.
// After that deleteInfixUnused empties the list, so a later call finds nothing to free.
void RPNParser::deleteInfix()
{
    for (ExpressionBase* token : m_infix)
    {
        delete token;
    }
    m_infix.clear();
}

void RPNParser::deleteInfixUnused()
{
    // After a successful conversion the operands, operators and functions live on in the RPN list;
    // only the punctuation is left to release.
    for (ExpressionBase* token : m_infix)
    {
        ExpressionBase::TokenType type = token->getType();
        if (type == ExpressionBase::TT_LP || type == ExpressionBase::TT_RP ||
            type == ExpressionBase::TT_COMMA || type == ExpressionBase::TT_COLON)
        {
            delete token;
        }
    }
    m_infix.clear();
}

// True when the formula is new to this memory, which tells the caller to log it. Only the formula
// is the key, so a second, different message for the same formula also gives false.
bool RPNParser::remember(StringHash& memory, const wxString& formula, const wxString& message)
{
    if (memory.find(formula) != memory.end())
    {
        return false;
    }
    // Bounded: a program that makes ever new formula texts would otherwise grow this without end.
    if (memory.size() >= CacheCapacity)
    {
        // Everything is forgotten at once, so formulas reported earlier can be reported again.
        memory.clear();
    }
    memory[formula] = message;
    return true;
}

void RPNParser::reportSuspicious(const wxString& formula, const wxString& what)
{
    // The switch is tested first, so nothing is remembered while reporting is off and the formula
    // can still be reported later. Only the first oddity of a formula is logged.
    if (m_showExceptions && remember(m_reportedSuspicious, formula, what))
    {
        Logger::log(LOG_WARNING, "RPNParser::parseInfix() - ignored " + what + " in formula: " + formula);
    }
}

// Fills m_infix from left to right. When it throws, the tokens made so far stay in the list, and
// the caller must use or delete them.
void RPNParser::parseInfix(const wxString& formula)
{
    deleteInfix();
    const size_t length = formula.length();
    int depth = 0;
    ExpressionBase::TokenType last = ExpressionBase::TT_NONE;
    bool noTokenYet = true;
    bool inBracket = false;
    size_t pos = 0;

    // Gives 0 past the end, so the look-ahead of one character needs no length check of its own.
    auto charAt = [&](size_t i) -> wxUniChar { return i < length ? formula[i] : wxUniChar(0); };
    auto isNumberChar = [](wxUniChar c) { return StringUtil::isNumber(c) || c == '.'; };

    while (pos < length)
    {
        wxUniChar c = formula[pos];
        wxString text;
        if (inBracket && (StringUtil::isNumber(c) || c == '-'))
        {
            // A name opened "[" and was cut before its "]" (a[1+2]); nothing can consume the rest.
            throw ExpError::SyntaxError("Parsing error : missing ]");
        }
        if (c == ' ')
        {
            ++pos;
            continue;
        }
        switch (static_cast<int>(c.GetValue()))
        {
        case '!':
        case '&':
        case '*':
        case '+':
        case ',':
        case '/':
        case ':':
        case '=':
        case '?':
        case '|':
        case '~': {
            text = c;
            wxUniChar next = charAt(pos + 1);
            pos++;
            // Joins pairs such as "==", "!=", "&&" and "||" into one text.
            if (next == '=' || next == '&' || next == '|')
            {
                text += next;
                pos++;
            }
            break;
        }
        case '<':
        case '>': {
            text = c;
            wxUniChar next = charAt(pos + 1);
            pos++;
            if (next == c || next == '=')
            {
                text += next;
                pos++;
            }
            break;
        }
        case '(':
            text = c;
            pos++;
            depth++;
            break;
        case ')':
            text = c;
            pos++;
            depth--;
            break;
        case '"': {
            size_t close = formula.find('"', pos + 1);
            if (close == wxString::npos)
            {
                throw ExpError::SyntaxError("Parsing error : missing \"");
            }
            // The quotes stay part of the text.
            text = formula.Mid(pos, close - pos + 1);
            pos = close + 1;
            break;
        }
        case '-': {
            text = c;
            pos++;
            // A minus is a sign where an operand is expected. In 2*-3 it follows an operator and
            // gives the text "-3"; in 5-3 it follows a number and stands alone. If no digit comes
            // right after it, the text is just "-".
            bool sign = noTokenYet || last == ExpressionBase::TT_OPERATOR || last == ExpressionBase::TT_LP ||
                        last == ExpressionBase::TT_COMMA || last == ExpressionBase::TT_COLON;
            if (sign)
            {
                while (pos < length && isNumberChar(formula[pos]))
                {
                    text += formula[pos++];
                }
            }
            break;
        }
        default:
            if (StringUtil::isNumber(c))
            {
                while (pos < length && isNumberChar(formula[pos]))
                {
                    text += formula[pos++];
                }
            }
            else if (StringUtil::isAlpha(c))
            {
                while (pos < length)
                {
                    wxUniChar n = formula[pos];
                    text += n;
                    pos++;
                    if (n == '[')
                    {
                        inBracket = true;
                    }
                    else if (n == ']')
                    {
                        inBracket = false;
                        break;
                    }
                    // A minus also continues a name, which lets a[-1] be read as one text. It
                    // follows that a-b is a single name, while a - b with spaces gives three
                    // texts.
                    wxUniChar next = charAt(pos);
                    if (!(StringUtil::isANum(next) || next == '_' || next == '[' || next == ']' ||
                          next == '-'))
                    {
                        break;
                    }
                }
            }
            else
            {
                if (c != '\t' && c != '\r' && c != '\n')
                {
                    reportSuspicious(formula, wxString("character '") + c + "'");
                }
                pos++;
            }
            break;
        }
        if (text.empty())
        {
            continue;
        }
        ExpressionBase* token = ExpressionFactory::create(text, m_data);
        if (!token)
        {
            // A refused text leaves noTokenYet and last unchanged, so a minus after it is judged
            // by the token before it.
            reportSuspicious(formula, "token '" + text + "'");
            continue;
        }
        noTokenYet = false;
        last = token->getType();
        m_infix.push_back(token);
    }
    // Only the totals are compared here. The text )( ends at depth 0 and passes, but infixToRpn
    // then throws because its first ) finds no opening one.
    if (depth != 0)
    {
        throw ExpError::SyntaxError("Parsing error : parentheses mismatch");
    }
}

// Orders the tokens with a stack of waiting operators, functions and opening parentheses. The
// pointers are copied, not moved, so until deleteInfixUnused runs both lists name the same tokens
// and only one of them may free them. m_rpn must already point to the caller's list.
void RPNParser::infixToRpn()
{
    if (!m_rpn)
    {
        throw ExpError::SyntaxError("InfixToRPN error : no formula");
    }
    m_rpn->clear();
    std::vector<ExpressionBase*> ops;
    static const char* misplaced = "InfixToRPN error :Missing ( or , misplaced";
    for (ExpressionBase* token : m_infix)
    {
        switch (token->getType())
        {
        case ExpressionBase::TT_NUMBER:
        case ExpressionBase::TT_TEXT:
        case ExpressionBase::TT_VARIABLE:
            m_rpn->push_back(token);
            break;
        case ExpressionBase::TT_OPERATOR:
            // Equal precedence also pops, which makes operators group from the left: 8-3-2 becomes
            // 8 3 - 2 - and gives 3, not 7. An opening parenthesis must report a lower precedence
            // than the operators, or it would be moved to the output here.
            while (!ops.empty() && token->getPrec() <= ops.back()->getPrec())
            {
                m_rpn->push_back(ops.back());
                ops.pop_back();
            }
            ops.push_back(token);
            break;
        case ExpressionBase::TT_FUNCTION:
        case ExpressionBase::TT_LP:
            ops.push_back(token);
            break;
        case ExpressionBase::TT_RP: {
            bool found = false;
            while (!ops.empty())
            {
                ExpressionBase* top = ops.back();
                if (top->getType() == ExpressionBase::TT_LP)
                {
                    ops.pop_back();
                    found = true;
                    break;
                }
                // A function name still waiting above the opening parenthesis had no argument list
                // of its own, as in (floor).
                if (top->getType() != ExpressionBase::TT_OPERATOR)
                {
                    throw ExpError::SyntaxError("InfixToRPN error : bad token");
                }
                m_rpn->push_back(top);
                ops.pop_back();
            }
            if (!found)
            {
                throw ExpError::SyntaxError("InfixToRPN error :Missing (");
            }
            // A function waits under its opening parenthesis, so it is written after its
            // arguments, where they are already on the stack.
            if (!ops.empty() && ops.back()->getType() == ExpressionBase::TT_FUNCTION)
            {
                m_rpn->push_back(ops.back());
                ops.pop_back();
            }
            break;
        }
        case ExpressionBase::TT_COMMA:
            // Finishes the current argument but leaves the parenthesis on the stack, for the next
            // argument or the closing one.
            while (!ops.empty() && ops.back()->getType() != ExpressionBase::TT_LP)
            {
                m_rpn->push_back(ops.back());
                ops.pop_back();
            }
            if (ops.empty())
            {
                throw ExpError::SyntaxError(misplaced);
            }
            break;
        case ExpressionBase::TT_COLON:
            // The "?" stays waiting until the second branch is complete, so c ? a : b becomes c a
            // b ? and both branches come before the operator. The colon itself is not written.
            while (!ops.empty() && ops.back()->getOperator() != "?")
            {
                m_rpn->push_back(ops.back());
                ops.pop_back();
            }
            if (ops.empty())
            {
                throw ExpError::SyntaxError(misplaced);
            }
            break;
        default:
            throw ExpError::SyntaxError("InfixToRPN error : bad token");
        }
    }
    // No opening parenthesis can be left: parseInfix found equal numbers of both kinds, and each
    // closing one has removed one or thrown.
    while (!ops.empty())
    {
        m_rpn->push_back(ops.back());
        ops.pop_back();
    }
}

// The result is the top of the stack. Clearing first keeps values left by an earlier formula from
// being taken as operands.
double RPNParser::evaluate()
{
    m_stack.clear();
    if (m_rpn)
    {
        for (RPNTokenBase* token : *m_rpn)
        {
            token->interpret(m_stack);
        }
    }
    return m_stack.pop().getNumber();
}

// m_rpn may point to the list that the erase frees, so it is cleared as well. Tokens such as sum
// keep their running total inside themselves, so a forgotten formula starts again from zero.
void RPNParser::forgetFormula(const wxString& formula)
{
    m_cache.erase(formula);
    m_rpn = nullptr;
}

bool RPNParser::calculateAndKeep(RPNFormula& formula, double& result)
{
    // The old handle is dropped first, so after a failure the formula holds none.
    formula.m_cached.reset();
    const bool ok = calculateCached(formula.m_text, m_cache.lookup(formula.m_text), result);
    if (ok)
    {
        formula.m_cached = m_cache.share(formula.m_text);
    }
    return ok;
}

bool RPNParser::calculateCached(const wxString& formula, RPNCache::Formula* cached, double& result)
{
    try
    {
        if (cached)
        {
            m_rpn = cached->tokens;
            if (cached->program && m_preparedForms)
            {
                result = cached->program->run();
                return true;
            }
        }
        else
        {
            // A failed formula is not kept in the cache, so without this test it would be parsed
            // again at each call while its variable is missing.
            if (!m_missingInputs.empty() && stillMissing(formula))
            {
                m_stack.clear();
                return false;
            }
            std::unique_ptr<RPNTokenA> list(new RPNTokenA);
            m_rpn = list.get();
            try
            {
                parseInfix(formula);
                infixToRpn();
            }
            catch (...)
            {
                // Until conversion succeeds every token is owned by the infix list.
                m_rpn = nullptr;
                deleteInfix();
                throw;
            }
            deleteInfixUnused();
            std::unique_ptr<RPNProgram> program;
            if (m_preparedForms)
            {
                program = RPNProgram::prepare(*m_rpn);
            }
            // Taken before the move, as `program` is empty after the insert.
            RPNProgram* prepared = program.get();
            // Cached before its first run, so that when the run fails failed() can still read the
            // tokens through m_rpn and forgetFormula frees them.
            m_cache.insert(formula, list.release(), std::move(program));
            if (prepared)
            {
                result = prepared->run();
                return true;
            }
        }
        result = evaluate();
        return true;
    }
    catch (...)
    {
        return failed(formula);
    }
}

// Logs the error by its kind, then removes every trace of the formula from the cache. Syntax
// errors are logged at each call while reporting is on; the other kinds only once per formula, as
// long as remember holds it.
bool RPNParser::failed(const wxString& formula)
{
    // Called from a handler: the exception being handled is thrown again to be told apart.
    try
    {
        throw;
    }
    catch (const ExpError::SyntaxError& e)
    {
        if (m_showExceptions)
        {
            Logger::log(LOG_WARNING,
                        "RPNParser::calculate() throw SyntaxError: " + e.toString() + " Expr: " + formula);
        }
    }
    catch (const ExpError::VariableException& e)
    {
        if (remember(m_reportedVariableErrors, formula, e.toString()) && m_showExceptions)
        {
            Logger::log(LOG_WARNING,
                        "RPNParser::calculate() throw VariableException: (" + formula + ") " + e.toString());
        }
        // Has to come before forgetFormula, which frees the tokens read here.
        rememberMissing(formula);
    }
    catch (const ExpError::ExpError& e)
    {
        if (remember(m_reportedOtherErrors, formula, e.toString()) && m_showExceptions)
        {
            Logger::log(LOG_WARNING,
                        "RPNParser::calculate() throw Exception: (" + formula + ") " + e.toString());
        }
    }
    catch (...)
    {
    }
    forgetFormula(formula);
    m_stack.clear();
    return false;
}

// Records all variables of the formula, not just the missing one, because any of them may be
// absent at a later call. Nothing is recorded when parsing failed, as m_rpn is then null.
void RPNParser::rememberMissing(const wxString& formula)
{
    if (!m_rpn)
    {
        return;
    }
    MissingInputs inputs;
    inputs.source = m_data;
    bool missing = false;
    for (RPNTokenBase* token : *m_rpn)
    {
        const auto* variable = dynamic_cast<const ExpressionVariable*>(token);
        if (!variable)
        {
            continue;
        }
        // Only a formula whose variables all read the parser's source can be judged by asking it.
        if (variable->getSource() != m_data)
        {
            return;
        }
        double value = 0;
        // Once one variable is missing the source is not asked again, but the loop goes on to
        // collect the other names. Having no source counts as missing.
        missing = missing || !m_data || !m_data->getValue(variable->getName(), &value, nullptr);
        inputs.names.Add(variable->getName());
    }
    // A variable a function asks for by name, not a missing input, made it fail: left to the evaluation.
    if (!missing)
    {
        return;
    }
    if (m_missingInputs.size() >= CacheCapacity)
    {
        m_missingInputs.clear();
    }
    m_missingInputs[formula] = std::move(inputs);
}

// True while at least one recorded variable has no value. For a+b with b missing, both are asked
// at each call; once both answer, the record is erased and the formula is parsed afresh.
bool RPNParser::stillMissing(const wxString& formula)
{
    const auto found = m_missingInputs.find(formula);
    if (found == m_missingInputs.end())
    {
        return false;
    }
    const MissingInputs& inputs = found->second;
    // The record speaks only for the source it was made with; after a change of source the formula
    // gets a new try.
    if (inputs.source != m_data)
    {
        m_missingInputs.erase(found);
        return false;
    }
    for (const wxString& name : inputs.names)
    {
        double value = 0;
        if (!m_data || !m_data->getValue(name, &value, nullptr))
        {
            const wxString message = "variable not found : " + name;
            if (remember(m_reportedVariableErrors, formula, message) && m_showExceptions)
            {
                Logger::log(LOG_WARNING,
                            "RPNParser::calculate() throw VariableException: (" + formula + ") " + message);
            }
            return true;
        }
    }
    m_missingInputs.erase(found);
    return false;
}

// A failure also gives 0, so callers who must tell it from a real 0 need the form with the result
// argument.
double RPNParser::calculate(const wxString& formula)
{
    double result = 0;
    return calculate(formula, result) ? result : 0;
}

// Builds new tokens for each call and frees them at the end, so functions with a memory, such as
// sum, start from zero every time. A formula error gives 0.
double RPNParser::calculateNoCache(const wxString& formula)
{
    RPNTokenA* saved = m_rpn;
    RPNTokenA list;
    m_rpn = &list;
    double result = 0;
    try
    {
        parseInfix(formula);
        infixToRpn();
        deleteInfixUnused();
        result = evaluate();
    }
    catch (const ExpError::ExpError&)
    {
        result = 0;
    }
    // After a failed conversion the infix list still owns every token; otherwise the list does.
    if (!m_infix.empty())
    {
        deleteInfix();
    }
    else
    {
        for (RPNTokenBase* token : list)
        {
            delete token;
        }
    }
    m_stack.clear();
    // `list` ends with this call, so m_rpn must not go on pointing to it.
    m_rpn = saved;
    return result;
}

// Nothing is evaluated: true means that the text could be cut into tokens and converted, not that
// its values can be had. The message is empty on success.
bool RPNParser::checkSyntax(const wxString& formula, wxString& message)
{
    RPNTokenA* saved = m_rpn;
    RPNTokenA list;
    m_rpn = &list;
    bool ok = true;
    try
    {
        parseInfix(formula);
        infixToRpn();
        deleteInfixUnused();
        message.clear();
    }
    catch (const ExpError::ExpError& error)
    {
        message = error.toString();
        ok = false;
    }
    if (!m_infix.empty())
    {
        deleteInfix();
    }
    else
    {
        for (RPNTokenBase* token : list)
        {
            delete token;
        }
    }
    m_rpn = saved;
    return ok;
}

StringHashSet RPNParser::getVariables(const wxString& formula)
{
    StringHashSet names;
    for (const wxString& name : getVariablesArray(formula))
    {
        names.insert(name);
    }
    return names;
}

// Names come in the order of the text, with duplicates. After a syntax error the names read before
// it are still returned.
wxArrayString RPNParser::getVariablesArray(const wxString& formula)
{
    wxArrayString names;
    try
    {
        parseInfix(formula);
    }
    catch (const ExpError::SyntaxError& e)
    {
        if (m_showExceptions)
        {
            Logger::log(LOG_WARNING, "RPNParser::calculate() throw SyntaxError: " + e.toString());
        }
    }
    for (ExpressionBase* token : m_infix)
    {
        if (token->getType() == ExpressionBase::TT_VARIABLE)
        {
            names.Add(token->toString());
        }
    }
    deleteInfix();
    return names;
}

// Groups the names by the index in their brackets, so rpm[-1]+rpm gives rpm under -1 and rpm under
// 0. Unlike getVariablesArray it returns nothing after a syntax error.
Int2ArrayStringHash RPNParser::getPVariables(const wxString& formula)
{
    Int2ArrayStringHash result;
    try
    {
        parseInfix(formula);
    }
    catch (const ExpError::SyntaxError& e)
    {
        if (m_showExceptions)
        {
            Logger::log(LOG_MESSAGE, "RPNParser::getPVariables() Syntax Error:" + e.toString());
        }
        deleteInfix();
        return result;
    }
    // wxRegEx keeps its last match inside, so each thread gets its own.
    thread_local const wxRegEx offsetName("([^\\[]*)\\[(-?[0-9]+)\\]", wxRE_EXTENDED);
    for (ExpressionBase* token : m_infix)
    {
        if (token->getType() != ExpressionBase::TT_VARIABLE)
        {
            continue;
        }
        wxString name = token->toString();
        long offset = 0;
        if (offsetName.Matches(name) && offsetName.GetMatch(name, 2).ToLong(&offset))
        {
            result[int(offset)].Add(offsetName.GetMatch(name, 1));
        }
        else
        {
            // Names without an index land here, as do those whose index does not fit a long; the
            // latter keep their brackets.
            result[0].Add(name);
        }
    }
    deleteInfix();
    return result;
}

// The memories of reported errors are kept, so a formula already reported stays quiet after the
// cache is cleared.
void RPNParser::clearCache()
{
    m_cache.clear();
    m_missingInputs.clear();
    m_rpn = nullptr;
}

void RPNParser::reset()
{
    deleteInfix();
    m_stack.clear();
    clearCache();
}
