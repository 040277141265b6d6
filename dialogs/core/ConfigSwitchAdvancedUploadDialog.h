// The question before an advanced configuration upload: to table A and B (recommended), to A only or to
// B only, with a head strip that warns not to touch the config switch while uploading. It only asks.
#pragma once

#include "canvas/bcParentPanel.h"

#include <wx/dialog.h>

class bcStaticBitmap;
class wxRadioButton;
class wxStaticText;

/// The warning strip with an icon of the chosen target: 0 table A, 1 table B, 2 both tables.
class CFGSW_HeadPanel : public bcParentPanel
{
public:
    CFGSW_HeadPanel(wxWindow* parent, int id, int target);
    void SetTarget(int target);
    int GetTarget() const { return m_target; }
    /// "cfg_switch_a.png", "cfg_switch_b.png", "cfg_switch_both.png"; empty for any other target.
    static wxString GetTargetIconFile(int target);

private:
    bcStaticBitmap* m_icon = nullptr;
    int m_target = 2;
};

class ConfigSwitchAdvancedUploadDialog : public wxDialog
{
public:
    enum
    {
        ID_A = 2000,
        ID_B = 2001,
        ID_BOTH = 2002
    };

    /// `configType`: the set the ECU reported active (0 A, 1 B, -1 not yet reported); 2 or more leaves
    /// only the upload to both sets.
    ConfigSwitchAdvancedUploadDialog(wxWindow* parent, int configType, int id, const wxString& title);

    /// After OK: 0 table A only, 1 table B only, 2 both.
    int GetChoosed() const;
    /// The active set it was opened with.
    int GetConfigType() const { return m_configType; }
    CFGSW_HeadPanel* GetHeader() const { return m_headPanel; }
    wxRadioButton* GetChoice(int target) const;

    void OnRadio(wxCommandEvent& event);

private:
    void BuildGui();

    wxRadioButton* m_radioA = nullptr;
    wxRadioButton* m_radioB = nullptr;
    wxRadioButton* m_radioBoth = nullptr;
    CFGSW_HeadPanel* m_headPanel = nullptr;
    int m_configType;
};
