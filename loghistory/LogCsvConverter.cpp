// Block logs to tab-separated text.
#include "loghistory/LogCsvConverter.h"

#include "comm/packets/VEZAPacket.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "data/RTDataMgr.h"
#include "data/RawLogHelper.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "loghistory/LogBufferSource.h"

#include <openssl/evp.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <memory>

#include <sys/stat.h>

namespace {
/// Holds the decoded values of each record and asks for the columns' symbols.
class ColumnViewer : public RTDataViewerBase
{
public:
    explicit ColumnViewer(const DataLogEntryArray& entries) : m_entries(entries) {}
    void SetValue(double) override {}
    // Copied, because convert reads the values after the notification has returned.
    void refresh(DoubleHash* values) override { m_last = *values; }
    void require() override
    {
        // Uses m_mgr, so that has to be set before the viewer is registered.
        for (const DataLogEntry* entry : m_entries)
            m_mgr->registerSymbol(entry->m_name);
    }
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    DoubleHash m_last;

private:
    const DataLogEntryArray& m_entries;
};

/// Only a regular file is replaced: a rename would put the text in place of a device or a link.
bool csvTargetReplaceable(const wxString& path)
{
    struct stat info;
    // lstat does not follow a link, so a link is seen as such and refused. A path where nothing
    // exists yet is fine; other errors count as not replaceable.
    if (::lstat(path.fn_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

// Compares the spellings first, with dots, relative parts and the tilde resolved. Two existing
// files with different spellings are then compared as files, which catches a second name for the
// same one.
bool samePath(const wxString& a, const wxString& b)
{
    wxFileName fa(a);
    wxFileName fb(b);
    fa.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    fb.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    if (fa.GetFullPath() == fb.GetFullPath())
        return true;
    return fa.FileExists() && fb.FileExists() && fa.SameAs(fb);
}
} // namespace

wxString LogCsvConverter::outputName(const wxString& input, const wxString& folder, const wxString& extension)
{
    // Only the last extension goes: "run.1.log" with "csv" becomes "run.1.csv" in the folder.
    const wxString name = wxFileName(input).GetName();
    return folder + wxFileName::GetPathSeparator() + name +
           (extension.empty() ? wxString() : "." + extension);
}

wxString LogCsvConverter::md5OfFile(const wxString& path)
{
    QuietWxLog quiet;
    wxFFile file;
    if (!file.Open(path, "rb"))
        return "-1";
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return "-1";
    unsigned char block[1024];
    for (;;)
    {
        // A short read ends the loop. A file of 2500 bytes is read as 1024, 1024 and 452; one of
        // exactly 2048 needs a third read that returns nothing.
        const size_t got = file.Read(block, sizeof block);
        if (got > 0)
            EVP_DigestUpdate(ctx.get(), block, got);
        if (got < sizeof block)
        {
            // A short read can be the end of the file or an error, and a digest of half a file
            // must not be returned.
            if (file.Error())
                return "-1";
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    wxString hex;
    for (unsigned int i = 0; i < length; ++i)
        hex << wxString::Format("%02x", digest[i]);
    return hex;
}

wxString LogCsvConverter::preamble(const wxString& input, const wxString& md5,
                                   const wxString& firmwareVersion)
{
    return "#QuorDesk\n#Converted from: " + wxFileName(input).GetFullName() + "\n#MD5: " + md5 +
           "\n#Firmware version: " + firmwareVersion + "\n";
}

wxString LogCsvConverter::labelLine(const DataLogEntryArray& entries, const SymbolMgr* symbols)
{
    wxString labels;
    for (const DataLogEntry* entry : entries)
    {
        // Without symbols the titles are still written, just with no units.
        const Symbol* symbol = symbols ? symbols->getSymbol(entry->m_name) : nullptr;
        // A computed output channel names its unit in the first text of its line (`coolant = {cltADC -
        // 100}, "C", ""`); the others carry theirs.
        wxString unit;
        if (symbol)
            unit =
                symbol->m_units.empty() && !symbol->m_expr.empty() ? symbol->m_channelText1 : symbol->m_units;
        // Trimmed on both sides, so a unit made only of blanks leaves no empty brackets behind the
        // title.
        unit.Trim().Trim(false);
        labels << entry->m_label;
        if (!unit.empty())
            labels << " (" << unit << ")";
        labels << "\t";
    }
    return labels;
}

// The checks up to the opening of the temporary file return at once, having written nothing. After
// that there is no early return: failure and abort are only noted, so that every path reaches the
// close and then either the rename or the removal at the end.
bool LogCsvConverter::convert(const wxString& input, const wxString& output, wxString& message,
                              const std::atomic<bool>* abort, const std::function<void(int)>& progress)
{
    if (samePath(input, output))
    {
        message = "Convert failed: the output would replace the log: " + input;
        return false;
    }
    LogBufferSource store;
    if (!store.loadFromFile(input))
    {
        message = "Convert failed: corrupted header found in: " + input;
        return false;
    }
    FirmwareInfo firmware;
    RawLogHelper::fillFirmwareInfo(firmware, store.getHeader());
    CsvDescription description;
    // An unset lookup, an unknown firmware and a description without columns are all answered
    // alike.
    if (!m_lookup || !m_lookup(firmware, description) || !description.entries)
    {
        message = "Quorlog 2 csv converter: ini file is not found  for: " + input;
        return false;
    }
    const DataLogEntryArray& entries = *description.entries;

    // Placed beside the output, so that the final rename stays within one folder.
    const wxString temp = output + ".part";
    wxFFile file;
    if (!csvTargetReplaceable(output))
    {
        message = "Convert failed: cannot write: " + output;
        return false;
    }
    {
        QuietWxLog quiet;
        if (!file.Open(temp, "wb"))
        {
            message = "Convert failed: cannot write: " + output;
            return false;
        }
    }
    bool written = true;
    // After the first short write the later calls do nothing, and the packet loop stops on the
    // same flag.
    auto put = [&](const wxString& text) {
        const wxScopedCharBuffer bytes = text.utf8_str();
        if (written && file.Write(bytes.data(), bytes.length()) != bytes.length())
            written = false;
    };
    put(preamble(input, md5OfFile(input), firmware.getFirmwareVersionText()));
    put(labelLine(entries, description.symbols) + "\n");

    // Only names the description knows are decoded: another name would read as 0 instead of "---".
    RTDataMgrFacade mgr(description.symbols);
    RTDataInputVEZA decoder(description.symbols, nullptr);
    mgr.SetInput(&decoder);
    ColumnViewer viewer(entries);
    // Set before registering, since the viewer's require works through this pointer.
    viewer.m_mgr = &mgr;
    mgr.RegisterViewer(&viewer);

    bool aborted = false;
    const unsigned int count = store.getPacketCount();
    VEZAPacket packet;
    int delay = 0;
    // No share equals -1, so the first packet reports 0.
    int shown = -1;
    for (unsigned int i = 0; i < count && written; ++i)
    {
        if (progress)
        {
            // Computed as a double, so 100 times a large index cannot overflow. With 400 packets,
            // indexes 0 to 3 give 0 and index 4 gives 1; the loop itself never gets beyond 99.
            const int share = static_cast<int>(100.0 * i / count);
            if (share != shown)
                progress(shown = share);
        }
        if (abort && *abort)
        {
            aborted = true;
            break;
        }
        // Packets that cannot be copied or are of another type produce no line; the delay is
        // needed only for replay and is ignored.
        if (!store.copyPacket(i, packet, delay) || packet.getType() != VezaTypesHelper::VEZA_READ_SENSORS)
            continue;
        const int rt = store.findRTidxByIdx(i, 0);
        // Without symbols every packet is passed over here, and the output holds just the preamble
        // and the labels.
        if (rt < 0 || !description.symbols || !mgr.process(packet))
            continue;
        mgr.notifyViewers();
        // The record's index and time are added to a copy, leaving the viewer's values as decoded.
        DoubleHash values = viewer.m_last;
        values["rtidx"] = rt;
        const double time = store.getRecordTime(static_cast<unsigned int>(rt));
        if (time >= 0)
            values["time"] = time;
        put(CSVConverter::getLine(entries, values) + "\n");
    }
    mgr.UnRegisterViewer(&viewer);

    // Told before the close and the rename, so only the return value says that the output is in
    // place.
    if (progress && !aborted && written)
        progress(100);
    QuietWxLog quiet;
    // Closing flushes what is still buffered, so a full disk may show up only here; its result
    // counts like that of a write.
    const bool closed = file.Close();
    // The order matters: the rename is tried only when everything before it succeeded, so an
    // incomplete text cannot replace an existing output.
    if (aborted || !written || !closed || !wxRenameFile(temp, output, true))
    {
        wxRemoveFile(temp);
        message = aborted ? "Convert stopped: " + input : "Convert failed: cannot write: " + output;
        return false;
    }
    message = "Convert: " + input + " to " + output;
    return true;
}

const wxString LogCsvBatchJob::FileFinishedName = "LogCsvFileFinished";
const wxString LogCsvBatchJob::BatchFinishedName = "LogCsvBatchFinished";

LogCsvBatchJob::LogCsvBatchJob(LogCsvConverter::DescriptionLookup lookup, wxEvtHandler* handler)
    : m_converter(std::move(lookup)), m_handler(handler)
{
}

LogCsvBatchJob::~LogCsvBatchJob()
{
    // Set first, so that a running conversion leaves at its next packet instead of holding up the
    // stop. The worker has to be gone before the members it uses are destroyed.
    m_abort = true;
    stopForDestruction();
}

void LogCsvBatchJob::addInputs(const wxArrayString& inputs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (const wxString& input : inputs)
        m_queue.Add(input);
}

void LogCsvBatchJob::clearPending()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_queue.Clear();
}

void LogCsvBatchJob::setOutput(const wxString& folder, const wxString& extension)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_folder = folder;
    m_extension = extension;
}

bool LogCsvBatchJob::startBatch()
{
    {
        // The lock ends with this block, before the start, because process takes the same mutex on
        // the worker.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_queue.IsEmpty() || isRunning())
            return false;
        m_converted = 0;
        m_failed = 0;
        m_lines.Clear();
    }
    // Clears the stop of an earlier batch, which would otherwise end this one at its first step.
    m_abort = false;
    start(50);
    // A short batch may be over before this line is reached, and that also counts as started.
    return isRunning() || hasEnded();
}

bool LogCsvBatchJob::process()
{
    wxString input;
    wxString output;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_queue.IsEmpty() || m_abort)
            return false;
        input = m_queue[0];
        // Taken off the queue before it is converted, so clearPending cannot drop the running log.
        m_queue.RemoveAt(0);
        output = LogCsvConverter::outputName(input, m_folder, m_extension);
    }
    wxString message;
    // Runs without the lock, so logs can be added and lines read during a long conversion.
    const bool done = m_converter.convert(input, output, message, &m_abort, m_progress);
    Logger::log(LOG_MESSAGE, message);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.Add(message);
        ++(done ? m_converted : m_failed);
    }
    if (m_handler)
    {
        GeneralEvent event(0);
        event.SetString(FileFinishedName);
        event.SetInt(done ? 1 : 0);
        wxVariant report;
        report.NullList();
        report.Append(wxVariant(message));
        report.Append(wxVariant(input));
        event.SetVariant(report);
        // Queued rather than handled here, so the handler does not run on the worker.
        m_handler->AddPendingEvent(event);
    }
    return true;
}

void LogCsvBatchJob::finished()
{
    int converted = 0;
    int failed = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        converted = m_converted;
        failed = m_failed;
        // After a stop the remaining logs are dropped, or the next batch would begin with them.
        if (m_abort)
            m_queue.Clear();
    }
    if (!m_handler)
        return;
    GeneralEvent event(0);
    event.SetString(BatchFinishedName);
    event.SetInt(converted);
    event.SetDouble(failed);
    m_handler->AddPendingEvent(event);
}

wxArrayString LogCsvBatchJob::getLines()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The copy is made under the lock, so the caller's list does not change while the worker adds
    // lines.
    return m_lines;
}
