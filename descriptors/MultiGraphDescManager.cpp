/*
 * Loads the log graph's profiles and themes from two SQLite files, keeps them in maps by profile
 * id and writes edits back. InitMgr must run first: it opens and checks both files, reads them
 * into local maps and then swaps these in, and it builds the field table from which the symbol SQL
 * is generated. Readers receive pointers owned by the maps, with profile 1 or an empty object
 * standing in for an unknown id. Saves run in a transaction, and the objects in memory are brought
 * into line after the commit. Drop observers hear of a reload of the descriptors or a deletion
 * before the objects go.
 */
#include "descriptors/MultiGraphDescManager.h"
#include "common/TextChars.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"
#include "descriptors/MultiValueGraphException.h"
#include "drawing/DrawHelper.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace {

ColumnDesc Key()
{
    return ColumnDesc("id", "INTEGER", wxNullVariant, true, true);
}

// Rows link upward by number: symbols.node_id names a lane and nodes.profile_id names a profile.
// The links are plain integer columns, so code that deletes a lane or a profile must delete the
// rows below it as well.
ColumnDescArrayHash DescTables()
{
    ColumnDescArrayHash tables;
    ColumnDescArray& profiles = tables["profiles"];
    profiles.Add(Key());
    profiles.Add(ColumnDesc("title", "VARCHAR(255)"));
    ColumnDescArray& nodes = tables["nodes"];
    nodes.Add(Key());
    nodes.Add(ColumnDesc("title", "VARCHAR(255)"));
    nodes.Add(ColumnDesc("profile_id", "INTEGER"));
    nodes.Add(ColumnDesc("ordernum", "INTEGER"));
    nodes.Add(ColumnDesc("flagdisplayratio", "FLOAT"));
    ColumnDescArray& symbols = tables["symbols"];
    symbols.Add(Key());
    // InsertSymbol and UpdateSymbol take their column names from the field table in
    // CreateMGDescStruct. A field added there needs a column here, or the generated statements
    // fail; a new column also needs reading in ReadSymbol.
    const std::pair<const char*, const char*> columns[] = {{"name", "VARCHAR(255)"},
                                                           {"color", "VARCHAR(255)"},
                                                           {"type", "VARCHAR(255)"},
                                                           {"limit_min", "FLOAT"},
                                                           {"limit_max", "FLOAT"},
                                                           {"overlimitcolor", "VARCHAR(255)"},
                                                           {"customtitle", "VARCHAR(255)"},
                                                           {"node_id", "INTEGER"},
                                                           {"ordernum", "INTEGER"},
                                                           {"value_min", "FLOAT"},
                                                           {"value_max", "FLOAT"},
                                                           {"gaugedesc_id", "INTEGER"},
                                                           {"scale", "FLOAT"}};
    for (const auto& column : columns)
        symbols.Add(ColumnDesc(column.first, column.second));
    return tables;
}

ColumnDescArrayHash ThemeTables()
{
    ColumnDescArrayHash tables;
    ColumnDescArray& profiles = tables["profiles"];
    profiles.Add(Key());
    profiles.Add(ColumnDesc("title", "VARCHAR(64)"));
    ColumnDescArray& properties = tables["properties"];
    properties.Add(Key());
    properties.Add(ColumnDesc("name", "VARCHAR(64)"));
    properties.Add(ColumnDesc("title", "VARCHAR(64)"));
    // This table has no id column of its own; a value is addressed by the pair of prop_id and
    // profile_id.
    ColumnDescArray& values = tables["tvalues"];
    values.Add(ColumnDesc("prop_id", "INTEGER"));
    values.Add(ColumnDesc("profile_id", "INTEGER"));
    values.Add(ColumnDesc("tvalue", "VARCHAR(32)"));
    return tables;
}

/// The error with the file it happened on in front of its message.
wxSQLite3Exception Named(const wxSQLite3Exception& error, const wxString& file)
{
    return wxSQLite3Exception(error.GetErrorCode(), file + ": " + error.GetMessage());
}

// The table name is pasted into the SQL, since SQLite cannot bind an identifier; callers pass
// literals.
int Count(wxSQLite3Database& db, const char* table)
{
    return db.ExecuteScalar(wxString::Format("select count(*) from %s;", table));
}

/// Runs a default script, one statement per line; a failing line is logged with the script and its
/// number and the rest still runs. A missing script is logged and runs nothing.
void RunDefaultScript(wxSQLite3Database& db, const wxString& name)
{
    const wxString file = DirHelper::FindFile(DH_DEFAULT_STATEMENTS, name);
    wxString text;
    if (!wxFileName::FileExists(file) || !TextChars::readUtf8File(file, text))
    {
        Logger::log(LOG_WARNING, "MultiGraphDescManager: the default script cannot be read: " + file);
        return;
    }
    // One transaction covers the whole script. Errors are caught per line inside the loop, so a
    // failing line does not undo the others; leaving before Commit would roll everything back.
    wxSQLite3Transaction transaction(&db);
    const wxArrayString lines = wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Trimming also removes the carriage return that a file with Windows line ends leaves on
        // each line.
        const wxString line = wxString(lines[i]).Trim(true).Trim(false);
        if (line.empty())
            continue;
        try
        {
            db.ExecuteUpdate(line);
        }
        catch (const wxSQLite3Exception& e)
        {
            Logger::log(LOG_WARNING, wxString::Format("MultiGraphDescManager: %s line %zu: ", file, i + 1) +
                                         e.GetMessage());
        }
    }
    transaction.Commit();
}

// The structure check comes first because the counts query the tables it is given.
void CheckDesc(wxSQLite3Database& db)
{
    ColumnDescArrayHash tables = DescTables();
    wxSqliteHelper::DatabaseCheck(db, tables, wxString());
    // A user who removed every symbol of his profiles keeps them removed: the defaults come only into a
    // store that holds nothing at all.
    if (Count(db, "profiles") < 1 && Count(db, "nodes") < 1 && Count(db, "symbols") < 1)
        RunDefaultScript(db, "MultiGraphDescDef.sql");
}

// Unlike the descriptor store, each table is judged by itself, so a file that has profiles but no
// values still gets the default values.
void CheckTheme(wxSQLite3Database& db)
{
    ColumnDescArrayHash tables = ThemeTables();
    wxSqliteHelper::DatabaseCheck(db, tables, wxString());
    // The counts are taken before any script runs, so rows added by one script cannot suppress a
    // later one.
    const int profiles = Count(db, "profiles");
    const int properties = Count(db, "properties");
    const int values = Count(db, "tvalues");
    if (profiles < 1)
        RunDefaultScript(db, "MultiGraphThemeDefProfiles.sql");
    if (properties < 1)
        RunDefaultScript(db, "MultiGraphThemeDefProps.sql");
    if (values < 1)
        RunDefaultScript(db, "MultiGraphThemeDefValues.sql");
}

// Gives 0 when the key is absent or does not convert. That keeps it apart from temporary ids,
// which are negative, and from the positive ids of saved rows. Text converts too, which matters
// because ReadNode stores "ordernum" and "profile_id" as text.
int IdOf(const wxVariantHash& bag, const char* key = "id")
{
    const auto it = bag.find(key);
    long value = 0;
    if (it == bag.end() || !it->second.Convert(&value))
        return 0;
    return static_cast<int>(value);
}

// The result set outlives the local statement it comes from, so callers depend on the library
// keeping the prepared statement alive for it.
wxSQLite3ResultSet Query(wxSQLite3Database& db, const char* sql, int id)
{
    wxSQLite3Statement statement = db.PrepareStatement(sql);
    statement.Bind(1, id);
    return statement.ExecuteQuery();
}

// The variant gets the type "wxColour", which BindValue and GetColor test for before they try to
// parse text.
wxVariant Colour(const wxString& text)
{
    wxVariant colour;
    colour << DrawHelper::ParseExtColorStr(text);
    return colour;
}

// The id is stored as a long while "ordernum" and "profile_id" stay text; read them through IdOf
// to get numbers. A NULL ratio reads as 0.
void ReadNode(wxSQLite3ResultSet& row, MultiGraphDescNode& node)
{
    node.m_props["id"] = static_cast<long>(row.GetInt("id"));
    for (const char* column : {"title", "ordernum", "profile_id"})
        node.m_props[column] = wxSqliteHelper::Text(row, column);
    node.m_props["flagdisplayratio"] = row.GetDouble("flagdisplayratio");
}

// A NULL in an optional column leaves its key out of the entry. UpdateSymbol turns an absent key
// back into NULL, so an entry that is loaded and saved unchanged keeps its empty columns empty.
// Ids are stored as long because later comparisons of variants depend on the type.
void ReadSymbol(wxSQLite3ResultSet& row, wxVariantHash& entry)
{
    entry["id"] = static_cast<long>(row.GetInt("id"));
    entry["node_id"] = static_cast<long>(row.GetInt("node_id"));
    entry["name"] = wxSqliteHelper::Text(row, "name");
    entry["ordernum"] = static_cast<long>(row.GetInt("ordernum"));
    entry["color"] = Colour(wxSqliteHelper::Text(row, "color"));
    if (!row.IsNull("overlimitcolor"))
        entry["overlimitcolor"] = Colour(wxSqliteHelper::Text(row, "overlimitcolor"));
    for (const char* column : {"limit_max", "limit_min", "value_max", "value_min", "scale"})
        if (!row.IsNull(column))
            entry[column] = row.GetDouble(column);
    for (const char* column : {"type", "customtitle"})
        if (!row.IsNull(column))
            entry[column] = wxSqliteHelper::Text(row, column);
    if (!row.IsNull("gaugedesc_id"))
        entry["gaugedesc_id"] = static_cast<long>(row.GetInt("gaugedesc_id"));
}

// Reads one profile with a query for the lanes and one more for each lane. The title is not read,
// so the caller sets it. An id without rows gives a descriptor with no lanes, not null.
std::unique_ptr<MultiGraphDesc> ReadDesc(wxSQLite3Database& db, int id)
{
    auto desc = std::make_unique<MultiGraphDesc>();
    desc->m_id = id;
    wxSQLite3ResultSet nodeRows =
        Query(db, "select * from nodes where profile_id = ? order by ordernum;", id);
    while (nodeRows.NextRow())
    {
        MultiGraphDescNode& node = desc->m_nodes.emplace_back();
        ReadNode(nodeRows, node);
        wxSQLite3ResultSet row =
            Query(db, "select * from symbols where node_id = ? order by ordernum;", IdOf(node.m_props));
        while (row.NextRow())
            ReadSymbol(row, node.m_symbols.emplace_back());
    }
    return desc;
}

// The values are found through the property's name, so a value whose prop_id has no row in
// "properties" drops out in the join. An unknown profile id gives a theme that holds just its
// "id".
std::unique_ptr<MultiGraphTheme> ReadTheme(wxSQLite3Database& db, int id)
{
    wxSQLite3ResultSet rows =
        Query(db,
              "select properties.name as name, tvalues.tvalue as value from tvalues "
              "inner join properties on properties.id = tvalues.prop_id where profile_id = ?;",
              id);
    auto theme = std::make_unique<MultiGraphTheme>();
    theme->m_values["id"] = static_cast<long>(id);
    while (rows.NextRow())
        theme->SetByString(wxSqliteHelper::Text(rows, "name"), wxSqliteHelper::Text(rows, "value"));
    return theme;
}

using DescMap = std::map<unsigned, std::unique_ptr<MultiGraphDesc>>;
using ThemeMap = std::map<unsigned, std::unique_ptr<MultiGraphTheme>>;

/// Every profile with three queries in all: the lanes and entries keep the order of their "ordernum"
/// (ties in the order the database gives, as the one-profile reader has them).
void ReadAllDescs(wxSQLite3Database& db, DescMap& descs)
{
    // Entries are collected by lane and lanes by profile, then handed upward by swapping. Five
    // profiles of four lanes would take ReadDesc 25 queries, five for each profile; here the
    // number stays at three however many there are.
    std::map<int, std::vector<wxVariantHash>> symbolsByNode;
    {
        wxSQLite3ResultSet rows = db.ExecuteQuery("select * from symbols order by node_id, ordernum;");
        while (rows.NextRow())
            ReadSymbol(rows, symbolsByNode[rows.GetInt("node_id")].emplace_back());
    }
    std::map<int, MultiGraphDescNodeArray> nodesByProfile;
    {
        wxSQLite3ResultSet rows = db.ExecuteQuery("select * from nodes order by profile_id, ordernum;");
        while (rows.NextRow())
        {
            MultiGraphDescNode& node = nodesByProfile[rows.GetInt("profile_id")].emplace_back();
            ReadNode(rows, node);
            // The swap moves the entries into the lane without copying them. Entries whose node_id
            // matches no lane stay behind in the local map and are not loaded.
            const auto symbols = symbolsByNode.find(IdOf(node.m_props));
            if (symbols != symbolsByNode.end())
                node.m_symbols.swap(symbols->second);
        }
    }
    wxSQLite3ResultSet rows = db.ExecuteQuery("select * from profiles;");
    Logger::log(LOG_MESSAGE, "MultiGraphDescManager::LoadMultiGraphDesc");
    while (rows.NextRow())
    {
        const int id = rows.GetInt("id");
        auto desc = std::make_unique<MultiGraphDesc>();
        desc->m_id = id;
        desc->m_title = wxSqliteHelper::Text(rows, "title");
        // A profile without lanes is still added, with an empty node list. Lanes whose profile has
        // no row are left out.
        const auto nodes = nodesByProfile.find(id);
        if (nodes != nodesByProfile.end())
            desc->m_nodes.swap(nodes->second);
        descs[static_cast<unsigned>(id)] = std::move(desc);
    }
}

// Fills the themes by id, the property list sorted by title, and the map from property name to id
// that saving uses to find the prop_id of a value. The results are added to what the containers
// hold, so the caller passes empty ones.
void ReadAllThemes(wxSQLite3Database& db, ThemeMap& themes, MultiGraphThemePropertyArray& properties,
                   String2IntHash& ids)
{
    {
        wxSQLite3ResultSet rows = db.ExecuteQuery("select * from profiles;");
        while (rows.NextRow())
        {
            const int id = rows.GetInt("id");
            std::unique_ptr<MultiGraphTheme> theme = ReadTheme(db, id);
            theme->m_title = wxSqliteHelper::Text(rows, "title");
            themes[static_cast<unsigned>(id)] = std::move(theme);
        }
    }
    wxSQLite3ResultSet rows = db.ExecuteQuery("select * from properties order by title asc;");
    while (rows.NextRow())
    {
        MultiGraphThemeProperty property;
        property.m_id = rows.GetInt("id");
        property.m_name = wxSqliteHelper::Text(rows, "name");
        property.m_title = wxSqliteHelper::Text(rows, "title");
        ids[property.m_name] = property.m_id;
        properties.push_back(property);
    }
}

/// Binds one entry value as its field's kind says: texts as text, colours as their text, numbers as
/// numbers (NULL when empty or not a number).
void BindValue(wxSQLite3Statement& statement, int index, const GUIDescStructItem& field,
               const wxVariant& value)
{
    switch (field.type)
    {
    // A colour may arrive as wxColour or as text; both are written through the same formatter, so
    // the column keeps one notation.
    case 2: {
        wxColour colour;
        if (value.GetType() == "wxColour")
            colour << value;
        else
            colour = DrawHelper::ParseExtColorStr(value.GetString());
        statement.Bind(index, DrawHelper::GetColorAsString(colour, wxC2S_HTML_SYNTAX));
        return;
    }
    case 1:
    case 3: {
        if (value.IsNull() || value.MakeString().empty())
        {
            statement.BindNull(index);
            return;
        }
        long whole = 0;
        double real = 0;
        // "node_id" and "ordernum" carry kind 3 in the field table but hold whole numbers, so they
        // are picked out by name and bound as integers like kind 1. An "ordernum" of "7" is stored
        // as 7, while a "limit_min" of "2.5" is stored as the real 2.5.
        if (field.type == 1 || field.name == "node_id" || field.name == "ordernum")
        {
            // The wxLongLong selects the integer overload of Bind; a plain long would fit several
            // overloads equally well.
            if (value.Convert(&whole))
                statement.Bind(index, wxLongLong(whole));
            else
                statement.BindNull(index);
        }
        else if (value.Convert(&real) || value.GetString().ToCDouble(&real))
            statement.Bind(index, real);
        else
            statement.BindNull(index);
        return;
    }
    default:
        statement.Bind(index, value.MakeString());
    }
}

} // namespace

MultiGraphDescManager::MultiGraphDescManager() = default;

MultiGraphDescManager::~MultiGraphDescManager()
{
    // A close that fails (a statement still open after a failed write) must not end the program.
    for (auto* db : {m_descDB.get(), m_themeDB.get()})
        if (db && db->IsOpen())
            try
            {
                db->Close();
            }
            catch (const wxSQLite3Exception& e)
            {
                Logger::log(LOG_ERROR,
                            "MultiGraphDescManager: a database cannot be closed: " + e.GetMessage());
            }
}

// Can be called again to reload. Empty paths select the default files in the config folder. On a
// database error the exception is logged and thrown on with the file name in front, and the
// members keep their former state because nothing has been assigned yet.
void MultiGraphDescManager::InitMgr(const wxString& descPath, const wxString& themePath)
{
    const wxString descFile =
        descPath.empty() ? DirHelper::GetPath(DH_CONFIG, true) + "MultiGraphDesc.db" : descPath;
    const wxString themeFile =
        themePath.empty() ? DirHelper::GetPath(DH_CONFIG, true) + "MultiGraphTheme.db" : themePath;
    auto descDB = std::make_unique<wxSQLite3Database>();
    auto themeDB = std::make_unique<wxSQLite3Database>();
    DescMap descs;
    ThemeMap themes;
    MultiGraphThemePropertyArray properties;
    String2IntHash propertyIds;
    // Everything is read aside: a file that fails leaves the profiles the graphs draw now.
    const wxString* current = &descFile;
    try
    {
        wxSqliteHelper::Open(*descDB, descFile);
        current = &themeFile;
        wxSqliteHelper::Open(*themeDB, themeFile);
        current = &descFile;
        CheckDesc(*descDB);
        current = &themeFile;
        CheckTheme(*themeDB);
        current = &descFile;
        ReadAllDescs(*descDB, descs);
        current = &themeFile;
        ReadAllThemes(*themeDB, themes, properties, propertyIds);
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_MESSAGE, "SQlite3Exception catched: " + *current + ": " + e.GetMessage());
        throw Named(e, *current);
    }
    // Observers are told while the old descriptors still exist, so they can let go of their
    // pointers; 0 stands for the whole set instead of one profile. The old connections are closed
    // after that, and the new data is moved in last.
    notifyDrop(0);
    m_descFile = descFile;
    m_themeFile = themeFile;
    if (m_descDB)
        m_descDB->Close();
    if (m_themeDB)
        m_themeDB->Close();
    m_descDB = std::move(descDB);
    m_themeDB = std::move(themeDB);
    m_descHash = std::move(descs);
    m_themeHash = std::move(themes);
    m_themeProperties = std::move(properties);
    m_themePropertyIds = std::move(propertyIds);
    // After a reload an id may be missing for a different reason, so each one may be warned about
    // once more.
    m_fallbackLogged.clear();
    CreateMGDescStruct();
}

// Builds the table that describes a symbol entry for editing and for SQL. Its order fixes the
// order of the columns and placeholders in InsertSymbol and UpdateSymbol. "id" is absent on
// purpose: an insert lets SQLite assign it, and an update uses it in the where clause.
void MultiGraphDescManager::CreateMGDescStruct()
{
    struct Field
    {
        const char* key;
        const char* title;
        // Steers BindValue: 1 is bound as a whole number, 2 as a colour, 3 as a number, and 0 and
        // 4 as text.
        int kind;
        bool shown;
        bool nullable;
        const char* help;
    };
    static const Field fields[] = {
        {"name", "Symbol name", 0, true, false,
         "Select a symbol name from the menu.\nIf changes the symbol desc, maybe need to reopen the editor."},
        {"gaugedesc_id", "Symbol desc", 1, true, true,
         "Select a symbol descriptor name from the menu. (Can be NULL. If NULL, use the first "
         "descriptor)\nIf changes the symbol name, maybe need to reopen the editor"},
        {"color", "Line color", 2, true, false,
         "The symbol color. Available alpha chanel: rgba(red,green,blue,alpha)\nexample: "
         "rgba(255,128,0,200)."},
        {"scale", "Symbol magnify", 3, true, true,
         "In the graph, you can magnify the symbol. If this not null, this value will be use. (Can be "
         "NULL.)"},
        {"type", "Symbol type", 4, false, true,
         "Flag or other (this case set to NULL this field). (Can be NULL.)"},
        {"limit_min", "Warning limit min", 3, true, true,
         "The bottom limit value. If the value lower then 'limit min',\nthe color line switch to Over limit "
         "color. (Can be NULL.)"},
        {"limit_max", "Warning limit max", 3, true, true,
         "The top limit value. If the value greater then 'limit max',\nthe color line switch to Over limit "
         "color. (Can be NULL.)"},
        {"overlimitcolor", "Over limit color", 2, true, true,
         "When the value greater or lower the (not NULL) 'limit min' or 'limit max' value\nthis color will "
         "be "
         "use instead of symbol color.(Can be NULL.)\nIf this value is NULL, the program calculate "
         "automatically this color from symbol color (inverting)."},
        {"customtitle", "Custom symbol title", 4, true, true,
         "The symbol title come from other descriptor database. If you like to overwrite this title set this "
         "field to anything. (Can be NULL.)"},
        {"value_min", "", 3, false, true, ""},
        {"value_max", "", 3, false, true, ""},
        {"node_id", "", 3, false, false, ""},
        {"ordernum", "", 3, false, false, ""},
    };
    // The table is emptied first because every InitMgr call builds it anew; otherwise a second
    // call would list each column twice.
    m_descStruct.Clear();
    for (const Field& f : fields)
        m_descStruct.Add(GUIDescStructItem(f.key, f.kind, f.title, f.help, f.shown, f.nullable));
}

// Reads the stored state from the file, without edits that exist only in memory, and gives the
// caller an object of its own with an empty title. Null means that the database is not open; an
// unknown id gives an empty profile.
std::unique_ptr<MultiGraphDesc> MultiGraphDescManager::LoadMultiGraphDescProfile(int profileId)
{
    if (!m_descDB || !m_descDB->IsOpen())
        return nullptr;
    return ReadDesc(*m_descDB, profileId);
}

// As with the descriptors, the result is a separate object that is not entered in the map, and its
// title is left empty.
std::unique_ptr<MultiGraphTheme> MultiGraphDescManager::LoadMultiGraphThemeProfile(int profileId)
{
    if (!m_themeDB || !m_themeDB->IsOpen())
        return nullptr;
    return ReadTheme(*m_themeDB, profileId);
}

// ---- readers ----

MultiGraphDesc* MultiGraphDescManager::FindMultiGraphDesc(unsigned id) const
{
    // No substitute is offered here. The writing methods rely on this: an unknown id makes them
    // refuse, where the fallback of GetMultiGraphDesc would have them write to profile 1.
    const auto it = m_descHash.find(id);
    return it == m_descHash.end() ? nullptr : it->second.get();
}

MultiGraphTheme* MultiGraphDescManager::FindMultiGraphTheme(unsigned id) const
{
    const auto it = m_themeHash.find(id);
    return it == m_themeHash.end() ? nullptr : it->second.get();
}

// Warns once for each pair of kind and id until InitMgr clears the set, since the getters may be
// asked for the same missing id again and again. The first letter of `kind` tells "profile" (0)
// from "theme" (1), so profile 4 and theme 4 are counted separately.
void MultiGraphDescManager::fallbackLogged(const char* kind, unsigned id, bool toFirst)
{
    const int which = kind[0] == 'p' ? 0 : 1;
    if (!m_fallbackLogged.insert({which, id}).second)
        return;
    Logger::log(LOG_WARNING, wxString::Format("log graph %s %u is not loaded, using %s", kind, id,
                                              toFirst ? wxString::Format("%s 1", kind) : "built-in values"));
}

// The result is not null, but it may belong to another id: if 9 is not loaded, the caller gets
// profile 1, or the shared empty descriptor when 1 is missing too. Code that is going to change
// the object should compare its id first. The manager keeps ownership.
MultiGraphDesc* MultiGraphDescManager::GetMultiGraphDesc(unsigned id)
{
    if (MultiGraphDesc* desc = FindMultiGraphDesc(id))
        return desc;
    MultiGraphDesc* first = FindMultiGraphDesc(1);
    fallbackLogged("profile", id, first != nullptr);
    return first ? first : &m_emptyDesc;
}

// Works as GetMultiGraphDesc does, with theme 1 and then the empty theme, whose getters answer
// with the caller's defaults.
MultiGraphTheme* MultiGraphDescManager::GetMultiGraphTheme(unsigned id)
{
    if (MultiGraphTheme* theme = FindMultiGraphTheme(id))
        return theme;
    MultiGraphTheme* first = FindMultiGraphTheme(1);
    fallbackLogged("theme", id, first != nullptr);
    return first ? first : &m_emptyTheme;
}

namespace {
template <class Map, class Title>
std::vector<std::pair<unsigned, wxString>> ProfilesByTitle(const Map& profiles, Title title)
{
    std::vector<std::pair<unsigned, wxString>> out;
    for (const auto& entry : profiles)
        out.emplace_back(entry.first, title(*entry.second));
    // The map delivers the entries by ascending id and the sort is stable, so profiles with the
    // same title stay in id order.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

// Lists what the file holds, while ProfilesByTitle lists what is loaded. Rows are appended to
// `list`; a closed database adds none.
void ProfileRows(wxSQLite3Database* db, wxVariantHashArray& list)
{
    if (!db || !db->IsOpen())
        return;
    wxSQLite3ResultSet rows = db->ExecuteQuery("select * from profiles order by title asc;");
    while (rows.NextRow())
    {
        wxVariantHash row;
        row["id"] = static_cast<long>(rows.GetInt("id"));
        row["title"] = wxSqliteHelper::Text(rows, "title");
        list.Add(row);
    }
}
} // namespace

std::vector<std::pair<unsigned, wxString>> MultiGraphDescManager::GetMultiGraphDescProfiles() const
{
    return ProfilesByTitle(m_descHash, [](const MultiGraphDesc& d) { return d.m_title; });
}

std::vector<std::pair<unsigned, wxString>> MultiGraphDescManager::GetMultiGraphThemeProfiles() const
{
    return ProfilesByTitle(m_themeHash, [](const MultiGraphTheme& t) { return t.m_title; });
}

void MultiGraphDescManager::GetMultiGraphDescProfiles(wxVariantHashArray& list)
{
    ProfileRows(m_descDB.get(), list);
}

void MultiGraphDescManager::GetMultiGraphThemeProfiles(wxVariantHashArray& list)
{
    ProfileRows(m_themeDB.get(), list);
}

// Changes memory only; SaveMultiGraphDesc writes it to the file. The stored object is filled in
// place, so pointers that others hold to it stay valid.
bool MultiGraphDescManager::SetMultiGraphDesc(const MultiGraphDesc& source, unsigned id)
{
    MultiGraphDesc* stored = FindMultiGraphDesc(id);
    if (!stored)
        return false;
    stored->Set(&source);
    // Set has copied the id of the source as well. If a copy of profile 2 is applied to profile 5,
    // the object would otherwise carry id 2 and its lanes would be saved under profile 2.
    stored->m_id = static_cast<int>(id);
    return true;
}

bool MultiGraphDescManager::SetMultiGraphTheme(const MultiGraphTheme& source, unsigned id)
{
    MultiGraphTheme* stored = FindMultiGraphTheme(id);
    if (!stored)
        return false;
    stored->m_values = source.m_values;
    stored->m_values["id"] = static_cast<long>(id);
    // The flag is taken over from the source because SaveMultiGraphTheme writes nothing without
    // it. SaveMultiGraphDesc does not look at the flag, so the descriptor version can leave it
    // cleared.
    stored->m_changed = source.m_changed;
    return true;
}

// Takes ownership and files the object under its own id. An object already stored there is
// destroyed without notice to the observers, and nothing is written to the database. `desc` must
// not be null.
void MultiGraphDescManager::AddDesc(std::unique_ptr<MultiGraphDesc> desc)
{
    const unsigned id = static_cast<unsigned>(desc->m_id);
    m_descHash[id] = std::move(desc);
}

void MultiGraphDescManager::AddTheme(std::unique_ptr<MultiGraphTheme> theme)
{
    const unsigned id = theme->GetId();
    m_themeHash[id] = std::move(theme);
}

// Both observer lists draw their handles from one counter, so a handle is unique across them, but
// it must be given back to the remove method that belongs to its list.
int MultiGraphDescManager::AddDropObserver(std::function<void(unsigned)> observer)
{
    m_dropObservers[++m_nextObserver] = std::move(observer);
    return m_nextObserver;
}

void MultiGraphDescManager::RemoveDropObserver(int handle)
{
    m_dropObservers.erase(handle);
}

int MultiGraphDescManager::AddThemeDropObserver(std::function<void(unsigned)> observer)
{
    m_themeDropObservers[++m_nextObserver] = std::move(observer);
    return m_nextObserver;
}

void MultiGraphDescManager::RemoveThemeDropObserver(int handle)
{
    m_themeDropObservers.erase(handle);
}

void MultiGraphDescManager::notifyDrop(unsigned descId)
{
    // The loop runs over a copy, so an observer may add or remove observers during its call
    // without invalidating the iteration. One that is removed meanwhile is still called in this
    // round.
    const auto observers = m_dropObservers;
    for (const auto& observer : observers)
        observer.second(descId);
}

// ---- writers ----

int MultiGraphDescManager::InsertSymbol(const wxVariantHash& symbol, int nodeId)
{
    if (!m_descDB || !m_descDB->IsOpen())
        return -1;
    wxString columns;
    wxString marks;
    std::vector<std::pair<const GUIDescStructItem*, wxVariant>> values;
    // Keys the entry lacks are left out of the statement, so their columns stay NULL. The lane
    // comes from `nodeId`, whatever the entry says. An entry with just "name" and "color" gives
    // "insert into symbols (name, color, node_id) values (?, ?, ?);".
    for (size_t i = 0; i < m_descStruct.size(); ++i)
    {
        const GUIDescStructItem& field = m_descStruct[i];
        wxVariant value;
        if (field.name == "node_id")
            value = static_cast<long>(nodeId);
        else
        {
            const auto it = symbol.find(field.name);
            if (it == symbol.end())
                continue;
            value = it->second;
        }
        columns << (columns.empty() ? "" : ", ") << field.name;
        marks << (marks.empty() ? "?" : ", ?");
        values.emplace_back(&field, value);
    }
    wxSQLite3Statement statement =
        m_descDB->PrepareStatement("insert into symbols (" + columns + ") values (" + marks + ");");
    // `values` was filled in step with the column list, so position i belongs to placeholder i +
    // 1; SQLite counts parameters from 1.
    for (size_t i = 0; i < values.size(); ++i)
        BindValue(statement, static_cast<int>(i + 1), *values[i].first, values[i].second);
    statement.ExecuteUpdate();
    // Must be read before another insert on this connection, which would replace the value.
    return static_cast<int>(m_descDB->GetLastRowId().GetValue());
}

// Writes every field of the table, with NULL for each key the entry lacks. The caller therefore
// has to pass the complete entry, "node_id" included; a bag holding only the changed keys would
// blank the other columns and detach the row from its lane.
void MultiGraphDescManager::UpdateSymbol(const wxVariantHash& symbol)
{
    if (!m_descDB || !m_descDB->IsOpen())
        return;
    wxString sets;
    for (size_t i = 0; i < m_descStruct.size(); ++i)
        sets << (i ? ", " : "") << m_descStruct[i].name << " = ?";
    wxSQLite3Statement statement =
        m_descDB->PrepareStatement("update symbols set " + sets + " where id = ?;");
    for (size_t i = 0; i < m_descStruct.size(); ++i)
    {
        const auto it = symbol.find(m_descStruct[i].name);
        if (it == symbol.end())
            statement.BindNull(static_cast<int>(i + 1));
        else
            BindValue(statement, static_cast<int>(i + 1), m_descStruct[i], it->second);
    }
    // The id takes the placeholder after the fields: with the 13 fields of the table it is number
    // 14.
    statement.Bind(static_cast<int>(m_descStruct.size() + 1), IdOf(symbol));
    statement.ExecuteUpdate();
}

namespace {
// Binds placeholders 1 to 4 for both the insert and the update of a lane, so both statements must
// name title, ordernum, profile_id and flagdisplayratio in this order. An absent title becomes
// NULL, and an absent or unreadable ratio becomes 0.
void BindNodeColumns(wxSQLite3Statement& statement, const MultiGraphDescNode& node, int profileId)
{
    const auto title = node.m_props.find("title");
    if (title == node.m_props.end())
        statement.BindNull(1);
    else
        statement.Bind(1, title->second.MakeString());
    statement.Bind(2, IdOf(node.m_props, "ordernum"));
    statement.Bind(3, profileId);
    const auto ratio = node.m_props.find("flagdisplayratio");
    double value = 0;
    if (ratio == node.m_props.end() || !ratio->second.Convert(&value))
        value = 0;
    statement.Bind(4, value);
}
} // namespace

// `renumbered` also selects the mode: with a map this is part of a save, without one it makes an
// independent copy. The map receives old id to new row id, so a lane -2 stored as row 14 adds -2
// to 14. Lanes and entries can share the map because GetNewItemID numbers both from one counter.
// Gives -1 when the database is not open.
int MultiGraphDescManager::InsertNode(const MultiGraphDescNode& node, int profileId, IdMap* renumbered)
{
    if (!m_descDB || !m_descDB->IsOpen())
        return -1;
    wxSQLite3Statement statement = m_descDB->PrepareStatement(
        "insert into nodes (title, ordernum, profile_id, flagdisplayratio) values (?, ?, ?, ?);");
    BindNodeColumns(statement, node, profileId);
    statement.ExecuteUpdate();
    const int nodeId = static_cast<int>(m_descDB->GetLastRowId().GetValue());
    if (renumbered)
        (*renumbered)[IdOf(node.m_props)] = nodeId;
    for (const wxVariantHash& entry : node.m_symbols)
    {
        // Within a save an entry that has a row (moved here from another lane) moves its row; a copy
        // (save-as) gives every entry a row of its own.
        const int entryId = IdOf(entry);
        if (renumbered && entryId > 0)
        {
            // A copy is changed because the lane is const here; the save puts the new "node_id"
            // into the stored entry after its commit.
            wxVariantHash moved = entry;
            moved["node_id"] = static_cast<long>(nodeId);
            UpdateSymbol(moved);
            continue;
        }
        const int newId = InsertSymbol(entry, nodeId);
        if (renumbered)
            (*renumbered)[entryId] = newId;
    }
    return nodeId;
}

// Stores the entries first and the lane's own row last. The lane must carry "profile_id" in its
// properties, since that value is written back; SaveMultiGraphDesc sets it beforehand.
void MultiGraphDescManager::UpdateNode(const MultiGraphDescNode& node, IdMap* renumbered)
{
    if (!m_descDB || !m_descDB->IsOpen())
        return;
    const int nodeId = IdOf(node.m_props);
    for (const wxVariantHash& entry : node.m_symbols)
    {
        const int entryId = IdOf(entry);
        // A negative id marks an entry that has no row yet. Others are updated with this lane's
        // id, which also brings over an entry that was moved here from another lane.
        if (entryId < 0)
        {
            const int newId = InsertSymbol(entry, nodeId);
            if (renumbered)
                (*renumbered)[entryId] = newId;
            continue;
        }
        wxVariantHash here = entry;
        here["node_id"] = static_cast<long>(nodeId);
        UpdateSymbol(here);
    }
    wxSQLite3Statement statement = m_descDB->PrepareStatement(
        "update nodes set title = ?, ordernum = ?, profile_id = ?, flagdisplayratio = ? where id = ?;");
    BindNodeColumns(statement, node, IdOf(node.m_props, "profile_id"));
    statement.Bind(5, nodeId);
    statement.ExecuteUpdate();
}

// Replaces the stored entry with the same id and, when it has a row, updates that row right away.
// A failed write is only logged: the change stays in memory and the result is still true. False
// means that the profile is not loaded, or that the entry has no id or is not found.
bool MultiGraphDescManager::UpdateSymbol(unsigned descId, const wxVariantHash& entry)
{
    MultiGraphDesc* desc = FindMultiGraphDesc(descId);
    const auto id = entry.find("id");
    if (!desc || id == entry.end())
        return false;
    for (MultiGraphDescNode& node : desc->m_nodes)
        for (wxVariantHash& stored : node.m_symbols)
        {
            const auto storedId = stored.find("id");
            // The ids are compared as variants, so both must hold the same type; loaded and saved
            // ids are long.
            if (storedId == stored.end() || storedId->second != id->second)
                continue;
            stored = entry;
            // The graph's pick is kept at once; an entry not saved yet goes in with the profile's save.
            if (IdOf(entry) > 0 && m_descDB && m_descDB->IsOpen())
            {
                try
                {
                    UpdateSymbol(entry);
                }
                catch (const wxSQLite3Exception& e)
                {
                    Logger::log(LOG_ERROR, m_descFile + ": the symbol cannot be saved: " + e.GetMessage());
                }
            }
            return true;
        }
    return false;
}

// Writes every lane and entry of the profile, whatever `m_changed` says. On a database error the
// transaction is rolled back and the exception thrown on; the object keeps its temporary ids and
// its lists of removed items, so the save can be tried again.
bool MultiGraphDescManager::SaveMultiGraphDesc(unsigned profileId, IdMap* renumbered)
{
    MultiGraphDesc* desc = FindMultiGraphDesc(profileId);
    if (!desc || !m_descDB || !m_descDB->IsOpen())
        return false;
    IdMap ids;
    try
    {
        wxSQLite3Transaction transaction(m_descDB.get());
        for (const MultiGraphDescNode& node : desc->m_nodes)
        {
            if (IdOf(node.m_props) < 0)
                InsertNode(node, desc->m_id, &ids);
            else
            {
                // The profile id is set on a copy, so the stored lanes are not touched before the
                // commit has succeeded.
                MultiGraphDescNode own = node;
                own.m_props["profile_id"] = static_cast<long>(desc->m_id);
                UpdateNode(own, &ids);
            }
        }
        // Deletions have to follow the updates. An entry moved from lane 3 to lane 5 has its row
        // pointing to 5 by now, so deleting the symbols of lane 3 does not take it along.
        for (int id : desc->m_deletedSymbolIds)
            m_descDB->ExecuteUpdate(wxString::Format("delete from symbols where id=%i;", id));
        for (int id : desc->m_deletedNodeIds)
        {
            m_descDB->ExecuteUpdate(wxString::Format("delete from nodes where id=%i;", id));
            m_descDB->ExecuteUpdate(wxString::Format("delete from symbols where node_id=%i;", id));
        }
        transaction.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR, m_descFile + ": the profile cannot be saved: " + e.GetMessage());
        throw Named(e, m_descFile);
    }
    // The saved items now carry their row ids, so the next save updates them instead of adding them again.
    for (MultiGraphDescNode& node : desc->m_nodes)
    {
        // The old id has to be read before it is replaced, because it is the key into the map.
        // With -1 mapped to 12, the lane gets id 12 and its entries get node_id 12.
        const int old = IdOf(node.m_props);
        const auto found = ids.find(old);
        if (found != ids.end())
            node.m_props["id"] = static_cast<long>(found->second);
        node.m_props["profile_id"] = static_cast<long>(desc->m_id);
        const long nodeId = IdOf(node.m_props);
        for (wxVariantHash& entry : node.m_symbols)
        {
            const auto entryId = ids.find(IdOf(entry));
            // Only temporary ids are exchanged; an entry that already had a row keeps its id.
            if (entryId != ids.end() && IdOf(entry) < 0)
                entry["id"] = static_cast<long>(entryId->second);
            entry["node_id"] = nodeId;
        }
    }
    // The removals are now in the file. They are forgotten only after the commit, since a failed
    // save still needs them.
    desc->m_deletedSymbolIds.clear();
    desc->m_deletedNodeIds.clear();
    desc->m_changed = false;
    if (renumbered)
        *renumbered = ids;
    return true;
}

// An unchanged theme counts as saved and gives true without touching the file. The title is not
// written here; SetMultiGraphThemeProfileTitle does that.
bool MultiGraphDescManager::SaveMultiGraphTheme(unsigned profileId)
{
    MultiGraphTheme* theme = FindMultiGraphTheme(profileId);
    if (!theme || !m_themeDB || !m_themeDB->IsOpen())
        return false;
    if (!theme->m_changed)
        return true;
    try
    {
        wxSQLite3Transaction transaction(m_themeDB.get());
        // The statement changes existing rows and adds none, so it reaches just the values that
        // have a row for this profile.
        wxSQLite3Statement statement = m_themeDB->PrepareStatement(
            "update tvalues set tvalue = ? where prop_id = ? and profile_id = ?;");
        for (const auto& value : theme->m_values)
        {
            // A name without a property id is skipped, which keeps bookkeeping such as "id" out of
            // the table when no property bears that name.
            const auto property = m_themePropertyIds.find(value.first);
            if (property == m_themePropertyIds.end())
                continue;
            // A prepared statement that has run must be reset before SQLite accepts new bindings.
            statement.Reset();
            statement.Bind(1, theme->MakeString(value.first));
            statement.Bind(2, property->second);
            statement.Bind(3, static_cast<int>(profileId));
            statement.ExecuteUpdate();
        }
        transaction.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR, m_themeFile + ": the theme cannot be saved: " + e.GetMessage());
        throw Named(e, m_themeFile);
    }
    theme->m_changed = false;
    return true;
}

// Copies the profile as it stands in memory, unsaved edits included, into new rows; the source
// object and its rows stay as they are. A title already in use throws MVGE_PROFILE_EXISTS before
// anything is written. The returned object belongs to the manager.
MultiGraphDesc* MultiGraphDescManager::SaveAsMultiGraphDesc(unsigned profileId, const wxString& title)
{
    Logger::log(LOG_MESSAGE, "MultiGraphDescManager::SaveAsMultiGraphDesc title=" + title);
    MultiGraphDesc* source = FindMultiGraphDesc(profileId);
    if (!source || !m_descDB || !m_descDB->IsOpen())
        return nullptr;
    wxSQLite3Statement count = m_descDB->PrepareStatement("select count(*) from profiles where title = ?;");
    count.Bind(1, title);
    if (count.ExecuteScalar() > 0)
        throw MultiValueGraphException(MultiValueGraphException::MVGE_PROFILE_EXISTS, wxString());
    int newId = 0;
    try
    {
        wxSQLite3Transaction transaction(m_descDB.get());
        wxSQLite3Statement insert = m_descDB->PrepareStatement("insert into profiles (title) values (?);");
        insert.Bind(1, title);
        insert.ExecuteUpdate();
        newId = static_cast<int>(m_descDB->GetLastRowId().GetValue());
        // Without a map InsertNode gives every entry a row of its own. With one, entries that
        // already have rows would be moved out of the source profile.
        for (const MultiGraphDescNode& node : source->m_nodes)
            InsertNode(node, newId);
        transaction.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR, m_descFile + ": the profile cannot be saved as a new one: " + e.GetMessage());
        throw Named(e, m_descFile);
    }
    // Reading the new profile back gives its lanes and entries their row ids, which the source
    // object does not have. The title is set by hand because ReadDesc leaves it empty.
    std::unique_ptr<MultiGraphDesc> loaded = LoadMultiGraphDescProfile(newId);
    loaded->m_title = title;
    MultiGraphDesc* result = loaded.get();
    m_descHash[static_cast<unsigned>(newId)] = std::move(loaded);
    return result;
}

// Writes the values held in memory under a new profile id, so unsaved changes go into the copy
// while the source keeps its `m_changed` state.
MultiGraphTheme* MultiGraphDescManager::SaveAsMultiGraphTheme(unsigned profileId, const wxString& title)
{
    Logger::log(LOG_MESSAGE, "MultiGraphDescManager::SaveAsMultiGraphTheme title=" + title);
    MultiGraphTheme* source = FindMultiGraphTheme(profileId);
    if (!source || !m_themeDB || !m_themeDB->IsOpen())
        return nullptr;
    int newId = 0;
    try
    {
        wxSQLite3Transaction transaction(m_themeDB.get());
        wxSQLite3Statement insert = m_themeDB->PrepareStatement("insert into profiles (title) values (?);");
        insert.Bind(1, title);
        insert.ExecuteUpdate();
        newId = static_cast<int>(m_themeDB->GetLastRowId().GetValue());
        wxSQLite3Statement value = m_themeDB->PrepareStatement(
            "insert into tvalues (prop_id, profile_id, tvalue) values (?, ?, ?);");
        for (const auto& entry : source->m_values)
        {
            const auto property = m_themePropertyIds.find(entry.first);
            if (property == m_themePropertyIds.end())
                continue;
            value.Reset();
            value.Bind(1, property->second);
            value.Bind(2, newId);
            // MakeString produces the stored notation, so colours read back through SetByString as
            // colours.
            value.Bind(3, source->MakeString(entry.first));
            value.ExecuteUpdate();
        }
        transaction.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR, m_themeFile + ": the theme cannot be saved as a new one: " + e.GetMessage());
        throw Named(e, m_themeFile);
    }
    // The theme is read back from the file, so it holds the new "id" and just the values that were
    // written; the title has to be added.
    std::unique_ptr<MultiGraphTheme> loaded = LoadMultiGraphThemeProfile(newId);
    loaded->m_title = title;
    MultiGraphTheme* result = loaded.get();
    m_themeHash[static_cast<unsigned>(newId)] = std::move(loaded);
    return result;
}

namespace {
// Asks the file and not the loaded object. A closed database and an unknown id both give an empty
// title.
wxString TitleOf(wxSQLite3Database* db, unsigned profileId)
{
    if (!db || !db->IsOpen())
        return wxString();
    wxSQLite3ResultSet rows = db->ExecuteQuery(
        wxString::Format("select title from profiles where id=%i;", static_cast<int>(profileId)));
    return rows.NextRow() ? wxSqliteHelper::Text(rows, 0) : wxString();
}

void SetTitle(wxSQLite3Database& db, unsigned profileId, const wxString& title)
{
    // The title is bound as a parameter, so an apostrophe in it needs no escaping.
    wxSQLite3Statement statement = db.PrepareStatement("update profiles set title = ? where id = ?;");
    statement.Bind(1, title);
    statement.Bind(2, static_cast<int>(profileId));
    statement.ExecuteUpdate();
}
} // namespace

wxString MultiGraphDescManager::GetMultiGraphDescProfileTitle(unsigned profileId)
{
    return TitleOf(m_descDB.get(), profileId);
}

wxString MultiGraphDescManager::GetMultiGraphThemeProfileTitle(unsigned profileId)
{
    return TitleOf(m_themeDB.get(), profileId);
}

bool MultiGraphDescManager::SetMultiGraphDescProfileTitle(unsigned profileId, const wxString& title)
{
    MultiGraphDesc* desc = FindMultiGraphDesc(profileId);
    if (!desc || !m_descDB || !m_descDB->IsOpen())
        return false;
    // The file is written first: if that throws, the title in memory is still the stored one. The
    // exception reaches the caller as it is, without the file name that the save methods add.
    SetTitle(*m_descDB, profileId, title);
    desc->m_title = title; // the graph's menu shows the new title at once
    return true;
}

bool MultiGraphDescManager::SetMultiGraphThemeProfileTitle(unsigned profileId, const wxString& title)
{
    MultiGraphTheme* theme = FindMultiGraphTheme(profileId);
    if (!theme || !m_themeDB || !m_themeDB->IsOpen())
        return false;
    // The same order as for descriptors: the title in memory changes only after the file has
    // accepted it.
    SetTitle(*m_themeDB, profileId, title);
    theme->m_title = title;
    return true;
}

// Removes the profile from the file and then from memory. If the database refuses, the exception
// is thrown on before the observers are told, and the loaded profile stays. Afterwards
// GetMultiGraphDesc answers this id with its fallback.
bool MultiGraphDescManager::DelMultiGraphDescProfile(unsigned profileId)
{
    if (!FindMultiGraphDesc(profileId) || !m_descDB || !m_descDB->IsOpen())
        return false;
    const int id = static_cast<int>(profileId);
    try
    {
        wxSQLite3Transaction transaction(m_descDB.get());
        // The symbols go first because they are found through the lanes; once the lanes were
        // deleted, the inner select would find nothing and the symbols would be left behind.
        m_descDB->ExecuteUpdate(wxString::Format(
            "delete from symbols where node_id in (select id from nodes where profile_id=%i);", id));
        m_descDB->ExecuteUpdate(wxString::Format("delete from nodes where profile_id=%i;", id));
        m_descDB->ExecuteUpdate(wxString::Format("delete from profiles where id=%i;", id));
        transaction.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR, m_descFile + ": the profile cannot be deleted: " + e.GetMessage());
        throw Named(e, m_descFile);
    }
    // The observers run while the descriptor is still in the map, so pointers to it are valid
    // during their calls; the erase then destroys it.
    notifyDrop(profileId);
    m_descHash.erase(profileId);
    return true;
}

bool MultiGraphDescManager::DelMultiGraphThemeProfile(unsigned profileId)
{
    if (!FindMultiGraphTheme(profileId) || !m_themeDB || !m_themeDB->IsOpen())
        return false;
    const int id = static_cast<int>(profileId);
    try
    {
        wxSQLite3Transaction transaction(m_themeDB.get());
        // The order of these two does not matter, because the values carry the profile id
        // themselves; the transaction makes them go together or not at all.
        m_themeDB->ExecuteUpdate(wxString::Format("delete from profiles where id=%i;", id));
        m_themeDB->ExecuteUpdate(wxString::Format("delete from tvalues where profile_id=%i;", id));
        transaction.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR, m_themeFile + ": the theme cannot be deleted: " + e.GetMessage());
        throw Named(e, m_themeFile);
    }
    // An editor of the theme lets go before the object goes, instead of editing another theme.
    const auto observers = m_themeDropObservers;
    for (const auto& observer : observers)
        observer.second(profileId);
    m_themeHash.erase(profileId);
    return true;
}
