/*
 * Builds a radio group from separate wxRadioButton children in a static box, and a combo box that
 * draws a picture left of each text. In the radio box, items arrive through DoInsertItems, which
 * has insertOne make each button and then attaches the client data. Labels, selection and client
 * data are all looked up by index in m_radios. In the combo box, SetBitmaps stores and measures
 * the pictures, and the measuring and drawing callbacks work from those stored sizes.
 */
#include "controls/wxRadioBoxEx.h"

#include <wx/arrimpl.cpp>
#include <wx/dc.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

WX_DEFINE_OBJARRAY(wxRadioDescObjArray);

wxIMPLEMENT_CLASS(wxRadioBoxEx, wxPanel);

wxRadioBoxEx::wxRadioBoxEx(wxWindow* parent, const wxString& label, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    auto* box = new wxStaticBox(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
    auto* sizer = new wxStaticBoxSizer(box, (style & wxVERTICAL) ? wxVERTICAL : wxHORIZONTAL);
    const wxSize boxSize = box->GetSize();
    sizer->SetMinSize(boxSize.x + 4, boxSize.y);
    SetSizer(sizer);
    sizer->Fit(this);
}

wxRadioBoxEx::~wxRadioBoxEx()
{
    // The box owns the client objects callers hand over, as the toolkit's item containers do.
    if (HasClientObjectData())
        for (unsigned int i = 0; i < GetCount(); ++i)
            ResetItemClientObject(i);
}

unsigned int wxRadioBoxEx::GetCount() const
{
    return static_cast<unsigned int>(m_radios.size());
}

wxString wxRadioBoxEx::GetString(unsigned int n) const
{
    return n < GetCount() ? m_radios[n].m_button->GetLabel() : wxString();
}

void wxRadioBoxEx::SetString(unsigned int n, const wxString& label)
{
    if (n < GetCount())
        m_radios[n].m_button->SetLabel(label);
}

// An index out of range, wxNOT_FOUND included, leaves the selection as it is. The other buttons
// need no clearing, since radio buttons of one group switch each other off.
void wxRadioBoxEx::SetSelection(int n)
{
    if (n >= 0 && n < int(GetCount()))
        m_radios[n].m_button->SetValue(true);
}

int wxRadioBoxEx::GetSelection() const
{
    for (unsigned int i = 0; i < GetCount(); ++i)
        if (m_radios[i].m_button->GetValue())
            return int(i);
    return wxNOT_FOUND;
}

void wxRadioBoxEx::Clear() {}

void wxRadioBoxEx::Delete(unsigned int) {}

// Only the first button made carries wxRB_GROUP; later ones join its group, which makes them
// exclude each other. A position past the end is cut to the count, and the index really used is
// returned.
int wxRadioBoxEx::insertOne(const wxString& label, unsigned int pos)
{
    auto* button = new wxRadioButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                     m_radios.empty() ? wxRB_GROUP : 0);
    // The sizer takes the button last whatever the position: screen order follows appending.
    GetSizer()->Add(button, 0, wxALL, 3);
    GetSizer()->Layout();
    GetSizer()->Fit(this);
    wxRadioDesc record;
    record.m_button = button;
    pos = std::min(pos, GetCount());
    m_radios.Insert(record, pos);
    return int(pos);
}

// Client data is attached by the index insertOne returns, not the one asked for. Two items at
// position 5 of a box with three land at 3 and 4, and 4 is returned; an empty list gives
// wxNOT_FOUND.
int wxRadioBoxEx::DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                                wxClientDataType type)
{
    int last = wxNOT_FOUND;
    for (unsigned int i = 0; i < items.GetCount(); ++i)
    {
        last = insertOne(items[i], pos + i);
        AssignNewItemClientData(unsigned(last), clientData, i, type);
    }
    return last;
}

void wxRadioBoxEx::DoSetItemClientData(unsigned int n, void* clientData)
{
    if (n < GetCount())
        m_radios[n].m_clientObject = static_cast<wxClientData*>(clientData);
}

void* wxRadioBoxEx::DoGetItemClientData(unsigned int n) const
{
    return n < GetCount() ? m_radios[n].m_clientObject : nullptr;
}

wxBitmapComboBoxEx::wxBitmapComboBoxEx(wxWindow* parent, wxWindowID id, const wxString& value,
                                       const wxPoint& pos, const wxSize& size, const wxArrayString& choices,
                                       long style, const wxValidator& validator, const wxString& name)
    : wxOwnerDrawnComboBox(parent, id, value, pos, size, choices, style, validator, name)
{
}

void wxBitmapComboBoxEx::SetBitmaps(const wxBitmapRefArray& bitmaps)
{
    m_bitmaps = bitmaps;
    CalcWidestBmpWidth();
}

// Has to run again whenever m_bitmaps changes. An invalid bitmap counts as 0 by 0. Pictures of
// 16x16 and 24x12 give width 24 and height 16, so the initial height is 20 and OnMeasureItem
// returns 18.
void wxBitmapComboBoxEx::CalcWidestBmpWidth()
{
    m_widestBmpWidth = 0;
    m_highestBmpHeight = 0;
    for (size_t i = 0; i < m_bitmaps.size(); ++i)
    {
        const wxBitmap& bitmap = m_bitmaps[i];
        const wxSize size = bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
        m_widestBmpWidth = std::max(m_widestBmpWidth, size.x);
        m_highestBmpHeight = std::max(m_highestBmpHeight, size.y);
    }
    SetInitialSize(wxSize(wxDefaultCoord, m_highestBmpHeight + 4));
}

wxCoord wxBitmapComboBoxEx::OnMeasureItem(size_t) const
{
    return m_highestBmpHeight + 2;
}

wxCoord wxBitmapComboBoxEx::OnMeasureItemWidth(size_t) const
{
    return m_widestBmpWidth + 2;
}

void wxBitmapComboBoxEx::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int) const
{
    if (item < 0)
        return;
    // An item without a picture of its own draws none.
    if (size_t(item) < m_bitmaps.size() && m_bitmaps[item].IsOk())
        dc.DrawBitmap(m_bitmaps[item], rect.x + 2, rect.y + 1, true);
    const wxString text = GetString(unsigned(item));
    const wxSize extent = dc.GetTextExtent(text);
    // The text starts past the widest picture, not the row's own, so the labels of all rows line
    // up: with a widest of 24 it starts at rect.x + 34.
    dc.DrawText(text, rect.x + m_widestBmpWidth + 10, rect.y + (rect.height - extent.y) / 2);
}

void wxBitmapComboBoxEx::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    wxOwnerDrawnComboBox::OnDrawBackground(dc, rect, item, flags);
}
