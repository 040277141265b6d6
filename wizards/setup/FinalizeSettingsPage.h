// The last page of the ECU setup wizard: which groups of settings go into the ECU, Send and Burn, a way
// back to each group's page, and a green check mark beside each group that its page reports done.
#pragma once

#include "wizards/setup/ECUSetupWizard.h"

class wxStaticBitmap;

class FinalizeSettingsPage : public ECUSetupWizardPageBase
{
public:
    enum
    {
        ID_SEND = 0,
        ID_BURN = 1,
        ID_BACK_REQ_FUEL = 2,
        ID_BACK_CYLINDERS = 3,
        ID_BACK_TRIGGER = 4
    };

    FinalizeSettingsPage(wxWizard* wizard, STDataMgrBase* dataMgr);

    bool canStepToNext() const override { return true; }
    void DoWriteData() override {}
    void DoBurnData() override {}
    void OnSetData() override {}

    /// Marks row 0-2; a negative row clears every mark; a row above 2 changes nothing.
    void showCheckMark(int row);
    /// The pages the ticked boxes select, as bits 1-3.
    int mask() const;
    bool isMarked(int row) const;

    wxCheckBox* m_saveReqFuel = nullptr;
    wxCheckBox* m_saveCylinderOrder = nullptr;
    wxCheckBox* m_saveTrigger = nullptr;
    wxStaticBitmap* m_checkMarks[3] = {};
    ECUSetupWizard* m_setupWizard;

private:
    void buildGUI();
    void OnButton(wxCommandEvent& event);
};
