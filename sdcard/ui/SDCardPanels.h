// The two panels of the SD-card dialog: the search panel ("Step 1.") while the card is searched, then
// the download panel with the card's logs (those saved before greyed), a log's summary, the saving
// progress and the buttons. The panels hold no card logic: their buttons reach the dialog's handlers.
#pragma once

#include "common/Descriptors.h"
#include "common/wxVariantHash.h"

#include <wx/datetime.h>
#include <wx/panel.h>

#include <memory>

class ProgressBar;
class SDCardSavedLogManager;
class wxAnimationCtrl;
class wxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxGrid;
class wxListCtrl;
class wxMenu;
class wxStaticBitmap;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;

/// Button ids of the download panel, bound by the dialog.
enum SDCardPanelId
{
    SDP_FILE_LIST = 100,
    SDP_SUMMARY_GRID,
    SDP_SAVE,
    SDP_SUMMARY = 104,
    SDP_CHECK_ALL,
    SDP_CANCEL,
    SDP_CLOSE,
    SDP_RESCAN
};

class SDCardSearchPanel : public wxPanel
{
public:
    explicit SDCardSearchPanel(wxWindow* parent);

    /// 1: the search runs; 2: it ended with `result` (a search result code); others are only stored.
    void setState(unsigned int state, int result);
    /// Back to the look before a search.
    void restart();
    /// The outcome text shown for a search result.
    static wxString resultText(int result);

    unsigned int m_state = 0;
    wxStaticText* m_infoText = nullptr;
    wxAnimationCtrl* m_animation = nullptr;
    wxBoxSizer* m_resultSizer = nullptr;
    wxStaticBitmap* m_resultIcon = nullptr;
    wxStaticText* m_resultText = nullptr;
    wxButton* m_closeButton = nullptr;

private:
    wxStaticBoxSizer* m_box = nullptr;
};

class SDCardDownloadPanel : public wxPanel
{
public:
    /// `parent` is the SD-card dialog, which receives the buttons.
    explicit SDCardDownloadPanel(wxWindow* parent);
    ~SDCardDownloadPanel() override;

    void UpdateFiles(const MMCFilesDescA& files);
    void showSummary(const wxVariantHash& summary);
    void setProgressTime(long elapsed, long estimatedTotal);
    void enableButtons(bool enable);
    void disableRefreshButton();
    void ResetValues();
    void convertDateTime() const;
    void SetStaticBoxFont(wxStaticBoxSizer* box);

    /// The list item text of a log: "%d. ", "~" for an estimated length, "%02d:%02d", "[%d]".
    static wxString itemText(size_t position, const MMCFilesDesc& file);
    /// "%d:%02d:%02d", or "%02d:%02d" under an hour.
    static wxString durationText(long seconds);
    /// A summary value as shown: one digit after the point at most.
    static wxString valueText(const wxString& key, const wxVariant& value);
    /// The GPS date and time (UTC, "%d/%m/%Y\n%H:%M:%S") in `zone`; the text itself when it does not
    /// read as one.
    static wxString gpsInZone(const wxString& utc, wxDateTime::TimeZone zone);

    bool isChecked(long item) const;
    void setChecked(long item, bool checked);
    long selectedItem() const;
    bool isGreyed(long item) const;
    void setTimeZone(wxDateTime::TimeZone zone);

    bool m_allChecked = false;
    wxGrid* m_summaryGrid = nullptr;
    wxListCtrl* m_fileList = nullptr;
    wxCheckBox* m_reverseOrderBox = nullptr;
    wxButton* m_checkAllButton = nullptr;
    wxButton* m_saveButton = nullptr;
    wxButton* m_summaryButton = nullptr;
    wxButton* m_closeButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxStaticText* m_lastRefreshText = nullptr;
    wxBitmapButton* m_rescanButton = nullptr;
    bool m_rescanAllowed = true;
    ProgressBar* m_summaryProgress = nullptr;
    ProgressBar* m_currentLogProgress = nullptr;
    ProgressBar* m_overallProgress = nullptr;
    wxStaticText* m_elapsedText = nullptr;
    wxStaticText* m_estimatedText = nullptr;
    wxTextCtrl* m_blockCountCtrl = nullptr;
    std::unique_ptr<wxMenu> m_timeZoneMenu;
    wxArrayInt m_timeZoneIds;
    wxString m_gpsDateTime;
    int m_gpsDateTimeRow = -1;
    wxDateTime::TimeZone m_timeZone{wxDateTime::Local};
    std::unique_ptr<SDCardSavedLogManager> m_savedLogManager;

private:
    void buildGUI(wxWindow* parent);
    void OnButton(wxCommandEvent& event);
    void OnRightClickGrid();
    void OnTimeZoneSelected(wxCommandEvent& event);
};
