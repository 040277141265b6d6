#include "widgets/groups/BackgroundImageDialog.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/dcmemory.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <vector>

namespace {
// Alignment bits of the background settings.
const long kAlignCentreH = 0x0100;
const long kAlignRight = 0x0200;
const long kAlignBottom = 0x0400;
const long kAlignCentreV = 0x0800;

int horizontalIndex(long align)
{
    if (align & kAlignCentreH)
        return 1;
    return (align & kAlignRight) ? 2 : 0;
}

int verticalIndex(long align)
{
    if (align & kAlignCentreV)
        return 1;
    return (align & kAlignBottom) ? 2 : 0;
}
} // namespace

namespace {
// A small page (grey) with the image (blue) placed as each resize method places it, in method order.
wxBitmapRefArray resizeMethodPictures()
{
    const wxSize page(24, 18);
    std::vector<std::vector<wxRect>> images(5);
    images[BackgroundImageSettings::Suit] = {wxRect(6, 1, 12, 16)};
    images[BackgroundImageSettings::Fill] = {wxRect(0, 0, 24, 18)};
    images[BackgroundImageSettings::Mosaic] = {
        wxRect(1, 1, 7, 5),  wxRect(9, 1, 7, 5),  wxRect(17, 1, 6, 5),
        wxRect(1, 7, 7, 5),  wxRect(9, 7, 7, 5),  wxRect(17, 7, 6, 5),
        wxRect(1, 13, 7, 4), wxRect(9, 13, 7, 4), wxRect(17, 13, 6, 4)};
    images[BackgroundImageSettings::Stretch] = {wxRect(1, 1, 22, 16)};
    images[BackgroundImageSettings::Original] = {wxRect(1, 1, 9, 7)};
    wxBitmapRefArray pictures;
    for (const std::vector<wxRect>& placed : images)
    {
        wxBitmap picture(page);
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(wxColour(128, 128, 128)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(page));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(40, 90, 200)));
        for (const wxRect& r : placed)
            dc.DrawRectangle(r);
        dc.SelectObject(wxNullBitmap);
        pictures.Add(picture);
    }
    return pictures;
}
} // namespace

BackgroundImageDialog::BackgroundImageDialog(wxWindow* parent, const BackgroundImageSettings& settings)
    : wxDialog(parent, wxID_ANY, "Background settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_settings(settings)
{
    auto* grid = new wxFlexGridSizer(2, 5, 8);
    grid->AddGrowableCol(1);

    grid->Add(new wxStaticText(this, wxID_ANY, "Image file"), 0, wxALIGN_CENTER_VERTICAL);
    m_file = new wxFilePickerCtrl(this, wxID_ANY, settings.m_fileName, "Choose the background image",
                                  "Images (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp|All files|*",
                                  wxDefaultPosition, wxSize(320, -1),
                                  wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
    grid->Add(m_file, 1, wxEXPAND);

    grid->AddSpacer(0);
    m_enabled = new wxCheckBox(this, wxID_ANY, "Show the image");
    m_enabled->SetValue(settings.m_enabled);
    grid->Add(m_enabled);

    grid->Add(new wxStaticText(this, wxID_ANY, "Position"), 0, wxALIGN_CENTER_VERTICAL);
    m_position = new wxBitmapComboBoxEx(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                        BackgroundImageSettings::GetPosTypeStrings(), wxCB_READONLY);
    m_position->SetBitmaps(resizeMethodPictures());
    const int position = static_cast<int>(settings.m_posType);
    m_position->SetSelection(position >= 0 && position < static_cast<int>(m_position->GetCount())
                                 ? position
                                 : static_cast<int>(BackgroundImageSettings::Original));
    grid->Add(m_position, 1, wxEXPAND);

    grid->Add(new wxStaticText(this, wxID_ANY, "Horizontal alignment"), 0, wxALIGN_CENTER_VERTICAL);
    const wxString horizontal[] = {"Left", "Centre", "Right"};
    m_horizontal = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, horizontal);
    m_horizontal->SetSelection(horizontalIndex(settings.m_align));
    grid->Add(m_horizontal, 1, wxEXPAND);

    grid->Add(new wxStaticText(this, wxID_ANY, "Vertical alignment"), 0, wxALIGN_CENTER_VERTICAL);
    const wxString vertical[] = {"Top", "Centre", "Bottom"};
    m_vertical = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, vertical);
    m_vertical->SetSelection(verticalIndex(settings.m_align));
    grid->Add(m_vertical, 1, wxEXPAND);

    m_useColour = new wxCheckBox(this, wxID_ANY, "Page colour");
    m_useColour->SetValue(settings.m_color.IsOk());
    grid->Add(m_useColour, 0, wxALIGN_CENTER_VERTICAL);
    m_colour = new wxColourPickerCtrl(this, wxID_ANY, settings.m_color.IsOk() ? settings.m_color : *wxBLACK);
    m_colour->Enable(settings.m_color.IsOk());
    m_useColour->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { m_colour->Enable(event.IsChecked()); });
    grid->Add(m_colour);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    if (wxSizer* buttons = CreateSeparatedButtonSizer(wxOK | wxCANCEL))
        top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();
}

bool BackgroundImageDialog::TransferDataFromWindow()
{
    m_settings.m_fileName = m_file->GetPath();
    m_settings.m_enabled = m_enabled->GetValue();
    m_settings.m_posType = m_position->GetSelection() == wxNOT_FOUND ? long(BackgroundImageSettings::Original)
                                                                     : long(m_position->GetSelection());
    // Only the alignment bits are the dialog's; any others the settings carry stay.
    long align = m_settings.m_align & ~(kAlignCentreH | kAlignRight | kAlignBottom | kAlignCentreV);
    const int h = m_horizontal->GetSelection();
    const int v = m_vertical->GetSelection();
    if (h == 1)
        align |= kAlignCentreH;
    else if (h == 2)
        align |= kAlignRight;
    if (v == 1)
        align |= kAlignCentreV;
    else if (v == 2)
        align |= kAlignBottom;
    m_settings.m_align = align;
    m_settings.m_color = m_useColour->GetValue() ? m_colour->GetColour() : wxColour();
    return true;
}
