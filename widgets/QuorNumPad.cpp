/*
 * Builds a keypad dialog around one text field, whose text is the only place the number is kept.
 * Each key is made by addKey, which files it under its window id; OnButton looks the pressed id up
 * and takes the button's label as the command. Numbers are written and parsed with a decimal point
 * whatever the user's locale is, so both directions agree with the point key.
 */
#include "widgets/QuorNumPad.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>

QuorNumPad::QuorNumPad(wxWindow* parent, long options, int id, const wxString& title, wxPoint position,
                       wxSize size, long style)
    : wxDialog(parent, id, title, position, size, style), m_options(options)
{
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    if (m_options & SHOW_CAPTION)
    {
        m_caption = new wxStaticText(this, wxID_ANY, "NumPad", wxDefaultPosition, wxDefaultSize, 0);
        m_mainSizer->Add(m_caption, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 5);
    }
    auto* valueRow = new wxBoxSizer(wxHORIZONTAL);
    if (m_options & SHOW_VALUE_LABEL)
    {
        m_valueLabel = new wxStaticText(this, wxID_ANY, "Value:");
        valueRow->Add(m_valueLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    }
    m_value = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(40, 18), 0);
    valueRow->Add(m_value, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    valueRow->SetItemMinSize(m_value, 50, 18);
    m_mainSizer->Add(valueRow, 0, wxEXPAND, 0);

    static const char* const rows[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    for (const auto& row : rows)
    {
        auto* keys = new wxBoxSizer(wxHORIZONTAL);
        for (int i = 0; i < 3; ++i)
            keys->Add(addKey(row[i], wxSize(70, 60), true), 1, 0, 0);
        m_mainSizer->Add(keys, 1, wxALIGN_CENTER, 0);
    }
    auto* last = new wxBoxSizer(wxHORIZONTAL);
    last->Add(addKey("0", wxSize(70, 60), true), 0, wxALIGN_CENTER, 0);
    auto* edits = new wxFlexGridSizer(2, 0, 0);
    for (const char* label : {".", "<-", "Clr", "+/-"})
        edits->Add(addKey(label, wxSize(70, 30), false), 0, wxALIGN_CENTER, 0);
    last->Add(edits, 1, wxEXPAND, 0);
    m_mainSizer->Add(last, 1, wxALIGN_CENTER, 0);

    m_mainSizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0,
                     wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 5);
    SetSizer(m_mainSizer);
    m_mainSizer->Fit(this);
    m_mainSizer->SetSizeHints(this);
}

wxButton* QuorNumPad::addKey(const wxString& label, wxSize size, bool large)
{
    const int id = wxNewId();
    auto* button = new wxButton(this, id, label, wxDefaultPosition, size);
    if (large)
    {
        wxFont font = button->GetFont();
        font.SetPointSize(30);
        button->SetFont(font);
    }
    // OnButton and FindKey see only the keys stored here; the OK and Cancel buttons are not among
    // them.
    m_buttons[id] = button;
    Connect(id, wxEVT_BUTTON, wxCommandEventHandler(QuorNumPad::OnButton));
    return button;
}

wxButton* QuorNumPad::FindKey(const wxString& label) const
{
    for (const auto& entry : m_buttons)
        if (entry.second->GetLabel() == label)
            return entry.second;
    return nullptr;
}

wxString QuorNumPad::GetValueAsString() const
{
    return m_value->GetValue();
}

namespace {
/// Switches this thread to the C number format for its lifetime: the keypad only ever types a point.
class CNumbers
{
public:
    // If newlocale fails, m_c is null and the thread keeps its current locale; the destructor then
    // has nothing to undo.
    CNumbers() : m_c(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0)))
    {
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~CNumbers()
    {
        if (m_c)
        {
            // The earlier locale goes back first, because a locale object must not be freed while
            // the thread still uses it.
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t m_c;
    locale_t m_previous = static_cast<locale_t>(0);
};
} // namespace

double QuorNumPad::GetValueAsDouble() const
{
    // The leading number: an optional sign, digits with at most one point, an optional exponent.
    const wxString text = m_value->GetValue();
    // end grows to the length of the longest usable number, so "12.5abc" stops at 4 and yields
    // 12.5, and a second point ends the scan.
    size_t end = 0;
    if (end < text.length() && (text[end] == '-' || text[end] == '+'))
        ++end;
    bool digits = false;
    bool point = false;
    for (; end < text.length(); ++end)
    {
        if (wxIsdigit(text[end]))
            digits = true;
        else if (text[end] == '.' && !point)
            point = true;
        else
            break;
    }
    // A sign or a point alone is no number: "-." has no digit and gives 0.
    if (!digits)
        return 0.0;
    if (end < text.length() && (text[end] == 'e' || text[end] == 'E'))
    {
        // The exponent counts only if a digit follows it: "3e+2" gives 300, while "3e+" keeps end
        // at 1 and gives 3.
        size_t exponent = end + 1;
        if (exponent < text.length() && (text[exponent] == '-' || text[exponent] == '+'))
            ++exponent;
        if (exponent < text.length() && wxIsdigit(text[exponent]))
        {
            end = exponent;
            while (end < text.length() && wxIsdigit(text[end]))
                ++end;
        }
    }
    double value = 0.0;
    // ToCDouble succeeds only when the whole string is a number, hence the cut at end.
    return text.Left(end).ToCDouble(&value) ? value : 0.0;
}

void QuorNumPad::SetValue(double value, const wxString& format)
{
    wxString text;
    {
        // The C format covers just this block and is gone before the field is changed. With
        // "%.2f", 1.5 becomes "1.50" even where the locale writes a comma.
        CNumbers c;
        text = wxString::Format(format, value);
    }
    SetValue(text);
}

void QuorNumPad::SetValue(const wxString& text)
{
    m_value->SetValue(text);
    // With all text selected, typing on the keyboard replaces the number; a keypad digit is still
    // appended, since OnButton edits the whole string.
    m_value->SelectAll();
}

void QuorNumPad::SetTitle(const wxString& title)
{
    // Without SHOW_CAPTION there is no label and the call does nothing.
    if (m_caption)
        m_caption->SetLabel(title);
}

void QuorNumPad::SetValueCaption(const wxString& caption)
{
    if (m_valueLabel)
        m_valueLabel->SetLabel(caption);
}

void QuorNumPad::OnButton(wxCommandEvent& event)
{
    auto found = m_buttons.find(event.GetId());
    if (found == m_buttons.end())
        return;
    const wxString key = found->second->GetLabel();
    wxString value = m_value->GetValue();
    // The label decides the edit, so relabelling a button changes what it does; a label without a
    // branch of its own is appended as text.
    if (key == "<-")
    {
        if (!value.empty())
            value.RemoveLast();
    }
    else if (key == "Clr")
        value.clear();
    else if (key == ".")
    {
        // A second point is ignored.
        if (value.Find('.') == wxNOT_FOUND)
            value += ".";
    }
    else if (key == "+/-")
        value = value.StartsWith("-") ? value.Mid(1) : "-" + value;
    else
        value += key;
    m_value->SetValue(value);
}
