/*
 * Finds unmounted removable disks through sysfs, checks a disk's first sector, and copies a disk
 * into an image file on a worker thread. start() opens the device on the caller's thread and
 * passes the descriptor to run(), which closes it. Caller and worker share the atomic state,
 * cancel flag and byte count, plus m_error under m_lock. The worker ends in DONE, CANCELLED or
 * FAILED, and its thread stays joinable until join(), which both start() and the destructor call.
 */
#include "sdcard/SDCardImager.h"

#include "comm/device/sdcard/SDCardFile.h"
#include "common/FileHelper.h"
#include "common/TextChars.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A file that cannot be opened yields an empty string, so a missing attribute reads as not
// removable, size 0 or no model. Both ends are trimmed because sysfs ends its values with a
// newline.
wxString readLine(const wxString& path)
{
    wxFFile file(path, "r");
    wxString text;
    if (file.IsOpened())
        file.ReadAll(&text);
    // A device names its own model: the bytes are whatever it sends.
    return TextChars::charactersOnly(text).Trim().Trim(false);
}

// Takes the error number as an argument so that a caller can save errno before making further
// calls.
wxString openError(const wxString& device, int error)
{
    if (error == EACCES || error == EPERM)
        return device + ": no permission to read it. Add your user to the 'disk' group (then log in again).";
    return device + ": " + wxString(strerror(error));
}

const char* const ImageTempSuffix = ".part";
} // namespace

SDCardImager::~SDCardImager()
{
    // Cancelling first keeps the join short; without the join, destroying a joinable std::thread
    // would terminate the program.
    cancel();
    join();
}

std::vector<SDRemovableDisk> SDCardImager::listRemovableDisks(const wxString& sysBlock,
                                                              const wxString& mounts)
{
    std::vector<SDRemovableDisk> disks;
    wxArrayString mounted;
    wxFFile table(mounts, "r");
    wxString text;
    if (table.IsOpened() && table.ReadAll(&text))
        for (const wxString& line : wxStringTokenize(text, "\n"))
            mounted.Add(line.BeforeFirst(' '));
    wxArrayString names =
        FileHelper::ListNames(sysBlock, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    names.Sort();
    for (const wxString& disk : names)
    {
        const wxString base = sysBlock + "/" + disk;
        if (readLine(base + "/removable") != "1")
            continue;
        const wxString device = "/dev/" + disk;
        bool inUse = false;
        // The prefix test makes a mounted partition count for its disk: /dev/sdb1 in the table
        // rules out sdb.
        for (const wxString& m : mounted)
            inUse = inUse || m == device || (m.StartsWith(device) && m.length() > device.length());
        if (inUse)
            continue;
        unsigned long long sectors = 0;
        // sysfs counts in 512-byte units whatever the disk's own block size, so 62333952 shows as
        // 31.9 GB in the label.
        readLine(base + "/size").ToULongLong(&sectors);
        if (sectors == 0)
            continue; // a reader without a card
        const wxString model = readLine(base + "/device/model");
        SDRemovableDisk entry;
        entry.m_path = device;
        entry.m_label = wxString::Format("%s (%s%.1f GB)", device, model.empty() ? wxString() : model + ", ",
                                         sectors * 512.0 / 1e9);
        disks.push_back(entry);
    }
    return disks;
}

// False has two meanings: with error set the device could not be read, with error untouched it was
// read but lacks the signature.
bool SDCardImager::hasQuorLogs(const wxString& device, wxString& error)
{
    const int fd = ::open(device.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = openError(device, errno);
        return false;
    }
    unsigned char sector[SDCardFile::SectorSize];
    const ssize_t got = ::read(fd, sector, sizeof(sector));
    // Saved at once because close() may overwrite errno.
    const int readError = errno;
    ::close(fd);
    if (got < 0)
    {
        error = openError(device, readError);
        return false;
    }
    if (got < 4)
    {
        error = device + ": no card data";
        return false;
    }
    return SDCardFile::isQUORFilesystem(sector);
}

bool SDCardImager::start(const wxString& device, const wxString& image, wxString& error)
{
    if (m_state == RUNNING)
    {
        error = "A copy is running";
        return false;
    }
    // A finished worker is still joinable, and assigning a new thread over a joinable one
    // terminates the program.
    join();
    const int in = ::open(device.fn_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
    {
        error = openError(device, errno);
        return false;
    }
    // Cleared after the join, so a cancel aimed at the previous copy does not stop this one.
    m_cancel = false;
    m_copied = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_error.clear();
    }
    // Set before the thread exists; set afterwards, it could overwrite the final state of a worker
    // that ends quickly.
    m_state = RUNNING;
    m_thread = std::thread(&SDCardImager::run, this, in, image);
    return true;
}

void SDCardImager::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

wxString SDCardImager::getError() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_error;
}

void SDCardImager::fail(const wxString& error)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_error = error;
    }
    // Changed after the message is stored, so a caller that sees FAILED finds the reason in
    // getError().
    m_state = FAILED;
}

void SDCardImager::run(int in, wxString image)
{
    const wxString temp = image + ImageTempSuffix;
    const int out = ::open(temp.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
    {
        ::close(in);
        fail(temp + ": " + wxString(strerror(errno)));
        return;
    }
    std::vector<unsigned char> chunk(ChunkSize);
    // The index lies in the first 128 KiB; after it the logs follow one another without a gap.
    const uint64_t indexArea = static_cast<uint64_t>(SDCardFile::DataAreaStart) * SDCardFile::SectorSize;
    int emptyRun = 0;
    wxString error;
    // The flag is tested between chunks, so a cancel takes effect once the chunk in hand has been
    // read and written.
    while (!m_cancel)
    {
        size_t filled = 0;
        // read() may return less than asked for. Filling the chunk first means that a short one
        // marks the end of the device.
        while (filled < chunk.size())
        {
            const ssize_t got = ::read(in, chunk.data() + filled, chunk.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                error = wxString::Format("Read error at byte %llu: %s",
                                         static_cast<unsigned long long>(m_copied + filled), strerror(errno));
                break;
            }
            if (got == 0)
                break;
            filled += static_cast<size_t>(got);
        }
        if (!error.empty() || filled == 0)
            break;
        size_t written = 0;
        while (written < filled)
        {
            const ssize_t put = ::write(out, chunk.data() + written, filled - written);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
            {
                error = temp + ": " + wxString(strerror(errno));
                break;
            }
            written += static_cast<size_t>(put);
        }
        if (!error.empty())
            break;
        const uint64_t before = m_copied;
        m_copied += filled;
        if (filled < chunk.size())
            break; // the end of the device
        // Chunks that start inside the index area never count as empty. Beyond it, four empty
        // chunks in a row (4 * 32768 = 131072 bytes) end the copy; they are already in the image
        // by then, and one chunk with data restarts the count.
        if (before >= indexArea)
        {
            emptyRun = SDCardFile::checkSectorIsEmpty(chunk.data(), static_cast<unsigned>(filled))
                           ? emptyRun + 1
                           : 0;
            if (emptyRun >= EmptyChunksToStop)
                break;
        }
    }
    ::close(in);
    const bool synced = error.empty() && !m_cancel && ::fsync(out) == 0;
    // close() can report a delayed write failure; an earlier error is kept because it is nearer
    // the cause.
    if (::close(out) != 0 && error.empty())
        error = temp + ": " + wxString(strerror(errno));
    // The rename stands last, so it runs only after a complete, synced copy. It replaces an
    // existing image, which stays untouched in the other cases.
    if (m_cancel || !error.empty() || !synced || !wxRenameFile(temp, image, true))
    {
        ::unlink(temp.fn_str());
        // Cancellation wins over an error that occurred in the same run.
        if (m_cancel)
            m_state = CANCELLED;
        else
            fail(error.empty() ? image + ": the image could not be completed" : error);
        return;
    }
    m_state = DONE;
}
