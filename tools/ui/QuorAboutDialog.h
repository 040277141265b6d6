// The About box: the program's name, version and build date, the maker, links to the manual and the home
// page and a collapsible licence pane above one OK button.
#pragma once

#include <wx/aboutdlg.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

/// True when `text` starts with "http://", "https://" or "ftp://" (case-sensitive).
bool StringIsURL(const wxString& text);
/// The items joined by ", ", the last followed by "\n"; empty for an empty list.
wxString AllAsString(const wxArrayString& list);

class QuorAboutDialog : public wxDialog
{
public:
    /// Builds the program's box and runs it modally; returns when the user has closed it.
    QuorAboutDialog();
    /// Builds the box of `info` without showing it.
    explicit QuorAboutDialog(const wxAboutDialogInfo& info);
    ~QuorAboutDialog() override;

    /// False only when the dialog window itself cannot be created.
    bool Create(const wxAboutDialogInfo& info);
    static wxAboutDialogInfo QuorAboutData();

    /// Places a child window into the text column at `index` (-1: after the last); nothing before Create.
    void AddControl(wxWindow* window, const wxSizerFlags& flags, int index = -1);
    void AddControl(wxWindow* window, int index = -1);
    /// Nothing for an empty text; a web or FTP address becomes a link, anything else a plain text.
    void AddText(const wxString& text, int index = -1);
    void AddHyperlink(const wxString& text, int index = -1);
    /// A collapsed pane titled `title` holding `text`, wrapped at a third of the display's width.
    void AddCollapsiblePane(const wxString& title, const wxString& text, int index = -1);

    /// The text column; null before Create.
    wxSizer* TextColumn() const { return m_sizerText; }

protected:
    virtual void DoAddCustomControls() {}

private:
    wxSizer* m_sizerText = nullptr;
};
