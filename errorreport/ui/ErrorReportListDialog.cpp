/*
 * Shows stored reports as a grid with one row each, then marks what has changed since the user
 * last followed a report's link. The constructor builds every row from the store with placeholder
 * texts. A check started by CheckListState delivers its result later as an event to OnCheck, which
 * passes it to UpdateListState to compare with the stored values. Those stored values change only
 * when a link is clicked, so the marks survive further refreshes until then. The report key ties
 * together the rows, the link ids, the fetched states and the stored records.
 */
#include "errorreport/ui/ErrorReportListDialog.h"

#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcLinkLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcWrapper.h"
#include "common/Logger.h"
#include "drawing/DrawHelper.h"
#include "drawing/IconSetsHelper.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportJobs.h"
#include "errorreport/ui/ReportLabels.h"
#include "web/HttpClient.h"

#include <wx/datetime.h>
#include <wx/sizer.h>

namespace {
using reportui::newLabel;
// Both ids must stay in step with their users: the event table routes the refresh button by the
// first, while the second is bound in the constructor and passed to the check.
constexpr int kRefreshId = 0;
constexpr int kCheckEventId = 1;

// Reads a number from a record whose values may be long or text. A missing, null or not fully
// numeric value gives 0, so "12" yields 12 but "12a" yields 0.
long numberOf(const wxVariantHash& record, const char* name)
{
    auto found = record.find(name);
    if (found == record.end() || found->second.IsNull())
        return 0;
    long value = 0;
    if (found->second.GetType() == "long")
        return found->second.GetLong();
    return found->second.MakeString().ToLong(&value) ? value : 0;
}

// Falls back to opaque black when the description holds no usable colour. The parameter is not
// const because the lookup with [] inserts a missing entry.
wxColour colourOf(wxVariantHash& desc)
{
    const wxColour colour = DrawHelper::ParseExtColorStr(desc["color"].MakeString());
    return colour.IsOk() ? colour : wxColour(0, 0, 0, 255);
}

// Only growth is pointed out: 5 now against 3 stored gives "5 (2 new)", while 3 against 5 gives
// just "3".
wxString countText(long now, long stored)
{
    wxString text = wxString::Format("%i", static_cast<int>(now));
    if (now > stored)
        text << wxString::Format(" (%i new)", static_cast<int>(now - stored));
    return text;
}
} // namespace

wxBEGIN_EVENT_TABLE(ErrorReportListDialog, bcParentDialog)
    EVT_BUTTON(kRefreshId, ErrorReportListDialog::OnButton)
wxEND_EVENT_TABLE()

ErrorReportListDialog::ErrorReportListDialog(wxWindow* parent, ErrorReportManagerIF* store, bool onlyChanged)
    : bcParentDialog(parent, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxWANTS_CHARS, "dialogBox"),
      m_store(store), m_onlyChanged(onlyChanged)
{
    wxString title = "Latest reports";
    if (onlyChanged)
        title << " (show only if the report status has been changed)";
    SetTitle(title);
    // The result arrives as an event with this id, so the handler is bound before anybody can
    // start a check.
    Bind(wxEVT_GENERAL, &ErrorReportListDialog::OnCheck, this, kCheckEventId);
    BuildGUI();
}

ErrorReportListDialog::~ErrorReportListDialog()
{
    // A check still running must not post its result to a dialog that is gone.
    ErrorReportHelper::Withdraw(this);
}

void ErrorReportListDialog::BuildGUI()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    // Every report adds seven cells in the order of the header line; a change to the cells needs
    // the same change to the headers and to the column count.
    m_grid = new wxFlexGridSizer(m_columns, 0, 0);

    wxVariantHashArray records;
    if (m_store)
        m_store->GetReportList(records, "time", false);

    // Blank cell above the warning icons; without it each header would stand one column too far to
    // the left.
    m_grid->Add(16, 16, 0, 0, 0);
    for (const char* header : {"Id", "Link", "Status", "Comments", "Attachments", "Date"})
        m_grid->Add(newLabel(this, header)->W(), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
    m_grid->AddGrowableCol(1, 0);

    const wxImage warning = DrawHelper::GetIconImg("warning16.png");
    for (size_t i = 0; i < records.GetCount(); ++i)
    {
        wxVariantHash& record = records[i];
        const wxString key = record["key"].MakeString();
        wxString url = record["url"].MakeString();
        url.Trim(true);
        // Only a web address of the service's answer reaches the browser; the label stays clickable.
        bcLinkInfo link(HttpClient::IsWebUrl(url) ? url : wxString(), "Open url...", url);
        link.m_maxLabelLen = 0;
        // A record without a time counts as 0 and so shows a date around 1 January 1970.
        const wxDateTime time(static_cast<time_t>(numberOf(record, "time")));

        auto* bmp = new bcStaticBitmap(this, -1, warning, wxDefaultPosition, wxDefaultSize, 0);
        // Hidden until a check reports this row as changed.
        bmp->Hide();
        bmp->SetToolTip("Something happened at this report!", true);
        auto* idLabel = newLabel(this, wxString::Format("%ld", numberOf(record, "id")));
        // Each link gets an id of its own, since OnKeyLink has only the id of the event to tell
        // which report was clicked.
        auto* urlLabel = new bcLinkLabel(this, link, static_cast<int>(wxNewId()));
        auto* status = newLabel(this, "  unknown  ");
        auto* cc = newLabel(this, "n/a");
        auto* ac = newLabel(this, "n/a");
        auto* timeLabel = newLabel(this, time.Format("%Y-%m-%d") + " " + time.Format("%H:%M:%S"));

        m_grid->Add(bmp->W(), 0, wxALL, 3);
        m_grid->Add(idLabel->W(), 0, wxALL, 3);
        m_grid->Add(urlLabel->W(), 0, wxALL, 3);
        m_grid->Add(status->W(), 1, wxALL | wxEXPAND, 3);
        m_grid->Add(cc->W(), 1, wxALL | wxEXPAND, 3);
        m_grid->Add(ac->W(), 1, wxALL | wxEXPAND, 3);
        m_grid->Add(timeLabel->W(), 1, wxALL, 3);

        // UpdateListState, HideRow and OnKeyLink find the widgets through this map, so the names
        // used here must match the ones looked up there.
        bcWidgetToStringHash row;
        row["bmp"] = bmp;
        row["idlabel"] = idLabel;
        row["urlLabel"] = urlLabel;
        row["status"] = status;
        row["cc"] = cc;
        row["ac"] = ac;
        row["timeLabel"] = timeLabel;
        m_rows[key] = row;
        m_linkKeys[static_cast<int>(urlLabel->GetPropLong(BCW_ID, 0))] = key;
        urlLabel->Bind(wxEVT_BCLINK, &ErrorReportListDialog::OnKeyLink, this);
        ++m_rowCount;
    }
    main->Add(m_grid, 1, wxALL | wxEXPAND, 5);

    auto* refresh =
        new bcButton(this, kRefreshId, "Refresh statuses",
                     IconSetsHelper::GetImage(ICONSET_GRAVEN_BLACK, ICONSET_ICON_REFRESH, ICONSET_SIZE_16),
                     wxDefaultPosition, wxDefaultSize, 0xC14);
    refresh->SetStyleFlag(0x3000);
    refresh->SetImgLabel(
        IconSetsHelper::GetImage(ICONSET_RAISED_WHITE, ICONSET_ICON_REFRESH, ICONSET_SIZE_16),
        BCB_IMG_PRESSED);
    auto* ok = new bcButton(this, wxID_OK, "OK", wxDefaultPosition, wxDefaultSize, 0x405);
    ok->SetStyleFlag(0x3000);
    ok->SetFocus();
    m_statusLine = newLabel(this, " ");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok->W(), 0, wxALIGN_CENTER, 0);
    buttons->Add(refresh->W(), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 10);
    main->Add(m_statusLine->W(), 0, 0, 0);
    main->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    SetSizer(main);
    main->Fit(this);
    Centre(wxBOTH);
}

// Returns without the result: the status line keeps the waiting text until OnCheck replaces or
// clears it.
void ErrorReportListDialog::CheckListState()
{
    m_statusLine->SetLabel("Loading the states of the reports, please wait...");
    ErrorReportHelper::Check(this, m_store, kCheckEventId);
}

void ErrorReportListDialog::OnButton(wxCommandEvent&)
{
    CheckListState();
}

void ErrorReportListDialog::OnCheck(GeneralEvent& event)
{
    auto* check = dynamic_cast<ReportCheckEvent*>(&event);
    if (!check || !check->result)
    {
        Logger::log(LOG_MESSAGE, "ReportChecker checker is NULL!!");
        return;
    }
    if (!check->result->ok)
    {
        // A failed check is said, not waited for.
        m_statusLine->SetLabel("The states of the reports could not be fetched.");
        return;
    }
    // The event's result is its own; the tables handed on are this handler's copies.
    Int2wxVariantHashHash states = check->result->states;
    Int2wxVariantHashHash descs = check->result->statusDescs;
    UpdateListState(states, descs);
    m_statusLine->SetLabel(wxEmptyString);
}

// Compares fetched states with the stored records and writes the differences into the rows. The
// store is only read here. Both tables may gain empty entries through [], hence the non-const
// references.
bool ErrorReportListDialog::UpdateListState(Int2wxVariantHashHash& states, Int2wxVariantHashHash& statusDescs)
{
    wxVariantHashHash stored;
    if (m_store)
        m_store->GetReportList(stored, "time", false);
    // Kept for OnKeyLink, which needs the fetched values after the caller's tables are gone.
    m_states = states;
    for (auto& entry : states)
    {
        wxVariantHash& state = entry.second;
        // A missing flag means unchanged.
        const bool changed = !state["changed"].IsNull() && state["changed"].GetBool();
        const wxString key = state["key"].MakeString();
        if (!changed && m_onlyChanged)
            HideRow(key);
        const long status = numberOf(state, "status");
        const long comments = numberOf(state, "comments");
        const long attachments = numberOf(state, "attachments");

        // A state may have no row; the labels then stay null and each use below is guarded.
        auto row = m_rows.find(key);
        bcLabel* statusLabel = nullptr;
        bcLabel* ccLabel = nullptr;
        bcLabel* acLabel = nullptr;
        if (row != m_rows.end())
        {
            statusLabel = dynamic_cast<bcLabel*>(row->second["status"]);
            ccLabel = dynamic_cast<bcLabel*>(row->second["cc"]);
            acLabel = dynamic_cast<bcLabel*>(row->second["ac"]);
            if (BitmapCanvasWidgetBase* bmp = row->second["bmp"])
                bmp->Show(changed);
        }
        // A key unknown to the store yields an empty record, so its stored numbers are 0 and 4
        // fetched comments read "4 (4 new)".
        wxVariantHash& storedRecord = stored[key];
        const long storedStatus = numberOf(storedRecord, "status");

        // The stored status is the default text. With 1 stored and 3 fetched, the label instead
        // takes the title and colour of 3, with "!" appended.
        TextDesc desc;
        wxVariantHash& storedDesc = statusDescs[static_cast<int>(storedStatus)];
        desc.m_text = storedDesc["title"].MakeString();
        desc.m_colour = colourOf(storedDesc);
        if (status != storedStatus)
        {
            wxVariantHash& newDesc = statusDescs[static_cast<int>(status)];
            desc.m_text = newDesc["title"].MakeString() + "!";
            desc.m_colour = colourOf(newDesc);
            if (statusLabel)
                statusLabel->SetToolTip("New status!", true);
        }
        if (statusLabel)
            statusLabel->SetLabel(desc);
        if (ccLabel)
            ccLabel->SetLabel(countText(comments, numberOf(storedRecord, "comments")));
        if (acLabel)
            acLabel->SetLabel(countText(attachments, numberOf(storedRecord, "attachments")));
    }
    return true;
}

// Hides the cells through the sizer so that they give up their space, then shrinks the dialog to
// fit. Returns false for an unknown key.
bool ErrorReportListDialog::HideRow(const wxString& key)
{
    auto row = m_rows.find(key);
    if (row == m_rows.end())
        return false;
    for (auto& cell : row->second)
        if (cell.second)
            m_grid->Show(cell.second->W(), false, false);
    GetSizer()->Fit(this);
    return true;
}

// Gives null for an unknown key; otherwise the pointer refers to the dialog's own map and must not
// outlive it.
const bcWidgetToStringHash* ErrorReportListDialog::Row(const wxString& key) const
{
    auto row = m_rows.find(key);
    return row == m_rows.end() ? nullptr : &row->second;
}

// Following a link counts as having seen the report: the icon goes away and the last fetched
// values are handed to the store as the new basis for comparison. If 5 comments were fetched
// against 3 stored, the store is given 5. Before a first successful check there are no states, so
// nothing is written.
void ErrorReportListDialog::OnKeyLink(bcLinkEvent& event)
{
    const wxString key = m_linkKeys[event.GetId()];
    auto row = m_rows.find(key);
    if (row != m_rows.end())
        if (BitmapCanvasWidgetBase* bmp = row->second["bmp"])
            bmp->Hide();
    for (auto& entry : m_states)
    {
        if (entry.second["key"].MakeString() != key)
            continue;
        wxVariantHash values;
        values["status"] = entry.second["status"];
        values["comments"] = entry.second["comments"];
        values["attachments"] = entry.second["attachments"];
        // The store is addressed by the numeric key of the states table, not by the text key used
        // for the rows.
        if (m_store)
            m_store->UpdateReport(entry.first, values);
        break;
    }
}
