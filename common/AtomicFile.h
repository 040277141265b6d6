// Crash-safe whole-file writes: every settings file, store export and log rewrite goes through here so a
// failed write never leaves a truncated or half-written file behind.
#pragma once
#include <functional>
#include <string>
#include <wx/string.h>

class AtomicFile
{
public:
    /// Steps of a write at which a test may inject a failure.
    enum Stage
    {
        STAGE_CREATE,
        STAGE_WRITE,
        STAGE_SYNC,
        STAGE_RENAME
    };

    /// Writes the bytes to a temp file beside the target, flushes it to disk and renames it over the
    /// target (first removing the temp files of this target that ended processes left behind). The
    /// target keeps its permission bits (a new one gets `newMode`). On failure the old file
    /// is untouched, the temp file removed, false returned and the reason put into `error` when given.
    /// With `forceMode` the file gets `newMode` even when the old one had other bits (secrets).
    static bool write(const wxString& path, const std::string& bytes, wxString* error = nullptr,
                      int newMode = 0644, bool forceMode = false);

    /// Copies the file `source` (a regular file, never followed through a link) over `target` the same
    /// way, streamed, so files of any size keep the guarantee: the target is the old or the whole new file.
    static bool copy(const wxString& source, const wxString& target, wxString* error = nullptr,
                     int newMode = 0644);

    /// Removes the temp files in `folder` that writes of ended processes left behind (a kill in the middle
    /// of a write); each write does so for its own file, the start for the settings folder.
    static void removeLeftoversIn(const wxString& folder);

    /// Notes each write while it runs in `folder` (made when missing; empty: none), so that the temp file of
    /// a write its process never finished (a kill) can be found again wherever the target lay (an export
    /// to any folder); the start names the journal in the settings folder.
    static void keepJournalIn(const wxString& folder);
    /// Removes the temp files that the journal names for writes of ended processes, and their notes; a
    /// file is removed only when it is such a temp file by name, so a user's file is never touched.
    static void removeUnfinishedWrites();
    /// The same, removing only temp files inside the folder `within` (resolved; empty: anywhere): a run
    /// over notes of unknown origin (the fuzz target) deletes nothing outside its own folder.
    static void removeUnfinishedWritesWithin(const wxString& within);

    /// Flushes a file written by other means (a streamed log) to disk before it is renamed into place.
    static bool syncToDisk(const wxString& path);

    /// Reads a whole file of at most `maxBytes`; false for a missing, unreadable or larger file.
    static bool readAll(const wxString& path, std::string& bytes, size_t maxBytes, wxString* error = nullptr);

    /// Settings and store files are small; anything beyond this is not one of ours.
    static const size_t MAX_SETTINGS_BYTES = 16 * 1024 * 1024;

    /// Installs a hook asked before each stage; returning true makes that stage fail. For tests only:
    /// permissions cannot simulate a full disk when the tests run as root.
    class ScopedFault
    {
    public:
        explicit ScopedFault(std::function<bool(Stage)> hook);
        ~ScopedFault();
        ScopedFault(const ScopedFault&) = delete;
        ScopedFault& operator=(const ScopedFault&) = delete;

    private:
        std::function<bool(Stage)> m_previous;
    };
};
