// Zip archives: the entry sources (a file on disk, a text in memory), the archive writer and the
// bounded, path-checked unpacker, and the two worker jobs built on them (creator and extractor).
#pragma once

#include "common/GeneralEvent.h"
#include "common/Observable.h"
#include "common/ProcessBase.h"
#include "common/wxVariantHash.h"

#include <wx/dynarray.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class wxFFileOutputStream;
class wxZipOutputStream;

/// A source of bytes with the path under which it is stored in an archive.
class wxZipDataEntryBase
{
public:
    explicit wxZipDataEntryBase(const wxString& entryPath);
    virtual ~wxZipDataEntryBase();
    wxZipDataEntryBase(const wxZipDataEntryBase&) = delete;
    wxZipDataEntryBase& operator=(const wxZipDataEntryBase&) = delete;

    /// Reads up to `size` bytes; the count read, 0 at the end or without a stream.
    virtual unsigned int Read(char* buffer, unsigned int size);
    /// The source's length in bytes; only for an entry that IsOk.
    virtual wxFileOffset GetFullSize();
    virtual wxString GetEntryPath();
    virtual bool IsOk();

protected:
    wxString m_entryPath;
    wxInputStream* m_stream = nullptr;
};

/// A file on disk, stored under entryFolder/<its own name> (or its bare name with an empty folder).
class wxZipDataEntryFile : public wxZipDataEntryBase
{
public:
    wxZipDataEntryFile(const wxString& filePath, const wxString& entryFolder);
    wxString GetEntryPath() override;

private:
    wxString m_filePath;
};

/// A text held in memory, stored as its UTF-8 bytes.
class wxZipDataEntryString : public wxZipDataEntryBase
{
public:
    wxZipDataEntryString(const wxString& content, const wxString& entryPath);

private:
    wxString m_content;
};

WX_DEFINE_ARRAY_PTR(wxZipDataEntryBase*, wxZipDataEntryBasePtrArray);

/// Writes one archive entry by entry and tells whether the whole archive reached the disk.
class ZipArchiveWriter
{
public:
    /// Creates (or truncates) the archive file at once.
    explicit ZipArchiveWriter(const wxString& archivePath);
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter&) = delete;
    ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

    /// Copies the entry in pieces of `chunkSize` bytes, calling `onChunk` with each piece's size.
    /// False (and the error kept) when the archive cannot be written.
    bool AddEntry(wxZipDataEntryBase& entry, unsigned int chunkSize,
                  const std::function<void(long)>& onChunk);
    /// Finishes the archive; false when it or anything before it failed. Closing twice is harmless.
    bool Close();
    /// The first failure, empty while everything was written.
    const wxString& GetError() const { return m_error; }

private:
    void Fail(const wxString& message);

    wxString m_path;
    std::unique_ptr<wxFFileOutputStream> m_file;
    std::unique_ptr<wxZipOutputStream> m_zip;
    bool m_closed = false;
    wxString m_error;
};

/// What happened to one entry while unpacking.
struct ZipExtractedFile
{
    wxString target; ///< the path written
    int index = 0;   ///< 1-based position of the entry in the archive
    int percent = 0; ///< 100 * index / entry count, never above 100
};

/// Unpacks every entry of `archive` below `targetFolder` (which ends with the separator), streaming
/// each entry in pieces. Entries named absolutely or with a ".." component, folder entries and files
/// that cannot be created are skipped. `onFile` is called after each written file. Returns the
/// number of files written. An archive that ZipArchiveRefusal refuses writes nothing; its reason goes
/// to `error`.
int ExtractZipStream(wxInputStream& archive, const wxString& targetFolder,
                     const std::function<void(const ZipExtractedFile&)>& onFile, wxString* error = nullptr);

/// Why a seekable archive must not be read at all (entries listed in a central directory of size 0);
/// empty when it may be read. The stream is put back where it was.
wxString ZipArchiveRefusal(wxInputStream& archive);

/// The names of the file entries ExtractZipStream would skip for their names (leaving the target, naming
/// no file), as the archive spells them. The stream is put back where it was.
std::vector<wxString> ZipEntriesNotUnpacked(wxInputStream& archive);

/// Whether an entry name would stay inside the folder it is unpacked into and can name a file there: a name
/// holding a code that is no character (the toolkit's UTF-8 decoder passes codes beyond U+10FFFF) has no
/// file name on any system.
bool IsSafeZipEntryName(const wxString& name);

/// Writes an archive from a list of entries, one entry per step, on its worker, and reports its progress
/// to a handler as queued events.
class wxZipArchiveCreator : public ProcessBase
{
public:
    /// Takes over the entries; the archive file is created at once. A handler gets ProgressEvents (id -1):
    /// key 0 the total size at once, keys 2 (written) and 0 after every chunk, and at the end key 1 = true
    /// and key 3 = the archive path, plus key 4 = -1 when the archive could not be written completely.
    wxZipArchiveCreator(const wxString& archivePath, const wxZipDataEntryBasePtrArray& entries,
                        wxEvtHandler* handler = nullptr);
    ~wxZipArchiveCreator() override;

    bool process() override;
    void reset() override {}
    void finished() override;

    /// Sum of the sizes of the usable entries.
    long GetTotalSize() const { return m_totalSize; }
    /// The failure of the archive, empty when it was written completely.
    const wxString& GetError() const { return m_writer.GetError(); }

private:
    void post(const ProgressEvent& event);

    wxZipDataEntryBasePtrArray m_entries;
    ZipArchiveWriter m_writer;
    wxEvtHandler* m_handler;
    long m_totalSize = 0;
    long m_written = 0;
    unsigned int m_chunkSize = 10240;
    wxString m_archivePath;
};

/// Unpacks a whole archive into a folder in one step. Observers get {"percent", "filename"} for every
/// file written and, when run as a worker, {"percent" = 100} at the end; a handler gets a GeneralEvent
/// (id 0) with the percentage as its integer and the written path as its string, and 100 at the end.
class wxZipArchiveExtractor : public ProcessBase, public Observable
{
public:
    wxZipArchiveExtractor(const wxString& archivePath, const wxString& targetFolder,
                          wxEvtHandler* handler = nullptr);
    ~wxZipArchiveExtractor() override;

    bool process() override;
    void reset() override {}
    void finished() override;

    const wxString& GetTargetFolder() const { return m_targetFolder; }

private:
    wxString m_archivePath;
    wxString m_targetFolder;
    wxEvtHandler* m_handler;
};
