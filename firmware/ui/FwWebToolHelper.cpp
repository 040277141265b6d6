/*
 * Runs a window that lists the firmware packages of a server beside those in a local folder, moves
 * them between the two and installs them. The list request and batch installs run in worker jobs
 * that report back through queued wxEVT_COMMAND_ENTER events, told apart by id; the transfer
 * manager reports through the notify overloads. m_transferring and m_installing stop a download or
 * upload from starting while either job is under way. Init has to succeed before the lists, the
 * services and the transfer manager can be used. OpenFwWebTool checks the settings first, then
 * creates the window and calls Init.
 */
#include "firmware/ui/FwWebToolHelper.h"

#include "canvas/bcProgressDialog.h"
#include "common/Descriptors.h"
#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "firmware/config/web/FirmwarePackageService.h"
#include "firmware/config/web/FirmwareWebList.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "web/DataTransferMgr.h"
#include "web/HttpUploader.h"
#include "web/WebHelper.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Init reads the tick box's state under this key and OnAutoInstall writes it, so a changed key
// drops the choice users have stored.
const char* const WebInterfacePanel::AUTO_INSTALL_KEY = "/web/fwwebtool_autoinstall";

namespace {
/// The device the window's choice names; none before the window was built.
wxString chosenDevice(const wxComboBox* devices)
{
    return devices ? devices->GetStringSelection() : wxString();
}

// Formats a byte count with one decimal. DownloadSelectedFiles later parses this text back out of
// the Size column to estimate the total.
wxString humanSize(double bytes)
{
    // std::max with 0.0 first turns a negative count, and NaN too, into 0, since converting either
    // to an unsigned integer would be undefined. A size of 0 reads "Not available".
    return wxFileName::GetHumanReadableSize(
        wxULongLong(static_cast<unsigned long long>(std::max(0.0, bytes))), _("Not available"), 1);
}

/// A service answer used as an address: trimmed, and only when it is an http(s) address.
wxString serviceAddress(const wxString& answer, bool secureOnly = false)
{
    wxString address = answer;
    address.Trim(true).Trim(false);
    const wxString lower = address.Lower();
    // The scheme is compared in lower case, but the address keeps its own case. White space left
    // inside after trimming means the answer is an error page or several lines, not one address,
    // so the result is empty, which callers treat as a refusal.
    if (!(lower.StartsWith("https://") || (!secureOnly && lower.StartsWith("http://"))) ||
        address.find_first_of(" \t\r\n") != wxString::npos)
        return wxString();
    // Trailing slashes go because DownloadSelectedFiles joins the address and the package name
    // with a slash of its own.
    while (address.EndsWith("/"))
        address.RemoveLast();
    return address;
}

/// Orders names by their runs of digits as numbers, so that 1.2.10 follows 1.2.9.
int compareVersions(const wxString& a, const wxString& b)
{
    // Walks both names together, taking a run of digits as one step and any other character as one
    // step. For 1.2.10 against 1.2.9 the parts "1.2." match, then 10 is compared with 9 and the
    // result is 1; plain text order would put 1.2.10 first.
    size_t i = 0, j = 0;
    while (i < a.length() && j < b.length())
    {
        if (wxIsdigit(a[i]) && wxIsdigit(b[j]))
        {
            unsigned long x = 0, y = 0;
            while (i < a.length() && wxIsdigit(a[i]))
                x = x * 10 + (a[i++] - '0');
            while (j < b.length() && wxIsdigit(b[j]))
                y = y * 10 + (b[j++] - '0');
            if (x != y)
                return x < y ? -1 : 1;
            // Both indexes already stand behind their digit runs, so the character steps below are
            // skipped. Runs of equal value but different length, such as 02 and 2, count as equal.
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is used up here. The one with text left over sorts later: 1.2 comes before 1.2.1.
    return (a.length() - i) < (b.length() - j) ? -1 : ((a.length() - i) > (b.length() - j) ? 1 : 0);
}

/// Hands the files dropped on the window to it.
class PackageDropTarget : public wxFileDropTarget
{
public:
    // The window owns its drop target once SetDropTarget has taken it, so the plain owner pointer
    // stays valid for as long as the target lives.
    explicit PackageDropTarget(WebInterfacePanel* owner) : m_owner(owner) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        return m_owner->onDropFiles(files);
    }

private:
    WebInterfacePanel* m_owner;
};

// A share as a whole number from 0 to 100, as the progress bars need it: 1 of 3 gives 33, 150 of
// 100 gives 100, and an unknown whole of 0 gives 0.
int percent(double part, double whole)
{
    const double value = whole != 0 ? std::round(part / whole * 100.0) : 0.0;
    // Converting a non-finite double to int is undefined, so the test comes before the cast.
    return std::isfinite(value) && value > 0 ? static_cast<int>(std::min(value, 100.0)) : 0;
}
} // namespace

// Only prepares the frame, its list job and its event handlers. The controls, the descriptor and
// the transfer manager come with Init, so until then their pointers are not to be relied on.
WebInterfacePanel::WebInterfacePanel(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style | wxFRAME_FLOAT_ON_PARENT), m_timeOutTimer(this, ID_TIMEOUT)
{
    m_progressWatch.Start();
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetDropTarget(new PackageDropTarget(this));
    m_listProcess = std::make_unique<ThreadProcess<WebInterfacePanel>>(this);
    setProgramIcon(this);
    // Each two-id Bind covers a whole range of ids. The list ids and the install ids must keep
    // their order in the enum, with no foreign id between them, or events reach the wrong handler.
    Bind(wxEVT_COMMAND_ENTER, &WebInterfacePanel::OnDownloadList, this, ID_LIST_ANSWER, ID_LIST_NOTICE);
    Bind(wxEVT_COMMAND_ENTER, &WebInterfacePanel::OnTransferDone, this, ID_TRANSFER_DONE);
    Bind(wxEVT_COMMAND_ENTER, &WebInterfacePanel::OnBatchInstall, this, ID_INSTALLED_ONE, ID_BATCH_DONE);
    Bind(wxEVT_TIMER, &WebInterfacePanel::OnTimeOutTimer, this, ID_TIMEOUT);
    Bind(wxEVT_BUTTON, &WebInterfacePanel::OnButton, this);
    Bind(wxEVT_MENU, &WebInterfacePanel::OnMenu, this, ID_LOCAL_MENU);
    Bind(wxEVT_LIST_COL_CLICK, &WebInterfacePanel::OnListHeaderClick, this);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &WebInterfacePanel::OnLocalItemClick, this, ID_LOCAL_LIST);
    Bind(wxEVT_CHECKBOX, &WebInterfacePanel::OnAutoInstall, this, ID_AUTO_INSTALL);
    Logger::logf(LOG_MESSAGE, "WebInterfacePanel ctor, current pid=%i",
                 static_cast<int>(wxThread::GetCurrentId()));
}

WebInterfacePanel::~WebInterfacePanel()
{
    // No worker may reach a destroyed window: the transfer is cancelled without telling us, the list
    // request and a running install are waited for before the members go.
    m_timeOutTimer.Stop();
    if (m_transferMgr)
    {
        // The pointer must be cast to ObserverBase exactly as in Init, where it was added. It is
        // removed before Stop, so the end of the transfer is not reported to this half-destroyed
        // window.
        const int at = m_transferMgr->m_observers.Index(static_cast<ObserverBase*>(this));
        if (at != wxNOT_FOUND)
            m_transferMgr->m_observers.RemoveAt(at);
        m_transferMgr->Stop();
    }
    m_installQueue.Clear();
    // Resetting the jobs in the destructor's body, not leaving it to member destruction, keeps
    // m_desc and m_listAddress alive while a worker may still read them.
    m_installProcess.reset();
    m_listProcess.reset();
}

// Follows from m_desc, so the result means something only after Init has stored the descriptor.
// FillLocalList appends bare file names to it, which requires a trailing separator.
wxString WebInterfacePanel::GetLocalFolder() const
{
    return FirmwarePackageService::GetCacheFolder(m_desc);
}

void WebInterfacePanel::Init(const WIPDesc& desc)
{
    // The package folder goes into the web cache folder, which a fresh settings folder may not have yet.
    wxFileName::Mkdir(DirHelper::GetPath(DH_WEBCACHE, true), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // The status checker and the install service are used without further tests all over this
    // class, so a descriptor lacking either is refused before any control is built.
    if (!desc.IsOk(true) || !desc.m_statusChecker || !desc.m_installService)
    {
        // An empty window would only stand in the way of the box.
        FirmwareUiPrompter::get().messageBox("Wrong panel descriptor!", "Error",
                                             FirmwareUiPrompter::BOX_ERROR);
        return;
    }
    m_desc = desc;
    SetTitle(desc.m_title);

    wxFont bold = GetFont();
    bold.SetPointSize(13);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    auto* heading = new wxStaticText(this, wxID_ANY, m_desc.m_title, wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL);
    heading->SetFont(bold);
    auto* deviceLabel = new wxStaticText(this, wxID_ANY, "Device: ");
    m_deviceCombo = new wxComboBox(this, ID_DEVICE, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxCB_READONLY);
    wxArrayString devices;
    for (const auto& device : m_desc.m_deviceTypes)
        devices.Add(device.first);
    // Sorted before being appended, so the preselected device is the first by name, whatever order
    // the descriptor's container has.
    devices.Sort();
    m_deviceCombo->Append(devices);
    m_deviceCombo->SetSelection(0);
    m_autoInstallCheck = new wxCheckBox(this, ID_AUTO_INSTALL, "Auto install after download");
    m_autoInstallCheck->SetValue(QDPreferences::GetValueLong(AUTO_INSTALL_KEY, 0L) != 0);
    auto* webLabel = new wxStaticText(this, wxID_ANY, "Web");
    auto* localLabel = new wxStaticText(this, wxID_ANY, "Local");
    webLabel->SetFont(bold);
    localLabel->SetFont(bold);
    auto* serverText = new wxStaticText(this, wxID_ANY, m_desc.m_baseServer);
    auto* folderText = new wxStaticText(this, wxID_ANY, GetLocalFolder());
    m_loaderLabel = new wxStaticText(this, wxID_ANY, "Loading from the server...");
    m_remoteList = new wxListCtrl(this, ID_REMOTE_LIST, wxDefaultPosition, wxSize(400, 300), wxLC_REPORT);
    m_localList = new wxListCtrl(this, ID_LOCAL_LIST, wxDefaultPosition, wxSize(400, 300), wxLC_REPORT);
    InitLists();
    // A button whose flag is missing is never created and its pointer stays null; the sizer loop
    // below and EnableTransferControls both test for that.
    if (m_desc.m_flags & WIPDesc::FLAG_DOWNLOAD)
        m_downloadButton = new wxButton(this, ID_DOWNLOAD, "Download");
    if (m_desc.m_flags & WIPDesc::FLAG_UPLOAD)
        m_uploadButton = new wxButton(this, ID_UPLOAD, "Upload");
    m_installButton = new wxButton(this, ID_INSTALL, m_desc.m_installLabel);
    m_localMenu = std::make_unique<wxMenu>();
    // A placeholder: OnLocalItemClick puts the fitting text in before each popup.
    m_localMenu->Append(ID_LOCAL_MENU, "---");
    auto* closeButton = new wxButton(this, ID_CLOSE, "Close dialog");

    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_mainSizer->Add(heading, 0, wxEXPAND | wxALL, 5);
    auto* deviceRow = new wxBoxSizer(wxHORIZONTAL);
    deviceRow->Add(deviceLabel, 0, wxALIGN_CENTER_VERTICAL, 0);
    deviceRow->Add(m_deviceCombo, 1, wxLEFT, 5);
    m_mainSizer->Add(deviceRow, 0, wxALL, 5);
    m_mainSizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
                     wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    grid->AddGrowableRow(2);
    for (wxWindow* text : {static_cast<wxWindow*>(webLabel), static_cast<wxWindow*>(localLabel),
                           static_cast<wxWindow*>(serverText), static_cast<wxWindow*>(folderText)})
        grid->Add(text, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 1);
    auto* remoteColumn = new wxBoxSizer(wxVERTICAL);
    remoteColumn->Add(m_loaderLabel, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    remoteColumn->Add(m_remoteList, 1, wxEXPAND | wxALL, 1);
    grid->Add(remoteColumn, 1, wxEXPAND | wxALL, 1);
    grid->Add(m_localList, 1, wxEXPAND | wxALL, 1);
    grid->Add(m_autoInstallCheck, 0, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 1);
    grid->Add(m_installButton, 0, wxALL | wxALIGN_RIGHT, 1);
    m_mainSizer->Add(grid, 1, wxEXPAND | wxALL, 3);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : {m_downloadButton, m_uploadButton})
        if (button)
            buttons->Add(button, 0, wxALL, 5);
    buttons->Add(closeButton, 0, wxALL, 5);
    m_mainSizer->Add(buttons, 0, wxALIGN_CENTER, 0);
    SetSizerAndFit(m_mainSizer);
    m_mainSizer->SetSizeHints(this);
    Show();

    // The list request starts before the transfer manager exists, which is fine because its answer
    // is handled only when the event loop runs again, after Init has returned.
    FillRemoteList();
    FillLocalList();
    // Created after FillLocalList on purpose: that method calls ReSize only once the manager
    // exists, so the first layout is done a single time, just below.
    m_transferMgr = std::make_unique<DataTransferMgr>(false);
    m_transferMgr->SetSecureOnly(true);
    m_transferMgr->m_observers.Add(static_cast<ObserverBase*>(this));
    ReSize();
    // Bound last because ReSize works on both lists; a size event arriving earlier, from the
    // fitting or showing above, would find the window unfinished.
    Bind(wxEVT_SIZE, &WebInterfacePanel::OnSize, this);
}

void WebInterfacePanel::InitLists()
{
    // Starting widths only; ReSize soon recomputes the Name column. A list 400 wide counts as 396,
    // giving 198, 99 and 99, with 79 for Status.
    const int width = m_remoteList->GetSize().GetWidth() - 4;
    const struct
    {
        const char* heading;
        int format;
        int width;
    } columns[] = {{"Name", wxLIST_FORMAT_LEFT, width / 2},
                   {"Date", wxLIST_FORMAT_LEFT, width / 4},
                   {"Size", wxLIST_FORMAT_RIGHT, width / 4},
                   {"Status", wxLIST_FORMAT_RIGHT, width / 5}};
    for (int column = 0; column < 4; ++column)
    {
        // The server's list has no Status column, since a package's state is that of its local
        // copy. Columns 0 to 2 must stay alike in both lists because the shared code reads them by
        // index.
        if (column < 3)
            m_remoteList->InsertColumn(column, columns[column].heading, columns[column].format,
                                       columns[column].width);
        m_localList->InsertColumn(column, columns[column].heading, columns[column].format,
                                  columns[column].width);
    }
    // Each flag holds the direction the next click on that heading will use, so a first click
    // sorts descending.
    for (int column = 0; column < 3; ++column)
        m_localSortAscending[column] = m_remoteSortAscending[column] = false;
}

// Appends one package as a row. Column 0 keeps the bare file name, which is later read back as the
// key for downloading, installing and status lookups, so it must not be decorated.
int WebInterfacePanel::AddLine(const FirmwareWebListItem& item, wxListCtrl* list)
{
    const long row = list->InsertItem(list->GetItemCount(), item.m_filename);
    list->SetItem(row, 1, item.GetISODateTime());
    list->SetItem(row, 2, humanSize(static_cast<double>(item.m_size)));
    // The status checker is asked at the moment the row is added; ShowStatus refreshes the cell
    // after an install.
    if (list == m_localList)
        list->SetItem(row, 3, m_desc.m_statusChecker->GetStatus(item.m_filename, &m_desc));
    return 0;
}

void WebInterfacePanel::FillRemoteListByStr(const wxString& answer)
{
    FirmwareWebListItemObjArray items;
    // Without a service handler the base server is expected to answer with a plain Apache
    // directory listing; with one, the answer has the service's own list format. Rows are
    // appended, so the caller empties the list first.
    if (m_desc.m_serviceHandler.empty())
        FirmwareWebHelper::ParseListApache(answer, items, m_desc.m_filePattern);
    else
        FirmwareWebHelper::ParseList(answer, items, m_desc.m_filePattern);
    for (const FirmwareWebListItem& item : items)
        AddLine(item, m_remoteList);
}

void WebInterfacePanel::FillLocalList()
{
    m_localList->DeleteAllItems();
    const wxString folder = GetLocalFolder();
    wxDir dir(folder);
    wxString name;
    // A folder that cannot be opened leaves the list empty. GetFirst already delivers a name, so
    // the loop body runs before GetNext is asked for another.
    if (dir.IsOpened() && dir.GetFirst(&name, wxString(), wxDIR_FILES))
        do
            AddLocalFileToList(folder + name);
        while (dir.GetNext(&name));
    m_localList->SetColumnWidth(1, wxLIST_AUTOSIZE);
    m_localList->SetColumnWidth(2, wxLIST_AUTOSIZE);
    // Descending by name puts the highest version on top.
    SortList(m_localList, 0, false);
    if (m_transferMgr)
        ReSize();
}

void WebInterfacePanel::AddLocalFileToList(const wxString& path)
{
    FirmwareWebListItem item(m_desc.m_filePattern);
    // A file that ParseFile does not accept for the descriptor's pattern gets no row, so foreign
    // files in the folder do not show.
    if (item.ParseFile(path))
        AddLine(item, m_localList);
}

void WebInterfacePanel::SortList(wxListCtrl* list, int column, bool ascending)
{
    // A row moves whole, with whether it is selected: what the user chose is still what a download or an
    // install takes after the sort.
    struct Row
    {
        std::vector<wxString> cells;
        int state;
    };
    const int columns = list->GetColumnCount();
    const int kept = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // The rows are copied out in full, sorted as plain data and written back into the same row
    // positions, so no list item is inserted or deleted.
    std::vector<Row> rows(list->GetItemCount());
    for (size_t row = 0; row < rows.size(); ++row)
    {
        for (int c = 0; c < columns; ++c)
            rows[row].cells.push_back(GetListCtrlCellText(list, static_cast<long>(row), c));
        rows[row].state = list->GetItemState(static_cast<long>(row), kept);
    }
    // Only Name, Date and Size can be sorted. Status is column 3, and a request for it leaves the
    // rows as they are.
    if (column > 2)
    {
        Logger::log(LOG_MESSAGE, "wrong col");
        return;
    }
    // Equal rows must compare false in both directions, as a sort predicate requires; hence the
    // strict tests on the sign instead of a negated result. Being stable, the sort also keeps
    // equal rows in their former order when descending.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const int order = column == 0 ? compareVersions(a.cells[column], b.cells[column])
                                      : a.cells[column].CmpNoCase(b.cells[column]);
        return ascending ? order < 0 : order > 0;
    });
    for (size_t row = 0; row < rows.size(); ++row)
    {
        for (int c = 0; c < columns; ++c)
            SetListCtrlCellText(list, static_cast<long>(row), c, rows[row].cells[c]);
        // The mask makes a state of 0 clear the flags that the row formerly in this place left
        // behind. If the selected row moves from position 0 to 2, position 0 loses its selection
        // and 2 gains it.
        list->SetItemState(static_cast<long>(row), rows[row].state, kept);
    }
}

void WebInterfacePanel::OnListHeaderClick(wxListEvent& event)
{
    wxListCtrl* list = event.GetId() == ID_REMOTE_LIST  ? m_remoteList
                       : event.GetId() == ID_LOCAL_LIST ? m_localList
                                                        : nullptr;
    if (!list)
        return;
    // The two lists remember their directions apart, so sorting one does not turn the other's next
    // click around.
    auto& directions = list == m_remoteList ? m_remoteSortAscending : m_localSortAscending;
    bool& entry = directions[event.GetColumn()];
    // The flag is read before it is flipped: this click uses the stored direction and the next one
    // the opposite.
    const bool ascending = entry;
    entry = !entry;
    SortList(list, event.GetColumn(), ascending);
}

void WebInterfacePanel::ReSize()
{
    Layout();
    // Each Name column takes what its list's other columns leave.
    for (wxListCtrl* list : {m_remoteList, m_localList})
    {
        // With a client width of 396 and other columns of 99 and 99, Name gets 198. It never falls
        // below 40, so it stays visible when the others fill the list.
        int others = 0;
        for (int column = 1; column < list->GetColumnCount(); ++column)
            others += list->GetColumnWidth(column);
        list->SetColumnWidth(0, std::max(40, list->GetClientSize().GetWidth() - others));
    }
}

void WebInterfacePanel::OnSize(wxSizeEvent&)
{
    // The event is not skipped, so the frame's default handling does not lay out the controls; the
    // Layout call in ReSize does it.
    ReSize();
}

void WebInterfacePanel::OnLocalItemClick(wxListEvent&)
{
    // The first selected row decides the menu's text, while the command itself installs every
    // selected row through Install.
    const long row = m_localList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const int code = m_desc.m_statusChecker->StatusChecker(
        row < 0 ? wxString() : GetListCtrlCellText(m_localList, row, 3));
    // A package whose state has no install text (a broken archive, a missing file) offers no command.
    auto label = m_desc.m_installLabels.find(code);
    if (label == m_desc.m_installLabels.end())
        return;
    m_localMenu->SetLabel(ID_LOCAL_MENU, label->second);
    PopupMenu(m_localMenu.get());
}

wxString WebInterfacePanel::GetListCtrlCellText(wxListCtrl* list, long row, int column)
{
    wxListItem item;
    item.SetId(row);
    item.SetColumn(column);
    // GetItem fills in only the fields named by the mask, so without it the text would come back
    // empty. A row that does not exist gives an empty string as well.
    item.SetMask(wxLIST_MASK_TEXT);
    return list->GetItem(item) ? item.GetText() : wxString();
}

void WebInterfacePanel::SetListCtrlCellText(wxListCtrl* list, long row, int column, const wxString& text)
{
    list->SetItem(row, column, text);
}

// Returns the first row whose cell equals the text exactly, case included, or -1 when there is
// none.
int WebInterfacePanel::SearchCell(wxListCtrl* list, int column, const wxString& text)
{
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (GetListCtrlCellText(list, row, column) == text)
            return static_cast<int>(row);
    return -1;
}

bool WebInterfacePanel::isLoading() const
{
    // The label's visibility is the only record of a pending list request; before Init builds the
    // label, nothing is loading.
    return m_loaderLabel && m_loaderLabel->IsShown();
}

void WebInterfacePanel::ShowLoaderLabel(bool show)
{
    // The label sits in a nested sizer, so the search has to be recursive. Show returns false when
    // the window is not found, and then there is nothing to lay out again.
    if (m_mainSizer && m_mainSizer->Show(m_loaderLabel, show, true))
        m_mainSizer->Layout();
}

void WebInterfacePanel::FillRemoteList()
{
    // The timer counts milliseconds. A timeout of 0 or less becomes one second, so the request
    // always has some time to answer.
    m_timeOutTimer.StartOnce(std::max(1, m_desc.m_timeoutInSec) * 1000);
    ShowLoaderLabel(true);
    m_listTimedOut = false;
    // A request already under way is not doubled; it only gets a fresh timeout. This also keeps
    // m_listAddress from being rewritten while the worker reads it.
    if (m_listProcess->isRunning())
        return;
    m_listAddress = FirmwarePackageService::GetListAddress(m_desc, chosenDevice(m_deviceCombo));
    m_listProcess->start(50);
}

// The body of the list job, run off the GUI thread. It touches no control and shows no box; all it
// has to tell goes to OnDownloadList in two queued events, first the notice for the user log, then
// the answer.
bool WebInterfacePanel::process()
{
    auto* notice = new wxCommandEvent(wxEVT_COMMAND_ENTER, ID_LIST_NOTICE);
    notice->SetString(m_listAddress);
    wxQueueEvent(this, notice);
    Logger::log(LOG_MESSAGE, "WebInterfacePanel download list from: " + m_listAddress);
    URLDesc desc;
    WebProxyHelper::Fill(desc);
    desc.m_host = m_listAddress;
    auto* answer = new wxCommandEvent(wxEVT_COMMAND_ENTER, ID_LIST_ANSWER);
    // Blocks until the server answers or fails, which is why the request has a thread of its own.
    const WebHelper::SecurePage page = WebHelper::GetSecurePage(desc);
    // A refused certificate is no missing network: its reason goes with the answer, and trying again
    // would only meet it again.
    answer->SetInt(page.certificateRefused ? 1 : 0);
    // The int tells the handler how to read the string: with 1 it is the reason for the refusal,
    // with 0 the page's text, where empty means the server gave nothing.
    answer->SetString(page.certificateRefused ? page.failure : page.text);
    // wxQueueEvent takes ownership of the event, so it must not be touched after this call.
    wxQueueEvent(this, answer);
    return false;
}

void WebInterfacePanel::OnDownloadList(wxCommandEvent& event)
{
    if (event.GetId() == ID_LIST_NOTICE)
    {
        FirmwareUiPrompter::get().userLogHtml("Download firmware list from: " + event.GetString());
        return;
    }
    m_timeOutTimer.Stop();
    ShowLoaderLabel(false);
    // Copied and cleared at once, because askRetry below may start a new request through
    // FillRemoteList, which must not inherit the old time-out.
    const bool timedOut = m_listTimedOut;
    m_listTimedOut = false;
    if (event.GetInt() == 1)
    {
        FirmwareUiPrompter::get().messageBox("The firmware list cannot be fetched from " + m_listAddress +
                                                 ": " + event.GetString() + ".",
                                             "Error", FirmwareUiPrompter::BOX_ERROR);
        return;
    }
    // An empty answer counts as a failure. A time-out silences only this case: an answer that has
    // text is still listed, however late.
    if (event.GetString().empty())
    {
        // The user was told of the time-out already; the failure that follows it says nothing new.
        if (timedOut)
            return;
        if (FirmwareUiPrompter::get().askRetry(
                "The server (" + m_desc.m_baseServer + "/" + m_desc.m_serviceHandler +
                    ") is not available.\nMaybe the server is offline, or this computer is not connected to "
                    "the internet.",
                "Error"))
            FillRemoteList();
        return;
    }
    // The old rows go only now that a usable answer is here, so a failed refresh leaves the
    // previous list in place.
    m_remoteList->DeleteAllItems();
    FillRemoteListByStr(event.GetString());
    m_remoteList->SetColumnWidth(1, wxLIST_AUTOSIZE);
    m_remoteList->SetColumnWidth(2, wxLIST_AUTOSIZE);
    SortList(m_remoteList, 0, false);
    // The rows have just been sorted descending, so the next click on Name is set to turn them
    // ascending.
    m_remoteSortAscending[0] = true;
    ReSize();
}

void WebInterfacePanel::OnTimeOutTimer(wxTimerEvent&)
{
    m_listProcess->kill();
    // Set before the box opens: a modal box keeps handling events, so the killed request's empty
    // answer may arrive while it is up, and OnDownloadList must already know to stay silent.
    m_listTimedOut = true;
    ShowLoaderLabel(false);
    FirmwareUiPrompter::get().messageBox("The server (" + m_desc.m_baseServer + "/" +
                                             m_desc.m_serviceHandler + ") is timed out.",
                                         "Error", FirmwareUiPrompter::BOX_ERROR);
}

// Takes each dropped file into the package folder and installs it on the GUI thread, without the
// batch's progress dialog. A file that fails either step is passed over and the rest still get
// their turn.
bool WebInterfacePanel::onDropFiles(const wxArrayString& files)
{
    for (const wxString& path : files)
    {
        FirmwareWebListItem item(m_desc.m_filePattern);
        if (!FirmwareWebHelper::TakeLocalPackage(path, GetLocalFolder(), m_desc.m_filePattern, item) ||
            !Install(item.m_filename))
            continue;
        // Added after the install, so AddLine asks for the status when it already reflects the
        // result.
        AddLine(item, m_localList);
    }
    return true;
}

void WebInterfacePanel::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_DOWNLOAD:
        DownloadSelectedFiles();
        break;
    case ID_UPLOAD:
        UploadSelectedFiles();
        break;
    case ID_INSTALL:
        Install();
        break;
    case ID_CLOSE:
        Close();
        break;
    default:
        event.Skip();
    }
}

void WebInterfacePanel::OnMenu(wxCommandEvent&)
{
    Install();
}

// Queues the selected server rows and starts the transfer manager. True means a transfer is
// running; false covers a busy window, an unusable address, an empty selection and a failed start.
bool WebInterfacePanel::DownloadSelectedFiles()
{
    if (m_transferring || m_installing)
        return false;
    URLDesc proxy;
    WebProxyHelper::Fill(proxy);
    wxString base = m_desc.m_baseServer;
    while (base.EndsWith("/"))
        base.RemoveLast();
    // With a service handler, the service is asked where the packages of the chosen device lie,
    // and its answer replaces the base server. Without one, the packages lie directly under the
    // base server.
    if (!m_desc.m_serviceHandler.empty())
    {
        URLDesc request = proxy;
        request.m_host = FirmwarePackageService::GetUrlAddress(m_desc, chosenDevice(m_deviceCombo));
        // Packages come over https only, from wherever the service names.
        const WebHelper::SecurePage page = WebHelper::GetSecurePage(request);
        base = serviceAddress(page.text, true);
        if (base.empty())
        {
            FirmwareUiPrompter::get().messageBox(
                "The server (" + m_desc.m_baseServer + "/" + m_desc.m_serviceHandler + ") " +
                    (page.certificateRefused ? "cannot be asked for the download address: " + page.failure
                                             : wxString("named no usable download address")) +
                    ".",
                "Error", FirmwareUiPrompter::BOX_ERROR);
            return false;
        }
    }
    double total = 0;
    // GetNextItem looks behind the given row, so -1 starts before the first one, and it returns -1
    // when no selected row is left.
    for (long row = m_remoteList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_remoteList->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        const wxString name = GetListCtrlCellText(m_remoteList, row, 0);
        URLDesc item = proxy;
        item.m_host = base + "/" + name;
        m_transferMgr->AddItem(item, m_desc.m_fileType + "/" + name);
        // The sum comes from the rounded text of the Size column, so it is an estimate that serves
        // the progress display, not an exact byte count.
        total += FileHelper::GetByteSizeFromHumanReadableStr(GetListCtrlCellText(m_remoteList, row, 2));
    }
    // Nothing was selected; leaving before the controls are disabled means there is nothing to
    // undo.
    if (m_transferMgr->GetCount() == 0)
        return false;
    EnableTransferControls(false);
    m_transferredFiles.Clear();
    m_transferFailures.Clear();
    m_transferMgr->m_totalAll = static_cast<long>(total);
    // The dialog is made once per download and lives until OnTransferDone destroys it and clears
    // the pointer.
    if (!m_transferProgress)
    {
        m_transferProgress = new bcProgressDialog(
            "Download", " \n \n ", 100, this, wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | 0x800, 400);
        m_transferProgress->SetTotalMax(100);
        m_transferProgress->SetBarTextFormat("%0.0f %%");
        m_transferProgress->SetTotalBarTextFormat("%0.1f %%");
        m_progressWatch.Start();
    }
    m_transferring = true;
    if (m_transferMgr->Start(DataTransferMgr::DIRECTION_DOWNLOAD))
        return true;
    // The controls are locked and the dialog is open by now. A failed start brings no end notice
    // to rely on, so the event is queued here and OnTransferDone undoes both, as after a normal
    // end.
    wxQueueEvent(this, new wxCommandEvent(wxEVT_COMMAND_ENTER, ID_TRANSFER_DONE));
    return false;
}

bool WebInterfacePanel::UploadSelectedFiles()
{
    if (m_transferring || m_installing)
        return false;
    // The names are collected before anything else is checked, so a click without a selection ends
    // without a box or a request to the server.
    wxArrayString names;
    for (long row = m_localList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_localList->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        names.Add(GetListCtrlCellText(m_localList, row, 0));
    if (names.empty())
        return false;
    if (!m_desc.m_uploader)
    {
        // A run without an uploader would never end: the window would stay locked.
        FirmwareUiPrompter::get().messageBox("This package service takes no uploads.", "Error",
                                             FirmwareUiPrompter::BOX_ERROR);
        return false;
    }
    URLDesc request;
    WebProxyHelper::Fill(request);
    request.m_host = FirmwarePackageService::GetPathAddress(m_desc, chosenDevice(m_deviceCombo));
    // Packages go over https only, to wherever the service names, as they come.
    const WebHelper::SecurePage page = WebHelper::GetSecurePage(request);
    const wxString target = serviceAddress(page.text, true);
    if (target.empty())
    {
        FirmwareUiPrompter::get().messageBox(
            "The server (" + m_desc.m_baseServer + "/" + m_desc.m_serviceHandler + ") " +
                (page.certificateRefused ? "cannot be asked for the upload address: " + page.failure + "."
                                         : wxString("named no usable upload address: packages are sent "
                                                    "over https only.")),
            "Error", FirmwareUiPrompter::BOX_ERROR);
        return false;
    }
    m_desc.m_uploader->SetSecureOnly(true);
    // The uploader takes the address alone; its own settings carry the rest.
    URLDesc item;
    item.m_host = target;
    // All items share the one target address; only the local path, file type and name, differs
    // between them.
    for (const wxString& name : names)
        m_transferMgr->AddItem(item, m_desc.m_fileType + "/" + name);
    m_transferMgr->m_uploader = m_desc.m_uploader;
    EnableTransferControls(false);
    m_transferredFiles.Clear();
    m_transferring = true;
    if (m_transferMgr->Start(DataTransferMgr::DIRECTION_UPLOAD))
        return true;
    wxQueueEvent(this, new wxCommandEvent(wxEVT_COMMAND_ENTER, ID_TRANSFER_DONE));
    return false;
}

// Locks what could change or start a transfer while one runs. The casts give the braced list a
// single element type, and absent buttons are skipped.
void WebInterfacePanel::EnableTransferControls(bool enable)
{
    for (wxWindow* control :
         {static_cast<wxWindow*>(m_deviceCombo), static_cast<wxWindow*>(m_remoteList),
          static_cast<wxWindow*>(m_downloadButton), static_cast<wxWindow*>(m_uploadButton)})
        if (control)
            control->Enable(enable);
}

void WebInterfacePanel::notify(int what)
{
    Logger::log(LOG_MESSAGE, "WebInterfacePanel::notify WEB_ENDSESSION");
    // The end is queued instead of handled here, so the dialog is destroyed and the lists are
    // refilled from the event loop, not from inside the transfer manager's own call.
    if (what == DataTransferMgr::WEB_ENDSESSION)
        wxQueueEvent(this, new wxCommandEvent(wxEVT_COMMAND_ENTER, ID_TRANSFER_DONE));
}

void WebInterfacePanel::notify(int what, int value)
{
    if (what == DataTransferMgr::WEB_ERROR)
        Logger::logf(LOG_MESSAGE, "WEB_ERROR rescode=%i", value);
}

void WebInterfacePanel::notify(const wxString& arrived)
{
    // Gathers the paths that OnTransferDone turns into the install queue when auto install is
    // ticked.
    m_transferredFiles.Add(arrived);
}

void WebInterfacePanel::notify(wxVariantHash& bag)
{
    // A failure is noted under the file's bare name and shown at the end in one box, so one bad
    // package does not interrupt the others. An error without a text adds no line.
    if (bag["cmd"].GetLong() == DataTransferMgr::WEB_ERROR)
    {
        const wxString why = bag["error_string"].IsNull() ? wxString() : bag["error_string"].GetString();
        if (!why.empty())
            m_transferFailures.Add(wxFileName(bag["local_file"].GetString()).GetFullName() + ": " + why);
        return;
    }
    // Redraws at most once in 20 milliseconds, so frequent notices do not slow the transfer down
    // with drawing. During an upload there is no dialog, and the notice ends here.
    if (bag["cmd"].GetLong() != 3 || m_progressWatch.Time() <= 19 || !m_transferProgress)
        return;
    // The user's abort is noticed here, with the next notice that passes the test above. The
    // dialog stays until the end of the transfer is reported.
    if (m_transferProgress->IsAborted())
    {
        m_transferMgr->Stop();
        return;
    }
    const double total = bag["total_transmitted"].GetDouble();
    const double totalAll = bag["total_all"].GetDouble();
    const double current = bag["curr_transmitted"].GetDouble();
    const double currentAll = bag["curr_all"].GetDouble();
    // At least 1, since the rate divides by it. The time is taken as milliseconds: 2097152 bytes
    // are 2048 kB, and in 4000 ms that shows as 512.0 kB/s.
    const long elapsed = std::max(1L, m_transferProgress->GetElapsedTime());
    const wxString message = bag["curr_url"].GetString() + "\n\nCurrent: " + humanSize(current) + " / " +
                             humanSize(currentAll) + "\nTotal: " + humanSize(total) + " / " +
                             humanSize(totalAll) +
                             wxString::Format(" (%.1f kB/s)", total / 1024.0 / elapsed * 1000.0);
    m_transferProgress->Update(percent(current, currentAll), percent(total, totalAll), message);
    m_progressWatch.Start();
}

// Every transfer ends here, download or upload, and so does one that failed to start. It unlocks
// the controls first, then refreshes the lists, reports failures and finally hands over to auto
// install.
void WebInterfacePanel::OnTransferDone(wxCommandEvent&)
{
    m_transferring = false;
    EnableTransferControls(true);
    if (m_desc.m_flags & WIPDesc::FLAG_DOWNLOAD)
        FillLocalList();
    if (m_desc.m_flags & WIPDesc::FLAG_UPLOAD)
        FillRemoteList();
    if (m_transferProgress)
    {
        m_transferProgress->Destroy();
        // Destroy may delete the dialog later, so the pointer is cleared at once; notify and the
        // next download both test it.
        m_transferProgress = nullptr;
    }
    if (!m_transferFailures.empty())
    {
        wxString lines;
        for (const wxString& line : m_transferFailures)
            lines += "\n" + line;
        // The lines are already copied, so the list is emptied before the modal box lets other
        // events run.
        m_transferFailures.Clear();
        FirmwareUiPrompter::get().messageBox("These packages were not downloaded:" + lines, "Error",
                                             FirmwareUiPrompter::BOX_ERROR);
    }
    m_installQueue.Clear();
    // The manager reports full paths, but the install service is given package names as they stand
    // in the Name column, so only the file name is queued.
    if (m_autoInstallCheck->GetValue())
        for (const wxString& path : m_transferredFiles)
            m_installQueue.Add(wxFileName(path).GetFullName());
    if (!m_installQueue.empty())
        BatchInstallNext();
}

void WebInterfacePanel::ShowStatus(const wxString& name, long row)
{
    // A negative row means the caller knows only the name. A package without a row in the list is
    // left alone.
    if (row < 0)
        row = SearchCell(m_localList, 0, name);
    if (row >= 0)
        SetListCtrlCellText(m_localList, row, 3, m_desc.m_statusChecker->GetStatus(name, &m_desc));
}

// Installs one package at once on the calling thread and returns whether the service reported a
// result above 0. The row is refreshed either way, so a failed install also shows its state.
bool WebInterfacePanel::Install(const wxString& name)
{
    wxString error;
    const int result = m_desc.m_installService->DoInstall(name, &m_desc, &error);
    if (!error.empty())
        Logger::log(LOG_WARNING, "WebInterfacePanel install " + name + ": " + error);
    ShowStatus(name);
    return result > 0;
}

// Queues the selected local rows and starts the batch. The result is true in every case, even when
// a running batch makes it ignore the call, so it says nothing about success.
bool WebInterfacePanel::Install()
{
    if (m_installing)
        return true;
    m_installQueue.Clear();
    for (long row = m_localList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_localList->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        m_installQueue.Add(GetListCtrlCellText(m_localList, row, 0));
    if (!m_installQueue.empty())
        BatchInstallNext();
    return true;
}

// One step of the batch: takes the first name off the queue and starts a job for it. The job's
// event leads to OnBatchInstall, which calls this again, so the packages are installed one after
// another.
void WebInterfacePanel::BatchInstallNext()
{
    if (m_installQueue.empty())
    {
        // The end goes through the event queue as well, so OnBatchInstall is the one place that
        // closes a batch.
        wxQueueEvent(this, new wxCommandEvent(wxEVT_COMMAND_ENTER, ID_BATCH_DONE));
        return;
    }
    m_installing = true;
    wxVariantHash bag;
    // The job gets its own copy of the name, so the worker never reads the queue, which the GUI
    // thread changes.
    bag["filename"] = m_installQueue[0];
    m_installQueue.RemoveAt(0);
    if (!m_installProgress)
    {
        // The first name has already left the queue, hence the 1 added. Three packages give a
        // maximum of 3 with 2 remaining, shown as "Installing: 1 / 3"; the later steps show 2 / 3
        // and 3 / 3.
        m_installProgress =
            new bcProgressDialog("Install", "Install", static_cast<int>(m_installQueue.size()) + 1, this,
                                 wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE, 200);
        m_installProgress->SetBarTextFormat(wxString());
    }
    const int maximum = m_installProgress->GetMaxValue();
    const int remaining = static_cast<int>(m_installQueue.size());
    m_installProgress->UpdateRem(remaining,
                                 wxString::Format("Installing: %i / %i", maximum - remaining, maximum));
    // The previous step has posted its event and returned: its job ends at once.
    m_installProcess = std::make_unique<ThreadProcessFunc<WebInterfacePanel>>(
        this, &WebInterfacePanel::InstallNextWithThread, bag);
    m_installProcess->start(50);
}

// Runs in the job's thread, so it must not touch the lists or the progress dialog; the queued
// event lets the GUI thread do that.
bool WebInterfacePanel::InstallNextWithThread(const wxVariantHash& bag)
{
    const auto found = bag.find("filename");
    const wxString name = found == bag.end() ? wxString() : found->second.GetString();
    wxString error;
    // The result is not passed on. An error is logged, the batch continues, and the row's new
    // status shows what became of the package.
    m_desc.m_installService->DoInstall(name, &m_desc, &error);
    if (!error.empty())
        Logger::log(LOG_WARNING, "WebInterfacePanel install " + name + ": " + error);
    auto* done = new wxCommandEvent(wxEVT_COMMAND_ENTER, ID_INSTALLED_ONE);
    done->SetString(name);
    wxQueueEvent(this, done);
    return false;
}

void WebInterfacePanel::OnBatchInstall(wxCommandEvent& event)
{
    if (event.GetId() == ID_INSTALLED_ONE)
    {
        ShowStatus(event.GetString());
        // An abort takes effect between packages: the one being installed is finished first. Names
        // still queued are cleared by the next Install or OnTransferDone.
        if (!(m_installProgress && m_installProgress->IsAborted()))
        {
            BatchInstallNext();
            return;
        }
    }
    EndBatch();
}

// Frees the window for new transfers and installs. The pointer is cleared so that the next batch
// makes a new dialog with its own maximum.
void WebInterfacePanel::EndBatch()
{
    m_installing = false;
    if (m_installProgress)
    {
        m_installProgress->Destroy();
        m_installProgress = nullptr;
    }
}

void WebInterfacePanel::OnAutoInstall(wxCommandEvent& event)
{
    // Saved at once rather than when the window closes, so the choice is kept however the window
    // ends.
    QDPreferences::SetValue(AUTO_INSTALL_KEY, event.IsChecked());
    QDPreferences::Save();
}

// Opens the tool, or returns null after telling the user why when the server setting is missing or
// refused. The frame belongs to the toolkit and goes when the user closes it, so the caller must
// not delete it.
WebInterfacePanel* FwWebToolHelper::OpenFwWebTool(wxWindow* parent)
{
    const WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    if (desc.m_baseServer.empty())
    {
        // Nothing to show without the service: the user learns which setting is missing, and no window opens.
        FirmwareUiPrompter::get().messageBox(
            "No firmware package server is set.\nEnter its address as \"baseserver\" in the \"[webservice]\" "
            "group of\n" +
                ConfigHelper2::getConfigFile(0) + "\nand open the tool again.",
            "Firmware packages", FirmwareUiPrompter::BOX_ERROR);
        return nullptr;
    }
    // An empty text means there is no objection to the configured server; otherwise it is itself
    // the message to show.
    const wxString insecure = FirmwarePackageService::InsecureServerText(desc);
    if (!insecure.empty())
    {
        FirmwareUiPrompter::get().messageBox(insecure, "Firmware packages", FirmwareUiPrompter::BOX_ERROR);
        return nullptr;
    }
    // The frame's style includes wxFRAME_FLOAT_ON_PARENT, which needs a parent, so the main window
    // stands in when the caller gives none, as the header-not-found dialog does.
    if (!parent && wxTheApp)
        parent = wxTheApp->GetTopWindow();
    auto* panel = new WebInterfacePanel(parent, -1, desc.m_title, wxDefaultPosition, wxDefaultSize,
                                        wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN);
    panel->Init(desc);
    return panel;
}
