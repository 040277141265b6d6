// The card operations (list the logs, summarise one, download one) on a raw image of an ECU's SD card
// saved on this PC. Runs on the GUI thread inside its receiver's handlers; progress goes to the receiver
// synchronously so that it can repaint and let an Abort click through.
#pragma once

#include "common/Descriptors.h"
#include "common/ProcessBase.h"

#include <wx/file.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxEvtHandler;

class SDImageHandler : public Interruptable
{
public:
    explicit SDImageHandler(const wxString& fileName);
    ~SDImageHandler() override;

    void setEvtHandler(wxEvtHandler* handler) { m_evtHandler = handler; }
    void Abort() override { m_aborted = true; }

    /// Reads `length` bytes from the start of `sector`; false (and zeros) when the image is shorter.
    bool readSectors(unsigned int sector, unsigned char* buffer, unsigned int length);
    /// Reads length / 514 sectors as blocks: 512 image bytes, then 0xFF 0xFF where a card sends its CRC.
    bool getMMCBlock(unsigned int sector, unsigned char* buffer, unsigned int length);
    /// An unreadable sector is empty.
    bool CheckSectorIsEmpty(unsigned int sector);
    /// The last written sector of the data area (256 when it is empty), at most 0x7FFFFF.
    unsigned int getStopIdx();
    /// Byte 510 of the stop sector: 1 to 254, -2 for 0 or 255, -1 when unreadable.
    int getDataSize();
    bool isNextLog(const unsigned char* sector);
    int64_t getFileSize() const { return m_fileSize; }

    void searchFiles();
    void createSDSummary(const MMCFilesDesc& file);
    void downloadSDFile(const MMCFilesDesc& file);

private:
    void post(unsigned int type, int value = -1);
    void progress(unsigned int type, double percent);

    wxEvtHandler* m_evtHandler = nullptr;
    std::unique_ptr<wxFile> m_file;
    int64_t m_fileSize = -1;
    unsigned int m_stopIdx = 256;
    short m_recordSize = 69;
    std::vector<int> m_startIdxs, m_dataTypes, m_fwWords, m_serials;
    int m_prevSeq = -1;
};
