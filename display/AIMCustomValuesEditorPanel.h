// The editor of one custom AIM channel of the Zelta display (top or bottom display): channel ID,
// multiplicator, add, dot position, with the store's predefined channels to choose from. The settings
// panel fills it, reads it back and hears its changes through its observers.
#pragma once

#include "common/Containers.h"
#include "common/Observable.h"
#include "display/AIMDisplaySettingsStore.h"

#include <wx/panel.h>

#include <vector>

class wxComboBox;
class wxTextCtrl;

class AIMCustomValuesEditorPanel : public wxPanel, public Observable
{
public:
    enum
    {
        ID_CHANNEL_ID = 29890,
        ID_MULTIPLICATOR = 29891,
        ID_ADD = 29892,
        ID_DOT = 29893,
        ID_CONVERSION = 29894,
        ID_CHANNEL_NAME = 29895,
        ID_PREDEFINED = 29896
    };

    /// `bottom` 0 edits a channel of the top display, 1 of the bottom display. The store's lists are
    /// copied; an empty store leaves only the blank entries.
    AIMCustomValuesEditorPanel(wxWindow* parent, int bottom, const AIMDisplaySettingsStore& store);

    /// The three fields as they stand and the dot list's code.
    CustomSettings getCustomSettings() const;
    /// Shows a setting without raising text-change events.
    void setCustomSettings(CustomSettings& settings);
    /// The name of the channel whose ID equals the ID field's number, or " ".
    wxString checkChannelID() const;
    /// The code of a dot list position: the position, except that the top display's third entry is 3.
    int dotCode(int position) const;
    /// A text's leading number (0 when none), the rest ignored.
    static long leadingInteger(const wxString& text, bool* found = nullptr);
    static double leadingReal(const wxString& text);
    template <typename T>
    static void minmaxcheck(T& value, T min, T max, wxTextCtrl* field, const wxString& format);

    const CustomSettings& workingCopy() const { return m_settings; }

    wxTextCtrl* m_channelIdText = nullptr;
    wxTextCtrl* m_multiplicatorText = nullptr;
    wxTextCtrl* m_addText = nullptr;
    wxComboBox* m_dotCombo = nullptr;
    wxTextCtrl* m_conversionText = nullptr;
    wxComboBox* m_channelNameCombo = nullptr;
    wxComboBox* m_predefinedCombo = nullptr;

private:
    void getDBSettings(const AIMDisplaySettingsStore& store);
    void notifyDisplay();
    void onComboboxChanged(wxCommandEvent& event);
    void onTextCtrlChanged(wxCommandEvent& event);
    void onKillFocus(wxFocusEvent& event);

    int m_isBottom;
    CustomSettings m_settings;
    wxArrayString m_dotTitles;
    wxArrayString m_channelNames;
    StringHash m_channelIdByName;
    std::vector<CustomSettings> m_predefined;
};
