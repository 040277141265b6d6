// The colour dialog of the trigger-log graph, "Triggerlog Graph - Color settings": the background, scope
// and text colours, and per event kind of the display order its colour and vertical offset. "Save &&
// close" and "Apply && close" write the shown values into TriggerLogSettingsHelper; "Default values"
// resets the store at once. The modal result is the id of the closing button.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <vector>

class wxScrolledWindow;
class wxSpinCtrl;
class wxTextCtrl;

extern const int idTLogGBGColor;
extern const int idTLogScColor;
extern const int idTLogTColor;
extern const int idTLogColSave;
extern const int idTLogColApply;
extern const int idTLogColCancel;
extern const int idTlogColDefault;

class TriggerLogGraphSettings : public wxDialog
{
public:
    static constexpr const char* TITLE = "Triggerlog Graph - Color settings";

    explicit TriggerLogGraphSettings(wxWindow* parent);

    /// Writes the shown colours and offsets into the store.
    void UpdateSettings() const;
    void OnButton(wxCommandEvent& event);

    /// What a "Change" button picks; tests replace the colour picker.
    static std::function<bool(wxWindow* parent, wxColour& colour)>& colourPicker();

    wxTextCtrl* m_bgSwatch = nullptr;
    wxTextCtrl* m_scopeSwatch = nullptr;
    wxTextCtrl* m_textSwatch = nullptr;
    std::vector<wxTextCtrl*> m_kindSwatches;
    std::vector<wxSpinCtrl*> m_offsets;
    std::vector<int> m_changeIds;
    wxScrolledWindow* m_panel = nullptr;

private:
    wxTextCtrl* swatch(const wxColour& colour);
    void resetShown();
};
