// Feeds arbitrary text to the gauge-set reader over a store that only records, and to the header check:
// whatever the text, an import either stores every record it read inside one transaction that ends, or
// stores nothing; and the header check never accepts what the reader refuses as no gauge set.
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzGaugeSets.h"
#include "widgets/groups/GaugeSetHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
using fuzzgauges::BareCarrier;
using fuzzgauges::RecordingStore;

RecordingStore* g_store = nullptr;
BareCarrier* g_carrier = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    g_store = new RecordingStore;
    g_carrier = new BareCarrier;
    g_store->m_groupCarriers["fuzz"] = new GaugeCarrierBaseArray;
    g_store->m_groupCarriers["fuzz"]->Add(g_carrier);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString text = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    const bool header = GaugeSetHelper::CheckXmlContentHeader(text);
    const int savedBefore = g_store->m_saved;
    const int addedBefore = g_store->m_added;
    const bool imported = GaugeSetHelper::ImportGaugesFromStr(text, g_store, g_carrier, "fuzz");
    if (g_store->m_inTransaction)
        abort();
    if (imported && !header)
        abort();
    const int saved = g_store->m_saved - savedBefore;
    if (!imported && saved != 0)
        abort();
    if (g_store->m_added - addedBefore != saved)
        abort();
    return 0;
}
