/*
 * Writes a packet history, whole or as a range of realtime records, into a log file that gets its
 * final name only once it is complete. SaveLogBuffer notes the store's generation and the packet
 * count, feeds a file logger that writes to a temporary file, and commit then puts that file in
 * place. Configuration pages come first for a range, records dropped from memory come first for a
 * whole live history, and the packets in memory follow. A changed generation or a failed write
 * ends the save, and the temporary file is removed.
 */
#include "tools/LogBufferSaver.h"

#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacket.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/RawLogHelper.h"
#include "firmware/id/FirmwareInfo.h"
#include "loghistory/LogHistoryMgr.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace logbuffer {

namespace {

/// Configuration pages (table data, the two configuration blocks): a range save writes the ones in force
/// at its start and no others.
bool isConfigPage(const VEZAPacket& packet)
{
    // The type is the third byte, so a shorter frame has none and counts as an ordinary packet.
    if (packet.frameSize() < 3)
        return false;
    const unsigned char type = packet.frame()[2];
    return type == 5 || type == 13 || type == 14;
}

/// The configuration pages stored before the realtime record, copied while the store is held for reading
/// so that no append or load moves them while they are read.
std::vector<VEZAPacket> configPagesBefore(LogHistoryBase& history, unsigned record)
{
    std::vector<VEZAPacket> copies;
    std::vector<VEZAPacket*> pages;
    if (auto* mgr = dynamic_cast<LogHistoryMgr*>(&history))
    {
        const std::shared_ptr<LogStore>& store = mgr->getStore();
        // The collected pointers lead to packets of the store, so the copies must be finished
        // before this lock is released.
        std::shared_lock<std::shared_mutex> lock(store->lock);
        store->buffer.getSTData(record, pages);
        for (VEZAPacket* page : pages)
            if (page)
                copies.push_back(*page);
        return copies;
    }
    history.getSTData(record, pages);
    for (VEZAPacket* page : pages)
        if (page)
            copies.push_back(*page);
    return copies;
}

/// The store's load-and-empty counter, to see the packets replaced under the save.
unsigned generationOf(LogHistoryBase& history)
{
    // Another kind of history has no counter and yields 0 each time, so the check during the save
    // never fires for it.
    auto* mgr = dynamic_cast<LogHistoryMgr*>(&history);
    return mgr ? mgr->getStore()->generation.load() : 0u;
}

wxString systemError()
{
    // errno holds only until a later call changes it, so this must run right after the failed
    // call.
    return wxString(std::strerror(errno));
}

/// Puts the complete temporary file in place. A made-up name never replaces a file that appeared
/// meanwhile (another save in the same second): the next free name is taken.
bool commit(const wxString& temp, wxString& target, bool madeUp, const wxString& serial, wxString& error)
{
    struct stat old;
    // Replacing a file the caller named keeps that file's permission bits; a new or made-up one
    // gets 0644. The temporary file's own mode would otherwise stay, and that usually admits the
    // owner alone.
    const mode_t mode = !madeUp && ::stat(target.fn_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // Done before the file gets its final name, so a failure here leaves an existing target
    // untouched.
    if (::chmod(temp.fn_str(), mode) != 0 || !AtomicFile::syncToDisk(temp))
    {
        error = wxString::Format("Cannot write %s: %s", target, systemError());
        return false;
    }
    if (!madeUp)
    {
        // rename replaces an existing target in one step, so a reader finds either the old file or
        // the complete new one.
        if (std::rename(temp.fn_str(), target.fn_str()) == 0)
            return true;
        error = wxString::Format("Cannot store %s: %s", target, systemError());
        return false;
    }
    const wxString folder = wxFileName(target).GetPath(wxPATH_GET_SEPARATOR);
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        // Unlike rename, link fails with EEXIST instead of replacing a file. After it succeeds
        // both names lead to the same data, and dropping the temporary one leaves the target.
        if (::link(temp.fn_str(), target.fn_str()) == 0)
        {
            ::unlink(temp.fn_str());
            return true;
        }
        // Only a taken name is worth another try; other errors would come back with the next name
        // too.
        if (errno != EEXIST)
            break;
        // target is a reference to the caller's string, so the result reports the name really
        // used.
        target = DirHelper::CreateNewFileName(serial + ".quorlog", folder, true, true);
    }
    error = wxString::Format("Cannot store %s: %s", target, systemError());
    return false;
}

} // namespace

wxString DefaultLogFolder()
{
    // A folder registered with its separator would otherwise come back with two.
    const auto folder = [](int kind) {
        return wxFileName::DirName(DirHelper::GetPath(kind, false)).GetPath(wxPATH_GET_SEPARATOR);
    };
    const wxString work = DirHelper::GetPath(DH_WORKDIR, false);
    // A work folder that is set but no longer exists on disk is passed over for the log folder.
    if (!work.empty() && wxDirExists(work))
        return folder(DH_WORKDIR);
    return folder(DH_LOGS);
}

SaveResult SaveLogBuffer(LogHistoryBase& history, const FirmwareInfo& info, const wxString& fileName,
                         int first, int last, const std::function<void(unsigned, unsigned)>& progress,
                         const wxDateTime& now)
{
    SaveResult result;
    // Taken before the count, so a replacement between the two is noticed in the loop below.
    const unsigned generation = generationOf(history);
    // Packets stored while the save runs are not part of the file.
    const unsigned total = history.getHistoryCount(767);

    unsigned begin = 0, end = total;
    // One bound of zero or less is enough to select the whole history.
    const bool whole = first <= 0 || last <= 0;
    if (!whole)
    {
        if (first > last)
            std::swap(first, last);
        // A negative index turns into a huge unsigned number, which the clamps below absorb: with
        // 500 packets, -1 for both bounds gives begin 0 and end 500.
        const int from = history.getIdxByRTIdx(static_cast<unsigned>(first));
        const int to = history.getIdxByRTIdx(static_cast<unsigned>(last));
        end = std::min(static_cast<unsigned>(to), total);
        begin = static_cast<unsigned>(from) >= total ? 0u : static_cast<unsigned>(from);
        // Keeps end - begin, which is unsigned, from wrapping when the bounds come out reversed.
        end = std::max(begin, end);
    }
    std::vector<VEZAPacket> prefix;
    if (!whole)
        prefix = configPagesBefore(history, static_cast<unsigned>(last));
    // Online, the whole history is the whole session: what memory dropped comes first.
    auto* live = whole ? dynamic_cast<LogHistoryMgr*>(&history) : nullptr;
    const unsigned long dropped = live ? live->getDroppedLiveRecords() : 0;
    const unsigned long olderFirst = live ? live->getFirstReadableRecord() : 0;
    // Nothing is left to save only if there are no pages, no packets in memory and no dropped
    // record that can still be read. Leaving here means no temporary file has been created yet.
    if (prefix.empty() && begin >= end && olderFirst >= dropped)
    {
        result.state = SaveResult::NothingToSave;
        return result;
    }

    const wxString serial = info.getSerialNumber().Strip(wxString::both);
    const bool madeUp = fileName.empty();
    result.fileName = madeUp ? DirHelper::CreateNewFileName(serial + ".quorlog", DefaultLogFolder(), true,
                                                            true, now.IsValid() ? now : wxDateTime::Now())
                             : fileName;
    const wxFileName target(result.fileName);
    // For a bare file name the path is empty, and without "." the temporary name would start at
    // the root directory.
    const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
    // The temporary file sits beside its target because rename and link work only within one file
    // system.
    const wxString temp =
        wxFileName::CreateTempFileName(folder + wxFILE_SEP_PATH + "." + target.GetFullName());
    if (temp.empty())
    {
        result.error = wxString::Format("Cannot create a file in %s: %s", folder, systemError());
        return result;
    }

    bool ok = true;
    {
        // The logger lives in this block only, so it is gone before the file is renamed, linked or
        // removed.
        VEZAFileLogger logger;
        logger.setHeader(RawLogHelper::getQuorlogHeader(info, 2, false));
        logger.setFile(temp);
        logger.enableLog(true);
        for (const VEZAPacket& page : prefix)
            if (ok && !logger.process(page))
                ok = false;
        result.packets = static_cast<unsigned>(prefix.size());
        if (live && dropped > 0)
        {
            wxString why;
            // Both values count records from the session's start. With 1000 dropped and olderFirst
            // 200, copying starts after record 200; if it stops at 700, the notes below name the
            // first 200 records and records 701 to 1000 as lacking.
            const unsigned long reached = olderFirst >= dropped ? olderFirst
                                                                : live->copyOlderPackets(
                                                                      olderFirst,
                                                                      [&](const VEZAPacket& older) {
                                                                          ++result.packets;
                                                                          ok = logger.process(older);
                                                                          return ok;
                                                                      },
                                                                      &why);
            if (olderFirst > 0)
                result.lacking = wxString::Format("The file starts with record %lu of the session: the %lu "
                                                  "records before it could not be read back (%s).",
                                                  olderFirst + 1, olderFirst, live->whyOlderUnreadable());
            // Tested with ok, since a write error ends the save and is not a gap in the session.
            if (ok && reached < dropped && reached >= olderFirst)
                result.lacking += wxString(result.lacking.empty() ? "" : " ") +
                                  wxString::Format("The file lacks records %lu to %lu of the session, which "
                                                   "could not be read back (%s).",
                                                   reached + 1, dropped, why);
        }
        VEZAPacket packet;
        for (unsigned i = begin; i < end && ok; ++i)
        {
            // Checked before each packet because after a load or an emptying the same index would
            // stand for a different packet.
            if (generationOf(history) != generation)
            {
                result.error = "The log was replaced while it was being saved.";
                ok = false;
                break;
            }
            // A packet that cannot be copied is left out and not counted, and the save goes on.
            if (history.copyPacket(i, packet) >= 0)
            {
                // The pages for a range were already written from prefix, so those met inside it
                // are passed over, without a progress call.
                if (!whole && isConfigPage(packet))
                    continue;
                if (!logger.process(packet))
                    ok = false;
                ++result.packets;
            }
            if (progress)
                progress(i - begin + 1, end - begin);
        }
        logger.enableLog(false);
        // Asked after logging is switched off, so that an error from that step counts too.
        if (logger.hasError())
        {
            // A message set earlier, such as the one about a replaced log, is kept as the cause.
            if (result.error.empty())
                result.error =
                    wxString::Format("Cannot write %s: %s", result.fileName, logger.getLastError());
            ok = false;
        }
    }
    // Possible even for a range that was not empty, when none of its packets could be copied or
    // all were configuration pages.
    if (ok && result.packets == 0)
    {
        wxRemoveFile(temp);
        result.state = SaveResult::NothingToSave;
        return result;
    }
    if (ok)
        ok = commit(temp, result.fileName, madeUp, serial, result.error);
    if (!ok)
    {
        // commit leaves the temporary file behind when it fails, so this removal covers its errors
        // as well as those of writing.
        wxRemoveFile(temp);
        Logger::log(LOG_ERROR, "SaveLogBuffer: " + result.error);
        return result;
    }
    result.state = SaveResult::Saved;
    Logger::log(LOG_MESSAGE,
                wxString::Format("SaveLogBuffer: %u packets into %s", result.packets, result.fileName));
    // Reports completion only after the file is in place, and makes up for the calls skipped in
    // the loop.
    if (progress)
        progress(end - begin, end - begin);
    return result;
}

} // namespace logbuffer
