// The dialog "Custom values settings" of one custom-value gauge: the stored record it shows (id, title,
// gauge text) and its own display settings (text size and colour, title size and place). Sizes and places
// apply to the gauge at once; the record and the colour when the user saves.
#pragma once

#include "common/wxVariantHash.h"
#include "widgets/multi/CustomValueSettingsSQL.h"

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

class wxBitmapButton;
class wxColourPickerCtrl;
class wxComboBox;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticBitmap;
template <class T> class AutoCompletition;

class CustomValueGaugeSettings : public wxDialog
{
public:
    CustomValueGaugeSettings(wxWindow* parent, CustomValueDescr& descr, wxVariantHash* settings,
                             const wxArrayString& symbols, const wxColour& themeTextColour);

    enum
    {
        ID_TEXT_SIZE = 9000,
        ID_TITLE_SIZE = 9001,
        ID_TITLE_X = 9002,
        ID_TITLE_Y = 9003
    };

    /// Asks the user (a yes/no question, true for yes) or tells an error (the answer is ignored); message
    /// boxes unless replaced (tests).
    static std::function<bool(const wxString& text, bool question)> s_prompt;
    /// The help page that F1 and the help icon open.
    static const char* const HelpTopic;

    /// Writes the controls into the gauge's settings and record and stores the record; false (shown to
    /// the user, the dialog stays open) when the store refused it.
    bool UpdateSettings();

    wxComboBox* GetIdBox() const { return m_idCombo; }
    wxTextCtrl* GetTitleEditor() const { return m_titleText; }
    wxTextCtrl* GetGaugeTextEditor() const { return m_gaugeTextCtrl; }
    wxSlider* GetTextSizeSlider() const { return m_textSizeSlider; }
    wxSlider* GetTitleSizeSlider() const { return m_titleSizeSlider; }
    wxSpinCtrl* GetTitleXSpin() const { return m_titleXSpin; }
    wxSpinCtrl* GetTitleYSpin() const { return m_titleYSpin; }
    wxColourPickerCtrl* GetColourPicker() const { return m_colourPicker; }
    wxBitmapButton* GetDeleteButton() const { return m_deleteButton; }
    wxStaticBitmap* GetHelpIcon() const { return m_helpIcon; }
    AutoCompletition<wxTextCtrl>* GetCompletion() const { return m_autoCompletion; }
    /// "Save", "Save && close", "Cancel", "Theme default".
    const std::vector<int>& GetButtonIds() const { return m_buttonIds; }

    void OnSlider(wxScrollEvent& event);
    void OnSpinBox(wxSpinEvent& event);
    void OnTitleSelected(wxCommandEvent& event);
    void OnDeleteDescr(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnHelp(wxMouseEvent& event);

private:
    void buildGUI();
    void SendApplied();
    /// Ends the dialog with the code (also one shown without a modal loop).
    void Finish(int code);
    bool Ask(const wxString& text, bool question);

    CustomValueDescr& m_descr;
    wxVariantHash* m_settings;
    wxColour m_themeTextColour;
    wxComboBox* m_idCombo = nullptr;
    wxTextCtrl* m_titleText = nullptr;
    wxTextCtrl* m_gaugeTextCtrl = nullptr;
    wxSlider* m_textSizeSlider = nullptr;
    AutoCompletition<wxTextCtrl>* m_autoCompletion = nullptr;
    wxSlider* m_titleSizeSlider = nullptr;
    wxSpinCtrl* m_titleXSpin = nullptr;
    wxSpinCtrl* m_titleYSpin = nullptr;
    wxColourPickerCtrl* m_colourPicker = nullptr;
    wxBitmapButton* m_deleteButton = nullptr;
    wxStaticBitmap* m_helpIcon = nullptr;
    std::vector<int> m_buttonIds;
    wxArrayString m_symbols;
    bool m_guiReady = false;
};
