// The Zelta display's demo mode: which of its seven digits and its small LEDs the ECU forces
// ("display_mask") and the forced patterns ("segment0".."segment10"), chosen by clicking a picture of the
// device. Every change goes into the edited configuration and, online, to the ECU at once.
#pragma once

#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <wx/panel.h>

#include <memory>

class LedClickEvent;
class StaticViewersController;
class SymbolMgr;
class UserDialogBase;
class ZeltaDemoModeLedDisplay;
class wxCheckBox;

class ZeltaDemoModeSettings : public wxPanel, public STDataViewerBase
{
public:
    static constexpr int DIGITS = 7;
    static constexpr int LEDS = 6;

    ZeltaDemoModeSettings(wxWindow* parent, STDataMgrBase* manager, SymbolTable* symbols,
                          SymbolMgr* symbolMgr, UserDialogBase* dialogManager);
    ~ZeltaDemoModeSettings() override;

    void update() override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "ZeltaDemoModeSettings"; }

    /// A digit's device byte as a picture mask (bit 0 a .. bit 6 g, bit 7 the point).
    static int segmentMapper(int deviceBits, bool evenDigit);
    /// The device bit that drives picture segment 0..7 (a..g, the point).
    static int reverseSegmentMapper(int segment, bool evenDigit);
    /// The segment symbol of LED 0..5 and its green and red bits.
    static int ledSymbol(int led);
    static int ledGreenBit(int led);
    static int ledRedBit(int led);

    StaticViewersController* controller() const { return m_viewersController.get(); }
    ZeltaDemoModeLedDisplay* picture() const { return m_ledDisplay; }
    wxCheckBox* forceBox(int digit) const { return m_forceBoxes[digit]; }
    wxWindow* resetButton() const { return m_resetButton; }

private:
    void buildGUI(wxWindow* parent);
    void addConfigletPanel(wxSizer* sizer);
    Symbol* find(const wxString& name, bool* listed = nullptr) const;
    static wxString segmentName(int n) { return wxString::Format("segment%d", n); }
    int valueOf(const wxString& name) const;
    /// setModelData, requestWrite, and with `refresh` updateRegisteredViewers; nothing for a missing symbol.
    void write(const wxString& name, int value, bool refresh = true);

    void OnCheckBox(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnLEDClick(LedClickEvent& event);

    SymbolTable* m_symbols;
    SymbolMgr* m_symbolMgr;
    std::unique_ptr<StaticViewersController> m_viewersController;
    ZeltaDemoModeLedDisplay* m_ledDisplay = nullptr;
    wxWindow* m_resetButton = nullptr;
    STDataViewerBase* m_configlet = nullptr;
    /// Bits 0..6 of "display_mask" as last read or toggled; never bit 7.
    int m_displayMask = 127;
    wxCheckBox* m_forceBoxes[DIGITS] = {};
    int m_forceBoxIds[DIGITS] = {};
};
