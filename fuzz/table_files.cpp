// Feeds arbitrary bytes to the reader of the numeric table files that formulas read with table(): the text
// in memory, and the same text as a file of the configuration folder through both table functions (the
// expression parser's and the statement evaluator's). The part before a line "=====" is also tried as a
// table file name. Each line of the text is cut into fields at blanks, tabs and semicolons: no field is
// empty or holds a separator.
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/RPNFunctions.h"
#include "common/TableFile.h"
#include "common/TableFunction.h"
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"

#include <wx/arrstr.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>

namespace {
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("table");
    DirHelper::SetPath(DH_CONFIG, g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 2);
    const std::string& text = parts[1].empty() ? parts[0] : parts[1];
    const std::vector<double> values = TableFile::parse(text.data(), text.size());

    fuzzfiles::put(g_folder + "/t.txt", text);
    if (ExpressionFvTable::doRead("t.txt") != TableFunction::doRead("t.txt"))
        abort();
    for (int index : {0, 1, int(values.size()) - 1, int(values.size()), 65535})
    {
        const double a = ExpressionFvTable::get("t.txt", index);
        const double b = TableFunction::get("t.txt", static_cast<unsigned short>(index));
        // One reader: both functions hold the same values.
        if (index >= 0 && size_t(index) < values.size() && !(a == b || (a != a && b != b)))
            abort();
    }
    const wxString name = TextChars::fromUtf8(parts[0].data(), parts[0].size());
    if (!parts[1].empty() && name.length() < 200)
    {
        ExpressionFvTable::doRead(name);
        TableFunction::doRead(name);
    }
    ExpressionFvTable::clearTables();
    TableFunction::clearTables();

    const wxString lines = TextChars::fromUtf8(text.data(), text.size());
    for (const wxString& line : wxSplit(lines, '\n', '\0'))
        for (const wxString& field : TableFunction::parseLine(line))
            if (field.empty() || field.find_first_of(" ;\t") != wxString::npos)
                abort();
    return 0;
}
