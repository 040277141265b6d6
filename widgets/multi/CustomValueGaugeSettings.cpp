/*
 * Builds and runs the dialog that edits a custom-value record and the look of the gauge showing
 * it. Sliders and spin boxes write straight into the caller's settings map and post an event, so
 * the parent can follow at once. Id, title, text and colour wait for one of the save buttons,
 * which first store the record and then update the map. Every way out goes through Finish(), whose
 * code tells the caller whether to keep the settings.
 */
#include "widgets/multi/CustomValueGaugeSettings.h"

#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/ui/HelpUtil.h"
#include "widgets/multi/AutoCompletition.h"
#include "widgets/multi/MultiGaugeShared.h"

#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// While this is empty, Ask() shows real message boxes.
std::function<bool(const wxString&, bool)> CustomValueGaugeSettings::s_prompt;
const char* const CustomValueGaugeSettings::HelpTopic = "Custom value gauge";

namespace {
// Follows the same rule as the gauge: absent or null gives the fallback, fractions are cut off.
// The map pointer must not be null.
long settingOf(const wxVariantHash* settings, const wxString& key, long fallback)
{
    const auto it = settings->find(key);
    return it == settings->end() || it->second.IsNull() ? fallback
                                                        : static_cast<long>(multigauge::AsDouble(it->second));
}

// Anything but a wxColour variant, a colour kept as text included, gives the fallback.
wxColour colourOf(const wxVariantHash* settings, const wxColour& fallback)
{
    const auto it = settings->find("textcolor");
    if (it == settings->end() || it->second.GetType() != "wxColour")
        return fallback;
    wxColour colour;
    colour << it->second;
    return colour;
}
} // namespace

// The settings pointer is kept and written to while the dialog is open, so the map must outlive
// it.
CustomValueGaugeSettings::CustomValueGaugeSettings(wxWindow* parent, CustomValueDescr& descr,
                                                   wxVariantHash* settings, const wxArrayString& symbols,
                                                   const wxColour& themeTextColour)
    : wxDialog(parent, wxID_ANY, "Custom values settings"), m_descr(descr), m_settings(settings),
      m_themeTextColour(themeTextColour), m_symbols(symbols)
{
    buildGUI();
}

// Returns true only for a question answered with yes; an error message always gives false unless
// the hook decides. "No" is the preselected button, so a quick Enter deletes nothing.
bool CustomValueGaugeSettings::Ask(const wxString& text, bool question)
{
    if (s_prompt)
        return s_prompt(text, question);
    if (question)
        return wxMessageBox(text, wxMessageBoxCaptionStr, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) ==
               wxYES;
    wxMessageBox(text, "Error", wxOK | wxICON_ERROR, this);
    return false;
}

// Creates the controls from the current record and settings, then binds the handlers, which rely
// on those controls.
void CustomValueGaugeSettings::buildGUI()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // Fills the left cell of a grid row. Exactly one item has to be added after it for the right
    // cell, or all later rows shift by a column.
    const auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    };

    label("Unique id");
    auto* idRow = new wxBoxSizer(wxHORIZONTAL);
    m_idCombo = new wxComboBox(this, wxID_ANY, m_descr.m_id, wxDefaultPosition, wxDefaultSize,
                               CustomValueSettingsSQL::getAllIds(), wxCB_DROPDOWN | wxCB_SORT);
    idRow->Add(m_idCombo, 1, wxEXPAND);
    wxBitmap minus(DirHelper::GetPath(DH_ICONS, true) + "red_minus.png", wxBITMAP_TYPE_PNG);
    // A missing picture is replaced by an empty one of 16 x 16, so the button still gets a size.
    if (!minus.IsOk())
        minus = wxBitmap(16, 16);
    m_deleteButton = new wxBitmapButton(this, wxID_ANY, minus);
    m_deleteButton->SetToolTip("Delete this ID");
    idRow->Add(m_deleteButton, 0, wxLEFT, 5);
    grid->Add(idRow, 1, wxALL | wxEXPAND, 3);

    label("Gauge title");
    m_titleText = new wxTextCtrl(this, wxID_ANY, m_descr.m_title);
    grid->Add(m_titleText, 1, wxALL | wxEXPAND, 3);

    auto* textLabelRow = new wxBoxSizer(wxHORIZONTAL);
    textLabelRow->Add(new wxStaticText(this, wxID_ANY, "Text to display"), 0, wxALIGN_CENTER_VERTICAL);
    const wxBitmap helpFull(DirHelper::GetPath(DH_ICONS, true) + "icon_help32.png", wxBITMAP_TYPE_PNG);
    const wxBitmap helpPicture =
        helpFull.IsOk() ? wxBitmap(helpFull.ConvertToImage().Rescale(16, 16, wxIMAGE_QUALITY_HIGH))
                        : wxBitmap(16, 16);
    m_helpIcon = new wxStaticBitmap(this, wxID_ANY, helpPicture);
    m_helpIcon->SetToolTip("Click on the icon to show help page");
    textLabelRow->Add(m_helpIcon, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 3);
    grid->Add(textLabelRow, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    m_gaugeTextCtrl = new wxTextCtrl(this, wxID_ANY, m_descr.m_gaugeText, wxDefaultPosition, wxSize(280, 54),
                                     wxTE_MULTILINE);
    grid->Add(m_gaugeTextCtrl, 1, wxALL | wxEXPAND, 3);
    // Completion in the text field offers the symbol names handed to the constructor.
    m_autoCompletion = new AutoCompletition<wxTextCtrl>(m_gaugeTextCtrl, wxDefaultSize, nullptr);
    m_autoCompletion->SetSymbols(m_symbols);

    label("Text size");
    // Starts at 8 or more to fit the slider's range of 8 to 72; 8 is also the least size the gauge
    // accepts when it loads its settings.
    m_textSizeSlider = new wxSlider(this, ID_TEXT_SIZE, std::max(8L, settingOf(m_settings, "fontsize", 8)), 8,
                                    72, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL | wxSL_VALUE_LABEL);
    grid->Add(m_textSizeSlider, 1, wxALL | wxEXPAND, 3);

    label("Text color");
    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    m_colourPicker = new wxColourPickerCtrl(this, wxID_ANY, colourOf(m_settings, m_themeTextColour),
                                            wxDefaultPosition, wxDefaultSize, wxCLRP_SHOW_LABEL);
    colourRow->Add(m_colourPicker, 0, wxEXPAND);
    auto* themeDefault = new wxButton(this, wxID_ANY, "Theme default");
    colourRow->Add(themeDefault, 0, wxLEFT, 3);
    grid->Add(colourRow, 0, wxALL, 3);

    label("Title size");
    m_titleSizeSlider =
        new wxSlider(this, ID_TITLE_SIZE, std::max(8L, settingOf(m_settings, "titlesize", 8)), 8, 72,
                     wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL | wxSL_VALUE_LABEL);
    grid->Add(m_titleSizeSlider, 1, wxALL | wxEXPAND, 3);

    label("Title horizontal position");
    m_titleXSpin = new wxSpinCtrl(this, ID_TITLE_X);
    // The range must be set before the value: a spin control starts with 0 to 100, which would cut
    // a stored position of 500 to 100.
    m_titleXSpin->SetRange(1, 3840);
    m_titleXSpin->SetValue(static_cast<int>(settingOf(m_settings, "titlexpos", 8)));
    grid->Add(m_titleXSpin, 0, wxALL, 3);

    label("Title vertical position");
    m_titleYSpin = new wxSpinCtrl(this, ID_TITLE_Y);
    m_titleYSpin->SetRange(1, 3840);
    m_titleYSpin->SetValue(static_cast<int>(settingOf(m_settings, "titleypos", 8)));
    grid->Add(m_titleYSpin, 0, wxALL, 3);

    top->Add(grid, 0, wxALL | wxEXPAND, 3);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // OnButton() tells the buttons apart by their place in m_buttonIds, so this order matters: 0
    // saves, 1 saves and closes, 2 cancels. The doubled ampersand shows as a single one.
    for (const char* text : {"Save", "Save && close", "Cancel"})
    {
        auto* button = new wxButton(this, wxNewId(), text);
        m_buttonIds.push_back(button->GetId());
        buttons->Add(button, 0, wxALL, 3);
    }
    // Added last to get place 3, although the button was created earlier.
    m_buttonIds.push_back(themeDefault->GetId());
    top->Add(buttons, 0, wxALL | wxEXPAND, 3);
    SetSizerAndFit(top);

    Bind(wxEVT_CLOSE_WINDOW, &CustomValueGaugeSettings::OnClose, this);
    // Binding the tracking kinds as well as the release lets the gauge follow the thumb during a
    // drag.
    for (const wxEventTypeTag<wxScrollEvent>& kind :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE,
          wxEVT_SCROLL_CHANGED})
        for (int id : {int(ID_TEXT_SIZE), int(ID_TITLE_SIZE)})
            Bind(kind, &CustomValueGaugeSettings::OnSlider, this, id);
    Bind(wxEVT_SPINCTRL, &CustomValueGaugeSettings::OnSpinBox, this, ID_TITLE_X);
    Bind(wxEVT_SPINCTRL, &CustomValueGaugeSettings::OnSpinBox, this, ID_TITLE_Y);
    m_idCombo->Bind(wxEVT_COMBOBOX, &CustomValueGaugeSettings::OnTitleSelected, this);
    // Bound to the button itself and not skipped there, so the click doesn't travel on to the
    // dialog's general button handler below.
    m_deleteButton->Bind(wxEVT_BUTTON, &CustomValueGaugeSettings::OnDeleteDescr, this);
    Bind(wxEVT_BUTTON, &CustomValueGaugeSettings::OnButton, this);
    Bind(wxEVT_MENU, &CustomValueGaugeSettings::OnMenu, this, wxID_HELP);
    m_helpIcon->Bind(wxEVT_LEFT_DOWN, &CustomValueGaugeSettings::OnHelp, this);
    // From here on OnSpinBox() takes events; earlier ones could only stem from setting up the
    // controls.
    m_guiReady = true;
    // F1 arrives as a menu event with wxID_HELP, which is bound to OnMenu() above.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));
}

void CustomValueGaugeSettings::OnMenu(wxCommandEvent&)
{
    HelpUtil::showHelp(HelpTopic);
}

void CustomValueGaugeSettings::OnHelp(wxMouseEvent&)
{
    HelpUtil::showHelp(HelpTopic);
}

// The event is queued as a copy, so the local object may go out of scope, and the parent handles
// it after the current handler has returned. Without a parent there is no one to tell.
void CustomValueGaugeSettings::SendApplied()
{
    if (!GetParent())
        return;
    GeneralEvent applied(0);
    applied.SetString("SETTINGS_APPLIED");
    GetParent()->GetEventHandler()->AddPendingEvent(applied);
}

// Changes the one setting that belongs to the slider and leaves the stored record alone.
void CustomValueGaugeSettings::OnSlider(wxScrollEvent& event)
{
    if (event.GetId() == ID_TEXT_SIZE)
        (*m_settings)["fontsize"] = static_cast<long>(m_textSizeSlider->GetValue());
    else if (event.GetId() == ID_TITLE_SIZE)
        (*m_settings)["titlesize"] = static_cast<long>(m_titleSizeSlider->GetValue());
    else
        return;
    SendApplied();
}

void CustomValueGaugeSettings::OnSpinBox(wxSpinEvent& event)
{
    if (!m_guiReady)
        return;
    if (event.GetId() == ID_TITLE_X)
        (*m_settings)["titlexpos"] = static_cast<long>(m_titleXSpin->GetValue());
    else if (event.GetId() == ID_TITLE_Y)
        (*m_settings)["titleypos"] = static_cast<long>(m_titleYSpin->GetValue());
    else
        return;
    SendApplied();
}

// Shows the stored record of the chosen id for editing. ChangeValue() sends no text event, and
// m_descr stays as it is until a save.
void CustomValueGaugeSettings::OnTitleSelected(wxCommandEvent&)
{
    const CustomValueDescr record = CustomValueSettingsSQL::findDescriptorById(m_idCombo->GetValue());
    m_titleText->ChangeValue(record.m_title);
    m_gaugeTextCtrl->ChangeValue(record.m_gaugeText);
}

void CustomValueGaugeSettings::OnDeleteDescr(wxCommandEvent&)
{
    if (!Ask("Do you really want to delete this id?", true))
        return;
    const wxString id = m_idCombo->GetValue();
    // The store comes first: if it refuses, the fields and the list stay untouched.
    if (!CustomValueSettingsSQL::removeDescriptor(id))
        return;
    // The gauge forgets its record only when that record is the one deleted.
    if (id == m_descr.m_id)
        m_descr = CustomValueDescr(wxString(), wxString(), wxString());
    // The search respects case, so deleting "Oil" doesn't take "oil" off the list.
    const int listed = m_idCombo->FindString(id, true);
    if (listed != wxNOT_FOUND)
        m_idCombo->Delete(listed);
    m_idCombo->ChangeValue(wxString());
    m_titleText->ChangeValue(wxString());
    m_gaugeTextCtrl->ChangeValue(wxString());
}

// Stores the record before touching anything else, so a failure leaves map and record as they were
// and returns false. The caller has to make sure that the id is not empty.
bool CustomValueGaugeSettings::UpdateSettings()
{
    const wxString id = m_idCombo->GetValue();
    const wxString title = m_titleText->GetValue();
    const wxString text = m_gaugeTextCtrl->GetValue();
    if (!CustomValueSettingsSQL::saveDescriptor(id, title, text))
    {
        Ask("The settings could not be stored in " + CustomValueSettingsSQL::m_dbName +
                ".\nThe gauge keeps what it showed.",
            false);
        return false;
    }
    (*m_settings)["fontsize"] = static_cast<long>(m_textSizeSlider->GetValue());
    (*m_settings)["titlesize"] = static_cast<long>(m_titleSizeSlider->GetValue());
    (*m_settings)["titlexpos"] = static_cast<long>(m_titleXSpin->GetValue());
    (*m_settings)["titleypos"] = static_cast<long>(m_titleYSpin->GetValue());
    // Written as a wxColour variant, since colourOf() would ignore a text and show the theme
    // colour.
    wxVariant colour;
    colour << m_colourPicker->GetColour();
    (*m_settings)["textcolor"] = colour;
    (*m_settings)["db_id"] = id;
    m_descr = CustomValueDescr(id, title, text);
    // Saving under a new id adds it to the list once; saving under a listed one leaves the list
    // alone.
    if (m_idCombo->FindString(id, true) == wxNOT_FOUND)
        m_idCombo->Append(id);
    m_idCombo->ChangeValue(id);
    return true;
}

// Maps the event's id to its place in m_buttonIds and acts on that number. Both save buttons share
// the path at the end and differ only in closing.
void CustomValueGaugeSettings::OnButton(wxCommandEvent& event)
{
    const auto at = std::find(m_buttonIds.begin(), m_buttonIds.end(), event.GetId());
    if (at == m_buttonIds.end())
    {
        // A button not in the list is left to the default handling.
        event.Skip();
        return;
    }
    const size_t button = static_cast<size_t>(at - m_buttonIds.begin());
    // Comes before the check for an empty id, so the dialog can be left without one.
    if (button == 2)
    {
        Finish(wxID_CANCEL);
        return;
    }
    if (button == 3)
    {
        // Only the picker changes here; the setting follows with the next save.
        m_colourPicker->SetColour(m_themeTextColour);
        return;
    }
    if (m_idCombo->GetValue().empty())
    {
        Ask("The unique id can not be empty", false);
        return;
    }
    if (!UpdateSettings())
        return;
    // Posted before closing; "Save" ends here and keeps the dialog open for further edits.
    SendApplied();
    if (button == 1)
        Finish(wxID_OK);
}

// Closing the window counts as cancelling. The dialog is not destroyed here, as its creator still
// owns it and reads the result.
void CustomValueGaugeSettings::OnClose(wxCloseEvent&)
{
    Finish(wxID_CANCEL);
}

void CustomValueGaugeSettings::Finish(int code)
{
    // EndModal() may be called only while the modal loop runs. A dialog shown without one gets its
    // return code set directly and is hidden.
    if (IsModal())
        EndModal(code);
    else
    {
        SetReturnCode(code);
        Hide();
    }
}
