// Feeds arbitrary bytes to the filter-file reader, from memory and through a file: both give the same
// keys, no key holds a line break or an "=", and a key read back alone is itself.
#include "common/Containers.h"
#include "firmware/config/ConfigFilterFile.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("filterfile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    StringSet fromMemory;
    ConfigFilterFile::parse(text.data(), text.size(), fromMemory);

    const wxString path = g_folder + "/filter.txt";
    fuzzfiles::put(path, text);
    StringSet fromFile;
    ConfigReadErrors errors;
    if (!ConfigFilterFile::read(path, fromFile, errors) || !errors.empty())
        abort();
    if (fromFile.size() != fromMemory.size())
        abort();
    for (const wxString& key : fromMemory)
    {
        if (fromFile.count(key) == 0 || key.Contains("\n") || key.Contains("="))
            abort();
        const wxCharBuffer bytes = key.mb_str(wxConvISO8859_1);
        StringSet again;
        ConfigFilterFile::parse(bytes.data(), bytes.length(), again);
        // A "\r" that ends a key is a line end when the key stands alone on its line, and a key of blanks
        // alone is a blank line.
        const bool blank = key.find_first_not_of(" \t") == wxString::npos;
        if (!blank && !key.EndsWith("\r") && (again.size() != 1 || again.count(key) == 0))
            abort();
    }
    return 0;
}
