// Writing the packets of a log history into a new block log: the whole history, or the realtime records
// of a range behind the configuration pages in force before it. Runs on any thread: the history is read
// through its locked queries, the file is written under a temporary name and appears only when complete.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <functional>

class FirmwareInfo;
class LogHistoryBase;

namespace logbuffer {

struct SaveResult
{
    enum State
    {
        Saved,
        NothingToSave,
        Failed
    };
    State state = Failed;
    /// The file written, or the one that could not be written.
    wxString fileName;
    /// Why the save failed, for the user.
    wxString error;
    /// Packets in the file after its header.
    unsigned packets = 0;
    /// Which records of the live session a whole save lacks and why, for the user; empty when it has
    /// every one.
    wxString lacking;
};

/// The folder of a saved log without a chosen name: the device's working folder, or the logs folder when
/// that does not exist; with its trailing separator.
wxString DefaultLogFolder();

/// Saves the history into `fileName` (made up from the serial number, the date and the time in
/// DefaultLogFolder() when empty; a chosen file is replaced). `first` and `last` are realtime record
/// indexes: either at 0 or below saves the whole history, every packet, online with the records memory
/// no longer holds read back first (from the log files and the spill file); otherwise records min..max
/// go, the packet of the larger one left out, behind the configuration pages stored before it and
/// without the configuration packets among them. `progress(done, total)` runs on the calling thread.
/// `now` is the time a made-up name carries (the local time when it is not valid).
SaveResult SaveLogBuffer(LogHistoryBase& history, const FirmwareInfo& info, const wxString& fileName,
                         int first, int last, const std::function<void(unsigned, unsigned)>& progress = {},
                         const wxDateTime& now = wxDateTime());

} // namespace logbuffer
