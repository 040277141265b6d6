#include "firstwindows/WindowHalves.h"

#include "common/DirHelper.h"
#include "config/DeviceConfigHelper.h"
#include "config/FileDrop.h"
#include "config/GuiSettings.h"
#include "config/OperationLogger.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <map>

namespace {
std::map<wxString, wxWindowID>& dialogs()
{
    static std::map<wxString, wxWindowID> registry;
    return registry;
}
} // namespace

void InstallFileDropTarget(wxWindow* window, FileDropManagerBase* manager)
{
    if (window)
        window->SetDropTarget(new FileDropTargetExt<FileDropManagerBase>(manager));
}

void DialogHelper::SetDialog(const wxString& name, wxWindow* window)
{
    if (window)
        dialogs()[name] = window->GetId();
}

wxWindow* DialogHelper::GetDialog(const wxString& name)
{
    auto found = dialogs().find(name);
    if (found == dialogs().end())
        return nullptr;
    wxWindow* window = wxWindow::FindWindowById(found->second);
    if (!window)
        dialogs().erase(found);
    return window;
}

DebugTabObserver::DebugTabObserver(wxTextCtrl* text) : m_text(text)
{
    if (m_text)
    {
        // The face is a wish: where it is not installed, the fixed-pitch family of the system stands in.
        const wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        wxFont font(wxFontInfo(8)
                        .Family(wxFONTFAMILY_TELETYPE)
                        .FaceName("Courier new")
                        .Weight(base.GetNumericWeight()));
        m_text->SetFont(font);
    }
}

void DebugTabObserver::notify(const wxString& message)
{
    if (m_text && !message.empty())
        m_text->AppendText(message + "\n");
}

void DebugTabObserver::clear()
{
    if (m_text)
        m_text->Clear();
}

OpCheckDialog::OpCheckDialog(wxWindow* parent, const InsertionOrderHash<wxString, wxString>& errors)
    : wxDialog(parent, wxID_ANY, "Error", wxDefaultPosition, wxSize(550, 220))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* upper = new wxPanel(this);
    upper->SetBackgroundColour(*wxWHITE);
    auto* upperSizer = new wxBoxSizer(wxVERTICAL);
    auto* heading =
        new wxStaticText(upper, wxID_ANY, "The following operation did not completed successfully");
    wxFont bold = upper->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    heading->SetFont(bold);
    upperSizer->Add(heading, 0, wxEXPAND | wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap picture;
    const wxString file = DirHelper::GetPath(DH_ICONS, true) + "error32.png";
    if (wxFileName::FileExists(file))
    {
        wxLogNull quiet;
        picture.LoadFile(file, wxBITMAP_TYPE_PNG);
    }
    row->Add(new wxStaticBitmap(upper, wxID_ANY, picture.IsOk() ? picture : wxBitmap(32, 32)), 0, wxALL, 5);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    for (const wxString& key : errors.keys())
        texts->Add(
            new wxStaticText(upper, wxID_ANY, wxString(wxUniChar(0x2022)) + " " + errors.values().at(key)), 0,
            wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    row->Add(texts, 1, wxEXPAND);
    upperSizer->Add(row, 1, wxEXPAND);
    upper->SetSizer(upperSizer);
    sizer->Add(upper, 1, wxEXPAND);

    auto* lower = new wxPanel(this);
    auto* lowerSizer = new wxBoxSizer(wxHORIZONTAL);
    lowerSizer->AddStretchSpacer();
    lowerSizer->Add(new wxButton(lower, wxID_OK, "OK"), 0, wxTOP | wxBOTTOM | wxRIGHT, 15);
    lower->SetSizer(lowerSizer);
    sizer->Add(lower, 0, wxEXPAND);
    SetSizer(sizer);
    Layout();
    SetSize(550, 220);
}

void InstallDisplaySizeProvider()
{
    DeviceConfigHelper::SetDisplaySizeProvider([] {
        const wxDisplay primary(0u);
        return primary.GetGeometry().GetSize();
    });
}

void InstallOpCheckDialog()
{
    OperationChecker::SetErrorDialogShower([](const InsertionOrderHash<wxString, wxString>& errors) {
        OpCheckDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, errors);
        dialog.ShowModal();
    });
}

namespace {
class RealWindowAccess : public FrameLayoutWindowAccess
{
public:
    bool IsWindow(wxObject* object) const override { return wxDynamicCast(object, wxWindow) != nullptr; }
    bool IsTopLevel(wxObject* object) const override
    {
        return wxDynamicCast(object, wxTopLevelWindow) != nullptr;
    }
    wxRect GetRect(wxObject* object) const override
    {
        auto* window = wxDynamicCast(object, wxWindow);
        return window ? window->GetRect() : wxRect();
    }
    void SetRect(wxObject* object, const wxRect& rect) override
    {
        if (auto* window = wxDynamicCast(object, wxWindow))
        {
            window->SetSize(rect.GetSize());
            window->Move(rect.GetPosition());
        }
    }
    bool IsMaximized(wxObject* object) const override
    {
        auto* window = wxDynamicCast(object, wxTopLevelWindow);
        return window && window->IsMaximized();
    }
    bool IsFullScreen(wxObject* object) const override
    {
        auto* window = wxDynamicCast(object, wxTopLevelWindow);
        return window && window->IsFullScreen();
    }
    void SetStates(wxObject* object, bool maximized, bool fullscreen) override
    {
        auto* window = wxDynamicCast(object, wxTopLevelWindow);
        if (!window)
            return;
        window->Maximize(maximized);
        window->ShowFullScreen(fullscreen, wxFULLSCREEN_ALL);
    }
    wxSize GetDisplaySize() const override { return wxDisplay(0u).GetGeometry().GetSize(); }
};
} // namespace

void InstallFrameLayoutWindowAccess()
{
    static RealWindowAccess access;
    ConfigMgrFrameLayout::SetWindowAccess(&access);
}

bool DnDFile::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (files.size() != 1 || !wxFileName::FileExists(files[0]))
        return false;
    const wxString extension = wxFileName(files[0]).GetExt().Lower();
    if (m_owner && extension == "quorcfg")
        m_owner->OnOpenQuorCfg(files[0]);
    else if (m_owner && extension == "quorlog")
        m_owner->OnOpenQuorLog(files[0]);
    return true;
}
