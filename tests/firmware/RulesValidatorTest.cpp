/*
 * Evaluates validation rules and bit-field checks with ConfigValidatorMgr and checks its counters,
 * viewer messages, per-symbol findings and button state. Values come either by name in a
 * VariableDataDH or from a configuration image read through the ECU description. The firmware that
 * decides which rules apply is put in the context registry by RegisteredFirmware, or passed to the
 * constructor along with the image. That registration and the link builder swapped in by
 * RecordingLinks are tied to local objects, which must exist before the validator runs and outlive
 * the run.
 */
#include "firmware/config/rules/ConfigCriteria.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "firmware/config/rules/ValidationLinksIF.h"

#include "common/QuorContext.h"
#include "data/STDataModel.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace rules_validator_tests {

namespace {

class RecordingViewer : public QuorMessageViewerBase
{
public:
    void show(const QuorMessage& message) override { shown.push_back(message); }
    std::vector<QuorMessage> named(const wxString& name) const
    {
        std::vector<QuorMessage> out;
        for (const QuorMessage& message : shown)
        {
            if (message.m_name == name)
                out.push_back(message);
        }
        return out;
    }
    std::vector<QuorMessage> shown;
};

// Link HTML that shows what it was asked for.
class RecordingLinks : public ValidationLinksIF
{
public:
    // install hands back the builder that was active, and the destructor puts it back, so nested
    // objects must end in reverse order, as locals do.
    RecordingLinks() : m_previous(install(this)) {}
    ~RecordingLinks() override { install(m_previous); }
    wxString getHtmlFromVariableArray(MTConfigData&, const wxArrayString& names) override
    {
        // The escape character 0 turns off wxJoin's escaping, so the names appear exactly as they
        // were passed.
        return "{symbols " + wxJoin(names, ',', 0) + "}";
    }
    wxString getHtmlFromExpression(MTConfigData&, const wxString& formula) override
    {
        return "{formula " + formula + "}";
    }
    wxString getLink(const wxString& href, const wxString& text, const wxString& target) override
    {
        return "{link " + href + "|" + text + "|" + target + "}";
    }
    wxString createCollisionHtmlMessage(const wxArrayString& entries) override
    {
        return "{collisions " + wxJoin(entries, ';', 0) + "}";
    }

private:
    ValidationLinksIF* m_previous;
};

// The connected firmware as the registry holds it.
class RegisteredFirmware
{
public:
    // The registry is given the address of a member, so the object has to stay in place and alive
    // while a validator may look the firmware up.
    explicit RegisteredFirmware(const wxString& version)
    {
        m_info.setFirmwareVersion(version);
        QuorContextHelper::setObject("FirmwareInfo", &m_info);
    }

private:
    QuorContextHelper::Scope m_scope;
    FirmwareInfo m_info;
};

void readRules(ConfigCriteriaData& rules, const std::string& text)
{
    wxString error;
    ASSERT_TRUE(ConfigCriteriaParser::parseData(rules, text.data(), text.size(), "rules", error)) << error;
}

// Fills and returns the caller's own object, so the call can stand inside the argument of
// validate. A name can occur once, as the entries pass through a map.
VariableDataDH& withValues(VariableDataDH& values, const std::map<std::string, double>& entries)
{
    for (const auto& entry : entries)
        values.addValue(entry.first, entry.second);
    return values;
}

bool contains(const wxString& text, const wxString& part)
{
    return text.Find(part) != wxNOT_FOUND;
}

// Conditions are tried from top to bottom, and the last one, the constant 1, catches what is left.
// At x = 7 both x > 5 and x > 2 hold, and the order alone makes the rule pass.
const char kFirstMatch[] = R"(<ConfigCriteria><Validate>
  <Rule key="x_rule" errorMsg="x is $1 bad" warningMsg="x is $1 high" var="x">
    <ErrorDetail>detail of $1 </ErrorDetail>
    <Item type="ok">x &gt; 5</Item>
    <Item type="warning">x &gt; 2</Item>
    <Item type="error">1</Item>
  </Rule></Validate></ConfigCriteria>)";

} // namespace

TEST(RuleValidation, FirstMatchingConditionDecides)
{
    RegisteredFirmware firmware("1.2.3");
    ConfigCriteriaData rules;
    readRules(rules, kFirstMatch);
    MTConfigData description;
    struct Case
    {
        double x;
        int passed;
        int warnings;
        int errors;
        QuorMessageType type;
        const char* text;
    };
    // 3 fails x > 5 but satisfies x > 2, a warning; 7 passes at the first condition; 0 reaches the
    // constant.
    for (const Case& c : {Case{3, 0, 1, 0, MSG_WARNING, "x is x high"}, Case{7, 1, 0, 0, MSG_INFO, nullptr},
                          Case{0, 0, 0, 1, MSG_ERROR, "x is $1 bad"}})
    {
        SCOPED_TRACE(c.x);
        ConfigValidatorMgr validator(&rules, &description);
        RecordingViewer viewer;
        validator.registerQuorMessageViewer(&viewer);
        VariableDataDH values;
        validator.validate(withValues(values, {{"x", c.x}}));
        EXPECT_EQ(c.passed, validator.getPassedCount());
        EXPECT_EQ(c.warnings, validator.m_warningCount);
        EXPECT_EQ(c.errors, validator.m_errorCount);
        // A passed rule sends no message of its own, so the summary stands alone; otherwise the
        // rule's message comes before it.
        ASSERT_EQ(c.text ? 2u : 1u, viewer.shown.size());
        EXPECT_EQ("Validation summary", viewer.shown.back().m_name);
        if (c.text)
        {
            EXPECT_EQ(c.type, viewer.shown[0].m_type);
            EXPECT_EQ("x_rule", viewer.shown[0].m_name);
            // The error condition "1" names no variable, so its placeholder stays.
            EXPECT_EQ(c.text, viewer.shown[0].m_message);
        }
    }
}

TEST(RuleValidation, AllErrorsRuleStopsAtTheFirstHoldingOkCondition)
{
    RegisteredFirmware firmware("1.2.3");
    MTConfigData description;
    // The ok condition stands between two errors. With 1 the rule ends there and b is not
    // reported; with 0 it goes on past the warning to the second error.
    for (const char* okCondition : {"1", "0"})
    {
        SCOPED_TRACE(okCondition);
        ConfigCriteriaData rules;
        readRules(rules,
                  std::string("<ConfigCriteria><Validate><Rule key=\"all\" type=\"ALL_ERROR\" errorMsg=\"E\">"
                              "<Item type=\"error\" msg=\" a\">a &gt; 0</Item><Item type=\"ok\">") +
                      okCondition +
                      "</Item><Item type=\"warning\">1</Item><Item type=\"error\" msg=\" b\">b &gt; 0</Item>"
                      "</Rule></Validate></ConfigCriteria>");
        ConfigValidatorMgr validator(&rules, &description);
        RecordingViewer viewer;
        validator.registerQuorMessageViewer(&viewer);
        VariableDataDH values;
        validator.validate(withValues(values, {{"a", 1}, {"b", 1}}));
        const std::vector<QuorMessage> errors = viewer.named("all");
        // Turned into a wxString to compare the text; two char pointers would compare addresses.
        const bool stops = wxString(okCondition) == "1";
        ASSERT_EQ(stops ? 1u : 2u, errors.size());
        EXPECT_EQ(int(errors.size()), validator.m_errorCount);
        EXPECT_EQ(0, validator.m_warningCount) << "holding warnings of an all-errors rule give nothing";
        // Even when the ok condition stops the rule, the rule does not count as passed; the error
        // before it stands.
        EXPECT_EQ(0, validator.getPassedCount());
        // Each error carries the text of its own condition.
        EXPECT_EQ("E a", errors[0].m_message);
        if (!stops)
        {
            EXPECT_EQ("E b", errors[1].m_message);
        }
    }
}

TEST(RuleValidation, RulesApplyWithinTheirFirmwareWindowInclusive)
{
    ConfigCriteriaData rules;
    readRules(rules, R"(<ConfigCriteria><Validate>
      <Rule key="from" minfw="1.2.10"><Item type="ok">1</Item></Rule>
      <Rule key="upto" maxfw="1.2.23"><Item type="ok">1</Item></Rule>
      <Rule key="always"><Item type="ok">1</Item></Rule>
    </Validate></ConfigCriteria>)");
    MTConfigData description;
    // always counts at each version, so 2 means that one window rule fell away: from below 1.2.10,
    // upto above 1.2.23. Both limits belong to their window, which gives 3 at 1.2.10 and at
    // 1.2.23. 0.0.0 and 9.9.99 show that a bound left out keeps that side open.
    const std::vector<std::pair<const char*, int>> cases = {{"1.2.9", 2},  {"1.2.10", 3}, {"1.2.23", 3},
                                                            {"1.2.24", 2}, {"0.0.0", 2},  {"9.9.99", 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        RegisteredFirmware firmware(c.first);
        ConfigValidatorMgr validator(&rules, &description);
        VariableDataDH values;
        validator.validate(values);
        EXPECT_EQ(c.second, validator.getPassedCount());
    }
}

TEST(RuleValidation, SummaryCountsEveryAppliedRule)
{
    RegisteredFirmware firmware("1.2.3");
    ConfigCriteriaData rules;
    // The one condition of p2 does not hold. A rule without a match counts as passed and leaves a
    // log line, so the two passed rules are p1 and p2.
    readRules(rules, R"(<ConfigCriteria><Validate>
      <Rule key="p1"><Item type="ok">1</Item></Rule>
      <Rule key="p2"><Item type="error">0</Item></Rule>
      <Rule key="w"><Item type="warning">1</Item></Rule>
      <Rule key="e"><Item type="error">1</Item></Rule>
    </Validate></ConfigCriteria>)");
    MTConfigData description;
    ConfigValidatorMgr validator(&rules, &description);
    RecordingViewer viewer;
    validator.registerQuorMessageViewer(&viewer);
    LogCapture log;
    VariableDataDH values;
    validator.validate(values);
    EXPECT_EQ(1, log.count("p2: matching rule not found!"));
    ASSERT_EQ(3u, viewer.shown.size());
    const QuorMessage& summary = viewer.shown.back();
    EXPECT_EQ(MSG_INFO, summary.m_type);
    EXPECT_EQ("Number of rules: 4, Number of passed rules: 2, Number of warning: 1, Number of error: 1",
              summary.m_message);
    EXPECT_EQ("<table border=\"1px\"><tr><td>Number of rules: </td><td>4</td></tr>"
              "<tr><td>Number of passed rules: </td><td>2</td></tr>"
              "<tr><td>Number of warning: </td><td>1</td></tr>"
              "<tr><td>Number of error: </td><td>1</td></tr></table>",
              summary.m_html);
    EXPECT_EQ(ConfigValidatorMgr::BS_ONE_ERROR, validator.getButtonState());
}

TEST(RuleValidation, PlaceholdersTakeTheVariablesOfTheMatchedCondition)
{
    RegisteredFirmware firmware("1.2.3");
    RecordingLinks links;
    ConfigCriteriaData rules;
    // A placeholder is replaced when a space follows, and that space is kept; the $1 before the
    // full stop in errorMsg stays as written. Numbers follow the order in the condition, so b > a
    // makes b the first. ba lists its inisymbols, which are trimmed for the link; formula has
    // none, so its link is built from the condition.
    readRules(rules, R"(<ConfigCriteria><Validate>
      <Rule key="ba" errorMsg="$1 above $2 , not $1." inisymbols=" b , a">
        <ErrorDetail><![CDATA[<b>$1 </b>&gt; $2 $MENU_LINK ]]></ErrorDetail>
        <Item type="error">b &gt; a</Item>
      </Rule>
      <Rule key="formula" warningMsg="check $1 ">
        <ErrorDetail>$MENU_LINK </ErrorDetail>
        <Item type="warning">tbl[3] &gt; a</Item>
      </Rule>
    </Validate></ConfigCriteria>)");
    MTConfigData description;
    ConfigValidatorMgr validator(&rules, &description);
    RecordingViewer viewer;
    validator.registerQuorMessageViewer(&viewer);
    VariableDataDH values;
    validator.validate(withValues(values, {{"a", 1}, {"b", 2}, {"tbl[3]", 5}}));
    ASSERT_EQ(3u, viewer.shown.size());
    EXPECT_EQ("b above a , not $1.", viewer.shown[0].m_message);
    EXPECT_EQ("<b>b </b>&gt; a {symbols b,a} ", viewer.shown[0].m_html);
    EXPECT_EQ("check tbl[3] ", viewer.shown[1].m_message);
    EXPECT_EQ("{formula tbl[3] > a} ", viewer.shown[1].m_html);
}

TEST(RuleValidation, ConditionsThatCannotBeEvaluatedAreNamed)
{
    RegisteredFirmware firmware("1.2.3");
    ConfigCriteriaData rules;
    // The ok condition of guard needs missing_b, which has no value. It counts as not holding, so
    // the constant error after it decides. No rule uses h, but its failure is reported as well,
    // which makes two.
    readRules(rules, R"(<ConfigCriteria>
      <Variables><Item key="h">missing_a * 2</Item></Variables>
      <Validate>
        <Rule key="guard" errorMsg="E"><Item type="ok">missing_b &lt; 3</Item><Item type="error">1</Item></Rule>
        <Rule key="fine"><Item type="ok">1</Item></Rule>
      </Validate></ConfigCriteria>)");
    MTConfigData description;
    ConfigValidatorMgr validator(&rules, &description);
    RecordingViewer viewer;
    validator.registerQuorMessageViewer(&viewer);
    VariableDataDH values;
    validator.validate(values);
    EXPECT_EQ(1, validator.m_errorCount);
    EXPECT_EQ(1, validator.getPassedCount());
    const std::vector<QuorMessage> failures = viewer.named("Rule evaluation failures");
    ASSERT_EQ(1u, failures.size());
    EXPECT_EQ(MSG_WARNING, failures[0].m_type);
    EXPECT_EQ("2 rule conditions could not be evaluated", failures[0].m_message);
    // The parsed condition holds a plain <, which is escaped again for the HTML so that it shows
    // as text.
    EXPECT_TRUE(contains(failures[0].m_html, "guard: missing_b &lt; 3")) << failures[0].m_html;
    EXPECT_TRUE(contains(failures[0].m_html, "h: missing_a * 2")) << failures[0].m_html;
    EXPECT_EQ(2u, validator.getEvaluationFailures().size());
    EXPECT_EQ("Validation summary", viewer.shown.back().m_name);
}

TEST(RuleValidation, ButtonStateFollowsErrorsThenWarnings)
{
    ConfigCriteriaData rules;
    MTConfigData description;
    ConfigValidatorMgr validator(&rules, &description);
    // Each entry gives errors, warnings and the expected state. Errors outweigh warnings: 1 and 9
    // is still BS_ONE_ERROR. Without errors, up to two warnings are OK, exactly three have a state
    // of their own, and four move on to BS_WARNINGS.
    const std::vector<std::tuple<int, int, ConfigValidatorMgr::ButtonState>> cases = {
        {0, 0, ConfigValidatorMgr::BS_OK},        {0, 1, ConfigValidatorMgr::BS_OK},
        {0, 2, ConfigValidatorMgr::BS_OK},        {0, 3, ConfigValidatorMgr::BS_THREE_WARNINGS},
        {0, 4, ConfigValidatorMgr::BS_WARNINGS},  {1, 0, ConfigValidatorMgr::BS_ONE_ERROR},
        {1, 9, ConfigValidatorMgr::BS_ONE_ERROR}, {2, 0, ConfigValidatorMgr::BS_ERRORS},
        {5, 5, ConfigValidatorMgr::BS_ERRORS},
    };
    for (const auto& c : cases)
    {
        // The state is worked out from the two public counters at the time of the call, so no
        // rules need to run.
        validator.m_errorCount = std::get<0>(c);
        validator.m_warningCount = std::get<1>(c);
        EXPECT_EQ(std::get<2>(c), validator.getButtonState()) << std::get<0>(c) << " " << std::get<1>(c);
    }
}

namespace {

// A description with header symbols on page 1 and bit fields, and its configuration image.
class ValidatedEcu
{
public:
    ValidatedEcu() : model(description.getSymbolTable(), nullptr)
    {
        header("x", 0);
        header("tbl[3]", 3);
        // Bits 0 to 1 hold 0 to 3, but three labels are given: 2 is labelled INVALID and 3 has no
        // label.
        bits("mode", 10, 0, 1, {"a", "b", "INVALID"});
        bits("wide", 11, 0, 2, {"a", "b", "c", "d", "e"});
        // The label of value 0 is INVALID, but the condition 0 switches the field off.
        bits("off", 12, 0, 1, {"INVALID"}, "0");
        info.setFirmwareVersion("1.2.3");
    }

    void header(const wxString& name, int offset)
    {
        description.getSymbolMgr().m_cfgTable[name] = Symbol::createScalar(name, 1, offset, -1);
    }
    void bits(const wxString& name, int offset, int lo, int hi, std::initializer_list<const char*> labels,
              const wxString& condition = wxString())
    {
        Symbol* symbol = Symbol::createScalar(name, 2, offset, -1);
        wxArrayString names;
        for (const char* label : labels)
            names.Add(label);
        symbol->setBit(lo, hi, 0, names);
        symbol->m_condition = condition;
        description.addSymbol(symbol);
    }
    // The model takes the value first, then page and offset; this helper puts the place first.
    void set(int page, int offset, unsigned char value) { model.setRawData(value, page, offset, 1); }

    // Has to be declared before model: members are built in this order, and model's constructor
    // takes this object's symbol table.
    MTConfigData description;
    STDataModelSerial model;
    FirmwareInfo info;
};

// An image whose one symbol reads as a value its bytes could not hold.
class OverriddenModel : public STDataModelSerial
{
public:
    OverriddenModel(const SymbolTable& symbols, const wxString& name, double value)
        : STDataModelSerial(symbols, nullptr), m_name(name), m_value(value)
    {
    }
    // mode has two bits, so raw bytes can give it at most 3. Answering for that one name lets a
    // test present 4; other symbols are read from the image as usual.
    double getViewerData(const Symbol& symbol, unsigned row, unsigned col) override
    {
        return symbol.getName() == m_name ? m_value : STDataModelSerial::getViewerData(symbol, row, col);
    }

private:
    wxString m_name;
    double m_value;
};

} // namespace

TEST(RuleValidation, PerSymbolFindingsUseTheHeaderBytesAndStripBrackets)
{
    ValidatedEcu ecu;
    ecu.set(1, 0, 3);
    ecu.set(1, 3, 9);
    ConfigCriteriaData rules;
    readRules(rules, R"(<ConfigCriteria><Validate>
      <Rule key="x_rule" var="x"><ErrorDetail>x detail</ErrorDetail>
        <Item type="ok">x &gt; 5</Item><Item type="warning">x &gt; 2</Item><Item type="error">1</Item></Rule>
      <Rule key="table"><ErrorDetail>table detail</ErrorDetail>
        <Item type="error">tbl[3] &gt; 8</Item></Rule>
      <Rule key="both" type="ALL_ERROR" errorMsg="E">
        <Item type="error" msg=" one" var="p,q[1]">1</Item><Item type="warning" var="w">1</Item></Rule>
      <Rule key="late" minfw="2.0.0" var="x"><Item type="error">1</Item></Rule>
    </Validate></ConfigCriteria>)");
    // With the image and the firmware passed in, nothing has to be registered. The image holds x =
    // 3 and tbl[3] = 9, so x_rule gives its warning and table its error. table has no var and is
    // filed under the variable of its condition.
    ConfigValidatorMgr validator(&rules, &ecu.description, &ecu.model, &ecu.info);
    StringHash findings;
    validator.validate(findings);
    // These are x, tbl3, p and q1. The var list of an error is split at the comma and filed under
    // each name without brackets. w is absent because an ALL_ERROR rule reports no warnings, and
    // late does not apply because 1.2.3 is below its minfw.
    EXPECT_EQ(4u, findings.size());
    EXPECT_EQ("Warning: x detail", findings["x"]);
    EXPECT_EQ("Error: table detail", findings["tbl3"]);
    EXPECT_EQ("Error: E one", findings["p"]);
    EXPECT_EQ("Error: E one", findings["q1"]);
}

TEST(RuleValidation, BitFieldsHoldingInvalidOrUnlistedValues)
{
    struct Case
    {
        double mode;
        const char* finding; // null: no finding
        int errors;
    };
    // 2 carries the INVALID label and is an error. 3 has no label but fits two bits, so nothing is
    // said; 4 does not fit and gives a warning that leaves the error count alone.
    for (const Case& c : {Case{2, "Error: INVALID value", 1}, Case{3, nullptr, 0}, Case{1, nullptr, 0},
                          Case{4, "Warning: allowed range is 0 - 3", 0}})
    {
        SCOPED_TRACE(c.mode);
        ValidatedEcu ecu;
        OverriddenModel model(ecu.description.getSymbolTable(), "mode", c.mode);
        ConfigCriteriaData rules;
        ConfigValidatorMgr validator(&rules, &ecu.description, &model, &ecu.info);
        StringHash findings;
        validator.checkInvalidBits(findings);
        EXPECT_EQ(c.errors, validator.m_errorCount);
        EXPECT_EQ(c.finding ? 1u : 0u, findings.count("mode"));
        if (c.finding)
        {
            EXPECT_EQ(c.finding, findings["mode"]);
        }
        EXPECT_EQ(0u, findings.count("off")) << "a field whose condition is 0 is not checked";
        EXPECT_EQ(0u, findings.count("wide"));
    }
}

TEST(RuleValidation, BitFieldReportsLinkTheDialogsAndNameDescriptionGaps)
{
    RecordingLinks links;
    ValidatedEcu ecu;
    // Page 2, offset 10 is where mode lies, and 2 is its INVALID value.
    ecu.set(2, 10, 2);
    // The link needs both steps: the symbol leads to its dialog, and the dialog to the menu title
    // shown as the link text.
    ecu.description.fillDialogNamesBySymbol("modeDialog", "mode");
    ecu.description.fillMenuAndDialogNamesByDialogId("modeDialog", "Setup:Mode");
    ConfigCriteriaData rules;
    ConfigValidatorMgr validator(&rules, &ecu.description);
    RecordingViewer viewer;
    validator.registerQuorMessageViewer(&viewer);
    validator.checkInvalidBits(&ecu.model);
    EXPECT_EQ(1, validator.m_errorCount);
    const std::vector<QuorMessage> invalid = viewer.named("Invalid values");
    ASSERT_EQ(1u, invalid.size());
    EXPECT_EQ(MSG_ERROR, invalid[0].m_type);
    EXPECT_EQ("<font size='+2'><b>Following symbols have invalid values</b></font><br><br>"
              "<b>mode</b> has INVALID value (2) <br>Following dialogs are usings this symbol: "
              "{link modeDialog|Setup:Mode|mode}<br><br>",
              invalid[0].m_html);
    // Gaps come from the label lists, not from the values in the image: wide has 5 of 8 labels,
    // mode 3 of 4 and off 1 of 4.
    const std::vector<QuorMessage> gaps = viewer.named("Symbol bits check");
    ASSERT_EQ(1u, gaps.size());
    EXPECT_EQ(MSG_WARNING, gaps[0].m_type);
    EXPECT_TRUE(contains(gaps[0].m_html, "<font size='+2'><b>Check INI file</b></font><br><br>"));
    EXPECT_TRUE(contains(gaps[0].m_html,
                         "Some possible values of the <b>wide</b> symbol are not enumerated in the "
                         "INI file<br>It should contain 8 values but contains only 5<br><br>"));
    EXPECT_TRUE(contains(gaps[0].m_html, "<b>mode</b> symbol"));
    EXPECT_TRUE(contains(gaps[0].m_html, "<b>off</b> symbol")) << "disabled fields are still listed as gaps";
}

} // namespace rules_validator_tests
