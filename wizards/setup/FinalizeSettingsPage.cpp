/*
 * Lets the user tick which groups of settings to store and turns the buttons into requests to the
 * wizard; no setting is written here. Send and Burn put the ticked rows, packed as bits by mask(),
 * into a GeneralEvent for the wizard, and the back buttons show the page that edits a group. The
 * green marks are set from outside through showCheckMark, and isMarked reads them back from the
 * bitmaps, which are this page's sole record of what was reported done.
 */
#include "wizards/setup/FinalizeSettingsPage.h"

#include "common/DirHelper.h"
#include "common/GeneralEvent.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

FinalizeSettingsPage::FinalizeSettingsPage(wxWizard* wizard, STDataMgrBase* dataMgr)
    : ECUSetupWizardPageBase(wizard, dataMgr), m_setupWizard(dynamic_cast<ECUSetupWizard*>(wizard))
{
    buildGUI();
    // The ids run without a gap from ID_SEND to ID_BACK_TRIGGER, so one loop binds the five
    // buttons; an id outside that range needs a binding of its own.
    for (int id = ID_SEND; id <= ID_BACK_TRIGGER; ++id)
        Bind(wxEVT_BUTTON, &FinalizeSettingsPage::OnButton, this, id);
}

void FinalizeSettingsPage::buildGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, "Finalize and save settings");
    makeBold(title, 14);
    sizer->Add(title);
    auto* hint = new wxStaticText(this, wxID_ANY, "Select settings you want to save to your ECU");
    wxFont font = hint->GetFont();
    font.SetPointSize(12);
    hint->SetFont(font);
    sizer->Add(hint, 0, wxTOP, 21);
    sizer->Add(20, 20);

    struct Row
    {
        const char* box;
        const char* check;
        const char* back;
        int id;
        wxCheckBox** out;
    };
    const Row rows[] = {
        {"Req fuel", "Save req_fuel", "Go back to the req_fuel page", ID_BACK_REQ_FUEL, &m_saveReqFuel},
        {"Cylinder order", "Save cylinder order", "Go back to the\ncylinder order page", ID_BACK_CYLINDERS,
         &m_saveCylinderOrder},
        {"Trigger", "Save trigger settings", "Go back to the triggers page", ID_BACK_TRIGGER,
         &m_saveTrigger}};
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            sizer->Add(20, 20);
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, rows[i].box);
        wxFont boxFont = box->GetStaticBox()->GetFont();
        boxFont.MakeBold();
        box->GetStaticBox()->SetFont(boxFont);
        *rows[i].out = new wxCheckBox(box->GetStaticBox(), wxID_ANY, rows[i].check);
        (*rows[i].out)->SetValue(true);
        box->Add(*rows[i].out, 0, wxEXPAND | wxALL, 2);
        m_checkMarks[i] = new wxStaticBitmap(box->GetStaticBox(), wxID_ANY, wxNullBitmap);
        box->Add(m_checkMarks[i]);
        // 600 is a proportion, not a width: as the row's sole stretching item the spacer takes the
        // free space and pushes the button to the right edge.
        box->AddStretchSpacer(600);
        box->Add(new wxButton(box->GetStaticBox(), rows[i].id, rows[i].back), 0, wxEXPAND | wxALL, 3);
        sizer->Add(box, 0, wxEXPAND);
    }
    sizer->Add(90, 90);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(600);
    auto* send = new wxButton(this, ID_SEND, "Send", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    send->SetToolTip("Send data to ECU");
    buttons->Add(send, 0, wxALL, 4);
    auto* burn = new wxButton(this, ID_BURN, "Burn", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    burn->SetBackgroundColour(*wxRED);
    wxFont burnFont = burn->GetFont();
    burnFont.MakeBold();
    burn->SetFont(burnFont);
    burn->SetToolTip("Burn data to ECU");
    buttons->Add(burn, 0, wxALL, 4);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 3);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

// Each bit is 1 shifted by the page's index in ECUSetupWizard, so 2, 4 and 8 follow InjectorPage,
// CylinderPage and TriggerPage: the first and last box ticked give 2 | 8 = 10.
int FinalizeSettingsPage::mask() const
{
    return (m_saveReqFuel->GetValue() ? 2 : 0) | (m_saveCylinderOrder->GetValue() ? 4 : 0) |
           (m_saveTrigger->GetValue() ? 8 : 0);
}

// A back button's id is one above its page index, so ID_BACK_TRIGGER, 4, shows page 3. Inside
// another kind of wizard m_setupWizard is null and the buttons do nothing.
void FinalizeSettingsPage::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (!m_setupWizard)
        return;
    if (id == ID_SEND || id == ID_BURN)
    {
        GeneralEvent request(0);
        request.SetString(id == ID_SEND ? "SEND" : "BURN");
        request.SetInt(mask());
        // Queued rather than handled at once, so this handler returns before the wizard starts on
        // the request.
        m_setupWizard->GetEventHandler()->AddPendingEvent(request);
    }
    else if (id >= ID_BACK_REQ_FUEL && id <= ID_BACK_TRIGGER)
        m_setupWizard->ShowPage(m_setupWizard->GetPage(static_cast<unsigned>(id - 1)), true);
}

void FinalizeSettingsPage::showCheckMark(int row)
{
    if (row > 2)
        return;
    if (row < 0)
    {
        for (wxStaticBitmap* mark : m_checkMarks)
            mark->SetBitmap(wxNullBitmap);
        return;
    }
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + "green_cm.png";
    wxBitmap mark;
    if (wxFileName::FileExists(path))
        mark.LoadFile(path, wxBITMAP_TYPE_PNG);
    // isMarked needs a valid bitmap, so a missing or unreadable file must not leave the row blank.
    if (!mark.IsOk())
    {
        // Without the picture the mark is still seen: a plain green square.
        wxImage square(16, 16);
        square.SetRGB(wxRect(0, 0, 16, 16), 0, 160, 0);
        mark = wxBitmap(square);
    }
    m_checkMarks[row]->SetBitmap(mark);
    // The mark grows from nothing to the picture's size, so the row needs a new layout.
    Layout();
}

bool FinalizeSettingsPage::isMarked(int row) const
{
    return row >= 0 && row <= 2 && m_checkMarks[row]->GetBitmap().IsOk();
}
