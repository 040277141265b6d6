#include "wizards/setup/ECUSetupWizard.h"

#include "canvas/bcMessageDialog.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/ui/AccessibleText.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "wizards/setup/CylinderOrderPage.h"
#include "wizards/setup/FinalizeSettingsPage.h"
#include "wizards/setup/InjectorSizePage.h"
#include "wizards/setup/SetupPictures.h"
#include "wizards/setup/TriggerSettingsPage.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <utility>

wxIMPLEMENT_DYNAMIC_CLASS(ECUSetupWizard, wxWizard);

// ---- the page base ----

ECUSetupWizardPageBase::ECUSetupWizardPageBase(wxWizard* wizard, STDataMgrBase* dataMgr)
    : wxWizardPageSimple(wizard), m_dataMgr(dataMgr), m_wizard(wizard)
{
    Bind(wxEVT_PAINT, &ECUSetupWizardPageBase::OnPaint, this);
}

void ECUSetupWizardPageBase::makeBold(wxStaticText* text, int size)
{
    wxFont font = text->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    if (size > 0)
        font.SetPointSize(size);
    text->SetFont(font);
}

namespace {
/// Forgets the sizes measured inside `window` and lifts a minimum fixed at construction to what its sizer
/// needs now, children first: under GTK a bold label or a drop-down's margins are measured only roughly
/// before the window is shown, and values placed later (a description's output names, the ECU's trigger
/// settings) may be wider. A text field keeps its first measure: shown, GTK counts its frame twice and it
/// would grow half again as tall as every other field of the program.
void remeasure(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            remeasure(child);
    if (!dynamic_cast<wxTextCtrl*>(window))
        window->InvalidateBestSize();
    if (wxSizer* sizer = window->GetSizer())
    {
        const wxSize fixed = window->GetMinSize();
        if (fixed != wxDefaultSize)
        {
            const wxSize need = sizer->GetMinSize();
            window->SetMinSize(wxSize(std::max(fixed.x, need.x), std::max(fixed.y, need.y)));
        }
    }
}

/// Lets the bus read every drop-down inside `window` by the text it shows: a page empties its boxes when
/// the count they are chosen for changes, and the user hears what the page shows.
void nameBoxesByText(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (dynamic_cast<wxComboBox*>(child))
            AccessibleText::NameByShownText(child);
        if (!child->IsTopLevel())
            nameBoxesByText(child);
    }
}

/// Lays out `window` and every window inside it by their sizers, parents first: a panel whose size stayed
/// the same gets no size event, and its boxes would keep the sizes they were first given.
void relayout(wxWindow* window)
{
    if (window->GetSizer())
        window->Layout();
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            relayout(child);
}
} // namespace

void ECUSetupWizardPageBase::fitWizardToPage()
{
    m_fitWhenDrawn = true;
    fitNow();
    Refresh();
}

void ECUSetupWizardPageBase::OnPaint(wxPaintEvent& event)
{
    event.Skip();
    if (!m_fitWhenDrawn || !IsShownOnScreen())
        return;
    m_fitWhenDrawn = false;
    // Not while drawing: the fit moves and resizes windows.
    CallAfter(&ECUSetupWizardPageBase::fitNow);
}

void ECUSetupWizardPageBase::fitNow()
{
    remeasure(this);
    if (!m_wizard || !m_wizard->GetSizer())
    {
        relayout(this);
        return;
    }
    // The page area is as large as the largest page needs; the wizard's own size may only grow.
    const wxSize need = m_wizard->GetSizer()->GetMinSize() + m_wizard->GetSize() - m_wizard->GetClientSize();
    const wxSize have = m_wizard->GetSize();
    if (need.x > have.x || need.y > have.y)
    {
        m_wizard->SetMinSize(wxSize(std::max(need.x, have.x), std::max(need.y, have.y)));
        m_wizard->SetSize(m_wizard->GetMinSize());
        // Grown past the screen's edge, its buttons would be out of reach: it moves back inside.
        const wxRect screen = wxDisplay(m_wizard).GetClientArea();
        wxRect placed = m_wizard->GetRect();
        placed.x = std::max(screen.x, std::min(placed.x, screen.GetRight() + 1 - placed.width));
        placed.y = std::max(screen.y, std::min(placed.y, screen.GetBottom() + 1 - placed.height));
        m_wizard->Move(placed.GetPosition());
        m_wizard->Layout();
    }
    relayout(this);
}

void ECUSetupWizardPageBase::postDone(int value)
{
    if (!m_wizard)
        return;
    GeneralEvent done(0);
    done.SetString("E_DONE");
    done.SetInt(value);
    m_wizard->GetEventHandler()->AddPendingEvent(done);
}

void ECUSetupWizardPageBase::reportWrite(bool written, bool burn, int value)
{
    if (!written)
        return;
    if (burn && m_dataMgr)
        m_dataMgr->requestBurn();
    postDone(value);
}

bool ECUSetupWizardPageBase::differsFromConfiguration(const Symbol& symbol, double value) const
{
    double raw = 0;
    if (!symbol.rawOfValue(value, raw))
        return true;
    return std::fabs(symbol.rawToValue(raw) - m_dataMgr->getDataFromViewerModel(symbol, 0, 0)) > 1e-6;
}

// ---- the welcome page ----

ECUSetupWelcomePage::ECUSetupWelcomePage(wxWizard* wizard) : ECUSetupWizardPageBase(wizard, nullptr)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, "Welcome to the ECU Setup Wizard");
    makeBold(title, 14);
    sizer->Add(title, 0, wxEXPAND | wxALL, 3);
    sizer->Add(5, 5);
    sizer->Add(
        new wxStaticText(this, wxID_ANY,
                         "With this wizard you can set up req_fuel, firing order, ignition and injector "
                         "outputs and triggers."),
        0, wxEXPAND | wxALL, 3);
    const wxString picture = DirHelper::GetPath(DH_GRAPHICS, true) + "engine_resized.png";
    wxBitmap engine;
    if (wxFileName::FileExists(picture))
        engine.LoadFile(picture, wxBITMAP_TYPE_PNG);
    if (engine.IsOk())
        sizer->Add(new wxStaticBitmap(this, wxID_ANY, engine), 1, wxEXPAND | wxALL, 4);
    m_useConfigCheck = new wxCheckBox(
        this, wxID_ANY, "Use config if available. (Not recommended if you first configure your ECU)");
    sizer->Add(m_useConfigCheck);
    sizer->Add(60, 60);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Click Next to start calibration"), 0, wxEXPAND | wxALL, 3);
    SetSizerAndFit(sizer);
}

// ---- the wizard ----

ECUSetupWizard::ECUSetupWizard(wxWindow* parent, STDataMgrBase* dataMgr, SymbolTable* symbols)
    : m_symbols(symbols)
{
    if (!m_symbols)
        if (MTConfigData* description = MTConfigHelper::getMTConfigData())
            m_symbols = &description->getSymbolTable();

    wxBitmap banner;
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + "quordesk-banner-dlg.png";
    wxImage image;
    if (wxFileName::FileExists(path) && image.LoadFile(path, wxBITMAP_TYPE_PNG))
    {
        image.Resize(wxSize(image.GetWidth(), 415), wxPoint(0, 0), 0, 0, 0);
        banner = wxBitmap(image);
        createBitmap(banner);
    }
    SetExtraStyle(GetExtraStyle() | wxWIZARD_EX_HELPBUTTON);
    Create(parent, wxID_ANY, "ECU Setup Wizard", banner, wxDefaultPosition, wxCAPTION);

    m_pages.push_back(new ECUSetupWelcomePage(this));
    m_pages.push_back(new InjectorSizePage(this, dataMgr, m_symbols));
    m_pages.push_back(new CylinderOrderPage(this, true, dataMgr));
    m_pages.push_back(new TriggerSettingsPage(this, dataMgr, m_symbols));
    m_pages.push_back(new FinalizeSettingsPage(this, dataMgr));
    for (size_t i = 0; i + 1 < m_pages.size(); ++i)
        wxWizardPageSimple::Chain(m_pages[i], m_pages[i + 1]);
    // Every page goes into the page area, so that it holds a shown page whichever is current; with only
    // the first there, and no banner beside it, the area would collapse once the user steps on.
    for (ECUSetupWizardPageBase* page : m_pages)
    {
        GetPageAreaSizer()->Add(page);
        nameBoxesByText(page);
    }
    GetPageAreaSizer()->SetMinSize(wxSize(520, -1));

    Bind(wxEVT_WIZARD_PAGE_CHANGING, &ECUSetupWizard::OnPageChanging, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &ECUSetupWizard::OnPageChanged, this);
    // Escape, the Cancel button and the window's close all come as the wizard's cancel.
    Bind(wxEVT_WIZARD_CANCEL, &ECUSetupWizard::OnCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &ECUSetupWizard::OnClose, this);
    Bind(wxEVT_GENERAL, &ECUSetupWizard::OnGeneralEvent, this);
}

ECUSetupWizardPageBase* ECUSetupWizard::GetPage(unsigned index) const
{
    if (m_pages.empty())
        return nullptr;
    return index < m_pages.size() ? m_pages[index] : m_pages.front();
}

int ECUSetupWizard::GetPageNo(const wxWindow* page) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page)
            return static_cast<int>(i);
    return -1;
}

void ECUSetupWizard::createBitmap(wxBitmap& bitmap)
{
    setuppictures::drawTitle(bitmap, "ECU Setup Wizard Dialog", 370);
}

void ECUSetupWizard::OnPageChanging(wxWizardEvent& event)
{
    auto* page = dynamic_cast<ECUSetupWizardPageBase*>(event.GetPage());
    const int index = GetPageNo(page);
    if (!page || index < 0)
        return;
    // A refused step changes nothing, and stepping back changes nothing either: the hooks below fill the
    // next pages for the step forward, and running them again would throw away the user's choices.
    if (!event.GetDirection())
        return;
    if (!page->canStepToNext())
    {
        event.Veto();
        return;
    }
    if (index == WelcomePage)
    {
        const bool use = static_cast<ECUSetupWelcomePage*>(page)->m_useConfigCheck->GetValue();
        for (ECUSetupWizardPageBase* each : m_pages)
            each->m_useConfig = use;
    }
    if (index + 1 < static_cast<int>(m_pages.size()))
        m_pages[index + 1]->beforeChanging();
    if (index == InjectorPage)
    {
        // The pages after it lay themselves out for the count chosen here, not the configuration's.
        wxVariantHash data;
        data["num_cylinders"] = static_cast<long>(static_cast<InjectorSizePage*>(page)->m_numCylinders);
        for (size_t each : {size_t(CylinderPage), size_t(TriggerPage)})
            if (each < m_pages.size())
            {
                m_pages[each]->m_data = data;
                m_pages[each]->OnSetData();
            }
    }
}

void ECUSetupWizard::OnPageChanged(wxWizardEvent& event)
{
    event.Skip();
    if (auto* page = dynamic_cast<ECUSetupWizardPageBase*>(event.GetPage()))
        page->fitWizardToPage();
}

bool ECUSetupWizard::ShowPage(wxWizardPage* page, bool goingForward)
{
    if (!page && !mayClose())
        return false;
    return wxWizard::ShowPage(page, goingForward);
}

void ECUSetupWizard::OnCancel(wxWizardEvent& event)
{
    if (!mayClose())
        event.Veto();
}

void ECUSetupWizard::OnClose(wxCloseEvent& event)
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

int ECUSetupWizard::unsentPages() const
{
    auto* last = m_pages.empty() ? nullptr : dynamic_cast<FinalizeSettingsPage*>(m_pages.back());
    if (!last)
        return 0;
    int unsent = 0;
    for (size_t i = 1; i < m_pages.size(); ++i)
        if ((last->mask() & (1 << i)) && m_pages[i]->holdsUnsentData())
            unsent |= 1 << i;
    return unsent;
}

bool ECUSetupWizard::mayClose()
{
    // The question's answer decides; a second close would ask again over it.
    if (m_asking)
        return false;
    const int unsent = unsentPages();
    if (unsent == 0)
        return true;
    // Named as the last page's boxes name them; the cylinder order page stores nothing in the ECU.
    const std::pair<int, const char*> groups[] = {{InjectorPage, "req_fuel"},
                                                  {TriggerPage, "trigger settings"}};
    wxString names;
    for (const auto& [index, name] : groups)
        if (unsent & (1 << index))
            names += wxString("\n    ") + name;
    MsgDlgExtraButtonsObjArray buttons;
    // Return presses the first button: staying, which loses nothing.
    buttons.Add(MsgDlgExtraButtons(wxCANCEL, "Stay"));
    buttons.Add(MsgDlgExtraButtons(ID_CLOSE_SEND, "Send and close"));
    buttons.Add(MsgDlgExtraButtons(ID_CLOSE_BURN, "Burn and close"));
    buttons.Add(MsgDlgExtraButtons(ID_CLOSE_WITHOUT, "Close without them"));
    m_asking = true;
    const int answer = bcMessageBox("The ECU has not taken the settings you prepared:" + names +
                                        "\n\nSend or burn them before the wizard closes, close it without "
                                        "them, or stay in the wizard?",
                                    "ECU Setup Wizard", wxICON_WARNING, buttons, this);
    m_asking = false;
    if (answer == ID_CLOSE_WITHOUT)
        return true;
    if (answer != ID_CLOSE_SEND && answer != ID_CLOSE_BURN)
        return false;
    writePages(unsent, answer == ID_CLOSE_BURN);
    // A page that refused its write said why, and the wizard stays with what the ECU still has not taken.
    return unsentPages() == 0;
}

void ECUSetupWizard::writePages(int mask, bool burn)
{
    // Given while the link reads the ECU, the pages' writes wait for the read by the wizard's name.
    STDataMgrBase::Writer writer(m_pages.empty() ? nullptr : m_pages[0]->m_dataMgr,
                                 burn ? "Tools > ECU Setup Wizard > Burn"
                                      : "Tools > ECU Setup Wizard > Send");
    for (size_t i = 1; i < m_pages.size(); ++i)
        if (mask & (1 << i))
        {
            if (burn)
                m_pages[i]->DoBurnData();
            else
                m_pages[i]->DoWriteData();
        }
}

void ECUSetupWizard::OnGeneralEvent(GeneralEvent& event)
{
    const wxString name = event.GetString();
    if (name == "SEND" || name == "BURN")
        writePages(event.GetInt(), name == "BURN");
    else if (name == "E_DONE")
    {
        if (auto* last = m_pages.empty() ? nullptr : dynamic_cast<FinalizeSettingsPage*>(m_pages.back()))
            last->showCheckMark(event.GetInt() - 1);
    }
}
