// The throttle position calibration wizard: it learns the throttle sensor's raw reading at full and at
// closed throttle from the live value "tpsADC", lets the user check and correct both against the old
// ones, and writes and burns them as "tps_high" and "tps_low" (a reversed pair once the user agreed to it);
// a close over captures not burnt asks first whether to burn them, close without them (the old values
// written back) or stay.
#pragma once

#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "wizards/setup/CalibrationViewer.h"

#include <wx/wizard.h>

class GaugeCarrierPanel;
class GeneralEvent;
class wxTextCtrl;

class TPSCalibrationWizardWelcomePage : public wxWizardPageSimple
{
public:
    explicit TPSCalibrationWizardWelcomePage(wxWizard* parent);
};

/// Keeps the latest raw reading while it lives; the wizard takes it when the user steps forward.
class TPSCalibrationWizardMinMaxTPSPage : public wxWizardPageSimple, public RTDataViewerBase
{
public:
    TPSCalibrationWizardMinMaxTPSPage(wxWizard* parent, RTDataMgrBase* manager, bool maximum);
    ~TPSCalibrationWizardMinMaxTPSPage() override;

    int getValue() const { return m_captured; }

    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}

private:
    int m_captured;
    GaugeCarrierPanel* m_carrier = nullptr;
};

class TPSCalibrationWizardFinishedPage : public wxWizardPageSimple
{
public:
    TPSCalibrationWizardFinishedPage(wxWizard* parent, wxEvtHandler* handler);
    ~TPSCalibrationWizardFinishedPage() override;

    void setOldValues(int high, int low);
    void setValues(int high, int low, bool proposed);
    /// The new boxes as whole numbers 0-255; an empty or unreadable box gives 0.
    void getValues(long& low, long& high) const;
    void createGauge();

    wxTextCtrl* m_oldHigh = nullptr;
    wxTextCtrl* m_oldLow = nullptr;
    wxTextCtrl* m_newHigh = nullptr;
    wxTextCtrl* m_newLow = nullptr;

private:
    GaugeCarrierPanel* m_carrier = nullptr;
};

class TPSCalibrationWizard : public wxWizard, public CalibrationViewer
{
public:
    enum
    {
        PageCount = 4
    };

    /// The answers to the question the wizard asks before it closes over captures not burnt.
    enum
    {
        ID_CLOSE_BURN = 29321,
        ID_CLOSE_WITHOUT = 29322
    };

    TPSCalibrationWizard(wxWindow* parent, STDataMgrBase* stManager, RTDataMgrBase* rtManager,
                         SymbolTable* symbols);
    ~TPSCalibrationWizard() override;

    /// 0 welcome, 1 maximum, 2 minimum, 3 finished; the welcome page above 3.
    wxWizardPage* GetPage(unsigned index) const;
    int GetActivePageNum() const;
    void restoreOriginalValues();
    void createBitmap(wxBitmap& bitmap);

    TPSCalibrationWizardFinishedPage* finishedPage() const;
    bool isInitialised() const { return m_initialised; }
    bool isPending() const { return m_pending; }
    /// The captures are shown on the last page, their boxes differ from the old values and nothing was burnt.
    bool holdsUnburntCaptures() const;

    void refresh(DoubleHash*) override {}
    void require() override;
    void unregisterSymbols() override;

    void update() override;

private:
    void OnPageChanged(wxWizardEvent& event);
    void OnPageChanging(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnWizardFinished(wxWizardEvent& event);
    void OnGeneralEvent(GeneralEvent& event);

    /// Whether the new boxes may be burnt, as `low` and `high`: a range of zero is refused, a reversed one
    /// is asked about over the wizard.
    bool agreedValues(long& low, long& high);
    /// Burns `low` and `high` as the wizard's Burn.
    void burn(long low, long high);
    /// Whether the wizard may close now: over captures not burnt it asks over itself whether to burn them
    /// first, close without them or stay. A close given while it asks is refused.
    bool mayClose();

    /// Puts the value into the edited copy and sends it, when the description has the symbol.
    void writeValue(const wxString& name, double value);
    /// The element's edited value truncated to a byte; `missing` without the symbol.
    int editedValue(const wxString& name, int missing);

    wxWizardPageSimple* m_pages[PageCount] = {};
    SymbolTable* m_symbols = nullptr;
    bool m_initialised = false;
    bool m_pending = false;
    unsigned char m_savedHigh = 255;
    unsigned char m_savedLow = 0;
    int m_capturedMax = 255;
    int m_capturedMin = 0;
    bool m_capturesShown = false;
    long m_finishHigh = 255;
    long m_finishLow = 0;
    bool m_asking = false;
};
