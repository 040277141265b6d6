// The scrolled panel of one data-defined dialog: one row per field line (heading, numeric field, drop-down
// or the red row of an unknown symbol), the presets row, validation marks on the rows; at the same time
// the viewers controller of its fields.
#pragma once

#include "dialogs/core/ViewerHost.h"
#include "firmware/ui/ConfigValidatorViewerBase.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <map>

class CalibrationBase;
class ConfigValidatorBase;
class FirmwareInfo;
class STDataModelBase;
class SymbolMgr;
class UserDialog;
class UserDialogBase;
class wxGridBagSizer;
class wxStaticBitmap;
class wxStaticText;

class UserDialogTemplate : public wxScrolledWindow,
                           public StaticViewersController,
                           public ConfigValidatorViewerBase,
                           public ViewerHost
{
public:
    /// The picture files of the row marks, in the icons folder.
    static const char* const MarkedIconFile;
    static const char* const WarningIconFile;
    static const char* const ErrorIconFile;
    /// Marker, label, control, units, status icon.
    static constexpr int ColumnCount = 5;

    UserDialogTemplate();
    /// Unregisters from the validator; the viewers go with the controller part.
    ~UserDialogTemplate() override;

    /// Builds the template into `parent` (appended to its sizer), named, stepped by `manager` and showing
    /// the current values; returns its controller part.
    static StaticViewersController* newInstance(wxWindow* parent, const UserDialog& dialog,
                                                UserDialogBase* manager, SymbolMgr* symbols,
                                                STDataMgrBase* stData, ConfigValidatorBase* validator,
                                                const wxArrayString& markedSymbols);

    /// Second step of a two-step creation, after setController: the panel and every row. `validator` may
    /// be null.
    bool Create(wxWindow* parent, const UserDialog& dialog, SymbolMgr* symbols,
                ConfigValidatorBase* validator, wxWindowID id = wxID_ANY,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxVSCROLL | wxTAB_TRAVERSAL);

    void setMarkedSymbols(const wxArrayString& names) { m_markedSymbols = names; }
    /// The hook Start Cal. and Stop Cal. reach (not owned); it gets the dialog's data manager.
    void setCalibration(CalibrationBase* hook);
    void startCalibration() override;
    void stopCalibration() override;

    /// Marks the rows of the validated symbols: icon, tool tip and orange label.
    void notify(const StringHash& results) override;
    void ShowRow(bool show, wxWindow* control) override;
    void Revalidate() override;

    /// Copies element (0, 0) of every field's symbol from the edited configuration into `model`.
    void loadModelFromDialog(STDataModelBase& model);
    /// Writes element (0, 0) of every field's symbol from `model` into the edited configuration (queued
    /// for Send) and refreshes the fields.
    void updateDialogFromModel(STDataModelBase& model);

    /// Imports this dialog's values from a configuration file; false, with the reason shown and nothing
    /// changed, when the file cannot be read or fitted.
    bool importConfig(const wxString& path);
    void importFromFile(const wxString& path) override { importConfig(path); }
    /// One existing ".quorcfg" or ".txt" file is imported; any other single existing file is accepted and
    /// ignored; several files or a missing one are refused.
    bool dropFiles(const wxArrayString& files);
    void onDropFiles(const wxArrayString& files) override { dropFiles(files); }

    /// The tool-tip text of a validation message: tags, link markers and doubled white space removed.
    static wxString cleanMessage(const wxString& message);
    /// The units column of a drop-down: six characters, cut or padded.
    static wxString comboUnits(const wxString& units);

    // Looks into the rows for the dialog's owner and its tests.
    wxGridBagSizer* getGrid() const { return m_sizer; }
    wxStaticBitmap* getIcon(const wxString& symbol) const;
    wxStaticText* getLabel(const wxString& symbol) const;
    const wxArrayString& getSymbolNames() const { return m_symbolNames; }
    int rowOf(wxWindow* control) const;
    static const wxBitmap& markedIcon() { return s_markedIcon; }
    static const wxBitmap& warningIcon() { return s_warningIcon; }
    static const wxBitmap& errorIcon() { return s_errorIcon; }

private:
    void CreateDialog(const UserDialog& dialog, SymbolMgr* symbols);
    void addLabel(const wxString& text, const wxString& visibleCondition);
    void addMissingWarning(const wxString& label, const wxString& symbolName);
    void addEditField(const wxString& label, const Symbol& symbol, const wxString& enable,
                      const wxString& visible);
    void addComboBox(const wxString& label, const Symbol& symbol, const Symbol* second,
                     const wxString& enable, const wxString& visible);
    void addConfigletPanel(const UserDialog& dialog, SymbolMgr* symbols);
    /// Marker icon, label, control, units and status icon of a field row.
    void addFieldRow(const wxString& label, const Symbol& symbol, wxWindow* control, const wxString& units,
                     const wxString& tip);
    int nextRow();
    void endRow(int row);
    void showHeaderError(const FirmwareInfo& info);

    static wxBitmap s_markedIcon;
    static wxBitmap s_warningIcon;
    static wxBitmap s_errorIcon;

    wxGridBagSizer* m_sizer = nullptr;
    wxArrayString m_symbolNames;
    ConfigValidatorBase* m_validator = nullptr;
    std::map<wxString, wxStaticBitmap*> m_icons;
    std::map<wxString, wxStaticText*> m_labels;
    wxArrayString m_markedSymbols;
    std::map<wxWindow*, int> m_rowOfControl;
    CalibrationBase* m_calibration = nullptr;
    int m_rows = 0;
};
