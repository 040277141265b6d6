// The "Start here" page of the main window: the banner with the version line, the web link, the file-open
// and communication buttons, the five newest logs and configurations and the shipped example files. Every
// button and file link becomes a command posted to the main window.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"
#include "common/ui/WelcomePageIF.h"

#include <wx/image.h>
#include <wx/panel.h>

#include <memory>

class bcLinkEvent;
class wxBitmap;
class wxGridBagSizer;

class QuorWelcomeScreen : public wxPanel, public BitmapCanvasParentBase, public WelcomePageIF
{
public:
    QuorWelcomeScreen(wxWindow* parent, int id);
    ~QuorWelcomeScreen() override;

    /// Refills the two recent-file columns from the recent-files store.
    void rebuildRecentItems() override;
    /// Posts a command with its text to the command target; nothing without one.
    void SendCommand(int code, const wxString& text);

    /// The "quorlog" or "quorcfg" command of a clicked file link; 0 for any other extension.
    static int CommandOfFile(const wxString& path);
    /// "QUOR Tuning application, version: 1.5.24 (2014-01-06)".
    static wxString VersionLine();

    /// The receiver of the page's commands (the main window); set by the creator.
    wxEvtHandler* m_commandTarget = nullptr;

    const wxBitmap* background() const { return m_background.get(); }
    wxGridBagSizer* recentSizer() const { return m_recentSizer; }
    wxGridBagSizer* examplesSizer() const { return m_examplesSizer; }

private:
    void BuildGUI();
    void DrawBackground();
    void AddHistoryCaption(wxGridBagSizer* grid, int& row, const wxString& caption, int column);
    void AddHistoryLine(wxGridBagSizer* grid, int& row, const wxString& path, const wxImage& icon,
                        int column);
    void OnButton(wxCommandEvent& event);
    void OnLink(bcLinkEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);

    std::unique_ptr<wxBitmap> m_background;
    int m_bannerHeight = 0;
    wxImage m_logIcon;
    wxImage m_cfgIcon;
    wxGridBagSizer* m_recentSizer = nullptr;
    wxGridBagSizer* m_examplesSizer = nullptr;
};
