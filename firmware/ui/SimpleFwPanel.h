// The firmware selection panel (device, version, table variant and, for the k7 ECU, the air and coolant
// sensor patches from the local firmware store) and the modal dialog that holds one.
#pragma once

#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/config/FirmwareStore.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/PatchManagger.h"

#include <wx/dialog.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

class wxBoxSizer;
class wxComboBox;
class wxGridBagSizer;
class wxStaticLine;

/// Items handed out with their ownership.
using FirmwareConfigItemOwner = std::vector<std::unique_ptr<FirmwareConfigItem>>;

class SimpleFwPanel : public wxPanel
{
public:
    enum
    {
        ID_DEVICE = 1000,
        ID_VERSION = 1001,
        ID_TABLE = 1002,
        ID_WEBTOOL = 1003
    };

    SimpleFwPanel(wxWindow* parent, const FirmwareInfo& info, bool locked);
    ~SimpleFwPanel() override;
    /// Before Init: the lists also offer the versions whose descriptions are installed, for a choice
    /// that needs the version and no firmware image.
    void setWithDescriptions(bool with) { m_withDescriptions = with; }

    /// Builds and fills the controls; with a project its firmware and patches are preselected.
    void Init(ProjectIF* project);
    /// Builds the panel without a project and preselects the device's own firmware.
    void Init(const FirmwareInfo* info);
    /// Rescans the store and refills the lists, keeping the chosen version when it still exists.
    void RefreshLists();
    /// Selects device and version named by a release package file; false for any other name.
    bool SelectFirmware(const wxString& packagePath);
    /// Hands a patch found elsewhere to the chooser of its kind.
    void SetPatchDesc(const PatchDesc* patch);
    /// The record of a device and version (empty: the lists' selections), with its table choice; null
    /// when there is none.
    FwPath* GetFwPath(wxString device = wxString(), wxString version = wxString());
    /// The choice as "Base", "Hex file" and patch items; left untouched when no release is chosen. The
    /// items belong to `owner` when given, else to the panel until its next call or its end.
    void getFirmwareConfigItemArray(FirmwareConfigItemArray& items, FirmwareConfigItemOwner* owner = nullptr);

    wxComboBox* deviceCombo() const { return m_deviceCombo; }
    wxComboBox* versionCombo() const { return m_versionCombo; }
    wxComboBox* tableCombo() const { return m_tableCombo; }
    PatchManagger* airPatchMgr() const { return m_airPatchMgr.get(); }
    PatchManagger* cltPatchMgr() const { return m_cltPatchMgr.get(); }
    bool patchAreaShown() const;
    wxString getExtension(const wxString& kind) const;

private:
    void FillDlg(ProjectIF* project);
    void InitFwPanel(ProjectIF* project);
    void ReadFwDir();
    void FillVerCombo(const wxString& device, bool fillTable);
    void FillTableCombo(FwPath* record);
    void SetTypeCombo(const FirmwareInfo* info);
    FwPath* SelectedVersionRecord();
    void AddNotes();
    void saveCfg(const wxString& key, const wxString& value);
    void SaveSelectedPatch();
    void OnComboBox(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnFwWebToolClose(wxCloseEvent& event);

    FirmwareInfo m_info;
    bool m_locked;
    /// The lists also offer the versions whose descriptions are installed (a project's choice).
    bool m_withDescriptions = false;
    wxComboBox* m_deviceCombo = nullptr;
    wxComboBox* m_versionCombo = nullptr;
    wxComboBox* m_tableCombo = nullptr;
    FwPathHash m_fwPaths;
    PatchDescArray m_airPatches;
    PatchDescArray m_cltPatches;
    wxGridBagSizer* m_patchSizer = nullptr;
    std::unique_ptr<PatchManagger> m_airPatchMgr;
    std::unique_ptr<PatchManagger> m_cltPatchMgr;
    FirmwareVersionHash m_limits;
    wxBoxSizer* m_mainSizer = nullptr;
    wxStaticLine* m_patchLine = nullptr;
    FirmwareConfigItemOwner m_items;
};

/// A modal dialog with one firmware selection panel, OK and Cancel.
class SimpleFwDlg : public wxDialog
{
public:
    /// Mode 0 "Firmware verify", 1 "Firmware upload", 3 "Firmware patch upload" (panel locked).
    SimpleFwDlg(wxWindow* parent, int mode, const FirmwareInfo& info);
    SimpleFwDlg(wxWindow* parent, const wxString& title, const FirmwareInfo& info);

    void Init(const FirmwareInfo* info);
    void Init(ProjectIF* project);
    FwPath* GetFwPath(wxString device = wxString(), wxString version = wxString());
    void getFirmwareConfigItemArray(FirmwareConfigItemArray& items, FirmwareConfigItemOwner* owner = nullptr);
    SimpleFwPanel* panel() const { return m_panel; }

    static wxString TitleOfMode(int mode);

private:
    void Build(const FirmwareInfo& info, bool locked);

    SimpleFwPanel* m_panel = nullptr;
    wxBoxSizer* m_sizer = nullptr;
};
