// ProgressWizardPage: what every working page of the upgrade wizards shares: the animated progress bar in
// its own panel, the wizard's buttons reached by their standard ids, and the status images and bold font
// with which a progress line reports its outcome.
#pragma once

#include <wx/wizard.h>

class bcParentPanel;
class bcProgressBar;
class wxSizer;
class wxStaticText;

class ProgressWizardPage : public wxWizardPageSimple
{
public:
    explicit ProgressWizardPage(wxWizard* wizard);

    bool isBarRunning() const;
    bool isBarShown() const;

protected:
    /// Puts the bar's panel into `sizer`; `barBorder` is the blank around the bar inside its panel.
    void addProgressBar(wxSizer* sizer, int barBorder = 0);
    /// Ends the page's layout: `grid` (the page's lines) into `sizer`, ten pixels, the progress bar
    /// (addProgressBar), then at the foot a hidden line for hints; the page takes `sizer` at its fitting
    /// size. The hint line, for the page to fill.
    wxStaticText* finishLayout(wxSizer* sizer, wxSizer* grid, int barBorder = 0);
    /// Shows the bar's panel and runs the bar.
    void startBar();
    /// Stops the bar and hides its panel.
    void stopBar();
    /// Enables or disables one of the wizard's buttons (wxID_BACKWARD, wxID_FORWARD, wxID_CANCEL).
    void enableButton(int id, bool on);
    /// Relabels one of the wizard's buttons ("Finish" on Cancel, "Try again" on Next) and enables it or not.
    void labelButton(int id, const wxString& label, bool on);

    static wxFont boldFont(int points = 0);
    /// An image of the icons folder; an empty 16 x 16 one when it cannot be loaded.
    static wxBitmap pageIcon(const char* name);

    bcParentPanel* m_barPanel = nullptr;
    bcProgressBar* m_bar = nullptr;
};
