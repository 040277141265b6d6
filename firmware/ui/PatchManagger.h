// The sensor patch chooser of the firmware selection panel: per patch kind (air, coolant) a "none" radio
// button and patch rows whose four combos narrow the local patch files down by temperature unit, sensor
// type, RRef and ARef.
#pragma once

#include "firmware/config/FirmwareStore.h"
#include "firmware/config/web/FirmwareDescs.h"

#include <wx/event.h>
#include <wx/string.h>

#include <map>
#include <memory>

class FirmwareConfigItem;
class ProjectIF;
class PatchManagger;
class wxComboBox;
class wxGridBagSizer;
class wxRadioButton;
class wxWindow;

/// Temperature units a row offers (bit values).
enum RestrictState
{
    RESTRICT_CELSIUS = 1,
    RESTRICT_FAHRENHEIT = 2
};

enum
{
    ID_PATCH_SENSOR_TYPE = 2000,
    ID_PATCH_RREF = 2001,
    ID_PATCH_AREF = 2002,
    ID_PATCH_TEMP = 2003
};

/// "C°" or "F°" of a patch.
wxString PatchTempText(const PatchDesc& patch);

/// One patch row: temperature, sensor type, RRef and ARef combos.
class PatchUiDesc : public wxEvtHandler
{
public:
    explicit PatchUiDesc(PatchManagger& manager) : m_manager(&manager) {}

    /// Creates the combos in columns 1 to 4 of `row`.
    void Init(wxWindow* parent, wxGridBagSizer* grid, int row);
    void SetPatches(const PatchDescArray* patches) { m_patches = patches; }
    /// Refills every combo below the one of `id` from the patches matching everything above it.
    void FillCombos(int id);
    /// Appends `text` unless the combo holds it (ignoring case); true when appended.
    static bool AddPatchDetail(const wxString& text, wxComboBox* combo);
    void CheckComboCnt(wxComboBox* combo);
    void EnableCB(bool enable);
    bool isEnabled() const { return m_enabled; }
    void InitTemp();
    /// Shows a listed patch through the cascade; false, nothing changed, for an invalid or unlisted one.
    bool SetValues(const PatchDesc* patch);
    /// Shows a patch from outside without the cascade; false when the row cannot offer it.
    bool SetPatchDesc(const PatchDesc* patch);
    void SetRestrictStateC(int state);
    /// The listed patch the enabled row shows; null when disabled or none matches.
    const PatchDesc* GetPatch() const;

    wxComboBox* tempCombo() const { return m_tempCombo; }
    wxComboBox* sensorTypeCombo() const { return m_sensorTypeCombo; }
    wxComboBox* rRefCombo() const { return m_rRefCombo; }
    wxComboBox* aRefCombo() const { return m_aRefCombo; }

private:
    void OnComboBox(wxCommandEvent& event);

    PatchManagger* m_manager;
    const PatchDescArray* m_patches = nullptr;
    wxComboBox* m_tempCombo = nullptr;
    wxComboBox* m_sensorTypeCombo = nullptr;
    wxComboBox* m_rRefCombo = nullptr;
    wxComboBox* m_aRefCombo = nullptr;
    bool m_enabled = false;
};

/// The chooser of one patch kind; named by its patch-file extension ("air", "cclt", ...).
class PatchManagger : public wxEvtHandler
{
public:
    PatchManagger() = default;

    /// Adds the "none" button and the first rows below the grid's rows: one per project patch file of
    /// this extension, or without a project one preset to the last used patch (none for an empty list).
    void Init(wxWindow* parent, wxGridBagSizer* grid, const PatchDescArray* patches, ProjectIF* project);
    /// Adds a patch row preset to `preset` (may be null); returns its radio button's id.
    int AddLine(wxWindow* parent, wxGridBagSizer* grid, const PatchDescArray* patches,
                const PatchDesc* preset);
    /// The listed patch remembered for a sensor type; the first listed one as fallback; null for no patches.
    const PatchDesc* GetLastUsedPatch(const wxString& sensorType) const;
    void SetRestrictState(int state);
    /// Shows a patch chosen outside in the last row and chooses it, or warns and chooses "none".
    void SetPatch(const PatchDesc* patch);
    const PatchDesc* GetPatch() const;

    wxRadioButton* noneRadio() const { return m_noneRadio; }
    wxRadioButton* lastRadio() const { return m_lastRadio; }
    /// The row of a radio button's id; null for "none" or an unknown id.
    PatchUiDesc* row(int radioId) const;
    int lastLineId() const { return m_lastLineId; }
    size_t rowCount() const;

    wxString m_extension;

private:
    void OnRadioButton(wxCommandEvent& event);

    const PatchDescArray* m_patches = nullptr;
    std::map<int, std::unique_ptr<PatchUiDesc>> m_rows;
    wxRadioButton* m_noneRadio = nullptr;
    wxRadioButton* m_lastRadio = nullptr;
    int m_lastLineId = -1;
};
