// The gauge-set readers' fuzz targets' group manager, whose store only records what it is handed and checks
// that it is handed it inside one transaction, and a carrier without a window.
#pragma once

#include "widgets/GaugeType.h"
#include "widgets/groups/GaugeCarrierBase.h"
#include "widgets/groups/GaugeGroupManager.h"

#include <cstdlib>

namespace fuzzgauges {
/// The group manager with a store that keeps what it is handed in memory.
class RecordingStore : public GaugeGroupManager
{
public:
    // The base gets three null pointers, so a target has to stay with calls that do not need what
    // they would point to.
    RecordingStore() : GaugeGroupManager(nullptr, nullptr, nullptr) {}

    // Calls that do not matter to the checks do nothing or return a fixed answer, so a run depends
    // on the input alone and touches no database.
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
    // Returned by reference, so the empty name has to be a member that outlives the call.
    const wxString& GetGaugesDBFileName() override { return m_none; }
    const wxString& GetGroupsDBFileName() override { return m_none; }
    void StartTransaction() override
    {
        // Transactions do not nest: a second start before an end or a rollback stops the run.
        if (m_inTransaction)
            abort();
        m_inTransaction = true;
        ++m_transactions;
    }
    void EndTransaction() override
    {
        // An end needs an open transaction, so ending twice, or ending after a rollback, aborts as
        // well.
        if (!m_inTransaction)
            abort();
        m_inTransaction = false;
    }
    // Unlike an end, a rollback is accepted with no transaction open. The counters keep their
    // values, so m_saved still includes gauges saved before the rollback.
    void RollbackTransaction() override { m_inTransaction = false; }
    bool SaveGauge(GaugeProperties& record) override
    {
        // A gauge must arrive inside a transaction with a type that has a name. The negative test
        // comes first, so toString is not asked about such a type.
        if (!m_inTransaction || record.m_type < 0 || GaugeType::toString(record.m_type).empty())
            abort();
        // Ids count up from 1 across transactions: two gauges saved in the first and one in the
        // second get 1, 2 and 3. The record is a reference, so the caller sees its new id.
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
        // Only the attempt is counted; the gauge and both carrier outputs are left untouched, and
        // the answer is -1 each time.
        ++m_added;
        return -1;
    }
    void DoRemoveGauge(GaugeCarrierBase*) override {}
    void DoRemoveGauge(GroupMemberObject*) override {}
    void DoRemoveGauge(GaugeProperties&) override {}

    wxString m_none;
    bool m_inTransaction = false;
    // Counts starts, so a transaction that is rolled back later is included.
    int m_transactions = 0;
    int m_saved = 0;
    int m_added = 0;
};

/// A carrier without a window: the reader only asks which group it shows and whether it floats.
class BareCarrier : public GaugeCarrierBase
{
public:
    // Both base arguments are null, and the overrides below do nothing, so showing, closing or
    // focusing has no effect.
    BareCarrier() : GaugeCarrierBase(nullptr, nullptr) {}
    void connectKeyDownEvent(wxWindow*) override {}
    wxString GetTheme() override { return wxString(); }
    void ShowCarrier(bool) override {}
    void CloseCarrier() override {}
    void CloseGauge(int, bool) override {}
    void ResetMinMax() override {}
    void SetFocusToItem(int) override {}
};

} // namespace fuzzgauges
