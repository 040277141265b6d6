#include "firmware/ui/QuorMsgListCtrl.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "common/ui/WindowPlace.h"
#include "config/ConfigHelper2.h"
#include "firmware/ui/UserDialogBase.h"
#include "firmware/ui/WebPageOpener.h"

#include <algorithm>

#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/toplevel.h>

namespace {

const char kLayoutGroup[] = "/layout/quormsgctrl";

// The icons by index; a missing file shows an empty square of the right size.
wxBitmap listIcon(const wxString& name)
{
    const wxString file = DirHelper::GetPath(DH_ICONS, true) + name;
    wxImage image;
    if (wxFileName::FileExists(file) && image.LoadFile(file, wxBITMAP_TYPE_PNG) && image.IsOk())
    {
        if (image.GetWidth() != 16 || image.GetHeight() != 16)
            image.Rescale(16, 16);
        return wxBitmap(image);
    }
    wxImage blank(16, 16);
    blank.SetRGB(wxRect(0, 0, 16, 16), 255, 255, 255);
    blank.SetMaskColour(255, 255, 255);
    return wxBitmap(blank);
}

long readLong(ConfigBase* settings, const wxString& key, long def)
{
    long value = def;
    if (!settings->getValue(kLayoutGroup, key, wxString()).ToLong(&value))
        value = def;
    return value;
}

} // namespace

QuorGuideHtmlWindow::QuorGuideHtmlWindow(UserDialogBase* dialogs, wxWindow* parent, int id)
    : wxHtmlWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO | wxSUNKEN_BORDER,
                   "htmlWindow"),
      m_dialogs(dialogs)
{
}

void QuorGuideHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    Logger::log(LOG_MESSAGE, "link href=" + link.GetHref() + ", target=" + link.GetTarget());
    if (link.GetTarget() == "web")
    {
        // Only web addresses open (in the program's browser window or the user's): the link comes from a
        // file.
        WebPageOpener::openPage(link.GetHref());
        return;
    }
    if (m_dialogs)
        m_dialogs->showDialog(link.GetHref(), link.GetTarget());
}

QuorMsgListCtrl::QuorMsgListCtrl(UserDialogBase* dialogs, wxWindow* parent, int id, const wxString& title)
{
    ConfigBase* settings = ConfigHelper2::getConfig(1);
    // Without a stored place the list opens large enough to read, centred on its parent; a stored one is
    // kept as far as it lies on the screen and is big enough to show the list (a strip kept from an earlier
    // run grows back to the list's size).
    const bool stored = readLong(settings, "width", -1) > 0 && readLong(settings, "height", -1) > 0;
    wxSize size(int(readLong(settings, "width", MinWidth)), int(readLong(settings, "height", MinHeight)));
    size.IncTo(wxSize(MinWidth, MinHeight));
    const wxPoint position(int(readLong(settings, "x", 0)), int(readLong(settings, "y", 0)));
    const wxString perspective = settings->getValue(kLayoutGroup, "perspective", wxString());
    if (!parent && dialogs)
        parent = dialogs->getWindow();
    Create(parent, id, title, stored ? position : wxDefaultPosition, size,
           wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT);
    SetMinSize(wxSize(MinWidth, MinHeight));
    setProgramIcon(this);

    m_list = new wxListCtrl(this, 0, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_details = new QuorGuideHtmlWindow(dialogs, this, -1);

    m_aui.SetManagedWindow(this);
    m_aui.SetFlags(wxAUI_MGR_ALLOW_ACTIVE_PANE | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_HINT_FADE |
                   wxAUI_MGR_NO_VENETIAN_BLINDS_FADE);
    const auto pane = [](const wxString& name, const wxString& caption) {
        return wxAuiPaneInfo()
            .Name(name)
            .Caption(caption)
            .CenterPane()
            .CaptionVisible(true)
            .PaneBorder(true)
            .Resizable(true)
            .Movable(true)
            .Floatable(true)
            .Dockable(true)
            .CloseButton(false);
    };
    m_aui.AddPane(m_list, pane("msglistbox", "Message list box"));
    m_aui.AddPane(m_details, pane("msgdetails", "Message details"));
    if (!perspective.empty())
        m_aui.LoadPerspective(perspective, false);
    m_aui.Update();
    // The panes' own minimum counts too; the screen's work area bounds both.
    if (wxSizer* content = GetSizer())
    {
        wxSize least = GetMinSize();
        least.IncTo(content->GetMinSize());
        SetMinSize(least);
    }
    if (stored)
        WindowPlace::KeepOnScreen(this);
    else
        WindowPlace::CentreOnParent(this, parent);
    Init();
    Bind(wxEVT_LIST_ITEM_SELECTED, &QuorMsgListCtrl::OnItemSelected, this, 0);
    Bind(wxEVT_ICONIZE, &QuorMsgListCtrl::OnIconize, this);
}

QuorMsgListCtrl::~QuorMsgListCtrl()
{
    // A minimized frame has no position or size worth keeping: the stored layout stays.
    if (!IsIconized() && !m_minimized)
    {
        ConfigBase* settings = ConfigHelper2::getConfig(1);
        const wxString oldPath = settings->getPath();
        settings->setPath(kLayoutGroup);
        const wxPoint position = GetPosition();
        const wxSize size = GetSize();
        settings->write("x", position.x);
        settings->write("y", position.y);
        settings->write("width", size.x);
        settings->write("height", size.y);
        settings->write("perspective", m_aui.SavePerspective());
        settings->setPath(oldPath);
        settings->flush();
        if (!settings->save())
            Logger::log(LOG_ERROR, "QuorMsgListCtrl: the window layout could not be saved");
    }
    m_aui.UnInit();
}

QuorMsgListCtrl* QuorMsgListCtrl::deleteAndCreate(UserDialogBase* dialogs, const wxString& title)
{
    wxWindow* old = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* frame = dynamic_cast<wxTopLevelWindow*>(window);
        if (frame && !frame->IsBeingDeleted() && (frame->GetName() == title || frame->GetTitle() == title))
        {
            old = frame;
            break;
        }
    }
    if (old)
    {
        Logger::log(LOG_MESSAGE, "QuorMsgListCtrl:findAndShow Destroy old one");
        // Deleted at once rather than at idle time, so that the new window is the only one of the title.
        delete old;
    }
    return new QuorMsgListCtrl(dialogs, nullptr, -1, title);
}

void QuorMsgListCtrl::Init()
{
    m_list->InsertColumn(0, "# ", wxLIST_FORMAT_LEFT, 25);
    m_list->InsertColumn(1, "Name", wxLIST_FORMAT_LEFT, 150);
    m_list->InsertColumn(2, "Message", wxLIST_FORMAT_LEFT, std::max(0, m_list->GetSize().x - 179));
    auto* images = new wxImageList(16, 16, true);
    images->Add(listIcon("ul-warning-m.png"));
    images->Add(listIcon("ul-error-m.png"));
    images->Add(listIcon("ul-info-m.png"));
    m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
    m_imageMap = {{MSG_WARNING, 0}, {MSG_ERROR, 1}, {MSG_INFO, 2}};
}

int QuorMsgListCtrl::iconOf(QuorMessageType type)
{
    auto found = m_imageMap.find(int(type));
    if (found == m_imageMap.end())
        found = m_imageMap.emplace(int(type), 0).first;
    return found->second;
}

void QuorMsgListCtrl::show(const QuorMessage& message)
{
    m_messages.push_back(message);
    AddLine(message);
}

void QuorMsgListCtrl::AddLine(const QuorMessage& message)
{
    const long row = m_list->GetItemCount();
    m_list->InsertItem(row, wxString(), iconOf(message.m_type));
    m_list->SetItem(row, 1, message.m_name);
    m_list->SetItem(row, 2, message.m_message);
}

void QuorMsgListCtrl::OnItemSelected(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (row >= 0 && size_t(row) < m_messages.size())
        m_details->SetPage(m_messages[size_t(row)].m_html);
}

void QuorMsgListCtrl::OnIconize(wxIconizeEvent& event)
{
    m_minimized = event.IsIconized();
    event.Skip();
}
