// MSQ writer.
#include "data/STDataIOMSQ.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Builds an XML tree from the model's current values and saves it under the first file name.
// writeAllData checks its inputs, makeXmlStructure adds one element per page of the layout, and
// makeSymbolNodes fills it with the constants whose text symbolText can compute, formatValue
// choosing the decimals. The tree is serialized in memory first, so a failure there does not touch
// the output file. The error text and the list of uncomputed constants are shared by these steps
// and describe the latest write.
const char* const STDataIOMSQ::MSQ_NAMESPACE = "http://www.msefi.com/:msq";

namespace {
const char* const ROW_BREAK = "\n     ";
/// More decimals than any raw step of a description needs.
constexpr int MAX_DIGITS = 9;
} // namespace

STDataIOMSQ::STDataIOMSQ(SymbolMgr* symbols, const VEZADescriptor* layout, const wxArrayString& names)
    : m_symbols(symbols), m_layout(layout), m_names(names)
{
}

// The model must have been set before this call. A constant left out does not make the result
// false, so a caller that needs a complete file must look at getUncomputed() too.
bool STDataIOMSQ::writeAllData()
{
    Logger::log(LOG_MESSAGE, "STDataIOMSQ::writeAllData START");
    m_error.clear();
    m_uncomputed.Clear();
    if (!m_symbols || !m_layout || !m_model || m_names.IsEmpty())
    {
        m_error = "no configuration is loaded";
        Logger::log(LOG_ERROR, "STDataIOMSQ::writeAllData - no configuration or no file name");
        return false;
    }
    return makeXmlStructure(m_names[0]);
}

bool STDataIOMSQ::makeXmlStructure(const wxString& fileName)
{
    Int2SymbolArrayHash& order = m_symbols->getTheSymbolOrder();
    const int pages = m_layout->getPageCount(0);
    Logger::logf(LOG_MESSAGE, "STDataIOMSQ::makeXmlStructure pages=%i", pages);

    wxXmlDocument doc;
    doc.SetVersion("1.0");
    doc.SetFileEncoding("ISO-8859-1");
    // Nodes are created with plain new and not deleted here: the document takes over the root, and
    // each parent takes over the children added to it.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "msq");
    root->AddAttribute("xmlns", MSQ_NAMESPACE);
    doc.SetRoot(root);
    if (!m_firmware.empty() || !m_signature.empty())
    {
        auto* version = new wxXmlNode(wxXML_ELEMENT_NODE, "versionInfo");
        version->AddAttribute("fileFormat", "5.0");
        if (!m_firmware.empty())
            version->AddAttribute("firmware", m_firmware);
        if (!m_signature.empty())
            version->AddAttribute("signature", m_signature);
        root->AddChild(version);
    }
    // The layout decides which pages appear and in what order. A page without symbols still gets
    // its empty element, and symbols of a page outside the layout are not written.
    for (int i = 0; i < pages; ++i)
    {
        const int page = m_layout->getPageNumber(i);
        auto* pageNode = new wxXmlNode(wxXML_ELEMENT_NODE, "page");
        pageNode->AddAttribute("number", wxString::Format("%d", page));
        root->AddChild(pageNode);
        auto it = order.find(page);
        if (it != order.end())
            makeSymbolNodes(it->second, pageNode);
    }

    Logger::log(LOG_MESSAGE, "STDataIOMSQ::makeXmlStructure before save ");
    wxMemoryOutputStream buffer;
    bool ok = doc.Save(buffer, 1);
    if (!ok)
        m_error = "the document could not be built";
    else
    {
        std::string bytes(buffer.GetLength(), '\0');
        buffer.CopyTo(&bytes[0], bytes.size());
        ok = AtomicFile::write(fileName, bytes, &m_error);
    }
    Logger::log(LOG_MESSAGE, "STDataIOMSQ::makeXmlStructure after save ");
    if (!ok)
        Logger::log(LOG_ERROR, "STDataIOMSQ - cannot write " + fileName + ": " + m_error);
    return ok;
}

void STDataIOMSQ::makeSymbolNodes(SymbolArray* pageSymbols, wxXmlNode* pageNode)
{
    if (!pageSymbols)
        return;
    for (Symbol* symbol : *pageSymbols)
    {
        // Realtime channels share the page numbers; computed constants have no bytes of their own.
        if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0)
            continue;
        wxString text, why;
        // The text is computed before the node exists, so a failing constant leaves no half-filled
        // element behind and the loop goes on with the next one.
        if (!symbolText(*symbol, text, why))
        {
            m_uncomputed.Add(symbol->getName() + ": " + why);
            Logger::log(LOG_ERROR, "STDataIOMSQ - left out " + m_uncomputed.Last());
            continue;
        }
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "constant");
        node->AddAttribute("name", symbol->getName());
        const int rows = symbol->m_shape[1];
        const int cols = symbol->m_shape[0];
        if (rows > 1)
            node->AddAttribute("rows", wxString::Format("%d", rows));
        // A table of 16 columns and 8 rows gets rows 8 and cols 16. A single row of 16 values is
        // described as rows 16 without cols, and a single value gets neither.
        if (cols > 1)
            node->AddAttribute(rows > 1 ? "cols" : "rows", wxString::Format("%d", cols));
        if (!symbol->m_units.empty())
            node->AddAttribute("units", symbol->m_units);
        node->AddAttribute("offset", wxString::Format("%d", symbol->m_offset));
        node->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxEmptyString, text));
        pageNode->AddChild(node);
    }
}

wxString STDataIOMSQ::formatValue(const Symbol& symbol, unsigned index, double value) const
{
    // The file is read by other tools: the decimal point must not follow the user's locale.
    int digits = symbol.m_digits < 0 ? 0 : symbol.m_digits;
    // Negative digits were raised to 0 because FromCDouble takes -1 as a request for its default
    // format, not as a number of decimals.
    wxString text = wxString::FromCDouble(value, digits);
    if (symbol.m_float)
        return text;
    // The description's digits may be fewer than the raw step needs (a scale of 0.25 shown without
    // decimals): more are written until the text is the raw number's value itself, so that the file shows
    // what the configuration holds and gives it back unchanged.
    const unsigned cols = static_cast<unsigned>(std::max(1, symbol.m_shape[0]));
    // Elements are numbered row by row: with 4 columns, index 6 is row 1, column 2.
    const double raw = double(m_model->getRawModelData(symbol, index / cols, index % cols));
    const auto exact = [&](const wxString& written) {
        double back = 0;
        if (!written.ToCDouble(&back))
            return false;
        // A formula conversion is read back as its reader takes it: the raw whose value the text is.
        if (symbol.hasTransformation())
        {
            double taken = 0;
            return symbol.rawOfValue(back, taken) && taken == raw;
        }
        return std::fabs(symbol.valueToRaw(back) - raw) <= 1e-6 * std::max(1.0, std::fabs(raw));
    };
    // With a scale of 0.25 and no offset, raw 5 is 1.25: no decimals give raw 4, one decimal is
    // still 0.2 raw off, and two give 5 back, which ends the loop. If no text is exact, the one
    // with the most decimals allowed is returned.
    while (digits < MAX_DIGITS && !exact(text))
        text = wxString::FromCDouble(value, ++digits);
    return text;
}

// All values are read before any text is made, so on failure the text is left as it came in and
// only the reason is set.
bool STDataIOMSQ::symbolText(const Symbol& symbol, wxString& text, wxString& why)
{
    const wxString kind = symbol.getType();
    const int rows = std::max(1, symbol.m_shape[1]);
    const int columns = std::max(1, symbol.m_shape[0]);
    const unsigned count = kind == "ARRAY" ? unsigned(rows * columns) : 1u;
    std::vector<double> values(count, 0.0);
    for (unsigned i = 0; i < count; ++i)
    {
        // Read as the windows show the value, through the same conversion.
        if (m_model->getViewerValue(symbol, i, values[i]))
            continue;
        const unsigned cols = static_cast<unsigned>(columns);
        // A float's raw number is not a whole number, so the message names it in words instead of
        // printing it as an integer.
        const wxString raw =
            symbol.m_float ? wxString("its raw number")
                           : wxString::Format("raw %lld", static_cast<long long>(m_model->getRawModelData(
                                                              symbol, i / cols, i % cols)));
        const wxString element = count > 1 ? wxString::Format(" of element %u", i) : wxString();
        why = symbol.hasTransformation() ? wxString::Format("its conversion %s gives no value for %s%s",
                                                            symbol.m_exprFromRaw, raw, element)
                                         : wxString::Format("%s%s gives no value", raw, element);
        return false;
    }
    // A bit setting is the number of its option, whatever digits the symbol carries.
    if (kind == "BIT")
    {
        text = wxString::Format("%d", static_cast<int>(values[0]));
        return true;
    }
    if (kind != "ARRAY")
    {
        text = formatValue(symbol, 0, values[0]);
        return true;
    }
    text = ROW_BREAK;
    // A single row is written one value to a line, in keeping with the rows attribute
    // makeSymbolNodes gives it; a table with several rows keeps each row on one line.
    const wxString separator = symbol.m_shape[1] > 1 ? wxString(" ") : wxString(ROW_BREAK);
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            if (c)
                text += separator;
            const unsigned index = unsigned(r * columns + c);
            text += formatValue(symbol, index, values[index]);
        }
        // The break also follows the last row, so the values 1 to 4 in two columns become the
        // lines "1 2" and "3 4", with the closing tag on a line of its own.
        text += ROW_BREAK;
    }
    return true;
}
