// UploadSummaryDialog: the question an upload asks before anything reaches the ECU. Its summary, however
// long, scrolls in a list sized to the screen, so that the question under it and its OK and Cancel buttons
// always stand in view; OK holds the keyboard focus, and Return answers the focused button alone.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

class UploadSummaryDialog : public wxDialog
{
public:
    /// `text` is the whole summary; its paragraph that tells Cancel's words (`question`) stands under the
    /// list, the rest scrolls in it.
    UploadSummaryDialog(wxWindow* parent, const wxString& text, const wxString& caption,
                        const wxString& question);

    /// The list of the summary and the question as shown.
    wxTextCtrl* GetList() const { return m_list; }
    wxWindow* GetQuestion() const { return m_question; }
    wxButton* GetOk() const { return m_ok; }
    wxButton* GetCancel() const { return m_cancel; }

    /// The summary split into what the list shows and the paragraph that asks: the question, the last
    /// paragraph that holds `question`; the list, every other paragraph in order.
    static void Split(const wxString& text, const wxString& question, wxString& list, wxString& asked);

private:
    void OnCharHook(wxKeyEvent& event);

    wxTextCtrl* m_list = nullptr;
    wxWindow* m_question = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
};
