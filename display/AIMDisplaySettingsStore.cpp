/*
 * Loads display modes, dot position titles and predefined channels from an SQLite file into memory
 * while the object is constructed. The constructor checks that the file exists, then hands over to
 * read(), which runs its queries in a fixed order and appends the rows to the member lists. Any
 * database error ends up in m_error, and the lists are then emptied together, so callers see
 * either the whole store or nothing.
 */
#include "display/AIMDisplaySettingsStore.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"

#include <wx/filename.h>
#include <wx/wxsqlite3.h>

wxString AIMDisplaySettingsStore::defaultPath()
{
    return DirHelper::GetPath(DH_CONFIG, true) + FILE_NAME;
}

AIMDisplaySettingsStore::AIMDisplaySettingsStore(const wxString& path)
{
    if (!wxFileName::FileExists(path))
        m_error = "the file is missing";
    else
    {
        try
        {
            read(path);
        }
        catch (const wxSQLite3Exception& e)
        {
            m_error = e.GetMessage();
        }
    }
    // An exception can strike after some lists are filled, for instance in the channel query when
    // modes and titles are already in, so everything is cleared below.
    if (m_error.empty())
        return;
    for (auto& lists : m_modes)
        for (auto& list : lists)
            list.clear();
    for (auto& titles : m_dotTitles)
        titles.Clear();
    m_channels.clear();
    Logger::log(LOG_MESSAGE, "The Zelta display settings \"" + path + "\" could not be read (" + m_error +
                                 "); no display modes, "
                                 "dot positions or predefined channels are offered.");
}

// Throws wxSQLite3Exception to the constructor on the first failing query.
void AIMDisplaySettingsStore::read(const wxString& path)
{
    wxSQLite3Database db;
    wxSqliteHelper::Open(db, path, WXSQLITE_OPEN_READONLY);
    for (int bottom = 0; bottom < 2; ++bottom)
        for (int aim = 0; aim < 2; ++aim)
        {
            wxSQLite3ResultSet rows =
                db.ExecuteQuery(wxString::Format("SELECT name, iscustom, isfixedvar FROM aimmodes WHERE "
                                                 "isbottom=%d AND isaim=%d ORDER BY id ASC",
                                                 bottom, aim));
            while (rows.NextRow())
            {
                AIMDisplayMode mode;
                mode.name = wxSqliteHelper::Text(rows, "name");
                // A NULL in the column reads as 0 and so as false.
                mode.custom = rows.GetInt("iscustom", 0) != 0;
                mode.fixedVar = rows.GetInt("isfixedvar", 0) != 0;
                // The index comes from the row order, not from the id: ids 3, 7 and 9 become modes
                // 0, 1 and 2.
                m_modes[bottom][aim].push_back(mode);
            }
        }
    for (int bottom = 0; bottom < 2; ++bottom)
    {
        wxSQLite3ResultSet rows = db.ExecuteQuery(
            wxString::Format("SELECT * FROM aimdotposition WHERE isbottom=%d ORDER BY value", bottom));
        while (rows.NextRow())
        {
            const wxString title = wxSqliteHelper::Text(rows, "title");
            // Skipped rows take no index, so later titles move up by one.
            if (title != "INVALID")
                m_dotTitles[bottom].Add(title);
        }
    }
    wxSQLite3ResultSet rows = db.ExecuteQuery("SELECT * FROM aimchannels ORDER BY channelname");
    while (rows.NextRow())
    {
        AIMPredefinedChannel channel;
        channel.name = wxSqliteHelper::Text(rows, "channelname");
        channel.settings.channelId = wxSqliteHelper::Text(rows, "channelid");
        channel.settings.a = wxSqliteHelper::Text(rows, "a");
        channel.settings.b = wxSqliteHelper::Text(rows, "b");
        channel.settings.conversion = wxSqliteHelper::Text(rows, "conversion");
        channel.settings.dotTop = wxSqliteHelper::Text(rows, "dottop");
        channel.settings.dotBottom = wxSqliteHelper::Text(rows, "dotbottom");
        m_channels.push_back(channel);
    }
}
