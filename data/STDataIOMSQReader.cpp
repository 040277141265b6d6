// MSQ reader.
#include "data/STDataIOMSQReader.h"
#include "common/Logger.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {
/// Every "constant" element under `node`, in document order: the pages hold them, a flat file may not.
void collect(wxXmlNode* node, std::vector<MsqConstant>& out)
{
    for (wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (child->GetName() != "constant")
        {
            collect(child, out);
            continue;
        }
        MsqConstant constant;
        constant.name = child->GetAttribute("name");
        constant.text = child->GetNodeContent();
        wxStringTokenizer tokens(constant.text, " \t\r\n", wxTOKEN_STRTOK);
        while (tokens.HasMoreTokens())
        {
            double value = 0;
            if (!tokens.GetNextToken().ToCDouble(&value) || !std::isfinite(value))
            {
                constant.numeric = false;
                constant.numbers.clear();
                break;
            }
            constant.numbers.push_back(value);
        }
        if (!constant.name.empty())
            out.push_back(constant);
    }
}

/// A whole raw number goes in as it is, so the bytes are the ones the file was written from.
bool wholeRaw(const Symbol& symbol)
{
    return symbol.m_bitLo == -1 && !symbol.m_float;
}

/// The constants of the description that hold bytes of their own, page by page.
std::vector<const Symbol*> pageConstants(SymbolMgr& symbols)
{
    std::vector<const Symbol*> out;
    std::set<int> pages;
    for (auto& entry : symbols.getTheSymbolOrder())
        pages.insert(entry.first);
    for (int page : pages)
    {
        SymbolArray* list = symbols.getTheSymbolOrder()[page];
        if (!list)
            continue;
        for (const Symbol* symbol : *list)
            if (symbol && symbol->isConst() && symbol->m_expr.empty() && symbol->m_offset >= 0)
                out.push_back(symbol);
    }
    return out;
}

} // namespace

bool STDataIOMSQReader::read(const wxString& path)
{
    m_constants.clear();
    m_error.clear();
    const wxString file = wxFileName(path).GetFullName();
    if (!wxFileName::IsFileReadable(path))
    {
        m_error = file + ": the file cannot be read";
        return false;
    }
    wxXmlDocument doc;
    {
        wxLogNull quiet;
        if (!doc.Load(path) || !doc.GetRoot())
        {
            m_error = file + ": not an MSQ file (no XML document)";
            return false;
        }
    }
    if (doc.GetRoot()->GetName() != "msq")
    {
        m_error = file + ": not an MSQ file (its root is <" + doc.GetRoot()->GetName() + ">)";
        return false;
    }
    m_firmware.clear();
    m_signature.clear();
    for (wxXmlNode* child = doc.GetRoot()->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "versionInfo")
        {
            m_firmware = child->GetAttribute("firmware").Strip(wxString::both);
            m_signature = child->GetAttribute("signature").Strip(wxString::both);
        }
    collect(doc.GetRoot(), m_constants);
    Logger::logf(LOG_MESSAGE, "STDataIOMSQReader::read() %zu constants in %s", m_constants.size(),
                 static_cast<const char*>(path.utf8_str()));
    return true;
}

size_t STDataIOMSQReader::countKnown(SymbolMgr& symbols) const
{
    // Judged as applying judges them: a constant of the ECU's name that holds text, another count of
    // values or a value it cannot hold would not be taken.
    return judge(symbols).symbols.size();
}

STDataIOMSQReader::Applied STDataIOMSQReader::judge(SymbolMgr& symbols) const
{
    return apply(symbols, [](const Symbol&, unsigned, unsigned, double, double) {});
}

const MsqConstant* STDataIOMSQReader::find(const wxString& name) const
{
    for (const MsqConstant& constant : m_constants)
        if (constant.name == name)
            return &constant;
    return nullptr;
}

std::unique_ptr<QuorMatrix<double>> STDataIOMSQReader::valuesFor(const Symbol& symbol, wxString* why) const
{
    const auto refuse = [why](const wxString& text) {
        if (why)
            *why = text;
        return std::unique_ptr<QuorMatrix<double>>();
    };
    const MsqConstant* constant = find(symbol.getName());
    if (!constant)
        return refuse("the file has no constant '" + symbol.getName() + "'");
    const unsigned cols = unsigned(std::max(1, symbol.m_shape[0]));
    const unsigned rows = unsigned(std::max(1, symbol.m_shape[1]));
    if (!constant->numeric)
        return refuse("constant '" + symbol.getName() + "' holds text, not numbers");
    if (constant->numbers.size() != size_t(rows) * cols)
        return refuse(wxString::Format("constant '%s' holds %zu values in the file, %u here",
                                       symbol.getName(), constant->numbers.size(), rows * cols));
    auto matrix = std::make_unique<QuorMatrix<double>>(rows, cols, 0.0);
    for (unsigned i = 0; i < rows * cols; ++i)
        matrix->set(i, constant->numbers[i]);
    return matrix;
}

wxString STDataIOMSQReader::misfit(const Symbol& symbol, const std::vector<double>& numbers,
                                   std::vector<double>* raws)
{
    if (raws)
        raws->clear();
    for (double value : numbers)
    {
        // Each number goes back to raw as the bytes will hold it; one that no raw number stands for is
        // never written as another.
        double raw = 0;
        wxString why;
        if (!symbol.rawOfValue(value, raw, &why))
            return why;
        if (raws)
            raws->push_back(raw);
    }
    return wxString();
}

STDataIOMSQReader::Applied STDataIOMSQReader::apply(
    SymbolMgr& symbols,
    const std::function<void(const Symbol&, unsigned, unsigned, double, double)>& set) const
{
    Applied applied;
    std::set<wxString> inFile;
    for (const MsqConstant& constant : m_constants)
    {
        inFile.insert(constant.name);
        const Symbol* symbol = symbols.getSymbol(constant.name);
        if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0)
        {
            applied.leftOut.Add(constant.name + ": not a constant of this firmware's description");
            continue;
        }
        wxString why;
        std::unique_ptr<QuorMatrix<double>> values = valuesFor(*symbol, &why);
        if (!values)
        {
            applied.leftOut.Add(constant.name + ": " + why);
            continue;
        }
        std::vector<double> raws;
        why = misfit(*symbol, constant.numbers, &raws);
        if (!why.empty())
        {
            applied.leftOut.Add(constant.name + ": " + why);
            continue;
        }
        // Element by element from the file's numbers: a matrix holds 32 columns at most, and a row of 64
        // bytes would lose its second half.
        const unsigned cols = unsigned(std::max(1, symbol->m_shape[0]));
        for (size_t i = 0; i < constant.numbers.size(); ++i)
            set(*symbol, unsigned(i / cols), unsigned(i % cols), constant.numbers[i], raws[i]);
        applied.symbols.push_back(symbol);
    }
    applied.notApplied = applied.leftOut.size();
    for (const Symbol* symbol : pageConstants(symbols))
        if (!inFile.count(symbol->getName()))
            applied.leftOut.Add(symbol->getName() + ": not in the file");
    Logger::logf(LOG_MESSAGE, "STDataIOMSQReader::applyTo() %zu applied, %zu left out",
                 applied.symbols.size(), applied.leftOut.size());
    return applied;
}

STDataIOMSQReader::Applied STDataIOMSQReader::applyTo(SymbolMgr& symbols, STDataMgrBase& manager) const
{
    return apply(symbols, [&manager](const Symbol& symbol, unsigned r, unsigned c, double value, double raw) {
        if (wholeRaw(symbol))
            manager.setRawModelData(symbol, r, c, static_cast<int64_t>(raw));
        else
            manager.setModelData(symbol, r, c, value);
    });
}

STDataIOMSQReader::Applied STDataIOMSQReader::applyTo(SymbolMgr& symbols, STDataModelBase& model) const
{
    Applied applied =
        apply(symbols, [&model](const Symbol& symbol, unsigned r, unsigned c, double value, double raw) {
            if (wholeRaw(symbol))
                model.setRawModelData(symbol, r, c, static_cast<int64_t>(raw));
            else
                model.setModelData(symbol, r, c, value);
        });
    // Bytes that already held the file's value count as given by the file all the same.
    for (const Symbol* symbol : applied.symbols)
    {
        const int count = symbol->m_order != 0 ? std::max(1, symbol->m_shape[0]) *
                                                     std::max(1, symbol->m_shape[1]) * symbol->elementSize()
                                               : std::max(1, std::min(4, symbol->m_sizeOf));
        for (int i = 0; i < count; ++i)
            model.setRawData(model.getRawData(symbol->m_pageNo, symbol->m_offset + i), symbol->m_pageNo,
                             symbol->m_offset + i, USER_FORCE_WRITE);
    }
    return applied;
}
