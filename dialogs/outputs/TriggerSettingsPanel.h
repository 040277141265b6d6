// The trigger settings editor: the cylinder count, the kind of trigger wheel and its teeth, the first
// trigger tooth, TDC after the trigger, the special trigger type with its Audi divider and the secondary
// trigger mode, beside the drawn wheel, with the derived values and a recommended reference tooth table.
// It reads the configuration's edited copy and reports edits to its host ("CONTROL_CHG") and the table
// to apply ("REF_TOOTH_TABLE"); the host stores them, the panel itself writes nothing.
#pragma once

#include "common/Containers.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <map>

class CustomSlider;
class TriggerGearPanel;
class wxButton;
class wxComboBox;
class wxFocusEvent;
class wxScrollEvent;
class wxSizer;
class wxSlider;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class TriggerSettingsPanel : public wxPanel
{
public:
    static constexpr int ID_TDC_SLIDER = 8888;
    static constexpr int ID_DISTANCE_SLIDER = 8889;
    static constexpr int ID_APPLY = 8890;

    /// `dataMgr` and `handler` may be null: without a manager (or without the trigger symbols) the panel
    /// only says that no configuration is loaded; without a handler it reports nothing.
    TriggerSettingsPanel(wxWindow* parent, STDataMgrBase* dataMgr, SymbolTable* symbols,
                         wxEvtHandler* handler);
    ~TriggerSettingsPanel() override;

    /// Reads every setting from the edited configuration; false when a required symbol is missing.
    bool getDataFromConfig();
    void getAudiDivider();
    /// Shows the settings read last in the controls.
    void setValuesToControls();
    /// Passes the controls' values to the wheel and recalculates.
    void setValuesToGearPanel();
    /// Takes `cylinders` as the count, as a choice in the count's list does: the list shows it and the
    /// wheel, the derived values and the recommended table follow it. A count outside 1-16 changes nothing.
    void showCylinders(int cylinders);
    void updateCalculatedValues();
    /// Takes the typed value of the numeric field with the id, within its limits.
    void validateTextControls(int id);
    /// Teeth present per revolution, or with `positions` the tooth positions per revolution.
    int getTotalTeeth(bool positions) const;
    bool is4_1Trigger() const;
    bool isEliseTrigger() const;
    bool isAudiDivByN() const { return m_specialTriggerType == 6; }
    /// Marks the rows the validator's messages (symbol name to text) name, with the message as tool tip.
    void markBackground(const StringHash& messages);
    /// A validator's message as plain text: no markup, single spaces and line breaks, nothing trailing.
    static wxString cleanMessage(const wxString& message);

    wxEvtHandler* m_handler = nullptr;
    STDataMgrBase* m_dataMgr = nullptr;
    SymbolTable* m_symbols = nullptr;
    int m_cylinders = 0;
    bool m_controlsCreated = false;
    bool m_specialIsNormal = false;
    unsigned char m_triggerType = 0;
    unsigned char m_missingToothType = 0;
    unsigned char m_specialTriggerType = 0;
    double m_tdcDelay = 0.0;
    unsigned char m_teeth = 0;
    unsigned char m_firstTooth = 0;
    int m_anotherTriggerTooth = -1;
    double m_toothWidth = -1.0;
    bool m_isMissingTooth = false;
    bool m_isMissingOne = false;
    bool m_changed = false;
    /// What the wheel gives for the next trigger tooth and the tooth width, as calculated (not as shown);
    /// negative while the settings give none.
    int m_derivedDistance = -1;
    double m_derivedWidth = -1.0;
    TriggerGearPanel* m_gearPanel = nullptr;
    wxComboBox* m_cylindersCombo = nullptr;
    wxComboBox* m_triggerTypeCombo = nullptr;
    wxComboBox* m_missingToothCombo = nullptr;
    wxComboBox* m_specialTypeCombo = nullptr;
    wxTextCtrl* m_tdcText = nullptr;
    wxTextCtrl* m_teethText = nullptr;
    wxTextCtrl* m_firstToothText = nullptr;
    wxTextCtrl* m_audiDividerText = nullptr;
    int m_audiDivider = 0;
    wxTextCtrl* m_teethSequenceText = nullptr;
    wxTextCtrl* m_nextToothText = nullptr;
    wxTextCtrl* m_toothWidthText = nullptr;
    wxTextCtrl* m_refTableText = nullptr;
    wxStaticText* m_refTableRangeLabel = nullptr;
    wxComboBox* m_secondaryCombo = nullptr;
    String2IntHash m_secondaryIndex;
    unsigned char m_secondaryTrigBits = 0;
    CustomSlider* m_tdcSlider = nullptr;
    wxSlider* m_distanceSlider = nullptr;
    wxButton* m_applyButton = nullptr;
    bool m_fullCycleReference = false;
    std::map<wxString, wxStaticText*> m_labels;
    std::map<wxString, wxStaticBitmap*> m_icons;
    wxStaticText* m_teethLabel = nullptr;
    wxStaticText* m_toothWidthLabel = nullptr;
    wxStaticText* m_nextToothLabel = nullptr;
    wxString m_teethLabelMissing = "Number of teeth on wheel";
    wxString m_teethLabelCycle = "# of teeth of full engine cycle";
    wxBitmap m_errorIcon;
    wxBitmap m_warningIcon;
    String2IntHash m_specialIndex;

private:
    void createControls(wxSizer* sizer);
    void createGearPanel();
    void createReferenceToothTableBox(wxSizer* sizer);
    void makeBold(wxStaticText* text, int size);
    void redrawGearPanel();
    void sendEvent();
    Symbol* findSymbol(const wxString& name) const;
    /// The symbol's value in the edited copy; false when the description lacks it.
    bool readSymbol(const wxString& name, double& value) const;
    void addRow(wxSizer* grid, const wxString& label, const wxString& key, wxWindow* control,
                wxStaticText** labelOut = nullptr);
    /// The special type's value for the choice's text; an unknown text is added with 0.
    int specialValueOfChoice();

    void OnControlChanged(wxCommandEvent& event);
    void OnSlider(wxScrollEvent& event);
    /// The text the field with the id shows for the value it holds.
    wxString shownText(int id) const;
    /// Takes the typed text of the field with the id as an edit, unless it is the text shown.
    void takeTypedText(int id);
    void OnFocusLost(wxFocusEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnSetRefTooth(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
