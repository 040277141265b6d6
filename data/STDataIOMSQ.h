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
    /// The constants the last write left out of the file, one line each ("name: why"): a value whose
    /// conversion gives no number is not written at all rather than written as another.
    const wxArrayString& getUncomputed() const { return m_uncomputed; }

    STDataModelBase* m_model = nullptr;

private:
    bool makeXmlStructure(const wxString& fileName);
    void makeSymbolNodes(SymbolArray* pageSymbols, wxXmlNode* pageNode);
    /// The constant's values as the file holds them; false with the reason in `why` when one of them
    /// cannot be computed.
    bool symbolText(const Symbol& symbol, wxString& text, wxString& why);
    /// The value of element `index` with as many decimals as give the element's raw number back.
    wxString formatValue(const Symbol& symbol, unsigned index, double value) const;

    SymbolMgr* m_symbols;
    const VEZADescriptor* m_layout;
    wxArrayString m_names;
    wxString m_firmware;
    wxString m_signature;
    wxString m_error;
    wxArrayString m_uncomputed;
};
