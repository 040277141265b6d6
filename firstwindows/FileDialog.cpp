#include "firstwindows/FileDialog.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/ui/ProgramIcon.h"
#include "config/ErrorPresenter.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

const wxWindowID FileDialog::idListCtrl = wxWindow::NewControlId();
const wxWindowID FileDialog::idTimer = wxWindow::NewControlId();

wxBEGIN_EVENT_TABLE(FileDialog, wxDialog)
    EVT_LIST_ITEM_SELECTED(FileDialog::idListCtrl, FileDialog::OnSelected)
    EVT_LIST_ITEM_ACTIVATED(FileDialog::idListCtrl, FileDialog::OnActivated)
    EVT_TIMER(FileDialog::idTimer, FileDialog::OnTimer)
wxEND_EVENT_TABLE()

namespace {
wxString withSeparator(const wxString& folder)
{
    if (folder.empty() || folder.EndsWith(wxFileName::GetPathSeparator()))
        return folder;
    return folder + wxFileName::GetPathSeparator();
}
} // namespace

FileDialog::FileDialog(wxWindow* parent, int columnMask, wxWindowID id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style), m_columnMask(columnMask), m_timer(this, idTimer)
{
    SetIcon(QuorProgramIcon());
    m_list = new wxListCtrl(this, idListCtrl, wxDefaultPosition, wxSize(240, 300), wxLC_REPORT);
    m_pathLine =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    InitList();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pathLine, 0, wxEXPAND);
    sizer->Add(m_list, 1, wxEXPAND | wxTOP | wxBOTTOM, 3);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 5);
    SetSizerAndFit(sizer);
    sizer->SetSizeHints(this);

    // The list forwards presses on its rows to its own handlers, so the press is seen before the selection.
    m_list->Bind(wxEVT_LEFT_DOWN, &FileDialog::OnListLeftDown, this);
    if (auto* open = wxDynamicCast(FindWindow(wxID_OK), wxButton))
        open->SetLabel("&Open");
    updateOpenButton();
}

FileDialog::~FileDialog()
{
    m_timer.Stop();
}

int FileDialog::ShowModal()
{
    if (m_currentFolder.empty())
        SetCurrentFolder(DirHelper::GetPath(DH_PROGRAM, true));
    FillList();
    return wxDialog::ShowModal();
}

void FileDialog::SetCurrentFolder(const wxString& folder)
{
    m_currentFolder = withSeparator(folder);
}

void FileDialog::InitList()
{
    auto* images = new wxImageList(16, 15);
    images->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, wxSize(16, 15)));
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, wxSize(16, 15)));
    m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);

    const int width = GetSize().GetWidth();
    int next = 0;
    if (m_columnMask & COL_NAME)
    {
        m_list->InsertColumn(next, "Name", wxLIST_FORMAT_LEFT, width / 2);
        m_columns[0] = next++;
    }
    if (m_columnMask & COL_DATE)
    {
        m_list->InsertColumn(next, "Date", wxLIST_FORMAT_LEFT, width / 4);
        m_columns[1] = next++;
    }
    if (m_columnMask & COL_SIZE)
    {
        m_list->InsertColumn(next, "Size", wxLIST_FORMAT_LEFT, width / 4);
        m_columns[2] = next++;
    }
}

int FileDialog::shownColumn(int logical) const
{
    return logical >= 0 && logical < 3 ? m_columns[logical] : -1;
}

void FileDialog::FillList()
{
    SetActualPath(m_currentFolder);
    m_list->DeleteAllItems();
    m_rowNames.clear();

    wxLogNull quiet;
    wxDir dir(m_currentFolder);
    if (!dir.IsOpened())
        return;
    // The listing never names the parent entry, which the user needs to climb up.
    AddLine("..", NT_FOLDER);
    for (const wxString& name :
         FileHelper::ListNames(m_currentFolder, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN))
        AddLine(name, NT_FOLDER);
    for (const wxString& name :
         FileHelper::ListNames(m_currentFolder, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN))
        AddLine(name, NT_FILE);
}

void FileDialog::AddLine(const wxString& name, NameType kind)
{
    if (m_list->GetColumnCount() == 0)
        return;
    const long row = m_list->InsertItem(m_list->GetItemCount(), wxEmptyString, kind == NT_FILE ? 0 : 1);
    m_rowNames.push_back(name);
    if (shownColumn(0) >= 0)
        m_list->SetItem(row, shownColumn(0), name, kind == NT_FILE ? 0 : 1);
    if (kind == NT_FOLDER)
    {
        wxFont bold = m_list->GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        m_list->SetItemFont(row, bold);
        return;
    }
    const wxFileName file(m_currentFolder + name);
    if (shownColumn(1) >= 0)
    {
        // Linux keeps no creation time; the modification time is the closest the file system knows.
        wxLogNull quiet;
        const wxDateTime modified = file.GetModificationTime();
        if (modified.IsValid())
            m_list->SetItem(row, shownColumn(1), modified.Format("%Y-%m-%d %H:%M:%S"));
    }
    if (shownColumn(2) >= 0)
    {
        const wxULongLong size = file.GetSize();
        const bool known = size != wxInvalidSize && size != 0;
        m_list->SetItem(row, shownColumn(2),
                        known ? wxFileName::GetHumanReadableSize(size, _("Not available"), 1)
                              : _("Not available"));
    }
}

wxString FileDialog::rowName(long row) const
{
    return row >= 0 && static_cast<size_t>(row) < m_rowNames.size() ? m_rowNames[row] : wxString();
}

bool FileDialog::OpenFolder(const wxString& name)
{
    wxFileName folder = wxFileName::DirName(m_currentFolder + name + wxFileName::GetPathSeparator());
    folder.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                     wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
    const wxString path = withSeparator(folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
    {
        wxLogNull quiet;
        wxDir dir(path);
        if (!wxDir::Exists(path) || !dir.IsOpened())
        {
            ErrorPresenter::get().showError("Error", "The folder " + path + " cannot be read.");
            SetActualPath(m_currentFolder);
            return false;
        }
    }
    m_currentFolder = path;
    FillList();
    return true;
}

void FileDialog::SetActualPath(const wxString& path)
{
    m_pathLine->ChangeValue(path);
    m_pathLine->SetInsertionPointEnd();
}

void FileDialog::GetAllPath(wxArrayString* paths, bool withFolder) const
{
    if (!paths)
        return;
    for (long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        paths->Add(withFolder ? m_currentFolder + rowName(row) : rowName(row));
}

void FileDialog::OnListLeftDown(wxMouseEvent& event)
{
    m_clickFlag = true;
    event.Skip();
}

void FileDialog::OnSelected(wxListEvent& event)
{
    m_selectedName = rowName(event.GetIndex());
    m_timer.StartOnce(TIMER_PERIOD_MS);
}

void FileDialog::OnActivated(wxListEvent& event)
{
    const wxString name = rowName(event.GetIndex());
    if (wxDir::Exists(m_currentFolder + name))
        OpenFolder(name);
}

void FileDialog::OnTimer(wxTimerEvent& event)
{
    const wxString path = m_currentFolder + m_selectedName;
    if (!m_selectedName.empty() && wxFileName::FileExists(path))
    {
        m_selectedFilePath = path;
        SetActualPath(path);
    }
    else
    {
        SetActualPath(m_currentFolder);
        if (m_clickFlag)
            OpenFolder(m_selectedName);
    }
    m_clickFlag = false;
    updateOpenButton();
}

void FileDialog::updateOpenButton()
{
    // Open without a chosen file would hand the caller an empty path as if the user had picked one.
    if (wxWindow* open = FindWindow(wxID_OK))
        open->Enable(!m_selectedFilePath.empty());
}
