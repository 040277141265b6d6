// The two rule sets of a rules file that bring a configuration made for one firmware up to date for
// another: ConfigReplacerMgr computes keys the configuration lacks, ConfigFwRulesMgr rewrites values
// version by version. Both change the configuration in place and report in HTML to their viewers.
#pragma once

#include "common/Containers.h"
#include "common/QuorMessage.h"
#include "common/RPNParser.h"
#include "data/symbols/Symbol.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/arrstr.h>

#include <map>
#include <vector>

class ConfigCriteriaData;
class FirmwareConfigData;
class VariableDataDH;

class ConfigReplacerMgr
{
public:
    /// `rules` must outlive the manager.
    explicit ConfigReplacerMgr(ConfigCriteriaData* rules);
    virtual ~ConfigReplacerMgr();
    ConfigReplacerMgr(const ConfigReplacerMgr&) = delete;
    ConfigReplacerMgr& operator=(const ConfigReplacerMgr&) = delete;

    /// Viewers are shown every message in registration order and never deleted here.
    void registerQuorMessageViewer(QuorMessageViewerBase* viewer) { m_viewers.push_back(viewer); }
    void show(const QuorMessage& message);

    /// Evaluates the helper variables in order into `target`, which must be the evaluator's source; a
    /// variable that cannot be evaluated is 0 and is named in the log and in the next summary.
    void setVariableData(VariableDataDH& target, SymbolTable& variables, const wxArrayString& names);
    /// Computes the keys of `missing` that have a replace rule and a result of 0 to 255, stores them in
    /// the configuration and removes them from `stillMissing`.
    void replace(FirmwareConfigData& config, const wxArrayString& missing, wxArrayString& stillMissing);

private:
    ConfigCriteriaData* m_rules;
    RPNParser m_parser;
    std::vector<QuorMessageViewerBase*> m_viewers;
    /// "name (expression)" of each helper variable of the current run that could not be evaluated.
    wxArrayString m_failedVariables;
};

class ConfigFwRulesMgr
{
public:
    /// `rules` must outlive the manager; `configVersion` is the firmware the configuration was made for,
    /// `ecuVersion` the connected one.
    ConfigFwRulesMgr(ConfigCriteriaData* rules, const FirmwareVersion& configVersion,
                     const FirmwareVersion& ecuVersion);
    virtual ~ConfigFwRulesMgr();
    ConfigFwRulesMgr(const ConfigFwRulesMgr&) = delete;
    ConfigFwRulesMgr& operator=(const ConfigFwRulesMgr&) = delete;

    void registerQuorMessageViewer(QuorMessageViewerBase* viewer) { m_viewers.push_back(viewer); }
    void doNotif(const QuorMessage& message);

    /// Applies the rules of every version after the configuration's and not after the ECU's, in the
    /// order the versions first appear in the file; one HTML line per rule or skipped version goes into
    /// `messages`, and a summary to the viewers.
    void replaceRules(FirmwareConfigData& config, StringSet& messages);
    void replaceRules(FirmwareConfigData& config);
    /// The firmware each key's value was made for, when the configuration is read from files of several:
    /// a key's rules then run by the version of the file that gave it, whatever the order of the files. A
    /// key not named here is judged by the configuration's version.
    void setKeyVersions(std::map<wxString, FirmwareVersion> versions) { m_keyVersions = std::move(versions); }

private:
    const FirmwareVersion& versionOf(const wxString& key) const;

    ConfigCriteriaData* m_rules;
    std::vector<QuorMessageViewerBase*> m_viewers;
    std::map<wxString, FirmwareVersion> m_keyVersions;
    FirmwareVersion m_configVersion;
    FirmwareVersion m_ecuVersion;
    RPNParser m_parser;
};
