// The clipboard's bytes as a page's Paste reads them (any program may put any bytes there): decoded into
// text, judged a gauge set or not (what enables the menu's Paste), and imported into the page's group over
// a store that only records. The text holds characters only; the menu offers Paste only for a gauge set, and
// only such a text imports; an import stores every record it read inside one transaction, or nothing.
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzGaugeSets.h"
#include "widgets/groups/GaugeSetHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
fuzzgauges::RecordingStore* g_store = nullptr;
fuzzgauges::BareCarrier* g_carrier = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    g_store = new fuzzgauges::RecordingStore;
    g_carrier = new fuzzgauges::BareCarrier;
    g_store->m_groupCarriers["page"] = new GaugeCarrierBaseArray;
    g_store->m_groupCarriers["page"]->Add(g_carrier);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString text = GaugeSetHelper::ClipboardText(reinterpret_cast<const char*>(data), size);
    if (!TextChars::allCharacters(text) || text.length() > size)
        abort();
    const bool offered = GaugeSetHelper::IsPasteableGaugeSet(text);
    if (offered && !GaugeSetHelper::CheckXmlContentHeader(text))
        abort();
    const int savedBefore = g_store->m_saved;
    const bool imported = !text.empty() && GaugeSetHelper::ImportGaugesFromStr(text, g_store, g_carrier);
    if (g_store->m_inTransaction)
        abort();
    if (imported && !GaugeSetHelper::CheckXmlContentHeader(text))
        abort();
    if (!imported && g_store->m_saved != savedBefore)
        abort();
    return 0;
}
