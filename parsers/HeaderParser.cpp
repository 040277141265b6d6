/*
 * Reads C headers line by line and derives struct layouts and the element counts of struct
 * variables. Build options and #define values go into m_defines, which decides #ifdef and #if
 * lines, and the condition stack then tells whether a line counts. A struct is collected in
 * m_currentStruct until its closing brace and is then stored in m_structs, where later members and
 * variables look it up by name, so a struct has to be defined above its first use by value. init
 * resets the line-to-line state but keeps the defines, structs and variables.
 */
#include "parsers/HeaderParser.h"

#include "common/Logger.h"

#include <wx/regex.h>
#include <wx/tokenzr.h>

#include <cmath>

namespace {
bool isNameChar(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Tabs to blanks, then every pair of blanks to one blank in one pass.
wxString foldBlanks(const wxString& text)
{
    wxString tabs = text;
    tabs.Replace("\t", " ");
    wxString folded;
    // A pair is consumed as a unit, so three blanks become two and four also become two; longer
    // runs are shortened, not always reduced to one.
    for (size_t i = 0; i < tabs.length(); ++i)
    {
        folded += tabs[i];
        if (tabs[i] == ' ' && i + 1 < tabs.length() && tabs[i + 1] == ' ')
            ++i;
    }
    return folded;
}

wxArrayString words(const wxString& text)
{
    // wxTOKEN_STRTOK drops empty tokens, so blanks that foldBlanks left side by side do not
    // produce empty words.
    return wxStringTokenize(text, " ", wxTOKEN_STRTOK);
}

long leadingDigits(const wxString& text)
{
    long value = 0;
    // Nine digits stay below 1000000000 and so fit a 32-bit long. Reading stops at the first other
    // character: "12ab" gives 12 and "ab" gives 0.
    for (size_t i = 0; i < text.length() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i].GetValue() - '0');
    return value;
}

bool isWholeDecimal(const wxString& text)
{
    // The limit matches that of leadingDigits, so a text accepted here is converted whole and not
    // cut after nine digits.
    if (text.empty() || text.length() > 9)
        return false;
    for (wxUniChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

void MyMakeParser::parseLine()
{
    // Only a line naming the option variable can match: the others skip the expression engine.
    if (m_line.StartsWith("#") || m_line.find(wxS("MY_CONF")) == wxString::npos)
        return;
    static wxRegEx option("^\\s*MY_CONF\\s*\\+=\\s*\\-D\\s([A-Za-z0-9_=]*)", wxRE_ADVANCED);
    if (!option.IsValid() || !option.Matches(m_line))
        return;
    const wxString text = option.GetMatch(m_line, 1);
    if (text.empty())
        return;
    // An option without a value is stored as -1, which is nonzero and so counts as true in an #if.
    // "NAME=3" stores 3 and "NAME=" stores 0; a repeated option overwrites the earlier value.
    if (text.Find('=') == wxNOT_FOUND)
        m_options[text] = -1;
    else
        m_options[text.BeforeFirst('=')] = int(leadingDigits(text.AfterFirst('=')));
}

HeaderParser::HeaderParser(const wxString& myMakePath)
{
    // The options are added before a header is read, because a condition is decided at the moment
    // its line is parsed.
    if (!myMakePath.empty())
    {
        MyMakeParser options;
        options.parse(myMakePath, true);
        addBuildOptions(options);
    }
    m_exprParser.setVariableList(&m_defines);
    // m_condStack has no initializer in the class, so it must be filled here before levelActive
    // reads it.
    init();
}

void HeaderParser::addBuildOptions(const MyMakeParser& options)
{
    for (const auto& entry : options.m_options)
        m_defines.add(entry.first, double(entry.second));
}

int HeaderParser::parse(const wxString& path, bool parseAll)
{
    Logger::log(LOG_MESSAGE, "Parsing " + path);
    return ParserBase::parse(path, parseAll);
}

void HeaderParser::init()
{
    m_inComment = false;
    // Slot 0 stands for text outside any #if. openLevel writes from slot 1 up and #else leaves
    // slot 0 alone, so it stays true.
    for (bool& level : m_condStack)
        level = true;
    m_condDepth = 0;
    m_overflowDepth = 0;
    m_skipStatic = false;
    m_braceCount = 0;
    m_inStruct = false;
    m_currentStruct.reset();
}

bool HeaderParser::levelActive() const
{
    // Looking at the innermost slot is enough, because a level is opened as active only when the
    // levels around it are active.
    return m_overflowDepth == 0 && m_condStack[m_condDepth];
}

void HeaderParser::openLevel(bool active)
{
    // With slot 0 taken, 29 nested levels fit and the 30th overflows. Levels beyond that are just
    // counted, so that their #endif lines are paired off before the stack itself is popped. The
    // problem is recorded once, at the first overflow.
    if (m_overflowDepth > 0 || m_condDepth + 1 >= CondStackSize)
    {
        if (m_overflowDepth == 0)
            m_problems.Add(wxString::Format("Conditions nested too deep in line %d", m_lineNumber));
        ++m_overflowDepth;
        return;
    }
    ++m_condDepth;
    m_condStack[m_condDepth] = active;
}

bool HeaderParser::evaluate(const wxString& text, double& value)
{
    try
    {
        m_exprParser.reset();
        value = m_exprParser.parse(text, false, true);
        // value is already overwritten when the result is NaN, so callers have to check the return
        // value before using it.
        return !std::isnan(value);
    }
    catch (const ExpressionException&)
    {
        return false;
    }
}

long HeaderParser::evaluateCount(const wxString& text, bool& ok)
{
    ok = true;
    long count = 0;
    // Plain numbers skip the expression parser; anything else, such as a macro name or a product,
    // is evaluated with the known defines.
    if (isWholeDecimal(text))
        count = leadingDigits(text);
    else
    {
        double value = 0;
        // The range is tested on the double before the cast, since converting a double that does
        // not fit a long is undefined. The -1 makes the check below report it.
        if (evaluate(text, value))
            count = value < 0 || value > MaxCount ? -1 : long(value);
        else
        {
            // The fallback takes the digits at the front: an unknown N gives 0, while "4*N" gives
            // 4. ok tells the caller that this is not an evaluated size.
            ok = false;
            count = leadingDigits(text);
        }
    }
    // This also catches plain numbers: 70000 exceeds 65536, is recorded as a problem and becomes
    // 0, with ok still true.
    if (count < 0 || count > MaxCount)
    {
        m_problems.Add(wxString::Format("Array size out of range in line %d: %s", m_lineNumber, text));
        count = 0;
    }
    return count;
}

void HeaderParser::handleIf(const wxString& conditionText)
{
    wxString condition = foldBlanks(conditionText).Trim(true).Trim(false);
    static wxRegEx defined("(defined\\s*\\(?\\s*)([0-9a-zA-Z_]*)(\\s*\\)?)?", wxRE_ADVANCED);
    // Each pass replaces one defined test by a digit, so with A known "defined(A) && B" becomes "1
    // && B". The text gets shorter each time, which ends the loop.
    for (size_t guard = 0; guard <= condition.length() && defined.IsValid() && defined.Matches(condition);
         ++guard)
    {
        size_t start = 0, length = 0;
        defined.GetMatch(&start, &length, 0);
        // The name is cut out of condition by the match positions, so it must be read before
        // condition is rebuilt.
        const wxString name = defined.GetMatch(condition, 2);
        condition =
            condition.Left(start) + (m_defines.exist(name) ? "1" : "0") + condition.Mid(start + length);
    }
    double value = 0;
    const bool evaluated = evaluate(condition, value);
    // A condition that cannot be evaluated (most often an undefined macro) counts as false.
    openLevel(evaluated && value != 0 && levelActive());
}

void HeaderParser::handleDefine(const wxString& line)
{
    const wxArrayString parts = words(foldBlanks(line));
    if (parts.GetCount() < 2)
        return;
    wxString value;
    // The words after the name are joined again with single blanks; "#define A" has none and gets
    // the value 1.
    for (size_t i = 2; i < parts.GetCount(); ++i)
        value += parts[i] + " ";
    value.Trim(true).Trim(false);
    if (value.empty())
        value = "1";
    value.Replace("(", "( ");
    double result = 0;
    // A value that does not evaluate is not stored, so the name keeps its previous state for later
    // #ifdef lines.
    if (evaluate(value, result))
        m_defines.add(parts[1], result);
}

StructDescriptor* HeaderParser::findStructDescr(const wxString& name) const
{
    // The structs are held through owning pointers, so the returned pointer stays valid when
    // m_structs grows; struct members keep it. With equal names the first one wins.
    for (const auto& s : m_structs)
        if (s->m_name == name)
            return s.get();
    return nullptr;
}

// Handles one line in a fixed order: comments are cut first, then the condition stack is updated,
// then inactive text is dropped, and only what remains can change defines, structs or variables.
void HeaderParser::parseLine()
{
    wxString line = m_line;
    if (m_inComment)
    {
        const int end = line.Find("*/");
        if (end == wxNOT_FOUND)
            return;
        // Code behind the end of the comment is still parsed as part of this line.
        line = line.Mid(size_t(end) + 2);
        m_inComment = false;
    }
    else
    {
        const int start = line.Find("/*");
        if (start != wxNOT_FOUND)
        {
            const int end = line.Find("*/");
            if (end != wxNOT_FOUND)
                line = line.Left(size_t(start)) + line.Mid(size_t(end) + 2);
            else
            {
                line = line.Left(size_t(start));
                m_inComment = true;
            }
        }
    }
    const int comment = line.Find("//");
    if (comment != wxNOT_FOUND)
        line.Truncate(size_t(comment));
    line.Trim(true).Trim(false);
    if (line.empty())
        return;

    // #endif and #else come before the test for inactive text, because they must change the stack
    // even inside a block that is being ignored.
    if (line.StartsWith("#endif"))
    {
        if (m_overflowDepth > 0)
            --m_overflowDepth;
        else if (m_condDepth > 0)
            --m_condDepth;
        else
            m_problems.Add(wxString::Format("#endif without #if in line %d", m_lineNumber));
        return;
    }
    if (line.StartsWith("#else"))
    {
        if (m_overflowDepth > 0)
            return;
        // The enclosing level is included, so the #else branch of an #if inside an inactive block
        // stays inactive: with both false, !false && false is false.
        if (m_condDepth > 0)
            m_condStack[m_condDepth] = !m_condStack[m_condDepth] && m_condStack[m_condDepth - 1];
        else
            m_problems.Add(wxString::Format("#else without #if in line %d", m_lineNumber));
        return;
    }
    if (m_skipStatic)
    {
        // The skipped body ends when its braces balance: after "static int f() {" the count is 1,
        // an inner "if (x) {" makes it 2, and two closing braces bring it back to 0.
        m_braceCount += int(line.Freq('{')) - int(line.Freq('}'));
        if (m_braceCount <= 0)
        {
            m_braceCount = 0;
            m_skipStatic = false;
        }
        return;
    }
    // Both words also begin with "#if", so they have to be tested before the plain #if below.
    if (line.StartsWith("#ifdef") || line.StartsWith("#ifndef"))
    {
        const wxArrayString parts = words(foldBlanks(line));
        const wxString name = parts.GetCount() > 1 ? parts[1] : wxString();
        const bool defined = !name.empty() && m_defines.exist(name);
        openLevel(levelActive() && (line.StartsWith("#ifdef") ? defined : !defined));
        return;
    }
    if (line.StartsWith("#if"))
    {
        handleIf(line.Mid(3));
        return;
    }
    // The directives that open a level are above this check, so an #if inside an inactive block
    // still gets its own level and its #endif does not close the outer one.
    if (!levelActive())
        return;
    if (line.StartsWith("#define"))
    {
        handleDefine(line);
        return;
    }
    if (line.StartsWith("#undef"))
    {
        const wxArrayString parts = words(foldBlanks(line));
        if (parts.GetCount() > 1)
            m_defines.del(parts[1]);
        return;
    }
    if (line.StartsWith("#warning"))
    {
        Logger::log(LOG_MESSAGE,
                    "Warning: '" + foldBlanks(line.Mid(9)) + wxString::Format("' in line %d", m_lineNumber));
        return;
    }
    if (line.StartsWith("#error"))
    {
        Logger::log(LOG_ERROR,
                    "ERROR: '" + foldBlanks(line.Mid(7)) + wxString::Format("' in line %d", m_lineNumber));
        Abort();
        return;
    }
    if (line.StartsWith("static"))
    {
        m_skipStatic = true;
        if (line.Find('{') != wxNOT_FOUND)
        {
            const int open = int(line.Freq('{')), close = int(line.Freq('}'));
            m_braceCount = open - close;
            if (m_braceCount <= 0)
            {
                m_braceCount = 0;
                m_skipStatic = false;
            }
        }
        return;
    }
    // Without these words "extern volatile struct A b;" reads like "struct A b;", so the searches
    // below need to know just one form.
    line.Replace("EXTERN", "");
    line.Replace("extern", "");
    line.Replace("volatile", "");
    line = foldBlanks(line);
    // m_inStruct is true exactly while m_currentStruct holds a descriptor; both are set and
    // cleared together, so parseStructLine can use the pointer unchecked.
    if (m_inStruct)
    {
        parseStructLine(line);
        return;
    }
    // "struct NAME {" opens a block; "struct NAME var...;" declares a variable.
    for (int at = line.Find("struct "); at != wxNOT_FOUND;)
    {
        size_t pos = size_t(at) + 7;
        const size_t nameStart = pos;
        while (pos < line.length() && isNameChar(line[pos]))
            ++pos;
        const wxString name = line.Mid(nameStart, pos - nameStart);
        // The line is searched for a block opening first, so that the variable search below does
        // not see it. Members are read from the next line on.
        if (line.Mid(pos, 2) == " {")
        {
            m_currentStruct = std::make_unique<StructDescriptor>();
            m_currentStruct->m_name = name;
            m_inStruct = true;
            return;
        }
        // next counts from at + 1, so that offset is added back to get a position in the whole
        // line.
        const int next = line.Mid(size_t(at) + 1).Find("struct ");
        at = next == wxNOT_FOUND ? wxNOT_FOUND : at + 1 + next;
    }
    for (int at = line.Find("struct "); at != wxNOT_FOUND;)
    {
        size_t pos = size_t(at) + 7;
        const size_t nameStart = pos;
        while (pos < line.length() && isNameChar(line[pos]))
            ++pos;
        if (pos < line.length() && line[pos] == ' ')
        {
            const wxString type = line.Mid(nameStart, pos - nameStart);
            size_t declStart = ++pos;
            while (pos < line.length() && (isNameChar(line[pos]) || line[pos] == '[' || line[pos] == ']'))
                ++pos;
            // For "struct A b[4];" the type is A and the declarator is "b[4]". Without a semicolon
            // behind it the text is not taken as a declaration.
            if (line.find(';', pos) != wxString::npos)
            {
                parseStructVariable(type, line.Mid(declStart, pos - declStart));
                return;
            }
        }
        const int next = line.Mid(size_t(at) + 1).Find("struct ");
        at = next == wxNOT_FOUND ? wxNOT_FOUND : at + 1 + next;
    }
}

void HeaderParser::parseStructVariable(const wxString& type, const wxString& declarator)
{
    StructDescriptor* found = findStructDescr(type);
    if (!found)
        return;
    long count = 1;
    wxString name = declarator;
    if (declarator.Find('[') != wxNOT_FOUND)
    {
        name = declarator.BeforeFirst('[');
        const wxString sizeText = declarator.AfterFirst('[').BeforeFirst(']');
        bool ok = true;
        count = evaluateCount(sizeText, ok);
        if (!ok)
            Logger::log(LOG_MESSAGE,
                        "HeaderParser::parseStructVariable() in line:" +
                            wxString::Format("%d Error in line %d: ", m_lineNumber, m_lineNumber) + sizeText);
    }
    // A later declaration of the same name overwrites the entry, so the last one read decides
    // struct and count.
    StructureVar& var = m_structVars[name];
    var.m_struct = *found;
    var.m_count = int(count);
}

void HeaderParser::parseStructLine(const wxString& line)
{
    if (line.StartsWith("}"))
    {
        // Only now does the struct become visible to findStructDescr, with its members and size
        // complete.
        m_structs.push_back(std::make_unique<StructDescriptor>(*m_currentStruct));
        m_currentStruct.reset();
        m_inStruct = false;
        return;
    }
    const wxArrayString parts = words(line);
    if (parts.GetCount() < 2)
        return;
    const wxString type = parts[0];
    // In "struct A b[4];" the declarator starts at the third word, in "uint8_t b[4];" at the
    // second. Joining the words without blanks turns "b [4] ;" into "b[4];", and the last
    // character, the semicolon, is then removed.
    const size_t firstDecl = type == "struct" ? 2 : 1;
    wxString declarator;
    for (size_t i = firstDecl; i < parts.GetCount(); ++i)
        declarator += parts[i];
    declarator.Trim(true).Trim(false);
    if (!declarator.empty())
        declarator.RemoveLast();

    VariableDescriptor member;
    member.m_name = declarator;
    if (declarator.Find('[') != wxNOT_FOUND)
    {
        member.m_name = declarator.BeforeFirst('[');
        const wxString sizeText = declarator.AfterFirst('[').BeforeFirst(']');
        bool ok = true;
        member.m_count = int(evaluateCount(sizeText, ok));
        if (!ok)
            Logger::log(LOG_MESSAGE,
                        wxString::Format("HeaderParser::parseStructLine() in line:%d ", m_lineNumber) +
                            "Something wrong with array: " + line);
        member.m_isArray = true;
    }
    if (type == "uint8_t" || type == "int8_t" || type == "uint16_t" || type == "int16_t" ||
        type == "uint32_t" || type == "int32_t")
    {
        member.m_type = type;
        member.m_size = type.Contains("8") ? 1 : type.Contains("16") ? 2 : 4;
        member.m_isBasic = true;
    }
    else if (type == "struct" && member.m_name.StartsWith("*"))
    {
        Logger::log(LOG_MESSAGE, member.m_name + " is pointer");
        member.m_type = "struct";
        member.m_size = 2;
        member.m_isBasic = true;
        member.m_name = "^" + member.m_name.AfterFirst('*') + "^";
    }
    else if (type == "struct")
    {
        const wxString structName = parts.GetCount() > 1 ? parts[1] : wxString();
        StructDescriptor* found = findStructDescr(structName);
        if (!found)
        {
            Logger::log(LOG_ERROR, structName + " is NULL");
            Logger::log(LOG_ERROR, "ERROR: " + member.m_name + " is unknown!!");
            return;
        }
        member.m_type = "struct";
        member.m_size = found->m_size;
        member.m_isStruct = true;
        member.m_struct = found;
    }
    else
    {
        Logger::log(LOG_ERROR, "ERROR: unknown type " + type + " (allowed types are: uint8/16/32_t, struct)");
        return;
    }
    // Checked before adding, so a member that would push the struct over the limit is left out and
    // the size reached so far stays.
    if (m_currentStruct->m_size + member.bytes() > MaxStructBytes)
    {
        m_problems.Add(wxString::Format("Struct too large in line %d", m_lineNumber));
        return;
    }
    m_currentStruct->addVariable(member);
}
