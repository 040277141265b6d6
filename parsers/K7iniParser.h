// K7iniParser: the reader of the ECU description ini file — sections, #include, #if/#else/#endif, the flag
// table, and one handler per section — filling an MTConfigData; K7iniParserPriv, the state of one parse.
#pragma once

#include "common/Containers.h"
#include "parsers/ParserBase.h"
#include "parsers/Tokenizer.h"

#include <wx/arrstr.h>

#include <cstddef>

class MTConfigData;
class Symbol;
class ExpressionGridDescriptor;

/// The state of one parse, shared by the parser and the parsers of its included files, so that the
/// section, the open conditions, the problems and the open definitions run on across files.
class K7iniParserPriv
{
public:
    /// Include depth beyond which an #include is refused.
    static constexpr int MaxIncludeDepth = 16;

    /// `params` stays the caller's; null makes a default flag table owned by this object.
    K7iniParserPriv(MTConfigData* data, BoolHash* params);
    virtual ~K7iniParserPriv();
    K7iniParserPriv(const K7iniParserPriv&) = delete;
    K7iniParserPriv& operator=(const K7iniParserPriv&) = delete;

    void addProblem(const wxString& text) { m_problems.Add(text); }

    MTConfigData* m_configData;
    BoolHash* m_params;
    int m_page = -1;
    wxString m_section;
    CondTree* m_condTree = nullptr;
    bool m_lastCond = false;
    wxArrayString m_problems;
    bool m_ownsParams = false;

    /// Folder of included files, with its trailing separator.
    wxString m_includeDir;
    /// Files being read, outermost first: the include chain for cycle detection.
    wxArrayString m_openFiles;
    /// Set by an #else or #endif without #if and by a quote or bracket left open: the result is not valid,
    /// and the rest of the description is read only for further syntax errors.
    bool m_fatal = false;
    /// Syntax errors found so far; the reading stops at `MaxSyntaxErrors` (a file of garbage).
    int m_syntaxErrors = 0;
    static constexpr int MaxSyntaxErrors = 20;

    // The definitions opened by the latest header line of each section kind; they belong to this parse.
    wxString m_currentTable, m_currentTable3D;
    wxString m_currentSuperTable, m_currentSuperTable3D;
    wxString m_currentMapper;
    wxString m_currentCurve;
    wxString m_currentSuperCurve;
    wxString m_currentDialog = "default";
    wxString m_currentHelpDialog = "default";
    wxString m_currentMenu = "default";
    wxString m_currentWidget;
    ExpressionGridDescriptor* m_currentGrid = nullptr;
};

class K7iniParser : public ParserBase
{
public:
    K7iniParser(MTConfigData* data, BoolHash* params);
    /// Works on `priv` without owning it (included files).
    explicit K7iniParser(K7iniParserPriv* priv);
    ~K7iniParser() override;
    K7iniParser(const K7iniParser&) = delete;
    K7iniParser& operator=(const K7iniParser&) = delete;

    int parse(const wxString& path, bool parseAll) override;
    /// As parse, on a description already in memory; its #include names are still files of the include
    /// folder. `name` stands for the file in messages and include cycles.
    int parseText(const wxString& name, const char* bytes, size_t size, bool parseAll);
    void parseLine() override;

    K7iniParserPriv* getPriv() { return m_priv; }
    const wxArrayString& getProblems() const { return m_priv->m_problems; }
    /// True when the description is refused: broken #if nesting or a quote or bracket left open.
    bool isFatal() const { return m_priv->m_fatal; }
    /// True for the note that an #if names a flag the caller did not pass (its block is left out): no error.
    static bool isConditionNote(const wxString& problem);
    /// Sets the folder that #include names are looked up in (with or without trailing separator).
    void setIncludeDir(const wxString& folder);

    void parseParams(const Tokenizer& tok);
    void parseMegatune(const Tokenizer& tok);
    void parseConstants(const Tokenizer& tok);
    void parseOutputChannels(const Tokenizer& tok, bool hidden);
    void parseSymbolAlias(const Tokenizer& tok);
    void parseVEZADescriptor(const Tokenizer& tok);
    void parseVEZAData(const Tokenizer& tok);
    void parseAIMData(const Tokenizer& tok);
    void parseGPSData(const Tokenizer& tok);
    void parseDatalog(const Tokenizer& tok);
    void parseUserData(const Tokenizer& tok);
    void parseSramSection(const Tokenizer& tok);
    void parseMenu(const Tokenizer& tok);
    void parseTableMapper(const Tokenizer& tok);
    void parseTableEditor(const Tokenizer& tok);
    void parseSuperTable(const Tokenizer& tok);
    void parseCurveEditor(const Tokenizer& tok);
    void parseSuperCurveEditor(const Tokenizer& tok);
    void parseUserDefined(const Tokenizer& tok);
    void parseInterpolationWidget(const Tokenizer& tok);
    void parseExpressionGrid(const Tokenizer& tok);

    void parseTypeSpec(Symbol* symbol, const wxString& type);
    void parseArraySpec(Symbol* symbol, const wxString& shape);
    void parseBitSpec(Symbol* symbol, const Tokenizer& tok);
    int lookupOffset(const wxString& text);

    static int convertTokenTypeToInterpolationWidgetFieldType(Token::type kind);
    static int tokenizeToArray(wxString& text, const wxString& separators, wxArrayString& out);

    /// Most bytes one constant or channel may span, and the highest offset it may start at.
    static constexpr int MaxSymbolBytes = 65536;
    static constexpr int MaxOffset = 0xFFFFFF;

private:
    void initSpecialDialogs();
    void handleInclude(const Tokenizer& tok);
    bool handleDirective(const Tokenizer& tok);
    void dispatch(const Tokenizer& tok);
    void addDuplicateProblem(const wxString& name);
    void addOrphanProblem();
    /// Format fields Scale, Trans, Lo, Hi, Digits from token `first` on.
    void setFormatFrom(Symbol* symbol, const Tokenizer& tok, size_t first);
    /// The file in the include folder named exactly `name`, else one whose name differs only in case.
    wxString findIncludeFile(const wxString& name) const;

    /// Reads the description `path`: from `bytes` when `inMemory`, else from its file.
    int parseFrom(const wxString& path, bool inMemory, const char* bytes, size_t size, bool parseAll);

    bool m_ownsPriv;
    K7iniParserPriv* m_priv;
    StringSet m_specialDialogs;
    /// The current line's tokens; one per parser, so its storage serves every line.
    Tokenizer m_tok;
};
