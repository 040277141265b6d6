// ConfigValidatorMgr: checks one ECU configuration against the validation rules of a rules file, its bit
// fields and its output channels, reporting either as messages to viewers with counters behind the
// toolbar's validation button, or as per-symbol findings for the data-defined dialogs.
#pragma once

#include "common/Containers.h"
#include "common/QuorMessage.h"
#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "data/symbols/Symbol.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>

#include <vector>

class ConfigCriteria;
class ConfigCriteriaData;
class ConfigCriteriaRange;
class FirmwareInfo;
class MTConfigData;
class STDataModelBase;
class Symbol;

using IntArray = wxArrayInt;

class ConfigValidatorMgr
{
public:
    enum ButtonState
    {
        BS_NOT_RUN = 0,
        BS_OK = 1,
        BS_ONE_ERROR = 2,
        BS_ERRORS = 3,
        BS_THREE_WARNINGS = 4,
        BS_WARNINGS = 5
    };

    /// For the message form. Rules and description are not owned and must outlive the manager.
    ConfigValidatorMgr(ConfigCriteriaData* rules, MTConfigData* description);
    /// For the per-symbol form: also keeps the image and identity (not owned) and takes the raw bytes of
    /// the description's firmware-header symbols as its own variables.
    ConfigValidatorMgr(ConfigCriteriaData* rules, MTConfigData* description, STDataModelBase* model,
                       FirmwareInfo* info);
    virtual ~ConfigValidatorMgr();
    ConfigValidatorMgr(const ConfigValidatorMgr&) = delete;
    ConfigValidatorMgr& operator=(const ConfigValidatorMgr&) = delete;

    void registerQuorMessageViewer(QuorMessageViewerBase* viewer) { m_viewers.push_back(viewer); }
    /// Hands the message to every viewer in registration order.
    void show(const QuorMessage& message);
    /// Zeroes the five counters.
    void reset();
    static int compareInts(int* a, int* b) { return *a - *b; }

    // Evaluation steps.
    /// Evaluates the helper variables in order into `target`, the evaluator's current source.
    void setVariableData(VariableDataDH& target, SymbolTable& variables, const wxArrayString& names);
    /// Each value under the decimal text of its position counted from 1.
    static void setParam(const wxArrayString& values, StringHash& params);
    /// 0 when the condition holds (its value is above 0), 1 otherwise.
    int validate(const ConfigCriteriaRange& item);
    /// First-match evaluation: the expression of the first holding condition with its type and index, or
    /// an empty text with both -1.
    wxString validate(const ConfigCriteria& rule, int& type, int& index);
    /// All-errors evaluation: one result per condition, up to the first holding ok condition.
    void validate(const ConfigCriteria& rule, IntArray& results);
    /// Counts one first-match outcome and emits its message.
    void show(const ConfigCriteria* rule, int type, const wxString& expression);
    /// Emits the messages of the holding error conditions of an all-errors rule.
    void show(const ConfigCriteria* rule, const IntArray& results);

    // Runs.
    /// Message form of the rules over `values`, ending with a summary message.
    void validate(VariableDataDH& values);
    /// Per-symbol form of the rules: symbol name (without "[" and "]") to "Warning: ..." or "Error: ...".
    void validate(StringHash& findings);
    /// Message form of the bit-field check; null means the constructor's image.
    void checkInvalidBits(STDataModelBase* model);
    /// Per-symbol form of the bit-field check over the constructor's image.
    void checkInvalidBits(StringHash& findings);
    void checkInvalidChannels(STDataModelBase* model);
    void checkChannelCollisions(STDataModelBase* model);
    ButtonState getButtonState() const;

    int getPassedCount() const { return m_passedCount; }
    int getWarningCount() const { return m_warningCount; }
    int getErrorCount() const { return m_errorCount; }
    int getInvalidChannelCount() const { return m_invalidChannelCount; }
    int getCollisionCount() const { return m_collisionCount; }
    /// "rule: expression" of every condition, helper variable or bit-field condition of the last run that
    /// could not be evaluated (each once); such a condition counts as not holding.
    const wxArrayString& getEvaluationFailures() const { return m_evaluationFailures; }

    int m_warningCount = 0;
    int m_errorCount = 0;

private:
    /// Makes `source` the evaluator's source, dropping every formula parsed before.
    void useSource(VariableData* source);
    bool appliesTo(const ConfigCriteria& rule, const FirmwareVersion& version) const;
    FirmwareVersion registeredVersion() const;
    FirmwareVersion ownVersion() const;
    /// Evaluates a condition, naming it in the failures when it cannot be evaluated.
    double evaluate(const wxString& owner, const wxString& expression, bool& ok);
    void noteFailure(const wxString& owner, const wxString& expression);
    /// The dialog links of a symbol joined with ", "; empty when no dialog edits it.
    wxString dialogLinks(const Symbol& symbol, bool& used);
    /// Emits the evaluation failures of the run as one warning message.
    void showFailures();

    int m_passedCount = 0;
    int m_invalidChannelCount = 0;
    int m_collisionCount = 0;
    VariableDataDH m_variables;
    STDataModelBase* m_model = nullptr;
    ConfigCriteriaData* m_rules;
    MTConfigData* m_description;
    FirmwareInfo* m_info = nullptr;
    RPNParser m_parser;
    std::vector<QuorMessageViewerBase*> m_viewers;
    wxString m_currentRule;
    wxArrayString m_evaluationFailures;
};
