/*
 * Stores gauge groups in two SQLite files, with the groups file attached to the gauges connection
 * so that one statement can use both. load opens them; later operations go through CheckOpen,
 * which throws while the connection is closed. showGroup turns rows into items, scaling reference
 * pixels to screen pixels, and saveGroup scales the windows' geometry back into the rows.
 * DoAddGauge writes a row and makes its item inside one savepoint. The destructor hides the open
 * groups itself, because saving needs both this class and its connection.
 */
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "widgets/groups/GaugeLayout.h"

#include "comm/link/CommunicationBase.h"
#include "common/Geometry.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/QuorException.h"
#include "common/ui/SizerHelper.h"
#include "config/DeviceConfigHelper.h"
#include "config/QDPreferences.h"
#include "config/UserLog.h"
#include "config/wxSqliteHelper.h"
#include "drawing/WidgetThemes.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeType.h"
#include "widgets/GroupMember.h"
#include "widgets/PredefinedSymbolHelper.h"
#include "widgets/QuorControlBase.h"
#include "widgets/WidgetFactory.h"

#include <wx/aui/tabmdi.h>
#include <wx/datetime.h>
#include <wx/menu.h>

#include <cmath>

namespace {
long long nowMs()
{
    return wxDateTime::UNow().GetValue().GetValue();
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. A plain cast would cut
// towards zero and pull positions inwards with each conversion.
int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

// Undoes the statements of one store operation when it leaves by an exception or an early failure.
// A savepoint nests inside a transaction a caller may have begun (the import, a deletion of several
// items) and is a transaction of its own otherwise.
class Savepoint
{
public:
    // The name becomes part of the SQL text, so it must be a plain identifier; the callers pass
    // literals.
    Savepoint(wxSQLite3Database& db, const char* name) : m_db(db), m_name(name)
    {
        m_db.ExecuteUpdate(wxString("SAVEPOINT ") + m_name);
    }
    ~Savepoint()
    {
        if (m_done)
            return;
        // The destructor may run while another exception is under way, and a second one leaving it
        // would end the program.
        try
        {
            // ROLLBACK TO undoes the changes but keeps the savepoint open. RELEASE then removes
            // it; without that, a savepoint that began its own transaction would leave it open.
            m_db.ExecuteUpdate(wxString("ROLLBACK TO ") + m_name);
            m_db.ExecuteUpdate(wxString("RELEASE ") + m_name);
        }
        catch (wxSQLite3Exception& e)
        {
            Logger::log(LOG_MESSAGE, "rollback failed: " + e.GetMessage());
        }
    }
    void commit()
    {
        // The flag is set only after RELEASE has succeeded. If RELEASE throws, the destructor
        // still undoes the work.
        m_db.ExecuteUpdate(wxString("RELEASE ") + m_name);
        m_done = true;
    }
    void rollback()
    {
        m_db.ExecuteUpdate(wxString("ROLLBACK TO ") + m_name);
        m_db.ExecuteUpdate(wxString("RELEASE ") + m_name);
        m_done = true;
    }

private:
    wxSQLite3Database& m_db;
    // Kept as a pointer, not as a copy, so the text must live as long as the object; string
    // literals do.
    const char* m_name;
    bool m_done = false;
};

// Turns SQL NULL into an empty string, so callers treat a missing text and an empty one alike.
wxString textOrEmpty(wxSQLite3ResultSet& rows, int column)
{
    return rows.IsNull(column) ? wxString() : wxSqliteHelper::Text(rows, column);
}
} // namespace

// The show time starts at the moment of construction, so the guard in showGroup also covers the
// first 500 ms. Shows that are not a user's request pass it.
GaugeGroupManagerSQL::GaugeGroupManagerSQL(wxWindow* parent, wxMenu* menu, MTConfigData* ecuDescription,
                                           LogHistoryBase* logHistory)
    : GaugeGroupManager(parent, menu, ecuDescription), m_logHistory(logHistory), m_lastShowTime(nowMs())
{
}

GaugeGroupManagerSQL::~GaugeGroupManagerSQL()
{
    // The open groups are saved while the connection is still there; a destructor must not throw.
    try
    {
        // Has to run here and not in the base destructor: hideGroup calls the virtual saveGroup,
        // and once this destructor is done the base has no implementation of it.
        hideAndSaveGroups();
    }
    catch (QuorExceptionBase& e)
    {
        Logger::log(LOG_MESSAGE, "GaugeGroupManagerSQL: saving on close failed: " + e.toString());
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::log(LOG_MESSAGE, "GaugeGroupManagerSQL: saving on close failed: " + e.GetMessage());
    }
    // Comes after the hiding, which still unticks the menu items of the groups it closes.
    clearGroupMenu();
    if (m_db.IsOpen())
        m_db.Close();
}

// The scale in load and the position limits in showGroup both come from this one display, so they
// fit together.
wxSize GaugeGroupManagerSQL::DisplaySize()
{
    return DisplayHelper::GetDisplaySize(0);
}

// The number has no effect beyond the exception text, where it helps to find the operation that
// met a closed connection.
void GaugeGroupManagerSQL::CheckOpen(int line)
{
    if (!m_db.IsOpen())
        throw GroupManagerException(GGME_DB_NOT_FOUND,
                                    "gauges db=" + m_gaugesDBFileName + wxString::Format("line=%d", line));
}

// Scales a stored length or position for the display. With a ratio of 1.25 a stored 101 becomes
// 126.25 and is rounded to 126.
int GaugeGroupManagerSQL::ToScreen(int reference) const
{
    return roundHalfAway(reference * m_displayRefRatio);
}

// Reverses ToScreen: at 1.25 a screen value of 126 gives 100.8, rounded to the stored 101. The
// ratio must not be 0; load derives it only from a reference width above 0.
int GaugeGroupManagerSQL::ToReference(int screen) const
{
    return roundHalfAway(screen / m_displayRefRatio);
}

// ---- files, schema, connection -------------------------------------------------------------------------

void GaugeGroupManagerSQL::CheckGroupDB()
{
    // Describes the tables and columns that the statements of this class expect in the groups
    // file. A column used by a new statement has to be added here as well.
    ColumnDescArrayHash tables;
    ColumnDescArray groups;
    groups.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    groups.Add(ColumnDesc("name", "VARCHAR(64)"));
    groups.Add(ColumnDesc("short_name", "VARCHAR(32)"));
    groups.Add(ColumnDesc("hotkey", "VARCHAR(16)"));
    groups.Add(ColumnDesc("sticked", "INTEGER(1)", wxVariant("0")));
    groups.Add(ColumnDesc("theme", "VARCHAR(32)"));
    groups.Add(ColumnDesc("show_on_startup", "INTEGER(1)", wxVariant("0")));
    groups.Add(ColumnDesc("show_on_startup_offline_cfg", "INTEGER(1)", wxVariant("0")));
    groups.Add(ColumnDesc("show_on_startup_online", "INTEGER(1)", wxVariant("0")));
    // The flag matters only when getGaugeGroupsFloatBehav returns neither 0 nor 1, as the
    // preference overrides it otherwise.
    groups.Add(ColumnDesc("floated", "INTEGER(1)", wxVariant("1")));
    // With -1 showGroup gives the focus to the first gauge it adds, unless the group also has a
    // table editor.
    groups.Add(ColumnDesc("settofocus_gaugeid", "INTEGER", wxVariant("-1")));
    // At 0 showGroup moves a docked group so that its smallest x and y meet the page's corner;
    // another value leaves the stored positions unshifted.
    groups.Add(ColumnDesc("dont_use_mincorner", "INTEGER", wxVariant("0")));
    tables["groups"] = groups;

    ColumnDescArray multigauge;
    multigauge.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    multigauge.Add(ColumnDesc("gauge_id", "INTEGER"));
    multigauge.Add(ColumnDesc("type", "VARCHAR(32)"));
    multigauge.Add(ColumnDesc("name", "VARCHAR(32)"));
    tables["multigauge"] = multigauge;

    ColumnDescArray backgrounds;
    backgrounds.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    backgrounds.Add(ColumnDesc("group_id", "INTEGER"));
    backgrounds.Add(ColumnDesc("filename", "TEXT"));
    backgrounds.Add(ColumnDesc("position", "INTEGER"));
    backgrounds.Add(ColumnDesc("align", "INTEGER"));
    backgrounds.Add(ColumnDesc("enabled", "INTEGER", wxVariant("1")));
    backgrounds.Add(ColumnDesc("color", "VARCHAR(32)"));
    tables["backgrounds"] = backgrounds;

    wxSqliteHelper::DatabaseCheck(m_groupsDBFileName, tables, "");
}

bool GaugeGroupManagerSQL::load(const wxString& gaugesFile, const wxString& groupsFile)
{
    // The menu is emptied even when a file turns out to be missing. In that case the file names
    // and the connection stay as they were and the result is false.
    clearGroupMenu();
    if (!wxSqliteHelper::Exist(gaugesFile) || !wxSqliteHelper::Exist(groupsFile))
        return false;
    m_gaugesDBFileName = gaugesFile;
    m_groupsDBFileName = groupsFile;
    CheckGroupDB();
    // A reload for another device must not leave the old files open behind the new connection.
    if (m_db.IsOpen())
        m_db.Close();
    wxSqliteHelper::OpenConnection(m_db, gaugesFile);
    // SQLite looks for a table without a prefix in the main file first and then in attached ones,
    // so the statements can say "groups" without naming groupsdb.
    wxSqliteHelper::AttachDB(&m_db, "groupsdb", groupsFile);

    m_hotkeyGroups.clear();
    wxSQLite3ResultSet rows = m_db.ExecuteQuery("SELECT name, hotkey FROM groups ORDER BY name ASC;");
    while (rows.NextRow())
    {
        const wxString name = textOrEmpty(rows, 0);
        const wxString hotkey = textOrEmpty(rows, 1);
        // The hotkey is the key, so when two groups have the same one, the later name in this
        // order replaces the earlier.
        m_hotkeyGroups[hotkey] = name;
        const int id = wxNewId();
        wxString shown = hotkey;
        // Spaces go into the menu text only; the map keeps the stored form. The last argument
        // limits the change to the first plus, so "Ctrl+Shift+1" is shown as "Ctrl + Shift+1".
        shown.Replace("+", " + ", false);
        if (m_groupMenu)
        {
            m_groupMenu->AppendCheckItem(id, name + "\t" + shown, wxEmptyString);
            Connect(id, wxEVT_MENU, wxCommandEventHandler(GaugeGroupManager::OnGroup));
            // Remembered so that clearGroupMenu can disconnect exactly these handlers before the
            // next load.
            m_menuIds.Add(id);
        }
    }
    rows.Finalize();

    const wxSize reference = DeviceConfigHelper::m_refDisplaySize;
    if (reference != wxSize(-1, -1))
    {
        // The width alone sets the ratio and both axes use it, so gauges keep their shape. A
        // reference width of 1024 on a display 1280 wide gives 1.25, and a size of 100 x 200
        // becomes 125 x 250.
        if (reference.GetWidth() > 0)
            m_displayRefRatio = double(DisplaySize().GetWidth()) / reference.GetWidth();
        else
        {
            // A name like "gauges-00x768.db" would make every position infinite.
            m_displayRefRatio = 1.0;
            UserLog::uLog(UL_WARNING,
                          "The gauges file " + gaugesFile +
                              " names a reference display width of 0; positions are used unscaled.");
        }
    }
    return true;
}

void GaugeGroupManagerSQL::StartTransaction()
{
    CheckOpen(70);
    // A deferred transaction takes no lock until the first statement needs one. The savepoints of
    // saveGroup and DoAddGauge nest inside it, so their changes become final only with
    // EndTransaction.
    m_db.Begin(WXSQLITE_TRANSACTION_DEFERRED);
}

void GaugeGroupManagerSQL::EndTransaction()
{
    CheckOpen(77);
    m_db.Commit();
}

void GaugeGroupManagerSQL::RollbackTransaction()
{
    CheckOpen(77);
    // SQLite can end a transaction by itself after certain errors. Autocommit is on again then,
    // and a rollback without a transaction would raise another error.
    if (!m_db.GetAutoCommit())
        m_db.Rollback();
}

// Leaves id unchanged when no group has the name, so the result must be checked before id is used.
bool GaugeGroupManagerSQL::FindGroupId(const wxString& group, long& id)
{
    wxSQLite3Statement statement = m_db.PrepareStatement("SELECT id FROM groups WHERE name=? LIMIT 1;");
    statement.Bind(1, group);
    wxSQLite3ResultSet rows = statement.ExecuteQuery();
    if (!rows.NextRow())
        return false;
    id = rows.GetInt(0);
    return true;
}

// ---- showing groups ------------------------------------------------------------------------------------

short GaugeGroupManagerSQL::showGroup(const wxString& name, bool userRequest)
{
    // The two refusals, -4 and -2, come before the first change, so a refused call leaves the open
    // groups alone. After them other groups may be hidden, and a request for a group that is
    // already open ends as a toggle or a page change. Only then is the group registered and built
    // from its rows.
    CheckOpen(267);
    Logger::log(LOG_MESSAGE, "GaugeGroupManagerSQL::showGroup groupName=" + name);
    FunctionMeter meter("GaugeGroupManagerSQL::showGroup", false);

    // The 500 ms run from the end of the last completed show. Calls from the program itself pass
    // false and skip the test.
    if (userRequest && nowMs() < m_lastShowTime.GetValue() + 500)
    {
        Logger::log(LOG_MESSAGE, "take it easy!!!");
        return -4;
    }
    if (!m_mtConfigData || !m_mtConfigData->m_valid)
    {
        // The user log shows plain text; the one reason that holds is told.
        const bool unreadable = m_mtConfigData && m_mtConfigData->m_failed;
        UserLog::uLog(UL_WARNING,
                      "Unable to show gauge group: " + name + ". " +
                          (unreadable
                               ? wxString("The ECU description cannot be read: its errors are told in "
                                          "the message box and in this log.")
                               : wxString("No ECU description is loaded: connect the ECU, or open a log "
                                          "or configuration whose firmware's description is installed.")));
        return -2;
    }
    // When groups are shown one at a time, the one shown last makes way unless it is sticked. If
    // it is the requested group and was really hidden, the request was a toggle and ends here. If
    // it had been closed already, hideGroup returns -1 and the group is opened again below.
    if (getGaugeGroupsBehav() == 0 && !m_lastShownGroup.empty() && !isStickedGroup(m_lastShownGroup))
    {
        const short hidden = hideGroup(m_lastShownGroup, true);
        if (name == m_lastShownGroup && hidden == 1)
        {
            m_lastShownGroup.clear();
            return -1;
        }
    }
    // The group is open already. With a tabbed parent window a request for the selected page hides
    // the group, and one for a page behind it brings that page to the front. Without such a parent
    // the group is hidden. The result is -1 in each case.
    if (m_groupCarriers.count(name))
    {
        if (m_mdiParent)
        {
            wxAuiNotebook* notebook = m_mdiParent->GetNotebook();
            const int selected = notebook ? notebook->GetSelection() : wxNOT_FOUND;
            // Pages are recognised by their title, so a page must carry the group's name as
            // NewPage receives it.
            if (selected != wxNOT_FOUND && notebook->GetPageText(selected) == name)
            {
                hideGroup(name, true);
                return -1;
            }
            if (notebook)
                for (size_t page = 0; page < notebook->GetPageCount(); ++page)
                    if (notebook->GetPageText(page) == name)
                    {
                        notebook->SetSelection(page);
                        break;
                    }
            return -1;
        }
        hideGroup(name, true);
        return -1;
    }
    const long limit = QDPreferences::GetValueLong("/gauges/max_open_group");
    // A limit of 0 means no limit. With a limit of 3 and three groups open, the earliest is hidden
    // and the new one makes three again.
    if (limit != 0 && long(m_groupCarriers.size()) >= limit && !m_openGroups.IsEmpty())
    {
        // Must be a copy: hideGroup removes the name from m_openGroups and goes on using its
        // argument afterwards.
        const wxString earliest = m_openGroups[0];
        hideGroup(earliest, true);
    }

    // Registered before the rows are read, because AddGaugeToGroup looks this list up to add the
    // floating frames to it.
    m_groupCarriers[name] = new GaugeCarrierBaseArray;
    if (m_openGroups.Index(name, true) == wxNOT_FOUND)
        m_openGroups.Add(name);

    wxArrayString gaugeTables;
    gaugeTables.Add("gauges");
    wxArrayString groupTables;
    groupTables.Add("groups");
    groupTables.Add("multigauge");
    if (!wxSqliteHelper::TablesCheck(gaugeTables, m_gaugesDBFileName) ||
        !wxSqliteHelper::TablesCheck(groupTables, m_groupsDBFileName))
        throw GroupManagerException(GGME_DB_NOT_SUITABLE, wxEmptyString);

    wxSQLite3Statement groupQuery =
        m_db.PrepareStatement("SELECT id, hotkey, floated, settofocus_gaugeid, dont_use_mincorner FROM "
                              "groups WHERE name=? LIMIT 1;");
    groupQuery.Bind(1, name);
    wxSQLite3ResultSet groupRow = groupQuery.ExecuteQuery();
    if (!groupRow.NextRow())
        throw GroupManagerException(GGME_DB_EMPTY_GROUPS_DB, wxEmptyString);
    const int groupId = groupRow.GetInt(0);
    const wxString hotkey = textOrEmpty(groupRow, 1);
    const int floatedFlag = groupRow.GetInt(2, 0);
    int focusId = groupRow.GetInt(3, 0);
    const int noMinCorner = groupRow.GetInt(4, 0);
    groupRow.Finalize();

    const long floatBehav = getGaugeGroupsFloatBehav();
    // The preference decides first, 0 for floating and 1 for docked; otherwise the group's own
    // flag counts. IsGroupFloating follows the same rule and the two must agree, or addGauge would
    // look for a page that does not exist.
    const bool floating = floatBehav == 0 ? true : floatBehav == 1 ? false : floatedFlag != 0;
    Logger::log(LOG_MESSAGE, wxString::Format("isFloating=%i", floating ? 1 : 0));

    GaugeCarrierBase* page = nullptr;
    int virtX = 0;
    int virtY = 0;
    if (!floating)
    {
        page = m_carrierMaker ? m_carrierMaker->NewPage(m_mdiParent, m_context, groupId, wxNewId(), name)
                              : nullptr;
        if (page)
        {
            page->SetGaugeShowInit(true);
            page->SetFloating(false);
            page->OnlyOneGauge(false);
            page->SetQuorContext(m_context);
        }
        if (noMinCorner == 0)
        {
            // Moves the group so that its outermost gauges touch the page's left and top edges. At
            // a ratio of 1.25 a smallest x of 80 gives a corner of 100, and a gauge stored at 240
            // is placed at 300 - 100 = 200. Saving computes (100 + 200) / 1.25 and arrives at 240
            // again.
            wxSQLite3Statement corner =
                m_db.PrepareStatement("SELECT MIN(x), MIN(y) FROM gauges WHERE group_id=?;");
            corner.Bind(1, groupId);
            wxSQLite3ResultSet cornerRow = corner.ExecuteQuery();
            // For a group without gauges MIN still returns one row, with NULL in both columns. The
            // default of 0 turns that into no shift.
            if (cornerRow.NextRow())
            {
                // The corner is kept in screen pixels, as the item positions it is taken from: saving
                // adds it back before dividing by the ratio, which then gives the stored values again.
                virtX = ToScreen(cornerRow.GetInt(0, 0));
                virtY = ToScreen(cornerRow.GetInt(1, 0));
            }
        }
        if (page)
        {
            // saveGroup and DoAddGauge read the corner from the page, so it must be set before
            // either of them handles this group.
            page->m_virtPosX = virtX;
            page->m_virtPosY = virtY;
        }
        Logger::log(LOG_MESSAGE, wxString::Format("virtpos = %i,%i", virtX, virtY));
    }

    const wxSize display = DisplaySize();
    IPredefinedSymbolHelper* predefined = nullptr;
    if (QuorContext* registry = QuorContextHelper::getContext())
        predefined = registry->getObjectAs<IPredefinedSymbolHelper>("IPredefinedSymbolHelper");

    wxSQLite3Statement gaugeQuery = m_db.PrepareStatement(
        "SELECT id, name, type, x, y, width, height, descriptor, theme FROM gauges WHERE group_id=?;");
    gaugeQuery.Bind(1, groupId);
    wxSQLite3ResultSet rows = gaugeQuery.ExecuteQuery();
    GaugeCarrierBase* lastGaugeFrame = nullptr;
    GaugeCarrierBase* lastTableFrame = nullptr;
    while (rows.NextRow())
    {
        GaugeProperties record;
        record.m_id = rows.GetInt(0);
        record.m_symbolName = textOrEmpty(rows, 1);
        record.m_type = GaugeType::getType(textOrEmpty(rows, 2));
        record.m_x = ToScreen(rows.GetInt(3, 0)) - virtX;
        record.m_y = ToScreen(rows.GetInt(4, 0)) - virtY;
        record.m_width = ToScreen(rows.GetInt(5, 0));
        record.m_height = ToScreen(rows.GetInt(6, 0));
        record.m_descName = textOrEmpty(rows, 7);
        record.m_themeName = textOrEmpty(rows, 8);
        record.m_groupName = name;
        record.m_hotKey = hotkey;

        // Brings back gauges that would lie outside the display. On a width of 1920 a gauge 200
        // wide at 2000 moves to 1720, and one at -250 moves to 0; one at -150 is still partly
        // visible and stays. The corrected place is what the next save stores.
        if (record.m_x > display.GetWidth())
            record.m_x = display.GetWidth() - record.m_width;
        if (record.m_x < -record.m_width)
            record.m_x = 0;
        if (record.m_y > display.GetHeight())
            record.m_y = display.GetHeight() - record.m_height;
        if (record.m_y < -record.m_height)
            record.m_y = 0;

        if (record.m_symbolName == "MULTIGAUGE")
            continue;
        if (record.m_descName.empty())
            record.m_descName = "defaultdesc";
        // A stored height of 0 means as tall as wide.
        if (record.m_height == 0)
            record.m_height = record.m_width;
        // A predefined symbol's own descriptor takes the place of the stored one, unless its name
        // is empty.
        if (predefined && predefined->isPredefinedSymbol(record.m_symbolName))
        {
            const wxString own = predefined->getDescriptorName(record.m_symbolName);
            if (!own.empty())
                record.m_descName = own;
        }

        GaugeCarrierBase* newGaugeFrame = nullptr;
        GaugeCarrierBase* newTableFrame = nullptr;
        // Copied beforehand, because AddGaugeToGroup takes the record by reference and changes it.
        const int type = record.m_type;
        const int gaugeId = record.m_id;
        const int windowId = AddGaugeToGroup(record, page, floating, &newGaugeFrame, &newTableFrame);
        if (newGaugeFrame)
        {
            newGaugeFrame->ShowCarrier(true);
            lastGaugeFrame = newGaugeFrame;
        }
        if (newTableFrame)
        {
            newTableFrame->ShowCarrier(true);
            lastTableFrame = newTableFrame;
        }
        // These three editor types take the focus over the stored choice, and the last of them in
        // row order wins. The -2 matches no gauge id, so later gauges cannot take it back. With a
        // stored id of 7 and the rows 5 and 7 as gauges and 9 as a table, the focus goes first to
        // 7 and then to 9.
        if (type == GaugeType::Table || type == GaugeType::SuperTable || type == GaugeType::SuperTable3D)
        {
            m_firstItemFocus = windowId;
            focusId = -2;
        }
        else if (focusId == -1)
        {
            m_firstItemFocus = windowId;
            focusId = -2;
        }
        // Reached with the stored id still in force, this picks the window made for that gauge in
        // the present show.
        if (gaugeId == focusId)
            m_firstItemFocus = windowId;
    }
    rows.Finalize();

    // The page is shown once it has been filled and joins the list here. Floating frames were
    // added and shown one by one in the loop.
    if (page)
    {
        page->ShowCarrier(true);
        m_groupCarriers[name]->Add(page);
    }
    m_lastShownGroup = name;
    if (m_objectSender)
        m_objectSender->SendObject(16, nullptr, name);
    CheckGroupItem(name, true);

    // OnTimer gives the focus to this carrier: the page of a docked group, otherwise the last
    // editor frame, otherwise the last gauge frame. It is null when nothing was made.
    m_lastCreatedCarrier = page ? page : (lastTableFrame ? lastTableFrame : lastGaugeFrame);
    // Taken at the end, so a group that was slow to build does not use up the 500 ms of the guard.
    m_lastShowTime = nowMs();

    wxCommandEvent shown(wxEVT_COMMAND_ENTER, m_showGroupEventId);
    shown.SetEventObject(this);
    // Posted, not called, so OnShowGroup runs once control is back in the event loop. The flag is
    // set first, as the focus counts as pending from this moment until OnTimer has run.
    m_firstFocusPending = true;
    wxPostEvent(this, shown);

    ResetAllGaugesMinMax();
    if (m_logHistory)
        m_logHistory->refreshLastPosition();
    SetActiveGroup(name);
    if (m_lastCreatedCarrier)
        m_lastCreatedCarrier->OnShowComplete();
    return 1;
}

void GaugeGroupManagerSQL::showOnStartup(ShowOnStartupFlags situation)
{
    CheckOpen(212);
    // A column name cannot be bound as a parameter, so it comes from the fixed names in this
    // switch. A situation not listed shows nothing.
    const char* column = nullptr;
    switch (situation)
    {
    case SHOW_ON_STARTUP_ALWAYS:
        column = "show_on_startup";
        break;
    case SHOW_ON_STARTUP_OFFLINE_CFG:
        column = "show_on_startup_offline_cfg";
        break;
    case SHOW_ON_STARTUP_ONLINE:
        column = "show_on_startup_online";
        break;
    default:
        return;
    }
    // One group is opened at most, even when several rows have the flag set.
    wxSQLite3ResultSet rows =
        m_db.ExecuteQuery(wxString("SELECT name FROM groups WHERE ") + column + "=1 LIMIT 1;");
    if (!rows.NextRow())
        return;
    const wxString name = textOrEmpty(rows, 0);
    // Ends the read before showGroup runs its own statements on the connection, which may include
    // writes when it hides another group.
    rows.Finalize();
    // Not a user's click: the guard against repeated clicks would refuse the group on a fast start.
    if (showGroup(name, false) == 1)
        CheckGroupItem(name, true);
}

bool GaugeGroupManagerSQL::IsGroupFloating(const wxString& group)
{
    CheckOpen(697);
    const long behav = getGaugeGroupsFloatBehav();
    if (behav == 0)
        return true;
    if (behav == 1)
        return false;
    wxSQLite3Statement statement = m_db.PrepareStatement("SELECT floated FROM groups WHERE name=? LIMIT 1;");
    statement.Bind(1, group);
    wxSQLite3ResultSet rows = statement.ExecuteQuery();
    // A name without a row counts as docked.
    return rows.NextRow() && rows.GetInt(0, 0) != 0;
}

bool GaugeGroupManagerSQL::isStickedGroup(const wxString& group)
{
    CheckOpen(627);
    wxSQLite3Statement statement = m_db.PrepareStatement("SELECT sticked FROM groups WHERE name=? LIMIT 1;");
    statement.Bind(1, group);
    wxSQLite3ResultSet rows = statement.ExecuteQuery();
    // A name without a row counts as not sticked, so showGroup is free to hide it when groups are
    // shown one at a time.
    return rows.NextRow() && rows.GetInt(0, 0) != 0;
}

void GaugeGroupManagerSQL::setStickGroup(const wxString& group, bool sticked)
{
    CheckOpen(620);
    wxSQLite3Statement statement = m_db.PrepareStatement("UPDATE groups SET sticked=? WHERE name=?;");
    statement.Bind(1, sticked ? 1 : 0);
    statement.Bind(2, group);
    statement.ExecuteUpdate();
}

void GaugeGroupManagerSQL::SetGroupFirstFocusedItem(const wxString& group, int gaugeId, int windowId)
{
    CheckOpen(257);
    wxSQLite3Statement statement =
        m_db.PrepareStatement("UPDATE groups SET settofocus_gaugeid=? WHERE name=?;");
    statement.Bind(1, gaugeId);
    statement.Bind(2, group);
    // An unknown group changes no row and leaves the present focus target as it is.
    if (statement.ExecuteUpdate() == 1)
        m_firstItemFocus = windowId;
}

// ---- storing, adding, removing -------------------------------------------------------------------------

void GaugeGroupManagerSQL::UpdateGaugeGeometry(int gaugeId, int x, int y, int width, int height)
{
    // Expects reference pixels; callers convert with ToReference first. An id that no row has
    // changes nothing and raises no error.
    wxSQLite3Statement statement =
        m_db.PrepareStatement("UPDATE gauges SET x=?, y=?, width=?, height=? WHERE id=?;");
    statement.Bind(1, x);
    statement.Bind(2, y);
    statement.Bind(3, width);
    statement.Bind(4, height);
    statement.Bind(5, gaugeId);
    statement.ExecuteUpdate();
}

bool GaugeGroupManagerSQL::saveGroup(const wxString& group)
{
    auto found = m_groupCarriers.find(group);
    if (found == m_groupCarriers.end())
        return false;
    // Checked only after the group was found, so hideGroup can be called for a closed group
    // without an open connection.
    CheckOpen(830);
    GaugeCarrierBaseArray* carriers = found->second;
    if (!carriers)
        return false;
    Logger::log(LOG_MESSAGE, "SAVE groupName=" + group);
    // If a statement throws half-way, the savepoint undoes the rows already written, so a layout
    // is stored whole or not at all.
    Savepoint transaction(m_db, "savegroup");
    for (GaugeCarrierBase* carrier : *carriers)
    {
        // A frame is a top-level window, so its position is in screen coordinates and needs no
        // corner added. Its row is found through m_carrierGaugeIds, not through the item.
        if (carrier->IsOnlyOneGauge() || carrier->IsFloating())
        {
            auto id = m_carrierGaugeIds.find(carrier);
            const int gaugeId = id == m_carrierGaugeIds.end() ? 0 : id->second;
            wxWindow* window = carrier->GetCarrierWindow();
            if (!window)
                continue;
            const wxSize size = StoredSize(*carrier);
            const wxPoint position = window->GetPosition();
            UpdateGaugeGeometry(gaugeId, ToReference(position.x), ToReference(position.y),
                                ToReference(size.x), ToReference(size.y));
            continue;
        }
        for (const auto& entry : carrier->GetIDControlHash())
        {
            wxWindow* item = entry.second;
            auto* member = dynamic_cast<GroupMember*>(item);
            // The cast of a null window is null as well, so an empty entry ends here together with
            // windows of another class.
            if (!member || !item)
            {
                Logger::log(LOG_MESSAGE, "unknown class!");
                continue;
            }
            const wxPoint position = item->GetPosition();
            const wxSize size = item->GetSize();
            // Positions on the page are relative to its shifted corner. The corner is added back
            // in screen pixels, before the division by the ratio.
            UpdateGaugeGeometry(member->m_gaugeProperties.m_id, ToReference(carrier->m_virtPosX + position.x),
                                ToReference(carrier->m_virtPosY + position.y), ToReference(size.x),
                                ToReference(size.y));
        }
    }
    transaction.commit();
    return true;
}

wxSize GaugeGroupManagerSQL::StoredSize(GaugeCarrierBase& carrier)
{
    wxWindow* window = carrier.GetCarrierWindow();
    if (!window)
        return wxSize();
    // A gauge's own frame is made around the gauge's outline (a needle's circle is 4 px inside it), and
    // the window system may give the frame another outer size; the gauge keeps the size it was opened
    // with. An editor fills its frame.
    if (carrier.IsOnlyOneGauge() && !window->GetSizer() && carrier.m_lastItem)
        return carrier.m_lastItem->GetSize();
    // A needle is round: its frame is stored square, at the size it has (a save that added to it would
    // grow the gauge at every show).
    wxSize size = window->GetSize();
    // The width decides: a frame of 210 x 230 is stored as 210 x 210.
    if (carrier.getType() == 0)
        size.y = size.x;
    return size;
}

bool GaugeGroupManagerSQL::SaveGauge(GaugeProperties& record)
{
    // Writes the numbers as they are, so the record must already hold reference pixels, unlike the
    // one given to DoAddGauge, which works in screen pixels.
    CheckOpen(713);
    wxSQLite3Statement statement = m_db.PrepareStatement(
        "INSERT INTO gauges (name, type, x, y, width, height, descriptor, theme, group_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, (SELECT id FROM groups WHERE name=? LIMIT 1));");
    statement.Bind(1, record.m_symbolName);
    statement.Bind(2, GaugeType::toString(record.m_type));
    statement.Bind(3, record.m_x);
    statement.Bind(4, record.m_y);
    statement.Bind(5, record.m_width);
    statement.Bind(6, record.m_height);
    statement.Bind(7, record.m_descName);
    statement.Bind(8, record.m_themeName);
    statement.Bind(9, record.m_groupName);
    statement.ExecuteUpdate();
    // The last row id belongs to the connection, so it is read before another insert can replace
    // it. The caller gets it back in the record.
    record.m_id = static_cast<int>(m_db.GetLastRowId().GetValue());
    return true;
}

void GaugeGroupManagerSQL::DoAddGauge(GaugeProperties record)
{
    CheckOpen(738);
    if (record.m_groupName.empty())
        return;
    const int type = record.m_type;
    const wxString typeName = GaugeType::toString(type);
    wxString symbol = record.m_symbolName;
    // The symbol "rpm" is exchanged for the default of the gauge's type.
    if (symbol == "rpm")
        symbol = GaugeType::GetDefault("symbol", type).GetString();
    // These types ignore the symbol passed in and start from the names chosen here, as they need
    // an editor or grid and not a plain value.
    if (typeName == "table")
        symbol = "veTableTbl";
    else if (typeName == "table3d")
        symbol = UserConfigGaugeFactory::Table3DView(m_mtConfigData, "veTableMap");
    else if (typeName == "SuperTable")
        symbol = "veTable";
    else if (typeName == "SuperTable3D")
        symbol = "veTable3D";
    else if (typeName == "Curve")
        symbol = "AccelEnrichCurve2";
    else if (type == GaugeType::ExpressionGrid)
        symbol = GaugeType::GetDefault("symbol", typeName).GetString();
    // A compass, route or differential gauge bound to a value the loaded description does not have would wait
    // for a value that never comes: it gets no symbol and says that it has none.
    const bool needsSymbol =
        type == GaugeType::Compass || type == GaugeType::GpsRoute || type == GaugeType::Differ;
    // Without a loaded description the symbol stays, because there is nothing to check it against.
    if (needsSymbol && m_mtConfigData && !symbol.empty() && !m_mtConfigData->getSymbol(symbol))
        symbol.clear();

    const double sideRatio = GaugeType::GetDefault("sideratio", type).GetDouble();
    wxSizeEx defaultSize(200, 200);
    defaultSize << GaugeType::GetDefault("size", type);
    wxSize size(record.m_width, record.m_height);
    // Only -1 for both sides counts as no size given. The default height is multiplied by the side
    // ratio: a default of 200 x 200 with a ratio of 0.5 gives 200 x 100.
    if (size == wxDefaultSize)
        size = wxSize(defaultSize.GetWidth(), static_cast<int>(sideRatio * defaultSize.GetHeight()));
    GaugeCarrierBase* groupCarrier = GetGroupCarrier(record.m_groupName);
    // A new gauge goes where it was asked for when that place is free, else to the free place nearest to
    // it: added again and again at one point they all landed on one another over the first gauge.
    wxPoint position(record.m_x, record.m_y);
    // A floating group has no such carrier here, so its new frame opens at the position asked for
    // without a search.
    if (groupCarrier && !groupCarrier->IsOnlyOneGauge())
    {
        std::vector<wxRect> taken;
        // Hidden items take no place. The rectangles are in page coordinates, like the wanted
        // position, and scaling waits until the row is written.
        for (auto& entry : groupCarrier->GetIDControlHash())
            if (entry.second && entry.second->IsShown())
                taken.push_back(entry.second->GetRect());
        wxWindow* window = groupCarrier->GetCarrierWindow();
        position = GaugeLayout::FreeSpot(taken, position, size, window ? window->GetClientSize() : wxSize());
    }
    const int windowId = wxNewId();
    const wxString theme = record.m_themeName.empty() ? ThemesHelper::m_defaultThemeName : record.m_themeName;
    const wxString descriptor =
        record.m_descName.empty() ? GaugeType::GetDefault("descriptor", type).GetString() : record.m_descName;
    // The row gets "table" for a "table3d", while the item made below still receives the original
    // type name. The next show therefore reads the type back as a table.
    const wxString storedType = typeName == "table3d" ? wxString("table") : typeName;
    Logger::log(LOG_MESSAGE, wxString::Format("m_displayRefRatio=%0.2f", m_displayRefRatio));

    // The corner of the page turns its coordinates into unshifted screen pixels, as in saveGroup.
    // Without a page there is no shift and both are 0.
    const int ox = groupCarrier ? groupCarrier->m_virtPosX : 0;
    const int oy = groupCarrier ? groupCarrier->m_virtPosY : 0;
    Logger::log(LOG_MESSAGE, wxString::Format("addgauge ori y=%i", oy + position.y));

    // The row and its item come together: a row whose item could not be made would lie in the group
    // unseen, and come back as nothing at every show.
    Savepoint transaction(m_db, "addgauge");
    wxSQLite3Statement statement = m_db.PrepareStatement(
        "INSERT INTO gauges (name, type, x, y, width, height, descriptor, theme, group_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, (SELECT id FROM groups WHERE name=? LIMIT 1));");
    const int storedY = ToReference(oy + position.y);
    statement.Bind(1, symbol);
    statement.Bind(2, storedType);
    statement.Bind(3, ToReference(ox + position.x));
    statement.Bind(4, storedY);
    statement.Bind(5, ToReference(size.GetWidth()));
    statement.Bind(6, ToReference(size.GetHeight()));
    statement.Bind(7, descriptor);
    statement.Bind(8, theme);
    statement.Bind(9, record.m_groupName);
    statement.ExecuteUpdate();
    // Read directly after the insert: the item made below needs the id of its row.
    const int newId = static_cast<int>(m_db.GetLastRowId().GetValue());
    Logger::log(LOG_MESSAGE, wxString::Format("addgauge %i modded y=%i", newId, storedY));

    QuorControlBase* item = nullptr;
    GaugeCarrierBase* carrier = addGauge(windowId, record.m_groupName, typeName, symbol, position, size,
                                         theme, descriptor, newId, &item);
    if (!item)
    {
        transaction.rollback();
        Logger::log(LOG_MESSAGE,
                    "addgauge: no item could be made for the type " + typeName + "; row removed");
        // A frame made for this gauge alone would stay behind empty, so it is forgotten and
        // closed. A page keeps its other gauges and stays.
        if (carrier && carrier->IsOnlyOneGauge())
        {
            ForgetCarrier(carrier);
            carrier->CloseCarrier();
        }
        return;
    }
    transaction.commit();
    if (carrier)
    {
        // addGauge does not register the id of a new frame. Without this entry saveGroup could not
        // find the row, and moving the frame would not be remembered.
        if (carrier->IsOnlyOneGauge())
            m_carrierGaugeIds[carrier] = newId;
        carrier->ShowCarrier(true);
    }
}

void GaugeGroupManagerSQL::DoAddGauge(const wxString& groupName, wxString typeName, const wxPoint& position)
{
    // Gives only group, type and position; the overload that takes a record settles symbol, size,
    // theme and descriptor.
    GaugeProperties record;
    record.m_groupName = groupName;
    record.m_type = GaugeType::getType(typeName);
    record.m_x = position.x;
    record.m_y = position.y;
    DoAddGauge(record);
}

void GaugeGroupManagerSQL::DoRemoveGauge(GaugeProperties& record)
{
    CheckOpen(656);
    // The row goes first and what is on the screen follows. When the group is closed or consists
    // of one-gauge frames, GetGroupCarrier gives null and the row is all that is removed; such a
    // frame goes through the overload that takes the frame.
    wxSQLite3Statement statement = m_db.PrepareStatement("DELETE FROM gauges WHERE id=?;");
    statement.Bind(1, record.m_id);
    statement.ExecuteUpdate();
    Logger::log(LOG_MESSAGE, "GaugeGroupManagerSql::DoRemoveGauge GaugeProperties");
    GaugeCarrierBase* carrier = GetGroupCarrier(record.m_groupName);
    if (!carrier)
        return;
    if (carrier->IsFloating())
    {
        // Forgotten before it is closed, since the carrier may no longer exist after CloseCarrier.
        ForgetCarrier(carrier);
        carrier->unregisterViewer();
        carrier->CloseCarrier();
        return;
    }
    carrier->CloseGauge(record.m_winId, true);
}

void GaugeGroupManagerSQL::DoRemoveGauge(GroupMemberObject* member)
{
    if (!member)
        return;
    // Fills just the three fields that the removal reads: the row id, the group that leads to the
    // carrier, and the window id of the item on a page.
    GaugeProperties record;
    record.m_groupName = member->m_groupName;
    record.m_id = member->m_gaugeId;
    record.m_winId = member->m_windowId;
    DoRemoveGauge(record);
}

void GaugeGroupManagerSQL::DoRemoveGauge(GaugeCarrierBase* frame)
{
    CheckOpen(643);
    if (!frame)
        return;
    auto found = m_carrierGaugeIds.find(frame);
    // The id must be looked up before ForgetCarrier, which erases this entry.
    const int gaugeId = found == m_carrierGaugeIds.end() ? 0 : found->second;
    wxSQLite3Statement statement = m_db.PrepareStatement("DELETE FROM gauges WHERE id=?;");
    statement.Bind(1, gaugeId);
    statement.ExecuteUpdate();
    Logger::log(LOG_MESSAGE, "GaugeGroupManagerSql::DoRemoveGauge GaugeCarrierFrame");
    // The frame goes: no list of the manager may keep pointing at it.
    ForgetCarrier(frame);
    // Close raises the window's close event, and its handlers find the carrier already gone from
    // the manager's lists.
    if (wxWindow* window = frame->GetCarrierWindow())
        window->Close();
}

void GaugeGroupManagerSQL::SaveTheme(int gaugeId, const wxString& theme)
{
    CheckOpen(589);
    wxSQLite3Statement query = m_db.PrepareStatement("SELECT groups.theme FROM gauges INNER JOIN groups ON "
                                                     "groups.id = gauges.group_id WHERE gauges.id=?;");
    query.Bind(1, gaugeId);
    wxSQLite3ResultSet rows = query.ExecuteQuery();
    const wxString groupTheme = rows.NextRow() ? textOrEmpty(rows, 0) : wxString();
    rows.Finalize();
    wxSQLite3Statement statement = m_db.PrepareStatement("UPDATE gauges SET theme=? WHERE id=?;");
    // A theme equal to the group's is stored as an empty text, so only a differing choice is kept
    // by name. In a group with the theme "dark", "dark" is stored as empty and "light" as "light".
    statement.Bind(1, theme == groupTheme ? wxString() : theme);
    statement.Bind(2, gaugeId);
    statement.ExecuteUpdate();
}

void GaugeGroupManagerSQL::SaveDesc(int gaugeId, const wxString& descriptor)
{
    // Changes the stored row and not the item on the screen; the same holds for SaveSymbolname and
    // SaveMultiSymbolname.
    CheckOpen(611);
    wxSQLite3Statement statement = m_db.PrepareStatement("UPDATE gauges SET descriptor=? WHERE id=?;");
    statement.Bind(1, descriptor);
    statement.Bind(2, gaugeId);
    statement.ExecuteUpdate();
}

void GaugeGroupManagerSQL::SaveSymbolname(int gaugeId, const wxString& symbol)
{
    CheckOpen(604);
    wxSQLite3Statement statement = m_db.PrepareStatement("UPDATE gauges SET name=? WHERE id=?;");
    statement.Bind(1, symbol);
    statement.Bind(2, gaugeId);
    statement.ExecuteUpdate();
}

// The id is that of a row in multigauge, not the id of the gauge the row belongs to.
void GaugeGroupManagerSQL::SaveMultiSymbolname(int rowId, const wxString& symbol)
{
    CheckOpen(636);
    wxSQLite3Statement statement = m_db.PrepareStatement("UPDATE multigauge SET name=? WHERE id=?;");
    statement.Bind(1, symbol);
    statement.Bind(2, rowId);
    statement.ExecuteUpdate();
}

bool GaugeGroupManagerSQL::SaveSymbol(int gaugeId, const wxString& symbol)
{
    // The result is always true; a failing statement raises an exception instead.
    SaveSymbolname(gaugeId, symbol);
    return true;
}

// ---- queries, backgrounds, hotkeys, the group menu -----------------------------------------------------

GaugeGroupDesc GaugeGroupManagerSQL::GetGroupInfo(int groupId)
{
    return GetGroupInfo("id", wxVariant(long(groupId)));
}

// The description holds every column of the groups table whether or not a row matched: found
// values in one case, null variants in the other. Callers can therefore read a key without testing
// for it, but must allow for null.
GaugeGroupDesc GaugeGroupManagerSQL::GetGroupInfo(const wxString& column, const wxVariant& value)
{
    CheckOpen(1003);
    GaugeGroupDesc desc;
    const wxArrayString columns = wxSqliteHelper::GetColumnNames(m_db, "", "groups");
    // A column name cannot be bound, so it is used only when the table has it, and is quoted then.
    // An unknown column gives the same result as no match.
    if (columns.Index(column, true) != wxNOT_FOUND)
    {
        wxSQLite3Statement statement = m_db.PrepareStatement(
            "SELECT * FROM groups WHERE " + wxSqliteHelper::QuoteIdentifier(column) + "=? LIMIT 1;");
        // The value is bound as text even for a number. SQLite converts it for a numeric column,
        // so "5" matches the id 5.
        statement.Bind(1, value.MakeString());
        wxSQLite3ResultSet rows = statement.ExecuteQuery();
        if (rows.NextRow())
        {
            wxSqliteHelper::SQLLineToVariantHash(rows, desc.m_properties);
            return desc;
        }
    }
    for (const wxString& name : columns)
        desc.m_properties[name] = wxVariant();
    return desc;
}

// Collects the joined gauge and group rows that match, sorted into lists by group name. They are
// added to what result already holds, so a caller that wants only these must pass an empty map.
bool GaugeGroupManagerSQL::GetGroupDataByField(wxVariantHashArrayHash& result, const wxString& column,
                                               const wxVariant& value)
{
    CheckOpen(921);
    // A column name cannot be bound: it is taken only when the schema has it.
    const wxString table = column.Contains(".") ? column.BeforeFirst('.') : wxString();
    // Splits at the first dot: "groups.name" gives the table "groups" and the column "name", while
    // "hotkey" gives no table and is looked for in both.
    const wxString bare = column.Contains(".") ? column.AfterFirst('.') : column;
    bool known = false;
    for (const char* candidate : {"gauges", "groups"})
        if ((table.empty() || table == candidate) &&
            wxSqliteHelper::GetColumnNames(m_db, "", candidate).Index(bare, true) != wxNOT_FOUND)
            known = true;
    if (!known)
    {
        Logger::log(LOG_MESSAGE, "wrong query: no such column: " + column);
        return false;
    }
    // Columns that both tables have, such as id and name, need the prefix. Without it SQLite calls
    // them ambiguous, and the catch below turns that into false.
    const wxString where = table.empty() ? wxSqliteHelper::QuoteIdentifier(bare)
                                         : table + "." + wxSqliteHelper::QuoteIdentifier(bare);
    try
    {
        wxSQLite3Statement statement = m_db.PrepareStatement(
            "SELECT gauges.*, groups.*, groups.name AS groups_name, groups.id AS groups_id FROM gauges "
            "INNER JOIN groups ON gauges.group_id = groups.id WHERE " +
            where + "=?;");
        statement.Bind(1, value.MakeString());
        wxSQLite3ResultSet rows = statement.ExecuteQuery();
        // Gathered in a map of its own, so an exception part-way through the rows leaves result as
        // the caller passed it.
        wxVariantHashArrayHash found;
        while (rows.NextRow())
        {
            wxVariantHash bag;
            for (int c = 0; c < rows.GetColumnCount(); ++c)
            {
                const wxString name = rows.GetColumnName(c);
                switch (rows.GetColumnType(c))
                {
                case WXSQLITE_INTEGER:
                    bag[name] = wxVariant(long(rows.GetInt64(c).GetValue()));
                    break;
                case WXSQLITE_FLOAT:
                    bag[name] = wxVariant(rows.GetDouble(c));
                    break;
                case WXSQLITE_TEXT:
                    bag[name] = wxVariant(wxSqliteHelper::Text(rows, c));
                    break;
                // NULL and binary columns get no key, so a reader of the bag must allow for a
                // missing one.
                default:
                    break;
                }
            }
            // The alias gives the group's name a key that neither table has, so the grouping
            // cannot pick up the name of the gauge.
            const auto key = bag.find("groups_name");
            const wxString group = key == bag.end() ? wxString() : key->second.GetString();
            found[group].Add(bag);
        }
        for (auto& entry : found)
            for (size_t i = 0; i < entry.second.GetCount(); ++i)
                result[entry.first].Add(entry.second[i]);
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::log(LOG_MESSAGE, "wrong query:" + e.GetMessage());
        return false;
    }
    return true;
}

BackgroundImageSettings GaugeGroupManagerSQL::GetBackgroundSettings(int groupId)
{
    CheckOpen(1018);
    // A row with the group id -1 applies to groups without one of their own. The descending order
    // puts a group's own row before it, and only the first row is read.
    wxSQLite3Statement statement = m_db.PrepareStatement(
        "SELECT * FROM backgrounds WHERE group_id=? OR group_id=-1 ORDER BY group_id DESC;");
    statement.Bind(1, groupId);
    wxSQLite3ResultSet rows = statement.ExecuteQuery();
    if (!rows.NextRow())
        return BackgroundImageSettings();
    wxVariantHash bag;
    wxSqliteHelper::SQLLineToVariantHash(rows, bag);
    return BackgroundImageSettings(bag);
}

bool GaugeGroupManagerSQL::SaveBackgroundSettings(const BackgroundImageSettings& settings, int groupId)
{
    CheckOpen(1037);
    // Counting first decides between update and insert, so repeated saves keep one row for the
    // group. Saving with the group id -1 sets the row that GetBackgroundSettings falls back to.
    wxSQLite3Statement count = m_db.PrepareStatement("SELECT COUNT(*) FROM backgrounds WHERE group_id=?;");
    count.Bind(1, groupId);
    wxSQLite3ResultSet counted = count.ExecuteQuery();
    const int rows = counted.NextRow() ? counted.GetInt(0) : 0;
    counted.Finalize();
    // A colour that is not valid is stored as an empty text. A valid one is stored by name if it
    // has one, otherwise in the rgb(...) form.
    const wxString color =
        settings.m_color.IsOk() ? settings.m_color.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX) : wxString();
    wxSQLite3Statement statement;
    if (rows != 0)
    {
        statement = m_db.PrepareStatement(
            "UPDATE backgrounds SET filename=?, position=?, align=?, enabled=?, color=? WHERE group_id=?;");
        statement.Bind(1, settings.m_fileName);
        statement.Bind(2, int(settings.m_posType));
        statement.Bind(3, int(settings.m_align));
        statement.Bind(4, settings.m_enabled ? 1 : 0);
        statement.Bind(5, color);
        statement.Bind(6, groupId);
    }
    else
    {
        statement = m_db.PrepareStatement(
            "INSERT INTO backgrounds (filename, position, align, group_id, color) VALUES (?, ?, ?, ?, ?);");
        statement.Bind(1, settings.m_fileName);
        statement.Bind(2, int(settings.m_posType));
        statement.Bind(3, int(settings.m_align));
        statement.Bind(4, groupId);
        statement.Bind(5, color);
    }
    return statement.ExecuteUpdate() > 0;
}

wxString GaugeGroupManagerSQL::GetHotKeyStringByGroupname(const wxString& group)
{
    CheckOpen(84);
    wxSQLite3Statement statement = m_db.PrepareStatement("SELECT hotkey FROM groups WHERE name=? LIMIT 1;");
    statement.Bind(1, group);
    wxSQLite3ResultSet rows = statement.ExecuteQuery();
    // An unknown group and a group without a hotkey both give an empty text.
    return rows.NextRow() ? textOrEmpty(rows, 0) : wxString();
}

void GaugeGroupManagerSQL::reloadHotkeys()
{
    CheckOpen(96);
    // Rebuilds the map that showGroupByHotkey searches. The labels in the group menu are made by
    // load and are not touched here.
    m_hotkeyGroups.clear();
    wxSQLite3ResultSet rows = m_db.ExecuteQuery("SELECT name, hotkey FROM groups;");
    while (rows.NextRow())
        m_hotkeyGroups[textOrEmpty(rows, 1)] = textOrEmpty(rows, 0);
}

void GaugeGroupManagerSQL::clearGroupMenu()
{
    // Disconnect needs the same id, event type and handler that load connected. Left in place, the
    // old ids would still lead to OnGroup after a reload.
    for (int id : m_menuIds)
        Disconnect(id, wxEVT_MENU, wxCommandEventHandler(GaugeGroupManager::OnGroup));
    m_menuIds.Clear();
    if (!m_groupMenu)
        return;
    // Destroy removes the item and deletes it. The remaining items move up, so position 0 is the
    // right one until the menu is empty.
    while (m_groupMenu->GetMenuItemCount() > 0)
        m_groupMenu->Destroy(m_groupMenu->FindItemByPosition(0));
}
