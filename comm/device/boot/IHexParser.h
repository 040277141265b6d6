// IHexParser: reads an Intel HEX file (":" records, and the "C:" variant that carries the page checksum
// after the record) into a FirmwareData image of the target device's page size.
#pragma once

#include "comm/device/boot/FirmwareData.h"
#include "parsers/ParserBase.h"

#include <cstdint>
#include <vector>

class IHexParser : public ParserBase
{
public:
    /// parse() result when a line was refused (not a record, bad checksum, malformed record, unknown type):
    /// the image is not usable. Blank lines and "#" comments are the only lines that are not records.
    static constexpr int ERROR_BAD_RECORD = -3;
    /// The record buffer: a byte count of 255 plus address, type and checksum.
    static constexpr int MaxRecordBytes = 5 + 255;

    explicit IHexParser(ECUInfo::Device device);
    ~IHexParser() override;

    /// Reads the file; 0 when every record was good, ERROR_BAD_RECORD when one was refused (the reason
    /// in getError()), or the base's negative code when the file cannot be read.
    int parse(const wxString& path, bool parseAll) override;
    void parseLine() override;

    /// Parses text held in memory, line by line, as parse() does a file.
    int parseText(const wxString& text);
    /// Parses the bytes of a file held in memory exactly as parse() reads them from disk.
    int parseBytes(const wxString& name, const char* bytes, size_t size);

    /// The image; the caller owns it from this call on (the reader no longer deletes it).
    FirmwareData* getFirmwareData();
    /// Why the last refused line was refused, with its line number; empty when none was.
    const wxString& getError() const { return m_error; }

    /// One data record's bytes in the flash: its full address, its byte count, the line it stands in
    /// (1-based) and where its bytes begin in writtenBytes().
    struct Span
    {
        uint32_t address;
        unsigned length;
        int line = 0;
        size_t firstByte = 0;
    };
    /// The data records read, in file order.
    const std::vector<Span>& writtenSpans() const { return m_written; }
    /// The data records' bytes, one after the other in file order (Span::firstByte points in).
    const std::vector<unsigned char>& writtenBytes() const { return m_writtenBytes; }
    /// Whether the end-of-file record was read.
    bool sawEndOfFile() const { return m_endOfFile; }

    /// True for a ":" (file kind 1) or "C:" (file kind 2) line, storing the kind in the image.
    bool detectType(const wxString& line);

private:
    bool refuse(const wxString& reason);
    /// Decodes the record's hex digits; false for an odd count, a non-digit or an over-long record.
    bool decodeRecord(const wxString& text);
    void fillFirmwareData(uint32_t address, unsigned int& firstPage);
    void handleLine(wxString line);

    unsigned int m_pageSize;
    uint32_t m_addressOffset = 0;
    FirmwareData* m_image;
    bool m_imageTaken = false;
    unsigned char m_record[MaxRecordBytes] = {};
    int m_decodedLength = 0;
    bool m_endOfFile = false;
    std::vector<Span> m_written;
    std::vector<unsigned char> m_writtenBytes;
    wxString m_error;
};
