// The MSQ tune file writer: the fuel, lambda and spark tables with their rpm and MAP axes as physical
// values in the XML format of the MegaTune tuning tools.
#pragma once
#include "data/symbols/Symbol.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <set>

class VEZADescriptor;
class STDataModelBase;
class SymbolMgr;
class wxXmlDocument;
class wxXmlNode;

class STDataIOMSQ
{
public:
    /// The namespace every MSQ document declares on its root.
    static const char* const MSQ_NAMESPACE;

    /// Neither pointer is owned; the first name is the output file.
    STDataIOMSQ(SymbolMgr* symbols, const VEZADescriptor* layout, const wxArrayString& names);
    virtual ~STDataIOMSQ() = default;

    void setModel(STDataModelBase* model) { m_model = model; }
    /// Builds the document and writes it through the atomic file helper; false when nothing was written.
    bool writeAllData();
    void makeSymbolNodes(SymbolArray* pageSymbols, wxXmlNode* pageNode);
    wxString getSymbolValue(wxString kind, int rows, int columns, const wxString& name);

    STDataModelBase* m_model = nullptr;

private:
    bool makeXmlStructure(const wxString& fileName);
    wxString formatValue(double value) const;

    SymbolMgr* m_symbols;
    const VEZADescriptor* m_layout;
    wxArrayString m_names;
    std::set<wxString> m_exported;
    /// Number of decimals of the symbol whose text is being built.
    int m_digits = 0;
};
