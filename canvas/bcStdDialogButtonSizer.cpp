/*
 * Builds a dialog's standard button row from a set of flags. The dialog method makes a button for
 * each requested flag and files it with the sizer, which sorts buttons into role slots by id.
 * Focus and the affirmative id are set next, and Realize then turns the filled slots into sizer
 * items, so filing has to be finished before it.
 */
#include "canvas/bcStdDialogButtonSizer.h"

#include "canvas/bcButton.h"
#include "canvas/bcParentPanel.h"
#include "canvas/bcWrapper.h"

#include <map>

bcStdDialogButtonSizer::bcStdDialogButtonSizer() : wxBoxSizer(wxHORIZONTAL) {}

bcStdDialogButtonSizer::~bcStdDialogButtonSizer() = default;

void bcStdDialogButtonSizer::AddButton(bcButton* button)
{
    if (!button)
        return;
    // OK, Yes and Save share one slot, as do the two help ids; the button filed last takes it.
    switch (button->GetPropLong(BCW_ID, 0))
    {
    case wxID_OK:
    case wxID_YES:
    case wxID_SAVE:
        m_buttonAffirmative = button;
        break;
    case wxID_APPLY:
        m_buttonApply = button;
        break;
    case wxID_NO:
        m_buttonNegative = button;
        break;
    case wxID_CANCEL:
        m_buttonCancel = button;
        break;
    case wxID_HELP:
    case wxID_CONTEXT_HELP:
        m_buttonHelp = button;
        break;
    default:
        break;
    }
}

void bcStdDialogButtonSizer::Realize()
{
    // Proportion 1 gives this spacer all the spare width, since the buttons are added with 0.
    Add(0, 0, 1, wxEXPAND, 0);
    for (bcButton* button :
         {m_buttonAffirmative, m_buttonNegative, m_buttonCancel, m_buttonApply, m_buttonHelp})
    {
        // Empty slots leave no gap; neighbouring buttons stand 4 pixels apart, 2 from each.
        if (button)
            Add(button->W(), 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 2);
    }
}

bcStdDialogButtonSizer* bcParentDialog::CreateBcStdDialogButtonSizer(long flags)
{
    struct StdButton
    {
        long flag;
        const char* label;
        int id;
    };
    static const StdButton kButtons[] = {
        {wxOK, "OK", wxID_OK}, {wxCANCEL, "Cancel", wxID_CANCEL}, {wxYES, "Yes", wxID_YES},
        {wxNO, "No", wxID_NO}, {wxHELP, "Help", wxID_HELP},
    };
    auto* sizer = new bcStdDialogButtonSizer;
    std::map<int, bcButton*> made;
    for (const StdButton& entry : kButtons)
    {
        if (!(flags & entry.flag))
            continue;
        made[entry.id] = new bcButton(this, entry.id, entry.label, wxDefaultPosition, wxDefaultSize, 0x405);
        sizer->AddButton(made[entry.id]);
    }
    // Counting first keeps a lookup from inserting a null entry.
    const auto find = [&made](int id) { return made.count(id) ? made[id] : nullptr; };
    // Yes and No with wxNO_DEFAULT focus No, without it Yes; OK goes before Yes.
    bcButton* focused = (flags & wxNO_DEFAULT) ? find(wxID_NO)
                        : find(wxID_OK)        ? find(wxID_OK)
                                               : find(wxID_YES);
    if (focused)
        focused->SetFocus();
    // With neither flag the dialog's affirmative id stays as it was.
    if (flags & wxOK)
        SetAffirmativeId(wxID_OK);
    else if (flags & wxYES)
        SetAffirmativeId(wxID_YES);
    sizer->Realize();
    return sizer;
}
