// Copies the SD card in a card reader of this PC into a raw image file, read-only: lists the removable
// disks that are not mounted, tells whether a disk holds the ECU's logs, and copies on a worker thread
// into a temporary file renamed when the copy is complete.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct SDRemovableDisk
{
    wxString m_path;  ///< the device file, "/dev/sdb"
    wxString m_label; ///< what the list shows: path, model and size
};

class SDCardImager
{
public:
    enum State
    {
        IDLE,
        RUNNING,
        DONE,
        CANCELLED,
        FAILED
    };
    static constexpr size_t ChunkSize = 32768;
    /// Empty chunks in a row after the index area at which the copy ends: the card holds nothing after.
    static constexpr int EmptyChunksToStop = 4;

    SDCardImager() = default;
    ~SDCardImager();
    SDCardImager(const SDCardImager&) = delete;
    SDCardImager& operator=(const SDCardImager&) = delete;

    /// The removable disks under `sysBlock` whose partitions are not among the mounted devices.
    static std::vector<SDRemovableDisk> listRemovableDisks(const wxString& sysBlock = "/sys/block",
                                                           const wxString& mounts = "/proc/mounts");
    /// True when the first sector of `device` begins with the card signature; `error` says why a device
    /// could not be read (a missing permission names the group that gives it).
    static bool hasQuorLogs(const wxString& device, wxString& error);

    /// Starts the copy of `device` into `image`; false (and the reason) when it cannot start.
    bool start(const wxString& device, const wxString& image, wxString& error);
    void cancel() { m_cancel = true; }
    /// Waits for the worker to end.
    void join();

    State getState() const { return m_state; }
    uint64_t getBytesCopied() const { return m_copied; }
    wxString getError() const;

private:
    void run(int in, wxString image);
    void fail(const wxString& error);

    std::thread m_thread;
    std::atomic<State> m_state{IDLE};
    std::atomic<bool> m_cancel{false};
    std::atomic<uint64_t> m_copied{0};
    mutable std::mutex m_lock;
    wxString m_error;
};
