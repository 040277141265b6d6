#include "firmware/ui/UploadSummaryDialog.h"

#include "common/ui/AccessibleText.h"
#include "common/ui/ScrollBars.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {
/// The list's width: wide enough for the summary's lines of names and counts, narrow enough for the
/// smallest screen the program is used on.
constexpr int ListWidth = 640;
/// What a window manager's frame (title bar and borders) may add to the box on the screen.
constexpr int FrameAllowance = 64;
/// The least the list shows however small the screen, in lines.
constexpr int LeastLines = 4;
/// What the bus calls the list.
const char ListName[] = "Summary";

wxRect screenArea(wxWindow* parent)
{
    wxWindow* over = parent ? parent : wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    const int index = over ? wxDisplay::GetFromWindow(over) : wxNOT_FOUND;
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}
} // namespace

void UploadSummaryDialog::Split(const wxString& text, const wxString& question, wxString& list,
                                wxString& asked)
{
    const wxArrayString paragraphs = wxSplit(text, '\n', '\0');
    // Paragraphs are runs of lines between empty ones.
    std::vector<wxString> runs(1);
    for (const wxString& line : paragraphs)
    {
        if (line.Strip(wxString::both).empty())
        {
            if (!runs.back().empty())
                runs.emplace_back();
            continue;
        }
        runs.back() += (runs.back().empty() ? "" : "\n") + line;
    }
    size_t ask = runs.size();
    for (size_t i = runs.size(); i-- > 0;)
        if (runs[i].Contains(question))
        {
            ask = i;
            break;
        }
    list.clear();
    asked.clear();
    for (size_t i = 0; i < runs.size(); ++i)
    {
        if (i == ask)
            asked = runs[i];
        else if (!runs[i].empty())
            list += (list.empty() ? "" : "\n\n") + runs[i];
    }
}

UploadSummaryDialog::UploadSummaryDialog(wxWindow* parent, const wxString& text, const wxString& caption,
                                         const wxString& question)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSTAY_ON_TOP)
{
    wxString listed, asked;
    Split(text, question, listed, asked);

    auto* column = new wxBoxSizer(wxVERTICAL);
    m_list = new wxTextCtrl(this, wxID_ANY, listed, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxVSCROLL);
    KeepScrollBarShown(m_list);
    column->Add(m_list, 1, wxEXPAND | wxALL, 8);
    auto* questionText = new wxStaticText(this, wxID_ANY, asked);
    questionText->Wrap(ListWidth);
    m_question = questionText;
    column->Add(m_question, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* buttons = new wxStdDialogButtonSizer();
    m_ok = new wxButton(this, wxID_OK, "OK");
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    buttons->AddButton(m_ok);
    buttons->AddButton(m_cancel);
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    m_ok->SetDefault();
    SetAffirmativeId(wxID_OK);
    SetEscapeId(wxID_CANCEL);

    // The list is as tall as its text, up to what the screen leaves beside the question and the buttons:
    // past that it scrolls, and the question and the buttons stay in view.
    const wxRect area = screenArea(parent);
    const int width = std::min(ListWidth, std::max(200, area.width - FrameAllowance));
    const int lineHeight = m_list->GetCharHeight();
    const int wrapAt = width - 40;
    int lines = 0;
    for (const wxString& line : wxSplit(listed, '\n', '\0'))
        lines += std::max(1, (m_list->GetTextExtent(line).x + wrapAt - 1) / std::max(1, wrapAt));
    m_list->SetMinSize(wxSize(width, LeastLines * lineHeight));
    SetSizer(column);
    const int fixed = column->GetMinSize().y - LeastLines * lineHeight;
    const int room = area.height - FrameAllowance - fixed;
    const int wanted = (lines + 1) * lineHeight + 12;
    m_list->SetMinSize(wxSize(width, std::max(LeastLines * lineHeight, std::min(wanted, room))));
    column->SetSizeHints(this);
    SetMaxSize(wxSize(area.width, area.height));
    CentreOnScreen();
    SetPosition(wxPoint(std::max(area.x, GetPosition().x), std::max(area.y, GetPosition().y)));

    Bind(wxEVT_CHAR_HOOK, &UploadSummaryDialog::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
    });
    // OK holds the keyboard as the box shows, not the list: Return answers as the bus says it will.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this] {
                if (IsShown())
                    m_ok->SetFocus();
            });
    });
    m_ok->SetFocus();

    // A screen reader reads the box whole as it shows: its caption and the summary with its question.
    AccessibleText::SetAlertRole(this);
    AccessibleText::SetName(this, caption);
    AccessibleText::SetDescription(this, text.Strip(wxString::both));
    // The list takes the keyboard once clicked: the bus names it where it states it focused.
    AccessibleText::SetFocusTargetName(m_list, ListName);
}

void UploadSummaryDialog::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
        EndModal(wxID_CANCEL);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
        // The focused button answers, and only a button: a click in the list to read or scroll it gives the
        // list the keyboard, and Return there is no answer to the question, least of all an upload.
        wxWindow* focus = FindFocus();
        if (focus == m_ok)
            EndModal(wxID_OK);
        else if (focus == m_cancel)
            EndModal(wxID_CANCEL);
        return;
    }
    default:
        event.Skip();
    }
}
