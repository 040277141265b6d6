// Tokenizer: one line of the ECU description as typed tokens; CondTree: one open #if of the file, whose
// chain of open nodes decides whether a line is live.
#pragma once

#include <wx/string.h>

#include <utility>
#include <vector>

class Token
{
public:
    enum type
    {
        TT_HASH = 0,
        TT_WORD = 1,
        TT_NUMBER = 2,
        TT_STRING = 3,
        TT_BRACKET = 4,
        TT_BRACE = 5,
        TT_COLON = 6
    };

    Token(wxString text, type kind, double value) : m_text(std::move(text)), m_type(kind), m_value(value) {}

    wxString m_text;
    type m_type;
    double m_value;
};

class Tokenizer
{
public:
    Tokenizer() = default;
    virtual ~Tokenizer() = default;

    /// Appends the tokens of `line`; returns the number of tokens now held.
    int tokenize(const wxString& line);
    /// The text of token `index`, empty beyond the end.
    const wxString& operator[](unsigned index) const;
    size_t count() const { return m_tokens.size(); }
    /// The token at `index`; null beyond the end.
    const Token* at(size_t index) const { return index < m_tokens.size() ? &m_tokens[index] : nullptr; }
    /// The numeric value of token `index` (0 for a missing or non-number token).
    double value(size_t index) const;
    /// value() truncated toward zero and held inside the int range.
    int intValue(size_t index) const;
    bool isType(size_t index, Token::type kind) const
    {
        return index < m_tokens.size() && m_tokens[index].m_type == kind;
    }

    std::vector<Token> m_tokens;
    /// The opening quote, bracket or brace of the last tokenized line that found no closing one; 0 when
    /// every one was closed.
    wchar_t m_unclosed = 0;
};

class CondTree
{
public:
    // Values outside the list (a damaged file, a caller's mistake) are checked where they are used.
    enum State : int
    {
        COND_IF = 0,
        COND_ELSE = 1
    };

    CondTree() = default;
    virtual ~CondTree() = default;

    void setCondValue(bool value) { m_condValue = value; }
    bool getCondValue() const { return m_condValue; }
    void setParent(CondTree* parent) { m_parent = parent; }
    CondTree* getParent() const { return m_parent; }
    void setState(State state) { m_state = state == COND_IF ? COND_IF : COND_ELSE; }
    State getState() const { return m_state; }
    bool isValid() const { return m_state == COND_IF ? m_condValue : !m_condValue; }
    /// True when this node and every enclosing node is valid.
    bool isActive() const;

private:
    CondTree* m_parent = nullptr;
    State m_state = COND_ELSE;
    bool m_condValue = false;
};
