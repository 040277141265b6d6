// FileAnalyzeSQL: the analysis figures of block logs (highest rpm and MAP, trigger errors, GPS present) in
// the table "files" of the "quordetails.db" that lies in each log's own folder, the database the log browser
// lists a folder from. A log the folder's database does not know yet (one just written) gets a whole row.
#pragma once
#include "filebrowser/FileOpenSQL.h"
#include "loghistory/QuickAnalyze.h"

#include <wx/string.h>

#include <cstdint>

/// Process-wide store: every operation moves the one connection to the folder of the file it names. The
/// connection is shared by the GUI thread and the analysis worker, so every operation holds one lock.
class FileAnalyzeSQL
{
public:
    /// The database file kept in every browsed folder.
    static const wxString DatabaseName;

    /// Stores the four figures of `file` (full path). A new row takes the file's size, time and type
    /// ("QUORLOG file" for ".quorlog" when `info.fileType` is empty, else refused) and the version of
    /// `info` or, when that is 0.0.0, of the log's "Version" header. False when nothing was written.
    static bool addData(const wxString& file, FileInfo info);
    /// True when the file's row holds all four figures.
    static bool isAnalyzed(const wxString& file);
    /// Sets "hasGPS" of the file's row; a file without a row changes nothing.
    static void updateGPSdata(const wxString& file, bool hasGPS);
    /// Closes the connection (tests, program end).
    static void close();
};

/// The quick analysis's view of the store: database errors are logged here, never thrown into the worker.
class FileAnalyzeSQLStore : public FileAnalyzeStore
{
public:
    void addData(const wxString& file, const FileAnalysis& info) override;
    /// False, logged, when the folder's database cannot be opened.
    bool isAnalyzed(const wxString& file) override;
};
