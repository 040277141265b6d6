/*
 * Turns a quoted format with its expressions into display text in two stages. parse reads the
 * quoted part, splits what follows at the commas and cuts the format into segments; render then
 * walks the segments and gives each one that starts with a percent sign the next argument in
 * order. A literal percent sign travels between the stages as two tildes, so that first character
 * is enough to tell placeholders from plain text. render works on what the last parse left, and a
 * failed parse leaves nothing to show.
 */
#include "widgets/multi/CustomValueText.h"

#include "common/ExpressionParser.h"

#include <cmath>
#include <cstdint>

// Leaves error and warning alone, so parse can set the message and still drop the half-built
// result.
void CustomValueText::clear()
{
    segments.clear();
    arguments.clear();
    names.clear();
    placeholders = 0;
}

bool CustomValueText::parse(const wxString& gaugeText)
{
    error.clear();
    warning.clear();
    clear();
    wxString text = gaugeText;
    text.Trim(true).Trim(false);
    const auto fail = [this](const wxString& message) {
        error = message;
        clear();
        return false;
    };
    if (!text.empty() && text[0] != '"')
        return fail("The text/format should be between quotation marks (\"\")");
    // Also catches an empty text, which passes the check above, and a lone quotation mark.
    if (text.length() < 2)
        return fail("Missing quote");

    wxString format;
    wxString rest;
    bool escape = false;
    bool closed = false;
    // Starts behind the opening quote. A backslash only sets escape and the next character
    // decides: two backslashes followed by n give one backslash and the letter n, while a single
    // backslash before n gives a newline.
    for (size_t i = 1; i < text.length() && !closed; ++i)
    {
        const wxUniChar c = text[i];
        if (c == '\\')
        {
            if (escape)
                format += '\\';
            escape = !escape;
        }
        else if (c == '"')
        {
            if (escape)
            {
                format += '"';
                escape = false;
            }
            else
            {
                // Everything after the closing quote, including the comma that leads to the first
                // argument.
                rest = text.Mid(i + 1);
                closed = true;
            }
        }
        else if (!escape)
            format += c;
        else if (c == 'n')
        {
            format += '\n';
            escape = false;
        }
        else
            return fail(wxString::Format("Invalid escape char in column %d", static_cast<int>(i)));
    }
    if (!closed)
        return fail("Missing quote");

    // The '\0' switches off wxSplit's own escape character, so backslashes stay in the pieces.
    // Empty pieces are dropped: ",rpm,,load" gives the two arguments rpm and load.
    for (wxString piece : wxSplit(rest, ',', '\0'))
    {
        piece.Trim(true).Trim(false);
        if (!piece.empty())
            arguments.push_back(piece);
    }
    // The names as evaluation reads them, so "rpm>3000" needs rpm.
    for (const wxString& argument : arguments)
        for (const wxString& name : ExpressionParser::variableNames(argument))
            names.insert(name);

    // Done before the split, so each percent sign still present opens a placeholder. The
    // replacement has the same length, which keeps the reported columns unshifted.
    format.Replace("%%", "~~");
    wxString pending;
    bool inside = false;
    bool point = false, sign = false, length = false;
    for (size_t i = 0; i < format.length(); ++i)
    {
        const wxUniChar c = format[i];
        const int column = static_cast<int>(i);
        if (c == '%')
        {
            // Ends the literal before the placeholder. A placeholder still open is stored as it
            // stands: "%5%d" yields "%5", which FormatPlaceholder answers with "(ERR)".
            if (!pending.empty())
                segments.push_back(pending);
            pending = "%";
            inside = true;
            continue;
        }
        if (!inside)
        {
            pending += c;
            continue;
        }
        if (c >= '0' && c <= '9')
            pending += c;
        else if (c == '.')
        {
            if (point)
                return fail(
                    wxString::Format("Invalid character in column %d: %c\n(already applied)", column, c));
            point = true;
            pending += c;
        }
        else if (c == '-' || c == '+')
        {
            if (sign)
                return fail(
                    wxString::Format("Invalid modifier in column %d: %c\n(already applied)", column, c));
            sign = true;
            pending += c;
        }
        else if (c == 'h' || c == 'l' || c == 'L' || c == 'u')
        {
            // All four letters share one slot, so "%ld" passes and "%lld" is refused.
            if (length)
                return fail(
                    wxString::Format("Invalid modifier in column %d: %c\n(already applied)", column, c));
            length = true;
            pending += c;
        }
        else if (c == 'c' || c == 'd' || c == 'i' || c == 'x' || c == 'X' || c == 'f' || c == 'o')
        {
            pending += c;
            // The conversion letter completes the placeholder, and an empty pending starts the
            // next literal. "Rpm: %d!" becomes the segments "Rpm: ", "%d" and "!".
            segments.push_back(pending);
            pending.clear();
            inside = point = sign = length = false;
            ++placeholders;
        }
        else
            return fail(wxString::Format("Invalid formatting character at column %d: %c", column, c));
    }
    if (inside)
        return fail("Unterminated formatter");
    // A mismatch is no failure: the text can still be shown, so only the warning is set.
    if (static_cast<int>(arguments.size()) < placeholders)
        warning =
            "No. of formatters is greater than the no. of arguments!\nIt will be displayed as -unknown-";
    else if (static_cast<int>(arguments.size()) > placeholders)
        warning = "No. of formatters is less than the no. of arguments!\nSpare arguments will be omitted";
    if (!pending.empty())
        segments.push_back(pending);
    return true;
}

wxString CustomValueText::FormatPlaceholder(const wxString& placeholder, double value)
{
    if (placeholder.length() < 2)
        return "(ERR)";
    const wxUniChar conversion = placeholder.Last();
    if (wxString("cdioxXf").Find(conversion) == wxNOT_FOUND)
        return "(ERR)";
    // The placeholder is rebuilt from its parts: flags, a bounded width and precision, no length letter.
    bool minus = false, plus = false, zero = false;
    // -1 means not given, which differs from 0: "%.f" has a precision of 0, "%f" has none.
    long width = -1, precision = -1;
    // Points to the number that the digits are building; the point switches it from width to
    // precision.
    long* current = &width;
    for (size_t i = 1; i + 1 < placeholder.length(); ++i)
    {
        const wxUniChar c = placeholder[i];
        if (c == '-')
            minus = true;
        else if (c == '+')
            plus = true;
        else if (c == '.')
        {
            current = &precision;
            precision = 0;
        }
        else if (c >= '0' && c <= '9')
        {
            // Only a zero ahead of any width digit is the padding flag. "%08.3f" gives zero
            // padding, width 8 and precision 3, while the 0 in "%10d" belongs to the width. The
            // limit is applied at every digit, so a long run cannot overflow: "%999d" goes 9, 64,
            // 64.
            if (c == '0' && current == &width && width < 0)
            {
                zero = true;
                continue;
            }
            *current = std::min<long>(MaxWidth, (*current < 0 ? 0 : *current) * 10 + (c - '0'));
        }
    }
    wxString printfFormat = "%";
    if (minus)
        printfFormat += '-';
    if (plus)
        printfFormat += '+';
    if (zero)
        printfFormat += '0';
    if (width >= 0)
        printfFormat << width;
    if (precision >= 0)
        printfFormat << '.' << precision;
    if (std::isnan(value))
        return "-NA-";
    if (conversion == 'f')
        return wxString::Format(printfFormat + "f", value);
    // Cuts towards zero, so -2.7 shows as -2 with an integer conversion.
    const double whole = std::trunc(value);
    // Must come before the cast, because converting a double outside the int range is undefined.
    // Infinities are caught here as well.
    if (!(whole >= INT32_MIN && whole <= INT32_MAX))
        return "-NA-";
    const int number = static_cast<int>(whole);
    if (conversion == 'c')
    {
        // The character itself, padded like the others; a precision means nothing to it.
        const wxString character(wxUniChar(static_cast<wxUint32>(number) & 0xFF));
        return wxString::Format(wxString("%") + (minus ? "-" : "") +
                                    (width >= 0 ? wxString() << width : wxString()) + "s",
                                character);
    }
    // With the length letter gone, the conversion matches the int that is passed.
    return wxString::Format(printfFormat + wxString(conversion), number);
}

wxString CustomValueText::render(const std::function<double(const wxString& argument)>& evaluate) const
{
    wxString result;
    size_t index = 0;
    for (const wxString& segment : segments)
    {
        if (!segment.StartsWith("%"))
        {
            result += segment;
            continue;
        }
        if (index < arguments.size())
            result += FormatPlaceholder(segment, evaluate(arguments[index]));
        else
            result += "-unknown-";
        // Advances for each placeholder, even one that shows "(ERR)" or "-unknown-", so later ones
        // keep their own argument.
        ++index;
    }
    // Comes last, when the segments no longer have to be told apart by their percent sign.
    result.Replace("~~", "%");
    return result;
}

wxString CustomValueText::render(const DoubleHash& values) const
{
    VariableList variables(values);
    ExpressionParser parser(&variables);
    return render([&](const wxString& argument) {
        try
        {
            return parser.parse(argument, false, true);
        }
        catch (const ExpressionException&)
        {
            // Returned instead of letting the exception out, so one bad expression costs only its
            // own placeholder.
            return std::nan("");
        }
    });
}
