// The program's own message box: an icon, the message (a canvas label, or HTML on request), an optional
// web link, the buttons chosen by the framework's message-box flags and any extra buttons of the caller.
// The result is the pressed button's id: wxYES 2, wxOK 4, wxNO 8, wxCANCEL 16 or an extra id; the close
// box gives wxID_CANCEL, and so does Escape in a box without a Cancel button. The keyboard answers it too,
// and a screen reader or a test tool reads its caption, its message and its buttons and presses them.
#pragma once

#include "canvas/bcEvents.h"
#include "canvas/bcParentPanel.h"
#include "common/Descriptors.h"
#include "drawing/TextDesc.h"

class bcButton;
class bcLabel;
class wxHtmlLinkEvent;
class wxTextCtrl;
class wxHtmlWindow;

/// Message-box flag of this program: the message is HTML.
constexpr long bcMD_HTML_MESSAGE = 0x100000;

class bcMessageDialog : public bcParentDialog
{
public:
    /// The message in the default look (black, 12, "arial.ttf"); no widget exists before BuildDialog.
    bcMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                    const bcLinkInfo& link = bcLinkInfo(), const wxPoint& pos = wxDefaultPosition,
                    long style = wxDEFAULT_DIALOG_STYLE);
    bcMessageDialog(wxWindow* parent, const TextDesc& message, const wxString& caption,
                    const bcLinkInfo& link = bcLinkInfo(), const wxPoint& pos = wxDefaultPosition,
                    long style = wxDEFAULT_DIALOG_STYLE);
    ~bcMessageDialog() override;

    /// Creates the widgets and the layout once; a non-empty icon file replaces the style's icon.
    void BuildDialog(long style,
                     const MsgDlgExtraButtonsObjArray& extraButtons = MsgDlgExtraButtonsObjArray(),
                     const wxString& iconFile = wxString());
    bool IsBuilt() const { return m_built; }
    /// The icon file the style chooses: question over warning over error, information without a flag.
    static wxString IconFileFor(long style);
    /// `text` with every line longer than `columns` broken at its spaces, and a word longer than a line (a
    /// path) after its slashes, so that a box stays on the screen whatever it tells.
    static wxString WrapText(const wxString& text, size_t columns = MessageColumns);
    /// The widest line of a plain message box, in characters.
    static constexpr size_t MessageColumns = 80;

    void OnButton(wxCommandEvent& event);
    void OnButtonKeyUp(wxKeyEvent& event);
    /// Return and Keypad Enter press the focused button (the first, default one until Tab moves on), Space
    /// the focused one, Escape the Cancel button (or closes a box without one), Tab moves between buttons.
    void OnCharHook(wxKeyEvent& event);
    void OnLinkClicked(wxHtmlLinkEvent& event);
    /// Enabled again (a progress window that held every other window back has gone), the shown box takes
    /// the keyboard back.
    bool Enable(bool enable = true) override;

    /// The HTML window of an HTML message, null otherwise.
    wxHtmlWindow* GetHtmlWindow() const { return m_html; }
    /// The text a message taller than the screen scrolls in, null where the message is drawn whole.
    wxTextCtrl* GetScrolledText() const { return m_scrolled; }
    /// The last paragraph of a scrolling message that asks, standing under the text; null otherwise.
    wxWindow* GetQuestion() const { return m_question; }

private:
    TextDesc m_message;
    bcLinkInfo m_link;
    bool m_built = false;
    wxHtmlWindow* m_html = nullptr;
    bcLabel* m_label = nullptr;
    wxTextCtrl* m_scrolled = nullptr;
    wxWindow* m_question = nullptr;
    long m_defaultId = wxID_NONE;
    wxWindow* m_keySink = nullptr;
    /// The drawn message and buttons as the accessibility bus lists them.
    wxWindow* m_accessibleButtons = nullptr;

    bcButton* FocusedButton() const;
    bcButton* ButtonOf(long id) const;
    static void Press(bcButton* button);
};

int bcMessageBox(const wxString& message, const wxString& caption, long style,
                 const MsgDlgExtraButtonsObjArray& extraButtons, wxWindow* parent = nullptr,
                 const wxPoint& pos = wxDefaultPosition);
/// As above; a non-empty icon file replaces the style's icon.
int bcMessageBox(const wxString& message, const wxString& caption, long style,
                 const MsgDlgExtraButtonsObjArray& extraButtons, const wxString& iconFile,
                 wxWindow* parent = nullptr, const wxPoint& pos = wxDefaultPosition);
/// As the first, with a link under the message (shown only for a web or chat address).
int bcMessageBox(const wxString& message, const bcLinkInfo& link, const wxString& caption, long style,
                 const MsgDlgExtraButtonsObjArray& extraButtons, wxWindow* parent = nullptr,
                 const wxPoint& pos = wxDefaultPosition);
