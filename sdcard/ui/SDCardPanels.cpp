/*
 * Builds the two panels a card dialog shows in turn: one that runs an animation while the card is
 * searched and then tells the result, and one that lists the found logs with a summary grid and
 * saving progress. Neither panel talks to the card: the caller feeds them through setState(),
 * UpdateFiles(), showSummary() and setProgressTime(), and button clicks other than "Check/uncheck
 * all" travel up to the parent windows. A search that ends with 0 hides the search panel, and
 * restart() must come before that panel is given another ending. The file list is only appended
 * to, so ResetValues() has to run before a second UpdateFiles(). The GPS time is kept as received
 * and converted anew for each time zone chosen from the grid's right-click menu.
 */
#include "sdcard/ui/SDCardPanels.h"

#include "comm/device/sdcard/SDCardFile.h"
#include "common/DirHelper.h"
#include "controls/ProgressBar.h"
#include "sdcard/SDCardSavedLogManager.h"

#include <wx/animate.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {
const char* const SearchingText = "Searching files, please wait!\nIf the progress bar is not shown in a "
                                  "minute,\nclose this dialog and try again!";
// More than a look: isGreyed() recognises a log saved before by comparing the item's text colour
// with this one, so nothing else may paint an item in it.
const wxColour Greyed(176, 176, 176, 255);
// Serves both for reading the GPS text and for writing it back, so a change here also changes
// which texts gpsInZone() can convert. The line break puts the time under the date in the cell.
const char* const GpsFormat = "%d/%m/%Y\n%H:%M:%S";

// Loads a PNG from the icon folder. The result is a valid bitmap even when the file is missing or
// unreadable, so callers use it without a check.
wxBitmap icon(const wxString& name)
{
    wxBitmap bitmap;
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + name;
    if (wxFileExists(path))
        bitmap.LoadFile(path, wxBITMAP_TYPE_PNG);
    if (!bitmap.IsOk())
    {
        // A missing icon leaves a clear space, not a black square.
        wxImage clear(16, 16);
        // A new wxImage is black and has no alpha channel. The channel must be created before
        // GetAlpha() gives a buffer to clear, one byte for each of the 16 x 16 pixels.
        clear.InitAlpha();
        memset(clear.GetAlpha(), 0, 16 * 16);
        bitmap = wxBitmap(clear);
    }
    return bitmap;
}

wxStaticText* boldText(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    wxFont font = label->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(font);
    return label;
}

ProgressBar* progressBar(wxWindow* parent)
{
    auto* bar = new ProgressBar(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 20), wxBORDER_SUNKEN,
                                wxDefaultValidator, "progress");
    bar->SetProgressStyle(ProgressBar::PBSTYLE_SHOW_VALUE);
    bar->Update(0, false);
    return bar;
}
} // namespace

// ---------------------------------------------------------------------------------------------------

SDCardSearchPanel::SDCardSearchPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    m_box = new wxStaticBoxSizer(wxVERTICAL, this, "Step 1.");
    m_infoText = boldText(this, SearchingText);
    m_box->Add(m_infoText, 0, wxALL, 5);
    // If the GIF is missing or does not load, the control simply stays without an animation, and
    // the search goes on with the text alone.
    m_animation =
        new wxAnimationCtrl(this, wxID_ANY, wxNullAnimation, wxDefaultPosition, wxSize(400, 20), wxNO_BORDER);
    wxAnimation animation;
    const wxString gif = DirHelper::GetPath(DH_GRAPHICS, true) + "progress.gif";
    if (wxFileExists(gif) && animation.LoadFile(gif, wxANIMATION_TYPE_GIF))
        m_animation->SetAnimation(animation);
    // The picture shown while the animation stands still: a plain strip in the dialog's face
    // colour, the same 400 x 20 as the control, so that an idle bar looks empty.
    wxImage idle(400, 20);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    idle.SetRGB(wxRect(0, 0, 400, 20), face.Red(), face.Green(), face.Blue());
    m_animation->SetInactiveBitmap(wxBitmap(idle));
    m_box->Add(m_animation, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 5);
    SetSizer(m_box);
    Fit();
}

// Maps the search's result code to the user's text. Codes without a case of their own, positive
// ones included, end as "Unknown error".
wxString SDCardSearchPanel::resultText(int result)
{
    switch (result)
    {
    case 0:
        return "Done, please select logs from below";
    case -1:
        return "Card seems to be empty";
    case -2:
        return "Card does not contain valid QUOR data";
    case -41:
        return "Error while communicating with the ECU.\nCheck cables and/or the SD Card in the ECU";
    default:
        return "Unknown error";
    }
}

// State 1 starts the animation and state 2 ends the search with its result; other values are only
// remembered. State 2 creates new controls each time, so restart() has to remove the earlier ones
// before the next ending.
void SDCardSearchPanel::setState(unsigned int state, int result)
{
    m_state = state;
    if (state == 1)
    {
        m_infoText->SetLabel("Searching...");
        m_animation->Play();
        return;
    }
    if (state != 2)
        return;
    m_animation->Stop();
    // Detach() takes the control out of the layout without destroying it, which lets restart() put
    // the same animation back.
    m_box->Detach(m_animation);
    m_animation->Hide();
    m_resultSizer = new wxBoxSizer(wxHORIZONTAL);
    m_resultIcon = new wxStaticBitmap(this, wxID_ANY, icon(result == 0 ? "ul-ok-m.png" : "ul-stop-m.png"));
    m_resultSizer->Add(m_resultIcon, 0, wxALL, 5);
    m_resultText = new wxStaticText(this, wxID_ANY, resultText(result), wxDefaultPosition, wxSize(300, 30));
    m_resultSizer->Add(m_resultText, 0, wxEXPAND | wxALL, 5);
    m_box->Add(m_resultSizer, 0, wxEXPAND | wxALL, 5);
    if (result != 0)
    {
        m_closeButton = new wxButton(this, SDP_CLOSE, "Close");
        // Its click travels up to the dialog's Close handler.
        m_box->Add(m_closeButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    }
    Fit();
    // After success the panel gives up its place; a failure stays visible with its Close button.
    if (result == 0)
        Hide();
}

// Undoes what setState() added for an ending and brings the animation back. It may also be called
// when no search has ended, as each pointer is checked and then cleared. It does not show the
// panel itself, which a successful search left hidden.
void SDCardSearchPanel::restart()
{
    if (m_resultText)
    {
        m_resultText->Hide();
        m_resultText->Destroy();
        m_resultText = nullptr;
    }
    if (m_resultIcon)
    {
        m_resultIcon->Hide();
        m_resultIcon->Destroy();
        m_resultIcon = nullptr;
    }
    if (m_closeButton)
    {
        m_closeButton->Destroy();
        m_closeButton = nullptr;
    }
    if (m_resultSizer)
    {
        // Removing a sizer deletes it but not the windows it arranged, which is why the icon and
        // the text are destroyed separately above. The pointer is dead from here on.
        m_box->Remove(m_resultSizer);
        m_resultSizer = nullptr;
    }
    m_infoText->SetLabel(SearchingText);
    // The animation is still in the sizer if the last search never reached state 2, and a window
    // must not be added to a sizer twice.
    if (m_box->GetItem(m_animation) == nullptr)
        m_box->Add(m_animation, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 5);
    m_animation->Show();
    Layout();
    Fit();
}

// ---------------------------------------------------------------------------------------------------

SDCardDownloadPanel::SDCardDownloadPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    buildGUI(parent);
}

// Defined here, where SDCardSavedLogManager is a complete type, because the owning pointer's
// deleter needs that.
SDCardDownloadPanel::~SDCardDownloadPanel() = default;

// The controls inside the boxes are children of the panel, not of the box, so they keep their
// normal font.
void SDCardDownloadPanel::SetStaticBoxFont(wxStaticBoxSizer* box)
{
    wxFont font = box->GetStaticBox()->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    box->GetStaticBox()->SetFont(font);
}

void SDCardDownloadPanel::buildGUI(wxWindow* parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    auto* files = new wxStaticBoxSizer(wxVERTICAL, this, "Files");
    SetStaticBoxFont(files);
    auto* done = new wxBoxSizer(wxHORIZONTAL);
    done->Add(new wxStaticBitmap(this, wxID_ANY, icon("ul-ok-m.png")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    done->Add(new wxStaticText(this, wxID_ANY, "Searching done. Select logs from below"), 0,
              wxALL | wxALIGN_CENTER_VERTICAL, 3);
    files->Add(done, 0, wxALL, 2);
    files->Add(new wxStaticText(this, wxID_ANY, "The greyed items have been already\nsaved once before"), 0,
               wxALL, 3);
    // A checkable list: the items of logs saved before can be coloured, which a check list box on GTK
    // cannot do.
    m_fileList = new wxListCtrl(this, SDP_FILE_LIST, wxDefaultPosition, wxSize(200, 220),
                                wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    m_fileList->EnableCheckBoxes(true);
    m_fileList->AppendColumn("Log", wxLIST_FORMAT_LEFT, 170);
    files->Add(m_fileList, 1, wxEXPAND | wxALL, 3);
    m_reverseOrderBox = new wxCheckBox(this, wxID_ANY, "Save newer files first (reverse order)");
    files->Add(m_reverseOrderBox, 0, wxALL, 3);
    row->Add(files, 1, wxEXPAND | wxALL, 3);

    auto* right = new wxBoxSizer(wxVERTICAL);
    // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut.
    auto* summary = new wxStaticBoxSizer(wxHORIZONTAL, this, "Summary && control");
    SetStaticBoxFont(summary);
    auto* control = new wxBoxSizer(wxVERTICAL);
    control->Add(boldText(this, "Read block count"), 0, wxALL, 2);
    // The text control keeps its own clone of the validator, so this local one may go out of
    // scope. The length limit below stops typing at three characters, 999 at most.
    wxTextValidator numbers(wxFILTER_NUMERIC);
    m_blockCountCtrl = new wxTextCtrl(this, wxID_ANY, "5", wxDefaultPosition, wxDefaultSize, 0, numbers);
    m_blockCountCtrl->SetMaxLength(3);
    control->Add(m_blockCountCtrl, 0, wxEXPAND | wxALL, 2);
    m_summaryButton = new wxButton(this, SDP_SUMMARY, "Create summary");
    control->Add(m_summaryButton, 0, wxEXPAND | wxALL, 2);
    m_summaryProgress = progressBar(this);
    control->Add(m_summaryProgress, 0, wxEXPAND | wxALL, 2);
    control->Add(boldText(this, "Last refreshed:"), 0, wxALL, 2);
    auto* refresh = new wxBoxSizer(wxHORIZONTAL);
    m_lastRefreshText = new wxStaticText(this, wxID_ANY, SDStaticInfo::getLastRefreshTimeAsString());
    refresh->Add(m_lastRefreshText, 0, wxALIGN_CENTER_VERTICAL);
    refresh->AddSpacer(4);
    m_rescanButton = new wxBitmapButton(this, SDP_RESCAN, icon("reload_sd.png"));
    m_rescanButton->SetToolTip("Rescan the SD Card");
    refresh->Add(m_rescanButton, 0, wxALIGN_CENTER_VERTICAL);
    control->Add(refresh, 0, wxALL, 2);
    control->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 3);
    m_checkAllButton = new wxButton(this, SDP_CHECK_ALL, "Check/uncheck all");
    control->Add(m_checkAllButton, 0, wxEXPAND | wxALL, 2);
    m_saveButton = new wxButton(this, SDP_SAVE, "Save checked files");
    control->Add(m_saveButton, 0, wxEXPAND | wxALL, 2);
    summary->Add(control, 0, wxALL, 2);
    m_summaryGrid = new wxGrid(this, SDP_SUMMARY_GRID, wxDefaultPosition, wxSize(250, 165), wxWANTS_CHARS);
    m_summaryGrid->CreateGrid(0, 2);
    m_summaryGrid->SetColLabelValue(0, "Prop.");
    m_summaryGrid->SetColLabelValue(1, "Value");
    m_summaryGrid->EnableEditing(false);
    m_summaryGrid->DisableDragRowSize();
    m_summaryGrid->SetRowLabelSize(0);
    summary->Add(m_summaryGrid, 1, wxEXPAND | wxALL, 2);
    right->Add(summary, 0, wxEXPAND | wxALL, 2);

    auto* saving = new wxStaticBoxSizer(wxVERTICAL, this, "Saving progress");
    SetStaticBoxFont(saving);
    saving->Add(new wxStaticText(this, wxID_ANY, "Current log progress:"), 0, wxALL, 2);
    m_currentLogProgress = progressBar(this);
    saving->Add(m_currentLogProgress, 0, wxEXPAND | wxALL, 2);
    saving->Add(new wxStaticText(this, wxID_ANY, "Overall progress"), 0, wxALL, 2);
    m_overallProgress = progressBar(this);
    saving->Add(m_overallProgress, 0, wxEXPAND | wxALL, 2);
    auto* times = new wxBoxSizer(wxHORIZONTAL);
    times->Add(new wxStaticBitmap(this, wxID_ANY, icon("sw.png")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    m_elapsedText = new wxStaticText(this, wxID_ANY, "");
    m_estimatedText = new wxStaticText(this, wxID_ANY, "");
    texts->Add(m_elapsedText, 0, wxALL, 1);
    texts->Add(m_estimatedText, 0, wxALL, 1);
    times->Add(texts, 0, wxALIGN_CENTER_VERTICAL);
    saving->Add(times, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    right->Add(saving, 0, wxEXPAND | wxALL, 2);
    row->Add(right, 0, wxEXPAND | wxALL, 3);
    top->Add(row, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_cancelButton = new wxButton(this, SDP_CANCEL, "Cancel");
    m_closeButton = new wxButton(this, SDP_CLOSE, "Close");
    buttons->Add(m_cancelButton, 1, wxALL, 3);
    buttons->Add(m_closeButton, 1, wxALL, 3);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    SetSizer(top);
    // Fills the two empty time texts with "00:00" and "unknown" before Fit(), so that the panel is
    // measured with text in them.
    setProgressTime(0, -1);
    Fit();

    // Only this button is handled in the panel. The others have no handler here, so their events
    // go on to the parent.
    Bind(wxEVT_BUTTON, &SDCardDownloadPanel::OnButton, this, SDP_CHECK_ALL);
    m_summaryGrid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent&) { OnRightClickGrid(); });
    m_summaryGrid->Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, [this](wxGridEvent&) { OnRightClickGrid(); });
}

// Writes the position counted from 1, a "~" for a trigger log, minutes and seconds, and the data
// type's number. The first file, a trigger log of 125 s with type 1, reads "1. ~02:05[1]". Minutes
// are not turned into hours: 3725 s gives "62:05".
wxString SDCardDownloadPanel::itemText(size_t position, const MMCFilesDesc& file)
{
    return wxString::Format("%d. ", static_cast<int>(position + 1)) + (file.m_isTriggerLog ? "~" : "") +
           wxString::Format("%02u:%02u", file.m_timeLength / 60, file.m_timeLength % 60) +
           wxString::Format("[%d]", static_cast<int>(file.m_dataType));
}

// Appends the files and greys those saved before. Saved ids are positions in `files`, and the
// label numbers start at 1 on each call, so list rows and file positions agree only if the list
// was empty beforehand.
void SDCardDownloadPanel::UpdateFiles(const MMCFilesDescA& files)
{
    wxArrayInt identity;
    // The start indexes of the first five files identify the card's contents to the saved-log
    // manager. With four files or fewer the identity stays empty.
    if (files.size() >= 5)
        for (size_t i = 0; i < 5; ++i)
            identity.Add(static_cast<int>(files[i].m_startIdx));
    // Destroys the old manager before the new one is built; the assignment alone would have both
    // alive for a moment.
    m_savedLogManager.reset();
    m_savedLogManager = std::make_unique<SDCardSavedLogManager>(identity);
    const wxArrayInt saved = *m_savedLogManager->getSavedIds();
    // Holds back repainting while the rows go in. Each Freeze() needs its Thaw(), so no early
    // return may come between them.
    Freeze();
    m_lastRefreshText->SetLabel(SDStaticInfo::getLastRefreshTimeAsString());
    for (size_t i = 0; i < files.size(); ++i)
    {
        const long item = m_fileList->InsertItem(m_fileList->GetItemCount(), itemText(i, files[i]));
        if (saved.Index(static_cast<int>(i)) != wxNOT_FOUND)
            m_fileList->SetItemTextColour(item, Greyed);
    }
    Thaw();
}

bool SDCardDownloadPanel::isChecked(long item) const
{
    return m_fileList->IsItemChecked(item);
}

void SDCardDownloadPanel::setChecked(long item, bool checked)
{
    m_fileList->CheckItem(item, checked);
}

// The row highlighted in the list, which is independent of the check marks; -1 when none is.
long SDCardDownloadPanel::selectedItem() const
{
    return m_fileList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

bool SDCardDownloadPanel::isGreyed(long item) const
{
    return m_fileList->GetItemTextColour(item) == Greyed;
}

// Shortens a value to one decimal by cutting, not rounding: in "13.87" the point is at 2, so four
// characters stay and "13.8" is shown. The firmware version and serial number are returned whole,
// since a point in them is no decimal point.
wxString SDCardDownloadPanel::valueText(const wxString& key, const wxVariant& value)
{
    if (key == "FW version" || key == "Serial #")
        return value.GetString();
    // FromCDouble() writes a point whatever the locale, which the search for '.' below relies on.
    wxString text =
        value.GetType() == "double" ? wxString::FromCDouble(value.GetDouble()) : value.MakeString();
    const int point = text.Find('.');
    if (point != wxNOT_FOUND && text.length() > static_cast<size_t>(point) + 2)
        text.Truncate(static_cast<size_t>(point) + 2);
    return text;
}

void SDCardDownloadPanel::showSummary(const wxVariantHash& summary)
{
    m_summaryGrid->ClearGrid();
    int rows = 0;
    // Debug entries are left out of the count just as the filling loop skips them; the two tests
    // must stay alike or rows would be missing or left blank. Seven entries with two debug ones
    // need five rows, so a grid of eight loses three from row 5 on.
    for (const auto& entry : summary)
        rows += entry.first.StartsWith("#debug_") ? 0 : 1;
    if (m_summaryGrid->GetNumberRows() < rows)
        m_summaryGrid->AppendRows(rows - m_summaryGrid->GetNumberRows());
    else if (m_summaryGrid->GetNumberRows() > rows)
        m_summaryGrid->DeleteRows(rows, m_summaryGrid->GetNumberRows() - rows);
    // Forgets the previous summary's GPS row, so that a later change of time zone cannot overwrite
    // another property when this summary has no GPS time.
    m_gpsDateTimeRow = -1;
    int row = 0;
    for (const auto& [key, value] : summary)
    {
        if (key.StartsWith("#debug_"))
            continue;
        m_summaryGrid->SetCellValue(row, 0, key);
        const wxString text = valueText(key, value);
        if (key == "GPS DateTime")
        {
            m_gpsDateTime = text;
            m_gpsDateTimeRow = row;
            // Writes the cell through the current time zone, and needs the text and row stored
            // just above.
            convertDateTime();
        }
        else
        {
            m_summaryGrid->SetCellValue(row, 1, text);
        }
        ++row;
    }
    m_summaryGrid->AutoSize();
    // Lays out and resizes the nearest parent that has a sizer, then stops, because AutoSize() may
    // have changed the room the grid needs.
    for (wxWindow* window = m_summaryGrid->GetParent(); window; window = window->GetParent())
        if (wxSizer* sizer = window->GetSizer())
        {
            sizer->Layout();
            sizer->SetSizeHints(window);
            break;
        }
}

// Reads the text as UTC and returns it in the given zone; 23:30:00 at GMT+1 becomes 00:30:00 on
// the next day. "not present" and text that does not parse come back unchanged.
wxString SDCardDownloadPanel::gpsInZone(const wxString& utc, wxDateTime::TimeZone zone)
{
    if (utc == "not present")
        return utc;
    wxDateTime time;
    wxString::const_iterator end;
    if (!time.ParseFormat(utc, GpsFormat, wxDefaultDateTime, &end))
        return utc;
    // wxDateTime parses the text as local time, so it is first reinterpreted as GMT and only then
    // shifted to the wanted zone. Without this step the computer's own offset would be mixed in.
    time.MakeFromTimezone(wxDateTime::GMT0);
    time.MakeTimezone(zone);
    return time.Format(GpsFormat);
}

void SDCardDownloadPanel::convertDateTime() const
{
    if (m_gpsDateTimeRow < 0 || m_gpsDateTimeRow >= m_summaryGrid->GetNumberRows())
        return;
    // Starts from the stored UTC text, not from the cell, so that repeated zone changes do not add
    // up.
    m_summaryGrid->SetCellValue(m_gpsDateTimeRow, 1, gpsInZone(m_gpsDateTime, m_timeZone));
}

void SDCardDownloadPanel::setTimeZone(wxDateTime::TimeZone zone)
{
    m_timeZone = zone;
    convertDateTime();
}

void SDCardDownloadPanel::OnRightClickGrid()
{
    // The menu is built on the first right click and then kept, which also keeps the user's radio
    // choice.
    if (!m_timeZoneMenu)
    {
        m_timeZoneMenu = std::make_unique<wxMenu>();
        m_timeZoneMenu->Append(wxID_ANY, "Select timezone")->Enable(false);
        m_timeZoneMenu->AppendSeparator();
        auto add = [this](const wxString& text) {
            const int id = wxWindow::NewControlId();
            m_timeZoneMenu->AppendRadioItem(id, text, text);
            m_timeZoneIds.Add(id);
            m_timeZoneMenu->Bind(wxEVT_MENU, &SDCardDownloadPanel::OnTimeZoneSelected, this, id);
        };
        // The order of these calls is the meaning of the choice: an item's position is later cast
        // to wxDateTime::TZ. Local lands at 0, GMT-12 at 1, GMT at 13 and GMT+12 at 25, as in that
        // enum, so an item inserted or moved would shift the zones.
        add("Local");
        for (int n = -12; n <= 12; ++n)
            add(n == 0 ? wxString("GMT (UTC)") : wxString::Format("GMT%+d", n));
    }
    PopupMenu(m_timeZoneMenu.get());
}

void SDCardDownloadPanel::OnTimeZoneSelected(wxCommandEvent& event)
{
    const int position = m_timeZoneIds.Index(event.GetId());
    if (position == wxNOT_FOUND)
    {
        event.Skip();
        return;
    }
    setTimeZone(static_cast<wxDateTime::TZ>(position));
}

// Hours appear only when there are some: 125 s gives "02:05" and 3725 s gives "1:02:05".
wxString SDCardDownloadPanel::durationText(long seconds)
{
    const long h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    return h != 0 ? wxString::Format("%ld:%02ld:%02ld", h, m, s) : wxString::Format("%02ld:%02ld", m, s);
}

// Takes seconds; a negative estimate means that none is known yet.
void SDCardDownloadPanel::setProgressTime(long elapsed, long estimatedTotal)
{
    m_elapsedText->SetLabel("Elapsed time: " + durationText(elapsed));
    m_estimatedText->SetLabel("Estimated total time: " +
                              (estimatedTotal < 0 ? wxString("unknown") : durationText(estimatedTotal)));
}

// Cancel is not among these, so it stays usable while the rest are disabled during work.
void SDCardDownloadPanel::enableButtons(bool enable)
{
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_saveButton, m_checkAllButton, m_summaryButton,
                                                        m_closeButton, m_reverseOrderBox})
        w->Enable(enable);
    // A rescan ruled out by disableRefreshButton() stays off even when the other buttons are
    // enabled again.
    m_rescanButton->Enable(enable && m_rescanAllowed);
}

void SDCardDownloadPanel::disableRefreshButton()
{
    if (m_rescanButton)
        m_rescanButton->Disable();
    m_rescanAllowed = false;
}

void SDCardDownloadPanel::ResetValues()
{
    m_fileList->DeleteAllItems();
    m_summaryGrid->ClearGrid();
    m_currentLogProgress->Update(0, false);
    m_overallProgress->Update(0, false);
    m_elapsedText->SetLabel("");
    m_estimatedText->SetLabel("");
    m_lastRefreshText->SetLabel("");
    // Matches the emptied list, so the next click on "Check/uncheck all" checks the new items.
    m_allChecked = false;
    m_blockCountCtrl->SetValue("5");
}

void SDCardDownloadPanel::OnButton(wxCommandEvent& event)
{
    if (event.GetId() != SDP_CHECK_ALL)
    {
        event.Skip();
        return;
    }
    // Toggles a flag of its own and does not look at the items: after some were ticked by hand,
    // the first click still checks all of them and the second clears them.
    m_allChecked = !m_allChecked;
    for (long i = 0; i < m_fileList->GetItemCount(); ++i)
        m_fileList->CheckItem(i, m_allChecked);
}
