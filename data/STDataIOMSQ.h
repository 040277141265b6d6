// The MSQ tune file writer: every constant of the configuration pages (scalars, bit settings, tables and
// their axes) as physical values in the XML format of the MegaTune tuning tools.
#pragma once
#include "data/symbols/Symbol.h"

#include <wx/arrstr.h>
#include <wx/string.h>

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
    /// The firmware and description signature the file is written for, named in its versionInfo element so
    /// that a reader can tell another firmware's tune; nothing is named while both are empty.
    void setVersionInfo(const wxString& firmware, const wxString& signature)
    {
        m_firmware = firmware;
        m_signature = signature;
    }
    /// Builds the document and writes it through the atomic file helper; false when nothing was written,
    /// with the reason in getError().
    bool writeAllData();
    const wxString& getError() const { return m_error; }
    void makeSymbolNodes(SymbolArray* pageSymbols, wxXmlNode* pageNode);
    wxString getSymbolValue(wxString kind, int rows, int columns, const wxString& name);

    STDataModelBase* m_model = nullptr;

private:
    bool makeXmlStructure(const wxString& fileName);
    wxString formatValue(double value) const;

    SymbolMgr* m_symbols;
    const VEZADescriptor* m_layout;
    wxArrayString m_names;
    wxString m_firmware;
    wxString m_signature;
    wxString m_error;
    /// Number of decimals of the symbol whose text is being built.
    int m_digits = 0;
    /// The symbol whose text is being built; null when getSymbolValue is called on its own.
    const Symbol* m_symbol = nullptr;
};
