// The project file-set dialog: a project's files as lines in titled boxes (a delete button, the name, the
// path, a validity mark, a check box or, for the lines of one group, a radio button, and a browse button),
// with lines to add, "Save prj" writing the edits back through the project saver, and OK (enabled while
// every taking part line names an existing file) giving the active configuration files. Each box is a grid
// of eight columns; the lines of a group stand between brackets under a caption naming the group, and a
// deleted line leaves no gap.
#pragma once

#include "common/Containers.h"
#include "firmware/config/FirmwareConfigItem.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class ProjectConfigSaver;
class wxBitmapButton;
class wxButton;
class wxComboBox;
class wxGridBagSizer;
class wxGBPosition;
class wxStaticBitmap;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;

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
        wxBitmapButton* remove = nullptr; ///< null for mandatory lines and lines filled before the add row
        wxStaticText* label = nullptr;
        wxWindow* choice = nullptr;     ///< wxCheckBox, wxRadioButton or null (mandatory, "config_download")
        wxStaticBitmap* mark = nullptr; ///< null for "config_download" lines
        wxTextCtrl* text = nullptr;
        wxButton* browse = nullptr;
        bool valid = false; ///< what the mark shows
    };
    const std::vector<std::unique_ptr<Line>>& lines() const { return m_lines; }
    wxComboBox* addLineCombo() const { return m_addCombo; }
    wxBitmapButton* addLineButton() const { return m_addButton; }
    wxButton* saveButton() const { return m_saveButton; }
    wxButton* okButton() const { return m_okButton; }
    /// The grid of a box, or null.
    wxGridBagSizer* boxGrid(const wxString& box) const;
    /// The row names registered for a box, in order ("addNewLine BUTTON", "CAPTION" and the line names).
    std::vector<wxString> rowNames(const wxString& box) const;

    void OnAddLine();
    void OnDelete(Line* line);
    void OnBrowse(Line* line);
    void OnChoice(Line* line);
    void OnTextChange(Line* line);
    void OnSave();
    void refreshAllBitmap();

private:
    static constexpr int kLastColumn = 7;

    /// A registered row of a box: the add row, the caption row or a line.
    struct Row
    {
        wxString name;
        Line* line = nullptr;
    };

    void addDialogButtons();
    void addBox(const wxString& name);
    void addNewLine();
    void addCaption();
    void addLine(FirmwareConfigItem* item, const wxString& box);
    void addStaticLine(wxGridBagSizer* grid, int orientation, int length, const wxGBPosition& position);
    void addStaticCaption(wxGridBagSizer* grid, const wxString& group, int row);
    void closeGroup(wxGridBagSizer* grid, int row);
    void deleteLine(Line* line, int row);
    void DeleteStaticLine(wxGridBagSizer* grid, const wxGBPosition& position);
    void DeleteStaticCaptionLine(wxGridBagSizer* grid, const wxGBPosition& position)
    {
        DeleteStaticLine(grid, position);
    }
    /// The run of occupied cells of a column that holds the row: its first and last row.
    static std::pair<int, int> GetGroupBorders(wxGridBagSizer* grid, int row, int column);
    void retire(wxWindow* window);
    void markChanged(FirmwareConfigItem* item);
    bool hasLineNamed(const wxString& box, const wxString& name) const;

    FirmwareConfigItemArray m_items;
    StringHash m_typeBoxes;
    std::map<wxString, wxGridBagSizer*> m_boxGrids;
    std::map<wxString, std::vector<Row>> m_rows;
    wxStaticBoxSizer* m_frame = nullptr;
    int m_boxCount = 0;
    wxString m_currBoxName;
    wxGridBagSizer* m_currGrid = nullptr;
    bool m_hasAddLine = false;
    bool m_groupOpen = false;
    wxString m_lastGroup;
    int m_groupStartRow = 0;
    wxGridBagSizer* m_groupGrid = nullptr;
    std::vector<std::unique_ptr<Line>> m_lines;
    std::vector<std::unique_ptr<FirmwareConfigItem>> m_addedItems;
    std::map<wxString, Line*> m_lastRadio;
    FirmwareConfigItem* m_defaultParent = nullptr;
    wxBitmap m_bmpError, m_bmpTick, m_bmpDelete, m_bmpAdd;
    wxComboBox* m_addCombo = nullptr;
    wxBitmapButton* m_addButton = nullptr;
    wxButton* m_saveButton = nullptr;
    wxButton* m_okButton = nullptr;
};
