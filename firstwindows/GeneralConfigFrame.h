// A plain settings frame of captioned groups of key/value text fields, and the two frames the main window
// opens with it: the session's firmware parameters and the torque configuration.
#pragma once

#include "common/Containers.h"

#include <wx/frame.h>

#include <vector>

class ConfigBase;
class FirmwareInfo;
class wxComboBox;
class wxSizer;
class wxStaticBoxSizer;
class wxTextCtrl;

class GeneralConfigFrame : public wxFrame
{
public:
    /// An empty frame over the settings file (not owned) whose outermost group is current.
    GeneralConfigFrame(wxWindow* parent, int id, const wxString& title, ConfigBase* config);

    /// A captioned box below the previous content; it takes the controls that follow.
    void addGroup(const wxString& caption);
    /// A read-only session selector without items; choosing an entry reloads the text-field groups.
    void addComboBox(const wxString& name, const wxString& caption, const wxString& value);
    /// One label and text field per entry of the group: prefix + the selector's text + "/" + suffix when
    /// the prefix is not empty, else `path`; the default path while that group has no entries.
    void addTextCtrlGroup(const wxString& path, const wxString& defaultPath, const wxString& prefix,
                          const wxString& suffix);
    /// One label and disabled field per flag, showing it as 0 or 1.
    void addTextCtrlGroup(const BoolHash& flags);
    /// One row: the key and an editable combo box of the choices, bound to the entry selector prefix +
    /// the selector's text + "/" + group path + key (the key itself without a selector prefix). It shows
    /// that entry, else the default prefix + key, else nothing; "Save" writes it.
    void addEntrySelectComboBox(const wxString& key, wxArrayString choices, const wxString& defaultPrefix,
                                const wxString& selectorPrefix, const wxString& groupPath);
    void selectMainGroup();
    void addWarningText(const wxString& text);
    /// "Save" writes every field under its key, saves the settings file and closes the frame.
    void addSaveButton(int alignment);

    /// The field shown for a full key (group and key), or null.
    wxTextCtrl* GetField(const wxString& fullKey) const;
    wxComboBox* GetComboBox() const { return m_combo; }
    /// The combo box bound to the entry path, or null.
    wxComboBox* GetEntryComboBox(const wxString& entryPath) const;

private:
    struct FieldGroup
    {
        wxString path;
        wxString defaultPath;
        wxString prefix;
        wxString suffix;
        wxSizer* grid = nullptr;
        wxWindow* box = nullptr;
        std::vector<std::pair<wxString, wxTextCtrl*>> fields;
    };

    wxWindow* currentParent() const;
    wxString groupPathOf(const FieldGroup& group) const;
    void fillGroup(FieldGroup& group);
    void OnComboText(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);

    ConfigBase* m_config;
    wxWindow* m_panel;
    wxSizer* m_mainSizer;
    wxStaticBoxSizer* m_current = nullptr;
    wxComboBox* m_combo = nullptr;
    std::vector<FieldGroup> m_groups;
    std::vector<std::pair<wxString, wxComboBox*>> m_entryCombos;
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
