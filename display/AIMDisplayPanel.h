// The Zelta display settings ("zeltaMainDisplay"): what each of the display's 8 slots shows on its top and
// bottom readouts, the highest usable slot and the five custom AIM channels, all as named symbols of the
// ECU configuration; with a live preview of the selected slot and of the slot the display shows now.
#pragma once

#include "common/Containers.h"
#include "common/Observable.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "display/AIMDisplaySettingsStore.h"
#include "display/AIMTestLink.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/scrolwin.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class AIMCustomValuesEditorPanel;
class AIMFlagsPanel;
class AIMValuesPanel;
class CommunicationEvent;
class GeneralEvent;
class InputEvent;
class CommandRequestBase;
class StaticViewersController;
class SymbolMgr;
class UserDialogBase;
class wxComboBox;
class wxToggleButton;

class AIMDisplayPanel : public wxScrolledWindow,
                        public STDataViewerBase,
                        public RTDataViewerBase,
                        public ObserverBase
{
public:
    static constexpr int SLOTS = 8;
    static constexpr int CUSTOM_CHANNELS = 5;

    AIMDisplayPanel(wxWindow* parent, STDataMgrBase* configMgr, RTDataMgrBase* realtimeMgr,
                    SymbolTable* symbols, SymbolMgr* symbolMgr, const FirmwareVersion& version,
                    CommandRequestBase* commandRequest, UserDialogBase* dialogManager,
                    const wxString& storePath = AIMDisplaySettingsStore::defaultPath());
    ~AIMDisplayPanel() override;

    // The configuration viewer.
    void update() override;
    void requestRead() override;
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "AIMDisplayPanel"; }

    // The observer of the custom editors and the preview.
    using ObserverBase::notify;
    void notify(int which, void* field) override;
    void notify(const wxString& what) override;

    // The realtime viewer.
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

    /// The readout text of a number: letters above the digits, "FFU"/"FFFU" beyond, the dot by its code.
    static wxString formatAIMValue(double value, bool top, int dotCode);
    /// The bottom readout of the exhaust gas temperature.
    static wxString formatEGT(double value, bool celsius);
    /// The fixed settings of a predefined AIM channel mode ("-" for any other name).
    static CustomSettings getDefAIMValues(const wxString& name);
    /// The custom channel number of a mode name on a display, -1 when it is not custom.
    int customNumber(const wxString& mode, bool bottom) const;

    StaticViewersController* controller() const { return m_viewersController.get(); }
    bool isAim() const { return m_isAim; }
    int selectedSlot() const { return m_selectedSlot; }
    int displayState() const { return m_displayState; }
    unsigned maxSlot() const { return m_maxSlot; }
    wxToggleButton* slotButton(int slot) const { return m_slotButtons[slot]; }
    wxComboBox* modeCombo(int index) const { return m_modeCombos[index]; }
    wxComboBox* maxSlotCombo() const { return m_maxSlotCombo; }
    wxComboBox* topSelector() const { return m_topSelector; }
    wxComboBox* bottomSelector() const { return m_bottomSelector; }
    AIMValuesPanel* preview() const { return m_valuesPanel; }
    /// The scrolled window that holds the preview, its mode selectors and custom editors.
    wxScrolledWindow* previewWindow() const { return m_previewWindow; }
    AIMFlagsPanel* flags() const { return m_flagsPanel; }
    AIMCustomValuesEditorPanel* editor(bool bottom) const
    {
        return bottom ? m_bottomCustomEditor : m_topCustomEditor;
    }
    const wxArrayString& topModeNames() const { return m_topModeNames; }
    const wxArrayString& bottomModeNames() const { return m_bottomModeNames; }
    const wxArrayString& requiredSymbols() const { return m_requiredSymbols; }
    const SymbolTable& customSymbols() const { return m_customSymbols; }
    const std::vector<int>& aimTestChannels() const { return m_aimTestChannels; }

    AIMTestButtonPanel* testButtons() const { return m_testButtonPanel; }
    AIMCommunicationThread* aimLink() const { return m_aimThread.get(); }
    bool aimTestRunning() const { return m_aimTestRunning; }
    const SerialConfig& aimPortConfig() const { return m_aimPortConfig; }
    /// Reloads the AIM port's settings from "/aimsettings".
    void getAimTestSettings();

    /// The symbols the next requestWrite asks to write, in order (for the wire order of a send).
    std::vector<wxString> symbolsToWrite() const;

private:
    void initRTs();
    /// The wheel over the preview's window: the window scrolls while it can, the panel when it cannot.
    void onPreviewWheel(wxMouseEvent& event);
    void getDisplayValues(const AIMDisplaySettingsStore& store);
    void addSlotSelector(wxSizer* sizer);
    void addTopBottomSelector(wxWindow* parent, wxSizer* sizer, const AIMDisplaySettingsStore& store);
    void enableCustomPanels();
    void updateCustomPanels();
    void refreshZelta(DoubleHash* values, int topMode, int bottomMode, bool displayed);
    void checkSymbolsToRegister();
    void registerCustomsRTs();
    void unregisterCustomsRTs();

    Symbol* present(const wxString& name) const;
    double valueOf(const wxString& name, double missing) const;
    void writeSymbol(Symbol* symbol, double value);
    static wxString slotSymbol(bool bottom, int slot);
    bool modeFlag(const std::vector<bool>& flags, int mode) const;

    void onSlotSelect(wxCommandEvent& event);
    void onModeSelect(wxCommandEvent& event);
    void onTopSelected(wxCommandEvent& event);
    void onBottomSelected(wxCommandEvent& event);
    void onMaxSlotSelected(wxCommandEvent& event);
    void onTestButtons(wxCommandEvent& event);
    void onInputEvent(InputEvent& event);
    void onCommunicationEvent(CommunicationEvent& event);
    void onEvent(GeneralEvent& event);
    void onAimDetectorEvent(AIMDetectorEvent& event);
    void forwardAimRecords(wxTimerEvent&);

    bool m_isAim = false;
    bool m_online = false;
    bool m_firstUpdate = true;
    bool m_aimCustomNames = false;
    unsigned m_maxSlot = 7;
    int m_displayState = -1;
    wxString m_topSymbol;
    wxString m_bottomSymbol;
    wxArrayString m_requiredSymbols;
    StringHash m_symbolToMode;
    StringHash m_modeToSymbol;
    StringHash m_symbolToDotFormat;
    /// Flags of each mode of the top list and of the bottom list, as long as the lists.
    std::vector<bool> m_topFixedVar, m_bottomFixedVar, m_topCustom, m_bottomCustom;
    int m_slotModes[2 * SLOTS];
    double m_aimA[CUSTOM_CHANNELS] = {};
    double m_aimB[CUSTOM_CHANNELS] = {};
    int m_aimDot[CUSTOM_CHANNELS] = {};
    int m_aimChannel[CUSTOM_CHANNELS] = {};
    SymbolTable* m_symbols;
    SymbolMgr* m_symbolMgr;
    RTDataMgrBase* m_rtMgr;
    std::unique_ptr<StaticViewersController> m_viewersController;
    CommandRequestBase* m_commandRequest;
    wxToggleButton* m_slotButtons[SLOTS] = {};
    int m_slotButtonIds[SLOTS] = {};
    wxComboBox* m_modeCombos[2 * SLOTS] = {};
    int m_modeComboIds[2 * SLOTS] = {};
    wxComboBox* m_maxSlotCombo = nullptr;
    wxComboBox* m_topSelector = nullptr;
    wxString m_topMode;
    wxComboBox* m_bottomSelector = nullptr;
    wxString m_bottomMode;
    wxArrayString m_topModeNames;
    wxArrayString m_bottomModeNames;
    AIMFlagsPanel* m_flagsPanel = nullptr;
    AIMValuesPanel* m_valuesPanel = nullptr;
    wxScrolledWindow* m_previewWindow = nullptr;
    /// The wheel's turn over the preview not yet scrolled by the panel (less than a notch).
    int m_previewWheelRest = 0;
    AIMCustomValuesEditorPanel* m_topCustomEditor = nullptr;
    AIMCustomValuesEditorPanel* m_bottomCustomEditor = nullptr;
    int m_selectedSlot = 0;
    int m_displayMask = -1;
    bool m_customChanged = false;
    bool m_egtCelsius = true;
    bool m_previewInitialised = false;
    bool m_aimTestRunning = false;
    SerialConfig m_aimPortConfig;
    AIMTestButtonPanel* m_testButtonPanel = nullptr;
    std::unique_ptr<AIMCommunicationThread> m_aimThread;
    AIMRecordForwarder m_aimForwarder;
    /// Paces the passed-on records to what the ECU link carries (each raw command drains its answer).
    wxTimer m_aimForwardTimer;
    wxLongLong m_aimNextForward = 0;
    SymbolTable m_customSymbols;
    bool m_customSymbolsRegistered = false;
    std::vector<int> m_aimTestChannels;
};
