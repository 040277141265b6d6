/*
 * Builds the report dialog in code and takes a package through up to three background jobs:
 * checksums of the configuration folder, the zip, and the upload. The jobs post progress events to
 * the dialog; OnProgressEvent sorts them by id, and the finished event of one job starts the next
 * on the GUI thread. The unique pointers own the jobs, while m_currentJob only points at the
 * running one: it marks the dialog as busy and lets handlers drop events of a job that no longer
 * counts. Values given through SetInfo must be in place before ShowModal, which builds the
 * controls from them.
 */
#include "errorreport/ui/ErrorReportDialog.h"

#include "canvas/bcButton.h"
#include "canvas/bcCheckBox.h"
#include "canvas/bcLabel.h"
#include "canvas/bcLinkLabel.h"
#include "canvas/bcParentPanel.h"
#include "canvas/bcProgressBar.h"
#include "canvas/bcRadioButton.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcStaticLine.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/ProcessBase.h"
#include "common/ZipJobs.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "drawing/DrawHelper.h"
#include "drawing/IconSetsHelper.h"
#include "errorreport/ErrorReportDesc.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportAnswers.h"
#include "errorreport/ReportJobs.h"
#include "errorreport/ReportPackager.h"
#include "errorreport/ui/ErrorReportListDialog.h"
#include "errorreport/ui/ErrorReportPrompter.h"
#include "errorreport/ui/ReportLabels.h"

#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/time.h>

#include <atomic>
#include <chrono>

namespace {
using reportui::newLabel;
constexpr long kButtonStyle = 0x405;
// CreateReport switches the bar to its animated style and back, so both places must use this same
// value.
constexpr long kProgressStyle = bcPB_VALUE_TEXT | 0x40;
const char* const kWikiAddress = "https://www.quordesk.com";

/// The checksums of the configuration folder on a worker: progress by files (at most 20 a second) and, at
/// the end, the text of "configdir.md5" with the finished mark, also for a folder without files.
class ChecksumJob : public ProcessBase
{
public:
    // The handler is a plain pointer, so the job must end before the dialog does; the dialog owns
    // the job and stops it in its own destructor.
    ChecksumJob(wxEvtHandler* handler, const wxString& folder) : m_handler(handler), m_folder(folder) {}
    // Stopping here, and not in the base class, keeps the worker from using m_folder and process()
    // after this part of the object is gone.
    ~ChecksumJob() override { stopForDestruction(); }

    bool process() override
    {
        // One second back, so that the first file is reported without waiting for the 50 ms to
        // pass.
        auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        const wxString text = ReportPackager::ConfigChecksum(m_folder, [&](size_t done, size_t count) {
            const auto now = std::chrono::steady_clock::now();
            // The last file always gets through, however soon it follows the one before, so the
            // bar reaches the full count. With 100 files done in 120 ms, the first, a few between
            // and 100 of 100 are posted.
            if (done != count && now - last < std::chrono::milliseconds(50))
                return;
            last = now;
            ProgressEvent progress(ErrorReportDialog::ID_CHECKSUM_JOB);
            progress.SetValue(ProgressEvent::KEY_TOTAL, wxVariant(static_cast<long>(count)));
            progress.SetValue(ProgressEvent::KEY_DONE, wxVariant(static_cast<long>(done)));
            m_handler->AddPendingEvent(progress);
        });
        ProgressEvent end(ErrorReportDialog::ID_CHECKSUM_JOB);
        end.SetValue(ProgressEvent::KEY_FINISHED, wxVariant(true));
        // Building the string from its characters gives the event a buffer of its own, not one
        // shared with the worker's text.
        end.SetValue(ProgressEvent::KEY_RESULT_TEXT, wxVariant(wxString(text.wc_str())));
        m_handler->AddPendingEvent(end);
        return false;
    }

private:
    wxEvtHandler* m_handler;
    wxString m_folder;
};

bcStaticLine* newLine(BitmapCanvasParentBase* host, const wxString& caption)
{
    auto* line = new bcStaticLine(host, -1, wxDefaultPosition, wxDefaultSize, BCSL_HORIZONTAL);
    line->SetLabel(caption);
    line->SetLabelPos(15);
    return line;
}

// An unreadable file and one of zero bytes both read "Not available"; other sizes are shown with
// one decimal place.
wxString readableSize(const wxString& path)
{
    const wxULongLong size = wxFileName::GetSize(path);
    if (size == wxInvalidSize || size == 0)
        return _("Not available");
    return wxFileName::GetHumanReadableSize(size, _("Not available"), 1);
}
} // namespace

// All button clicks arrive in one handler, which skips ids it doesn't know. The job events are
// bound in the constructor instead.
wxBEGIN_EVENT_TABLE(ErrorReportDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, ErrorReportDialog::OnButton)
    EVT_RADIOBUTTON(ErrorReportDialog::ID_RADIO_CREATE, ErrorReportDialog::OnRadioButton)
    EVT_RADIOBUTTON(ErrorReportDialog::ID_RADIO_EARLIER, ErrorReportDialog::OnRadioButton)
    EVT_CHAR_HOOK(ErrorReportDialog::OnCharHook)
    EVT_CLOSE(ErrorReportDialog::OnClose)
wxEND_EVENT_TABLE()

ErrorReportDialog::ErrorReportDialog(wxWindow* parent, int mode)
    : wxDialog(parent, -1, ReportDialogDesc::GetModeValues(mode)[ReportDialogDesc::KeyTitle].MakeString()),
      m_mode(mode)
{
    // The controls don't exist yet; BuildGUI makes them. The title above is looked up with the
    // parameter because the base class is initialised before m_mode.
    Logger::log(LOG_MESSAGE, wxString::Format("ErrorReportDialog::ErrorReportDialog mode=%d", mode));
    // Bound without an id because three jobs post this event type; OnProgressEvent tells them
    // apart.
    Bind(wxEVT_PROGRESS, &ErrorReportDialog::OnProgressEvent, this);
    Bind(wxEVT_GENERAL, &ErrorReportDialog::OnGeneralEvent, this, ID_GENERAL);
}

// The jobs hold this dialog as their event handler, so they must be ended while it still is a
// whole object.
ErrorReportDialog::~ErrorReportDialog()
{
    stopJobs();
}

// The time of reading differs by key: "msg" is used once when the controls are built,
// "skip_opening_panel" and "otherfiles" when the dialog is shown, and the log and configuration
// again when a package is created.
void ErrorReportDialog::SetInfo(const wxString& key, const wxVariant& value)
{
    m_info[key] = value;
}

wxVariantIntHash& ErrorReportDialog::GetDialogDesc()
{
    return ReportDialogDesc::GetModeValues(m_mode);
}

bool ErrorReportDialog::hasCfgOrLogFile()
{
    // Looking up a missing key adds a null value, whose text is empty, so a key never set counts
    // as nothing to attach. That insertion is also why this method can't be const.
    return !m_info["quorlog"].MakeString().empty() || !m_info["quorcfgData"].MakeString().empty();
}

wxString ErrorReportDialog::GetErrorDir()
{
    return ReportPackager::GetErrorDir();
}

void ErrorReportDialog::BuildGUI()
{
    // ShowModal calls this each time it runs; a second pass would add every page and button again.
    if (m_built)
        return;
    Logger::log(LOG_MESSAGE, "ErrorReportDialog::BuildGUI");
    wxVariantIntHash& desc = GetDialogDesc();
    auto* main = new wxBoxSizer(wxVERTICAL);

    // Head: the mode's picture on its colour.
    m_head = new bcParentPanel(this, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    m_head->SetBackgroundColour(wxColour(desc[ReportDialogDesc::KeyColour].MakeString()));
    auto* headSizer = new wxBoxSizer(wxVERTICAL);
    auto* picture = new bcStaticBitmap(
        m_head, -1, DrawHelper::GetImage(desc[ReportDialogDesc::KeyIcon].MakeString(), DH_GRAPHICS),
        wxDefaultPosition, wxDefaultSize, 0);
    headSizer->Add(picture->W(), 1, wxEXPAND | wxALL, 10);
    m_head->SetSizer(headSizer);
    main->Add(m_head, 0, wxEXPAND, 0);

    // Opening page.
    auto* opening =
        new bcPageParentPanel(this, 0, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    auto* openingSizer = new wxBoxSizer(wxVERTICAL);
    wxString help = "If problem is related to engine specific setting, reference to\n";
    help << kWikiAddress << "/wiki/index.php?page=MembersPage page\n"
         << "with detailed info ( is absolutely essential).\n"
         << "Also recommended to copy the received \"sharing URL\" to the wiki page.";
    openingSizer->Add(newLabel(opening, help)->W(), 0, wxALL, 5);
    openingSizer->Add(newLabel(opening, "What do you want do?")->W(), 0, wxALL, 5);
    auto* createRadio = new bcRadioButton(opening, ID_RADIO_CREATE, "Create a new report", 1,
                                          wxDefaultPosition, wxDefaultSize, BCRB_FITSIZE);
    createRadio->SetValue(true);
    openingSizer->Add(createRadio->W(), 0, wxEXPAND | wxLEFT, 20);
    openingSizer->Add(10, 10);
    auto* earlierRadio = new bcRadioButton(opening, ID_RADIO_EARLIER, "Send previously created report", 1,
                                           wxDefaultPosition, wxDefaultSize, BCRB_FITSIZE);
    openingSizer->Add(earlierRadio->W(), 0, wxEXPAND | wxLEFT, 20);
    opening->SetSizer(openingSizer);
    main->Add(opening, 0, wxEXPAND | wxALL, 5);
    // The position in m_pages is the page number PanelNavigate works with: 0 opening, 1 create, 2
    // earlier packages. The pages must be pushed in this order.
    m_pages.push_back(opening);

    // Both helpers enter the button in m_buttons, which is how Button() finds it later. A button
    // made without them could not be enabled or disabled by id.
    auto addButton = [this](BitmapCanvasParentBase* host, int id, const wxString& text) {
        auto* button = new bcButton(host, id, text, wxDefaultPosition, wxDefaultSize, kButtonStyle);
        button->SetStyleFlag(0x1000);
        m_buttons.emplace_back(id, button);
        return button;
    };
    auto addIconButton = [this](BitmapCanvasParentBase* host, int id, IconSetIconName icon) {
        auto* button = new bcButton(host, id, IconSetsHelper::GetImage(icon, ICONSET_SIZE_16),
                                    wxDefaultPosition, wxDefaultSize, kButtonStyle);
        button->SetImgLabel(IconSetsHelper::GetImage(ICONSET_RAISED_WHITE, icon, ICONSET_SIZE_16),
                            BCB_IMG_PRESSED);
        button->SetStyleFlag(0x1000);
        m_buttons.emplace_back(id, button);
        return button;
    };

    // Create page.
    m_createPage =
        new bcPageParentPanel(this, 1, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    m_createSizer = new wxBoxSizer(wxVERTICAL);
    m_createSizer->Add(newLine(m_createPage, "Select files")->W(), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    m_logConfigBox =
        new bcCheckBox(m_createPage, -1, "Quor log/config file", wxDefaultPosition, wxDefaultSize, 0x101);
    m_createSizer->Add(m_logConfigBox->W(), 0, wxEXPAND | wxALL, 5);
    auto* otherLink = new bcLinkLabel(m_createPage, bcLinkInfo("Other files..."), ID_OTHER_FILES);
    otherLink->Bind(wxEVT_BCLINK, &ErrorReportDialog::OnOtherToggle, this);
    m_createSizer->Add(otherLink->W(), 0, wxLEFT | wxRIGHT, 5);
    m_otherFilesRow = new wxBoxSizer(wxHORIZONTAL);
    // The list sorts itself and allows several selections, so an index says nothing about the
    // order in which files were added, and removal has to handle a whole set of indexes.
    m_otherFiles = new wxListBox(m_createPage, -1, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxLB_EXTENDED | wxLB_SORT);
    m_otherFilesRow->Add(m_otherFiles, 1, wxEXPAND | wxBOTTOM | wxLEFT, 5);
    auto* iconColumn = new wxBoxSizer(wxVERTICAL);
    iconColumn->Add(addIconButton(m_createPage, ID_ADD_FILES, ICONSET_ICON_FOLDER)->W(), 0, wxALL, 0);
    iconColumn->Add(addIconButton(m_createPage, ID_REMOVE_FILES, ICONSET_ICON_X)->W(), 0, wxALL, 0);
    iconColumn->Add(addIconButton(m_createPage, ID_EMPTY_FILES, ICONSET_ICON_RECYCLE_EMPTY)->W(), 0, wxALL,
                    0);
    m_otherFilesRow->Add(iconColumn, 0, 0, 0);
    m_createSizer->Add(m_otherFilesRow, 0, wxEXPAND, 0);
    // The row can be hidden only after it was added, since the sizer looks for it among its items.
    // ToggleOtherFiles flips this state.
    m_createSizer->Show(m_otherFilesRow, false, true);
    m_createSizer->Add(newLine(m_createPage, "Message")->W(), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    m_message = new wxTextCtrl(m_createPage, ID_MESSAGE, m_info["msg"].MakeString(), wxDefaultPosition,
                               wxSize(-1, 100), wxTE_MULTILINE | wxTE_PROCESS_TAB);
    m_createSizer->Add(m_message, 1, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // Only the error dialog has this choice; the other methods test m_reportType for null before
    // using it.
    if (IsErrorDialog())
    {
        grid->Add(newLabel(m_createPage, "Report type (required):")->W(), 0, wxALL, 5);
        // The order of these entries is a contract with ReportPackager: the selected index goes
        // into the package input, where 1 becomes "firmware", 2 "quordesk" and 0 "uncateg".
        const wxString types[] = {"- Please select -", "Firmware/Hardware related problem",
                                  "QuorDesk related problem"};
        m_reportType = new wxChoice(m_createPage, ID_REPORT_TYPE, wxDefaultPosition, wxDefaultSize, 3, types);
        m_reportType->SetSelection(0);
        grid->Add(m_reportType, 0, wxALL, 5);
    }
    wxString userName;
    // Without a settings object the field starts empty. CreateReport stores the name under the
    // same key, so it is offered again next time.
    if (ConfigBase* settings = ConfigHelper2::getConfig(0))
        userName = settings->getValue("/", "username", wxString());
    grid->Add(newLabel(m_createPage, "Username (optional):")->W(), 0, wxALL, 5);
    m_userName = new wxTextCtrl(m_createPage, -1, userName);
    grid->Add(m_userName, 0, wxEXPAND | wxALL, 5);
    grid->Add(
        newLabel(m_createPage, "QUOR wiki members page URL\n(required for firmware support request):")->W(),
        0, wxALL, 5);
    m_wikiPage = new wxTextCtrl(m_createPage, -1, wxEmptyString);
    grid->Add(m_wikiPage, 0, wxEXPAND | wxALL, 5);
    m_createSizer->Add(grid, 0, wxEXPAND, 0);
    // A mode without the option, or with it set to false, has no box; CreateReport then takes the
    // report as not secret.
    if (!desc[ReportDialogDesc::KeySecretOption].IsNull() &&
        desc[ReportDialogDesc::KeySecretOption].GetBool())
    {
        m_secretBox = new bcCheckBox(
            m_createPage, -1, "Keep it secret \n(only for technical support and whoever you send the URL)",
            wxDefaultPosition, wxDefaultSize, 0x101);
        m_createSizer->Add(m_secretBox->W(), 0, wxEXPAND | wxALL, 5);
    }
    auto* createButtons = new wxBoxSizer(wxHORIZONTAL);
    createButtons->Add(addButton(m_createPage, ID_CREATE_SEND, "Create and Send")->W(), 0, wxALL, 0);
    createButtons->Add(addButton(m_createPage, ID_CREATE_LATER, "Create and Send Later")->W(), 0, wxALL, 0);
    m_createSizer->Add(createButtons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    m_createPage->SetSizer(m_createSizer);
    m_createSizer->Fit(m_createPage);
    main->Add(m_createPage, 0, wxEXPAND | wxALL, 5);
    m_pages.push_back(m_createPage);
    m_createPage->Hide();

    // Earlier packages page.
    m_earlierPage = new bcPageParentPanel(this, 2, ID_EARLIER_PAGE, wxDefaultPosition, wxDefaultSize,
                                          wxTAB_TRAVERSAL, "panel");
    // The list is filled each time the page is shown, not here, so packages created in the
    // meantime appear in it.
    m_earlierPage->Bind(wxEVT_PAGE_SHOW, &ErrorReportDialog::OnPageShow, this);
    auto* earlierSizer = new wxBoxSizer(wxVERTICAL);
    earlierSizer->Add(newLabel(m_earlierPage, "Previously created reports:")->W(), 0, wxLEFT, 2);
    m_earlierList =
        new wxListBox(m_earlierPage, -1, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    earlierSizer->Add(m_earlierList, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    // This is only where earlier packages are listed. Browsing changes it, while new packages
    // still go to GetErrorDir().
    m_reportsFolder = GetErrorDir();
    m_folderLabel = newLabel(m_earlierPage, m_reportsFolder);
    folderRow->Add(m_folderLabel->W(), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    bcButton* browse = addButton(m_earlierPage, ID_BROWSE_DIR, "Browse other dir");
    browse->SetToolTip("Browse a dir for listing reports", true);
    folderRow->Add(browse->W(), 0, wxLEFT | wxRIGHT, 2);
    earlierSizer->Add(folderRow, 0, 0, 0);
    bcButton* sendSelected = addButton(m_earlierPage, ID_SEND_SELECTED, "Send selected report");
    sendSelected->SetToolTip("Open an existing error report package", true);
    earlierSizer->Add(sendSelected->W(), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    m_earlierPage->SetSizer(earlierSizer);
    earlierSizer->Fit(m_earlierPage);
    main->Add(m_earlierPage, 0, wxEXPAND | wxALL, 5);
    m_pages.push_back(m_earlierPage);
    m_earlierPage->Hide();
    // Bit 1 makes PanelNavigate pass over a page. It starts on this page to match the preselected
    // "Create a new report"; OnRadioButton moves it between the two pages.
    m_earlierPage->m_pageFlags |= 1;

    // Footer.
    m_footer = new bcParentPanel(this, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    auto* footerSizer = new wxBoxSizer(wxVERTICAL);
    footerSizer->Add(newLine(m_footer, "Current status")->W(), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    m_statusLabel = newLabel(m_footer, " ");
    footerSizer->Add(m_statusLabel->W(), 0, wxLEFT, 5);
    auto* progressRow = new wxBoxSizer(wxHORIZONTAL);
    m_progress = new bcProgressBar(m_footer, -1, wxDefaultPosition, wxSize(-1, 18), kProgressStyle);
    m_progress->SetProperty(BCPB_FORMAT, "%0.1f %%", false);
    progressRow->Add(m_progress->W(), 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    footerSizer->Add(progressRow, 0, wxEXPAND, 0);
    auto* navigation = new wxBoxSizer(wxHORIZONTAL);
    bcButton* prev = addButton(m_footer, ID_PREV, "<< Prev");
    prev->Enable(false);
    navigation->Add(prev->W(), 0, 0, 0);
    navigation->Add(addButton(m_footer, ID_NEXT, "Next >>")->W(), 0, 0, 0);
    navigation->AddStretchSpacer(1);
    navigation->Add(addButton(m_footer, ID_CLOSE, "Close")->W(), 0, 0, 0);
    footerSizer->Add(navigation, 0, wxEXPAND | wxTOP, 20);
    m_footer->SetSizer(footerSizer);
    main->Add(m_footer, 0, wxEXPAND | wxALL, 5);
    SetSizer(main);

    // With nothing to attach the box stays off and can't be ticked, so the user isn't promised a
    // log that would be missing from the package.
    if (hasCfgOrLogFile())
        m_logConfigBox->SetValue(true);
    else
        m_logConfigBox->Enable(false);
    main->SetSizeHints(this);
    m_built = true;
}

// Returns null for an unknown id, and for every id before BuildGUI. PanelNavigate uses the result
// unchecked, so the controls must have been built by then.
bcButton* ErrorReportDialog::Button(int id) const
{
    for (const auto& entry : m_buttons)
        if (entry.first == id)
            return entry.second;
    return nullptr;
}

int ErrorReportDialog::ShowModal(bool skipOpening)
{
    BuildGUI();
    // The call and the stored value can each ask for this. It takes the same step as the Next
    // button, so the buttons are updated too and Prev still leads back to the opening page.
    if (skipOpening || (!m_info["skip_opening_panel"].IsNull() && m_info["skip_opening_panel"].GetBool()))
        PanelNavigate(ID_NEXT);
    Centre(wxBOTH);
    for (const wxString& path : m_filesToAttach)
        m_otherFiles->Append(path);
    wxVariant& others = m_info["otherfiles"];
    // GetArrayString needs a variant of exactly this type, so an absent value or one of another
    // type is ignored.
    if (!others.IsNull() && others.GetType() == "arrstring")
        for (const wxString& path : others.GetArrayString())
            m_otherFiles->Append(path);
    return wxDialog::ShowModal();
}

void ErrorReportDialog::PanelNavigate(int direction)
{
    // One of the three pages is marked, so visible is 2 and last is 1. With the create page
    // marked, Next from page 0 gives target 1, which is marked, so the step is repeated and page 2
    // is shown. Prev from page 2 also meets page 1 and ends on page 0.
    int visible = 0;
    for (bcPageParentPanel* page : m_pages)
        if (!(page->m_pageFlags & 1))
            ++visible;
    const int last = visible - 1;
    const int step = direction == ID_NEXT ? 1 : -1;
    int target = m_currentPage + step;
    if (target >= visible)
        target = last;
    if (target < 0)
        target = 0;
    if (m_pages[target]->m_pageFlags & 1)
    {
        target += step;
        // Past the marked page: the last page of the list is the one after it.
        if (target >= static_cast<int>(m_pages.size()))
            target = static_cast<int>(m_pages.size()) - 1;
        if (target < 0)
            target = 0;
    }
    // At either end the clamped target can be the current page; showing and then hiding it would
    // leave the dialog empty.
    if (target != m_currentPage)
    {
        m_pages[target]->Show(true);
        m_pages[m_currentPage]->Hide();
        m_currentPage = target;
    }
    // The page on show decides: Next leads on only while an unmarked page lies behind it.
    bool more = false;
    for (size_t i = m_currentPage + 1; i < m_pages.size(); ++i)
        more = more || !(m_pages[i]->m_pageFlags & 1);
    Button(ID_PREV)->Enable(m_currentPage != 0);
    Button(ID_NEXT)->Enable(more);
    // A hidden page takes no room in the sizer, so the window has to be fitted again after the
    // exchange.
    relayout();
}

void ErrorReportDialog::relayout()
{
    if (!GetSizer())
        return;
    // Layout places the children in the present size; SetSizeHints then sets the new minimum and
    // fits the window to it.
    GetSizer()->Layout();
    GetSizer()->SetSizeHints(this);
}

void ErrorReportDialog::OnRadioButton(wxCommandEvent& event)
{
    // The two marks always change in opposite ways, so exactly one page stays reachable behind the
    // opening page. Nothing is shown here; the next step of PanelNavigate reads the marks.
    if (event.GetId() == ID_RADIO_EARLIER && event.GetInt() != 0)
    {
        m_earlierPage->m_pageFlags &= ~1u;
        m_createPage->m_pageFlags |= 1;
    }
    else
    {
        m_createPage->m_pageFlags &= ~1u;
        m_earlierPage->m_pageFlags |= 1;
    }
}

void ErrorReportDialog::SelectRadio(int id)
{
    // Runs the same handler as a real selection, but leaves the radio buttons themselves as they
    // are.
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetInt(1);
    OnRadioButton(event);
}

void ErrorReportDialog::Click(int id)
{
    // Goes through OnButton directly, so the busy test and the input checks apply as for a real
    // click, even if the button is disabled.
    wxCommandEvent event(wxEVT_BUTTON, id);
    OnButton(event);
}

bool ErrorReportDialog::CheckCfgLogFile()
{
    wxVariantIntHash& desc = GetDialogDesc();
    // Returns whether creation may go on. No question is asked if the mode doesn't want the
    // warning or the box is already ticked.
    const wxVariant& warn = desc[ReportDialogDesc::KeyConfigLogWarning];
    if (warn.IsNull() || !warn.GetBool() || m_logConfigBox->GetValue())
        return true;
    MsgDlgExtraButtonsObjArray buttons;
    // Appending is offered only if there is something to append; the answer 42 then ticks the box
    // that CreateReport reads.
    if (hasCfgOrLogFile())
        buttons.Add(MsgDlgExtraButtons(42, "Append config/log to report"));
    buttons.Add(MsgDlgExtraButtons(43, "Continue"));
    buttons.Add(MsgDlgExtraButtons(44, "Cancel create"));
    const int answer = ErrorReportPrompter::get().box(
        this,
        "Your error report does not contain config/log!\nPublish config/log makes bug finding esasier and "
        "faster.\n\nThanks,\nSupport Team.",
        bcLinkInfo(), "Warning", wxICON_WARNING, buttons);
    if (answer == 42)
    {
        m_logConfigBox->SetValue(true);
        return true;
    }
    // Only the cancel button stops the creation; any other answer goes on without log and
    // configuration.
    return answer != 44;
}

bool ErrorReportDialog::CheckMessage()
{
    return ReportDialogDesc::CheckMessage(m_mode, m_message ? m_message->GetValue() : wxString());
}

bool ErrorReportDialog::CheckReportTypeSelected() const
{
    // Entry 0 is the "- Please select -" line, so only 1 and 2 count as chosen; having no
    // selection (-1) fails as well. Without the choice there is nothing to check.
    if (m_reportType && m_mode == 0)
        return m_reportType->GetSelection() > 0;
    return true;
}

bool ErrorReportDialog::IsBusy() const
{
    // Every path that ends a job must clear this pointer, or the dialog would refuse all further
    // jobs.
    return m_currentJob != nullptr;
}

void ErrorReportDialog::updateJobButtons()
{
    // Nothing calls this automatically, so it has to follow each change of m_currentJob that
    // leaves the dialog open. Navigation and Close stay usable during a job.
    for (int id : {ID_CREATE_SEND, ID_CREATE_LATER, ID_SEND_SELECTED})
        if (bcButton* button = Button(id))
            button->Enable(!IsBusy());
}

void ErrorReportDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_CREATE_SEND:
    case ID_CREATE_LATER: {
        // One job at a time: a click during a job starts nothing over it.
        if (IsBusy() || !CheckCfgLogFile())
            return;
        const bool send = event.GetId() == ID_CREATE_SEND;
        // The type is required only for sending at once; a package for later may be created
        // without it and then carries "uncateg".
        if (send && !CheckReportTypeSelected())
        {
            ErrorReportPrompter::get().box(nullptr,
                                           "Please select the type of the report\nto relieve the work of the "
                                           "support team\n\nThank you",
                                           bcLinkInfo(), "Error", wxICON_ERROR | wxCANCEL,
                                           MsgDlgExtraButtonsObjArray());
            return;
        }
        if (!CheckMessage())
        {
            ErrorReportPrompter::get().box(nullptr, "Please write 8-10 words at least!", bcLinkInfo(),
                                           "Message", wxOK, MsgDlgExtraButtonsObjArray());
            return;
        }
        // The package is finished much later, in an event, so the wish to send it has to be
        // remembered; onZipEvent reads it.
        m_uploadAfterCreation = send;
        StartCreateConfigDirCheckSum();
        return;
    }
    case ID_SEND_SELECTED: {
        if (IsBusy())
            return;
        const int selected = m_earlierList->GetSelection();
        // With no selection the name stays empty and the list isn't asked for an invalid index;
        // the current package is then cleared below.
        const wxString name = selected == wxNOT_FOUND ? wxString() : m_earlierList->GetString(selected);
        wxString folder = m_reportsFolder;
        // A folder picked by browsing may come without its trailing separator, and the name would
        // otherwise be glued to the folder's own name.
        if (!folder.EndsWith(wxFileName::GetPathSeparator()))
            folder << wxFileName::GetPathSeparator();
        if (!name.empty() && SetCurrPackFile(folder + name))
            UploadReport();
        else
            SetCurrPackFile(wxString());
        return;
    }
    case ID_NEXT:
    case ID_PREV:
        PanelNavigate(event.GetId());
        return;
    case ID_CLOSE:
        // The jobs end before the modal loop does, so none of them posts to a dialog that is being
        // left.
        stopJobs();
        EndModal(4);
        return;
    case ID_ADD_FILES: {
        wxArrayString paths;
        if (ErrorReportPrompter::get().chooseFiles(this, paths))
            for (const wxString& path : paths)
                m_otherFiles->Append(path);
        return;
    }
    case ID_REMOVE_FILES: {
        wxArrayInt selections;
        m_otherFiles->GetSelections(selections);
        selections.Sort([](int* a, int* b) { return *a - *b; });
        // Each deletion moves the later entries up, so the highest index goes first. For 1 and 3,
        // entry 3 is deleted and then 1; the other way round, the old entry 3 would already be
        // number 2 and the wrong file would go.
        for (size_t i = selections.size(); i-- > 0;)
            m_otherFiles->Delete(selections[i]);
        return;
    }
    case ID_EMPTY_FILES:
        m_otherFiles->Clear();
        return;
    case ID_BROWSE_DIR: {
        wxString folder;
        if (!ErrorReportPrompter::get().chooseFolder(this, folder))
            return;
        m_reportsFolder = folder;
        m_folderLabel->SetLabel(folder);
        FillExistsReportList();
        relayout();
        return;
    }
    default:
        // Lets buttons this dialog doesn't know reach their default handling.
        event.Skip();
    }
}

void ErrorReportDialog::OnCharHook(wxKeyEvent& event)
{
    // Alt+F4 is led straight into OnClose, so this way out also stops the jobs first.
    if (event.GetKeyCode() == WXK_F4 && event.AltDown())
    {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
        close.SetEventObject(this);
        OnClose(close);
        return;
    }
    event.Skip();
}

void ErrorReportDialog::OnClose(wxCloseEvent&)
{
    // Never vetoed: a running job ends (the upload through its client) before the dialog goes.
    stopJobs();
    // EndModal is valid only while the modal loop runs; a dialog shown without it is just hidden.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void ErrorReportDialog::ToggleOtherFiles()
{
    // The list's own visibility serves as the state, so there is no separate flag that could fall
    // out of step. The layout then goes from the row through the page to the window, as each needs
    // the new size of the one inside.
    const bool shown = m_otherFiles->IsShown();
    m_createSizer->Show(m_otherFilesRow, !shown, true);
    m_otherFilesRow->Layout();
    m_createSizer->Layout();
    m_createSizer->Fit(m_createPage);
    relayout();
}

void ErrorReportDialog::OnOtherToggle(bcLinkEvent&)
{
    ToggleOtherFiles();
}

void ErrorReportDialog::OnPageShow(PagePerformEvent& event)
{
    // Skipping the event afterwards lets other handlers of the page see it too.
    FillExistsReportList();
    event.Skip();
}

void ErrorReportDialog::FillExistsReportList()
{
    if (!m_earlierList)
        return;
    m_earlierList->Clear();
    // Only the file names are listed; OnButton joins them with m_reportsFolder again, so the list
    // must be refilled whenever that folder changes.
    for (const wxString& path : ReportPackager::EarlierPackages(m_reportsFolder))
        m_earlierList->Append(wxFileName(path).GetFullName());
    // The first entry is the newest package, so "Send selected report" works without a selection
    // by the user.
    if (m_earlierList->GetCount() > 0)
        m_earlierList->SetSelection(0);
}

void ErrorReportDialog::setStatus(const wxString& text)
{
    // Does nothing before the footer exists. The footer is laid out again because the label's
    // width changes with its text.
    if (m_statusLabel)
    {
        m_statusLabel->SetLabel(text);
        if (m_footer && m_footer->GetSizer())
            m_footer->GetSizer()->Layout();
    }
}

void ErrorReportDialog::setProgress(double percent)
{
    if (!m_progress)
        return;
    // The jobs report every piece they write; the bar is redrawn at most 20 times a second, and always for
    // its start and end.
    const wxLongLong now = wxGetLocalTimeMillis();
    // An update of 40 percent that comes 30 ms after the last redraw is dropped, while 0 and 100
    // pass this test at once.
    if (percent > 0 && percent < 100 && now - m_lastProgress < 50)
        return;
    m_lastProgress = now;
    m_progress->SetValue(percent);
}

void ErrorReportDialog::StartCreateConfigDirCheckSum()
{
    wxVariantIntHash& desc = GetDialogDesc();
    const wxVariant& checksum = desc[ReportDialogDesc::KeyConfigChecksum];
    // A mode without checksums goes straight to the package; m_configChecksum is then empty and
    // "configdir.md5" is left out.
    if (checksum.IsNull() || !checksum.GetBool())
    {
        CreateReport();
        return;
    }
    setStatus("Create checksum of config folder...");
    // Dropping the old job first ends its worker before a new one is made; assigning alone would
    // have both alive for a moment.
    m_checksumJob.reset();
    m_checksumJob = std::make_unique<ChecksumJob>(this, DirHelper::GetPath(DH_CONFIG, false));
    // The job is made current before it starts, because onChecksumEvent ignores events of a job
    // that isn't current.
    m_currentJob = m_checksumJob.get();
    updateJobButtons();
    m_checksumJob->start(50);
}

void ErrorReportDialog::CreateReport()
{
    m_progress->SetStyle(bcPB_ANIMATED);
    m_progress->StartAnim();
    setStatus("Getting system informations...");
    setStatus("Package preparing & saving...");

    ReportPackageInput input;
    input.mode = m_mode;
    input.message = m_message->GetValue();
    input.userName = m_userName->GetValue();
    input.wikiPage = m_wikiPage->GetValue();
    // Both controls depend on the mode and may be missing; the defaults are not secret and type 0.
    input.secret = m_secretBox && m_secretBox->GetValue();
    input.reportType = m_reportType ? m_reportType->GetSelection() : 0;
    input.attachLogConfig = m_logConfigBox->GetValue();
    input.quorLog = m_info["quorlog"].MakeString();
    input.quorCfgName = m_info["quorcfgName"].MakeString();
    input.quorCfgData = m_info["quorcfgData"].MakeString();
    for (unsigned int i = 0; i < m_otherFiles->GetCount(); ++i)
        input.otherFiles.Add(m_otherFiles->GetString(i));
    input.configChecksum = m_configChecksum;

    if (ConfigBase* settings = ConfigHelper2::getConfig(0))
        settings->saveValue("/", "username", input.userName);

    const wxString folder = GetErrorDir();
    // Creates missing parent folders as well; the mode 0700 leaves the folder to its owner where
    // the system has such rights, since packages hold logs and settings.
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    const wxString path = ReportPackager::NewPackagePath(folder, wxDateTime::Now());
    m_zipJob.reset();
    // Members() returns entries the caller must own, and they pass straight to the zip job. The
    // job reports back to this dialog, where onZipEvent picks up its events.
    m_zipJob = std::make_unique<wxZipArchiveCreator>(path, ReportPackager::Members(input), this);
    m_currentJob = m_zipJob.get();
    updateJobButtons();
    m_progress->StopAnim();
    // Back to the percentage style, as the zip job reports numbers from here on.
    m_progress->SetStyle(kProgressStyle);
    m_zipJob->start(50);
    // The package already has the text, so clearing it here keeps old checksums out of the next
    // package.
    m_configChecksum.clear();
}

void ErrorReportDialog::OnProgressEvent(ProgressEvent& event)
{
    // Only the upload and the checksum job are known by their ids here; everything else is taken
    // as the zip job's.
    if (event.GetId() == ID_UPLOAD_JOB)
        onUploadEvent(event);
    else if (event.GetId() == ID_CHECKSUM_JOB)
        onChecksumEvent(event);
    else
        onZipEvent(event);
}

void ErrorReportDialog::onChecksumEvent(ProgressEvent& event)
{
    // Events are queued, so one can arrive after its job was stopped or replaced. Such an event
    // must not start a package.
    if (!m_checksumJob || m_currentJob != m_checksumJob.get())
        return;
    if (event.GetValue(ProgressEvent::KEY_FINISHED, wxVariant(false)).GetBool())
    {
        m_configChecksum = event.GetValue(ProgressEvent::KEY_RESULT_TEXT, wxVariant(wxString())).GetString();
        setProgress(100);
        // CreateReport makes the zip job current and updates the buttons, so they need no separate
        // update here. The finished checksum job is kept until the next start or stopJobs.
        m_currentJob = nullptr;
        CreateReport();
        return;
    }
    showJobProgress(event);
}

void ErrorReportDialog::showJobProgress(ProgressEvent& event)
{
    // Done of total (files or bytes); a missing value counts as 0.
    const long total = event.GetValue(ProgressEvent::KEY_TOTAL, wxVariant(0L)).GetLong();
    const long done = event.GetValue(ProgressEvent::KEY_DONE, wxVariant(0L)).GetLong();
    // Without a total the bar stays as it is, which also avoids dividing by zero. 3 of 8 gives
    // 37.5; the factor 100.0 keeps the division from being cut to whole numbers.
    if (total > 0)
        setProgress(100.0 * done / total);
}

void ErrorReportDialog::onZipEvent(ProgressEvent& event)
{
    if (!m_zipJob || m_currentJob != m_zipJob.get())
        return;
    if (!event.GetValue(ProgressEvent::KEY_FINISHED, wxVariant(false)).GetBool())
    {
        showJobProgress(event);
        return;
    }
    // At the end of a zip job the result text is the package's path, and the result code -1 means
    // that writing failed.
    const wxString path = event.GetValue(ProgressEvent::KEY_RESULT_TEXT, wxVariant(wxString())).GetString();
    const bool failed = event.GetValue(ProgressEvent::KEY_RESULT_CODE, wxVariant(0L)).GetLong() == -1;
    m_zipJob.reset();
    // Must be cleared before UploadReport below, which does nothing while the dialog is busy.
    m_currentJob = nullptr;
    updateJobButtons();
    if (failed)
    {
        // A package that did not reach the disk whole is neither offered nor sent.
        Logger::log(LOG_ERROR, "ErrorReportDialog: the package could not be written: " + path);
        wxRemoveFile(path);
        SetCurrPackFile(wxString());
        setStatus("The package could not be written.");
        return;
    }
    setStatus("Package created");
    setProgress(100);
    // The file is looked for once more before sending. A package meant for later stops here, with
    // its name and size as the status.
    if (SetCurrPackFile(path) && m_uploadAfterCreation)
        UploadReport();
}

bool ErrorReportDialog::SetCurrPackFile(const wxString& path)
{
    // Keeps m_currPack and the status line in step: either an existing file is recorded and shown,
    // or both are cleared. Callers use the result to decide whether to send.
    if (!path.empty() && wxFileName::FileExists(path))
    {
        m_currPack = path;
        setStatus("Current pack: " + wxFileName(path).GetFullName() + " (" + readableSize(path) + ")");
        return true;
    }
    m_currPack.clear();
    setStatus(" ");
    return false;
}

void ErrorReportDialog::UploadReport()
{
    if (IsBusy())
        return;
    // The file may have been removed since it was chosen, so its presence is tested again right
    // before sending.
    if (m_currPack.empty() || !wxFileName::FileExists(m_currPack))
    {
        // Nothing to send: an upload without a package is never started.
        SetCurrPackFile(wxString());
        return;
    }
    m_uploader.reset();
    m_uploader = std::make_unique<ReportUploader>(this, ID_UPLOAD_JOB);
    setStatus("Uploading package to server...");
    setProgress(0);
    // The last argument goes out as the form's "status" field: 12 for the sharing mode, 0
    // otherwise. A refusal means that no worker was started, so the dialog must not become busy.
    if (!m_uploader->UploadFiles(m_currPack, m_mode == ReportDialogDesc::ModeSharing ? 12 : 0))
    {
        SetCurrPackFile(wxString());
        return;
    }
    // Setting this after the start loses nothing: the worker's events are queued and handled on
    // this thread only after this method has returned.
    m_currentJob = m_uploader.get();
    updateJobButtons();
}

void ErrorReportDialog::onUploadEvent(ProgressEvent& event)
{
    if (!m_uploader || m_currentJob != m_uploader.get())
        return;
    if (!event.GetValue(ProgressEvent::KEY_FINISHED, wxVariant(false)).GetBool())
    {
        showJobProgress(event);
        return;
    }
    setStatus(" ");
    setProgress(0);
    // The dialog is made free before the message boxes below, so each of the ways out leaves the
    // buttons usable.
    m_currentJob = nullptr;
    updateJobButtons();
    // A setting that stopped the upload is told as that, not as a server that does not answer.
    const wxString stoppedBy =
        event.GetValue(ProgressEvent::KEY_STOPPED_BY, wxVariant(wxString())).GetString();
    if (!stoppedBy.empty())
    {
        ErrorReportPrompter::get().box(
            this, stoppedBy.Left(1).Upper() + stoppedBy.Mid(1) + ": nothing was sent.", bcLinkInfo(),
            "Message", wxOK | wxICON_ERROR, MsgDlgExtraButtonsObjArray());
        return;
    }
    const wxString text = event.GetValue(ProgressEvent::KEY_RESULT_TEXT, wxVariant(wxString())).GetString();
    // The text was converted for the event; ReportUploadResult takes UTF-8 bytes, so it is
    // converted back. An upload that failed on the way arrives here as an empty answer.
    const std::string answer(text.utf8_str());
    const ReportUploadResult result = ReportUploadResult::Handle(answer, m_store, wxDateTime::Now());
    if (result.outcome != ReportUploadResult::Accepted)
    {
        ErrorReportPrompter::get().box(this, result.FailureText(), bcLinkInfo(), "Message",
                                       wxOK | wxICON_ERROR, MsgDlgExtraButtonsObjArray());
        return;
    }
    MsgDlgExtraButtonsObjArray buttons;
    // Without a store there is no list to show, so the button is offered only with one.
    if (m_store)
        buttons.Add(MsgDlgExtraButtons(42, "Show previously sent reports"));
    // The link comes from the service: only a web address is offered for opening.
    bcLinkInfo link(result.HasWebLink() ? result.link : wxString(), result.link);
    const int pressed = ErrorReportPrompter::get().box(
        this, "The report is successfully uploaded.\nFollow the state of the report:", link, "Message",
        wxOK | wxICON_INFORMATION, buttons);
    if (pressed == 42 && m_store)
    {
        ErrorReportListDialog list(this, m_store, false);
        list.ShowModal();
    }
}

void ErrorReportDialog::stopJobs()
{
    // The upload is cancelled through its client first, as it may be waiting for the network; the
    // resets then destroy the jobs, whose destructors end their workers. With m_currentJob
    // cleared, events still in the queue are ignored. A second call, such as from the destructor
    // after OnClose, finds nothing left to do.
    if (m_uploader)
        m_uploader->Cancel();
    m_uploader.reset();
    m_zipJob.reset();
    m_checksumJob.reset();
    m_currentJob = nullptr;
}
