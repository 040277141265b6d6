// The presets ("configlets") of one editing window: a drop-down of "default" and the preset files of the
// window's folder; a choice writes the preset's values into the edited configuration and remembers them,
// the next choice first puts them back to the device's values. Send writes the remembered elements.
#pragma once

#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/panel.h>

#include <vector>

class FirmwareConfigData;
class SymbolMgr;
class wxComboBox;

class ConfigletPanel : public wxPanel, public STDataViewerBase
{
public:
    static const int idConfigletComboBox;

    ConfigletPanel(wxWindow* parent, const wxString& folder, SymbolMgr* symbols);
    ~ConfigletPanel() override;

    /// The presets folder of a window named `name` in the description, with a trailing separator; false
    /// when the name would lead out of the program's configlets folder.
    static bool folderFor(const wxString& name, wxString& folder);

    void update() override {}
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override;
    wxString toString() override { return "ConfigletPanel"; }

    void init(const wxString& folder);
    void add(const wxString& fileName, wxArrayString& choices);
    void OnSelect(wxCommandEvent& event);
    /// Applies the preset of that name ("default": none) as a choice in the drop-down does; the lines it
    /// leaves out (names the description does not know, values over a byte) are told in one box.
    void select(const wxString& preset);
    /// Writes the preset's table of that name; false when the preset or the description has no such table.
    bool loadHTable(const FirmwareConfigData& data, const wxString& name);
    void refreshChangedSymbolsFromDeviceModel();
    void clearChangedSymbols();

    wxComboBox* getComboBox() const { return m_combo; }
    size_t getChangeCount() const { return m_changes.size(); }

private:
    struct Change
    {
        Symbol symbol;
        unsigned row;
        unsigned column;
    };

    std::vector<Change> m_changes;
    wxString m_folder;
    WX_DECLARE_STRING_HASH_MAP(wxString, StringHash);
    StringHash m_files;
    SymbolMgr* m_symbolMgr;
    wxComboBox* m_combo = nullptr;
    wxString m_applied = "default";
};
