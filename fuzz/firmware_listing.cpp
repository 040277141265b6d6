// Feeds arbitrary bytes to the readers of web directory listings, as the service's plain lines and as an
// Apache folder index, with and without a name pattern, read from the answer file the quick upgrade
// downloaded: a readable UTF-8 answer reads back as it was sent.
#include "common/TextChars.h"
#include "firmware/config/web/FirmwarePackageService.h"
#include "firmware/config/web/FirmwareWebList.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static const wxString answer = fuzzfiles::folder("listing") + "/answer";
    fuzzfiles::put(answer, bytes);
    wxString listing;
    if (!FirmwarePackageService::ReadAnswer(answer, listing))
        abort();
    const wxString sent = TextChars::fromUtf8(bytes.data(), bytes.size());
    if (bytes.find('\0') == std::string::npos && !sent.empty() && listing != sent)
        abort();
    for (const char* pattern : {"", "(zelta|k7)_firmware_[0-9]{1}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.zip$"})
    {
        FirmwareWebListItemObjArray items;
        FirmwareWebHelper::ParseList(listing, items, pattern);
        FirmwareWebHelper::ParseListApache(listing, items, pattern);
        for (const FirmwareWebListItem& item : items)
        {
            if (item.m_filename.length() > FirmwareWebListItem::MAX_LINE_LENGTH)
                abort();
            item.GetISODateTime();
        }
    }
    return 0;
}
