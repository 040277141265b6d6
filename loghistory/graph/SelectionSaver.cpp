/*
 * Saves a stretch of a log as a file of its own. SaveSelectedRange drives the job: it rejects an
 * unusable selection, settles the final name, has CheckSaveTarget compare that name with the
 * viewed log, asks before overwriting and then calls WriteLogRange. There, record numbers become
 * history indices, the packets pass through a logger into a temporary file, and a rename puts that
 * file in place as the last step. The checks need the final name, since a changed extension can
 * land on another existing file.
 */
#include "loghistory/graph/SelectionSaver.h"

#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacket.h"
#include "common/AtomicFile.h"
#include "data/RawLogHelper.h"
#include "firmware/id/FirmwareInfo.h"
#include "loghistory/LogHistoryBase.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace loggraph {

bool IsSavableSelection(int anchor, int cursor)
{
    return anchor >= 1 && cursor >= 1 && anchor != cursor;
}

wxString FinalLogPath(const wxString& chosen)
{
    wxFileName fn(chosen);
    fn.SetExt("quorlog");
    return fn.GetFullPath();
}

static wxString Canonical(const wxString& path)
{
    wxFileName fn(path);
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    if (fn.FileExists())
        fn.Normalize(wxPATH_NORM_SHORTCUT); // follow a link to the log itself
    return fn.GetFullPath();
}

SaveTargetCheck CheckSaveTarget(const wxString& finalPath, const wxString& viewedLogPath)
{
    if (!viewedLogPath.empty())
    {
        if (Canonical(finalPath) == Canonical(viewedLogPath))
            return SaveTargetCheck::ViewedLog;
        // Differing paths can still reach one file: hard links share device and inode, and stat
        // follows symbolic links. If either stat fails, as for a target that does not exist yet,
        // there is no match here.
        struct stat a, b;
        if (::stat(finalPath.fn_str(), &a) == 0 && ::stat(viewedLogPath.fn_str(), &b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return SaveTargetCheck::ViewedLog;
    }
    return wxFileName::Exists(finalPath) ? SaveTargetCheck::AskOverwrite : SaveTargetCheck::Ok;
}

bool WriteLogRange(LogHistoryBase& history, const FirmwareInfo& info, const wxString& path, int a, int b,
                   wxString& error, const std::function<void(unsigned, unsigned)>& progress,
                   const std::atomic<bool>* cancel)
{
    const int lo = std::min(a, b), hi = std::max(a, b);
    const int records = static_cast<int>(history.getHistoryCount(LOG_CLASS_REALTIME));
    if (lo < 0 || hi >= records)
    {
        error = wxString::Format("records %i..%i lie outside the log (%i records)", lo, hi, records);
        return false;
    }
    // The loop below runs over history indices, not record numbers: if records 4 and 10 map to 40
    // and 52, it visits 13 indices, including those between the records.
    const int first = history.getIdxByRTIdx(static_cast<unsigned>(lo));
    const int last = history.getIdxByRTIdx(static_cast<unsigned>(hi));
    if (first < 0 || last < first)
    {
        error = "the selected records have no packets";
        return false;
    }

    const wxFileName target(path);
    // A rename cannot cross file systems, so the temporary file goes beside the target; a bare
    // file name has an empty path and means the current folder.
    const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
    const wxString temp =
        wxFileName::CreateTempFileName(folder + wxFILE_SEP_PATH + "." + target.GetFullName());
    if (temp.empty())
    {
        error = "cannot create a file in " + folder;
        return false;
    }
    bool ok = true;
    {
        // The enclosing block destroys the logger before the file is synced and renamed.
        VEZAFileLogger logger;
        logger.setFile(temp);
        logger.setHeader(RawLogHelper::getQuorlogHeader(info, 2, false));
        logger.enableLog(true);
        const unsigned total = static_cast<unsigned>(last - first + 1);
        VEZAPacket packet;
        for (int i = first; i <= last && ok; ++i)
        {
            if (cancel && cancel->load())
            {
                error = "cancelled";
                ok = false;
                break;
            }
            if (history.copyPacket(static_cast<unsigned>(i), packet) < 0)
                continue;
            if (!logger.process(packet))
                ok = false;
            if (progress)
                progress(static_cast<unsigned>(i - first + 1), total);
        }
        logger.enableLog(false);
        if (logger.hasError())
        {
            error = logger.getLastError();
            ok = false;
        }
    }
    if (ok)
    {
        struct stat old;
        // Temporary files start out accessible to their owner alone, so the new log takes the
        // permission bits of the file it replaces, or 0644 if there is none.
        const mode_t mode = ::stat(path.fn_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
        // Short-circuiting keeps the order: if chmod or the sync fails, the rename is not tried
        // and an existing target stays as it was.
        if (::chmod(temp.fn_str(), mode) != 0 || !AtomicFile::syncToDisk(temp) ||
            std::rename(temp.fn_str(), path.fn_str()) != 0)
        {
            error = wxString::Format("cannot store %s: %s", path, wxString(std::strerror(errno)));
            ok = false;
        }
    }
    if (!ok)
        wxRemoveFile(temp);
    return ok;
}

bool SaveSelectedRange(LogHistoryBase& history, const FirmwareInfo& info, const wxString& chosenPath,
                       int anchor, int cursor, const std::function<bool(const wxString&)>& ask,
                       wxString& error)
{
    if (!IsSavableSelection(anchor, cursor))
    {
        error = "There is no area selected.";
        return false;
    }
    const wxString path = FinalLogPath(chosenPath);
    switch (CheckSaveTarget(path, history.getLogFileName()))
    {
    case SaveTargetCheck::ViewedLog:
        error = "The log being viewed cannot be replaced.";
        return false;
    case SaveTargetCheck::AskOverwrite:
        if (!ask || !ask(path))
        {
            // False with an empty error means the overwrite was declined, which also applies when
            // no ask callback is given.
            error.clear();
            return false;
        }
        break;
    case SaveTargetCheck::Ok:
        break;
    }
    return WriteLogRange(history, info, path, anchor, cursor, error);
}

} // namespace loggraph
