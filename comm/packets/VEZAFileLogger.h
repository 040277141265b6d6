// VEZAFileLogger: writes VEZA packets into a block log (".quorlog"): a text header block, then data
// blocks of frames that never span two blocks, each completed block handed to the system at once.
#pragma once
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "comm/packets/VEZAPacket.h"

/// The identity lines of a block log header and their layout; the log-history helper fills the fields
/// from the firmware identity and the program version.
struct QuorlogHeaderFields
{
    wxString creator;
    wxString version;
    wxString serialNumber;
    wxString compilationTime;
    wxString signature;
    wxString compileOptions;

    /// The header text: title comment, BlockSize, LogVersion, CurrentTime and the identity lines, each
    /// ending in "\n"; CompileOptions only when not empty.
    wxString toText(int logVersion, bool triggerLog, const wxDateTime& now) const;
};

class VEZAFileLogger
{
public:
    static constexpr int DEFAULT_BLOCK_SIZE = 512;

    /// blockSize must hold the largest frame (261 bytes); smaller values are raised to that.
    explicit VEZAFileLogger(int blockSize = DEFAULT_BLOCK_SIZE);
    virtual ~VEZAFileLogger();
    VEZAFileLogger(const VEZAFileLogger&) = delete;
    VEZAFileLogger& operator=(const VEZAFileLogger&) = delete;

    /// The file that the next new file creates (an existing one is replaced).
    void setFile(const wxString& name);
    /// The header text of the next new file; whole lines beyond one block are dropped.
    void setHeader(const wxString& text);
    /// On: the next logged packet starts a new file. Off: writes the partly filled block and closes.
    void enableLog(bool on);
    bool isLogEnabled() const { return m_logging; }
    /// Logs one packet; false when it could not be written (the file failed, see getLastError).
    bool process(const VEZAPacket& packet);
    /// SD-card saving mode: page packets are held and written after the header of each new file.
    void setSaveSDCard(bool on);

    /// True when creating or writing the current file failed; the file keeps every whole block
    /// written before the failure and nothing more is written to it.
    bool hasError() const { return !m_error.empty(); }
    const wxString& getLastError() const { return m_error; }

    /// The file being written now: empty while no file is open (logging off, not started, or failed).
    wxString writingFile() const { return m_logging && m_fd >= 0 ? m_openName : wxString(); }
    /// The file offset of the block the packets go into now (the last packet logged lies in it).
    long long fillingBlockOffset() const { return m_written; }
    /// Frames placed in that block so far (the last packet logged is the last of them).
    unsigned framesInFillingBlock() const { return m_blockFrames; }
    /// Writes the partly filled block now, so that a reader of the file finds every packet logged so
    /// far; the next packets go into a new block. True when there was nothing to write or it was written.
    bool flushFilled();

private:
    void setBlockSize(int blockSize);
    void fillBuffer();
    bool Flush();
    bool writeHeader();
    void writeHeader(const char* bytes, unsigned int length);
    bool place(const VEZAPacket& packet);
    void closeFile();
    void fail(const wxString& what, int error);

    wxString m_header;
    unsigned int m_blockSize;
    unsigned int m_fill;
    std::vector<unsigned char> m_buffer;
    int m_fd;
    long long m_written;
    unsigned m_blockFrames = 0;
    wxString m_fileName;
    wxString m_openName;
    bool m_logging;
    bool m_newFile;
    bool m_saveSDCard;
    std::vector<VEZAPacket> m_heldPages;
    wxString m_error;
};
