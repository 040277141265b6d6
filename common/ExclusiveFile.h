// ExclusiveFile: a streamed output file that is always new: created exclusively without following a
// link planted at its name, written up to an optional cap, closed with its owner.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

class ExclusiveFile
{
public:
    ExclusiveFile() = default;
    ~ExclusiveFile() { close(); }
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    /// Creates `path`, which must not exist yet (a link there is refused too). `capBytes` 0 writes without
    /// end; otherwise writes stop at the cap. On failure returns false with the reason in `error`.
    bool create(const wxString& path, uint64_t capBytes = 0, wxString* error = nullptr);
    /// Appends what still fits under the cap; false once nothing more is written (cap reached, write
    /// error, not open).
    bool write(const void* bytes, size_t count);
    bool write(const wxString& text);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    bool capReached() const { return m_capReached; }
    uint64_t written() const { return m_written; }
    const wxString& path() const { return m_path; }
    const wxString& lastError() const { return m_error; }

private:
    int m_fd = -1;
    uint64_t m_cap = 0;
    uint64_t m_written = 0;
    bool m_capReached = false;
    wxString m_path;
    wxString m_error;
};
