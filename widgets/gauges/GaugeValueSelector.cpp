/*
 * Shows a list in a frame almost as large as the first display and passes the row picked to a
 * viewer. The owner sets the viewer, fills the list with Clear and AddItems, then calls
 * ResizeAndShow. A click on a row and the OK button both end in Choose, while Cancel only hides
 * the frame.
 */
#include "widgets/gauges/GaugeValueSelector.h"

#include "data/RTDataMgr.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

const long GaugeValueSelector::ID_LISTBOX1 = wxNewId();
const long GaugeValueSelector::ID_BUTTON1 = wxNewId();
const long GaugeValueSelector::ID_BUTTON2 = wxNewId();

namespace {
// Leaves 50 pixels of the display free in each direction: 1920 x 1080 gives a frame of 1870 x
// 1030.
wxSize frameSize()
{
    const wxRect display = wxDisplay(0u).GetGeometry();
    return wxSize(display.width - 50, display.height - 50);
}
} // namespace

GaugeValueSelector::GaugeValueSelector(wxWindow* parent, int id)
    : wxFrame(parent, id, "Gauge Value Selector", wxDefaultPosition, frameSize(),
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN |
                  wxSTAY_ON_TOP)
{
    PlaceOnDisplay();
    const wxSize size = GetSize();
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListBox(this, ID_LISTBOX1, wxDefaultPosition, wxSize(size.x - 10, size.y - 40), 0, nullptr,
                           0, wxDefaultValidator, "ID_LISTBOX1");
    column->Add(m_list, 1, wxALL | wxEXPAND, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, ID_BUTTON1, _("OK"), wxDefaultPosition, wxSize(60, 20), 0,
                            wxDefaultValidator, "ID_BUTTON1");
    buttons->Add(ok, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* cancel = new wxButton(this, ID_BUTTON2, _("Cancel"), wxDefaultPosition, wxSize(60, 20), 0,
                                wxDefaultValidator, "ID_BUTTON2");
    buttons->Add(cancel, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    SetSizer(column);

    Bind(wxEVT_BUTTON, &GaugeValueSelector::OnButtonOK, this, ID_BUTTON1);
    Bind(wxEVT_BUTTON, &GaugeValueSelector::OnButtonCN, this, ID_BUTTON2);
    Bind(wxEVT_LISTBOX, &GaugeValueSelector::OnListBoxClick, this, ID_LISTBOX1);
}

void GaugeValueSelector::PlaceOnDisplay()
{
    const wxRect display = wxDisplay(0u).GetGeometry();
    const wxSize size = frameSize();
    // Half of the 50 spare pixels goes to each side: on a 1920 x 1080 display the corner lies at
    // 960 - 935 = 25 and 540 - 515 = 25.
    SetSize(display.width / 2 - size.x / 2, display.height / 2 - size.y / 2, size.x, size.y);
}

void GaugeValueSelector::Clear()
{
    m_list->Clear();
}

void GaugeValueSelector::AddItems(wxArrayString items)
{
    // Later texts push earlier rows down: after {A, B} and then {C}, C is row 0 and A is row 1.
    // Choose hands on these row numbers, so the fill order has to match the viewer's indices.
    m_list->Insert(items, 0);
}

void GaugeValueSelector::ResizeAndShow(bool show)
{
    PlaceOnDisplay();
    Show(show);
}

void GaugeValueSelector::Choose()
{
    if (m_viewer)
        m_viewer->SetValueIdx(m_list->GetSelection());
    Hide();
}

void GaugeValueSelector::OnButtonOK(wxCommandEvent&)
{
    Choose();
}

void GaugeValueSelector::OnListBoxClick(wxCommandEvent&)
{
    Choose();
}

void GaugeValueSelector::OnButtonCN(wxCommandEvent&)
{
    Hide();
}
