/*
 * Finds the first usable GPS time in a log and supplies the steps for renaming the log after it.
 * UncheckedCardLogs names the candidates, a Job reads one log and posts its outcome as an event,
 * NewPath and RenameNoReplace choose and apply the new name, and UpdateDatabases records it. The
 * stamp text made by DateOfPayload ties them together: NewPath puts it into the name and StampTime
 * turns it into seconds.
 */
#include "filebrowser/GPSDateRename.h"

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAPacket.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"
#include "filebrowser/FileOpenSQL.h"

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gpsdate {

bool DateOfPayload(const unsigned char* p, size_t length, wxString& text)
{
    // Index 20 is the last byte read below, hence more than 20 bytes are required.
    if (!p || length <= 20 || p[2] != 32)
        return false;
    // Both words are big-endian. The date packs the day in the top 5 bits, the month in 4 and the
    // years since 2000 in the low 7: 43661 is 21 << 11 | 5 << 7 | 13, or 2013-05-21. The time is
    // decimal, hours * 1000 + minutes * 10 + tens of seconds: 14305 gives 14 hours, 1430 - 1400 =
    // 30 minutes and 10 * 5 = 50 seconds.
    const unsigned date = (p[17] << 8) | p[18];
    const unsigned time = (p[19] << 8) | p[20];
    const int year = static_cast<int>(date & 127) + 2000;
    const int month = static_cast<int>((date >> 7) & 15);
    const int day = static_cast<int>((date >> 11) & 31);
    const int hours = static_cast<int>(time / 1000);
    const int minutes = static_cast<int>(time / 10 - 100 * hours);
    const int seconds = 10 * static_cast<int>(time - 1000 * hours - 10 * minutes);
    if ((date & 127) <= 10)
        return false;
    // A date or time no clock shows (month 13, 31 April, 25 o'clock) is no fix to name a log after.
    if (month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year) || hours > 23 ||
        minutes > 59 || seconds > 59)
        return false;
    text = wxString::Format("%d.%02d.%02d-%02d.%02d.%02d", year, month, day, hours, minutes, seconds);
    return true;
}

bool DateOf(const VEZAPacket& packet, wxString& text)
{
    if (packet.getType() != 7)
        return false;
    return DateOfPayload(packet.data(), packet.size(), text);
}

wxString NewPath(const wxString& oldPath, const wxString& stamp)
{
    const wxFileName name(oldPath);
    wxString base = name.GetName();
    // A base name shorter than 19 characters is kept whole and the stamp is appended to it.
    if (base.length() >= 19)
        base.RemoveLast(19);
    const wxString start = name.GetPathWithSep() + base + stamp;
    const wxString extension = name.HasExt() ? "." + name.GetExt() : wxString();
    wxString candidate = start + extension;
    for (int n = 1; wxFileName::Exists(candidate) && n <= 49; ++n)
        candidate = start + wxString::Format("(%d)", n) + extension;
    // The loop also ends with "(49)" taken, so the last candidate is tested again. A free name may
    // be taken before the rename happens, which is why RenameNoReplace does its own check.
    return wxFileName::Exists(candidate) ? wxString() : candidate;
}

bool RenameNoReplace(const wxString& from, const wxString& to)
{
    const std::string source(from.fn_str()), target(to.fn_str());
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(),
                1u /* RENAME_NOREPLACE */) == 0)
        return true;
    // Only these two errors mean that the flag or the call is unsupported. Any other, such as a
    // taken target, is final and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // File systems without the no-replace rename: a hard link fails on a taken name, never replaces it.
    if (link(source.c_str(), target.c_str()) != 0)
        return false;
    if (unlink(source.c_str()) != 0)
    {
        // The log now has two names; dropping the new one leaves it under its old name, as a false
        // result promises.
        unlink(target.c_str());
        return false;
    }
    return true;
}

int32_t StampTime(const wxString& stamp)
{
    wxDateTime when;
    wxString::const_iterator end;
    if (!when.ParseFormat(stamp, "%Y.%m.%d-%H.%M.%S", &end) || !when.IsValid())
        return -1;
    // Ticks must fit the 32-bit date field, so moments before 1970 or past 2147483647 become -1.
    const long long seconds = when.GetTicks();
    return seconds < 0 || seconds > 2147483647LL ? -1 : static_cast<int32_t>(seconds);
}

wxArrayString UncheckedCardLogs(const wxString& folder)
{
    wxArrayString files;
    const wxString database = folder + wxFileName::GetPathSeparator() + filedetails::DatabaseName;
    if (!wxFileName::FileExists(database))
        return files;
    try
    {
        wxSQLite3Database db;
        wxSqliteHelper::Open(db, database, WXSQLITE_OPEN_READONLY);
        // NULL counts as unchecked, because a plain comparison with 0 would skip such rows. LIKE
        // ignores ASCII case in SQLite.
        wxSQLite3ResultSet rows =
            db.ExecuteQuery("SELECT fname FROM files WHERE (isgpsdatechk = 0 OR isgpsdatechk "
                            "IS NULL) AND fname LIKE '%SDCard%'");
        while (rows.NextRow())
        {
            const wxString name = wxSqliteHelper::Text(rows, 0);
            // A name from a copied-in database that leaves the folder is never renamed.
            if (filedetails::IsPlainName(name))
                files.Add(folder + wxFileName::GetPathSeparator() + name);
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::logf(LOG_ERROR, "The card logs of %s could not be looked up: %s", folder, e.GetMessage());
    }
    return files;
}

bool UpdateDatabases(const wxString& folder, const std::vector<Renamed>& renamed,
                     const wxArrayString& noGpsDate, const wxString& recentDb)
{
    // Both databases are opened before the first write, so if either fails to open, neither is
    // changed.
    wxSQLite3Database details, recent;
    try
    {
        wxSqliteHelper::Open(details, folder + wxFileName::GetPathSeparator() + filedetails::DatabaseName);
        wxSqliteHelper::Open(recent, recentDb);
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::logf(LOG_ERROR, "The renamed logs of %s were not recorded: %s", folder, e.GetMessage());
        return false;
    }
    // Binds the texts in order and slips `number` in at placeholder `numberAt`. With {newName,
    // oldName} and 2, the order is newName, number, oldName. Placeholders count from 1, so a
    // `numberAt` of 0 binds no number. A failed statement is logged and the rest go on.
    auto run = [](wxSQLite3Database& db, const char* sql, const std::vector<wxString>& texts, int number,
                  int numberAt) {
        try
        {
            wxSQLite3Statement statement = db.PrepareStatement(sql);
            int index = 1;
            for (const wxString& text : texts)
            {
                if (index == numberAt)
                    statement.Bind(index++, number);
                statement.Bind(index++, text);
            }
            statement.ExecuteUpdate();
        }
        catch (const wxSQLite3Exception& e)
        {
            Logger::logf(LOG_ERROR, "A renamed log was not recorded: %s", e.GetMessage());
        }
    };
    for (const Renamed& r : renamed)
    {
        run(details, "UPDATE files SET fname = ?, fdate = ?, isgpsdatechk = 1 WHERE fname = ?",
            {r.newName, r.oldName}, r.gpsTime, 2);
        run(recent, "UPDATE recentfiles SET fname = ? WHERE fname = ?", {r.newPath, r.oldPath}, 0, 0);
    }
    // These must be bare names as stored in fname, not the full paths UncheckedCardLogs returns.
    // The mark keeps that lookup from offering them again.
    for (const wxString& name : noGpsDate)
        run(details, "UPDATE files SET isgpsdatechk = 1 WHERE fname = ?", {name}, 0, 0);
    return true;
}

Job::Job(const wxString& file, wxEvtHandler* handler, unsigned limit)
    : m_file(file), m_handler(handler), m_limit(limit)
{
}

Job::~Job()
{
    // Done here, while the members process() uses still exist.
    stopForDestruction();
}

void Job::sendEvent(int result, const wxString& text)
{
    if (!m_handler)
        return;
    // The event is queued, so the handler runs in its own thread's event loop and not on the
    // worker.
    GeneralEvent event(0);
    event.SetInt(result);
    event.SetString(text);
    m_handler->AddPendingEvent(event);
}

bool Job::process()
{
    // A job runs once; a second call returns without posting anything. Each path returns false, so
    // the outcome is told only by the event.
    if (m_started)
        return false;
    m_started = true;
    if (!wxFileName::FileExists(m_file))
    {
        sendEvent(UNREADABLE);
        return false;
    }
    QuorLogReader reader;
    reader.SetInputFile(m_file);
    if (reader.ParseHeader() < 0)
    {
        sendEvent(UNREADABLE);
        return false;
    }
    reader.reset();
    VEZAPacket packet;
    wxString date;
    while (true)
    {
        const int next = reader.getNext(packet);
        if (next == QuorLogReader::NEXT_END || next == QuorLogReader::NEXT_NO_HEADER)
        {
            sendEvent(NO_DATE);
            return false;
        }
        // With a limit of 3, packets 1 to 3 are examined and a fourth ends the job unexamined.
        // NO_LIMIT is the largest unsigned value, which the count can never exceed.
        if (++m_count > m_limit)
        {
            sendEvent(NO_DATE);
            return false;
        }
        // Checked once per packet, so an abort takes effect after the current read.
        if (IsAborted())
        {
            sendEvent(ABORTED);
            return false;
        }
        if (DateOf(packet, date))
        {
            sendEvent(FOUND, date);
            return false;
        }
    }
}
} // namespace gpsdate
