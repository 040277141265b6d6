#include "wizards/setup/TPSCalibrationWizard.h"

#include "canvas/bcMessageDialog.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "widgets/groups/GaugeCarrierFrame.h"
#include "wizards/setup/SetupPictures.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const HighName = "tps_high";
const char* const LowName = "tps_low";
const char* const RawName = "tpsADC";

wxStaticText* boldText(wxWindow* parent, const wxString& text, int points = 0)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    wxFont font = label->GetFont();
    font.MakeBold();
    if (points > 0)
        font.SetPointSize(points);
    label->SetFont(font);
    return label;
}

/// A box's text as a whole number limited to a byte; what does not read as a number is 0.
long byteOfText(const wxString& text)
{
    long value = 0;
    if (!text.ToLong(&value, 10))
        value = 0;
    return std::clamp(value, 0L, 255L);
}

} // namespace

// ---- pages ----

TPSCalibrationWizardWelcomePage::TPSCalibrationWizardWelcomePage(wxWizard* parent)
    : wxWizardPageSimple(parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(boldText(this, "Welcome to the TPS Calibration Wizard", 14), 0, wxEXPAND | wxALL, 3);
    sizer->Add(5, 5);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Please do the following steps to calibrate TPS"), 0,
               wxEXPAND | wxALL, 3);
    sizer->Add(200, 200);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Click Next to start calibration"), 0, wxEXPAND | wxALL, 3);
    SetSizer(sizer);
}

TPSCalibrationWizardMinMaxTPSPage::TPSCalibrationWizardMinMaxTPSPage(wxWizard* parent, RTDataMgrBase* manager,
                                                                     bool maximum)
    : wxWizardPageSimple(parent), m_captured(maximum ? 255 : 0)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(boldText(this,
                        maximum ? "Press and hold the throttle to the\nmaximum position and click on Next"
                                : "Release the throttle to the minimum position\nand click on Next",
                        12),
               0, wxEXPAND | wxALL, 3);
    m_carrier = setuppictures::oneGauge(this, RawName, "adc255Gauge", 195, 198);
    sizer->Add(m_carrier, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(sizer);
    m_mgr = manager;
    if (manager)
    {
        manager->requireChanged();
        manager->RegisterViewer(this);
    }
}

TPSCalibrationWizardMinMaxTPSPage::~TPSCalibrationWizardMinMaxTPSPage()
{
    m_carrier->unregisterViewer();
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
}

void TPSCalibrationWizardMinMaxTPSPage::refresh(DoubleHash* values)
{
    auto found = values->find(RawName);
    if (found != values->end())
        m_captured = static_cast<int>(std::trunc(found->second));
}

TPSCalibrationWizardFinishedPage::TPSCalibrationWizardFinishedPage(wxWizard* parent, wxEvtHandler* handler)
    : wxWizardPageSimple(parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(boldText(this, "Finish calibration", 12), 0, wxALL, 5);
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    wxTextValidator digits(wxFILTER_INCLUDE_CHAR_LIST);
    digits.SetCharIncludes("0123456789");
    auto box = [&](bool editable) {
        auto* text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    editable ? 0 : wxTE_READONLY);
        if (editable)
            text->SetValidator(digits);
        return text;
    };
    m_oldLow = box(false);
    m_newLow = box(true);
    m_oldHigh = box(false);
    m_newHigh = box(true);
    grid->Add(new wxStaticText(this, wxID_ANY, "Old TPS 0% "), 0, wxALL, 3);
    grid->Add(m_oldLow, 0, wxALL, 3);
    grid->Add(new wxStaticText(this, wxID_ANY, " New TPS 0% "), 0, wxALL, 3);
    grid->Add(m_newLow, 0, wxALL, 3);
    grid->Add(new wxStaticText(this, wxID_ANY, "Old TPS 100% "), 0, wxALL, 3);
    grid->Add(m_oldHigh, 0, wxALL, 3);
    grid->Add(new wxStaticText(this, wxID_ANY, " New TPS 100% "), 0, wxALL, 3);
    grid->Add(m_newHigh, 0, wxALL, 3);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 3);
    sizer->Add(2, 2);
    // Two lines: GTK measures a bold text before the window is shown as if it were plain, and the one line
    // was cut at the page's edge.
    sizer->Add(boldText(this, "Press Finish to burn data to the ECU\nor Cancel to abandon the changes"), 0,
               wxALL, 3);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(boldText(this, "Test settings:"), 0, wxALL, 5);
    createGauge();
    row->Add(m_carrier, 0, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND | wxALL, 3);
    SetSizer(sizer);
}

TPSCalibrationWizardFinishedPage::~TPSCalibrationWizardFinishedPage()
{
    if (m_carrier)
        m_carrier->unregisterViewer();
}

void TPSCalibrationWizardFinishedPage::createGauge()
{
    if (!m_carrier)
        m_carrier = setuppictures::oneGauge(this, RawName, "adc255Gauge", 148, 150);
}

void TPSCalibrationWizardFinishedPage::setOldValues(int high, int low)
{
    m_oldHigh->ChangeValue(wxString::Format("%d", high));
    m_oldLow->ChangeValue(wxString::Format("%d", low));
}

void TPSCalibrationWizardFinishedPage::setValues(int high, int low, bool)
{
    m_newHigh->ChangeValue(wxString::Format("%d", high));
    m_newLow->ChangeValue(wxString::Format("%d", low));
}

void TPSCalibrationWizardFinishedPage::getValues(long& low, long& high) const
{
    low = byteOfText(m_newLow->GetValue());
    high = byteOfText(m_newHigh->GetValue());
}

// ---- the wizard ----

TPSCalibrationWizard::TPSCalibrationWizard(wxWindow* parent, STDataMgrBase* stManager,
                                           RTDataMgrBase* rtManager, SymbolTable* symbols)
{
    const long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    if (!stManager || !rtManager || !symbols)
    {
        Create(parent, wxID_ANY, "TPS Calibration Wizard", wxNullBitmap, wxDefaultPosition, style);
        m_pages[0] = new wxWizardPageSimple(this);
        GetPageAreaSizer()->Add(m_pages[0]);
        return;
    }
    m_symbols = symbols;
    wxBitmap side = setuppictures::banner("TPS Calibration", 240);
    Create(parent, wxID_ANY, "TPS Calibration Wizard", side, wxDefaultPosition, style);

    m_mgr = rtManager;
    rtManager->requireChanged();
    SetDataMgr(stManager);
    rtManager->RegisterViewer(this);
    stManager->RegisterViewer(this);

    m_pages[0] = new TPSCalibrationWizardWelcomePage(this);
    m_pages[1] = new TPSCalibrationWizardMinMaxTPSPage(this, rtManager, true);
    m_pages[2] = new TPSCalibrationWizardMinMaxTPSPage(this, rtManager, false);
    m_pages[3] = new TPSCalibrationWizardFinishedPage(this, this);
    for (int i = 0; i + 1 < PageCount; ++i)
        wxWizardPageSimple::Chain(m_pages[i], m_pages[i + 1]);
    // Every page goes into the page area: with only the first there the area is sized for the welcome
    // text, and once the user steps on the buttons come to lie over the capture pages' gauges and the last
    // page's fields.
    for (wxWizardPageSimple* page : m_pages)
        GetPageAreaSizer()->Add(page);

    m_savedHigh = static_cast<unsigned char>(editedValue(HighName, 255));
    m_savedLow = static_cast<unsigned char>(editedValue(LowName, 0));
    finishedPage()->setOldValues(m_savedHigh, m_savedLow);
    m_initialised = true;
    m_pending = true;

    Bind(wxEVT_WIZARD_PAGE_CHANGED, &TPSCalibrationWizard::OnPageChanged, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &TPSCalibrationWizard::OnPageChanging, this);
    // Escape, the Cancel button and the window's close all come as the wizard's cancel.
    Bind(wxEVT_WIZARD_CANCEL, &TPSCalibrationWizard::OnCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &TPSCalibrationWizard::OnClose, this);
    Bind(wxEVT_WIZARD_FINISHED, &TPSCalibrationWizard::OnWizardFinished, this);
    Bind(wxEVT_GENERAL, &TPSCalibrationWizard::OnGeneralEvent, this);
}

TPSCalibrationWizard::~TPSCalibrationWizard()
{
    if (!m_initialised)
        return;
    if (m_pending)
        restoreOriginalValues();
    unregisterViewer();
    if (m_mgr)
    {
        m_mgr->UnRegisterViewer(this);
        onUnRegisterviewer();
    }
}

wxWizardPage* TPSCalibrationWizard::GetPage(unsigned index) const
{
    return index >= PageCount ? m_pages[0] : m_pages[index];
}

int TPSCalibrationWizard::GetActivePageNum() const
{
    wxWizardPage* shown = GetCurrentPage();
    for (int i = 0; i < PageCount; ++i)
        if (shown && m_pages[i] == shown)
            return i;
    return -1;
}

TPSCalibrationWizardFinishedPage* TPSCalibrationWizard::finishedPage() const
{
    return static_cast<TPSCalibrationWizardFinishedPage*>(m_pages[3]);
}

void TPSCalibrationWizard::createBitmap(wxBitmap& bitmap)
{
    setuppictures::drawTitle(bitmap, "TPS Calibration", 240);
}

int TPSCalibrationWizard::editedValue(const wxString& name, int missing)
{
    if (!m_symbols || !m_dataMgr)
        return missing;
    auto found = m_symbols->find(name);
    if (found == m_symbols->end() || !found->second)
        return missing;
    const double value = std::trunc(m_dataMgr->getDataFromViewerModel(*found->second, 0, 0));
    return static_cast<int>(std::clamp(value, 0.0, 255.0));
}

void TPSCalibrationWizard::writeValue(const wxString& name, double value)
{
    auto found = m_symbols->find(name);
    if (found == m_symbols->end() || !found->second)
        return;
    m_dataMgr->setModelData(*found->second, 0, 0, value);
    m_dataMgr->requestWrite(*found->second, 0, 0);
}

void TPSCalibrationWizard::OnPageChanged(wxWizardEvent& event)
{
    int index = -1;
    for (int i = 0; i < PageCount; ++i)
        if (event.GetPage() == m_pages[i])
            index = i;
    switch (index)
    {
    case 1:
        if (!event.GetDirection())
            break;
        // A full range while the throttle is moved: what the ECU reports is the raw reading unscaled.
        m_capturesShown = false;
        writeValue(HighName, 255);
        writeValue(LowName, 0);
        m_dataMgr->updateRegisteredViewers();
        return;
    case 2:
        if (!event.GetDirection())
            break;
        m_capturedMax = static_cast<TPSCalibrationWizardMinMaxTPSPage*>(m_pages[1])->getValue();
        return;
    case 3:
        m_capturedMin = static_cast<TPSCalibrationWizardMinMaxTPSPage*>(m_pages[2])->getValue();
        finishedPage()->setValues(m_capturedMax, m_capturedMin, true);
        m_capturesShown = true;
        return;
    case 0:
        return;
    default:
        break;
    }
    event.Skip();
}

void TPSCalibrationWizard::OnPageChanging(wxWizardEvent& event)
{
    // Only an allowed step is skipped: the wizard takes a veto only from a handled event, and a refused
    // Finish would burn all the same.
    if (event.GetPage() != m_pages[3] || !event.GetDirection())
    {
        event.Skip();
        return;
    }
    long low = 0, high = 0;
    if (!agreedValues(low, high))
    {
        event.Veto();
        return;
    }
    m_finishHigh = high;
    m_finishLow = low;
    event.Skip();
}

bool TPSCalibrationWizard::agreedValues(long& low, long& high)
{
    // A range of zero would leave the ECU without a throttle position at all.
    finishedPage()->getValues(low, high);
    if (low == high)
    {
        ErrorPresenter::get().showError("TPS Calibration Wizard",
                                        wxString::Format("The new TPS 0%% and TPS 100%% values are both %ld: "
                                                         "move the throttle between the two captures, or "
                                                         "correct the values.",
                                                         low));
        return false;
    }
    if (high >= low)
        return true;
    // A sensor mounted the other way round reads reversed for real, so the values may be burnt; but
    // mostly the two captures were swapped, and the user is told before the burn, not after it.
    const wxString reversed =
        wxString::Format("TPS 100%% (%ld) is below TPS 0%% (%ld): the sensor reads reversed.", high, low);
    const int answer =
        bcMessageBox(reversed + "\n\nOK burns the values as they are; Cancel goes back to correct them.",
                     "TPS Calibration Wizard", wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING,
                     MsgDlgExtraButtonsObjArray(), this);
    if (answer != wxOK)
        return false;
    Logger::log(LOG_WARNING, "TPS Calibration Wizard: " + reversed);
    return true;
}

void TPSCalibrationWizard::OnCancel(wxWizardEvent& event)
{
    if (!mayClose())
    {
        event.Veto();
        return;
    }
    // Burnt as the question was answered, the captures stay.
    if (m_pending)
        restoreOriginalValues();
    event.Skip();
}

void TPSCalibrationWizard::OnClose(wxCloseEvent& event)
{
    // While the question is open the wizard's Cancel is greyed, and a close would end the wizard at once,
    // under the question: the answer decides.
    if (m_asking && event.CanVeto())
    {
        event.Veto();
        return;
    }
    event.Skip();
}

bool TPSCalibrationWizard::holdsUnburntCaptures() const
{
    if (!m_initialised || !m_pending || !m_capturesShown)
        return false;
    long low = 0, high = 0;
    finishedPage()->getValues(low, high);
    return low != m_savedLow || high != m_savedHigh;
}

bool TPSCalibrationWizard::mayClose()
{
    // The question's answer decides; a second close would ask again over it.
    if (m_asking)
        return false;
    if (!holdsUnburntCaptures())
        return true;
    long low = 0, high = 0;
    finishedPage()->getValues(low, high);
    MsgDlgExtraButtonsObjArray buttons;
    // Return presses the first button: staying, which loses nothing.
    buttons.Add(MsgDlgExtraButtons(wxCANCEL, "Stay"));
    buttons.Add(MsgDlgExtraButtons(ID_CLOSE_BURN, "Burn and close"));
    buttons.Add(MsgDlgExtraButtons(ID_CLOSE_WITHOUT, "Close without them"));
    m_asking = true;
    const int answer = bcMessageBox(
        wxString::Format(
            "The ECU has not taken the TPS values you captured:\n    %s = %ld\n    %s = %ld\n\n"
            "Burn them before the wizard closes, close it without them (the old values go back), "
            "or stay in the wizard?",
            LowName, low, HighName, high),
        "TPS Calibration Wizard", wxICON_WARNING, buttons, this);
    // A burn is checked as Finish checks it: refused or taken back, the wizard stays with the captures.
    bool close = answer == ID_CLOSE_WITHOUT;
    if (answer == ID_CLOSE_BURN && agreedValues(low, high))
    {
        burn(low, high);
        close = true;
    }
    m_asking = false;
    return close;
}

void TPSCalibrationWizard::OnWizardFinished(wxWizardEvent& event)
{
    // The values checked and agreed to as Finish was pressed: a configuration read while the question was
    // up may have filled the boxes again.
    burn(m_finishLow, m_finishHigh);
    event.Skip();
}

void TPSCalibrationWizard::burn(long low, long high)
{
    GeneralEvent burn(0);
    burn.SetString("BURN");
    wxVariantHash values;
    values[HighName] = high;
    values[LowName] = low;
    burn.SetValues(values);
    GetEventHandler()->ProcessEvent(burn);
}

void TPSCalibrationWizard::OnGeneralEvent(GeneralEvent& event)
{
    const wxString name = event.GetString();
    if (name != "BURN" && name != "SEND")
    {
        event.Skip();
        return;
    }
    // Given while the link reads the ECU, the writes wait for the read by the wizard's name.
    STDataMgrBase::Writer writer(m_dataMgr, name == "BURN" ? "Tools > TPS Calibration Wizard > Burn"
                                                           : "Tools > TPS Calibration Wizard > Send");
    const wxVariantHash values = event.GetValues();
    for (const auto& entry : values)
        writeValue(entry.first, entry.second.GetLong());
    if (name == "BURN")
        m_dataMgr->requestBurn();
    m_dataMgr->updateRegisteredViewers();
    m_pending = false;
}

void TPSCalibrationWizard::restoreOriginalValues()
{
    if (!m_initialised)
        return;
    writeValue(HighName, m_savedHigh);
    writeValue(LowName, m_savedLow);
    Logger::log(LOG_MESSAGE, "Original values restored");
    m_dataMgr->updateRegisteredViewers();
}

void TPSCalibrationWizard::update()
{
    // Once the captures are shown, the configuration holds the full range opened for them (its writes come
    // back from the ECU whenever they do): taken into the boxes, Finish would burn it as the calibration.
    if (m_initialised && !m_capturesShown)
        finishedPage()->setValues(editedValue(HighName, 255), editedValue(LowName, 0), false);
}

void TPSCalibrationWizard::require()
{
    if (m_mgr)
        m_mgr->registerSymbol(RawName);
}

void TPSCalibrationWizard::unregisterSymbols()
{
    if (m_mgr)
        m_mgr->unregisterSymbol(RawName);
}
