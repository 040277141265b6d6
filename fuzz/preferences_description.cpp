// Feeds arbitrary bytes as "preferences.xml" to the reader of the preferences dialog: it either loads a
// document with the right root or names the file in its error, and never crashes.
#include "firstwindows/PreferencesDescription.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
wxString g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_file = fuzzfiles::folder("preferences") + "/preferences.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfiles::put(g_file, std::string(reinterpret_cast<const char*>(data), size));
    PreferencesDescription description;
    if (description.Load(g_file))
    {
        if (!description.Root() || description.Root()->GetName() != "quordeskpreferences" ||
            !description.Error().empty())
            abort();
        for (const PreferencesPanelDescr& panel : description.Panels())
            if (!panel.m_node || panel.m_node->GetName() != "panel")
                abort();
    }
    else if (!description.Error().Contains("preferences.xml") || !description.Panels().empty())
    {
        abort();
    }
    return 0;
}
