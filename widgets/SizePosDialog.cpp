/*
 * Shows four text fields for a window's position and size and applies them to a window. Callers
 * fill the fields with SetValues, and the getters parse the text anew on each call, so the fields
 * are the only state. Reading is lenient and yields a number for any text, while width and height
 * must also pass a strict check before they are used.
 */
#include "widgets/SizePosDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cstdlib>

namespace {
// The leading number of a field, 0 when there is none; the C locale so that a typed number means the same
// on every machine.
long leadingNumber(const wxTextCtrl* field)
{
    const wxString text = field->GetValue().Strip(wxString::both);
    // A named buffer, because end points into it and is compared after the parse.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    char* end = nullptr;
    const long value = std::strtol(utf8.data(), &end, 10);
    return end == utf8.data() ? 0 : value;
}

// Stricter than leadingNumber: "12px" reads as 12 there but fails here, since ToCLong succeeds
// only when it consumes the whole text.
bool isWholeNumber(const wxTextCtrl* field)
{
    long value = 0;
    const wxString text = field->GetValue().Strip(wxString::both);
    return !text.empty() && text.ToCLong(&value, 10);
}
} // namespace

SizePosDialog::SizePosDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Set size and position", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    m_x = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    m_y = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    m_width = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    m_height = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    wxStaticText* labels[] = {
        new wxStaticText(this, wxID_ANY, "X Position"), new wxStaticText(this, wxID_ANY, "Y Position"),
        new wxStaticText(this, wxID_ANY, "Width"), new wxStaticText(this, wxID_ANY, "Height")};
    // Same order as labels, because the loop pairs the two arrays by index.
    wxTextCtrl* fields[] = {m_x, m_y, m_width, m_height};

    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    for (int i = 0; i < 4; ++i)
    {
        grid->Add(labels[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        grid->Add(fields[i], 0, wxEXPAND | wxALL, 3);
        fields[i]->SetValidator(wxTextValidator(wxFILTER_NUMERIC));
    }
    box->Add(grid, 0, wxALL, 5);
    box->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 5);
    SetSizer(box);
    box->Fit(this);
    box->SetSizeHints(this);
    m_x->SetFocus();
}

void SizePosDialog::SetValues(int x, int y, int width, int height)
{
    m_x->SetValue(wxString::Format("%i", x));
    m_y->SetValue(wxString::Format("%i", y));
    m_width->SetValue(wxString::Format("%i", width));
    m_height->SetValue(wxString::Format("%i", height));
}

wxPoint SizePosDialog::GetTargetPosition() const
{
    return wxPoint(static_cast<int>(leadingNumber(m_x)), static_cast<int>(leadingNumber(m_y)));
}

wxSize SizePosDialog::GetTargetSize() const
{
    return wxSize(static_cast<int>(leadingNumber(m_width)), static_cast<int>(leadingNumber(m_height)));
}

bool SizePosDialog::HasValidSize() const
{
    return isWholeNumber(m_width) && isWholeNumber(m_height);
}

// A null window means the dialog's parent; with neither, nothing happens.
void SizePosDialog::SetToWindow(wxWindow* window)
{
    if (!window)
        window = GetParent();
    if (!window)
        return;
    const wxPoint pos = GetTargetPosition();
    // With flags 0, -1 keeps the current value, so this call only moves the window and the
    // position applies even when the size is rejected below.
    window->SetSize(pos.x, pos.y, -1, -1, 0);
    if (!HasValidSize())
        return;
    const wxSize size = GetTargetSize();
    window->SetSize(-1, -1, size.x, size.y, 0);
}

// Returning false keeps the dialog open on OK. The numeric filter admits "12.5", but isWholeNumber
// stops at the point and rejects it.
bool SizePosDialog::Validate()
{
    // Our own check first: the text validators' complaint is a modal message box.
    for (wxTextCtrl* field : {m_width, m_height})
    {
        if (!isWholeNumber(field))
        {
            field->SetFocus();
            field->SelectAll();
            wxBell();
            return false;
        }
    }
    return wxDialog::Validate();
}
