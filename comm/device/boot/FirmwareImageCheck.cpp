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

bool FirmwareImageCheck::FindIdentity(const FirmwareData& image, wxString& version)
{
    const char* const known = IdentityMarkerOf(image.m_device);
    if (!known)
        return false;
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
