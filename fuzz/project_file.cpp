// Feeds arbitrary bytes to the reader of a firmware project file (the configuration files an upload
// offers): it must never crash, refuse a file only with a reason, and give items whose paths resolve.
#include "firmware/config/FirmwareConfigItem.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    wxSetAssertHandler(nullptr);
    g_folder = fuzzfiles::folder("project");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const wxString file = g_folder + "/firmware.qproj";
    fuzzfiles::put(file, bytes);
    Project project(file);
    FirmwareConfigItemArray items;
    wxArrayString errors;
    const bool read = project.CreateFirmwareConfigItems(items, errors);
    if (read != errors.empty() || (!read && !items.IsEmpty()))
        abort();
    // Each item is one "File" element of the text.
    size_t elements = 0;
    for (size_t at = bytes.find("File"); at != std::string::npos; at = bytes.find("File", at + 1))
        ++elements;
    if (items.GetCount() > elements)
        abort();
    for (FirmwareConfigItem* item : items)
    {
        item->getPath();
        item->getAbsolutePath();
        item->getListDir();
        item->getRelativeTo();
        item->IsRelative();
    }
    return 0;
}
