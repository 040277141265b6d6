/*
 * Loads a table file in two steps: read() checks the name, the folder and the size and fetches the
 * bytes, and parse() turns them into a list of numbers. A value's position counts accepted lines
 * only, so comments and lines of another shape take no index.
 */
#include "common/TableFile.h"

#include "common/DirHelper.h"
#include "common/QuietWxLog.h"
#include "common/RPNFunctions.h"

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

namespace TableFile {
namespace {
/// The decimal number at the start of a token: the assembler's "1470T" is 1470; a token without digits is 0.
double leadingNumber(const wxString& token)
{
    size_t end = 0;
    if (end < token.size() && (token[end] == '-' || token[end] == '+'))
        ++end;
    bool digits = false;
    for (; end < token.size() && wxIsdigit(token[end]); ++end)
        digits = true;
    // Digits on either side of the point suffice: "-.5x" gives -0.5. An exponent is not read, so
    // "1e3" gives 1.
    if (end < token.size() && token[end] == '.')
        for (++end; end < token.size() && wxIsdigit(token[end]); ++end)
            digits = true;
    double value = 0;
    return digits && token.substr(0, end).ToCDouble(&value) ? value : 0.0;
}
} // namespace

std::vector<double> parse(const char* bytes, size_t size)
{
    std::vector<double> values;
    wxStringTokenizer lines(wxString(bytes, wxConvLibc, size), "\r\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        line.Trim(false);
        if (line.empty() || line[0] == ';')
            continue;
        // Runs of separators count as one, and ";" is among them: "dw 1470T ; a b" has four fields
        // and yields 1470.
        const wxArrayString fields = wxStringTokenize(line, " ;\t", wxTOKEN_STRTOK);
        if (fields.size() == 4)
        {
            values.push_back(leadingNumber(fields[1]));
        }
    }
    return values;
}

Result read(const wxString& fileName, std::vector<double>& values)
{
    if (!ExpressionFvTable::isSafeFileName(fileName))
        return Result::Refused;
    // Without a configuration folder the name would resolve against the working folder.
    const wxString folder = DirHelper::GetPath(DH_CONFIG, true);
    if (folder.empty())
        return Result::Unreadable;
    wxFFile file;
    {
        QuietWxLog quiet;
        if (!file.Open(folder + fileName, "rb"))
            return Result::Unreadable;
    }
    const wxFileOffset length = file.Length();
    if (length < 0)
        return Result::Unreadable;
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (length > wxFileOffset(MaxBytes))
        return Result::TooLarge;
    std::string bytes(size_t(length), '\0');
    if (length > 0 && file.Read(&bytes[0], size_t(length)) != size_t(length))
        return Result::Unreadable;
    // Reached only after a complete read. An empty file is Ok too and leaves `values` empty.
    values = parse(bytes.data(), bytes.size());
    return Result::Ok;
}
} // namespace TableFile
