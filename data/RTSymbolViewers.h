// Small realtime viewers without a window: the latest value of one symbol, the active configuration set
// ("isConfsw") with the page re-read on a switch, and the continuity check of the seconds counter.
#pragma once
#include "data/RTDataMgr.h"

#include <wx/event.h>
#include <wx/string.h>

#include <vector>

class CommandRequestBase;
class SymbolMgr;

class RTSymbolViewer : public RTDataViewerBase
{
public:
    /// Inert until the first configUpdated.
    RTSymbolViewer(const wxString& name, SymbolMgr* symbols) : m_symbols(symbols), m_name(name), m_names{name}
    {
    }

    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    /// Its one value, once it holds one of it.
    const std::vector<wxString>* refreshNames() const override
    {
        return m_symbolRegistered && m_valid && m_hasValue ? &m_names : nullptr;
    }
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

    /// True when the description holds the symbol as a realtime symbol.
    bool isSymbolValid();
    /// Re-checks the symbol after a new ECU description was loaded.
    void configUpdated();
    double getValue() const { return m_latest; }
    bool hasValue() const { return m_hasValue; }
    bool isValid() const { return m_valid; }
    bool isRegistered() const { return m_symbolRegistered; }

protected:
    SymbolMgr* m_symbols;
    wxString m_name;
    std::vector<wxString> m_names;
    double m_latest = 0.0;
    bool m_symbolRegistered = false;
    bool m_valid = false;
    bool m_hasValue = false;
};

/// Which of the ECU's two configuration sets is active.
class ConfigSwitchState : public RTSymbolViewer
{
public:
    using RTSymbolViewer::RTSymbolViewer;
    /// -1 without a value, else the value truncated.
    int getConfigType() const;
    /// "-A" for set 0, "-B" for set 1, empty otherwise.
    wxString getConfigTypeString() const;
};

/// Re-reads every configuration page when the ECU switches its configuration set.
class ConfigSwitchViewer : public RTDataViewerBase
{
public:
    /// The sink is not owned.
    explicit ConfigSwitchViewer(CommandRequestBase* sink) : m_sink(sink) {}

    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    /// It acts on a change of the set alone.
    const std::vector<wxString>* refreshNames() const override { return &m_names; }
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

private:
    CommandRequestBase* m_sink;
    const wxString m_name = "isConfsw";
    const std::vector<wxString> m_names{m_name};
    bool m_symbolRegistered = false;
    bool m_firstSample = true;
    bool m_state = false;
};

/// Counts breaks in the ECU's seconds counter "secl" (seen while another viewer polls it).
class RealtimeDataChecker : public RTDataViewerBase
{
public:
    /// The handler is not owned.
    explicit RealtimeDataChecker(wxEvtHandler* handler) : m_handler(handler) {}

    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    /// Consecutive samples that did not follow their predecessor.
    int getBreakCount() const { return m_breakCount; }
    wxEvtHandler* getHandler() const { return m_handler; }

private:
    wxEvtHandler* m_handler;
    const wxString m_name = "secl";
    unsigned char m_lastByte = 0;
    int m_breakCount = 0;
};
