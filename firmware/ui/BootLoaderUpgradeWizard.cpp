#include "firmware/ui/BootLoaderUpgradeWizard.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "common/DirHelper.h"
#include "common/EventSupport.h"
#include "common/Logger.h"
#include "common/QuorMessage.h"
#include "common/ui/HelpUtil.h"
#include "drawing/wxAgg2.h"
#include "firmware/ui/CheckDevicePage.h"
#include "firmware/ui/SessionPage.h"
#include "firmware/ui/UploadBootLoaderPage.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>

wxBEGIN_EVENT_TABLE(WelcomePage, wxWizardPageSimple)
    EVT_WIZARD_CANCEL(wxID_ANY, WelcomePage::OnCancel)
    EVT_WIZARD_PAGE_SHOWN(wxID_ANY, WelcomePage::OnPageShown)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(BootLoaderUpgradeWizard, wxWizard)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, BootLoaderUpgradeWizard::OnPageChanged)
    EVT_WIZARD_CANCEL(wxID_ANY, BootLoaderUpgradeWizard::OnCancel)
    EVT_WIZARD_FINISHED(wxID_ANY, BootLoaderUpgradeWizard::OnWizardFinished)
    EVT_WIZARD_HELP(wxID_ANY, BootLoaderUpgradeWizard::OnWizardHelp)
    EVT_QUOR(wxEVT_GENERAL, wxID_ANY, GeneralEvent, BootLoaderUpgradeWizard::OnGeneralEvent)
wxEND_EVENT_TABLE()

namespace {
wxStaticText* welcomeLine(wxWindow* parent, wxSizer* sizer, const wxString& text, int points = 0,
                          const wxColour& colour = wxNullColour)
{
    auto* line = new wxStaticText(parent, wxID_ANY, text);
    if (points > 0)
        line->SetFont(wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    if (colour.IsOk())
        line->SetForegroundColour(colour);
    sizer->Add(line, 0, wxALL | wxEXPAND, 3);
    return line;
}
} // namespace

WelcomePage::WelcomePage(wxWizard* wizard, QuorDeviceControllerBase* controller)
    : wxWizardPageSimple(wizard), m_controller(controller),
      m_bootType(controller->getFirmwareInfo().getBootType())
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    welcomeLine(this, sizer, "Welcome to the BootLoader Upgrade Wizard", 14);
    sizer->Add(5, 5);
    // The catalogue holds the message as html; the line shows it as the text it reads.
    welcomeLine(this, sizer,
                PlainCatalogueText(QuorMessageHashHelper::GetQuorMsg("bluw_welcome_page", nullptr).m_html));

    const int bootType = m_bootType;
    if (bootType == ECUInfo::BOOT_UHEX)
    {
        welcomeLine(this, sizer, "You have universal bootloader.\nYou don't need bootloader upgrade.", 12,
                    wxColour(0, 128, 64));
        sizer->AddStretchSpacer();
        welcomeLine(this, sizer, "Click Finish to exit");
    }
    else
    {
        if (bootType == ECUInfo::BOOT_HEX)
            welcomeLine(this, sizer, "You have old bootloader.\nYou need bootloader upgrade.", 12,
                        wxColour(192, 0, 0));
        else
            welcomeLine(this, sizer, "You have net bootloader.\nYou could upgrade bootloader.", 12,
                        wxColour(255, 128, 0));
        sizer->AddStretchSpacer();
    }
    SetSizer(sizer);
    Layout();
    applyButtons();
}

void WelcomePage::applyButtons()
{
    wxWindow* wizard = GetParent();
    if (wxWindow* back = wizard->FindWindow(wxID_BACKWARD))
        back->Disable();
    if (m_bootType != ECUInfo::BOOT_UHEX)
        return;
    if (wxWindow* next = wizard->FindWindow(wxID_FORWARD))
        next->Disable();
    if (auto* cancel = dynamic_cast<wxButton*>(wizard->FindWindow(wxID_CANCEL)))
        cancel->SetLabel("Finish");
}

void WelcomePage::OnPageShown(wxWizardEvent& event)
{
    // The wizard sets its buttons from the page chain as it shows a page; this page's rule wins.
    applyButtons();
    event.Skip();
}

void WelcomePage::OnCancel(wxWizardEvent& event)
{
    WizardLinkLoan::giveBackFrom(this, m_controller);
    event.Skip();
}

BootLoaderUpgradeWizard::BootLoaderUpgradeWizard(wxWindow* parent, QuorDeviceControllerBase* controller)
    : m_controller(controller), m_linkLoan(controller)
{
    wxBitmap side;
    const wxString banner = DirHelper::GetPath(DH_ICONS, true) + "quordesk-banner-dlg.png";
    if (wxFileName::FileExists(banner) && side.LoadFile(banner, wxBITMAP_TYPE_PNG))
        createBitmap(side);
    SetExtraStyle(GetExtraStyle() | wxWIZARD_EX_HELPBUTTON);
    Create(parent, wxID_ANY, "BootLoader Upgrade Wizard", side, wxDefaultPosition, wxCAPTION);

    // The pages find the wizard's buttons when they are built, so the buttons exist by now.
    m_pages[0] = new WelcomePage(this, controller);
    m_pages[1] = new CheckDevicePage(this, controller);
    m_pages[2] = new SessionPage(this, controller, m_bootloaderPath);
    m_pages[3] = new UploadBootLoaderPage(this, controller, m_bootloaderPath);
    for (int i = 0; i + 1 < PageSlots && m_pages[i + 1]; ++i)
        wxWizardPageSimple::Chain(static_cast<wxWizardPageSimple*>(m_pages[i]),
                                  static_cast<wxWizardPageSimple*>(m_pages[i + 1]));
    GetPageAreaSizer()->Add(m_pages[0]);

    m_linkLoan.take();
}

wxWizardPage* BootLoaderUpgradeWizard::GetPage(unsigned index) const
{
    return index >= PageSlots ? m_pages[0] : m_pages[index];
}

void BootLoaderUpgradeWizard::createBitmap(wxBitmap& bitmap)
{
    wxAgg2 canvas(&bitmap);
    if (!canvas.IsCreated())
        return;
    // Without the title's font the picture is shown as it is.
    if (!canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + "HFutura2.ttf", 26.0, 0.5, 0))
        return;
    // The banner carries the program's emblem and name in its upper part: the title stands across its
    // plain lower part, a line under the other, each centred, so that it crosses neither.
    const double width = bitmap.GetWidth();
    double top = bitmap.GetHeight() * TitleTop;
    for (const wxString line : {"BootLoader", "Upgrade"})
    {
        // Where the letters' ink lies around the point they are drawn at, measured at a point well inside
        // the picture, since ink beyond its edges is not counted.
        const wxRealPoint at(width / 4, bitmap.GetHeight() / 2.0);
        const wxRealRect bound = canvas.getTTFTextBoundReal(line, at.x, at.y);
        if (bound.width <= 0)
            continue;
        const double x = (width - bound.width) / 2 - (bound.x - at.x);
        const double y = top - (bound.y - at.y);
        // White one pixel up and left of the red: a light edge that keeps the title readable on a dark
        // banner.
        canvas.setPen(wxColour(255, 255, 255, 255));
        canvas.drawTTFText(x - 1, y - 1, line);
        canvas.setPen(wxColour(190, 0, 0, 255));
        canvas.drawTTFText(x, y, line);
        top += bound.height + 6;
    }
    std::unique_ptr<wxBitmap> drawn(canvas.renderToBitmap(true));
    if (drawn && drawn->IsOk())
        bitmap = *drawn;
}

void BootLoaderUpgradeWizard::OnPageChanged(wxWizardEvent& event)
{
    event.Skip();
}

void BootLoaderUpgradeWizard::OnCancel(wxWizardEvent& event)
{
    event.Skip();
}

void BootLoaderUpgradeWizard::OnWizardFinished(wxWizardEvent& event)
{
    if (m_restartAfterFinish)
    {
        m_linkLoan.givenBack();
        m_controller->start(6);
    }
    event.Skip();
}

void BootLoaderUpgradeWizard::OnWizardHelp(wxWizardEvent&)
{
    HelpUtil::showHelp("Bootloader Upgrade");
}

void BootLoaderUpgradeWizard::OnGeneralEvent(GeneralEvent& event)
{
    LOG_HERE("bootloader upgrade: " + event.GetString());
}
