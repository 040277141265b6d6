/*
 * Builds a modal dialog around one message text and turns its three buttons into results or a
 * clipboard copy. The constructor composes the text once, and both the label and the copy use that
 * same string. The buttons share one handler, which tells them apart by id; two of them end the
 * modal loop and the third leaves it running.
 */
#include "firstwindows/wxSQLite3ExceptionMessageBox.h"

#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcWrapper.h"
#include "drawing/DrawHelper.h"

#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/wxsqlite3.h>

namespace {
constexpr int ID_ABORT = 0;
constexpr int ID_IGNORE = 1;
constexpr int ID_COPY = 2;
} // namespace

wxSQLite3ExceptionMessageBox::wxSQLite3ExceptionMessageBox(wxWindow* parent, const wxSQLite3Exception& error,
                                                           const wxString& database, const wxString& query)
    : bcParentDialog(parent, wxID_ANY, "QuorDesk", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                     "dialogBox")
{
    // Composed before the controls, since the label below is created from it.
    m_text = "Unhandled sqlite exception caught.\n\nError message: " + error.GetMessage() +
             "\nDatabase: " + database + "\nQuery: " + query;

    auto* icon = new bcStaticBitmap(this, -1, DrawHelper::GetIconImg("ul-warning-xxl.png"), wxDefaultPosition,
                                    wxDefaultSize, 0);
    auto* label = new bcLabel(this, -1, m_text, wxDefaultPosition, wxDefaultSize, 13, true);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(icon->W(), 0, wxALL, 10);
    row->Add(label->W(), 1, wxALL | wxEXPAND, 5);
    // Keeps the sizer from squeezing the label below the size it has now, so the fitted dialog has
    // room for the whole message.
    row->SetItemMinSize(label->W(), label->GetSize().Floor());

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> labels[] = {
        {ID_ABORT, "Abort"}, {ID_IGNORE, "Ignore"}, {ID_COPY, "Copy message to clipboard"}};
    for (const auto& entry : labels)
    {
        auto* button = new bcButton(this, entry.first, entry.second, wxDefaultPosition, wxDefaultSize, 0x405);
        button->SetStyleFlag(0x3000);
        buttons->Add(button->W(), 0, wxALL, 3);
        // Button events are command events and travel up to the parent, so the dialog can bind
        // them by id.
        Bind(wxEVT_BUTTON, &wxSQLite3ExceptionMessageBox::OnButton, this, entry.first);
    }
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(row, 1, wxEXPAND | wxALL, 3);
    main->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
    SetSizer(main);
    main->Fit(this);
    Centre(wxBOTH);
}

void wxSQLite3ExceptionMessageBox::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_ABORT:
        // The result is wxYES, not wxID_YES; callers of ShowModal must compare with the same
        // constant.
        EndModal(wxYES);
        break;
    case ID_IGNORE:
        EndModal(wxNO);
        break;
    case ID_COPY:
        // When the clipboard cannot be opened, nothing is copied and the dialog stays as it is.
        if (wxTheClipboard->Open())
        {
            // The clipboard takes ownership of the data object, so it must not be deleted here.
            wxTheClipboard->SetData(new wxTextDataObject(m_text));
            wxTheClipboard->Close();
        }
        break;
    default:
        break;
    }
}
