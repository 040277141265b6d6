// Fixed-size raw realtime records written into a block file: one header block of "key=value" lines,
// then blocks of as many whole records as fit, each optionally carrying the last GPS fix in its tail.
#pragma once

#include <wx/file.h>
#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

class FirmwareInfo;

/// One GPS fix as raw bytes and the number of the record of the current block at which it was taken.
class RawGPSData
{
public:
    static constexpr unsigned char NO_RECORD = 255;
    /// Byte of the stored fix that carries the record mark.
    static constexpr int MARK_BYTE = 13;

    explicit RawGPSData(int length);
    virtual ~RawGPSData() = default;

    /// Copies one fix of the length given at construction, then stamps the current record mark into it.
    void set(const unsigned char* fix);
    void get(unsigned char* out) const;
    void captureEcuBlock(unsigned char record) { m_recordMark = record; }
    unsigned char getRecordMark() const { return m_recordMark; }
    int getLength() const { return m_length; }

private:
    int m_length;
    std::vector<unsigned char> m_data;
    unsigned char m_recordMark = NO_RECORD;
};

class RTDataRawLogger
{
public:
    static constexpr int DEFAULT_BLOCK_SIZE = 512;
    static constexpr int DEFAULT_RECORD_SIZE = 56;

    /// Neither pointer is owned; the firmware identity may be null, the GPS record may not.
    RTDataRawLogger(FirmwareInfo* info, RawGPSData* gps);
    virtual ~RTDataRawLogger();
    RTDataRawLogger(const RTDataRawLogger&) = delete;
    RTDataRawLogger& operator=(const RTDataRawLogger&) = delete;

    void SetFile(const wxString& name) { m_fileName = name; }
    /// A new, empty block buffer; must come before the header and the first record. Returns the records
    /// per block.
    int SetBlockSize(int size);
    int SetSize(int recordSize);
    int calcMaxRTDataCount();
    int getRecordCountInBlock() const { return m_perBlock; }
    int getRecordSize() const { return m_recordSize; }
    void SetLog(bool on) { m_rawLog = on; }
    bool isRawLog() const { return m_rawLog; }
    /// Blocks carry the GPS fix in their tail (and the header names its length).
    void SetGPSInBlocks(bool on);
    bool isGPSInBlocks() const { return m_gpsInBlocks; }

    /// Creates the file and writes the header block. False, and no file written, when the header lines
    /// do not fit in the block before its final line feed, or when the file cannot be written.
    bool WriteHeader();
    /// Puts `count` bytes at the write position; false when there is no file or they do not fit.
    bool WriteHeader(const char* bytes, unsigned int count);
    /// Sets a header line; a key set again keeps its place and takes the new value.
    void AddHeaderItem(const wxString& key, const wxString& value);

    /// Appends one record of at most the record size; false when there is no file, the record is longer
    /// than the record size, or a full block could not be written.
    bool Write(const char* record, int length);
    bool Write(const char* record) { return Write(record, m_recordSize); }
    void captureEcuBlock();
    /// Copies the stored GPS fix into the block tail; false when it does not fit there.
    bool WriteGPSData();
    bool Flush();
    bool Flush(const unsigned char* block);
    void fillBuffer();
    bool getNextRTDataIdx();
    /// Writes the partly filled block, if any, and closes the file.
    bool Close();
    /// An error of a write since the header; the file is then incomplete.
    bool hasError() const { return m_error; }

private:
    bool m_rawLog = false;
    bool m_gpsInBlocks = false;
    int m_writePos = 0;
    std::vector<unsigned char> m_block;
    std::unique_ptr<wxFile> m_file;
    int m_blockSize = DEFAULT_BLOCK_SIZE;
    int m_recordSize = DEFAULT_RECORD_SIZE;
    int m_perBlock = 0;
    int m_recordCounter = 0;
    wxString m_fileName;
    std::vector<std::pair<wxString, wxString>> m_headerItems;
    RawGPSData* m_gps;
    FirmwareInfo* m_info;
    bool m_error = false;
};
