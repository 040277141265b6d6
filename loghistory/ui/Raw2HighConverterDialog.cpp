/*
 * Converts quorlog files to text from a window of its own. Chosen paths enter a queue, a list box
 * that mirrors it and, on the GUI thread, a cache that parses the description for each log's
 * firmware. Convert hands the queue to a batch job whose worker looks descriptions up in that
 * cache. The worker's results return as events, which take finished logs off the queue and finally
 * unlock the buttons. Descriptions must be prepared before the job gets a path, and the job must
 * end before the widgets its callbacks use.
 */
#include "loghistory/ui/Raw2HighConverterDialog.h"

#include "comm/packets/QuorLogReader.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "common/ui/WindowPlace.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/GuiSettings.h"
#include "config/UserLog.h"
#include "controls/ProgressBar.h"
#include "data/RawLogHelper.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/weakref.h>

// The ids are drawn from wxNewId during static initialisation, so they differ from each other but
// are not compile-time constants and cannot serve as case labels.
const int Raw2HighConverterDialog::idEditIni = wxNewId();
const int Raw2HighConverterDialog::idTextIni = wxNewId();
const int Raw2HighConverterDialog::idListInput = wxNewId();
const int Raw2HighConverterDialog::idTextInput = wxNewId();
const int Raw2HighConverterDialog::idBtnBrwInput = wxNewId();
const int Raw2HighConverterDialog::idBtnBrwInputDel = wxNewId();
const int Raw2HighConverterDialog::idAutoCloseCB = wxNewId();
const int Raw2HighConverterDialog::idConcatCheck = wxNewId();
const int Raw2HighConverterDialog::idTextOutput = wxNewId();
const int Raw2HighConverterDialog::idEditOutputExt = wxNewId();
const int Raw2HighConverterDialog::idEditOutputPath = wxNewId();
const int Raw2HighConverterDialog::idBtnBrwOutput = wxNewId();
const int Raw2HighConverterDialog::idBtnConvert = wxNewId();
const int Raw2HighConverterDialog::idBtnStop = wxNewId();
const int Raw2HighConverterDialog::idBtnPause = wxNewId();

namespace {
// Shown in the ini field until the first description is looked up for a conversion.
const char* const IniPlaceholder = "Use default ini file";
const wxColour IniPlaceholderColour(245, 250, 169);
} // namespace

// The bar keeps the number and the text apart: device 1 with version "23" gives "1|23", device 12
// with version "3" gives "12|3", where plain joining would give "123" for both.
wxString CsvDescriptionCache::keyOf(const FirmwareInfo& firmware)
{
    return wxString::Format("%d|", firmware.getDevice()) + firmware.getFirmwareVersionText();
}

// Takes the lock twice, for the check and for the store, and parses in between without it, so a
// worker calling lookup() never waits for a parse. This relies on prepare() being called from one
// thread: two callers could both miss the key, and the second store would free data that lookup()
// has already handed out.
bool CsvDescriptionCache::prepare(const wxString& log)
{
    QuorLogReader reader;
    reader.SetInputFile(log);
    // Nothing is stored for an unreadable header, so the same path is read afresh the next time it
    // is queued.
    if (reader.ParseHeader() < 0)
        return false;
    FirmwareInfo firmware;
    RawLogHelper::fillFirmwareInfo(firmware, reader.getHeader());
    const wxString key = keyOf(firmware);
    {
        // A known key is answered from the map even when its description failed to parse, so ten
        // logs of one firmware cost one parse, good or bad.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_entries.count(key))
            return m_entries[key].data != nullptr;
    }
    // Stored even if no data gets into it: an entry without data records that this firmware has
    // been tried.
    Entry entry;
    entry.iniFile = firmware.getIniFile();
    if (!entry.iniFile.empty())
    {
        // Owned locally until the parse succeeds; on failure it is freed at the end of this block
        // and the entry keeps its null pointer.
        auto data = std::make_unique<MTConfigData>();
        // With the session's parameters, as the program's own description is loaded: the numbers the
        // file holds are in the units the program shows (degrees Celsius under CELSIUS).
        if (MTConfigHelper::parseMTConfigData(firmware, data.get(), false, MTConfigLoadOptions::Session()))
            entry.data = std::move(data);
        else
            Logger::log(LOG_ERROR, "CsvDescriptionCache: the description does not parse: " + entry.iniFile);
    }
    Logger::logf(LOG_MESSAGE, "CsvDescriptionCache: %s: dataLogEntries size: %i", key.utf8_str().data(),
                 entry.data ? static_cast<int>(entry.data->m_dataLogEntries.size()) : 0);
    // Read before the move below, which leaves entry.data null.
    const bool found = entry.data != nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries[key] = std::move(entry);
    return found;
}

// Gives out plain pointers into the cached data, and the lock covers the search, not their later
// use. They stay good as long as the cache lives, because entries are not erased and a map does
// not move its elements when others are added.
bool CsvDescriptionCache::lookup(const FirmwareInfo& firmware, CsvDescription& description)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_entries.find(keyOf(firmware));
    // An entry without data counts the same as a missing one: the firmware was tried and has no
    // usable description.
    if (found == m_entries.end() || !found->second.data)
        return false;
    description.symbols = &found->second.data->getSymbolMgr();
    description.entries = &found->second.data->m_dataLogEntries;
    return true;
}

wxString CsvDescriptionCache::iniFile(const FirmwareInfo& firmware)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_entries.find(keyOf(firmware));
    return found == m_entries.end() || !found->second.data ? wxString() : found->second.iniFile;
}

// Builds the widgets first, then the job, and binds the handlers last, so values set during
// construction do not reach handlers that need the job.
Raw2HighConverterDialog::Raw2HighConverterDialog(wxWindow* parent, DoubleHash*,
                                                 LogCsvConverter::DescriptionLookup lookup)
    : wxFrame(parent, wxID_ANY, "Convert quorlog to csv!", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    setProgramIcon(this);

    CSVConfig settings;
    // Supplies the initial extension and the "Auto close" state; storeSettings() writes the same
    // two values back.
    ConfigMgrLogConverter(ConfigHelper2::getConfig(0)).getConfig(settings);
    m_storedExtension = settings.extension;
    m_lastInputFolder = DirHelper::GetPath(DH_WORKDIR, false);

    // The labels, buttons and fields take the size the theme gives their text: one made smaller than that
    // shows its text cut. The fields are given a width that shows a folder's path.
    constexpr int kPathWidth = 300;
    auto* box = new wxBoxSizer(wxVERTICAL);
    // Three columns per row: label, field, button. The second column and the second row, which
    // holds the input list, take the extra space when the window is enlarged.
    auto* rows = new wxFlexGridSizer(3, 0, 0);
    rows->AddGrowableCol(1);
    rows->AddGrowableRow(1);

    rows->Add(new wxStaticText(this, idTextIni, "Ini File"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    m_iniCtrl = new wxTextCtrl(this, idEditIni, wxEmptyString, wxDefaultPosition, wxSize(kPathWidth, -1));
    m_iniCtrl->Disable();
    // In its placeholder's italic font before the window takes its size: the font makes it taller.
    SetIniCtrlStyle(false);
    rows->Add(m_iniCtrl, 1, wxEXPAND | wxALL, 2);
    // Fills the cell of a missing button. The grid places items in the order they are added, so
    // without it the next label would slide into this row.
    rows->AddSpacer(0);

    rows->Add(new wxStaticText(this, idTextInput, "Input File(s)"), 0, wxALL, 2);
    // Tall enough for its vertical scroll bar once long names bring the horizontal one too: lower, GTK is
    // handed a bar smaller than its least size and refuses it.
    m_inputList = new wxListBox(this, idListInput, wxDefaultPosition, wxSize(kPathWidth, 90));
    m_inputList->Disable();
    rows->Add(m_inputList, 1, wxEXPAND | wxALL, 2);
    auto* inputButtons = new wxBoxSizer(wxVERTICAL);
    m_browseInput = new wxButton(this, idBtnBrwInput, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    inputButtons->Add(m_browseInput, 0, wxEXPAND | wxALL, 1);
    inputButtons->Add(
        new wxButton(this, idBtnBrwInputDel, "clr", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
        wxEXPAND | wxALL, 1);
    rows->Add(inputButtons, 0, wxALL, 1);

    rows->AddSpacer(0);
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    m_autoClose = new wxCheckBox(this, idAutoCloseCB, "Auto close");
    m_autoClose->SetValue(settings.autoclose);
    m_concat = new wxCheckBox(this, idConcatCheck, "Concatenate input files");
    m_concat->Disable();
    checks->Add(m_autoClose, 0, wxALL, 2);
    checks->Add(m_concat, 0, wxALL, 2);
    rows->Add(checks, 0, wxALIGN_RIGHT);
    rows->AddSpacer(0);

    rows->Add(new wxStaticText(this, idTextOutput, "Output extension and path"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* output = new wxBoxSizer(wxHORIZONTAL);
    m_extension = new wxTextCtrl(this, idEditOutputExt, settings.extension, wxDefaultPosition,
                                 wxSize(GetCharWidth() * 6, -1), wxTE_RIGHT);
    output->Add(m_extension, 0, wxALL, 2);
    m_outputFolder = new wxTextCtrl(this, idEditOutputPath, wxEmptyString);
    output->Add(m_outputFolder, 1, wxALL, 2);
    rows->Add(output, 1, wxEXPAND);
    rows->Add(new wxButton(this, idBtnBrwOutput, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
              wxEXPAND | wxALL, 2);
    box->Add(rows, 1, wxEXPAND | wxALL, 2);

    box->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 2);
    m_progress = new ProgressBarObserverWidget(this, wxID_ANY, wxDefaultPosition, wxSize(200, 20),
                                               wxBORDER_SUNKEN, wxDefaultValidator, "progress");
    m_progress->SetProgressStyle(ProgressBar::PBSTYLE_SHOW_VALUE);
    // The qualified name picks the base class's Update, which takes a value, whatever the widget
    // or wxWindow declares under the same name.
    m_progress->ProgressBar::Update(0, false);
    box->Add(m_progress, 0, wxEXPAND | wxALL, 2);
    box->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 2);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_convert = new wxButton(this, idBtnConvert, "&Convert");
    m_stop = new wxButton(this, idBtnStop, "&Stop");
    m_pause = new wxButton(this, idBtnPause, "&Pause");
    m_stop->Disable();
    m_pause->Disable();
    buttons->Add(m_convert, 0, wxALL, 2);
    buttons->Add(m_stop, 0, wxALL, 2);
    buttons->Add(m_pause, 0, wxALL, 2);
    box->Add(buttons, 0, wxALIGN_CENTER);

    SetSizer(box);
    // Fits the window to its contents and makes that its least size, so it has to follow the last
    // widget added.
    box->SetSizeHints(this);
    // Over the window it was opened from, as the program's other windows open. The placeholder's italic
    // font takes its height in the theme only once the field is on the screen: the window grows by it in
    // its first moments, and is centred again at its size.
    WindowPlace::CentreOnParent(this, parent);
    // Turns null when the parent is destroyed, so the deferred centring below never holds a
    // dangling pointer.
    wxWeakRef<wxWindow> owner(parent);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        // Just the first showing sets the time; hiding the window and showing it again does not
        // reopen the period of automatic centring.
        if (event.IsShown() && m_shownAt == 0)
            m_shownAt = wxGetLocalTimeMillis();
    });
    Bind(wxEVT_SIZE, [this, owner](wxSizeEvent& event) {
        event.Skip();
        constexpr long kFirstMomentsMs = 2000;
        // With the window shown at 10000 ms, a size change at 11500 centres it again, while one at
        // 12500 is taken as the user's and leaves the position alone. Sizes set before the first
        // showing are ignored too.
        if (event.GetEventObject() != this || m_shownAt == 0 ||
            wxGetLocalTimeMillis() - m_shownAt > kFirstMomentsMs)
            return;
        // Deferred until the size event has been dealt with, so the centring works with the new
        // size.
        CallAfter([this, owner] { WindowPlace::CentreOnParent(this, owner.get()); });
    });

    m_browseInput->SetFocus();

    // A cache exists just when the caller brought no lookup, and addInputs() uses that as its sign
    // to prepare descriptions. The lambda holds a shared pointer, so the cache lives as long as
    // any copy of the lookup.
    if (!lookup)
    {
        m_descriptions = std::make_shared<CsvDescriptionCache>();
        std::shared_ptr<CsvDescriptionCache> cache = m_descriptions;
        lookup = [cache](const FirmwareInfo& firmware, CsvDescription& description) {
            return cache->lookup(firmware, description);
        };
    }
    // The ini field shows the description of the log being converted; the worker hands it over.
    std::shared_ptr<CsvDescriptionCache> cache = m_descriptions;
    LogCsvConverter::DescriptionLookup shown = [this, lookup, cache](const FirmwareInfo& firmware,
                                                                     CsvDescription& description) {
        if (!lookup(firmware, description))
            return false;
        // With a caller's own lookup there is no ini file name to ask for, so the field shows the
        // firmware's version text instead.
        const wxString ini = cache ? cache->iniFile(firmware) : wxString(firmware.getFirmwareVersionText());
        // Widgets may be touched on the GUI thread alone, so the text is captured by value and set
        // from the event loop. The style comes first because switching to the normal look clears
        // the field.
        CallAfter([this, ini] {
            SetIniCtrlStyle(true);
            m_iniCtrl->SetValue(ini);
        });
        return true;
    };
    // The window is also passed as the receiver of the job's events, which reach OnJobEvent()
    // through the wxEVT_GENERAL binding.
    m_job = std::make_unique<LogCsvBatchJob>(shown, this);
    ProgressBarObserverWidget* bar = m_progress;
    m_job->setProgress([bar](int share) { bar->ProgressBar::Update(share, true); });

    Bind(wxEVT_GENERAL, &Raw2HighConverterDialog::OnJobEvent, this);
    Bind(wxEVT_BUTTON, &Raw2HighConverterDialog::OnBrwInput, this, idBtnBrwInput);
    Bind(wxEVT_BUTTON, &Raw2HighConverterDialog::OnBrwInputDel, this, idBtnBrwInputDel);
    Bind(wxEVT_BUTTON, &Raw2HighConverterDialog::OnBrwOutput, this, idBtnBrwOutput);
    Bind(wxEVT_BUTTON, &Raw2HighConverterDialog::OnConvert, this, idBtnConvert);
    Bind(wxEVT_BUTTON, &Raw2HighConverterDialog::OnPause, this, idBtnPause);
    Bind(wxEVT_BUTTON, &Raw2HighConverterDialog::OnStop, this, idBtnStop);
    Bind(wxEVT_CHECKBOX, &Raw2HighConverterDialog::OnAutoCloseCB, this, idAutoCloseCB);
    Bind(wxEVT_TEXT, &Raw2HighConverterDialog::OnOutputChanged, this, idEditOutputExt);
    Bind(wxEVT_TEXT, &Raw2HighConverterDialog::OnOutputChanged, this, idEditOutputPath);
    Bind(wxEVT_CLOSE_WINDOW, &Raw2HighConverterDialog::OnClose, this);
}

// The job is ended in the body because the child widgets, among them the progress bar its callback
// points to, are destroyed later, by the base class.
Raw2HighConverterDialog::~Raw2HighConverterDialog()
{
    // A log being converted is abandoned; its partial output is removed and nothing more is posted here.
    m_job.reset();
}

// Both looks also replace the text: the normal one empties the field, so a caller sets its value
// afterwards, and the placeholder one writes the placeholder.
void Raw2HighConverterDialog::SetIniCtrlStyle(bool normal)
{
    wxFont font = m_iniCtrl->GetFont();
    if (normal)
    {
        m_iniCtrl->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        font.SetStyle(wxFONTSTYLE_NORMAL);
        m_iniCtrl->SetFont(font);
        m_iniCtrl->Clear();
    }
    else
    {
        m_iniCtrl->SetBackgroundColour(IniPlaceholderColour);
        font.SetStyle(wxFONTSTYLE_ITALIC);
        m_iniCtrl->SetFont(font);
        m_iniCtrl->SetValue(IniPlaceholder);
    }
}

// Keeps m_queue and the list box in step, entry for entry, which OnJobEvent() relies on when it
// removes the first of each.
void Raw2HighConverterDialog::addInputs(const wxArrayString& paths)
{
    if (paths.IsEmpty())
        return;
    for (const wxString& path : paths)
    {
        m_queue.Add(path);
        m_inputList->Append(path);
        // The result is not needed here: a log without a description is queued all the same and
        // fails when its turn comes.
        if (m_descriptions)
            m_descriptions->prepare(path);
    }
    // A running batch is given the new paths at once, after their descriptions are in the cache.
    // When idle, OnConvert() hands over the whole queue instead.
    if (m_running)
        m_job->addInputs(paths);
}

void Raw2HighConverterDialog::setInputFile(const wxString& path)
{
    addInputs(wxArrayString(1, &path));
    // SetValue raises a text event, so the job learns of the new folder through OnOutputChanged().
    m_outputFolder->SetValue(wxFileName(path).GetPath());
}

void Raw2HighConverterDialog::updateOutput()
{
    m_job->setOutput(m_outputFolder->GetValue(), m_extension->GetValue());
}

wxString Raw2HighConverterDialog::existingFolder(const wxString& folder)
{
    // The nearest folder up that is there, else the user's home.
    wxFileName name = wxFileName::DirName(folder);
    // For "/media/stick/run1" with just "/media" present, "run1" and then "stick" are dropped and
    // "/media" is returned. The count check ends the loop at the root.
    while (!folder.empty() && name.GetDirCount() > 0 && !name.DirExists())
        name.RemoveLastDir();
    return !folder.empty() && name.DirExists() ? name.GetPath() : DirHelper::HomeFolder();
}

void Raw2HighConverterDialog::OnBrwInput(wxCommandEvent&)
{
    // The choosers are made when asked for: GTK's reads its folder as soon as it exists, and a folder that
    // went meanwhile (an unplugged stick, a removed run) raised its own modal error box over this window.
    wxFileDialog chooser(this, "Choose a Quor RawLog input file(s)", existingFolder(m_lastInputFolder),
                         wxEmptyString, "Log files (*.quorlog)|*.quorlog;|Any files (*.*)|*.*",
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxArrayString paths;
    chooser.GetPaths(paths);
    addChosenInputs(paths);
}

void Raw2HighConverterDialog::addChosenInputs(const wxArrayString& paths)
{
    if (paths.IsEmpty())
        return;
    addInputs(paths);
    // The first path decides for a mixed selection: "/a/x.quorlog" followed by "/b/y.quorlog"
    // gives "/a" as both the next start folder and the output folder.
    m_lastInputFolder = wxFileName(paths[0]).GetPath();
    m_outputFolder->SetValue(m_lastInputFolder);
}

// Works during a batch as well. The log then being converted also leaves the list, so its report
// later meets an empty queue, which OnJobEvent() checks for.
void Raw2HighConverterDialog::OnBrwInputDel(wxCommandEvent&)
{
    m_queue.Clear();
    m_inputList->Clear();
    m_job->clearPending();
}

void Raw2HighConverterDialog::OnBrwOutput(wxCommandEvent&)
{
    wxDirDialog chooser(this, wxDirSelectorPromptStr, existingFolder(m_outputFolder->GetValue()));
    if (chooser.ShowModal() == wxID_OK)
        m_outputFolder->SetValue(chooser.GetPath());
}

void Raw2HighConverterDialog::OnConvert(wxCommandEvent&)
{
    // Disabled before anything else; each way out that does not leave a batch running enables it
    // again.
    m_convert->Disable();
    if (m_queue.IsEmpty() || m_running)
    {
        m_convert->Enable(!m_running);
        return;
    }
    m_failures.Clear();
    m_pause->Enable();
    m_progress->ProgressBar::Update(0, false);
    updateOutput();
    // Whatever the job still holds is dropped before the full queue goes in, since the same logs
    // would otherwise be handed over twice.
    m_job->clearPending();
    m_job->addInputs(m_queue);
    m_running = m_job->startBatch();
    if (!m_running)
    {
        // A batch that did not start is undone here, but m_queue and the list stay as they were,
        // so pressing Convert again retries the same logs.
        m_job->clearPending();
        m_pause->Disable();
        m_convert->Enable();
    }
}

void Raw2HighConverterDialog::OnPause(wxCommandEvent&)
{
    // The batch goes on: a log is converted in one pass.
}

void Raw2HighConverterDialog::OnStop(wxCommandEvent&) {}

// Runs for typed text and for SetValue calls alike, so a folder chosen in a dialog takes the same
// path to the job.
void Raw2HighConverterDialog::OnOutputChanged(wxCommandEvent& event)
{
    // Logs that start later go by the fields as they are then.
    if (m_job)
        updateOutput();
    event.Skip();
}

// Both values are written together, so a caller that changes one has to pass the current value of
// the other.
void Raw2HighConverterDialog::storeSettings(bool autoClose, const wxString& extension)
{
    CSVConfig settings;
    settings.autoclose = autoClose;
    settings.extension = extension;
    ConfigMgrLogConverter config(ConfigHelper2::getConfig(0));
    if (!config.save(&settings))
        Logger::log(LOG_ERROR, "Raw2HighConverterDialog: the converter settings could not be stored");
    m_storedExtension = extension;
}

void Raw2HighConverterDialog::OnAutoCloseCB(wxCommandEvent&)
{
    // Passes the extension last stored, not the text in the field, so a half-typed extension is
    // not saved by a click on the check box. The typed one is saved on closing.
    storeSettings(m_autoClose->GetValue(), m_storedExtension);
}

void Raw2HighConverterDialog::OnClose(wxCloseEvent&)
{
    storeSettings(m_autoClose->GetValue(), m_extension->GetValue());
    // Replaces the default close handling. A top-level window is deleted later, from the event
    // loop, so returning from this handler is still valid.
    Destroy();
}

// Handles two events of the job, told apart by their string: one for each finished log and one for
// the end of the batch. Others are passed on.
void Raw2HighConverterDialog::OnJobEvent(GeneralEvent& event)
{
    if (event.GetString() == LogCsvBatchJob::FileFinishedName)
    {
        const wxVariant report = event.GetVariant();
        // The report is a list with the message line first and the input path second; a shorter
        // list yields empty strings instead of an access past its end.
        const wxString line = report.GetCount() > 0 ? report[0].GetString() : wxString();
        const wxString input = report.GetCount() > 1 ? report[1].GetString() : wxString();
        UserLog::uLog(event.GetInt() == 1 ? UL_INFO : UL_ERROR, line);
        if (event.GetInt() != 1)
            m_failures.Add(line);
        // Logs finish in queue order, so just the head is compared. If the list was cleared
        // meanwhile, or now starts with another log, the report removes nothing. Failed logs leave
        // the queue too and are not retried by the next Convert.
        if (!m_queue.IsEmpty() && m_queue[0] == input)
        {
            m_queue.RemoveAt(0);
            if (m_inputList->GetCount() > 0)
                m_inputList->Delete(0);
        }
        return;
    }
    if (event.GetString() != LogCsvBatchJob::BatchFinishedName)
    {
        event.Skip();
        return;
    }
    m_running = false;
    m_stop->Disable();
    m_pause->Disable();
    m_convert->Enable();
    // A batch with failures is told in a box and keeps the window open, "Auto close" or not: the user
    // must not be left with a window that vanished and files that were never written.
    if (!m_failures.IsEmpty())
    {
        // Two failed logs give "2 of the logs could not be converted:" and then their two report
        // lines. The escape character 0 keeps wxJoin from adding backslashes before line breaks
        // inside a report line.
        const wxString text = wxString::Format("%d of the logs could not be converted:\n",
                                               static_cast<int>(m_failures.GetCount())) +
                              wxJoin(m_failures, '\n', 0);
        // Emptied before the box is shown, as the text already holds the lines and events may be
        // handled while the box is open.
        m_failures.Clear();
        ErrorPresenter::get().showError("Quorlog to csv converter", text);
        return;
    }
    if (m_autoClose->GetValue())
        Destroy();
}
