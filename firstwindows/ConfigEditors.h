// Plain key/value editors of one settings group: a panel of text fields with a Save button, a panel with a
// session choice that tells its observers which session was chosen, and a frame joining the two.
#pragma once

#include "common/Observable.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

class ConfigBase;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class ConfigEditPanel : public wxPanel, public ObserverBase
{
public:
    static const wxWindowID ID_saveButton;

    /// Shows one field per entry of `group`, or of `defaultGroup` while `group` has none. The keys shown
    /// never change afterwards.
    ConfigEditPanel(wxWindow* parent, int id, const wxString& caption, ConfigBase* config,
                    const wxString& group, const wxString& defaultGroup, const wxString& suffix);

    /// A session was chosen: its path + suffix becomes the group; the fields show its values.
    void notify(const wxString& path) override;

    const wxString& GetGroup() const { return m_group; }
    const std::vector<wxStaticText*>& GetLabels() const { return m_labels; }
    const std::vector<wxTextCtrl*>& GetFields() const { return m_fields; }

    void OnSave(wxCommandEvent& event);

private:
    /// Makes `m_group`, or the default group while it is empty, current in the file.
    void enterGroup();

    ConfigBase* m_config;
    wxString m_group;
    wxString m_defaultGroup;
    wxString m_suffix;
    std::vector<wxStaticText*> m_labels;
    std::vector<wxTextCtrl*> m_fields;

    wxDECLARE_EVENT_TABLE();
};

class SessionSelectPanel : public wxPanel, public Observable
{
public:
    static const wxWindowID idComboBox;

    SessionSelectPanel(wxWindow* parent, int id, const wxString& title);

    void OnSessionSelected(wxCommandEvent& event);
    wxComboBox* GetComboBox() const { return m_combo; }

private:
    wxComboBox* m_combo;
};

class ConfigEditFrame : public wxFrame
{
public:
    ConfigEditFrame(ConfigBase* config, wxWindow* parent, int id, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_FRAME_STYLE);
    ~ConfigEditFrame() override;

    SessionSelectPanel* GetSessionPanel() const { return m_sessionPanel; }
    ConfigEditPanel* GetEditPanel() const { return m_editPanel; }

private:
    SessionSelectPanel* m_sessionPanel;
    ConfigEditPanel* m_editPanel;
};
