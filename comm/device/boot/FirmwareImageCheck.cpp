#include "comm/device/boot/FirmwareImageCheck.h"

#include "comm/device/boot/BootloaderProtocol.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

const char* const FirmwareImageCheck::IdentityMarker = "QUOR Tarvel k7 v";
const char* const FirmwareImageCheck::ZeltaIdentityMarker = "QUOR Zelta WBO2 v";

const char* FirmwareImageCheck::IdentityMarkerOf(ECUInfo::Device device)
{
    switch (device)
    {
    case ECUInfo::DEVICE_K7:
        return IdentityMarker;
    case ECUInfo::DEVICE_ZELTA:
        return ZeltaIdentityMarker;
    default:
        return nullptr;
    }
}

namespace {
/// Longest version text taken after the marker.
const size_t MAX_VERSION_TEXT = 16;
} // namespace

namespace {
/// The version text after `marker` in the image's bytes (pages in address order, a gap between pages ends
/// a text); false when the marker with a version after it is nowhere.
bool findMarker(const FirmwareData& image, const char* known, wxString& version)
{
    std::vector<unsigned> pages;
    for (int page : image.m_pages)
        if (page >= 0)
            pages.push_back(unsigned(page));
    std::sort(pages.begin(), pages.end());
    std::string bytes;
    for (size_t i = 0; i < pages.size(); ++i)
    {
        // Flash that the image leaves unwritten is erased flash: no text runs across it.
        if (i > 0 && pages[i] != pages[i - 1] + 1)
            bytes.push_back('\xFF');
        bool valid = false;
        const unsigned char* data = image.getPageData(pages[i], valid);
        if (valid)
            bytes.append(reinterpret_cast<const char*>(data), image.m_pageSize);
    }
    const std::string marker(known);
    for (size_t at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1))
    {
        size_t end = at + marker.size();
        while (end < bytes.size() && end - at - marker.size() < MAX_VERSION_TEXT &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == '.'))
            ++end;
        if (end == at + marker.size())
            continue;
        version = wxString::FromAscii(bytes.substr(at + marker.size(), end - at - marker.size()).c_str());
        return true;
    }
    return false;
}

const char* deviceName(ECUInfo::Device device)
{
    switch (device)
    {
    case ECUInfo::DEVICE_K7:
        return "the k7 ECU";
    case ECUInfo::DEVICE_ZELTA:
        return "the Zelta display";
    default:
        return "this device";
    }
}
} // namespace

bool FirmwareImageCheck::FindIdentity(const FirmwareData& image, wxString& version)
{
    const char* const known = IdentityMarkerOf(image.m_device);
    return known && findMarker(image, known, version);
}

bool FirmwareImageCheck::FindOtherIdentity(const FirmwareData& image, ECUInfo::Device& device,
                                           wxString& version)
{
    for (ECUInfo::Device other : {ECUInfo::DEVICE_K7, ECUInfo::DEVICE_ZELTA})
        if (other != image.m_device && findMarker(image, IdentityMarkerOf(other), version))
        {
            device = other;
            return true;
        }
    return false;
}

bool FirmwareImageCheck::GivesEachByteOnce(const std::vector<IHexParser::Span>& spans,
                                           const std::vector<unsigned char>& bytes, wxString& error)
{
    std::vector<const IHexParser::Span*> order;
    for (const IHexParser::Span& span : spans)
        if (span.length > 0 && span.firstByte + span.length <= bytes.size())
            order.push_back(&span);
    std::sort(order.begin(), order.end(), [](const IHexParser::Span* a, const IHexParser::Span* b) {
        return a->address != b->address ? a->address < b->address : a->line < b->line;
    });
    // In address order, the record reaching furthest so far holds every earlier byte a later record can
    // give again: the earlier ones agreed with it where they met, so comparing with it alone is enough.
    const IHexParser::Span* furthest = nullptr;
    for (const IHexParser::Span* span : order)
    {
        const uint64_t end = uint64_t(span->address) + span->length;
        if (furthest)
        {
            const uint64_t furthestEnd = uint64_t(furthest->address) + furthest->length;
            for (uint64_t at = span->address; at < std::min(end, furthestEnd); ++at)
            {
                const unsigned char was = bytes[furthest->firstByte + size_t(at - furthest->address)];
                const unsigned char now = bytes[span->firstByte + size_t(at - span->address)];
                if (was == now)
                    continue;
                const int first = std::min(furthest->line, span->line);
                const int second = std::max(furthest->line, span->line);
                const unsigned firstValue = first == furthest->line ? was : now;
                const unsigned secondValue = first == furthest->line ? now : was;
                error = wxString::Format("lines %d and %d give the flash byte at %05llX different values "
                                         "(%02X and %02X)",
                                         first, second, (unsigned long long)at, firstValue, secondValue);
                return false;
            }
            if (end <= furthestEnd)
                continue;
        }
        furthest = span;
    }
    return true;
}

bool FirmwareImageCheck::InsideTheFlash(const std::vector<IHexParser::Span>& spans, FirmwareData& image,
                                        wxString& error)
{
    const unsigned pageSize = image.m_pageSize;
    // The last page whose word address fits the address command's 16 bits
    // (BootloaderProtocol::hasWordAddress).
    uint64_t lastPage = 0x1FFFF / pageSize;
    uint64_t firstPage = 0;
    if (image.m_lastValidPage >= 0)
        lastPage = std::min<uint64_t>(lastPage, uint64_t(image.m_lastValidPage));
    if (image.m_firstValidPage > 0)
        firstPage = uint64_t(image.m_firstValidPage);
    const uint64_t lowest = firstPage * pageSize;
    const uint64_t highest = (lastPage + 1) * pageSize - 1;
    for (const IHexParser::Span& span : spans)
    {
        if (span.length == 0)
            continue;
        const uint64_t last = uint64_t(span.address) + span.length - 1;
        if (span.address >= lowest && last <= highest)
            continue;
        error = wxString::Format("the record in line %d writes %05llX to %05llX, beyond the device's flash "
                                 "(%05llX to %05llX)",
                                 span.line, (unsigned long long)span.address, (unsigned long long)last,
                                 (unsigned long long)lowest, (unsigned long long)highest);
        return false;
    }
    return true;
}

bool FirmwareImageCheck::CoversOneBlock(const std::vector<IHexParser::Span>& spans, ECUInfo::Device device,
                                        unsigned pageSize, wxString& error)
{
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (const IHexParser::Span& span : spans)
    {
        if (span.length == 0)
            continue;
        if (device == ECUInfo::DEVICE_K7 && span.address / pageSize == BootloaderProtocol::MarkerPage)
            continue;
        ranges.push_back({span.address, uint64_t(span.address) + span.length});
    }
    if (ranges.empty())
        return true;
    std::sort(ranges.begin(), ranges.end());
    uint64_t end = ranges.front().second;
    for (size_t i = 1; i < ranges.size(); ++i)
    {
        if (ranges[i].first > end)
        {
            error = wxString::Format("the flash from %05llX to %05llX (page %llu) is missing",
                                     (unsigned long long)end, (unsigned long long)ranges[i].first - 1,
                                     (unsigned long long)(end / pageSize));
            return false;
        }
        end = std::max(end, ranges[i].second);
    }
    if (ranges.front().first % pageSize != 0)
    {
        const uint64_t start = ranges.front().first;
        error = wxString::Format("the flash from %05llX to %05llX (page %llu) is missing",
                                 (unsigned long long)(start - start % pageSize),
                                 (unsigned long long)start - 1, (unsigned long long)(start / pageSize));
        return false;
    }
    return true;
}

std::unique_ptr<FirmwareData> FirmwareImageCheck::Read(const wxString& path, ECUInfo::Device device,
                                                       const wxString& chosenVersion, wxString& error)
{
    IHexParser reader(device);
    const int read = path.empty() ? -1 : reader.parse(path, true);
    return Check(reader, read, wxFileName(path).GetFullName(), chosenVersion, error);
}

std::unique_ptr<FirmwareData> FirmwareImageCheck::ReadBytes(const wxString& name, const char* bytes,
                                                            size_t size, ECUInfo::Device device,
                                                            const wxString& chosenVersion, wxString& error)
{
    IHexParser reader(device);
    const int read = reader.parseBytes(name, bytes, size);
    return Check(reader, read, name, chosenVersion, error);
}

std::unique_ptr<FirmwareData> FirmwareImageCheck::Check(IHexParser& reader, int read, const wxString& name,
                                                        const wxString& chosenVersion, wxString& error)
{
    std::unique_ptr<FirmwareData> image(reader.getFirmwareData());
    if (read != 0 && read != IHexParser::ERROR_BAD_RECORD)
    {
        error = "The firmware image " + name + " cannot be read.";
        return nullptr;
    }
    if (read != 0)
    {
        error = "The firmware image " + name + " is damaged: " + reader.getError() + ".";
        return nullptr;
    }
    if (!reader.sawEndOfFile())
    {
        error = "The firmware image " + name + " is cut short: it has no end-of-file record.";
        return nullptr;
    }
    wxString clash;
    if (!GivesEachByteOnce(reader.writtenSpans(), reader.writtenBytes(), clash))
    {
        error = "The firmware image " + name + " is ambiguous: " + clash + ".";
        return nullptr;
    }
    wxString beyond;
    if (!InsideTheFlash(reader.writtenSpans(), *image, beyond))
    {
        error = "The firmware image " + name + " does not fit the device's flash: " + beyond + ".";
        return nullptr;
    }
    wxString pages;
    if (!image->validateForUpload(pages))
    {
        error = "The firmware image " + name + " does not fit the device's flash: " + pages + ".";
        return nullptr;
    }
    wxString hole;
    if (!CoversOneBlock(reader.writtenSpans(), image->m_device, image->m_pageSize, hole))
    {
        error = "The firmware image " + name + " is incomplete: " + hole + ".";
        return nullptr;
    }
    wxString found;
    if (!FindIdentity(*image, found))
    {
        ECUInfo::Device other = ECUInfo::DEVICE_NONE;
        if (FindOtherIdentity(*image, other, found))
            error = "The firmware image " + name + " is firmware " + found + " of " + deviceName(other) +
                    ", not of " + deviceName(image->m_device) + ".";
        else
            error = "The firmware image " + name + " carries no firmware identity.";
        return nullptr;
    }
    if (chosenVersion.empty() || parseVersionText(found) != parseVersionText(chosenVersion))
    {
        error = "The firmware image " + name + " is firmware " + found + ", not the chosen " +
                (chosenVersion.empty() ? wxString("(none)") : chosenVersion) + ".";
        return nullptr;
    }
    return image;
}
