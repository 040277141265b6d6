// A self-contained infix evaluator over doubles: a table of named values with predefined constants,
// 21 built-in functions, and errors that carry a code, a column and a ready message.
#pragma once
#include "common/Containers.h"

#include <wx/string.h>

#include <map>
#include <string>
#include <vector>

/// Named values of the infix evaluator; always holds "e", "pi", "true" and "false".
class VariableList : public DoubleHash
{
public:
    VariableList() { addPredefConstants(); }
    explicit VariableList(const DoubleHash& values);

    void addPredefConstants();
    /// Inserts or overwrites; names lose white space at both ends first. Always true.
    bool add(const wxString& name, double value);
    bool set_value(const wxString& name, double value) { return add(name, value); }
    bool get_value(const wxString& name, double* out) const;
    bool del(const wxString& name);
    bool exist(const wxString& name) const;
    bool add(const char* name, double value) { return add(wxString(name, wxConvISO8859_1), value); }
    bool set_value(const char* name, double value)
    {
        return set_value(wxString(name, wxConvISO8859_1), value);
    }
    bool get_value(const char* name, double* out) const
    {
        return get_value(wxString(name, wxConvISO8859_1), out);
    }
    bool del(const char* name) { return del(wxString(name, wxConvISO8859_1)); }
    bool exist(const char* name) const { return exist(wxString(name, wxConvISO8859_1)); }
    static void trim(wxString& name);
};

class ExpressionException
{
public:
    enum Code
    {
        SYNTAX_ERROR = 1,
        SYNTAX_ERROR_2 = 2,
        PARENTHESIS_MISSING = 3,
        EMPTY_EXPRESSION = 4,
        UNEXPECTED_END_5 = 5,
        UNEXPECTED_END = 6,
        VALUE_EXPECTED = 7,
        UNKNOWN_OPERATOR = 101,
        UNKNOWN_FUNCTION = 102,
        UNKNOWN_VARIABLE = 103,
        TOO_LONG = 200,
        /// An operand an operator or function cannot take: "%" by 0, "rnd" of 0.
        INVALID_OPERAND = 202,
        DEFINING_VARIABLE_FAILED = 300,
        INTEGER_EXPECTED = 400
    };

    ExpressionException(int row, int col, int code, const wxString& formula, const char* name);

    void createErr();
    void setRow(int row);
    void setCol(int col);
    /// A line break, the formula, a line break and a caret under the column.
    wxString getExprErr() const;

    const wxString& getMessage() const { return m_message; }
    int getCode() const { return m_code; }
    int getRow() const { return m_row; }
    int getCol() const { return m_col; }
    const wxString& getFormula() const { return m_formula; }
    const wxString& getName() const { return m_name; }

private:
    wxString m_message;
    int m_code;
    int m_row;
    int m_col;
    wxString m_formula;
    wxString m_name;
};

class ExpressionParser
{
public:
    /// Longest formula (8-bit characters), longest name or number, deepest nesting of parentheses.
    static constexpr size_t MaxFormula = 1024;
    static constexpr size_t MaxToken = 256;
    static constexpr int MaxDepth = 50;

    ExpressionParser();
    /// Uses `variables` without owning it.
    explicit ExpressionParser(VariableList* variables);
    virtual ~ExpressionParser();
    ExpressionParser(const ExpressionParser&) = delete;
    ExpressionParser& operator=(const ExpressionParser&) = delete;

    /// Uses the given table (not owned) from now on; an owned table is deleted.
    void setVariableList(VariableList* variables);
    VariableList* getVariableList() { return m_variables; }
    void addConstant(const wxString& name, const double& value);
    void reset();

    /// Evaluates the formula. Strict: every error reaches the caller as ExpressionException; otherwise a
    /// failure gives a quiet NaN. With `log`, failures also go to the program log.
    double parse(const wxString& formula, bool log, bool strict);
    /// The variable names of the formula as evaluation reads them (function names left out), in order,
    /// each once; the names before a token the parser refuses.
    static std::vector<wxString> variableNames(const wxString& formula);

private:
    enum TokenType
    {
        NONE = -1,
        DELIMITER = 0,
        NUMBER = 1,
        VARIABLE = 2,
        FUNCTION = 3,
        SEPARATOR = 4,
        UNKNOWN = 7
    };
    using Function1 = double (*)(double);
    using Function2 = double (*)(double, double);
    using Function3 = double (*)(double, double, double);

    void createFunctionList();
    void getToken();
    bool isEnd() const { return m_tokenType == DELIMITER && m_token.empty(); }
    bool isDelimiter(const char* text) const { return m_tokenType == DELIMITER && m_token == text; }
    static int get_operator_id(const std::string& op);
    [[noreturn]] void raise(int code, const std::string& name = std::string()) const;

    double parse_level1();
    double parse_level1b();
    double parse_level2();
    double parse_level3();
    double parse_level4();
    double parse_level5();
    double parse_level8();
    double parse_level9();
    double parse_level10(const std::string* function);
    double parse_number();
    double eval_operator(int op, double left, double right) const;
    double eval_function(const std::string& name, const std::vector<double>& args) const;
    double eval_variable(const std::string& name) const;

    std::string m_expr;
    size_t m_pos = 0;
    size_t m_tokenStart = 0;
    std::string m_token;
    int m_tokenType = NONE;
    double m_answer = 0;
    VariableList* m_variables = nullptr;
    wxString m_formula;
    bool m_ownsVariables = false;
    std::map<std::string, Function1> m_functions1;
    std::map<std::string, Function2> m_functions2;
    std::map<std::string, Function3> m_functions3;
    int m_depth = 0;
};
