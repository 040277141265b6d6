// A plain settings frame assembled row by row over one settings file: captioned groups of entry fields
// bound to their keys, an optional selector whose text picks the group those fields edit, read-only flag
// rows and a "Save" button; and the two frames the main window opens with it, the session's firmware
// parameters and the torque configuration.
#pragma once

#include "common/Containers.h"

#include <wx/frame.h>

#include <vector>

class ConfigBase;
class FirmwareInfo;
class IConfigCtrl;
class wxComboBox;
class wxPanel;
class wxSizer;
class wxTextCtrl;

/// What callers pass to addWarningText when the edited values only take effect at the next start.
extern const wxString gcfDEFAULT_WARNING_TEXT;

class GeneralConfigFrame : public wxFrame
{
public:
    /// An empty, hidden frame over the settings file (not owned, it outlives the frame).
    GeneralConfigFrame(wxWindow* parent, int id, const wxString& title, ConfigBase* config);
    ~GeneralConfigFrame() override;

    /// A captioned box below the previous content; it takes the rows that follow.
    void addGroup(const wxString& caption);
    /// The rows that follow go below the groups again.
    void selectMainGroup();
    /// The read-only selector named `selectorPrefix`, without items; rows added with a selector prefix
    /// edit the entries under its name + its text + "/" and follow it when its text changes.
    void addComboBox(const wxString& selectorPrefix, const wxString& caption, const wxString& value);
    /// One row: the key and an editable combo box of the choices, bound to the entry selector prefix +
    /// the selector's text + "/" + group path + key (the key itself without a selector prefix). It shows
    /// that entry, else the default prefix + key, else nothing.
    void addEntrySelectComboBox(const wxString& key, wxArrayString choices, const wxString& defaultPrefix,
                                const wxString& selectorPrefix, const wxString& groupPath);
    /// The same row with a text field.
    void addTextCtrl(const wxString& key, const wxString& defaultPrefix, const wxString& selectorPrefix,
                     const wxString& groupPath);
    /// One text row per entry of the group `path` (selector prefix + selector text + "/" + group path
    /// when the prefix is not empty); the entries of `defaultPath` while that group has none, saved into
    /// the group.
    void addTextCtrlGroup(const wxString& path, const wxString& defaultPath, const wxString& selectorPrefix,
                          const wxString& groupPath);
    /// One label and disabled field per flag, showing it as 0 or 1; never saved.
    void addTextCtrlGroup(const BoolHash& flags);
    /// A bold red line.
    void addWarningText(const wxString& text);
    /// "Save" writes every bound row under its key, saves the settings file and closes the frame; a
    /// file that cannot be saved keeps the frame open with the edits and says so.
    void addSaveButton(int alignment);

    /// The text field bound to the full key, or null.
    wxTextCtrl* GetField(const wxString& entryPath) const;
    /// The combo box bound to the full key, or null.
    wxComboBox* GetEntryComboBox(const wxString& entryPath) const;
    /// The selector made last, or null.
    wxComboBox* GetComboBox() const { return m_selector; }
    /// Every bound row in the order added.
    const std::vector<IConfigCtrl*>& GetConfigCtrls() const { return m_configCtrls; }

private:
    void initGUI();
    void setOptimalSize();
    wxString selectorText() const;
    /// The entry, else the default prefix + key, else the empty text.
    wxString readValue(const wxString& entryPath, const wxString& defaultKey);
    void addRow(wxWindow* label, wxWindow* control, bool labelGrows);
    /// One labelled row of the control `make` creates with the entry's value, bound to the entry.
    template <class Make>
    void addBoundRow(const wxString& key, const wxString& defaultPrefix, const wxString& selectorPrefix,
                     const wxString& groupPath, bool labelGrows, Make make);
    void bind(IConfigCtrl* ctrl, const wxString& entryPath, const wxString& groupPath,
              const wxString& defaultPath, bool dependent);
    IConfigCtrl* findCtrl(const wxString& entryPath) const;

    void OnComboBox(wxCommandEvent& event);
    void OnSaveButton(wxCommandEvent& event);

    std::vector<IConfigCtrl*> m_dependentCtrls;
    std::vector<IConfigCtrl*> m_configCtrls;
    wxComboBox* m_selector = nullptr;
    ConfigBase* m_config;
    wxPanel* m_panel = nullptr;
    wxSizer* m_currentSizer = nullptr;
};

class ConfigFrameHelper
{
public:
    ConfigFrameHelper() = delete;

    /// "Parameters Config": the session's firmware parameters and, read-only, those the device reported.
    static GeneralConfigFrame* EditConfigFrame(wxWindow* parent, FirmwareInfo* info);
    /// "Torque Config": the session's torque and drivetrain values.
    static GeneralConfigFrame* TorqueConfigFrame(wxWindow* parent);
};
