// HeaderParser: reads the firmware's C headers well enough to know every struct, its members' types,
// sizes and offsets, and the struct variables; MyMakeParser: the build options that decide its #if blocks.
#pragma once

#include "common/Containers.h"
#include "common/ExpressionParser.h"
#include "parsers/ParserBase.h"
#include "parsers/StructDescriptor.h"

class MyMakeParser : public ParserBase
{
public:
    void parseLine() override;
    String2IntHash m_options;
};

class HeaderParser : public ParserBase
{
public:
    static constexpr int CondStackSize = 30;
    /// Most elements of one array and most bytes of one struct; larger declarations count as 0.
    static constexpr long MaxCount = 65536;
    static constexpr long long MaxStructBytes = 16 * 1024 * 1024;

    /// Reads the build options of `myMakePath` (when given) into the defines.
    explicit HeaderParser(const wxString& myMakePath);

    /// Adds build options read by a MyMakeParser to the defines.
    void addBuildOptions(const MyMakeParser& options);

    int parse(const wxString& path, bool parseAll) override;
    void init() override;
    void parseLine() override;

    StructDescriptor* findStructDescr(const wxString& name) const;
    /// Problems the reader met: broken #if nesting and the like, with their line numbers.
    const wxArrayString& getProblems() const { return m_problems; }

    StructArray m_structs;
    String2StructVarHash m_structVars;
    VariableList m_defines;

private:
    bool levelActive() const;
    void openLevel(bool active);
    void parseStructLine(const wxString& line);
    void parseStructVariable(const wxString& type, const wxString& declarator);
    /// Element count of a bracket text; `ok` false when it could not be evaluated.
    long evaluateCount(const wxString& text, bool& ok);
    bool evaluate(const wxString& text, double& value);
    void handleDefine(const wxString& line);
    void handleIf(const wxString& condition);

    bool m_inComment = false;
    bool m_condStack[CondStackSize];
    int m_condDepth = 0;
    /// Levels opened beyond the stack; they count as inactive and are closed first.
    int m_overflowDepth = 0;
    bool m_inStruct = false;
    ExpressionParser m_exprParser;
    bool m_skipStatic = false;
    int m_braceCount = 0;
    std::unique_ptr<StructDescriptor> m_currentStruct;
    wxArrayString m_problems;
};
