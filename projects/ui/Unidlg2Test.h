// The project file-set dialog: a project's files as lines in titled boxes (name, validity mark, a check box
// or, for the lines of one group, a radio button, the path and a browse button, a delete button for the
// configuration lines), with lines to add, "Save prj" writing the edits back through the project saver, and
// OK (enabled while every taking part line names an existing file) giving the active configuration files.
#pragma once

#include "common/Containers.h"
#include "firmware/config/FirmwareConfigItem.h"

#include <wx/dialog.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class ProjectConfigSaver;
class wxButton;
class wxComboBox;
class wxFlexGridSizer;
class wxStaticText;
class wxTextCtrl;
class wxBoxSizer;

class Unidlg2Test : public wxDialog
{
public:
    /// The file chooser of browse (title, start folder, filter); empty on cancel. Replaceable by tests.
    using FileChooser = std::function<wxString(const wxString&, const wxString&, const wxString&)>;
    static void SetFileChooser(FileChooser chooser);
    static wxString k7FileDialog(const wxString& title, const wxString& folder, const wxString& filter,
                                 bool multiple);

    Unidlg2Test(wxWindow* parent, wxWindowID id);
    ~Unidlg2Test() override;

    /// "config", "config_upload", "config_download" or "firmware": the item types asked for and the boxes.
    void setDialogType(const wxString& kind);
    void setButtonOK(const wxString& label);
    void loadProject(FirmwareConfigItemArray items);

    wxArrayString getConfigFiles() const { return getFiles("config"); }
    wxArrayString getFiles(const wxString& type) const;
    wxArrayString getDownloadConfigFiles() const;
    wxString getHeaderFile() const;
    FirmwareConfigItemArray* getConfigItemArray() { return &m_items; }
    void setDefaultParent(FirmwareConfigItem* item) { m_defaultParent = item; }

    wxArrayString m_types;
    ProjectConfigSaver* m_prjCfgSaver = nullptr;

    /// The controls of a line, for the window side's tests.
    struct Line
    {
        FirmwareConfigItem* item = nullptr;
        wxString box;
        wxWindow* remove = nullptr;
        wxStaticText* label = nullptr;
        wxWindow* choice = nullptr; ///< wxCheckBox, wxRadioButton or null (mandatory)
        wxStaticText* mark = nullptr;
        wxTextCtrl* text = nullptr;
        wxButton* browse = nullptr;
    };
    const std::vector<std::unique_ptr<Line>>& lines() const { return m_lines; }
    wxComboBox* addLineCombo() const { return m_addCombo; }
    wxButton* addLineButton() const { return m_addButton; }
    wxButton* saveButton() const { return m_saveButton; }
    wxButton* okButton() const { return m_okButton; }

    void OnAddLine();
    void OnDelete(Line* line);
    void OnBrowse(Line* line);
    void OnChoice(Line* line);
    void OnTextChange(Line* line);
    void OnSave();
    void refreshAllBitmap();

private:
    void addBox(const wxString& name);
    void addLine(FirmwareConfigItem* item, const wxString& box);
    void addAddLineRow(const wxString& box);
    void markChanged(FirmwareConfigItem* item);
    bool hasLineNamed(const wxString& box, const wxString& name) const;

    FirmwareConfigItemArray m_items;
    StringHash m_typeBoxes;
    std::vector<wxString> m_boxOrder;
    std::map<wxString, wxFlexGridSizer*> m_boxGrids;
    wxBoxSizer* m_boxesSizer = nullptr;
    wxString m_currBoxName;
    std::vector<std::unique_ptr<Line>> m_lines;
    std::vector<std::unique_ptr<FirmwareConfigItem>> m_addedItems;
    std::map<wxString, Line*> m_lastRadio;
    FirmwareConfigItem* m_defaultParent = nullptr;
    wxComboBox* m_addCombo = nullptr;
    wxButton* m_addButton = nullptr;
    wxButton* m_saveButton = nullptr;
    wxButton* m_okButton = nullptr;
};
