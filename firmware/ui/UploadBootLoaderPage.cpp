#include "firmware/ui/UploadBootLoaderPage.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/FirmwareData.h"
#include "comm/device/boot/FirmwareUploader.h"
#include "comm/device/boot/IHexParser.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "firmware/ui/BootLoaderUpgradeWizard.h"
#include "firmware/ui/WizardLinkLoan.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

UploadBootLoaderPage::UploadBootLoaderPage(wxWizard* wizard, QuorDeviceControllerBase* controller,
                                           wxString& bootloaderPath)
    : ProgressWizardPage(wizard), m_controller(controller), m_bootloaderPath(bootloaderPath),
      m_end("Tools > Firmware > BootLoader Upgrade Wizard"), m_link(controller, OperationUnit::linksOwn()),
      m_okImage(pageIcon("ul-ok-l.png")), m_errorImage(pageIcon("ul-error-l.png"))
{
    m_showMessage = [this](const wxString& title, const wxString& text) {
        wxMessageBox(text, title, wxOK | wxICON_ERROR | wxCENTRE, this);
    };
    m_starter = [this](CommunicationControllerClient* client) { m_link.run(client); };
    m_end.onEnd([this] {
        m_running = false;
        m_ended = true;
        showOutcome(false, "Upload Bootloader failed.");
    });
    m_end.whenSilent([this](wxString& why, wxString&) {
        endShort(why, FirmwareUploader::stopAfter(*m_image, m_acknowledged, true));
    });
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &UploadBootLoaderPage::OnPageShown, this);
    Bind(wxEVT_WIZARD_CANCEL, &UploadBootLoaderPage::OnCancel, this);
    Bind(wxEVT_FIRMWARE_UPLOAD, &UploadBootLoaderPage::OnUploadEvent, this);
    Bind(wxEVT_COMMUNICATION, &UploadBootLoaderPage::OnCommunicationEvent, this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, "Uploading progress");
    title->SetFont(boldFont(12));
    sizer->Add(title, 0, wxALL | wxEXPAND, 3);
    sizer->Add(10, 10);
    auto* grid = new wxFlexGridSizer(1, 2, 0, 0);
    m_statusImage = new wxStaticBitmap(this, wxID_ANY, m_okImage);
    m_statusImage->Hide();
    grid->Add(m_statusImage, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_status = new wxStaticText(this, wxID_ANY, "Uploading bootloader");
    grid->Add(m_status, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_hint = finishLayout(sizer, grid, 5);
}

UploadBootLoaderPage::~UploadBootLoaderPage()
{
    // Cancel is off while the client runs; should the wizard go anyway, the upload ends before the image
    // it reads and the page it reports to go away.
    m_link.end();
}

void UploadBootLoaderPage::OnPageShown(wxWizardEvent& event)
{
    event.Skip();
    enableButton(wxID_BACKWARD, false);
    enableButton(wxID_FORWARD, false);
    // An earlier page that found nothing to go on with relabels Cancel "Finish"; on this last page the
    // wizard's own Next reads "Finish" already, and a second one would leave the user to guess which ends
    // the upgrade.
    labelButton(wxID_CANCEL, "&Cancel", true);
    LOG_HERE("bootloader image: " + m_bootloaderPath);

    IHexParser reader(m_controller->getDevice());
    const int read = reader.parse(m_bootloaderPath, true);
    if (read != 0 && read != IHexParser::ERROR_BAD_RECORD)
    {
        LOG_HERE("Error: hex File does not exist!");
        m_showMessage("Upload bootloader", "File not found!\n" + m_bootloaderPath);
        return;
    }
    m_image.reset(reader.getFirmwareData());
    // Every page must lie in the bootloader's own pages, and every record must be good, before a
    // single byte goes out: a half-written bootloader leaves the ECU without one.
    wxString error;
    if (read != 0 || !m_image)
        error = reader.getError().empty() ? wxString("the image cannot be read") : reader.getError();
    else
    {
        m_image->m_ascending = false;
        m_image->m_firstValidPage = FirstBootloaderPage;
        m_image->m_lastValidPage = LastBootloaderPage;
        m_image->m_eraseBeforeUpload = false;
        m_image->validateForUpload(error);
    }
    if (!error.empty())
    {
        LOG_HERE("bootloader image refused: " + error);
        m_ended = true;
        showOutcome(false, "Upload Bootloader failed.");
        return;
    }
    enableButton(wxID_CANCEL, false);
    startBar();
    m_running = true;
    m_end.heard();
    m_starter(new FirmwareUploader(this, this, m_image.get(), m_controller->getFirmwareInfo().getBootType()));
}

void UploadBootLoaderPage::OnFirmwareUploaderEvent(FirmwareUploadEvent& event)
{
    AddPendingEvent(event);
}

void UploadBootLoaderPage::OnFirmwareUploadLinkLost(const FirmwareUploadStop& stop)
{
    if (m_ended)
        return;
    endShort("the connection to the ECU was lost", stop);
}

void UploadBootLoaderPage::endShort(const wxString& why, const FirmwareUploadStop& stop)
{
    wxString kept = FirmwareUploader::describeStop(stop);
    kept << (stop.written.empty() && stop.onItsWay < 0 ? ". The bootloader in the ECU is as it was."
                                                       : ". The bootloader in the ECU is written in part: "
                                                         "run the upgrade again once the ECU answers.");
    // Told from the link's report, which no window raised: the box comes over the wizard, not after it.
    ModalQueue::RaisedBy raisedBy(this);
    m_end.notFinished(why, kept);
}

void UploadBootLoaderPage::OnTimeout()
{
    CommunicationEvent event(CommunicationEvent::TIMEOUT);
    AddPendingEvent(event);
}

void UploadBootLoaderPage::OnUploadEvent(FirmwareUploadEvent& event)
{
    LOG_HERE(wxString::Format("Page index: %d / %d, event: %d", event.GetPageIndex(), event.GetPageCount(),
                              event.GetId()));
    if (m_ended)
        return;
    m_end.heard();
    if (event.GetId() == FirmwareUploadEvent::PAGE_UPLOADED)
        ++m_acknowledged;
    if (event.GetId() != FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED)
        return;
    m_end.finished();
    m_running = false;
    m_ended = true;
    showOutcome(true, "Upload Bootloader succeeded.");
    if (auto* wizard = dynamic_cast<BootLoaderUpgradeWizard*>(GetParent()))
        wizard->setRestartAfterFinish(true);
    enableButton(wxID_FORWARD, true);
    enableButton(wxID_CANCEL, true);
}

void UploadBootLoaderPage::OnCommunicationEvent(CommunicationEvent&)
{
    if (m_ended)
        return;
    // The client tells no more than that it stopped: what it sent of the page after the last acknowledged
    // one is not known here.
    endShort("the ECU did not answer in time, or refused a page",
             FirmwareUploader::stopAfter(*m_image, m_acknowledged, true));
}

void UploadBootLoaderPage::showOutcome(bool ok, const wxString& text)
{
    stopBar();
    m_status->SetLabel(text);
    m_status->SetFont(boldFont());
    m_statusImage->SetBitmap(ok ? m_okImage : m_errorImage);
    m_statusImage->Show();
    m_hint->SetLabel("Click Finish to exit");
    m_hint->Show();
    Layout();
    if (ok)
        return;
    // After a failure Cancel is the one way out, through detection: it reads "Finish", and the wizard's
    // own Finish (its Next on the last page, greyed) goes out of sight, so that one Finish shows.
    labelButton(wxID_CANCEL, "Finish", true);
    if (wxWindow* next = GetParent()->FindWindow(wxID_FORWARD))
    {
        next->Hide();
        GetParent()->Layout();
    }
}

void UploadBootLoaderPage::OnCancel(wxWizardEvent& event)
{
    // After a failure (or before anything was sent) the link would otherwise stay stopped.
    if (!m_running)
        WizardLinkLoan::giveBackFrom(this, m_controller);
    event.Skip();
}
