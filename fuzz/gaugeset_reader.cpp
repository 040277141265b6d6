// Feeds arbitrary text to the gauge-set reader over a store that only records, and to the header check:
// whatever the text, an import either stores every record it read inside one transaction that ends, or
// stores nothing; and the header check never accepts what the reader refuses as no gauge set.
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "widgets/GaugeType.h"
#include "widgets/groups/GaugeGroupManager.h"
#include "widgets/groups/GaugeSetHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

/// The group manager with a store that keeps what it is handed in memory.
class RecordingStore : public GaugeGroupManager
{
public:
    RecordingStore() : GaugeGroupManager(nullptr, nullptr, nullptr) {}

    void SaveTheme(int, const wxString&) override {}
    void SaveDesc(int, const wxString&) override {}
    void SaveSymbolname(int, const wxString&) override {}
    void DoAddGauge(GaugeProperties) override {}
    BackgroundImageSettings GetBackgroundSettings(int) override { return BackgroundImageSettings(); }
    bool SaveBackgroundSettings(const BackgroundImageSettings&, int) override { return false; }
    bool IsOk() override { return true; }
    bool load(const wxString&, const wxString&) override { return false; }
    bool saveGroup(const wxString&) override { return true; }
    void showOnStartup(ShowOnStartupFlags) override {}
    short showGroup(const wxString&, bool) override { return -1; }
    void setStickGroup(const wxString&, bool) override {}
    bool isStickedGroup(const wxString&) override { return false; }
    void SaveMultiSymbolname(int, const wxString&) override {}
    void reloadHotkeys() override {}
    bool IsGroupFloating(const wxString&) override { return false; }
    wxString GetHotKeyStringByGroupname(const wxString&) override { return wxString(); }
    void SetGroupFirstFocusedItem(const wxString&, int, int) override {}
    const wxString& GetGaugesDBFileName() override { return m_none; }
    const wxString& GetGroupsDBFileName() override { return m_none; }
    void StartTransaction() override
    {
        if (m_inTransaction)
            abort();
        m_inTransaction = true;
        ++m_transactions;
    }
    void EndTransaction() override
    {
        if (!m_inTransaction)
            abort();
        m_inTransaction = false;
    }
    void RollbackTransaction() override { m_inTransaction = false; }
    bool SaveGauge(GaugeProperties& record) override
    {
        if (!m_inTransaction || record.m_type < 0 || GaugeType::toString(record.m_type).empty())
            abort();
        record.m_id = ++m_saved;
        return true;
    }
    GaugeGroupDesc GetGroupInfo(int) override { return GaugeGroupDesc(); }
    GaugeGroupDesc GetGroupInfo(const wxString&, const wxVariant&) override { return GaugeGroupDesc(); }
    bool GetGroupDataByField(wxVariantHashArrayHash&, const wxString&, const wxVariant&) override
    {
        return false;
    }
    using GaugeGroupManager::DoAddGauge;
    void DoAddGauge(const wxString&, wxString, const wxPoint&) override {}
    bool SaveSymbol(int, const wxString&) override { return true; }
    int AddGaugeToGroup(GaugeProperties&, GaugeCarrierBase*, bool, GaugeCarrierBase**,
                        GaugeCarrierBase**) override
    {
        ++m_added;
        return -1;
    }
    void DoRemoveGauge(GaugeCarrierBase*) override {}
    void DoRemoveGauge(GroupMemberObject*) override {}
    void DoRemoveGauge(GaugeProperties&) override {}

    wxString m_none;
    bool m_inTransaction = false;
    int m_transactions = 0;
    int m_saved = 0;
    int m_added = 0;
};

/// A carrier without a window: the reader only asks which group it shows and whether it floats.
class BareCarrier : public GaugeCarrierBase
{
public:
    BareCarrier() : GaugeCarrierBase(nullptr, nullptr) {}
    void connectKeyDownEvent(wxWindow*) override {}
    wxString GetTheme() override { return wxString(); }
    void ShowCarrier(bool) override {}
    void CloseCarrier() override {}
    void CloseGauge(int, bool) override {}
    void ResetMinMax() override {}
    void SetFocusToItem(int) override {}
};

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
