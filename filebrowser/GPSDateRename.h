// Renaming of logs read from the ECU's card after their first GPS date: the base name of such a log ends
// with the 19-character date and time of the download ("2015.03.13-14.25.10"), which gives way to the
// date and time of the first GPS fix. The job reads one log on a worker thread; the renames never replace
// a file; the folder's details and the recent files follow the new names.
#pragma once
#include "common/ProcessBase.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class VEZAPacket;
class wxEvtHandler;

namespace gpsdate {
/// The date and time of a GPS packet (type 7, subtype 32, payload over 20 bytes) as
/// "2013.05.21-14.30.50"; false for other packets, years before 2011 and dates or times no clock shows.
bool DateOf(const VEZAPacket& packet, wxString& text);
/// The same test over a raw payload (bytes after the length byte).
bool DateOfPayload(const unsigned char* payload, size_t length, wxString& text);
/// The path the log gets: the last 19 characters of its base name replaced by `stamp`, then "(1)." to
/// "(49)." before the extension while a name is taken; empty when all are taken.
wxString NewPath(const wxString& oldPath, const wxString& stamp);
/// Renames without ever replacing an existing file; false (the log keeps its name) otherwise.
bool RenameNoReplace(const wxString& from, const wxString& to);
/// The stamp's moment in seconds since 1970 (local time); -1 when it cannot be represented.
int32_t StampTime(const wxString& stamp);

/// The card logs of a folder not yet checked, full paths ("SDCard" in the name, any case).
wxArrayString UncheckedCardLogs(const wxString& folder);

struct Renamed
{
    wxString oldPath, oldName, newPath, newName;
    int32_t gpsTime = -1;
};
/// Writes the new names and the check into the folder's details and the new paths into `recentDb`.
/// False (and logged) when a database cannot be opened; single statements that fail are skipped.
bool UpdateDatabases(const wxString& folder, const std::vector<Renamed>& renamed,
                     const wxArrayString& noGpsDate, const wxString& recentDb);

/// Job results, posted as a GeneralEvent (id 0) whose integer is one of these; the text holds the date.
enum Result
{
    FOUND = 1,
    NO_DATE = 0,
    UNREADABLE = -1,
    ABORTED = -2
};

/// Reads one log on a worker thread up to its first usable GPS date (at most `limit` packets).
class Job : public ProcessBase, public Interruptable
{
public:
    static constexpr unsigned NO_LIMIT = 0xFFFFFFFFu;
    Job(const wxString& file, wxEvtHandler* handler, unsigned limit);
    ~Job() override;
    bool process() override;
    void Abort() override { m_aborted = true; }

private:
    void sendEvent(int result, const wxString& text = wxString());

    wxString m_file;
    wxEvtHandler* m_handler;
    bool m_started = false;
    unsigned m_limit;
    unsigned m_count = 0;
};
} // namespace gpsdate
