// The panel a firmware download page shows when the download failed: what went wrong, the address to fetch
// the file by hand, and buttons that copy the address or open it in the browser.
#pragma once

#include <wx/panel.h>
#include <wx/stattext.h>

class wxBoxSizer;

/// The panel, hidden, with its two lines still empty: `status` says what went wrong, `url` shows the address.
/// `copyId` and `openId` are the ids of the "Copy URL to clipboard" and "Open" buttons, whose clicks reach
/// the page; each row takes `proportion` and a `border` all round.
struct ManualDownloadPanel
{
    ManualDownloadPanel(wxWindow* parent, int copyId, int openId, int proportion, int border);

    wxPanel* panel = nullptr;
    wxBoxSizer* sizer = nullptr;
    wxStaticText* status = nullptr;
    wxStaticText* url = nullptr;

    /// The file the user fetched by hand, chosen in a file dialog that opens in the program's download
    /// folder; empty when cancelled.
    static wxString chooseFetchedFile(wxWindow* parent);
};
