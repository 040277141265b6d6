// The controller behind an output panel's button row: Refresh, Send and Burn of the panel's settings, and
// the import of those settings from a configuration file dropped on its frame. The import only changes the
// edited configuration; nothing reaches the ECU before Send.
#pragma once
#include "data/STDataMgr.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/arrstr.h>

#include <functional>
#include <memory>
#include <vector>

class FirmwareInfo;
class SymbolTable;

class OutputChannelsCfgCtrl : public StaticViewersController
{
public:
    using Rows = std::vector<std::unique_ptr<dbsymbol>>;
    /// The panel's symbols. With a model, those to take from it (a file may switch the panel's mode);
    /// without, every symbol the panel may need from the edited configuration.
    using SymbolSource = std::function<std::vector<Symbol*>(STDataModelBase* from)>;

    /// The output channels panel's controller; `symbols` and `rows` stay the panel's.
    OutputChannelsCfgCtrl(wxWindow* parent, SymbolTable* symbols, const Rows* rows);
    /// Another panel's controller: its help title, dialog name and symbols.
    OutputChannelsCfgCtrl(wxWindow* parent, const wxString& title, const wxString& dialogName,
                          SymbolSource source);

    void importFromFile(const wxString& path) override;
    void onDropFiles(const wxArrayString& names) override { dropFiles(names); }
    /// Whether the drop is taken: one existing file; only ".quorcfg" and ".txt" are imported.
    bool dropFiles(const wxArrayString& names);
    /// Imports the panel's symbols; false (reported, nothing changed) when the file could not be used.
    bool importConfig(const wxString& path);

    /// The panel's symbols from the edited configuration into `model`.
    void loadModelFromDialog(STDataModelBase& model);
    /// The panel's symbols from `model` into the edited configuration: the values that differ become edits
    /// waiting for Send; nothing is sent.
    void updateDialogFromModel(STDataModelBase& model);

private:
    SymbolSource m_source;
    wxString m_title;
};
