/*
 * Builds an About box out of a wxAboutDialogInfo: Create makes the window, stacks title, texts,
 * link and collapsible panes in one vertical column, and then joins that column with the icon and
 * the OK button. The Add functions place their controls through AddControl, which puts them into
 * m_sizerText and adds nothing while that pointer is null. They do not lay the dialog out again,
 * so a control added after Create needs a new layout by its caller.
 */
#include "tools/ui/QuorAboutDialog.h"

#include "common/Version.h"
#include "common/ui/ProgramIcon.h"

#include <wx/app.h>
#include <wx/collpane.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {
wxSizerFlags defaultPlacement()
{
    return wxSizerFlags().CentreHorizontal().Border(wxBOTTOM, 5);
}

/// A third of the primary display's width, fixed at the first pane of the process.
int paneWrapWidth()
{
    // Queried on the first call and not during static initialisation, when wx is not yet running.
    // A display 1920 pixels wide gives 640.
    static const int width = wxDisplay(0u).GetGeometry().GetWidth() / 3;
    return width;
}
} // namespace

bool StringIsURL(const wxString& text)
{
    for (const char* scheme : {"http://", "https://", "ftp://"})
        if (text.StartsWith(scheme))
            return true;
    return false;
}

wxString AllAsString(const wxArrayString& list)
{
    wxString all;
    if (list.empty())
        return all;
    all.reserve(list.size() * 20);
    for (size_t i = 0; i < list.size(); ++i)
        all << list[i] << (i + 1 < list.size() ? ", " : "\n");
    return all;
}

QuorAboutDialog::QuorAboutDialog()
{
    Create(QuorAboutData());
    ShowModal();
}

QuorAboutDialog::QuorAboutDialog(const wxAboutDialogInfo& info)
{
    Create(info);
}

QuorAboutDialog::~QuorAboutDialog() = default;

wxAboutDialogInfo QuorAboutDialog::QuorAboutData()
{
    wxAboutDialogInfo info;
    info.SetName(QuorVersion::Name);
    info.SetVersion(wxString::Format("%u.%u.%u", QuorVersion::Major, QuorVersion::Minor, QuorVersion::Build) +
                    " (" + QuorVersion::Year + "." + QuorVersion::Month + "." + QuorVersion::Day + ")");
    info.SetCopyright(QuorVersion::Maker);
    // Create shows the description through AddText, so it becomes a link when it starts with one
    // of the schemes StringIsURL knows.
    info.SetDescription(QuorVersion::ManualPages);
    info.SetWebSite(QuorVersion::HomePage);
    info.SetLicence(QuorVersion::Maker);
    return info;
}

bool QuorAboutDialog::Create(const wxAboutDialogInfo& info)
{
    // An empty name is replaced by the application's name, then by its class name; without a
    // wxTheApp it stays empty.
    wxString name = info.GetName();
    if (name.empty() && wxTheApp)
        name = wxTheApp->GetAppName();
    if (name.empty() && wxTheApp)
        name = wxTheApp->GetClassName();
    // The constructors start with no window, so this must succeed before a child can take the
    // dialog as its parent. On failure m_sizerText is not set.
    if (!wxDialog::Create(nullptr, wxID_ANY, wxGetTranslation("About ") + name, wxDefaultPosition,
                          wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSTAY_ON_TOP))
        return false;

    // Set before the first Add call, since AddControl and AddCollapsiblePane return at once
    // without it. The dialog comes to own it through iconRow and top at SetSizerAndFit.
    m_sizerText = new wxBoxSizer(wxVERTICAL);
    wxString label = name;
    if (!info.GetVersion().empty())
        label << " " << info.GetVersion();
    auto* title = new wxStaticText(this, wxID_ANY, label);
    wxFont font = GetFont();
    font.SetPointSize(font.GetPointSize() + 2);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    title->SetFont(font);
    m_sizerText->Add(title, wxSizerFlags().CentreHorizontal().Border(wxALL, 5));
    m_sizerText->AddSpacer(5);

    AddText(info.GetCopyright());
    AddText(info.GetDescription());
    if (info.HasWebSite())
        AddControl(new wxHyperlinkCtrl(this, wxID_ANY, info.GetWebSiteDescription(), info.GetWebSiteURL()));

    if (info.HasLicence())
        AddCollapsiblePane("License", info.GetLicence());
    if (info.HasDevelopers())
        AddCollapsiblePane("Developers", AllAsString(info.GetDevelopers()));
    if (info.HasDocWriters())
        AddCollapsiblePane("Documentation writers", AllAsString(info.GetDocWriters()));
    if (info.HasArtists())
        AddCollapsiblePane("Artists", AllAsString(info.GetArtists()));
    if (info.HasTranslators())
        AddCollapsiblePane("Translators", AllAsString(info.GetTranslators()));
    DoAddCustomControls();

    auto* iconRow = new wxBoxSizer(wxHORIZONTAL);
    const wxIcon icon = info.GetIcon();
    if (icon.IsOk())
        iconRow->Add(new wxStaticBitmap(this, wxID_ANY, icon), wxSizerFlags().Border(wxRIGHT, 5));
    iconRow->Add(m_sizerText, wxSizerFlags(1).Expand());

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(iconRow, wxSizerFlags(1).Expand().Border(wxALL, 5));
    if (wxSizer* buttons = CreateStdDialogButtonSizer(wxOK))
        top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    SetSizerAndFit(top);
    // The fitted size, taken with the panes collapsed, becomes the minimum: the user can enlarge
    // the box but not shrink it below that.
    SetMinSize(GetSize());
    Centre(wxBOTH);
    setProgramIcon(this);
    return true;
}

// Spacers count as items: the title is 0 and the spacer below it 1, so index 2 lands directly
// under the heading. A negative index, or one at or past the item count, appends; the test for
// negative comes first so that the cast to size_t never sees such a value.
void QuorAboutDialog::AddControl(wxWindow* window, const wxSizerFlags& flags, int index)
{
    if (!m_sizerText || !window)
        return;
    if (index < 0 || size_t(index) >= m_sizerText->GetItemCount())
        m_sizerText->Add(window, flags);
    else
        m_sizerText->Insert(size_t(index), window, flags);
}

void QuorAboutDialog::AddControl(wxWindow* window, int index)
{
    AddControl(window, defaultPlacement(), index);
}

void QuorAboutDialog::AddText(const wxString& text, int index)
{
    if (text.empty())
        return;
    if (StringIsURL(text))
        AddHyperlink(text, index);
    else
        AddControl(new wxStaticText(this, wxID_ANY, text), index);
}

void QuorAboutDialog::AddHyperlink(const wxString& text, int index)
{
    AddControl(new wxHyperlinkCtrl(this, wxID_ANY, text, text), index);
}

void QuorAboutDialog::AddCollapsiblePane(const wxString& title, const wxString& text, int index)
{
    if (!m_sizerText)
        return;
    auto* pane = new wxCollapsiblePane(this, wxID_ANY, title);
    wxWindow* inner = pane->GetPane();
    // A child of the inner pane, not of the dialog, so that it folds away with the pane. Wrap
    // keeps a long text from widening the dialog when the pane opens.
    auto* body = new wxStaticText(inner, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE);
    body->Wrap(paneWrapWidth());
    auto* innerSizer = new wxBoxSizer(wxVERTICAL);
    innerSizer->Add(body, wxSizerFlags(1).Expand());
    inner->SetSizer(innerSizer);
    AddControl(pane, wxSizerFlags().Expand().Border(wxBOTTOM, 5), index);
}
