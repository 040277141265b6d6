// A dialog with large buttons for entering a number by mouse clicks.
#pragma once

#include <wx/dialog.h>
#include <wx/hashmap.h>

class wxBoxSizer;
class wxButton;
class wxStaticText;
class wxTextCtrl;

WX_DECLARE_HASH_MAP(int, wxButton*, wxIntegerHash, wxIntegerEqual, NumButtonHash);

class QuorNumPad : public wxDialog
{
public:
    enum
    {
        /// Shows a caption above the value.
        SHOW_CAPTION = 1,
        /// Shows "Value:" before the value field.
        SHOW_VALUE_LABEL = 2
    };

    QuorNumPad(wxWindow* parent, long options, int id, const wxString& title, wxPoint position, wxSize size,
               long style);
    ~QuorNumPad() override = default;

    wxString GetValueAsString() const;
    /// The leading number of the text (read locale-independently); 0 when it starts with none.
    double GetValueAsDouble() const;
    /// The number formatted with a printf-style `format`, fully selected.
    void SetValue(double value, const wxString& format);
    void SetValue(const wxString& text);
    /// Sets the caption (with SHOW_CAPTION); never the window title.
    void SetTitle(const wxString& title) override;
    void SetValueCaption(const wxString& caption);

    void OnButton(wxCommandEvent& event);
    /// The keypad button with this label, or null.
    wxButton* FindKey(const wxString& label) const;

private:
    wxButton* addKey(const wxString& label, wxSize size, bool large);

    wxStaticText* m_caption = nullptr;
    wxStaticText* m_valueLabel = nullptr;
    wxTextCtrl* m_value;
    wxBoxSizer* m_mainSizer;
    NumButtonHash m_buttons;
    long m_options;
};
