#include "canvas/bcMessageDialog.h"

#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcLinkLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "common/ui/AccessibleText.h"
#include "common/ui/ModalQueue.h"
#include "common/ui/ScrollBars.h"
#include "drawing/DrawHelper.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

namespace {

/// What a window manager's frame (title bar and borders) may add to the box on the screen.
constexpr int FrameAllowance = 64;
/// The least a scrolling message shows however small the screen, in lines.
constexpr int LeastLines = 4;

wxRect screenArea(wxWindow* over)
{
    if (!over && wxTheApp)
        over = wxTheApp->GetTopWindow();
    const int index = over ? wxDisplay::GetFromWindow(over) : wxNOT_FOUND;
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

/// `text` split at its last empty line: what comes before it, and its last paragraph. A text of one
/// paragraph is all `before`.
void splitLastParagraph(const wxString& text, wxString& before, wxString& last)
{
    const wxString trimmed = wxString(text).Trim();
    const size_t gap = trimmed.rfind("\n\n");
    if (gap == wxString::npos)
    {
        before = trimmed;
        last.clear();
        return;
    }
    before = trimmed.Left(gap);
    last = trimmed.Mid(gap + 2);
    last.Trim(false);
    if (last.empty())
        before = trimmed;
}

// The style of the message boxes: the default dialog frame, keys for the buttons, above other windows.
constexpr long kMessageBoxStyle = wxDEFAULT_DIALOG_STYLE | wxWANTS_CHARS | wxSTAY_ON_TOP;

TextDesc plainMessage(const wxString& message)
{
    TextDesc desc;
    desc.m_text = message;
    return desc;
}

bool isWebAddress(const wxString& href)
{
    const wxString lower = href.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

int runMessageBox(const wxString& message, const bcLinkInfo& link, const wxString& caption, long style,
                  const MsgDlgExtraButtonsObjArray& extraButtons, const wxString& iconFile, wxWindow* parent)
{
    // A box given no window stands over the one it is raised from, not over whatever window is on top.
    bcMessageDialog dialog(parent ? parent : ModalQueue::OwnerFor(nullptr), message, caption, link,
                           wxDefaultPosition, kMessageBoxStyle);
    dialog.BuildDialog(style, extraButtons, iconFile);
    return dialog.ShowModal();
}

// The icon files are optional (a look can bring its own); without one the desktop theme's message-box icon
// of the same kind is drawn, so a box never stands without its icon.
wxImage messageIcon(const wxString& iconFile, long style)
{
    const wxString file = iconFile.empty() ? bcMessageDialog::IconFileFor(style) : iconFile;
    if (wxFileName::FileExists(DirHelper::GetPath(DH_ICONS, true) + file))
        return DrawHelper::GetIconImg(file);
    wxArtID art = wxART_INFORMATION;
    if (style & wxICON_HAND)
        art = wxART_ERROR;
    if (style & wxICON_EXCLAMATION)
        art = wxART_WARNING;
    if (style & wxICON_QUESTION)
        art = wxART_QUESTION;
    const wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX, wxSize(48, 48));
    return bitmap.IsOk() ? bitmap.ConvertToImage() : DrawHelper::GetIconImg(file);
}

} // namespace

bcMessageDialog::bcMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                                 const bcLinkInfo& link, const wxPoint& pos, long style)
    : bcMessageDialog(parent, plainMessage(message), caption, link, pos, style)
{
}

bcMessageDialog::bcMessageDialog(wxWindow* parent, const TextDesc& message, const wxString& caption,
                                 const bcLinkInfo& link, const wxPoint& pos, long style)
    : bcParentDialog(parent, wxID_ANY, caption, pos, wxDefaultSize, style, "dialogBox"), m_message(message),
      m_link(link)
{
}

bcMessageDialog::~bcMessageDialog()
{
    // The bus's buttons press and place the drawn ones: they go first.
    if (m_accessibleButtons)
        m_accessibleButtons->Destroy();
}

wxString bcMessageDialog::IconFileFor(long style)
{
    wxString icon = "info48.png";
    if (style & wxICON_HAND)
        icon = "error48.png";
    if (style & wxICON_EXCLAMATION)
        icon = "warning48.png";
    if (style & wxICON_QUESTION)
        icon = "question48.png";
    return icon;
}

wxString bcMessageDialog::WrapText(const wxString& text, size_t columns)
{
    if (columns == 0)
        return text;
    wxString out;
    const wxArrayString lines = wxSplit(text, '\n', '\0');
    for (size_t l = 0; l < lines.size(); ++l)
    {
        if (l > 0)
            out += '\n';
        wxString rest = lines[l];
        while (rest.length() > columns)
        {
            // The last space within the line, else the last slash (a path), else a hard cut.
            size_t cut = rest.find_last_of(' ', columns);
            size_t next = cut;
            if (cut == wxString::npos || cut == 0)
            {
                cut = rest.find_last_of("/\\", columns - 1);
                cut = cut == wxString::npos || cut == 0 ? columns : cut + 1;
                next = cut;
            }
            else
                next = cut + 1;
            out += rest.Left(cut) + '\n';
            rest = rest.Mid(next);
        }
        out += rest;
    }
    return out;
}

void bcMessageDialog::BuildDialog(long style, const MsgDlgExtraButtonsObjArray& extraButtons,
                                  const wxString& iconFile)
{
    if (m_built)
        return;
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);

    const wxImage icon = messageIcon(iconFile, style);
    auto* iconWidget = new bcStaticBitmap(this, -1, icon, wxDefaultPosition, wxDefaultSize, 0);

    wxWindow* element = nullptr;
    wxSize elementSize;
    if (style & bcMD_HTML_MESSAGE)
    {
        m_html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxHW_SCROLLBAR_NEVER | wxHW_NO_SELECTION, "htmlWindow");
        m_html->SetBorders(0);
        m_html->SetBackgroundColour(GetBackgroundColour());
        m_html->SetPage("<body BGCOLOR=" + GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX) +
                        "><table CELLSPACING=0 CELLPADDING=0><tr><td nowrap>" + m_message.m_text +
                        "</td></tr></table>");
        m_html->Bind(wxEVT_HTML_LINK_CLICKED, &bcMessageDialog::OnLinkClicked, this);
        element = m_html;
        if (wxHtmlContainerCell* root = m_html->GetInternalRepresentation())
            elementSize = wxSize(root->GetWidth(), root->GetHeight());
    }
    else
    {
        TextDesc wrapped = m_message;
        wrapped.m_text = WrapText(m_message.m_text);
        m_label = new bcLabel(this, -1, wrapped, wxDefaultPosition, wxDefaultSize, 13, true);
        element = m_label->W();
        elementSize = m_label->GetSize().Floor();
    }

    bcLinkLabel* linkLabel = nullptr;
    if (m_link.isHyperLink())
        linkLabel = new bcLinkLabel(this, m_link, -1, wxDefaultPosition, wxDefaultSize);

    // Alignments that a box sizer ignores along its own direction are left out: the framework refuses them.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(iconWidget->W(), 0, wxALL, 10);
    auto* textColumn = new wxBoxSizer(wxVERTICAL);
    textColumn->Add(element, 0, 0, 0);
    textColumn->SetItemMinSize(element, elementSize);
    if (linkLabel)
        textColumn->Add(linkLabel->W(), 0, wxTOP, 1);
    row->Add(textColumn, 0, wxALL | wxALIGN_CENTER, 5);

    struct ButtonSpec
    {
        long id;
        wxString label;
    };
    std::vector<ButtonSpec> specs;
    if (style & wxYES)
        specs.push_back({wxYES, "Yes"});
    if (style & wxNO)
        specs.push_back({wxNO, "No"});
    if (style & wxOK)
        specs.push_back({wxOK, "OK"});
    if (style & wxCANCEL)
        specs.push_back({wxCANCEL, "Cancel"});
    for (size_t i = 0; i < extraButtons.GetCount(); ++i)
        specs.push_back({extraButtons[i].GetButtonId(), extraButtons[i].GetLabel()});

    auto* buttonSizer = new wxBoxSizer(wxHORIZONTAL);
    // A question whose Yes (or OK) is the risky answer starts on No (or Cancel), as the toolkit's own box
    // does.
    const long safe = (style & wxNO_DEFAULT) && (style & wxNO)           ? wxNO
                      : (style & wxCANCEL_DEFAULT) && (style & wxCANCEL) ? wxCANCEL
                                                                         : 0;
    bool first = true;
    for (const ButtonSpec& spec : specs)
    {
        auto* button = new bcButton(this, int(spec.id), spec.label, wxDefaultPosition, wxDefaultSize, 0x405);
        if (safe ? spec.id == safe : first)
        {
            button->SetFocus();
            m_defaultId = spec.id;
        }
        first = false;
        button->SetStyleFlag(0x3000);
        buttonSizer->Add(button->W(), 0, 0, 0);
        Bind(wxEVT_BUTTON, &bcMessageDialog::OnButton, this, int(spec.id));
        button->Bind(wxEVT_KEY_UP, &bcMessageDialog::OnButtonKeyUp, this);
    }

    mainSizer->Add(row, 1, wxEXPAND | wxALL, 3);
    mainSizer->Add(buttonSizer, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
    SetSizer(mainSizer, true);
    mainSizer->Fit(this);

    // A message taller than the screen leaves room for is not cut: it scrolls in a text as tall as the
    // screen allows, and the buttons stay in view under it, with the last paragraph of a box that asks
    // (its question) between them.
    const wxRect area = screenArea(GetParent());
    // The sizer's height, not the window's: the display may have cut the window to the screen already.
    const int needed = mainSizer->GetMinSize().y;
    if (!m_html && needed > area.height - FrameAllowance)
    {
        const bool asks = (style & (wxNO | wxCANCEL)) != 0 || !extraButtons.IsEmpty();
        wxString listed = m_message.m_text, asked;
        if (asks)
            splitLastParagraph(m_message.m_text, listed, asked);
        int fixed = needed - elementSize.y;
        // The drawn label goes with its native stand-in in the sizer.
        textColumn->Detach(element);
        delete m_label;
        m_label = nullptr;
        m_scrolled = new wxTextCtrl(this, wxID_ANY, listed, wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxVSCROLL);
        KeepScrollBarShown(m_scrolled);
        textColumn->Insert(0, m_scrolled, 0, wxEXPAND);
        if (!asked.empty())
        {
            TextDesc question = m_message;
            question.m_text = WrapText(asked);
            auto* label = new bcLabel(this, -1, question, wxDefaultPosition, wxDefaultSize, 13, true);
            const wxSize size = label->GetSize().Floor();
            m_question = label->W();
            textColumn->Insert(1, m_question, 0, wxTOP, 8);
            textColumn->SetItemMinSize(label->W(), size);
            fixed += size.y + 8;
        }
        const int lineHeight = m_scrolled->GetCharHeight();
        const int width =
            std::min(std::max(elementSize.x + 40, 480), std::max(200, area.width - FrameAllowance - 100));
        const int height = std::max(LeastLines * lineHeight, area.height - FrameAllowance - fixed - 16);
        textColumn->SetItemMinSize(m_scrolled, wxSize(width, height));
        m_scrolled->SetMinSize(wxSize(width, height));
        element = m_scrolled;
        mainSizer->Fit(this);
        SetMaxSize(wxSize(area.width, area.height));
    }
    m_built = true;
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    if (m_scrolled)
        SetPosition(wxPoint(std::max(area.x, GetPosition().x), std::max(area.y, GetPosition().y)));

    // The buttons are drawn, not native: the box holds no native window the display could give the
    // keyboard to. A pixel-sized one takes the focus for them, and its keys come up to the box's key hook
    // before anything else sees them.
    m_keySink = new wxWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(1, 1), wxWANTS_CHARS | wxBORDER_NONE);
    m_keySink->SetBackgroundColour(GetBackgroundColour());
    Bind(wxEVT_CHAR_HOOK, &bcMessageDialog::OnCharHook, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this] {
                if (m_keySink)
                    m_keySink->SetFocus();
            });
    });
    // The buttons are drawn too: the bus lists them as push buttons of their labels, which its action
    // presses as a click does.
    std::vector<AccessibleText::PushButton> accessible;
    for (const ButtonSpec& spec : specs)
    {
        const long id = spec.id;
        accessible.push_back({spec.label,
                              [this, id] {
                                  if (bcButton* button = ButtonOf(id))
                                      Press(button);
                              },
                              [this, id] {
                                  bcButton* button = ButtonOf(id);
                                  wxRect rect = button ? button->W()->GetRect() : wxRect();
                                  rect.SetPosition(ClientToScreen(rect.GetPosition()));
                                  return rect;
                              },
                              [this, id] {
                                  bcButton* button = FocusedButton();
                                  return button && button == ButtonOf(id);
                              }});
    }
    // The message is drawn on the canvas, where screen readers cannot see it: the bus reads it as the
    // box's label, the box itself an alert named by its caption that tells the message as its description.
    const wxString read = (m_html ? m_html->ToText() : m_message.m_text).Strip(wxString::both);
    AccessibleText::Label text{
        read, [element] { return wxRect(element->ClientToScreen(wxPoint(0, 0)), element->GetSize()); }};
    m_accessibleButtons = AccessibleText::AddDrawnControls(this, {text}, std::move(accessible));
    AccessibleText::SetAlertRole(this);
    AccessibleText::SetName(this, GetTitle());
    AccessibleText::SetDescription(this, read);
}

bcButton* bcMessageDialog::FocusedButton() const
{
    if (auto* button = dynamic_cast<bcButton*>(GetFocusedWidget()))
        if (button->IsEnabled() && button->IsShown())
            return button;
    return nullptr;
}

bcButton* bcMessageDialog::ButtonOf(long id) const
{
    return dynamic_cast<bcButton*>(SearchWidget(int(id)));
}

void bcMessageDialog::Press(bcButton* button)
{
    button->DoPress(false);
    button->DoPress(true);
}

void bcMessageDialog::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
        // The cancelling button where there is one; a box without (an information, a plain question) is
        // closed as by its close box.
        if (bcButton* cancel = ButtonOf(wxCANCEL))
            Press(cancel);
        else
            Close(false);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
        // A click in the scrolling message to read it gives it the keyboard: a key there answers nothing.
        if (m_scrolled && FindFocus() == m_scrolled)
        {
            event.Skip();
            return;
        }
        // The focused button: the default one until Tab moves on.
        if (bcButton* button = FocusedButton())
            Press(button);
        else if (event.GetKeyCode() != WXK_SPACE && m_defaultId != wxID_NONE)
            if (bcButton* fallback = ButtonOf(m_defaultId))
                Press(fallback);
        return;
    case WXK_TAB:
        SlideWidgetFocus(event.ShiftDown() ? 0 : 1);
        AccessibleText::FocusMoved(m_accessibleButtons);
        return;
    default:
        event.Skip();
    }
}

bool bcMessageDialog::Enable(bool enable)
{
    const bool changed = bcParentDialog::Enable(enable);
    // Disabled, the box's window dropped the keyboard from its key sink and does not give it back by
    // itself: keys typed into it would reach nothing until Tab.
    if (changed && enable && IsShown())
        CallAfter([this] {
            if (m_keySink && IsShown() && IsEnabled())
                m_keySink->SetFocus();
        });
    return changed;
}

void bcMessageDialog::OnButton(wxCommandEvent& event)
{
    EndModal(event.GetId());
}

void bcMessageDialog::OnButtonKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
        Close(false);
    event.Skip();
}

void bcMessageDialog::OnLinkClicked(wxHtmlLinkEvent& event)
{
    // The message is the program's own text, but what it links to may come from elsewhere (a server's
    // answer, a file): only web addresses go to the browser, never a local file or a program's scheme.
    const wxString href = event.GetLinkInfo().GetHref();
    if (isWebAddress(href))
        bcBrowser::Open(href);
}

int bcMessageBox(const wxString& message, const wxString& caption, long style,
                 const MsgDlgExtraButtonsObjArray& extraButtons, wxWindow* parent, const wxPoint&)
{
    return runMessageBox(message, bcLinkInfo(), caption, style, extraButtons, wxString(), parent);
}

int bcMessageBox(const wxString& message, const wxString& caption, long style,
                 const MsgDlgExtraButtonsObjArray& extraButtons, const wxString& iconFile, wxWindow* parent,
                 const wxPoint&)
{
    return runMessageBox(message, bcLinkInfo(), caption, style, extraButtons, iconFile, parent);
}

int bcMessageBox(const wxString& message, const bcLinkInfo& link, const wxString& caption, long style,
                 const MsgDlgExtraButtonsObjArray& extraButtons, wxWindow* parent, const wxPoint&)
{
    return runMessageBox(message, link, caption, style, extraButtons, wxString(), parent);
}
