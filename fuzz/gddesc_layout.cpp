// Feeds arbitrary bytes to the descriptor editor layout reader ("GDDesc.xml") and to the reader of
// stored gauge setting texts; rows must only carry known gauge type numbers, and a colour text must
// give a colour that is written back in the stored form (one that names no colour, as the bare prefix).
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "fuzz/FuzzFiles.h"
#include "widgets/GaugeType.h"

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<GaugeDescManagerSQL> g_store;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    DirHelper::SetPath(DH_CONFIG, fuzzfiles::folder("gddesc"));
    g_store = std::make_unique<GaugeDescManagerSQL>(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString text = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    g_store->m_gdds.clear();
    g_store->LoadGDDsFromString(text);
    for (const GDDesc& row : g_store->m_gdds)
        for (size_t i = 0; i < row.m_validTypes.GetCount(); ++i)
            if (GaugeType::toString(row.m_validTypes[i]).empty())
                abort();

    const wxVariant value = GaugeDescManagerSQL::DecodeSetting(text);
    if (value.GetType() == "wxColour")
    {
        const wxString stored = GaugeDescManagerSQL::EncodeSetting(value);
        wxColour colour;
        colour << value;
        if (colour.IsOk() ? !stored.StartsWith("@wxColor@#") || stored.length() != 16 : stored != "@wxColor@")
            abort();
    }
    else if (value.GetString() != text)
        abort();
    return 0;
}
