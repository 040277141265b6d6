#include "parsers/K7iniParser.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "parsers/MTConfigData.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <cmath>
#include <map>

namespace {
enum SectionKind
{
    S_NONE,
    S_PARAMS,
    S_MEGATUNE,
    S_CONSTANTS,
    S_MENU,
    S_TABLEMAPPER,
    S_TABLEEDITOR,
    S_SUPERTABLE,
    S_CURVEEDITOR,
    S_SUPERCURVE,
    S_USERDEFINED,
    S_OUTPUTCHANNELS,
    S_HIDDENOUTPUTCHANNELS,
    S_DATALOG,
    S_GPSDATA,
    S_AIMDATA,
    S_VEZA,
    S_VEZADATA,
    S_SYMBOLALIAS,
    S_USERDATA,
    S_EXPRESSIONGRID,
    S_INTERPOLATIONWIDGET,
    S_SRAM
};

/// What a flag the #if names and the caller did not pass is noted with: a note, not an error.
const char* const kConditionNote = " does not match condition!";

SectionKind sectionKind(const wxString& name)
{
    // Sections without a handler (GaugeConfigurations, FrontPage, RunTime, Tuning,
    // ConfigTablesSavingOrder, SymbolMapping) read like unknown ones: their lines do nothing.
    static const std::map<wxString, SectionKind> sections = {
        {"Params", S_PARAMS},
        {"MegaTune", S_MEGATUNE},
        {"Constants", S_CONSTANTS},
        {"Menu", S_MENU},
        {"TableMapper", S_TABLEMAPPER},
        {"TableEditor", S_TABLEEDITOR},
        {"SuperTable", S_SUPERTABLE},
        {"CurveEditor", S_CURVEEDITOR},
        {"SuperCurve", S_SUPERCURVE},
        {"UserDefined", S_USERDEFINED},
        {"OutputChannels", S_OUTPUTCHANNELS},
        {"HiddenOutputChannels", S_HIDDENOUTPUTCHANNELS},
        {"Datalog", S_DATALOG},
        {"GPSData", S_GPSDATA},
        {"AIMData", S_AIMDATA},
        {"VEZA", S_VEZA},
        {"VEZAData", S_VEZADATA},
        {"SymbolAlias", S_SYMBOLALIAS},
        {"UserData", S_USERDATA},
        {"ExpressionGrid", S_EXPRESSIONGRID},
        {"InterpolationWidget", S_INTERPOLATIONWIDGET},
        {"SRAM", S_SRAM},
    };
    auto it = sections.find(name);
    return it == sections.end() ? S_NONE : it->second;
}

} // namespace

K7iniParserPriv::K7iniParserPriv(MTConfigData* data, BoolHash* params) : m_configData(data), m_params(params)
{
    if (!m_params)
    {
        m_params = new BoolHash(100);
        m_ownsParams = true;
        (*m_params)["12X12"] = true;
        (*m_params)["16X14"] = false;
        (*m_params)["HIGHBOOST"] = true;
        (*m_params)["CELSIUS"] = true;
        (*m_params)["NARROW_BAND_EGO"] = false;
        (*m_params)["VER2"] = false;
    }
    auto flag = m_params->find("12X12");
    Logger::logf(LOG_MESSAGE, "K7iniParserPriv() 12X12 = %d", int(flag != m_params->end() && flag->second));
    m_includeDir = DirHelper::GetPath(DH_CONFIG, true);
}

K7iniParserPriv::~K7iniParserPriv()
{
    while (m_condTree)
    {
        CondTree* parent = m_condTree->getParent();
        delete m_condTree;
        m_condTree = parent;
    }
    if (m_ownsParams)
        delete m_params;
}

K7iniParser::K7iniParser(MTConfigData* data, BoolHash* params)
    : m_ownsPriv(true), m_priv(new K7iniParserPriv(data, params))
{
    initSpecialDialogs();
}

K7iniParser::K7iniParser(K7iniParserPriv* priv) : m_ownsPriv(false), m_priv(priv)
{
    initSpecialDialogs();
}

K7iniParser::~K7iniParser()
{
    if (m_ownsPriv)
        delete m_priv;
}

void K7iniParser::initSpecialDialogs()
{
    for (const char* name : {"injOutVisual", "outputChannels", "ignitionOutputsVisual", "zeltaMainDisplay",
                             "ledDisplayDemo", "triggerSettingsVisual"})
        m_specialDialogs.insert(name);
}

void K7iniParser::setIncludeDir(const wxString& folder)
{
    m_priv->m_includeDir = folder;
    if (!folder.empty() && !wxFileName::IsPathSeparator(folder.Last()))
        m_priv->m_includeDir += wxFileName::GetPathSeparator();
}

int K7iniParser::parse(const wxString& path, bool parseAll)
{
    return parseFrom(path, false, nullptr, 0, parseAll);
}

int K7iniParser::parseText(const wxString& name, const char* bytes, size_t size, bool parseAll)
{
    return parseFrom(name, true, bytes, size, parseAll);
}

int K7iniParser::parseFrom(const wxString& path, bool inMemory, const char* bytes, size_t size, bool parseAll)
{
    const wxString full = wxFileName(path).GetFullPath();
    m_priv->m_openFiles.Add(full);
    const int result =
        inMemory ? ParserBase::parseText(path, bytes, size, parseAll) : ParserBase::parse(path, parseAll);
    m_priv->m_openFiles.RemoveAt(m_priv->m_openFiles.GetCount() - 1);
    // A conditional block left open by the whole description means a cut or broken file.
    if (m_ownsPriv && parseAll && m_priv->m_condTree && !m_priv->m_fatal)
        m_priv->addProblem("Missing #endif at end of file!");
    return result;
}

bool K7iniParser::isConditionNote(const wxString& problem)
{
    return problem.Contains(kConditionNote);
}

int K7iniParser::tokenizeToArray(wxString& text, const wxString& separators, wxArrayString& out)
{
    wxStringTokenizer tokens(text, separators);
    int count = 0;
    while (tokens.HasMoreTokens())
    {
        out.Add(tokens.GetNextToken());
        ++count;
    }
    return count;
}

wxString K7iniParser::findIncludeFile(const wxString& name) const
{
    const wxString exact = m_priv->m_includeDir + name;
    if (wxFileName::FileExists(exact))
        return exact;
    // Without an include folder there is nothing to search (a directory object on an empty name asserts).
    if (m_priv->m_includeDir.empty() || !wxDir::Exists(m_priv->m_includeDir))
        return wxString();
    for (const wxString& found :
         FileHelper::ListNames(m_priv->m_includeDir, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN))
        if (found.CmpNoCase(name) == 0)
            return m_priv->m_includeDir + found;
    return wxString();
}

void K7iniParser::handleInclude(const Tokenizer& tok)
{
    const wxString field = tok[2];
    const int first = field.Find('"');
    const int last = field.Find('"', true);
    wxString name;
    if (first != wxNOT_FOUND && last > first)
        name = field.Mid(size_t(first) + 1, size_t(last - first - 1));
    const wxString path = m_priv->m_includeDir + name;
    // The name comes from the file: it may only name a file directly inside the configuration folder.
    if (!name.empty() &&
        (name.Find('/') != wxNOT_FOUND || name.Find('\\') != wxNOT_FOUND || name.Find("..") != wxNOT_FOUND))
    {
        Logger::log(LOG_ERROR, "K7iniParser::parseLine() Include refused: " + name);
        m_priv->addProblem(wxString::Format("Include refused: %s - line : %d", name, m_lineNumber));
        return;
    }
    const wxString found = name.empty() ? wxString() : findIncludeFile(name);
    if (found.empty())
    {
        Logger::log(LOG_MESSAGE, "K7iniParser::parseLine() Not found include: " + path);
        // The user sees it: the description then lacks whatever the missing file defines.
        ErrorPresenter::get().userLog(2, "Include not found: " + path);
        m_priv->addProblem("Include not found: " + path);
        return;
    }
    const wxString full = wxFileName(found).GetFullPath();
    if (m_priv->m_openFiles.Index(full) != wxNOT_FOUND)
    {
        m_priv->addProblem(wxString::Format("Include cycle: %s - line : %d", found, m_lineNumber));
        return;
    }
    if (int(m_priv->m_openFiles.GetCount()) > K7iniParserPriv::MaxIncludeDepth)
    {
        m_priv->addProblem(wxString::Format("Include too deep: %s - line : %d", found, m_lineNumber));
        return;
    }
    Logger::log(LOG_MESSAGE, "K7iniParser::parseLine() Found include: " + found);
    K7iniParser included(m_priv);
    included.parse(found, true);
}

bool K7iniParser::handleDirective(const Tokenizer& tok)
{
    // Directives are "#" followed by the keyword; a field that happens to read "else" is no directive.
    if (!tok.isType(0, Token::TT_HASH))
        return false;
    const wxString keyword = tok[1];
    if (keyword == "include")
    {
        handleInclude(tok);
        return false;
    }
    if (keyword == "if")
    {
        const wxString flag = tok[2].Upper();
        auto found = m_priv->m_params->find(flag);
        if (found != m_priv->m_params->end())
            m_priv->m_lastCond = found->second;
        else
        {
            m_priv->m_lastCond = false;
            m_priv->addProblem(flag + kConditionNote + wxString::Format("  - line: %d", m_lineNumber));
        }
        CondTree* node = new CondTree();
        node->setCondValue(m_priv->m_lastCond);
        node->setParent(m_priv->m_condTree);
        node->setState(CondTree::COND_IF);
        m_priv->m_condTree = node;
        return true;
    }
    if (keyword == "else" || keyword == "endif")
    {
        if (!m_priv->m_condTree)
        {
            // The nesting is broken: the loader declares the description unusable; the rest (included
            // files too) is read for syntax errors only.
            m_priv->addProblem(ParserException("IF statement missing!", m_lineNumber).toString());
            m_priv->m_fatal = true;
            return true;
        }
        if (keyword == "else")
            m_priv->m_condTree->setState(CondTree::COND_ELSE);
        else
        {
            CondTree* node = m_priv->m_condTree;
            m_priv->m_condTree = node->getParent();
            delete node;
        }
        return true;
    }
    return false;
}

void K7iniParser::parseLine()
{
    // Blank and comment lines are skipped without copying the line: the tokenizer passes over the
    // leading blanks itself.
    const size_t first = m_line.find_first_not_of(wxS(" \t\n\v\f\r"));
    if (first == wxString::npos || m_line[first] == ';')
        return;
    m_tok.m_tokens.clear();
    m_tok.tokenize(m_line);
    const Tokenizer& tok = m_tok;
    if (m_tok.m_unclosed)
    {
        // A line whose quote or bracket never closes cannot be read as it was meant: a section header
        // or a definition taken from it would put the wrong bytes under a name. The whole description is
        // refused rather than becoming a tune.
        const wchar_t opener = m_tok.m_unclosed;
        const wchar_t closer = opener == '"' ? '"' : opener == '[' ? ']' : '}';
        m_priv->addProblem(wxString::Format("Syntax error: %c without its closing %c in %s, line %d", opener,
                                            closer, wxFileName(m_fileName).GetFullName(), m_lineNumber + 1));
        m_priv->m_fatal = true;
        ++m_priv->m_syntaxErrors;
        if (m_priv->m_syntaxErrors >= K7iniParserPriv::MaxSyntaxErrors)
            Abort();
        return;
    }
    // Once the description is refused its lines are only read for the further syntax errors the user
    // mends in the same go: what they define would be decoded with nothing, and a definition read after a
    // broken section header would report faults that are none.
    if (m_priv->m_fatal)
        return;
    if (handleDirective(tok))
        return;
    if (m_priv->m_fatal)
        return;
    if (tok.isType(0, Token::TT_BRACKET))
    {
        m_priv->m_section = tok[0];
        if (m_priv->m_section == "GPSData")
        {
            m_priv->m_configData->addGroup("GPSData");
            Logger::log(LOG_MESSAGE, "K7iniParser::parseLine() add gps group");
        }
        return;
    }
    if (m_priv->m_condTree && !m_priv->m_condTree->isActive())
        return;
    try
    {
        dispatch(tok);
    }
    catch (const ParserException& e)
    {
        m_priv->addProblem(e.toString());
    }
}

void K7iniParser::dispatch(const Tokenizer& tok)
{
    switch (sectionKind(m_priv->m_section))
    {
    case S_PARAMS:
        parseParams(tok);
        break;
    case S_MEGATUNE:
        parseMegatune(tok);
        break;
    case S_CONSTANTS:
        parseConstants(tok);
        break;
    case S_MENU:
        parseMenu(tok);
        break;
    case S_TABLEMAPPER:
        parseTableMapper(tok);
        break;
    case S_TABLEEDITOR:
        parseTableEditor(tok);
        break;
    case S_SUPERTABLE:
        parseSuperTable(tok);
        break;
    case S_CURVEEDITOR:
        parseCurveEditor(tok);
        break;
    case S_SUPERCURVE:
        parseSuperCurveEditor(tok);
        break;
    case S_USERDEFINED:
        parseUserDefined(tok);
        break;
    case S_OUTPUTCHANNELS:
        parseOutputChannels(tok, false);
        break;
    case S_HIDDENOUTPUTCHANNELS:
        parseOutputChannels(tok, true);
        break;
    case S_DATALOG:
        parseDatalog(tok);
        break;
    case S_GPSDATA:
        parseGPSData(tok);
        break;
    case S_AIMDATA:
        parseAIMData(tok);
        break;
    case S_VEZA:
        parseVEZADescriptor(tok);
        break;
    case S_VEZADATA:
        parseVEZAData(tok);
        break;
    case S_SYMBOLALIAS:
        parseSymbolAlias(tok);
        break;
    case S_USERDATA:
        parseUserData(tok);
        break;
    case S_EXPRESSIONGRID:
        parseExpressionGrid(tok);
        break;
    case S_INTERPOLATIONWIDGET:
        parseInterpolationWidget(tok);
        break;
    case S_SRAM:
        parseSramSection(tok);
        break;
    case S_NONE:
        break;
    }
}

void K7iniParser::addDuplicateProblem(const wxString& name)
{
    m_priv->addProblem("Duplicate symbol! : " + name + wxString::Format(" - line : %d", m_lineNumber));
}

void K7iniParser::addOrphanProblem()
{
    m_priv->addProblem(wxString::Format("No definition open for this line! - line : %d", m_lineNumber));
}

void K7iniParser::parseParams(const Tokenizer& tok)
{
    const int value = tok.count() >= 2 ? tok.intValue(1) : 0;
    const wxString name = tok[0];
    m_priv->m_configData->m_params[name] = value != 0;
    (*m_priv->m_params)[name] = value != 0;
    Logger::logf(LOG_MESSAGE, "K7iniParser::parseParams() - " + name + " = %d", value);
}

void K7iniParser::parseMegatune(const Tokenizer& tok)
{
    if (tok[0] != "signature")
        return;
    m_priv->m_configData->m_signature = tok[1];
    Logger::log(LOG_MESSAGE, "K7iniParser::parseMegatune() sign : " + tok[1]);
}
