// The choice of the guided upgrade: firmware version (newest first), table variant, and per sensor kind a
// "none" button or one patch row whose combos narrow the listed patches by unit, sensor type, RRef and ARef.
#pragma once

#include "common/wxVariantHash.h"
#include "firmware/config/web/FirmwareDescs.h"
#include "firmware/id/FirmwareVersion.h"
#include "firmware/ui/PatchManagger.h"

#include <wx/event.h>
#include <wx/panel.h>

#include <map>
#include <memory>

class wxComboBox;
class wxGridBagSizer;
class wxRadioButton;

/// Units a patch row offers: RESTRICT_CELSIUS ("C°") and RESTRICT_FAHRENHEIT ("F°").
using WizRestrictState = RestrictState;

/// The window id of the version combo.
extern const int idVersionCombo;

/// One patch row of a sensor kind.
class PatchUI : public wxEvtHandler
{
public:
    /// Creates the four combos in columns 1 to 4 of `row`.
    void Init(wxWindow* parent, wxGridBagSizer* grid, int row);
    void SetPatches(const FirmwarePatchDescArray* patches) { m_patches = patches; }

    /// Refills every combo below the one of `id` from the patches that match everything above it.
    void FillCombos(int id);
    /// Appends the text unless the combo holds it, ignoring letter case; true when appended.
    static bool AddPatchDetail(const wxString& text, wxComboBox* combo);
    /// In an enabled row, a combo is enabled only when it offers a choice.
    void CheckComboCnt(wxComboBox* combo);
    void EnableCB(bool enable);
    bool isEnabled() const { return m_enabled; }
    /// Offers the units of the listed patches.
    void InitTemp();
    /// Selects the listed patch equal to `patch`; false (nothing changed) when none is.
    bool SetValues(const FirmwarePatchDesc& patch);
    /// Offers only the units of the state's bits ("F°" first).
    void SetRestrictStateC(WizRestrictState state);
    /// The listed patch of the row's selection; null when the row is off or nothing matches.
    const FirmwarePatchDesc* GetPatch() const;

    wxComboBox* tempCombo() const { return m_tempCombo; }
    wxComboBox* sensorTypeCombo() const { return m_sensorTypeCombo; }
    wxComboBox* rRefCombo() const { return m_rRefCombo; }
    wxComboBox* aRefCombo() const { return m_aRefCombo; }

private:
    void OnComboBox(wxCommandEvent& event);
    bool matches(const FirmwarePatchDesc& patch, int depth) const;

    const FirmwarePatchDescArray* m_patches = nullptr;
    wxComboBox* m_tempCombo = nullptr;
    wxComboBox* m_sensorTypeCombo = nullptr;
    wxComboBox* m_rRefCombo = nullptr;
    wxComboBox* m_aRefCombo = nullptr;
    bool m_enabled = false;
};

/// The "none" button and the patch row of one sensor kind.
class PatchManager : public wxEvtHandler
{
public:
    /// Places "none" (a new radio group) and, when there are patches, one row preset with the first.
    void Init(wxWindow* parent, wxGridBagSizer* grid, const FirmwarePatchDescArray* patches);
    /// Adds a row preset with `patch`; returns the id of its radio button.
    int AddLine(wxWindow* parent, wxGridBagSizer* grid, const FirmwarePatchDescArray* patches,
                const FirmwarePatchDesc& patch);
    void SetRestrictState(WizRestrictState state);
    /// The listed patch of the enabled row, or null.
    const FirmwarePatchDesc* GetPatch() const;

    wxRadioButton* noneButton() const { return m_noneButton; }
    wxRadioButton* patchButton() const { return m_patchButton; }
    PatchUI* row() const;

private:
    void OnRadioButton(wxCommandEvent& event);

    const FirmwarePatchDescArray* m_patches = nullptr;
    /// Radio id to its row; the "none" button maps to null.
    std::map<int, PatchUI*> m_rows;
    std::vector<std::unique_ptr<PatchUI>> m_ownedRows;
    wxRadioButton* m_noneButton = nullptr;
    wxRadioButton* m_patchButton = nullptr;
};

class FirmwareAndPatchSelectorPanel : public wxPanel
{
public:
    FirmwareAndPatchSelectorPanel(wxWindow* parent, wxWindowID id, FirmwaresAndPatchesDescs* descs);
    ~FirmwareAndPatchSelectorPanel() override;

    /// Writes "version", "is16" and, for a chosen patch, "matfactors" and "coolants".
    void getSelectedParams(wxVariantHash& params) const;

    wxComboBox* versionCombo() const { return m_versionCombo; }
    wxComboBox* typeCombo() const { return m_typeCombo; }
    PatchManager* airPatchMgr() const { return m_airPatchMgr.get(); }
    PatchManager* cltPatchMgr() const { return m_cltPatchMgr.get(); }

    /// Runs what a user's choice of version runs (tests drive the panel through it).
    void selectVersion(const wxString& version);

private:
    void InitFirmwareVersionLimitations();
    void AddFirmwareSelector();
    void AddPatchSelector();
    void FillVersionCombo();
    void FillTypeCombo();
    void OnComboBox(wxCommandEvent& event);

    FirmwareVersionHash m_versionLimits;
    FirmwaresAndPatchesDescs* m_descs;
    wxComboBox* m_versionCombo = nullptr;
    wxComboBox* m_typeCombo = nullptr;
    std::unique_ptr<PatchManager> m_airPatchMgr;
    std::unique_ptr<PatchManager> m_cltPatchMgr;
    wxGridBagSizer* m_patchGrid = nullptr;

    wxDECLARE_EVENT_TABLE();
};
