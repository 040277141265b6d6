// The log converter window: block logs into tab-separated text files, one output per log, in batches.
// The user (or the main window) fills the input list, chooses the output folder and extension and presses
// "&Convert"; the logs are converted one after the other on a worker of the window's own, each against the
// ECU description of its own firmware, so the open log, a live recording and the program's description are
// never touched. With "Auto close" the window closes when the batch is done.
#pragma once

#include "common/Descriptors.h"
#include "loghistory/LogCsvConverter.h"

#include <wx/frame.h>
#include <wx/longlong.h>

#include <map>
#include <memory>
#include <mutex>

class wxButton;
class wxCheckBox;
class wxListBox;
class wxTextCtrl;
class GeneralEvent;
class MTConfigData;
class ProgressBarObserverWidget;

/// The ECU descriptions of the logs in a batch, parsed on the GUI thread as the logs are queued and read
/// by the worker through `lookup()`.
class CsvDescriptionCache
{
public:
    /// Reads the log's header and parses its firmware's description unless known. False when the header
    /// does not parse or no description fits (the worker then reports the log as it comes to it).
    bool prepare(const wxString& log);
    /// The description parsed for the firmware; false when none was.
    bool lookup(const FirmwareInfo& firmware, CsvDescription& description);
    /// The ini file of the firmware's description, empty when none was parsed.
    wxString iniFile(const FirmwareInfo& firmware);

private:
    struct Entry
    {
        std::unique_ptr<MTConfigData> data;
        wxString iniFile;
    };
    static wxString keyOf(const FirmwareInfo& firmware);

    std::mutex m_lock;
    std::map<wxString, Entry> m_entries;
};

class Raw2HighConverterDialog : public wxFrame
{
public:
    static const int idEditIni;
    static const int idTextIni;
    static const int idListInput;
    static const int idTextInput;
    static const int idBtnBrwInput;
    static const int idBtnBrwInputDel;
    static const int idAutoCloseCB;
    static const int idConcatCheck;
    static const int idTextOutput;
    static const int idEditOutputExt;
    static const int idEditOutputPath;
    static const int idBtnBrwOutput;
    static const int idBtnConvert;
    static const int idBtnStop;
    static const int idBtnPause;

    /// The value table is not used (callers pass null). Without `lookup` each log's description is found
    /// by its firmware, parsed when the log is queued. Not shown: the caller shows the window.
    Raw2HighConverterDialog(wxWindow* parent, DoubleHash* values = nullptr,
                            LogCsvConverter::DescriptionLookup lookup = LogCsvConverter::DescriptionLookup());
    ~Raw2HighConverterDialog() override;

    /// Appends the log to the input list and sets the output folder to its folder.
    void setInputFile(const wxString& path);
    /// Appends the files chosen in the file dialog, as the full paths it gives (a typed name may lie in
    /// another folder than the one the dialog shows); the first one's folder becomes the next start folder
    /// and the output folder.
    void addChosenInputs(const wxArrayString& paths);

    /// The logs waiting or being converted, in order (as the input list shows them).
    const wxArrayString& queued() const { return m_queue; }
    bool isConverting() const { return m_running; }

    /// Placeholder look (false): light yellow, italic, "Use default ini file"; normal look (true).
    void SetIniCtrlStyle(bool normal);

private:
    void addInputs(const wxArrayString& paths);
    void storeSettings(bool autoClose, const wxString& extension);
    void updateOutput();

    /// `folder` if it is there, else the nearest folder above it that is, else the home folder.
    static wxString existingFolder(const wxString& folder);
    void OnBrwInput(wxCommandEvent& event);
    void OnBrwInputDel(wxCommandEvent& event);
    void OnBrwOutput(wxCommandEvent& event);
    void OnConvert(wxCommandEvent& event);
    void OnPause(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnAutoCloseCB(wxCommandEvent& event);
    void OnOutputChanged(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnJobEvent(GeneralEvent& event);

    wxTextCtrl* m_iniCtrl = nullptr;
    wxListBox* m_inputList = nullptr;
    wxCheckBox* m_autoClose = nullptr;
    wxCheckBox* m_concat = nullptr;
    wxTextCtrl* m_extension = nullptr;
    wxTextCtrl* m_outputFolder = nullptr;
    wxButton* m_browseInput = nullptr;
    wxButton* m_convert = nullptr;
    wxButton* m_stop = nullptr;
    wxButton* m_pause = nullptr;
    ProgressBarObserverWidget* m_progress = nullptr;

    wxArrayString m_queue;
    /// The report lines of the logs of this batch that could not be converted.
    wxArrayString m_failures;
    wxString m_lastInputFolder;
    /// The extension as last loaded or stored.
    wxString m_storedExtension;
    bool m_running = false;
    /// When the window first showed (0 until then): its first moments' sizes centre it on its owner again.
    wxLongLong m_shownAt = 0;
    std::shared_ptr<CsvDescriptionCache> m_descriptions;
    std::unique_ptr<LogCsvBatchJob> m_job;
};
