// The window that manages the log graph's profiles: descriptor and theme profiles listed by title,
// renamed, deleted after a warning naming the gauge groups that use them, and opened in their editor.
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/frame.h>

class GaugeDescManager;
class MultiGraphDescManager;
class wxButton;
class wxComboBox;
class wxTextCtrl;

class MVG_ProfilesEditor : public wxFrame
{
public:
    /// Works on `profiles`, or on the store of `manager` when none is given; shows itself.
    MVG_ProfilesEditor(wxWindow* parent, GaugeDescManager* manager,
                       MultiGraphDescManager* profiles = nullptr);

    /// Refills a list from the store: -1 keeps the selected profile (by id), another value selects that row.
    void RefreshDescList(int selection);
    void RefreshThemeList(int selection);
    void SetDescTitle();
    void SetThemeTitle();
    void DelDesc();
    void DelTheme();
    /// The descriptor editor of the selected profile, or null when none is selected.
    wxFrame* OpenDescEditor();
    wxFrame* OpenThemeEditor();

    wxComboBox* m_descCombo = nullptr;
    wxComboBox* m_themeCombo = nullptr;
    wxTextCtrl* m_descTitleCtrl = nullptr;
    wxTextCtrl* m_themeTitleCtrl = nullptr;
    wxButton* m_delDescButton = nullptr;
    wxButton* m_delThemeButton = nullptr;

private:
    void InitEditor();
    static void FillList(wxComboBox* list, wxVariantHashArray& rows, String2IntHash& titles);
    bool DelConfirm();
    /// Asks the gauge groups which gauges use the profile; false when the user keeps it or the groups
    /// cannot be asked.
    bool ConfirmUsers(const wxString& field, int profileId, const wxString& firstLine);
    int SelectedId(wxComboBox* list, String2IntHash& titles) const;

    GaugeDescManager* m_gdManager;
    MultiGraphDescManager* m_mgManager;
    String2IntHash m_descTitles;
    String2IntHash m_themeTitles;
};
