#include "filebrowser/ui/FileOpenDlg.h"

#include "canvas/bcProgressDialog.h"
#include "comm/packets/QuorLogReader.h"
#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/GeneralEvent.h"
#include "common/ui/ModalQueue.h"
#include "controls/InfoWindow.h"
#include "controls/ProgressBar.h"
#include "data/RawLogHelper.h"
#include "filebrowser/FileAnalyzeSQL.h"
#include "filebrowser/ui/FileDialogSearchDialog.h"
#include "filebrowser/ui/FileDialogSettingsDialog.h"
#include "filebrowser/ui/FileOpenArtProvider.h"
#include "filebrowser/ui/FileOpenDlg_GPSSearch.h"
#include "firmware/id/FirmwareInfo.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/ui/GPSHelper.h"
#include "loghistory/ui/QuickAnalyzeRunner.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/file.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/wxsqlite3.h>

namespace {
const int idFileOpenDlgCombo = wxNewId();
const int idFileOpenGoParent = wxNewId();
const int idFileOpenAnalyzeFilesId = wxNewId();
const int idFileOpenSearchFiles = wxNewId();
const int idFileOpenOpen = wxNewId();
const int idFileOpenOpenSeparate = wxNewId();
const int idFileOpenCancel = wxNewId();
const int idFileOpenList = wxNewId();
const int idFileOpenFilter = wxNewId();
const int idFileOpenExportGPSId = wxNewId();
const int idFileOpenKMLMenu = wxNewId();
const int idFileOpenGPXMenu = wxNewId();
const int idFileOpenShowRouteId = wxNewId();
const int idFileOpenRenameByGPS = wxNewId();
const int idFileOpenCleanUp = wxNewId();

wxString g_mountsFile = "/proc/self/mounts";

enum Picture
{
    PIC_LOG = 0,
    PIC_DOWN = 1,
    PIC_UP = 2,
    PIC_BLANK = 3,
    PIC_OTHER = 4,
    PIC_FOLDER = 5
};

const int kFilterTypes[] = {7, 1, 2, 4};

FO_order sortKeyOf(int id)
{
    switch (id)
    {
    case 2:
        return FO_BY_SIZE;
    case 3:
        return FO_BY_TYPE;
    case 4:
        return FO_BY_DATE;
    case 5:
        return FO_BY_FIRMWARE;
    case 6:
        return FO_BY_RPMMAX;
    case 7:
        return FO_BY_MAPMAX;
    case 8:
        return FO_BY_TRIGERR;
    case 9:
        return FO_BY_GPS;
    default:
        return FO_BY_NAME;
    }
}

wxListColumnFormat alignmentOf(int id)
{
    return id == 2 ? wxLIST_FORMAT_RIGHT : id == 9 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT;
}

/// The picture of an art id; a missing icon file gives a transparent picture of the size.
wxBitmap art(const char* id, int size)
{
    const wxBitmap bitmap = wxArtProvider::GetBitmap(id, FO_ART_CLIENT, wxSize(size, size));
    if (bitmap.IsOk())
        return bitmap;
    wxImage empty(size, size);
    empty.InitAlpha();
    memset(empty.GetAlpha(), 0, size * size);
    return wxBitmap(empty);
}

wxBitmap greyed(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return bitmap;
    return wxBitmap(bitmap.ConvertToImage().ConvertToGreyscale(0.299, 0.587, 0.114));
}

bool hasFolderPart(const wxString& text)
{
    return text.find('/') != wxString::npos;
}
} // namespace

void FileOpenDlg::SetMountsFile(const wxString& file)
{
    g_mountsFile = file;
}

FileOpenDlg::Asker& FileOpenDlg::AskerHook()
{
    static Asker asker;
    return asker;
}

void FileOpenDlg::SetAsker(Asker asker)
{
    AskerHook() = std::move(asker);
}

int FileOpenDlg::Ask(const wxString& text, const wxString& caption, long style)
{
    // The questions have no parent window.
    if (AskerHook())
        return AskerHook()(text, caption, style);
    return wxMessageBox(text, caption, style, ModalQueue::OwnerFor(nullptr));
}

namespace {
/// The dialog's drop target: files dropped on it (a drag out of its own list that ended over it).
class FileDropTarget : public wxFileDropTarget
{
public:
    explicit FileDropTarget(FileOpenDlg* dialog) : m_dialog(dialog) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        return m_dialog->onDropFiles(files);
    }

private:
    FileOpenDlg* m_dialog;
};
} // namespace

FileOpenDlg::FileOpenDlg(wxWindow* parent, const wxString& title, wxString folder, int fileTypes)
    : m_fileTypes(fileTypes), m_dragTimer(this, 9999)
{
    if (folder.EndsWith("\\\\") || folder.EndsWith("//"))
        folder.RemoveLast();
    if (folder.empty())
        folder = "/";
    if (!folder.EndsWith("/"))
        folder += "/";
    m_path = wxFileName::DirName(folder);

    m_columns = FileDialogSettings::getColumns(true);
    m_columnCount = static_cast<unsigned char>(std::min<size_t>(m_columns.size(), 255));
    FileDialogSettings::getSorting(m_sortColumn, m_sortAscending);
    // A stored sort column the list no longer shows sorts by the first one.
    if (m_sortColumn >= m_columnCount)
    {
        m_sortColumn = 0;
        m_sortAscending = true;
    }
    for (const FileDlgColumn& column : m_columns)
        m_relWidths.push_back(column.colwidth);

    m_art = new FileOpenArtProvider;
    wxArtProvider::Push(m_art);
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    buildGUI(title);

    Bind(wxEVT_SIZE, &FileOpenDlg::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &FileOpenDlg::OnClose, this);
    Bind(wxEVT_COMBOBOX, &FileOpenDlg::OnDirComboBox, this, idFileOpenDlgCombo);
    Bind(wxEVT_COMBOBOX, &FileOpenDlg::OnFilterCombo, this, idFileOpenFilter);
    Bind(wxEVT_TOOL, &FileOpenDlg::OnGoParentFolder, this, idFileOpenGoParent);
    Bind(wxEVT_TOOL, &FileOpenDlg::OnCleanUpDb, this, idFileOpenCleanUp);
    Bind(wxEVT_TOOL, &FileOpenDlg::OnSearchFiles, this, idFileOpenSearchFiles);
    Bind(wxEVT_TOOL, &FileOpenDlg::OnRenameFiles, this, idFileOpenRenameByGPS);
    Bind(wxEVT_TOOL, &FileOpenDlg::OnAnalyzeFiles, this, idFileOpenAnalyzeFilesId);
    Bind(wxEVT_LIST_BEGIN_DRAG, &FileOpenDlg::OnDrag, this, idFileOpenList);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { afterDrag(); }, 9999);
    SetDropTarget(new FileDropTarget(this));
    Bind(wxEVT_TOOL, &FileOpenDlg::OnExportGPS, this, idFileOpenExportGPSId);
    Bind(wxEVT_TOOL, &FileOpenDlg::OnShowGPSRoute, this, idFileOpenShowRouteId);
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    m_hasCourseSymbol = description && description->getSymbol("course") != nullptr;
    Bind(wxEVT_BUTTON, &FileOpenDlg::OnOpenButton, this, idFileOpenOpen);
    Bind(wxEVT_BUTTON, &FileOpenDlg::OnOpenSepButton, this, idFileOpenOpenSeparate);
    Bind(wxEVT_BUTTON, &FileOpenDlg::OnCancelButton, this, idFileOpenCancel);
    Bind(wxEVT_LIST_COL_CLICK, &FileOpenDlg::OnListHeaderClick, this, idFileOpenList);
    Bind(wxEVT_LIST_ITEM_SELECTED, &FileOpenDlg::OnSelectListItem, this, idFileOpenList);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &FileOpenDlg::OnDoubleClickList, this, idFileOpenList);
    Bind(wxEVT_LIST_COL_RIGHT_CLICK, &FileOpenDlg::SelectColumns, this, idFileOpenList);
    Bind(wxEVT_GENERAL, &FileOpenDlg::OnGeneralEvent, this);
}

FileOpenDlg::~FileOpenDlg()
{
    if (m_scanProgress)
        m_scanProgress->Destroy();
    wxArtProvider::Delete(m_art);
}

void FileOpenDlg::buildGUI(const wxString& title)
{
    wxSize size = FileDialogSettings::getDlgSize();
    const bool stored = size.x != -1 && size.y != -1;
    if (size.x == -1)
        size.x = 650;
    if (size.y == -1)
        size.y = 300;

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Look in:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_dirCombo =
        new OwnBitmapComboBox(this, idFileOpenDlgCombo, wxEmptyString, wxDefaultPosition, wxSize(350, 24), 0,
                              nullptr, wxCB_READONLY, wxDefaultValidator, "comboBox");
    top->Add(m_dirCombo, 0, wxALL, 5);
    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER | wxNO_BORDER);
    m_toolBar->SetToolBitmapSize(wxSize(18, 18));
    auto tool = [this](int id, const char* picture, const wxString& label) {
        const wxBitmap bitmap = art(picture, 18);
        m_toolBar->AddTool(id, label, bitmap, greyed(bitmap), wxITEM_NORMAL, label, label);
    };
    tool(idFileOpenGoParent, "FO_GO_UP_ICON", "Go to parent directory");
    tool(idFileOpenAnalyzeFilesId, "FO_ICON_ANALYZE", "Analyze all files in current directory");
    tool(idFileOpenSearchFiles, "FO_ICON_SEARCH", "Search files in QUOR home directory");
    tool(idFileOpenExportGPSId, "FO_ICON_GPS", "Export GPS data to XML format");
    {
        const wxBitmap bitmap = art("FO_ICON_SAT", 18);
        m_toolBar->AddTool(idFileOpenShowRouteId, "Show GPS route", bitmap, greyed(bitmap), wxITEM_CHECK,
                           "Show GPS route (if calculated)", "Show GPS route (if calculated)");
        m_toolBar->ToggleTool(idFileOpenShowRouteId, false);
    }
    {
        const wxBitmap bitmap = art("FO_RENAME_FILE", 18);
        m_toolBar->AddTool(idFileOpenRenameByGPS, "Rename files by GPS data", bitmap, greyed(bitmap),
                           wxITEM_NORMAL, "Rename files by GPS data", "Rename all files by GPS data");
    }
    tool(idFileOpenCleanUp, "FO_ICON_CLEAN", "Clean up database");
    m_toolBar->Realize();
    m_toolBar->EnableTool(idFileOpenExportGPSId, false);
    top->Add(m_toolBar, 0, wxALL, 5);

    m_list = new wxListCtrl(this, idFileOpenList, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    m_list->SetMinSize(wxSize(200, 80));

    auto* grid = new wxFlexGridSizer(2, 4, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "File &name:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_fileNameCtrl =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    grid->Add(m_fileNameCtrl, 1, wxALL | wxEXPAND, 5);
    auto* open = new wxButton(this, idFileOpenOpen, "&Open");
    open->SetDefault();
    grid->Add(open, 0, wxALL, 5);
    grid->Add(new wxButton(this, idFileOpenOpenSeparate, "Open to separate frame"), 0, wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Files of &type"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    const wxString choices[] = {"Both config and log files (*.quorcfg, *.quorlog, *.triggerlog)",
                                "Only log files (*.quorlog)", "Only config files (*.quorcfg)",
                                "Trigger log files (*.triggerlog)"};
    m_filterCombo = new wxComboBox(this, idFileOpenFilter, choices[0], wxDefaultPosition, wxSize(240, -1), 4,
                                   choices, wxCB_READONLY | wxCB_DROPDOWN);
    m_filterCombo->SetSelection(0);
    for (int i = 0; i < 4; ++i)
        if (kFilterTypes[i] == m_fileTypes)
            m_filterCombo->SetSelection(i);
    grid->Add(m_filterCombo, 1, wxALL | wxEXPAND, 5);
    grid->Add(new wxButton(this, idFileOpenCancel, "Cancel"), 0, wxALL, 5);
    grid->AddStretchSpacer();

    // The GPS route preview beside the list, hidden until "Show GPS route".
    m_listSizer = new wxBoxSizer(wxHORIZONTAL);
    m_listSizer->Add(m_list, 1, wxALL | wxEXPAND, 5);
    m_previewPanel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL);
    auto* previewSizer = new wxBoxSizer(wxVERTICAL);
    auto* hint =
        new wxStaticText(m_previewPanel, wxID_ANY,
                         "GPS route preview (only visible when GPS data exists in logfile and the map is "
                         "generated already or a config/log file is opened)");
    hint->Wrap(200);
    previewSizer->Add(hint, 0, wxALL, 0);
    m_preview =
        new wxStaticBitmap(m_previewPanel, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(240, -1));
    previewSizer->Add(m_preview, 0, wxLEFT, 5);
    m_previewPanel->SetSizerAndFit(previewSizer);
    m_previewPanel->Hide();
    m_listSizer->Add(m_previewPanel, 0, wxALL | wxEXPAND, 5);

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(top, 0, wxALL | wxEXPAND, 5);
    main->Add(m_listSizer, 1, wxALL | wxEXPAND, 5);
    main->Add(grid, 0, wxALL | wxEXPAND, 5);
    SetSizer(main);
    main->Fit(this);
    main->SetSizeHints(this);
    // The first time it opens the dialog shows its content whole (on the screen); a size the user gave it
    // stays his.
    if (!stored)
    {
        const wxRect screen = wxDisplay(0u).GetClientArea();
        size.IncTo(wxSize(std::min(GetMinSize().x, screen.width), std::min(GetMinSize().y, screen.height)));
    }
    // The long filter texts must not make the smallest dialog wider than its default size.
    SetMinSize(wxSize(std::min(GetMinSize().x, 600), std::min(GetMinSize().y, 250)));
    SetSize(size);
    Layout();

    initListCtrl();
    fillListWithFiles(m_sortColumn, m_sortAscending);
    SetEscapeId(idFileOpenCancel);
}

void FileOpenDlg::calcColumnWidth(float usable, std::vector<int>& widths)
{
    widths.assign(m_columnCount, 0);
    const wxArrayInt stored = FileDialogSettings::getColumnWidths();
    for (size_t i = 0; i < m_columnCount; ++i)
    {
        const int fromStore = i < stored.size() ? stored[i] : 0;
        widths[i] = fromStore > 0 ? fromStore : static_cast<int>(usable * m_relWidths[i]);
    }
}

void FileOpenDlg::initListCtrl()
{
    std::vector<int> widths;
    calcColumnWidth(static_cast<float>(m_list->GetClientSize().x - 4), widths);
    auto* images = new wxImageList(16, 16, true, 6);
    images->Add(art("FO_QUOR_FILE", 16));
    images->Add(art("FO_ICON_DOWN", 16));
    images->Add(art("FO_ICON_UP", 16));
    images->Add(art("", 16)); // the header of a column that is not sorted
    images->Add(art("FO_QUOR_CFG", 16));
    images->Add(art("FO_FOLDER_ICON", 16));
    m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
    for (unsigned i = 0; i < m_columnCount; ++i)
        m_list->InsertColumn(i, m_columns[i].name, alignmentOf(m_columns[i].id), widths[i]);
    if (m_columnCount > 0)
        setHeaderImage(m_sortColumn, m_sortAscending ? PIC_UP : PIC_DOWN);
}

void FileOpenDlg::setHeaderImage(int column, int image)
{
    if (column < 0 || column >= m_list->GetColumnCount())
        return;
    wxListItem item;
    item.SetMask(wxLIST_MASK_IMAGE);
    item.SetImage(image);
    m_list->SetColumn(column, item);
}

int FileOpenDlg::headerImage(int column) const
{
    wxListItem item;
    item.SetMask(wxLIST_MASK_IMAGE);
    if (!m_list->GetColumn(column, item))
        return -1;
    return item.GetImage();
}

wxString FileOpenDlg::CellText(int id, const FileInfo& info)
{
    switch (id)
    {
    case 1:
        return info.fileName;
    case 2:
        return info.fileSize <= 0 ? wxString("N/A")
                                  : wxFileName::GetHumanReadableSize(wxULongLong(info.fileSize), "N/A", 1);
    case 3:
        return info.fileType;
    case 4:
        return info.fileDate < 0 ? wxString()
                                 : wxDateTime(static_cast<time_t>(info.fileDate)).Format("%Y-%m-%d %H:%M:%S");
    case 5:
        return wxString::Format("%d.%d.%d", info.fwMajor, info.fwMinor, info.fwBuild);
    case 6:
        return info.rpmMax < 0 ? wxString() : wxString::Format("%d", info.rpmMax);
    case 7:
        return info.mapMax < 0 ? wxString() : wxString::Format("%d", info.mapMax);
    case 8:
        return info.trigErr < 0 ? wxString() : wxString::Format("%d", info.trigErr);
    case 9:
        return info.gpsPresent < 0    ? wxString("N/A")
               : info.gpsPresent == 1 ? wxString("yes")
                                      : wxString("no");
    default:
        return wxString();
    }
}

void FileOpenDlg::AddLine(const FileInfo& info)
{
    const long row = m_list->GetItemCount();
    for (unsigned i = 0; i < m_columnCount; ++i)
    {
        const int id = m_columns[i].id;
        const wxString text = CellText(id, info);
        if (i == 0)
            m_list->InsertItem(row, text,
                               id == 1 ? (info.fileType == "QUORLOG file" ? PIC_LOG : PIC_OTHER) : -1);
        else
            m_list->SetItem(row, i, text,
                            id == 1 ? (info.fileType == "QUORLOG file" ? PIC_LOG : PIC_OTHER) : -1);
    }
}

void FileOpenDlg::AddDir(const wxString& name)
{
    const long row = m_list->GetItemCount();
    for (unsigned i = 0; i < m_columnCount; ++i)
    {
        const int id = m_columns[i].id;
        const wxString text = id == 1 ? name : id == 3 ? wxString("Folder") : wxString();
        if (i == 0)
            m_list->InsertItem(row, text, id == 1 ? PIC_FOLDER : -1);
        else
            m_list->SetItem(row, i, text, id == 1 ? PIC_FOLDER : -1);
    }
}

void FileOpenDlg::fillListWithFiles(unsigned char column, bool ascending)
{
    m_list->DeleteAllItems();
    FileOpenSQL store(nullptr);
    store.m_observers.Add(this);
    store.setPath(m_path.GetFullPath());
    store.m_observers.Remove(this);
    const int id = column < m_columnCount ? m_columns[column].id : 1;
    const FileInfoA records = store.getFiles(m_fileTypes, sortKeyOf(id), ascending);

    Freeze();
    for (const wxString& name :
         FileHelper::ListNames(m_path.GetFullPath(), wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN))
        AddDir(name);
    for (const auto& record : records)
        AddLine(*record);
    Thaw();

    m_sortColumn = column;
    m_sortAscending = ascending;
    updateDirCombo();
    if (store.isUncached() && !m_toldUncached)
    {
        // Said once per dialog: the folder lists, its details are just not kept.
        m_toldUncached = true;
        wxMessageBox("The details of the files in " + m_path.GetFullPath() + " cannot be kept there (" +
                         store.uncachedReason() + "). The files are listed, but read again each time.",
                     "Information", wxOK | wxICON_INFORMATION, this);
    }
}

void FileOpenDlg::notify(int percent)
{
    if (!m_scanProgress)
    {
        if (percent >= 100)
            return; // a scan of known files only: nothing to show
        m_scanProgress = new wxDialog(this, wxID_ANY, "Please wait...", wxDefaultPosition, wxSize(300, 200),
                                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(
            new wxStaticText(m_scanProgress, wxID_ANY, "Parsing and caching of files is in progress..."), 0,
            wxALL, 5);
        m_scanBar = new ProgressBar(m_scanProgress, wxID_ANY, wxDefaultPosition, wxSize(280, 18));
        // The bar prints a double: a "%d" format would read it as an integer.
        m_scanBar->SetValueFormat("%.0f");
        m_scanBar->Update(0, false);
        sizer->Add(m_scanBar, 0, wxALL | wxEXPAND, 5);
        m_scanProgress->SetSizerAndFit(sizer);
        m_scanProgress->Show();
    }
    else
    {
        wxSafeYield(m_scanProgress, true);
        m_scanBar->Update(percent, false);
    }
    if (percent >= 100)
    {
        m_scanProgress->Destroy();
        m_scanProgress = nullptr;
        m_scanBar = nullptr;
    }
}

void FileOpenDlg::updateDirCombo()
{
    m_dirCombo->Clear();
    m_dirCombo->m_bitmaps.Clear();
    m_dirCombo->m_indentItems.Clear();
    m_dirPaths.Clear();
    m_volumes = VolumeLister::List(g_mountsFile);

    const wxString root = "/";
    m_dirCombo->Append("/");
    m_dirCombo->m_bitmaps.Add(art("FO_FOLDER_ICON", 16));
    m_dirPaths.Add(root);
    wxString path = root;
    const wxArrayString parts = m_path.GetDirs();
    for (size_t i = 0; i < parts.size(); ++i)
    {
        path += parts[i] + "/";
        m_dirCombo->Append(parts[i]);
        m_dirCombo->m_bitmaps.Add(art("FO_FOLDER_ICON", 16));
        m_dirCombo->m_indentItems.Add(static_cast<int>(i + 1));
        m_dirPaths.Add(path);
    }
    const int current = static_cast<int>(m_dirPaths.size()) - 1;
    for (const VolumeInfo& volume : m_volumes)
        if (volume.volName != root)
        {
            m_dirCombo->Append(volume.volDisplayName);
            m_dirCombo->m_bitmaps.Add(art("FO_FOLDER_ICON", 16));
            m_dirPaths.Add(volume.volName);
        }
    m_dirCombo->Append("QUOR Default log directory");
    m_dirCombo->m_bitmaps.Add(art("FO_QUOR_FILE", 16));
    m_dirPaths.Add(DirHelper::GetPath(DH_WORKDIR, true));
    m_dirCombo->SetSelection(current);
}

void FileOpenDlg::goTo(const wxString& folder)
{
    wxString target = folder.empty() ? wxString("/") : folder;
    if (!target.EndsWith("/"))
        target += "/";
    m_path = wxFileName::DirName(target);
    m_fileNameCtrl->Clear();
    fillListWithFiles(m_sortColumn, m_sortAscending);
}

void FileOpenDlg::OnDirComboBox(wxCommandEvent& event)
{
    const int item = event.GetSelection();
    if (item >= 0 && item < static_cast<int>(m_dirPaths.size()))
        goTo(m_dirPaths[item]);
    else
        m_dirCombo->SetSelection(item); // "Search result": the list stays
}

void FileOpenDlg::OnFilterCombo(wxCommandEvent& event)
{
    const int item = event.GetSelection();
    if (item < 0 || item > 3)
    {
        event.Skip();
        return;
    }
    m_fileTypes = kFilterTypes[item];
    fillListWithFiles(m_sortColumn, m_sortAscending);
}

void FileOpenDlg::OnGoParentFolder(wxCommandEvent&)
{
    wxFileName parent = m_path;
    if (parent.GetDirCount() == 0)
        return;
    parent.RemoveLastDir();
    goTo(parent.GetFullPath());
}

void FileOpenDlg::OnCleanUpDb(wxCommandEvent&)
{
    try
    {
        FileOpenSQL store(this);
        store.setPath(m_path.GetFullPath());
        // Pulsed once per row the store examines; the store always ends with "CLEANDB_D", which
        // destroys it, so the progress window never outlives the clean-up.
        m_cleanUpProgress = new bcProgressDialog("Database clean up", "Please wait. It may take a while...",
                                                 100, this, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        m_cleanUpProgress->SetSize(280, 120);
        wxSafeYield(m_cleanUpProgress);
        store.cleanUpDatabase();
    }
    catch (const wxSQLite3Exception& e)
    {
        closeCleanUpProgress();
        wxMessageBox("The file database of " + m_path.GetFullPath() +
                         " could not be cleaned up: " + e.GetMessage(),
                     "Error", wxOK | wxICON_ERROR, this);
    }
    closeCleanUpProgress();
}

void FileOpenDlg::closeCleanUpProgress()
{
    if (!m_cleanUpProgress)
        return;
    m_cleanUpProgress->Destroy();
    m_cleanUpProgress = nullptr;
}

void FileOpenDlg::OnSearchFiles(wxCommandEvent&)
{
    FileDialogSearchDialog search(this);
    if (search.ShowModal() != -1)
        showSearchResult(search.getFiles());
}

void FileOpenDlg::showSearchResult(const FileInfoA& results)
{
    m_list->DeleteAllItems();
    m_fileNameCtrl->Clear();
    Freeze();
    for (const auto& record : results)
        AddLine(*record);
    Thaw();
    // The folder box is made afresh so that searching again replaces the one result item rather
    // than adding another; the result set has no folder, so its item has no path.
    updateDirCombo();
    m_dirCombo->Append("Search result");
    m_dirCombo->m_bitmaps.Add(art("FO_ICON_MAGNIFY", 14));
    m_dirCombo->SetSelection(m_dirCombo->GetCount() - 1);
}

void FileOpenDlg::OnRenameFiles(wxCommandEvent&)
{
    if (Ask("If GPS data exists in a log, the QuorDesk tries\nto rename the file according to the GPS date "
            "information.\nThis procedure may take a while.\n\nWould you like to continue?",
            "Information", wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) != wxYES)
        return;
    {
        FileOpenDlg_GPSSearch rename(this, m_path.GetFullPath(), true);
        rename.ShowModal();
    }
    fillListWithFiles(m_sortColumn, m_sortAscending);
}

void FileOpenDlg::OnGeneralEvent(GeneralEvent& event)
{
    if (event.GetString() == "CLEANDB_P")
    {
        if (m_cleanUpProgress)
            m_cleanUpProgress->Pulse();
    }
    else if (event.GetString() == "CLEANDB_D")
        closeCleanUpProgress();
    else
        event.Skip();
}

void FileOpenDlg::OnListHeaderClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    if (column < 0 || column >= m_columnCount)
    {
        event.Skip();
        return;
    }
    if (column == m_sortColumn)
    {
        fillListWithFiles(static_cast<unsigned char>(column), !m_sortAscending);
        setHeaderImage(column, m_sortAscending ? PIC_UP : PIC_DOWN);
        return;
    }
    setHeaderImage(m_sortColumn, PIC_BLANK);
    fillListWithFiles(static_cast<unsigned char>(column), true);
    setHeaderImage(column, PIC_UP);
}

void FileOpenDlg::OnSelectListItem(wxListEvent& event)
{
    const long row = event.GetIndex();
    const wxString name = m_list->GetItemText(row, 0);
    // The row's cell of the GPS column; no such column counts as no GPS data.
    wxString gps;
    for (size_t i = 0; i < m_columns.size() && i < m_columnCount; ++i)
        if (m_columns[i].name.CmpNoCase("GPS Data") == 0)
        {
            gps = m_list->GetItemText(row, static_cast<int>(i));
            break;
        }
    m_fileNameCtrl->SetValue(name);
    wxBitmap picture;
    m_toolBar->EnableTool(idFileOpenExportGPSId, false);
    if (gps == "yes")
    {
        m_toolBar->EnableTool(idFileOpenExportGPSId, m_hasCourseSymbol);
        const wxString file = GetFileName(true);
        const wxString route = wxFileName(file).GetPathWithSep() + wxFileName(file).GetName() + ".png";
        if (!wxFileName::FileExists(route) && m_hasCourseSymbol)
            GPSHelper().analyzeGPS(file, GPSHelper::SKETCH_ONLY);
        wxImage image;
        // A log without a route that can be drawn shows no picture.
        if (wxFileName::FileExists(route) && image.LoadFile(route, wxBITMAP_TYPE_PNG))
            picture = wxBitmap(image);
    }
    m_preview->SetBitmap(picture);
    m_preview->Refresh(true);
    m_previewPanel->Layout();
    Refresh();
}

void FileOpenDlg::OnShowGPSRoute(wxCommandEvent& event)
{
    if (event.GetInt() == 0 || event.GetInt() == 1)
    {
        m_previewPanel->Show(event.GetInt() == 1);
        m_listSizer->Layout();
    }
    event.Skip();
}

void FileOpenDlg::OnExportGPS(wxCommandEvent&)
{
    if (!m_gpsMenu)
    {
        m_gpsMenu = std::make_unique<wxMenu>();
        m_gpsMenu->Append(idFileOpenKMLMenu, "Export to KML format");
        m_gpsMenu->Append(idFileOpenGPXMenu, "Export to GPX format");
        Bind(wxEVT_MENU, &FileOpenDlg::OnExportGPSMenu, this, idFileOpenKMLMenu);
        Bind(wxEVT_MENU, &FileOpenDlg::OnExportGPSMenu, this, idFileOpenGPXMenu);
    }
    PopupMenu(m_gpsMenu.get());
}

void FileOpenDlg::OnExportGPSMenu(wxCommandEvent& event)
{
    const wxString file = GetFileName(true);
    if (file.empty())
        return;
    GPSHelper().analyzeGPS(file, event.GetId() == idFileOpenGPXMenu ? GPSHelper::EXPORT_GPX : 0);
}

LogHistoryMgr* FileOpenDlg::AnalysisHistoryFor(const wxString& file, wxString* error)
{
    // Each log is read over a description of its own firmware into a history of its own: the program's
    // open log, its description and a running ECU link are left as they are.
    wxFile in(file, wxFile::read);
    QuorLogHeaderParser header(in);
    in.Close();
    FirmwareInfo info;
    RawLogHelper::fillFirmwareInfo(info, header.getHeaderHash());
    auto world = std::make_unique<AnalysisWorld>();
    if (header.getHeaderHash().empty() ||
        !MTConfigHelper::parseMTConfigData(info, &world->description, false))
    {
        if (error)
            *error = wxString::Format("No ECU description for the firmware of %s", file);
        return nullptr;
    }
    world->history = std::make_unique<LogHistoryMgr>(nullptr, nullptr, &world->description.getSymbolMgr());
    if (!QuickAnalyze::loadLog(world->history.get(), file, error))
        return nullptr;
    // The job's copy of the previous log goes only when the job is set to this one: keep that log too.
    m_analysisWorlds.push_back(std::move(world));
    while (m_analysisWorlds.size() > 2)
        m_analysisWorlds.pop_front();
    return m_analysisWorlds.back()->history.get();
}

void FileOpenDlg::OnDrag(wxListEvent& event)
{
    m_closeAfterDrag = true;
    const wxString name = m_list->GetItemText(event.GetIndex(), 0);
    const wxString file = hasFolderPart(name) ? name : m_path.GetFullPath() + name;
    if (!wxFileName::FileExists(file))
    {
        event.Skip();
        return;
    }
    wxFileDataObject data;
    data.AddFile(file);
    wxDropSource source(data, m_list);
    source.DoDragDrop(wxDrag_AllowMove);
    m_dragTimer.StartOnce(500);
}

bool FileOpenDlg::onDropFiles(const wxArrayString&)
{
    m_closeAfterDrag = false;
    return true;
}

void FileOpenDlg::afterDrag()
{
    // The drag ended outside the dialog, whether another window took the file or not: no file is chosen.
    if (m_closeAfterDrag)
        endWith(wxID_CANCEL);
}

bool FileOpenDlg::isAnalysing() const
{
    return m_runner && m_runner->isRunning();
}

void FileOpenDlg::OnAnalyzeFiles(wxCommandEvent&)
{
    if (m_runner && m_runner->isRunning())
        return;
    // The analysis reads each log into a history of its own: the log the program shows stays open.
    if (Ask("Every log of this folder is analysed; a log that is open stays open.\nThe analysis may take a "
            "while.",
            "Information", wxOK | wxCANCEL | wxICON_EXCLAMATION) == wxCANCEL)
        return;
    wxString folder = m_path.GetFullPath();
    if (folder.length() > 1 && (folder.EndsWith("/") || folder.EndsWith("\\")))
        folder.RemoveLast();
    wxArrayString files;
    {
        FileOpenSQL details(nullptr);
        details.setPath(folder);
        for (const auto& info : details.getFiles(1, FO_BY_NAME, true))
            files.Add(folder + DirHelper::Separ() + info->fileName);
    }
    m_analysisStore = std::make_unique<FileAnalyzeSQLStore>();
    m_runner = std::make_unique<QuickAnalyzeRunner>(nullptr, m_analysisStore.get());
    m_runner->setHistoryFor(
        [this](const wxString& file, wxString* error) { return AnalysisHistoryFor(file, error); });
    m_analyzeProgress = std::make_unique<bcProgressDialog>(
        "Progress", "Currently analyzed: ", std::max(1, static_cast<int>(files.size())), nullptr,
        wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH);
    m_analyzeProgress->SetSize(450, 200);
    m_analyzeCount = static_cast<int>(files.size());
    m_analyzeIndex = 0;
    m_runner->setProgress([this](int index, const wxString& file) {
        m_analyzeIndex = index;
        if (m_analyzeProgress &&
            !m_analyzeProgress->Update(std::min(index, m_analyzeCount),
                                       "Currently analyzed: " + wxFileName(file).GetFullName()))
            m_runner->stop();
    });
    m_runner->run(files, [this](const wxString& message) {
        m_analyzeProgress.reset();
        m_analysisErrors = m_runner->errors();
        if (message != QuickAnalyzeRunner::DoneText)
            return;
        if (m_runner->analysed() > 0)
        {
            InfoWindow::Display(nullptr, "Info", "All files have been analyzed", 131, 5000, 1);
            rebuildList();
        }
    });
}

void FileOpenDlg::OnDoubleClickList(wxListEvent&)
{
    const wxString value = m_fileNameCtrl->GetValue();
    if (value.empty())
        return;
    if (hasFolderPart(value))
    {
        if (wxFileName::FileExists(value))
            endWith(wxID_OK);
        return;
    }
    const wxString folder = m_path.GetFullPath() + value;
    if (wxDir::Exists(folder))
    {
        goTo(folder);
        return;
    }
    if (wxFileName::FileExists(folder))
        endWith(wxID_OK);
}

void FileOpenDlg::SelectColumns(wxListEvent&)
{
    FileDialogSettingsDialog chooser(this);
    if (chooser.ShowModal() == 1)
        rebuildList();
}

void FileOpenDlg::rebuildList()
{
    m_list->ClearAll();
    m_sortColumn = 0;
    m_sortAscending = true;
    m_columns = FileDialogSettings::getColumns(true);
    m_columnCount = static_cast<unsigned char>(std::min<size_t>(m_columns.size(), 255));
    m_relWidths.clear();
    for (const FileDlgColumn& column : m_columns)
        m_relWidths.push_back(column.colwidth);
    initListCtrl();
    fillListWithFiles(0, true);
}

void FileOpenDlg::OnSize(wxSizeEvent&)
{
    Layout();
    if (!m_list)
        return;
    std::vector<int> widths;
    calcColumnWidth(static_cast<float>(m_list->GetClientSize().x - 4), widths);
    for (int i = 0; i < m_list->GetColumnCount() && i < static_cast<int>(widths.size()); ++i)
        m_list->SetColumnWidth(i, widths[i]);
}

void FileOpenDlg::saveDialogProps()
{
    FileDialogSettings::setDlgSize(GetSize());
    FileDialogSettings::setSorting(m_sortColumn, m_sortAscending);
    String2IntHash widths;
    for (int i = 0; i < m_list->GetColumnCount(); ++i)
    {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        m_list->GetColumn(i, item);
        widths[item.GetText()] = m_list->GetColumnWidth(i);
    }
    FileDialogSettings::saveColumnWidths(widths);
}

void FileOpenDlg::endWith(int code)
{
    saveDialogProps();
    if (IsModal())
        EndModal(code);
    else
    {
        SetReturnCode(code);
        Hide();
    }
}

void FileOpenDlg::openWith(wxCommandEvent& event, int code)
{
    // Nothing chosen, or a folder row: the buttons do nothing.
    const wxString value = m_fileNameCtrl->GetValue();
    if (value.empty() || (!hasFolderPart(value) && wxDir::Exists(m_path.GetFullPath() + value)))
    {
        event.Skip();
        return;
    }
    endWith(code);
}

void FileOpenDlg::OnOpenButton(wxCommandEvent& event)
{
    openWith(event, wxID_OK);
}

void FileOpenDlg::OnOpenSepButton(wxCommandEvent& event)
{
    openWith(event, wxID_YES);
}

void FileOpenDlg::OnCancelButton(wxCommandEvent&)
{
    endWith(wxID_CANCEL);
}

void FileOpenDlg::OnClose(wxCloseEvent& event)
{
    saveDialogProps();
    if (IsModal())
        EndModal(wxID_CANCEL);
    event.Skip();
}

wxString FileOpenDlg::GetFileName(bool fullPath) const
{
    const wxString value = m_fileNameCtrl->GetValue();
    if (hasFolderPart(value))
        return fullPath ? value : wxFileName(value).GetFullName();
    return fullPath ? m_path.GetFullPath() + value : value;
}
