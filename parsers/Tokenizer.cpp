#include "parsers/Tokenizer.h"

#include "common/Logger.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {
bool isBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isLetter(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

// The longest leading part of `text` that reads as a decimal number with "." as point, correctly
// rounded whatever the locale: "0.3" must be the double nearest to 0.3, as every other reader of the
// description's numbers takes it, or Scale factors drift by an ulp and values land on the wrong raw step.
double leadingNumber(const wchar_t* text, size_t length)
{
    // The token holds only '-', digits and points: narrowing each character loses nothing.
    const std::string ascii(text, text + length);
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Without an exponent only hundreds of digits in front of the point overflow; a number whose
        // digits all follow hundreds of zeros behind the point is too small and reads as 0.
        bool large = false;
        for (const char* c = first + (*first == '-'); c < result.ptr && *c != '.'; ++c)
            large = large || *c != '0';
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
        return *first == '-' ? -value : value;
    }
    return result.ec == std::errc() ? value : 0.0;
}
} // namespace

bool CondTree::isActive() const
{
    for (const CondTree* node = this; node; node = node->m_parent)
        if (!node->isValid())
            return false;
    return true;
}

const wxString& Tokenizer::operator[](unsigned index) const
{
    static const wxString none;
    return index < m_tokens.size() ? m_tokens[index].m_text : none;
}

double Tokenizer::value(size_t index) const
{
    return index < m_tokens.size() && m_tokens[index].m_type == Token::TT_NUMBER ? m_tokens[index].m_value
                                                                                 : 0.0;
}

int Tokenizer::intValue(size_t index) const
{
    const double v = std::trunc(value(index));
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

int Tokenizer::tokenize(const wxString& line)
{
    const std::wstring& text = line.ToStdWstring();
    const size_t n = text.size();
    // Tokens are cut straight from the line: a piece of it becomes the token's text without a copy
    // in between (readers call this once per line, and most lines hold a handful of tokens).
    auto piece = [&](size_t from, size_t length) { return wxString(text.data() + from, length); };
    if (m_tokens.empty())
        m_tokens.reserve(8);
    size_t i = 0;
    m_unclosed = 0;
    auto closeAt = [&](wchar_t closer, size_t from) {
        size_t end = text.find(closer, from);
        return end == std::wstring::npos ? n : end;
    };
    while (i < n)
    {
        const wchar_t c = text[i];
        if (isBlank(c))
        {
            ++i;
        }
        else if (c == ';')
        {
            break;
        }
        else if (c == ',' || c == '=')
        {
            ++i;
        }
        else if (c == ':')
        {
            m_tokens.emplace_back(":", Token::TT_COLON, 0.0);
            ++i;
        }
        else if (c == '#')
        {
            m_tokens.emplace_back("#", Token::TT_HASH, 0.0);
            ++i;
            while (i < n)
            {
                while (i < n && isBlank(text[i]))
                    ++i;
                size_t start = i;
                while (i < n && !isBlank(text[i]))
                    ++i;
                if (i > start)
                    m_tokens.emplace_back(piece(start, i - start), Token::TT_WORD, 0.0);
            }
            break;
        }
        else if (isLetter(c))
        {
            size_t start = i;
            while (i < n && (isLetter(text[i]) || isDigit(text[i]) || text[i] == '_'))
                ++i;
            m_tokens.emplace_back(piece(start, i - start), Token::TT_WORD, 0.0);
        }
        else if (isDigit(c) || c == '-')
        {
            size_t start = i++;
            while (i < n && (isDigit(text[i]) || text[i] == '.'))
                ++i;
            m_tokens.emplace_back(piece(start, i - start), Token::TT_NUMBER,
                                  leadingNumber(text.data() + start, i - start));
        }
        else if (c == '"')
        {
            size_t end = text.find('"', i + 1);
            if (end == std::wstring::npos)
            {
                Logger::log(LOG_MESSAGE, "Tokenizer::tokenize() Closing quote not found: " + line);
                if (!m_unclosed)
                    m_unclosed = '"';
                m_tokens.emplace_back(piece(i + 1, n - i - 1), Token::TT_STRING, 0.0);
                break;
            }
            m_tokens.emplace_back(piece(i + 1, end - i - 1), Token::TT_STRING, 0.0);
            i = end + 1;
        }
        else if (c == '[' || c == '{')
        {
            const wchar_t closer = c == '[' ? ']' : '}';
            size_t end = closeAt(closer, i + 1);
            if (end == n && !m_unclosed)
                m_unclosed = c;
            m_tokens.emplace_back(piece(i + 1, end > i ? end - i - 1 : 0),
                                  c == '[' ? Token::TT_BRACKET : Token::TT_BRACE, 0.0);
            i = end + 1;
        }
        else
        {
            ++i;
        }
    }
    return int(m_tokens.size());
}
