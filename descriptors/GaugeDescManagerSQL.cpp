/*
 * Serves gauge descriptors and symbol descriptions from one SQLite database and the own settings
 * of placed gauges from a second one. The settings database is opened by the constructor; the
 * descriptor database comes with LoadDescriptors, which reads its rows into m_gaugeDescs and
 * m_symbolDescs and keeps the connection in m_descDb for later saves and single-field queries.
 * Init has to run before the loading by device number, because it creates the flag, graph and
 * multi-symbol managers which that call fills and otherwise skips. Most queries catch their SQLite
 * exceptions, log them and answer with a plain result; many also leave the error in
 * m_lastErrorCode and m_lastErrorMsg.
 */
#include "descriptors/GaugeDescManagerSQL.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/QuorMessage.h"
#include "common/ui/ModalQueue.h"
#include "config/DeviceConfigHelper.h"
#include "config/UserLog.h"
#include "config/wxSqliteHelper.h"
#include "data/symbols/Symbol.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeType.h"

#include <wx/colour.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sstream.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <cstdlib>

namespace {

// The operation codes ManageColoredArea takes; with an open database any other code gets -2.
constexpr short AddOp = 5118;
constexpr short DeleteOp = 5038;
// Marks a stored text as a colour. DecodeSetting looks for it, while EncodeSetting spells the same
// text out again inside its format string, so the two must be changed together or saved colours
// read back as plain text.
const wxString ColorPrefix = "@wxColor@";

/// A column name as SQL, each dotted part quoted ("symbols.title" stays table-qualified).
wxString QuoteField(const wxString& field)
{
    // The escape character 0 switches off wxSplit's backslash handling, so a dot is the only thing
    // that separates. Each part is quoted by itself because quoting the whole would name one
    // column with a dot in its name.
    wxArrayString parts = wxSplit(field, '.', 0);
    wxString out;
    for (size_t i = 0; i < parts.GetCount(); ++i)
        out += (i ? "." : "") + wxSqliteHelper::QuoteIdentifier(parts[i]);
    return out;
}

/// Binds a descriptor property by its kind so that numbers keep their full precision.
void BindValue(wxSQLite3Statement& stmt, int index, const wxVariant& value)
{
    // A long is widened to 64 bits and a double is bound as it is; every other kind goes in as its
    // text form. Null values would lose their nullness that way, so the callers leave them out
    // beforehand.
    const wxString type = value.GetType();
    if (type == "double")
        stmt.Bind(index, value.GetDouble());
    else if (type == "long")
        stmt.Bind(index, static_cast<wxLongLong>(value.GetLong()));
    else
        stmt.Bind(index, value.MakeString());
}

// The kind comes from the value in the current row, since SQLite lets the rows of one column
// differ in type. NULL and blobs give a null variant, which LoadDescriptors drops from the bag and
// FirstValue hands on to its caller.
wxVariant ColumnValue(wxSQLite3ResultSet& rows, int column)
{
    switch (rows.GetColumnType(column))
    {
    case WXSQLITE_INTEGER:
        return wxVariant(static_cast<long>(rows.GetInt64(column).GetValue()));
    case WXSQLITE_FLOAT:
        return wxVariant(rows.GetDouble(column));
    case WXSQLITE_TEXT:
        return wxVariant(wxSqliteHelper::Text(rows, column));
    default:
        return wxVariant();
    }
}

// Reads the digits at the start and ignores the rest: "12px" gives 12, "2.5" gives 2, and a text
// without leading digits gives 0 instead of an error.
long LeadingLong(const wxString& text)
{
    return std::strtol(text.utf8_str(), nullptr, 10);
}

// Appends the ranges of one descriptor in the order of their lower bounds, with 0 standing in for
// a NULL number. It catches nothing: an SQLite exception goes up to LoadDescriptors, which logs
// it.
void ReadRanges(wxSQLite3Database& db, long descId, ColoredAreaRefArray& areas)
{
    wxSQLite3Statement stmt =
        db.PrepareStatement("select * from colored_areas where desc_id=? order by min asc;");
    stmt.Bind(1, static_cast<wxLongLong>(descId));
    wxSQLite3ResultSet rows = stmt.ExecuteQuery();
    while (rows.NextRow())
        areas.Add(ColoredArea(rows.GetInt("id", 0), rows.GetDouble("min", 0.0), rows.GetDouble("max", 0.0),
                              wxSqliteHelper::Text(rows, "colorname", wxString())));
}

} // namespace

// Shared by all managers and replaceable, so the text can be shown in another way. It may also be
// set to an empty function: AddGaugeDescriptor tests it before the call and then only writes to
// the user log.
std::function<void(const wxString&)> GaugeDescManagerSQL::s_showMessage = [](const wxString& text) {
    wxMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxCENTRE, ModalQueue::OwnerFor(nullptr));
};

// The config object is only pointed to and is not deleted here, so it has to outlive the manager.
// It may be null; then CheckSymbolName refuses every symbol and DescriptionNumberFormat answers
// "%.0f".
GaugeDescManagerSQL::GaugeDescManagerSQL(MTConfigData* config) : m_mtConfigData(config)
{
    m_settingsFileName = DirHelper::GetPath(DH_CONFIG, true) + "GaugesSettings.db";
    try
    {
        wxSqliteHelper::OpenConnection(m_settingsDb, m_settingsFileName);
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
        // Passing the exception on makes the construction fail, so the destructor does not run and
        // the creator has to be ready for a wxSQLite3Exception.
        throw;
    }
}

// The manager owns everything in its two descriptor lists, including what AddGaugeDescriptor took
// over, and the two multi-symbol managers held by plain pointers. Pointers to any of these are
// invalid afterwards.
GaugeDescManagerSQL::~GaugeDescManagerSQL()
{
    if (m_settingsDb.IsOpen())
        m_settingsDb.Close();
    if (m_descDb && m_descDb->IsOpen())
        m_descDb->Close();
    ClearDescriptors(m_gaugeDescs, m_symbolDescs);
    delete m_diffGaugeDescMgr;
    delete m_colsGaugeDescMgr;
}

// The containers hold plain pointers, so the objects are deleted before the containers are
// emptied. Call it only with containers that own their entries.
void GaugeDescManagerSQL::ClearDescriptors(QUORGaugeDescArray& descs, String2SymbolGaugeDescHash& symbols)
{
    for (size_t i = 0; i < descs.GetCount(); ++i)
        delete descs[i];
    descs.Clear();
    for (auto& entry : symbols)
        delete entry.second;
    symbols.clear();
}

void GaugeDescManagerSQL::SetLastError(const wxSQLite3Exception& error)
{
    // SQLite's extended codes keep the basic code in the low byte, and only that is stored: 2067,
    // a violated unique constraint, becomes 19, the general constraint error.
    m_lastErrorCode = error.GetErrorCode() & 0xff;
    m_lastErrorMsg = error.GetMessage();
}

// ---- hub: themes, layout, stores, symbol index ----

void GaugeDescManagerSQL::Init()
{
    // A theme file that cannot be parsed is only reported to the user; the rest of the setup goes
    // on.
    if (!ThemesHelper::parseWidgetThemeFile())
        UserLog::vLog(QuorMessageHashHelper::GetQuorMsg("theme_file_error", nullptr), 5, 0);
    LoadGDDs(DirHelper::GetPath(DH_CONFIG, true) + "GDDesc.xml");
    // A repeated Init replaces these two managers, so pointers to the former ones become invalid,
    // and the new ones need another LoadDescriptors by device. The flag and graph managers below
    // are created once and then kept.
    delete m_diffGaugeDescMgr;
    m_diffGaugeDescMgr = CreateDiffGaugeDescMgr();
    delete m_colsGaugeDescMgr;
    m_colsGaugeDescMgr = CreateColsGaugeDescMgr();
    if (!m_ownFlagDescs)
    {
        // The unique pointer owns the object; m_flagDescs is just a second pointer to it and must
        // not be deleted. The graph descriptors below work the same way.
        m_ownFlagDescs = std::make_unique<QuorFlagDescManager>();
        m_flagDescs = m_ownFlagDescs.get();
    }
    if (!m_ownMultiGraphDescs)
    {
        m_ownMultiGraphDescs = std::make_unique<MultiGraphDescManager>();
        m_multiGraphDescs = m_ownMultiGraphDescs.get();
    }
}

WidgetThemeTableArray* GaugeDescManagerSQL::GetWidgetThemes()
{
    // This is the address of a static table that Init has parsed. It is shared by every caller and
    // must not be deleted, and a change through the pointer is seen everywhere.
    return &ThemesHelper::m_widgetThemes;
}

void GaugeDescManagerSQL::LoadDescriptors(int device)
{
    // A device's settings may name none of the optional stores (a fresh installation's dashboard draws
    // its gauges from the description alone): an unnamed store is left as it is, without a message.
    const auto named = [](const wxString& path) { return !wxFileName(path).GetFullName().empty(); };
    // The result of loading the descriptor file is not used here: a refused file does not keep the
    // stores below from loading, and its reason stands in the logs.
    const wxString descriptors = DatabaseHelper::getDescriptorFile(device);
    if (named(descriptors))
        LoadDescriptors(descriptors);
    // The graph profiles: a broken database keeps the profiles drawn so far and the other stores still
    // load; the theme database is always the one of the config folder.
    const wxString graphs = DatabaseHelper::getMultiGraphDescriptorFile(device);
    if (m_ownMultiGraphDescs && named(graphs))
    {
        // The default file has to be copied before InitMgr opens the named one, so that a first
        // start finds the default profiles.
        CheckConfigFile(graphs, DatabaseHelper::getMultiGraphDefaultDescriptorFile(device));
        try
        {
            m_ownMultiGraphDescs->InitMgr(graphs, wxString());
        }
        catch (const wxSQLite3Exception& e)
        {
            Logger::log(LOG_ERROR,
                        "GaugeDescManagerSQL: the log graph profiles cannot be loaded: " + e.GetMessage());
        }
    }
    // A refused flag file keeps the flags shown so far; the store logs why.
    const wxString flags = DatabaseHelper::getFlagDescriptorFile(device);
    if (m_ownFlagDescs && named(flags))
        m_ownFlagDescs->LoadDescriptorFromFile(flags);
    const wxString path = DeviceConfigHelper::getDevicePath(device);
    // Each entry joins a manager with the file it reads and with a path below the device's own
    // path, which LoadFromFile gets as its second argument. A manager that is still null because
    // Init has not run is skipped below.
    const std::pair<MultiSymbolGaugeDescMgr*, std::pair<wxString, wxString>> stores[] = {
        {m_diffGaugeDescMgr, {DatabaseHelper::getDiffGaugeFile(device), path + "/diffGaugeFile"}},
        {m_colsGaugeDescMgr, {DatabaseHelper::getColsGaugeFile(device), path + "/colsGaugeFile"}}};
    for (const auto& store : stores)
    {
        if (store.first == nullptr || !named(store.second.first))
            continue;
        // Each store reports its own failure; the next one is still loaded.
        try
        {
            store.first->LoadFromFile(store.second.first, store.second.second);
        }
        catch (wxSQLite3Exception& e)
        {
            LOG_HERE("SQlite3Exception catched " + e.GetMessage());
        }
    }
}

// Puts a copy of the default in place of a missing file. An existing file keeps its content,
// nothing happens when the default is missing as well, and a failed copy is not reported to the
// caller.
void GaugeDescManagerSQL::CheckConfigFile(const wxString& fileName, const wxString& defaultFileName)
{
    if (!wxFileExists(fileName) && wxFileExists(defaultFileName))
        wxCopyFile(defaultFileName, fileName, true);
}

bool GaugeDescManagerSQL::CheckSymbolName(const wxString& symbol)
{
    // Without a config object every symbol counts as unknown, so the symbol and group lists that
    // filter through this method come out empty.
    return m_mtConfigData != nullptr && m_mtConfigData->getSymbol(symbol) != nullptr;
}

wxString GaugeDescManagerSQL::GetGaugeSymbolType(const wxString& symbol)
{
    // The lookup uses find because indexing would add a null entry for an unknown symbol, and the
    // loops over m_symbolDescs use each entry without a test. The configured symbols are not
    // consulted here, unlike in the list methods.
    auto it = m_symbolDescs.find(symbol);
    return it == m_symbolDescs.end() ? wxString() : it->second->m_typeName;
}

wxString GaugeDescManagerSQL::GetGaugeSymbolTitle(const wxString& symbol)
{
    auto it = m_symbolDescs.find(symbol);
    return it == m_symbolDescs.end() ? wxString() : it->second->m_title;
}

// Offers only symbols that the current configuration knows as well. The output is not cleared
// first, and the sort at the end covers entries the caller had already put in.
void GaugeDescManagerSQL::GetSymbolDescs(SymbolGaugeDescArray& out)
{
    for (auto& entry : m_symbolDescs)
        if (CheckSymbolName(entry.first))
            out.Add(*entry.second);
    out.Sort(
        [](SymbolGaugeDesc** a, SymbolGaugeDesc** b) { return SymbolGaugeDesc::compare_function(*a, *b); });
}

void GaugeDescManagerSQL::GetSymbolDescs(const wxString& group, SymbolGaugeDescArray& out)
{
    // The group title has to match exactly, including upper and lower case.
    for (auto& entry : m_symbolDescs)
        if (entry.second->m_group == group && CheckSymbolName(entry.first))
            out.Add(*entry.second);
    out.Sort(
        [](SymbolGaugeDesc** a, SymbolGaugeDesc** b) { return SymbolGaugeDesc::compare_function(*a, *b); });
}

void GaugeDescManagerSQL::GetGrouppedSymbolDescs(SymbolGaugeDescArrayHash& out)
{
    for (auto& entry : m_symbolDescs)
        if (CheckSymbolName(entry.first))
            out[entry.second->m_group].Add(*entry.second);
}

// Many symbols share a group, and a sorted array does not drop duplicates by itself, so each title
// is looked up before it is added. Only groups with at least one configured symbol are listed;
// GetSymbolGroupList reads all titles from the database instead.
void GaugeDescManagerSQL::GetSymbolGroupListM(wxSortedArrayString& out)
{
    for (auto& entry : m_symbolDescs)
        if (CheckSymbolName(entry.first) && out.Index(entry.second->m_group, true) == wxNOT_FOUND)
            out.Add(entry.second->m_group);
}

void GaugeDescManagerSQL::GetGaugeTypesFromStr(const wxString& text, IntArray& types,
                                               const wxString& separators)
{
    if (text.empty())
        return;
    // Empty tokens between separators are returned too: "a;;b" gives "a", an empty token and "b".
    // Names that GaugeType answers with -1 are left out; the remaining types are appended in text
    // order, and a repeated name is added again.
    wxStringTokenizer tokens(text, separators, wxTOKEN_RET_EMPTY);
    while (tokens.HasMoreTokens())
    {
        const wxString token = tokens.GetNextToken();
        const int type = GaugeType::fromString(token);
        Logger::logf(0, "GetGaugeTypesFromStr %s id=%i", token, type);
        if (type != -1)
            types.Add(type);
    }
}

void GaugeDescManagerSQL::LoadGDDs(const wxString& fileName)
{
    wxXmlDocument doc;
    if (!wxFileExists(fileName))
        return;
    {
        // Silences the wxWidgets messages about malformed XML until the end of this block, which
        // is why the loading has a block of its own. A file that does not parse leaves m_gdds as
        // it was.
        wxLogNull quiet;
        if (!doc.Load(fileName, "UTF-8"))
            return;
    }
    LoadGDDs(doc);
}

void GaugeDescManagerSQL::LoadGDDsFromString(const wxString& xml)
{
    wxStringInputStream in(xml);
    wxXmlDocument doc;
    {
        wxLogNull quiet;
        if (!doc.Load(in, "UTF-8"))
            return;
    }
    LoadGDDs(doc);
}

// Expects a GDDs root holding Page elements, which hold DescriptorItem elements. Other elements
// are passed over, and so are the text and comment nodes that XML puts between them as siblings.
void GaugeDescManagerSQL::LoadGDDs(const wxXmlDocument& doc)
{
    if (doc.GetRoot() == nullptr || doc.GetRoot()->GetName() != "GDDs")
        return;
    for (wxXmlNode* page = doc.GetRoot()->GetChildren(); page; page = page->GetNext())
    {
        if (page->GetType() != wxXML_ELEMENT_NODE || page->GetName() != "Page")
            continue;
        const wxString pageName = page->GetAttribute("name", wxString());
        IntArray pageTypes;
        wxString valid;
        // These are the gauge types the items of the page inherit. Without the attribute the list
        // stays empty.
        if (page->GetAttribute("valid", &valid))
            GetGaugeTypesFromStr(valid, pageTypes, ";");
        for (wxXmlNode* item = page->GetChildren(); item; item = item->GetNext())
        {
            if (item->GetType() != wxXML_ELEMENT_NODE || item->GetName() != "DescriptorItem")
                continue;
            GDDesc row;
            row.m_name = item->GetAttribute("name", wxString());
            row.m_title = item->GetAttribute("title", wxString());
            row.m_type = item->GetAttribute("type", "slider");
            row.m_page = pageName;
            wxString itemValid;
            // An item's own list replaces that of the page and is not merged with it. On a page
            // valid for "a;b", an item with valid="a" gets only a, and an item without the
            // attribute gets both. An attribute that is present but empty gives an empty list, not
            // the inherited one.
            if (item->GetAttribute("valid", &itemValid))
                GetGaugeTypesFromStr(itemValid, row.m_validTypes, ";");
            else
                row.m_validTypes = pageTypes;
            // The limits and the factor are whole numbers. Missing attributes give the limits 0
            // and 0 and the factor 1, while an attribute that is there but has no leading digits
            // gives 0, for the factor as well.
            row.m_min = static_cast<int>(LeadingLong(item->GetAttribute("min", "0")));
            row.m_max = static_cast<int>(LeadingLong(item->GetAttribute("max", "0")));
            row.m_factor = static_cast<int>(LeadingLong(item->GetAttribute("factor", "1")));
            // Rows are appended, so a further document adds to those already read.
            m_gdds.push_back(row);
        }
    }
}

// ---- descriptor database ----

bool GaugeDescManagerSQL::LoadDescriptors(const wxString& file)
{
    // The new descriptors and the connection are built beside the present ones and take their
    // place only at the end. A refused extension or a failed opening therefore returns false with
    // the old state untouched. A query failing after that is logged, the rows read so far are
    // taken over and the result is true.
    FunctionMeter meter("GaugeDescManagerSQL::LoadDescriptors", false);
    wxFileName fn(file);
    Logger::logf(0, "GaugeDescManagerSQL::LoadDescriptors fn.GetExt()=%s db name: %s", fn.GetExt(), file);
    // The comparison is case-sensitive, so "gauges.db" is taken and "gauges.DB" is refused.
    if (fn.GetName().empty() || (fn.GetExt() != "db" && fn.GetExt() != "s3db"))
    {
        // Live gauges point at the loaded descriptors, so a refused file leaves them in place.
        StringHash values;
        values["filename"] = file;
        values["type"] = "gauge descriptor";
        UserLog::vLog(QuorMessageHashHelper::GetQuorMsg("db_file_bad_ext", &values), 5, 0);
        return false;
    }
    // A local connection keeps m_descDb usable until the new file has proved to open.
    auto db = std::make_unique<wxSQLite3Database>();
    try
    {
        wxSqliteHelper::OpenConnection(*db, file);
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
        SetLastError(e);
        return false;
    }
    if (!db->IsOpen())
        return false;
    // Every descriptor's ranges are looked up by its id; files made before the index gain it here.
    wxSqliteHelper::EnsureIndex(*db, "colored_areas", "desc_id");

    QUORGaugeDescArray descs;
    String2SymbolGaugeDescHash symbols;
    try
    {
        wxSQLite3ResultSet rows = db->ExecuteQuery("select * from descriptors order by name asc;");
        while (rows.NextRow())
        {
            auto* desc = new QUORGaugeDesc;
            // Every column of the row becomes a property under its column name. NULL columns are
            // left out, so a row with id 7 and no title gives a bag with "id" but without a
            // "title" key.
            for (int i = 0; i < rows.GetColumnCount(); ++i)
            {
                wxVariant value = ColumnValue(rows, i);
                if (!value.IsNull())
                    (*desc)[rows.GetColumnName(i)] = value;
            }
            descs.Add(desc);
            // This runs a second query while the descriptor rows are still being stepped through,
            // which SQLite allows on one connection.
            ReadRanges(*db, rows.GetInt64("id", 0).ToLong(), desc->m_coloredAreas);
        }
        // The inner join leaves out a symbol whose group_id matches no group. The columns are read
        // by position below, so their order here must stay name, type, title, group.
        wxSQLite3ResultSet index =
            db->ExecuteQuery("select name, type, symbols.title, symbolgroups.title as groupname from symbols "
                             "inner join symbolgroups "
                             "on symbolgroups.id = symbols.group_id order by groupname asc;");
        while (index.NextRow())
        {
            const wxString name = wxSqliteHelper::Text(index, 0, wxString());
            auto* entry = new SymbolGaugeDesc(wxSqliteHelper::Text(index, 1, wxString()), name,
                                              wxSqliteHelper::Text(index, 2, wxString()),
                                              wxSqliteHelper::Text(index, 3, wxString()));
            // When a name occurs more than once, the row read last wins, and the entry it replaces
            // is deleted because the map holds the only pointer to it.
            auto it = symbols.find(name);
            if (it != symbols.end())
                delete it->second;
            symbols[name] = entry;
        }
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
    }
    // From here on, pointers to the former descriptors are invalid. The loops below then hand the
    // new pointers to the members; the local containers go away without deleting anything, so each
    // object keeps a single owner.
    ClearDescriptors(m_gaugeDescs, m_symbolDescs);
    for (size_t i = 0; i < descs.GetCount(); ++i)
        m_gaugeDescs.Add(descs[i]);
    for (auto& entry : symbols)
        m_symbolDescs[entry.first] = entry.second;
    if (m_descDb && m_descDb->IsOpen())
        m_descDb->Close();
    // The connection and the file name change together with the lists, so later queries and saves
    // go to the file the descriptors in memory came from.
    m_descDb = std::move(db);
    m_descFileName = file;
    Logger::logf(0, "GaugeDescManagerSQL::LoadDescriptors() END");
    return true;
}

wxArrayString GaugeDescManagerSQL::DescriptorColumns()
{
    // Uses m_descDb without a test, so callers check IsDescDbOpen first.
    return wxSqliteHelper::GetColumnNames(*m_descDb, wxString(), "descriptors");
}

bool GaugeDescManagerSQL::SaveGaugeDescriptor(QUORGaugeDesc* desc)
{
    // The row to change is found through the "id" property. Null properties are skipped, so
    // setting one to null leaves the stored value as it was.
    if (!IsDescDbOpen() || desc == nullptr)
        return false;
    wxSQLite3Database& db = *m_descDb;
    try
    {
        // Only columns the table has: the bag may carry keys (from the editor, from reads) that are
        // no columns, and one unknown column would make the whole update fail.
        const wxArrayString columns = DescriptorColumns();
        // The names are collected once, so the marks in the statement and the values bound to them
        // follow the same order.
        wxArrayString keys;
        for (auto& entry : *desc)
            if (entry.first != "id" && !entry.second.IsNull() &&
                columns.Index(entry.first, true) != wxNOT_FOUND)
                keys.Add(entry.first);
        db.Begin(WXSQLITE_TRANSACTION_DEFERRED);
        if (!keys.IsEmpty())
        {
            wxString sql = "update descriptors set ";
            for (size_t i = 0; i < keys.GetCount(); ++i)
                sql += (i ? ", " : "") + wxSqliteHelper::QuoteIdentifier(keys[i]) + " = ?";
            sql += " where id = ?;";
            wxSQLite3Statement stmt = db.PrepareStatement(sql);
            // SQLite numbers parameters from 1. With the keys title and type the values go to 1
            // and 2, and the id for the where clause goes to 3.
            for (size_t i = 0; i < keys.GetCount(); ++i)
                BindValue(stmt, static_cast<int>(i + 1), (*desc)[keys[i]]);
            stmt.Bind(static_cast<int>(keys.GetCount() + 1), static_cast<wxLongLong>(desc->GetLong("id")));
            stmt.ExecuteUpdate();
        }
        // Ranges are only updated here, each through its own id; one whose id has no row changes
        // nothing and raises no error. Adding and deleting single ranges is the work of
        // ManageColoredArea.
        wxSQLite3Statement range =
            db.PrepareStatement("update colored_areas set min = ?, max = ?, colorname = ? where id = ?;");
        for (size_t i = 0; i < desc->m_coloredAreas.GetCount(); ++i)
        {
            const ColoredArea& area = desc->m_coloredAreas[i];
            // One prepared statement serves all ranges. It is reset before each round because
            // SQLite refuses new values for a statement that is still running.
            range.Reset();
            range.Bind(1, area.m_min);
            range.Bind(2, area.m_max);
            range.Bind(3, area.m_colorName);
            range.Bind(4, area.m_id);
            range.ExecuteUpdate();
        }
        db.Commit();
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
        SetLastError(e);
        // Autocommit is off only while a transaction is open. If Begin itself failed, or SQLite
        // has already rolled back, another Rollback would throw out of this handler.
        if (!db.GetAutoCommit())
            db.Rollback();
        return false;
    }
    return true;
}

// On success the manager takes ownership of the descriptor. On false it stays with the caller, who
// has to delete it, as AddSymbolDesc does.
bool GaugeDescManagerSQL::AddGaugeDescriptor(QUORGaugeDesc* desc)
{
    if (!IsDescDbOpen() || desc == nullptr)
        return false;
    wxSQLite3Database& db = *m_descDb;
    const wxString name = desc->GetName();
    // The ids are remembered because the code below overwrites them before the commit; after a
    // failure they would name rows that were rolled back.
    const bool hadId = desc->find("id") != desc->end();
    const wxVariant oldId = hadId ? (*desc)["id"] : wxVariant();
    std::vector<int> oldAreaIds;
    for (size_t i = 0; i < desc->m_coloredAreas.GetCount(); ++i)
        oldAreaIds.push_back(desc->m_coloredAreas[i].m_id);
    try
    {
        wxSQLite3Statement exists = db.PrepareStatement("select id from descriptors where name = ?;");
        exists.Bind(1, name);
        wxSQLite3ResultSet found = exists.ExecuteQuery();
        if (found.NextRow() && !found.IsNull(0))
        {
            const wxString text =
                "<b>The '" + name +
                "' descriptor name is alredy exist!</b></font><br>Please choose an other one!";
            UserLog::vLog(QuorMessage(MSG_ERROR, "desc_name_exists", text, text), 5, 0);
            if (s_showMessage)
                s_showMessage(text);
            return false;
        }
        // Closes the name query so that no read is pending on the connection when the transaction
        // writes and commits.
        found.Finalize();
        const wxArrayString columns = DescriptorColumns();
        wxArrayString keys;
        for (auto& entry : *desc)
            if (entry.first != "id" && !entry.second.IsNull() &&
                columns.Index(entry.first, true) != wxNOT_FOUND)
                keys.Add(entry.first);
        db.Begin(WXSQLITE_TRANSACTION_DEFERRED);
        wxString sql = "insert into descriptors (";
        wxString marks;
        // Builds the column list and the marks side by side: two keys give two quoted names and
        // "?, ?". The separator goes before every entry but the first.
        for (size_t i = 0; i < keys.GetCount(); ++i)
        {
            sql += (i ? ", " : "") + wxSqliteHelper::QuoteIdentifier(keys[i]);
            marks += i ? ", ?" : "?";
        }
        // An insert with an empty column list is no valid SQL, so a descriptor without storable
        // properties gets a row made of the column defaults.
        sql = keys.IsEmpty() ? wxString("insert into descriptors default values;")
                             : sql + ") values (" + marks + ");";
        wxSQLite3Statement insert = db.PrepareStatement(sql);
        for (size_t i = 0; i < keys.GetCount(); ++i)
            BindValue(insert, static_cast<int>(i + 1), (*desc)[keys[i]]);
        insert.ExecuteUpdate();
        // The row id has to be read before the ranges are inserted, since each of those inserts
        // changes the last row id.
        const long id = db.GetLastRowId().ToLong();
        (*desc)["id"] = id;
        wxSQLite3Statement range = db.PrepareStatement(
            "insert into colored_areas (min, max, colorname, desc_id) values (?, ?, ?, ?);");
        for (size_t i = 0; i < desc->m_coloredAreas.GetCount(); ++i)
        {
            ColoredArea& area = desc->m_coloredAreas[i];
            range.Reset();
            range.Bind(1, area.m_min);
            range.Bind(2, area.m_max);
            range.Bind(3, area.m_colorName);
            range.Bind(4, static_cast<wxLongLong>(id));
            range.ExecuteUpdate();
            // The range takes the id of its new row, so a later SaveGaugeDescriptor updates this
            // row and not one whose id the range carried before.
            area.m_id = static_cast<int>(db.GetLastRowId().ToLong());
        }
        db.Commit();
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
        SetLastError(e);
        if (!db.GetAutoCommit())
            db.Rollback();
        // The caller keeps the descriptor as it gave it.
        if (hadId)
            (*desc)["id"] = oldId;
        else
            desc->erase("id");
        for (size_t i = 0; i < oldAreaIds.size(); ++i)
            desc->m_coloredAreas[i].m_id = oldAreaIds[i];
        return false;
    }
    // Reached only after the commit, so the list holds no descriptor whose insert failed. It is
    // added at the end, not at its place in the name order that loading gives.
    m_gaugeDescs.Add(desc);
    return true;
}

// Returns -2 for an unknown operation or a null range and 0 otherwise, which includes a closed
// database and an SQL error that was logged. Adding writes the new row id into the range; deleting
// goes by that id and ignores descId. The range list of the descriptor in memory is not changed
// here.
short GaugeDescManagerSQL::ManageColoredArea(short op, ColoredArea* area, int descId)
{
    if (!IsDescDbOpen())
        return 0;
    if ((op != AddOp && op != DeleteOp) || area == nullptr)
        return -2;
    try
    {
        if (op == AddOp)
        {
            wxSQLite3Statement stmt = m_descDb->PrepareStatement(
                "insert into colored_areas (min, max, colorname, desc_id) values (?, ?, ?, ?);");
            stmt.Bind(1, area->m_min);
            stmt.Bind(2, area->m_max);
            stmt.Bind(3, area->m_colorName);
            stmt.Bind(4, descId);
            stmt.ExecuteUpdate();
            area->m_id = static_cast<int>(m_descDb->GetLastRowId().ToLong());
        }
        else
        {
            wxSQLite3Statement stmt = m_descDb->PrepareStatement("delete from colored_areas where id = ?;");
            stmt.Bind(1, area->m_id);
            stmt.ExecuteUpdate();
        }
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
    }
    return 0;
}

void GaugeDescManagerSQL::GetTypeList(wxArrayString& list)
{
    if (!IsDescDbOpen())
        return;
    try
    {
        wxSQLite3ResultSet rows =
            m_descDb->ExecuteQuery("select distinct type from descriptors order by type asc;");
        while (rows.NextRow())
            list.Add(wxSqliteHelper::Text(rows, 0, wxString()));
        // Types used only by symbols follow after those of the descriptors, so the list is not
        // sorted as a whole: descriptor types b and c with symbol types a and b give b, c, a.
        rows = m_descDb->ExecuteQuery("select distinct type from symbols order by type asc;");
        while (rows.NextRow())
        {
            const wxString type = wxSqliteHelper::Text(rows, 0, wxString());
            if (list.Index(type, true) == wxNOT_FOUND)
                list.Add(type);
        }
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
    }
}

void GaugeDescManagerSQL::GetSymbolGroupList(wxArrayString& list)
{
    if (!IsDescDbOpen())
        return;
    try
    {
        // Titles come straight from the table, so groups without any symbol are listed too.
        wxSQLite3ResultSet rows =
            m_descDb->ExecuteQuery("select title from symbolgroups order by title asc;");
        while (rows.NextRow())
            list.Add(wxSqliteHelper::Text(rows, 0, wxString()));
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
    }
}

// The group must exist already; it is not created. The symbol is written to the database only, and
// m_symbolDescs shows it after the next load.
bool GaugeDescManagerSQL::AddSymbolDesc(const wxString& name, const wxString& type, const wxString& title,
                                        const wxString& group)
{
    if (!IsDescDbOpen())
        return false;
    wxSQLite3Database& db = *m_descDb;
    long groupId = 0;
    int typeCount = 0;
    try
    {
        wxSQLite3Statement groupStmt = db.PrepareStatement("select id from symbolgroups where title = ?;");
        groupStmt.Bind(1, group);
        wxSQLite3ResultSet groupRow = groupStmt.ExecuteQuery();
        if (!groupRow.NextRow())
        {
            LOG_HERE("no symbol group titled " + group);
            // No exception has been thrown here, so the error is filled in by hand for callers
            // that read it after a false result.
            m_lastErrorCode = 12; // SQLITE_NOTFOUND
            m_lastErrorMsg = "no symbol group titled " + group;
            return false;
        }
        groupId = groupRow.GetInt64(0).ToLong();
        groupRow.Finalize();
        wxSQLite3Statement countStmt =
            db.PrepareStatement("select count(*) from descriptors where type = ?;");
        countStmt.Bind(1, type);
        wxSQLite3ResultSet countRow = countStmt.ExecuteQuery();
        typeCount = countRow.NextRow() ? countRow.GetInt(0) : 0;
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
        SetLastError(e);
        return false;
    }
    try
    {
        wxSQLite3Statement insert =
            db.PrepareStatement("insert into symbols (name, type, title, group_id) values (?, ?, ?, ?);");
        insert.Bind(1, name);
        insert.Bind(2, type);
        insert.Bind(3, title);
        insert.Bind(4, static_cast<wxLongLong>(groupId));
        insert.ExecuteUpdate();
        // Clears an error left by an earlier call, so the code after a successful insert is 0.
        m_lastErrorCode = 0;
        m_lastErrorMsg.clear();
    }
    catch (wxSQLite3Exception& e)
    {
        UserLog::vLog(QuorMessage(MSG_ERROR, "sqlite_error", e.GetMessage(), e.GetMessage()), 5, 0);
        SetLastError(e);
        return false;
    }
    Logger::logf(0, "typecnt=%i", typeCount);
    // A type without any descriptor gets one, so that its symbols have something to be drawn by:
    // symbol "Oil" of type "Temp" leads to "OilTempGauge". If that fails, the symbol stays stored
    // and the result is still true.
    if (typeCount == 0)
    {
        auto* desc = new QUORGaugeDesc;
        desc->SetName(name + type + "Gauge");
        desc->SetType(type);
        desc->SetGaugeNumberFormat(DescriptionNumberFormat(name));
        if (!AddGaugeDescriptor(desc))
            delete desc;
    }
    return true;
}

wxString GaugeDescManagerSQL::DescriptionNumberFormat(const wxString& symbol) const
{
    if (m_mtConfigData == nullptr)
        return "%.0f";
    // The data-log column of the channel is the description's own word on how its values are written.
    for (const DataLogEntry* entry : m_mtConfigData->m_dataLogEntries)
    {
        if (entry == nullptr || entry->m_name != symbol)
            continue;
        // The column's own format is used only if the column is not of type int and the format
        // passes the check made with false. An int column, or a format that passes just the check
        // made with true, becomes "%.0f".
        if (entry->m_type != "int" && CSVConverter::isSafeFormat(entry->m_format, false))
            return entry->m_format;
        if (entry->m_type == "int" || CSVConverter::isSafeFormat(entry->m_format, true))
            return "%.0f";
        // Only the first column with this name counts. If its format passes neither check, the
        // digits of the symbol decide.
        break;
    }
    const Symbol* found = m_mtConfigData->getSymbol(symbol);
    // The doubled percent sign yields a single one: 2 digits give "%.2f". An unknown symbol, or
    // one with no positive digit count, gives "%.0f".
    return wxString::Format("%%.%df", found != nullptr && found->m_digits > 0 ? found->m_digits : 0);
}

// Shared path of the single-value lookups. Names of columns are part of the query text because SQL
// cannot bind them; values come in through the bind function, which is called before this method
// returns, so it may capture by reference.
wxVariant GaugeDescManagerSQL::FirstValue(const wxString& query,
                                          const std::function<void(wxSQLite3Statement&)>& bind,
                                          const char* where, bool resetError)
{
    if (!IsDescDbOpen())
        return wxVariant();
    try
    {
        wxSQLite3Statement stmt = m_descDb->PrepareStatement(query);
        bind(stmt);
        wxSQLite3ResultSet rows = stmt.ExecuteQuery();
        // A null result can mean no row, a stored NULL or an error. Clearing the error here lets
        // the caller tell them apart by m_lastErrorCode; without the flag, the code may stem from
        // an earlier call.
        if (resetError)
        {
            m_lastErrorCode = 0;
            m_lastErrorMsg.clear();
        }
        return rows.NextRow() ? ColumnValue(rows, 0) : wxVariant();
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::logf(0, "%s qs=%s", where, query);
        Logger::logf(0, "exception: %s", e.GetMessage());
        SetLastError(e);
        return wxVariant();
    }
}

wxVariant GaugeDescManagerSQL::GetGaugeDescFieldBySymbolName(const wxString& symbol, const wxString& field)
{
    // A symbol reaches its descriptor through the common type, and of several descriptors with
    // that type the one with the lowest id answers. A column that both tables have, such as name,
    // has to be given as "descriptors.name", since SQLite rejects the bare name as ambiguous.
    return FirstValue(
        "select " + QuoteField(field) +
            " from descriptors inner join symbols on symbols.type = descriptors.type where symbols.name = "
            "? order by descriptors.id asc limit 1;",
        [&](wxSQLite3Statement& s) { s.Bind(1, symbol); }, "GetGaugeDescFieldBySymbolName()", true);
}

wxVariant GaugeDescManagerSQL::GetGaugeDescFieldByAnyField(const wxString& field, const wxVariant& value,
                                                           const wxString& resultField)
{
    // The join means that a descriptor whose type no symbol uses is not found. The value is bound
    // as text; SQLite converts it for the comparison when the column is declared numeric, so "5"
    // then matches 5.
    return FirstValue(
        "select " + QuoteField(resultField) +
            " from descriptors inner join symbols on symbols.type = descriptors.type and descriptors." +
            wxSqliteHelper::QuoteIdentifier(field) + " = ? order by descriptors.id asc limit 1;",
        [&](wxSQLite3Statement& s) { s.Bind(1, value.MakeString()); }, "GetGaugeDescFieldByAnyField()",
        false);
}

wxVariant GaugeDescManagerSQL::GetSymbolFieldBySymbolName(const wxString& symbol, const wxString& field)
{
    // Only one table is read, so plain column names are enough. The group is available here as
    // group_id, not as its title.
    return FirstValue(
        "select " + QuoteField(field) + " from symbols where name = ? limit 1;",
        [&](wxSQLite3Statement& s) { s.Bind(1, symbol); }, "GetSymbolFieldBySymbolName()", true);
}

// True means that the query ran, even if it found no ranges. Rows are appended to the caller's
// array, and those added before a failure stay in it although the result is false.
bool GaugeDescManagerSQL::ReadColoredAreas(const wxString& query,
                                           const std::function<void(wxSQLite3Statement&)>& bind,
                                           ColoredAreaRefArray& areas, const char* where)
{
    if (!IsDescDbOpen())
        return false;
    try
    {
        wxSQLite3Statement stmt = m_descDb->PrepareStatement(query);
        bind(stmt);
        wxSQLite3ResultSet rows = stmt.ExecuteQuery();
        while (rows.NextRow())
            areas.Add(ColoredArea(rows.GetInt("id", 0), rows.GetDouble("min", 0.0),
                                  rows.GetDouble("max", 0.0),
                                  wxSqliteHelper::Text(rows, "colorname", wxString())));
        return true;
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::logf(0, "%s qs=%s", where, query);
        Logger::logf(0, "exception: %s", e.GetMessage());
        SetLastError(e);
        return false;
    }
}

bool GaugeDescManagerSQL::GetColoredAreasBySymbolName(const wxString& symbol, ColoredAreaRefArray& areas)
{
    // If the symbol has no descriptor, the inner select yields NULL, which equals no desc_id, so
    // the result is true with no ranges added.
    return ReadColoredAreas(
        "select * from colored_areas where desc_id = (select descriptors.id from descriptors inner join "
        "symbols on "
        "symbols.type = descriptors.type where symbols.name = ? limit 1) order by min asc;",
        [&](wxSQLite3Statement& s) { s.Bind(1, symbol); }, areas, "GetColoredAreasBySymbolName()");
}

bool GaugeDescManagerSQL::GetColoredAreaByAnyField(const wxString& field, const wxVariant& value,
                                                   ColoredAreaRefArray& areas)
{
    // The field is a column of descriptors and the value is compared as text, as in
    // GetGaugeDescFieldByAnyField, but no symbol of the type is needed here.
    return ReadColoredAreas(
        "select * from colored_areas where desc_id = (select id from descriptors where " +
            wxSqliteHelper::QuoteIdentifier(field) + " = ? limit 1) order by min asc;",
        [&](wxSQLite3Statement& s) { s.Bind(1, value.MakeString()); }, areas, "GetColoredAreaByAnyField()");
}

// ---- own settings of placed gauges ----

bool GaugeDescManagerSQL::TableExists(wxSQLite3Database& db, const wxString& table)
{
    // Asks SQLite's own catalogue, because selecting from a table that does not exist would throw.
    // GetGaugeSettings can so report a missing table by its own code.
    wxSQLite3Statement stmt =
        db.PrepareStatement("select count(*) from sqlite_master where type='table' and name=?;");
    stmt.Bind(1, table);
    wxSQLite3ResultSet rows = stmt.ExecuteQuery();
    return rows.NextRow() && rows.GetInt(0) > 0;
}

wxString GaugeDescManagerSQL::EncodeSetting(const wxVariant& value)
{
    if (value.GetType() == "wxColour")
    {
        wxColour colour;
        colour << value;
        // A stored colour text that named no colour reads back as an invalid colour: it is kept as such,
        // since its parts are not there to write (asking for them asserts).
        if (!colour.IsOk())
            return ColorPrefix;
        // Two hex digits for each part: red 255, green 128, blue 0 become "@wxColor@#ff8000". The
        // alpha part is not stored.
        return wxString::Format("@wxColor@#%02x%02x%02x", colour.Red(), colour.Green(), colour.Blue());
    }
    // Numbers are written as text too; a column declared numeric turns "12" back into the number
    // 12 when it is stored.
    return value.MakeString();
}

wxVariant GaugeDescManagerSQL::DecodeSetting(const wxString& text)
{
    // What follows the prefix is read as a colour: "@wxColor@#ff8000" leads to "#ff8000". A plain
    // text that happens to begin with the prefix therefore comes back as a colour.
    if (text.StartsWith(ColorPrefix))
    {
        wxColour colour(text.Mid(ColorPrefix.length()));
        wxVariant value;
        value << colour;
        return value;
    }
    return wxVariant(text);
}

// Returns -1 for a closed database, -2 when the type has no table yet, -3 when the gauge has no
// row, and 0 otherwise, also after a logged SQL error. Stored values are laid over those in the
// bag, so a caller can fill in defaults first and keep them where nothing is stored.
int GaugeDescManagerSQL::GetGaugeSettings(wxString typeName, int gaugeId, wxVariantHash& settings)
{
    if (!m_settingsDb.IsOpen())
        return -1;
    try
    {
        if (!TableExists(m_settingsDb, typeName))
            return -2;
        wxSQLite3Statement stmt = m_settingsDb.PrepareStatement(
            "select * from " + wxSqliteHelper::QuoteIdentifier(typeName) + " where gauge_id = ?;");
        stmt.Bind(1, gaugeId);
        wxSQLite3ResultSet row = stmt.ExecuteQuery();
        if (!row.NextRow() || row.IsNull(0))
            return -3;
        // Read completely first: a failure halfway leaves the caller's values as they were.
        wxVariantHash read;
        for (int i = 0; i < row.GetColumnCount(); ++i)
        {
            const wxString name = row.GetColumnName(i);
            switch (row.GetColumnType(i))
            {
            case WXSQLITE_FLOAT:
                read[name] = row.GetDouble(i);
                break;
            case WXSQLITE_INTEGER:
                read[name] = static_cast<long>(row.GetInt(i));
                break;
            case WXSQLITE_TEXT:
                read[name] = DecodeSetting(wxSqliteHelper::Text(row, i));
                break;
            // A NULL column, such as one added later for another gauge of the type, is skipped and
            // leaves the caller's value in place.
            default:
                break;
            }
        }
        for (auto& entry : read)
            settings[entry.first] = entry.second;
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
    }
    return 0;
}

bool GaugeDescManagerSQL::CreateGSTable(wxSQLite3Database* db, const wxString& typeName,
                                        wxVariantHash& settings)
{
    if (db == nullptr || typeName.empty() || settings.empty())
        return false;
    // One table serves all gauges of a type, and the unique gauge_id keeps it to one row for each
    // gauge.
    wxString sql =
        "CREATE TABLE " + wxSqliteHelper::QuoteIdentifier(typeName) + " (gauge_id INTEGER UNIQUE NULL, ";
    for (auto& entry : settings)
    {
        if (entry.first == "gauge_id")
            continue;
        const wxString type = wxSqliteHelper::ConvertWxTypesToSQLTypes(entry.second.GetType());
        // A setting whose type has no SQL counterpart is left out here. SaveGaugeSettings then
        // finds its column missing and adds it.
        if (type != "unknown")
            sql += wxSqliteHelper::QuoteIdentifier(entry.first) + " " + type + ", ";
    }
    // Cuts the trailing comma and blank. One is always there, even if no setting gave a column,
    // because the gauge_id part ends with them as well.
    sql.RemoveLast(2);
    sql += ");";
    Logger::logf(0, "CreateGSTable qs=%s", sql);
    try
    {
        db->ExecuteUpdate(sql);
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::logf(0, "GaugeDescManagerSQL::CreateGSTable() %s", e.GetMessage());
        return false;
    }
    return true;
}

// Returns -1 for an id that is not positive, a closed database or a table that could not be
// created, which includes an empty bag for a type without a table. Later SQL errors are logged and
// the result is 0.
int GaugeDescManagerSQL::SaveGaugeSettings(wxString typeName, int gaugeId, wxVariantHash& settings)
{
    if (gaugeId <= 0 || !m_settingsDb.IsOpen())
        return -1;
    try
    {
        if (!TableExists(m_settingsDb, typeName) && !CreateGSTable(&m_settingsDb, typeName, settings))
            return -1;
        const wxString table = wxSqliteHelper::QuoteIdentifier(typeName);
        wxSQLite3Statement select =
            m_settingsDb.PrepareStatement("select * from " + table + " where gauge_id = ?;");
        select.Bind(1, gaugeId);
        wxSQLite3ResultSet row = select.ExecuteQuery();
        const bool exists = row.NextRow() && !row.IsNull(0);
        // Closes the read so that it is not open on the table while the statements below change
        // its columns.
        row.Finalize();
        // The id is the row's key, written once; a "gauge_id" read back into the bag is not a setting.
        wxArrayString keys;
        const wxArrayString columns = wxSqliteHelper::GetColumnNames(m_settingsDb, wxString(), typeName);
        for (auto& entry : settings)
        {
            if (entry.first == "gauge_id")
                continue;
            keys.Add(entry.first);
            // The search ignores case because SQLite does so for column names: with a column "min"
            // present, adding "Min" would fail as a duplicate.
            if (columns.Index(entry.first, false) != wxNOT_FOUND)
                continue;
            // Type and setting names may hold blanks, so both are quoted.
            const wxString alter = "alter table " + table + " add column " +
                                   wxSqliteHelper::QuoteIdentifier(entry.first) + " " +
                                   wxSqliteHelper::ConvertWxTypesToSQLTypes(entry.second.GetType()) + ";";
            // A failed column is caught by itself, so the remaining ones are still tried. If a
            // column is really missing afterwards, the insert or update below fails as a whole and
            // is logged there.
            try
            {
                m_settingsDb.ExecuteUpdate(alter);
            }
            catch (wxSQLite3Exception& e)
            {
                Logger::logf(0, "wxSqliteHelper::ColumnExists() %s", e.GetMessage());
            }
        }
        wxString sql;
        if (!exists)
        {
            sql = "insert into " + table + " (gauge_id";
            wxString marks = "?";
            for (const wxString& key : keys)
            {
                sql += ", " + wxSqliteHelper::QuoteIdentifier(key);
                marks += ", ?";
            }
            sql += ") values (" + marks + ");";
            wxSQLite3Statement insert = m_settingsDb.PrepareStatement(sql);
            insert.Bind(1, gaugeId);
            // Parameter 1 is the gauge id, so the settings start at 2.
            for (size_t i = 0; i < keys.GetCount(); ++i)
                insert.Bind(static_cast<int>(i + 2), EncodeSetting(settings[keys[i]]));
            insert.ExecuteUpdate();
        }
        else if (!keys.IsEmpty())
        {
            // Only settings in the bag are changed; other columns of the row keep their values.
            // With no settings at all, nothing is executed, since an update needs at least one
            // column.
            sql = "update " + table + " set ";
            for (size_t i = 0; i < keys.GetCount(); ++i)
                sql += (i ? ", " : "") + wxSqliteHelper::QuoteIdentifier(keys[i]) + " = ?";
            sql += " where gauge_id = ?;";
            wxSQLite3Statement update = m_settingsDb.PrepareStatement(sql);
            for (size_t i = 0; i < keys.GetCount(); ++i)
                update.Bind(static_cast<int>(i + 1), EncodeSetting(settings[keys[i]]));
            // The id follows after the settings: with three keys it is parameter 4.
            update.Bind(static_cast<int>(keys.GetCount() + 1), gaugeId);
            update.ExecuteUpdate();
        }
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched " + e.GetMessage());
    }
    return 0;
}

GaugeDescManager* GaugeDescHelper::GetGDMgr()
{
    // The cast gives null when the registered object is of another class, so callers have to test
    // the result.
    return dynamic_cast<GaugeDescManager*>(QuorContextHelper::getObject("GaugeDescManager"));
}
