// FirmwareData: a firmware (or bootloader) image as the device's bootloader sees it — sparse flash pages
// of one size, in the order they were first set, each with its 32-bit page checksum.
#pragma once

#include "firmware/id/ECUInfo.h"

#include <wx/string.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class FirmwareData
{
public:
    explicit FirmwareData(ECUInfo::Device device);
    virtual ~FirmwareData() = default;

    /// Writes `length` bytes at `offset` into the page, creating it (filled with 0xFF) when missing;
    /// a write past the page end is cut with a warning. An offset at or past the page size writes nothing.
    void setPageData(unsigned int page, unsigned int offset, const unsigned char* bytes, unsigned int length);
    /// The page's bytes (m_pageSize of them) or null, with `valid` telling which.
    const unsigned char* getPageData(unsigned int page, bool& valid) const;
    bool hasPage(unsigned int page) const { return m_presentPages.count(page) != 0; }

    /// The checksum the file supplied for the page, else the one computed from its bytes.
    uint32_t getPageCheckSum(unsigned int page) const;
    /// Computed from the page's bytes: high 16 bits a running sum, low 16 bits a running xor of its
    /// little-endian words, both seeded per device kind.
    uint32_t computePageCheckSum(unsigned int page) const;
    /// Remembers a checksum that the image file gave for a page.
    void setPageCheckSum(unsigned int page, uint32_t checksum);
    /// The Zelta display compares only the sums; every other kind all 32 bits.
    bool checkPageCheckSum(unsigned int page, uint32_t reported) const;

    /// True inside firstValidPage..lastValidPage (or when no range is set); else sets m_lastError.
    bool isPageValid(int page);
    /// Checks an image before anything on the device is touched: at least one page and every page in
    /// the valid range. The reason of a refusal goes to `error` (and m_lastError).
    bool validateForUpload(wxString& error);

    /// Lays the patch's pages over this image.
    void addPatch(const FirmwareData* patch);
    /// Hex dump of the whole image into the program log.
    void printFirmwareData() const;

    int pageCount() const { return static_cast<int>(m_pages.size()); }

    unsigned int m_pageSize;
    int m_type = 0;
    bool m_eraseBeforeUpload = true;
    std::vector<int> m_pages;
    std::unordered_map<unsigned int, std::vector<unsigned char>> m_pageData;
    std::unordered_set<unsigned int> m_presentPages;
    ECUInfo::Device m_device;
    bool m_ascending = true;
    int m_firstValidPage = -1;
    int m_lastValidPage = -1;
    wxString m_lastError;

private:
    std::unordered_map<unsigned int, uint32_t> m_fileCheckSums;
};
