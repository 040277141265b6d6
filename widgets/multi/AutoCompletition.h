// Symbol completion for a text field: while the user types a word of at least three characters, a small
// borderless list under the caret shows the known names that begin with it (case ignored); Up, Down,
// Page Up and Page Down move the selection, Enter puts the chosen name in place of the word, Escape closes
// the list, and Ctrl+Space lists every name.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <utility>

namespace autocompletion {

/// Whether the character ends a word (letters, digits, the underscore and square brackets do not).
bool IsSeparator(wxUniChar c);
/// The range [start, end) of the word around the position (the field's insertion point).
std::pair<long, long> WordRange(const wxString& text, long position);
/// The names whose upper-case form begins with the upper-case word, in the names' order.
wxArrayString Matching(const wxArrayString& names, const wxString& word);

} // namespace autocompletion

// The frame steers itself by the editor's key events: key-down works the open list, and key-up
// looks up the word, when the editor has already taken the character. T must be usable as the
// frame's parent window and offer the text members used here, such as GetValue, ChangeValue,
// GetInsertionPoint and PositionToCoords.
template <class T> class AutoCompletition : public wxFrame
{
public:
    static constexpr int MinWordLength = 3;

    // The callback is a pointer to a function pointer that is read again at each insertion, so its
    // target may be set or changed after construction but must stay valid as long as this object.
    // A null at either level selects the built-in replacement.
    AutoCompletition(T* editor, const wxSize& size, void (**callback)(wxVariantHash&))
        : wxFrame(editor, wxID_ANY, wxString(), wxDefaultPosition, size,
                  wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE),
          m_editor(editor), m_callback(callback)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, size, 0, nullptr,
                               wxLB_SINGLE | wxLB_SORT | wxBORDER_NONE);
        sizer->Add(m_list, 1, wxEXPAND);
        SetSizerAndFit(sizer);
        m_editor->Bind(wxEVT_KEY_DOWN, &AutoCompletition::OnEditorKeyDown, this);
        m_editor->Bind(wxEVT_KEY_UP, &AutoCompletition::OnEditorKeyUp, this);
    }
    ~AutoCompletition() override
    {
        // The editor must still be alive here, since both handlers are taken off through m_editor.
        m_editor->Unbind(wxEVT_KEY_DOWN, &AutoCompletition::OnEditorKeyDown, this);
        m_editor->Unbind(wxEVT_KEY_UP, &AutoCompletition::OnEditorKeyUp, this);
    }

    void SetSymbols(const wxArrayString& symbols) { m_symbols = symbols; }

    // As a side effect this stores the word's range in m_wordStart and m_wordEnd, which
    // InsertSymbol uses later. The range stays untrimmed although the returned word is trimmed;
    // with no word, both ends equal the insertion point.
    wxString GetWordUnderCursor()
    {
        const wxString text = m_editor->GetValue();
        const long c = m_editor->GetInsertionPoint();
        const std::pair<long, long> range = autocompletion::WordRange(text, c);
        if (range.first < range.second)
        {
            wxString word = text.Mid(range.first, range.second - range.first);
            word.Trim(true).Trim(false);
            if (!word.empty())
            {
                m_wordStart = range.first;
                m_wordEnd = range.second;
                return word;
            }
        }
        m_wordStart = m_wordEnd = c;
        return wxString();
    }

    void SetACPosition()
    {
        // -1 in both fields means that no position is set yet. It is worked out once per opening
        // and kept until HidePopup resets it, so the list doesn't wander with the caret during
        // typing. A 10-point font puts the list 15 pixels below the caret's coordinates.
        if (m_x == -1 && m_y == -1)
        {
            const wxPoint screen = m_editor->GetScreenPosition();
            const wxPoint caret = m_editor->PositionToCoords(m_editor->GetInsertionPoint());
            m_x = screen.x + caret.x;
            m_y = screen.y + caret.y + m_editor->GetFont().GetPointSize() + 5;
        }
        Move(m_x, m_y);
        m_skipRelease = false;
    }

    void InsertSymbol(const wxString& name)
    {
        if (m_callback && *m_callback)
        {
            wxVariantHash values;
            values["symbol"] = name;
            values["beginpos"] = m_wordStart;
            values["endpos"] = m_wordEnd;
            (*m_callback)(values);
        }
        else
        {
            if (m_wordStart < 0 || m_wordStart >= m_wordEnd)
                return;
            // For "a+rpm" with the range [2, 5) and the name "rpmdiff0", the text becomes
            // "a+rpmdiff0" and the insertion point 2 + 8 = 10. ChangeValue, unlike SetValue, sends
            // no text event.
            wxString text = m_editor->GetValue();
            text.erase(m_wordStart, m_wordEnd - m_wordStart);
            text.insert(m_wordStart, name);
            m_editor->ChangeValue(text);
            m_editor->SetInsertionPoint(m_wordStart + static_cast<long>(name.length()));
        }
        // When Enter chose the name, its key-up arrives with the list already hidden and would
        // start a new search that could reopen it; this flag makes search() drop that one release.
        m_skipRelease = true;
        m_ctrlSpace = false;
        HidePopup();
    }

    wxListBox* GetList() const { return m_list; }
    bool IsPopupShown() const { return IsShown(); }

    void OnEditorKeyDown(wxKeyEvent& event)
    {
        if (!IsShown())
        {
            event.Skip();
            return;
        }
        const int count = static_cast<int>(m_list->GetCount());
        const int selected = m_list->GetSelection();
        // The keys handled here are not skipped, so the editor neither moves its caret nor breaks
        // the line while the list is open.
        switch (event.GetKeyCode())
        {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // The name is read from the list box and not from m_symbols, because wxLB_SORT can
            // give the two different orders.
            if (selected != wxNOT_FOUND)
                InsertSymbol(m_list->GetString(selected));
            return;
        case WXK_ESCAPE:
            m_skipRelease = true;
            m_ctrlSpace = false;
            HidePopup();
            return;
        case WXK_UP:
            select(selected <= 0 ? 0 : selected - 1, count);
            return;
        case WXK_DOWN:
            select(selected == wxNOT_FOUND ? 0 : selected + 1, count);
            return;
        case WXK_PAGEUP:
            // Index 7 goes to 2; indexes 0 to 4, and no selection (-1), go to the first entry.
            select(selected <= 4 ? 0 : selected - 5, count);
            return;
        case WXK_PAGEDOWN:
            // An overshoot is clamped by select(): in a list of 8, index 5 asks for 10 and gets 7.
            select(selected == wxNOT_FOUND ? 0 : selected + 5, count);
            return;
        default:
            event.Skip();
        }
    }

    void OnEditorKeyUp(wxKeyEvent& event)
    {
        const int key = event.GetKeyCode();
        if (IsShown())
        {
            switch (key)
            {
            case WXK_RETURN:
            case WXK_NUMPAD_ENTER:
            case WXK_UP:
            case WXK_DOWN:
            case WXK_PAGEUP:
            case WXK_PAGEDOWN:
                m_ctrlSpace = false;
                event.Skip();
                return;
            case WXK_ESCAPE:
                m_ctrlSpace = false;
                return;
            default:
                search(event);
                return;
            }
        }
        // The modifiers must equal wxMOD_CONTROL exactly, so Ctrl+Shift+Space goes on to the
        // ordinary search instead.
        if (key == WXK_SPACE && event.GetModifiers() == wxMOD_CONTROL)
        {
            if (m_symbols.empty())
                return;
            m_list->Set(m_symbols);
            m_list->SetSelection(0);
            SetACPosition();
            Show();
            // Lets search() keep the list open although the word may be shorter than
            // MinWordLength.
            m_ctrlSpace = true;
            m_editor->SetFocus();
            m_skipRelease = false;
            return;
        }
        // With the list closed, moving the caret or releasing Ctrl must not open it, even inside a
        // long word.
        switch (key)
        {
        case WXK_CONTROL:
            return;
        case WXK_END:
        case WXK_HOME:
        case WXK_LEFT:
        case WXK_UP:
        case WXK_RIGHT:
        case WXK_DOWN:
        case WXK_PAGEUP:
        case WXK_PAGEDOWN:
            event.Skip();
            return;
        default:
            search(event);
        }
    }

private:
    void select(int index, int count)
    {
        if (count > 0)
            m_list->SetSelection(std::max(0, std::min(index, count - 1)));
    }

    void HidePopup()
    {
        m_x = m_y = -1;
        Hide();
    }

    void search(wxKeyEvent& event)
    {
        if (m_skipRelease)
        {
            m_skipRelease = false;
            return;
        }
        if (m_symbols.empty())
            return;
        const wxString word = GetWordUnderCursor().Upper();
        if (static_cast<int>(word.length()) >= MinWordLength)
        {
            const wxArrayString found = autocompletion::Matching(m_symbols, word);
            if (!found.empty())
            {
                m_list->Set(found);
                m_list->SetSelection(0);
                SetACPosition();
                Show();
                m_editor->SetFocus();
                return;
            }
            HidePopup();
            event.Skip();
            return;
        }
        // After Ctrl+Space a short word leaves the list open while some name still begins with it.
        // An empty word matches all names; a word that equals a listed name moves the selection
        // there.
        if (m_ctrlSpace)
        {
            if (autocompletion::Matching(m_symbols, word).empty())
                HidePopup();
            else
            {
                const int exact = m_list->FindString(word, false);
                if (exact != wxNOT_FOUND)
                    m_list->SetSelection(exact);
            }
            return;
        }
        HidePopup();
        event.Skip();
    }

    T* m_editor;
    wxListBox* m_list = nullptr;
    wxArrayString m_symbols;
    int m_x = -1;
    int m_y = -1;
    bool m_skipRelease = false;
    long m_wordStart = -1;
    long m_wordEnd = -1;
    void (**m_callback)(wxVariantHash&);
    bool m_ctrlSpace = false;
};
