/*
 * Edits the channel id, multiplier, offset and dot position for the top or bottom of an AIM
 * display. Lists and presets come from the settings store; choosing a preset fills the fields, and
 * changing a value by hand sets the preset list back to its blank entry. Text handlers limit what
 * is typed and keep it in m_settings, while getCustomSettings reads the controls themselves.
 * Observers are told at once after a list choice or a new conversion text, but for the typed
 * fields only when the focus leaves them. Code that fills fields must choose between SetValue,
 * which runs the text handlers, and ChangeValue, which does not.
 */
#include "display/AIMCustomValuesEditorPanel.h"

#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cmath>
#include <cstdlib>

namespace {

/// A read-only list shows the entry with the text; without such an entry the selection stays.
void selectText(wxComboBox* list, const wxString& text)
{
    // The match is exact, including case. SetSelection raises no event, so handlers can call this
    // without starting onComboboxChanged again.
    const int index = list->FindString(text, true);
    if (index != wxNOT_FOUND)
        list->SetSelection(index);
}

} // namespace

AIMCustomValuesEditorPanel::AIMCustomValuesEditorPanel(wxWindow* parent, int bottom,
                                                       const AIMDisplaySettingsStore& store)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_isBottom(bottom ? 1 : 0)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    // Must come before the controls are created, since the lists below are filled from the names
    // and titles it loads.
    getDBSettings(store);

    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* predefinedRow = new wxBoxSizer(wxHORIZONTAL);
    predefinedRow->Add(new wxStaticText(this, wxID_ANY, "Predefined settings (for AIM Custom)"), 0,
                       wxEXPAND | wxALL, 2);
    m_predefinedCombo = new wxComboBox(this, ID_PREDEFINED, "", wxDefaultPosition, wxDefaultSize,
                                       m_channelNames, wxCB_READONLY | wxCB_DROPDOWN);
    predefinedRow->Add(m_predefinedCombo, 0, wxEXPAND | wxALL, 2);
    box->Add(predefinedRow, 0, wxEXPAND | wxALL, 3);
    auto* advanced = new wxStaticText(this, wxID_ANY, "Advanced settings");
    wxFont bold = advanced->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    advanced->SetFont(bold);
    box->Add(advanced, 0, wxEXPAND | wxALL, 3);
    box->Add(new wxStaticText(this, wxID_ANY,
                              "(Change these values if the predefined\nsettings are not suitable for you)"),
             0, wxEXPAND | wxALL, 3);

    auto* grid = new wxFlexGridSizer(3, 0, 0);
    // Each control makes its own clone of the validator, so this local one may go when the
    // constructor ends.
    const wxTextValidator numeric(wxFILTER_NUMERIC);
    auto label = [&](const wxString& text) {
        auto* l = new wxStaticText(this, wxID_ANY, text);
        grid->Add(l, 0, wxEXPAND | wxALL, 2);
        return l;
    };
    auto field = [&](int id, bool withValidator) {
        auto* f =
            new wxTextCtrl(this, id, "", wxDefaultPosition, wxDefaultSize, 0,
                           withValidator ? static_cast<const wxValidator&>(numeric) : wxDefaultValidator);
        grid->Add(f, 0, wxEXPAND | wxALL, 2);
        return f;
    };
    label("AIM Channel ID");
    m_channelIdText = field(ID_CHANNEL_ID, true);
    m_channelNameCombo = new wxComboBox(this, ID_CHANNEL_NAME, "", wxDefaultPosition, wxDefaultSize,
                                        m_channelNames, wxCB_READONLY | wxCB_DROPDOWN);
    grid->Add(m_channelNameCombo, 0, wxEXPAND | wxALL, 2);
    label("Multiplier");
    m_multiplicatorText = field(ID_MULTIPLICATOR, true);
    label("");
    label("Add");
    m_addText = field(ID_ADD, true);
    label("");
    label("Dot position");
    m_dotCombo = new wxComboBox(this, ID_DOT, m_dotTitles.IsEmpty() ? wxString() : m_dotTitles[0],
                                wxDefaultPosition, wxDefaultSize, m_dotTitles, wxCB_READONLY | wxCB_DROPDOWN);
    grid->Add(m_dotCombo, 0, wxEXPAND | wxALL, 2);
    grid->Add(2, 2, 0, wxEXPAND | wxALL, 2);
    label("Conversion")->Disable();
    m_conversionText = field(ID_CONVERSION, false);
    m_conversionText->Disable();
    grid->Add(2, 2, 0, wxEXPAND | wxALL, 2);
    box->Add(grid, 0, wxEXPAND | wxALL, 3);

    // Bound only after all controls exist, because the handlers read and change several of them.
    for (wxComboBox* list : {m_predefinedCombo, m_channelNameCombo, m_dotCombo})
        list->Bind(wxEVT_COMBOBOX, &AIMCustomValuesEditorPanel::onComboboxChanged, this);
    for (wxTextCtrl* text : {m_channelIdText, m_multiplicatorText, m_addText, m_conversionText})
        text->Bind(wxEVT_TEXT, &AIMCustomValuesEditorPanel::onTextCtrlChanged, this);
    for (wxTextCtrl* text : {m_channelIdText, m_multiplicatorText, m_addText})
        text->Bind(wxEVT_KILL_FOCUS, &AIMCustomValuesEditorPanel::onKillFocus, this);
    SetSizer(box);
    box->Fit(this);
}

void AIMCustomValuesEditorPanel::getDBSettings(const AIMDisplaySettingsStore& store)
{
    m_dotTitles = store.dotTitles(m_isBottom != 0);
    m_channelIdByName.clear();
    m_channelNames.Clear();
    // The blank entry stands for no channel and shifts the list by one: list position k belongs to
    // m_predefined[k - 1]. When two channels share a name, the map keeps the id of the later one.
    m_channelNames.Add(" ");
    m_predefined.clear();
    for (const AIMPredefinedChannel& channel : store.channels())
    {
        m_channelIdByName[channel.name] = channel.settings.channelId;
        m_channelNames.Add(channel.name);
        m_predefined.push_back(channel.settings);
    }
}

// Reads blanks, a sign and digits, and ignores the rest: " -7x" gives -7. Without digits the
// result is 0, and only found tells that apart from a real "0".
long AIMCustomValuesEditorPanel::leadingInteger(const wxString& text, bool* found)
{
    const std::string s = text.ToStdString();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long value = 0;
    bool digits = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    {
        digits = true;
        // Digits stop being added once the value reaches 1000000000000, so it stays far below the
        // limit of long long. It is still large enough to be cut to 2147483647 below, which fits a
        // 32-bit long: "-5000000000" gives -2147483647.
        if (value < 1000000000000LL)
            value = value * 10 + (s[i] - '0');
    }
    if (found)
        *found = digits;
    if (!digits)
        return 0;
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<long>(negative ? -value : value);
}

// Finds the end of the number by hand and gives strtod only that part, because strtod alone would
// also take forms such as "inf" or hexadecimal. "1.5e3x" gives 1500, ".5" gives 0.5, and "0x10"
// gives 0.
double AIMCustomValuesEditorPanel::leadingReal(const wxString& text)
{
    const std::string s = text.ToStdString();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    for (; i < s.size() && isdigit(static_cast<unsigned char>(s[i])); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isdigit(static_cast<unsigned char>(s[i])); ++i)
            ++digits;
    // A sign or a point alone is not a number.
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && isdigit(static_cast<unsigned char>(s[j])))
        {
            while (j < s.size() && isdigit(static_cast<unsigned char>(s[j])))
                ++j;
            // Without exponent digits the end stays before the "e", so "1.5e" is read as 1.5.
            end = j;
        }
    }
    const double value = std::strtod(s.substr(start, end - start).c_str(), nullptr);
    // A number too large for a double, such as "1e999", becomes infinite in strtod and is returned
    // as 0.
    return std::isfinite(value) ? value : 0;
}

// Rewrites the field only when the value was out of range, so half-typed text such as "1." is left
// as it is. SetValue raises wxEVT_TEXT and so runs onTextCtrlChanged again, but with a value at
// the limit, which ends the repetition. With an id of 300 the field becomes "255", the inner call
// accepts it, and the outer call then stores 255. The format must suit T, "%ld" for long and
// "%.1f" for double.
template <typename T>
void AIMCustomValuesEditorPanel::minmaxcheck(T& value, T min, T max, wxTextCtrl* field,
                                             const wxString& format)
{
    if (value < min)
        value = min;
    else if (value > max)
        value = max;
    else
        return;
    if (field)
        field->SetValue(wxString::Format(format, value));
}

// Translates a list position into the stored dot code: for the top the third entry, position 2,
// becomes 3, for the bottom it stays 2. No selection gives -1.
int AIMCustomValuesEditorPanel::dotCode(int position) const
{
    if (position < 0)
        return -1;
    return (!m_isBottom && position == 2) ? 3 : position;
}

// Takes the texts as they stand in the fields. Conversion and dot names are not filled in, so they
// keep the defaults of CustomSettings.
CustomSettings AIMCustomValuesEditorPanel::getCustomSettings() const
{
    CustomSettings settings;
    settings.channelId = m_channelIdText->GetValue();
    settings.a = m_multiplicatorText->GetValue();
    settings.b = m_addText->GetValue();
    settings.dotIndex = dotCode(m_dotCombo->GetSelection());
    return settings;
}

void AIMCustomValuesEditorPanel::setCustomSettings(CustomSettings& settings)
{
    if (settings.channelId == "-")
    {
        selectText(m_channelNameCombo, " ");
        selectText(m_predefinedCombo, " ");
    }
    // ChangeValue raises no wxEVT_TEXT, so loading settings neither limits the texts nor notifies
    // observers.
    m_channelIdText->ChangeValue(settings.channelId);
    m_multiplicatorText->ChangeValue(settings.a);
    m_addText->ChangeValue(settings.b);
    // An empty conversion leaves the former text in place.
    if (!settings.conversion.empty())
        m_conversionText->ChangeValue(settings.conversion);
    if (!settings.dotName.empty())
        selectText(m_dotCombo, settings.dotName);
    else if (settings.dotIndex >= 0 && settings.dotIndex < static_cast<int>(m_dotCombo->GetCount()))
        m_dotCombo->SetSelection(settings.dotIndex);
    // Has to follow the change of the id field, which checkChannelID reads. An id of "-" has no
    // digits and gives the blank entry.
    selectText(m_channelNameCombo, checkChannelID());
    m_settings = settings;
}

wxString AIMCustomValuesEditorPanel::checkChannelID() const
{
    // Compared as numbers: "07" and "7" name one channel.
    bool typed = false;
    const long id = leadingInteger(m_channelIdText->GetValue(), &typed);
    // The blank text returned here is a real list entry, so selectText can find it and clear the
    // former choice.
    if (!typed)
        return " ";
    // Starts behind the blank entry. If several channels have the same id, the first in the list
    // wins.
    for (size_t i = 1; i < m_channelNames.GetCount(); ++i)
    {
        auto found = m_channelIdByName.find(m_channelNames[i]);
        bool listed = false;
        // Checking listed keeps a channel whose id has no number from matching a typed 0, as both
        // would be read as 0.
        if (found != m_channelIdByName.end() && leadingInteger(found->second, &listed) == id && listed)
            return m_channelNames[i];
    }
    return " ";
}

void AIMCustomValuesEditorPanel::notifyDisplay()
{
    notifyObservers(wxString(m_isBottom ? "bottom" : "top"));
}

void AIMCustomValuesEditorPanel::onComboboxChanged(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ID_DOT)
    {
        const int position = m_dotCombo->GetSelection();
        // The list position must not be stored as it is, since the code for the top differs from
        // it.
        m_settings.dotIndex = dotCode(position);
        m_settings.dotName = position >= 0 ? m_dotCombo->GetString(position) : wxString();
        notifyDisplay();
        selectText(m_predefinedCombo, " ");
    }
    else if (id == ID_CHANNEL_NAME)
    {
        const wxString name = m_channelNameCombo->GetValue();
        // Choosing the blank entry changes nothing; the typed id is kept.
        if (name == " ")
            return;
        m_settings.channelId = m_channelIdByName[name];
        // SetValue runs the text handler, which limits the id and writes it back to m_settings in
        // plain form: "07" becomes "7" there.
        m_channelIdText->SetValue(m_settings.channelId);
        notifyDisplay();
        selectText(m_predefinedCombo, " ");
    }
    else if (id == ID_PREDEFINED)
    {
        const int k = m_predefinedCombo->GetSelection();
        // Covers no selection (-1), the blank entry (0) and a position beyond the loaded presets.
        if (k <= 0 || static_cast<size_t>(k) > m_predefined.size())
            return;
        m_settings = m_predefined[static_cast<size_t>(k - 1)];
        // The SetValue calls below run onTextCtrlChanged, which writes into m_settings while they
        // are under way. Reading from a copy keeps the chosen values apart from that.
        const CustomSettings chosen = m_settings;
        m_channelIdText->SetValue(chosen.channelId);
        m_multiplicatorText->SetValue(chosen.a);
        m_addText->SetValue(chosen.b);
        // Although the field is disabled, SetValue raises wxEVT_TEXT, so observers hear of the new
        // conversion through the text handler.
        m_conversionText->SetValue(chosen.conversion);
        const wxString dot = m_isBottom ? chosen.dotBottom : chosen.dotTop;
        selectText(m_dotCombo, dot);
        selectText(m_channelNameCombo, m_predefinedCombo->GetString(k));
        // Comes last, so that observers who read the controls find all the chosen values there.
        notifyDisplay();
    }
}

void AIMCustomValuesEditorPanel::onTextCtrlChanged(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ID_CHANNEL_ID)
    {
        // An empty field is read as 0, which is within the range, so the field stays empty while
        // m_settings gets "0". The two fields below work in the same way with their own ranges.
        long value = leadingInteger(m_channelIdText->GetValue());
        minmaxcheck<long>(value, 0, 255, m_channelIdText, "%ld");
        m_settings.channelId = wxString::Format("%ld", value);
    }
    else if (id == ID_MULTIPLICATOR)
    {
        double value = leadingReal(m_multiplicatorText->GetValue());
        minmaxcheck<double>(value, 0.0, 2.0, m_multiplicatorText, "%.1f");
        m_settings.a = wxString::Format("%.1f", value);
    }
    else if (id == ID_ADD)
    {
        double value = leadingReal(m_addText->GetValue());
        minmaxcheck<double>(value, -8192.0, 57343.0, m_addText, "%.1f");
        m_settings.b = wxString::Format("%.1f", value);
    }
    else if (id == ID_CONVERSION)
    {
        m_settings.conversion = m_conversionText->GetValue();
        // Reported at once, because the user cannot enter this disabled field and so it never
        // loses the focus.
        notifyObservers(0, m_isBottom);
    }
}

void AIMCustomValuesEditorPanel::onKillFocus(wxFocusEvent& event)
{
    // The text control needs the focus event for its own work, so it is passed on in every case.
    event.Skip();
    wxTextCtrl* field = nullptr;
    if (event.GetId() == ID_CHANNEL_ID)
    {
        field = m_channelIdText;
        selectText(m_predefinedCombo, " ");
        // The name list follows the typed id: an id that belongs to no listed channel selects the
        // blank entry.
        selectText(m_channelNameCombo, checkChannelID());
    }
    else if (event.GetId() == ID_MULTIPLICATOR || event.GetId() == ID_ADD)
    {
        field = event.GetId() == ID_ADD ? m_addText : m_multiplicatorText;
        selectText(m_predefinedCombo, " ");
    }
    if (field)
        notifyObservers(m_isBottom, static_cast<void*>(field));
}
