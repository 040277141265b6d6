// The cylinder order page of the ECU setup wizard: the firing order with the first cylinder after sync,
// or the injector and ignition output of each cylinder, one view at a time. The choices have no place in
// the ECU's configuration, so the page only checks them.
#pragma once

#include "common/Containers.h"
#include "wizards/setup/ECUSetupWizard.h"

#include <wx/panel.h>

class wxComboBox;

class FiringOrderPanel : public wxPanel
{
public:
    FiringOrderPanel(wxWindow* parent, STDataMgrBase* dataMgr);

    void SetCylNum(unsigned n);
    /// Shows the first problem of the choices and returns false; true when they are complete.
    bool canStepToNext() const;
    /// The cylinders of the order slots joined ("1342"); empty while a slot is empty.
    wxString getOrder() const;
    int getFirstCylAfterSync() const;

    STDataMgrBase* m_dataMgr;
    wxWindow* m_parent;
    wxComboBox* m_orderCombos[8] = {};
    wxComboBox* m_firstCylCombo = nullptr;
    int m_cylNum = 0;
};

class PhysicalOrderPanel : public wxPanel
{
public:
    PhysicalOrderPanel(wxWindow* parent, STDataMgrBase* dataMgr);

    void SetCylNum(unsigned n);
    void setupIgnCombos();
    void setupInjCombos();
    bool canStepToNext() const;

    STDataMgrBase* m_dataMgr;
    wxWindow* m_parent;
    wxComboBox* m_injCombos[8] = {};
    wxComboBox* m_ignCombos[8] = {};
    int m_cylNum = 0;
    wxCheckBox* m_dualCheck = nullptr;
    String2IntHash m_ignNameToCode;
    Int2StringHash m_ignCodeToName;

private:
    void OnDualSelected(wxCommandEvent& event);
};

class CylinderOrderPage : public ECUSetupWizardPageBase
{
public:
    CylinderOrderPage(wxWizard* wizard, bool showFiringOrder, STDataMgrBase* dataMgr);

    bool canStepToNext() const override;
    /// The choices are not stored in the ECU: there is nothing to write, and nothing is reported done.
    void DoWriteData() override {}
    void DoBurnData() override {}
    /// Lays out "num_cylinders" (at most 8); the choices stay while the count is the one laid out.
    void OnSetData() override;

    FiringOrderPanel* m_firingOrderPanel = nullptr;
    PhysicalOrderPanel* m_physicalOrderPanel = nullptr;
    bool m_showFiringOrder;

private:
    void OnGeneralEvent(GeneralEvent& event);

    bool m_laidOut = false;
};
