#include "common/ZipJobs.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "common/TextChars.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <vector>

namespace {
// Entry names are UTF-8 in both directions: the C locale that the program runs under would turn
// every other character into a failure.
wxMBConv& entryNameConv()
{
    return wxConvUTF8;
}

const size_t EXTRACT_PIECE = 64 * 1024;
const uint32_t MAX_DIRECTORY = 16 * 1024 * 1024;

uint32_t le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The entry names as the central directory spells them. The framework's zip reader drops a leading
// separator, which would turn an absolute name into an innocent-looking relative one; these raw names
// let the unpacker see what the archive really asked for. Empty when the stream cannot seek or holds
// no readable directory; `refusal` is set when the end record describes an archive no reader should
// go on with. The stream is put back where it was.
std::vector<wxString> readCentralNames(wxInputStream& in, wxString* refusal = nullptr)
{
    std::vector<wxString> names;
    if (!in.IsSeekable())
        return names;
    const wxFileOffset start = in.TellI();
    const wxFileOffset length = in.GetLength();
    if (start == wxInvalidOffset || length == wxInvalidOffset || length < 22)
        return names;
    const size_t tailSize = static_cast<size_t>(length < 65557 ? length : 65557);
    std::vector<unsigned char> tail(tailSize);
    in.SeekI(length - static_cast<wxFileOffset>(tailSize));
    in.Read(tail.data(), tailSize);
    if (in.LastRead() == tailSize)
    {
        for (size_t i = tailSize - 22 + 1; i-- > 0;)
        {
            if (le32(&tail[i]) != 0x06054b50)
                continue;
            const uint16_t entries = le16(&tail[i + 10]);
            const uint32_t dirSize = le32(&tail[i + 12]);
            const uint32_t dirOffset = le32(&tail[i + 16]);
            // Entries without a directory to list them: no archive writer makes one, and what the
            // framework's reader then finds by walking the local headers is not what the archive lists.
            if (dirSize == 0 && (entries > 0 || dirOffset > 0))
            {
                if (refusal)
                    *refusal = "its central directory is empty although it holds entries";
                break;
            }
            // A directory of real archives is small; a huge claim is not worth the memory. An empty one
            // has nothing to read (and the stream asserts on a read into no buffer).
            if (dirSize == 0 || static_cast<wxFileOffset>(dirOffset) + dirSize > length ||
                dirSize > MAX_DIRECTORY)
                break;
            std::vector<unsigned char> dir(dirSize);
            in.SeekI(dirOffset);
            in.Read(dir.data(), dirSize);
            if (in.LastRead() != dirSize)
                break;
            for (size_t pos = 0; pos + 46 <= dir.size() && le32(&dir[pos]) == 0x02014b50;)
            {
                const size_t nameLength = le16(&dir[pos + 28]);
                const size_t next = pos + 46 + nameLength + le16(&dir[pos + 30]) + le16(&dir[pos + 32]);
                if (pos + 46 + nameLength > dir.size())
                    break;
                const char* raw = reinterpret_cast<const char*>(&dir[pos + 46]);
                wxString name = TextChars::fromUtf8(raw, nameLength);
                if (name.empty() && nameLength > 0)
                    name = wxString(raw, wxConvISO8859_1, nameLength);
                names.push_back(name);
                pos = next;
            }
            break;
        }
    }
    in.Reset();
    in.SeekI(start);
    return names;
}
} // namespace

// ---- entries

wxZipDataEntryBase::wxZipDataEntryBase(const wxString& entryPath) : m_entryPath(entryPath) {}

wxZipDataEntryBase::~wxZipDataEntryBase()
{
    delete m_stream;
}

unsigned int wxZipDataEntryBase::Read(char* buffer, unsigned int size)
{
    if (!m_stream)
        return 0;
    m_stream->Read(buffer, size);
    return static_cast<unsigned int>(m_stream->LastRead());
}

wxFileOffset wxZipDataEntryBase::GetFullSize()
{
    return m_stream ? m_stream->GetLength() : 0;
}

wxString wxZipDataEntryBase::GetEntryPath()
{
    return m_entryPath;
}

bool wxZipDataEntryBase::IsOk()
{
    return m_stream != nullptr;
}

wxZipDataEntryFile::wxZipDataEntryFile(const wxString& filePath, const wxString& entryFolder)
    : wxZipDataEntryBase(entryFolder), m_filePath(filePath)
{
    if (wxFileName::FileExists(filePath))
    {
        QuietWxLog quiet;
        auto* stream = new wxFileInputStream(filePath);
        if (stream->IsOk())
            m_stream = stream;
        else
            delete stream;
    }
}

wxString wxZipDataEntryFile::GetEntryPath()
{
    const wxString name = wxFileName(m_filePath).GetFullName();
    if (m_entryPath.empty())
        return name;
    return m_entryPath + wxFileName::GetPathSeparators()[0] + name;
}

wxZipDataEntryString::wxZipDataEntryString(const wxString& content, const wxString& entryPath)
    : wxZipDataEntryBase(entryPath), m_content(content)
{
    m_stream = new wxStringInputStream(m_content);
}

// ---- writing

ZipArchiveWriter::ZipArchiveWriter(const wxString& archivePath) : m_path(archivePath)
{
    QuietWxLog quiet;
    m_file.reset(new wxFFileOutputStream(archivePath, "w+b"));
    if (!m_file->IsOk())
    {
        Fail("Cannot create the archive " + archivePath);
        return;
    }
    m_zip.reset(new wxZipOutputStream(*m_file, -1, entryNameConv()));
}

ZipArchiveWriter::~ZipArchiveWriter()
{
    Close();
}

void ZipArchiveWriter::Fail(const wxString& message)
{
    if (m_error.empty())
    {
        m_error = message;
        Logger::log(LOG_ERROR, message);
    }
}

bool ZipArchiveWriter::AddEntry(wxZipDataEntryBase& entry, unsigned int chunkSize,
                                const std::function<void(long)>& onChunk)
{
    if (!m_zip || m_closed || !m_error.empty())
        return false;
    if (!entry.IsOk())
        return true;
    const wxString name = entry.GetEntryPath();
    if (!m_zip->PutNextEntry(name, wxDateTime::Now(), wxInvalidOffset))
    {
        Fail("Cannot add " + name + " to the archive " + m_path);
        return false;
    }
    std::vector<char> buffer(chunkSize > 0 ? chunkSize : 10240);
    for (;;)
    {
        const unsigned int n = entry.Read(buffer.data(), static_cast<unsigned int>(buffer.size()));
        if (n == 0)
            break;
        m_zip->Write(buffer.data(), n);
        if (m_zip->LastWrite() != n || !m_file->IsOk())
        {
            Fail("Cannot write " + name + " into the archive " + m_path);
            return false;
        }
        if (onChunk)
            onChunk(static_cast<long>(n));
    }
    return true;
}

bool ZipArchiveWriter::Close()
{
    if (m_closed)
        return m_error.empty();
    m_closed = true;
    if (m_zip)
    {
        const bool entryClosed = m_zip->CloseEntry();
        const bool zipClosed = m_zip->Close();
        if (!entryClosed || !zipClosed)
            Fail("Cannot finish the archive " + m_path);
    }
    if (m_file && m_file->IsOk())
    {
        if (!m_file->Close())
            Fail("Cannot close the archive " + m_path);
    }
    else if (m_file)
    {
        Fail("Cannot write the archive " + m_path);
    }
    return m_error.empty();
}

// ---- reading

bool IsSafeZipEntryName(const wxString& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || !TextChars::allCharacters(name))
        return false;
    // The system reads a path only up to a NUL: "..\0x" would be checked as one name and used as "..".
    if (name.find(wxUniChar(0)) != wxString::npos)
        return false;
    // A drive letter ("C:...") names an absolute place on the systems where archives are made.
    if (name.length() >= 2 && name[1] == ':')
        return false;
    wxStringTokenizer pieces(name, "/\\", wxTOKEN_RET_EMPTY_ALL);
    while (pieces.HasMoreTokens())
    {
        if (pieces.GetNextToken() == "..")
            return false;
    }
    return true;
}

wxString ZipArchiveRefusal(wxInputStream& archive)
{
    wxString refusal;
    readCentralNames(archive, &refusal);
    return refusal;
}

namespace {
/// The name a file entry is unpacked under, or empty when its name would leave the target or name no file.
/// `rawNames` are the central directory's own spellings, `index` the entry's 1-based position.
wxString unpackName(const wxZipEntry& entry, const std::vector<wxString>& rawNames, int index)
{
    if (!IsSafeZipEntryName(entry.GetInternalName()))
        return wxString();
    const size_t at = static_cast<size_t>(index - 1);
    if (at < rawNames.size() && !IsSafeZipEntryName(rawNames[at]) &&
        rawNames[at].EndsWith(entry.GetInternalName()))
        return wxString();
    const wxString name = entry.GetName(wxPATH_NATIVE);
    return IsSafeZipEntryName(name) ? name : wxString();
}
} // namespace

std::vector<wxString> ZipEntriesNotUnpacked(wxInputStream& archive)
{
    QuietWxLog quiet;
    std::vector<wxString> refused;
    const wxFileOffset start = archive.TellI();
    const std::vector<wxString> rawNames = readCentralNames(archive);
    {
        wxZipInputStream zip(archive, entryNameConv());
        int index = 0;
        for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        {
            ++index;
            if (entry->IsDir() || !unpackName(*entry, rawNames, index).empty())
                continue;
            const size_t at = static_cast<size_t>(index - 1);
            refused.push_back(at < rawNames.size() ? rawNames[at]
                                                   : TextChars::charactersOnly(entry->GetInternalName()));
        }
    }
    if (start != wxInvalidOffset && archive.IsSeekable())
    {
        archive.Reset();
        archive.SeekI(start);
    }
    return refused;
}

int ExtractZipStream(wxInputStream& archive, const wxString& targetFolder,
                     const std::function<void(const ZipExtractedFile&)>& onFile, wxString* error)
{
    QuietWxLog quiet;
    wxString refusal;
    const std::vector<wxString> rawNames = readCentralNames(archive, &refusal);
    if (!refusal.empty())
    {
        Logger::log(LOG_ERROR, "Zip archive refused: " + refusal);
        if (error)
            *error = refusal;
        return 0;
    }
    wxZipInputStream zip(archive, entryNameConv());
    const int total = zip.GetTotalEntries();
    int index = 0;
    int written = 0;
    std::vector<char> buffer(EXTRACT_PIECE);
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        ++index;
        if (entry->IsDir())
            continue;
        const wxString name = unpackName(*entry, rawNames, index);
        if (name.empty())
            continue;
        const wxString target = targetFolder + name;
        DirHelper::CheckDir(wxFileName(target).GetPath());
        wxFile out;
        if (!out.Create(target, true, wxS_IRUSR | wxS_IWUSR | wxS_IRGRP | wxS_IWGRP | wxS_IROTH | wxS_IWOTH))
            continue;
        // The declared size is never trusted: the entry is copied in pieces until its data ends.
        bool ok = true;
        while (ok)
        {
            zip.Read(buffer.data(), buffer.size());
            const size_t n = zip.LastRead();
            if (n == 0)
                break;
            ok = out.Write(buffer.data(), n) == n;
        }
        out.Close();
        // A damaged entry (bad data, a length or check sum that does not match) leaves no half file
        // behind, and the archive's remaining entries cannot be trusted to be where it says.
        if (zip.GetLastError() == wxSTREAM_READ_ERROR)
        {
            wxRemoveFile(target);
            Logger::log(LOG_ERROR, "Damaged zip entry " + name + ", unpacking stopped");
            break;
        }
        if (!ok)
        {
            wxRemoveFile(target);
            Logger::log(LOG_ERROR, "Cannot write " + target);
            continue;
        }
        ++written;
        if (onFile)
        {
            ZipExtractedFile file;
            file.target = target;
            file.index = index;
            // The count in the directory may be missing or wrong; the share never exceeds 100.
            const int count = total > index ? total : index;
            file.percent = 100 * index / count;
            onFile(file);
        }
    }
    return written;
}

// ---- jobs

wxZipArchiveCreator::wxZipArchiveCreator(const wxString& archivePath,
                                         const wxZipDataEntryBasePtrArray& entries, wxEvtHandler* handler)
    : m_entries(entries), m_writer(archivePath), m_handler(handler), m_archivePath(archivePath)
{
    if (!m_handler)
        return;
    for (wxZipDataEntryBase* entry : m_entries)
    {
        if (entry && entry->IsOk())
            m_totalSize += static_cast<long>(entry->GetFullSize());
    }
    ProgressEvent start;
    start.SetValue(ProgressEvent::KEY_TOTAL, m_totalSize);
    post(start);
}

void wxZipArchiveCreator::post(const ProgressEvent& event)
{
    // Queued, never handled here: the job may run on its worker thread.
    if (m_handler)
        m_handler->AddPendingEvent(event);
}

wxZipArchiveCreator::~wxZipArchiveCreator()
{
    stopForDestruction();
    for (wxZipDataEntryBase* entry : m_entries)
        delete entry;
}

bool wxZipArchiveCreator::process()
{
    if (m_entries.IsEmpty())
        return false;
    std::unique_ptr<wxZipDataEntryBase> entry(m_entries[0]);
    m_entries.RemoveAt(0);
    if (!entry)
        return true;
    m_writer.AddEntry(*entry, m_chunkSize, [this](long chunk) {
        m_written += chunk;
        ProgressEvent progress;
        progress.SetValue(ProgressEvent::KEY_DONE, m_written);
        progress.SetValue(ProgressEvent::KEY_TOTAL, m_totalSize);
        post(progress);
    });
    return true;
}

void wxZipArchiveCreator::finished()
{
    m_writer.Close();
    ProgressEvent done;
    done.SetValue(ProgressEvent::KEY_FINISHED, true);
    done.SetValue(ProgressEvent::KEY_RESULT_TEXT, m_archivePath);
    if (!m_writer.GetError().empty())
    {
        // A failed archive is never reported as complete.
        Logger::log(LOG_ERROR,
                    "The archive " + m_archivePath + " could not be written: " + m_writer.GetError());
        done.SetValue(ProgressEvent::KEY_RESULT_CODE, -1L);
    }
    post(done);
}

wxZipArchiveExtractor::wxZipArchiveExtractor(const wxString& archivePath, const wxString& targetFolder,
                                             wxEvtHandler* handler)
    : m_archivePath(archivePath), m_targetFolder(targetFolder), m_handler(handler)
{
    if (!m_targetFolder.EndsWith(DirHelper::Separ()))
        m_targetFolder += DirHelper::Separ();
}

wxZipArchiveExtractor::~wxZipArchiveExtractor()
{
    stopForDestruction();
}

bool wxZipArchiveExtractor::process()
{
    QuietWxLog quiet;
    wxFFileInputStream file(m_archivePath, "rb");
    if (!file.IsOk())
    {
        Logger::log(LOG_ERROR, "Cannot open the archive " + m_archivePath);
        return false;
    }
    ExtractZipStream(file, m_targetFolder, [this](const ZipExtractedFile& written) {
        if (m_handler)
        {
            GeneralEvent event(0);
            event.SetInt(static_cast<int>(written.percent));
            event.SetString(written.target);
            m_handler->AddPendingEvent(event);
        }
        wxVariantHash values;
        values["percent"] = static_cast<long>(written.percent);
        values["filename"] = written.target;
        notifyObservers(values);
    });
    return false;
}

void wxZipArchiveExtractor::finished()
{
    if (m_handler)
    {
        GeneralEvent event(0);
        event.SetInt(100);
        m_handler->AddPendingEvent(event);
    }
    wxVariantHash values;
    values["percent"] = 100L;
    notifyObservers(values);
}
