/*
 * Runs the rules that compute missing configuration keys and those that upgrade values between
 * firmware versions, and compares stored scalars, logs and HTML reports with fixed expectations.
 * Each test parses rule XML into a ConfigCriteriaData, gives its address to a manager and calls
 * that manager on a small FirmwareConfigData, which is changed in place. Viewers are registered by
 * address before that call, so viewers and rules are locals that stay alive through it. Results
 * come back through the configuration, the list or set passed by reference, and the recorded
 * messages.
 */
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/rules/ConfigCriteria.h"
#include "firmware/config/rules/ConfigReplacerMgr.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingViewer : public QuorMessageViewerBase
{
public:
    void show(const QuorMessage& message) override { shown.push_back(message); }
    std::vector<QuorMessage> shown;
};

// ASSERT_TRUE returns from the function it stands in, which must be void. A parse error is
// therefore reported here, but the calling test carries on with whatever rules were read.
void readRules(ConfigCriteriaData& rules, const std::string& text)
{
    wxString error;
    ASSERT_TRUE(ConfigCriteriaParser::parseData(rules, text.data(), text.size(), "rules", error)) << error;
}

bool contains(const wxString& text, const wxString& part)
{
    return text.Find(part) != wxNOT_FOUND;
}

int scalar(const FirmwareConfigData& config, const wxString& name)
{
    // Starts from a value no test expects, so a key that getScalar does not fill in cannot pass
    // for a stored number.
    int value = -999;
    config.getScalar(name, value);
    return value;
}

wxArrayString list(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* item : items)
        out.Add(item);
    return out;
}

} // namespace

TEST(ReplaceRules, OnlyResultsFrom0To255AfterTruncationAreStored)
{
    ConfigCriteriaData rules;
    readRules(rules, R"(<ConfigCriteria>
      <Variables><Item key="half">base / 2</Item><Item key="broken">nosuch + 1</Item></Variables>
      <ReplaceRules>
        <Item key="top">255.9</Item>
        <Item key="zero">-0.5</Item>
        <Item key="over">256</Item>
        <Item key="below">-1</Item>
        <Item key="fromHelper">half + 1</Item>
        <Item key="unknown">nosuch * 2</Item>
        <Item key="compare">base &lt; 100</Item>
        <Item key="notMissing">7</Item>
      </ReplaceRules></ConfigCriteria>)");
    FirmwareConfigData config("old.quorcfg");
    // With base at 40 the helper half is 20, so fromHelper gives 21, and the comparison 40 < 100
    // gives 1.
    config.addScalar("base", 40, 0);
    // top stands twice to show what a duplicate does, and norule has no rule. notMissing is the
    // reverse: it has a rule but is not asked for, so it must not be stored.
    const wxArrayString missing =
        list({"top", "zero", "over", "below", "fromHelper", "unknown", "compare", "norule", "top"});
    // Passed as a full copy of the missing keys; replace takes out the ones it computed and leaves
    // the rest in their order.
    wxArrayString stillMissing = missing;
    ConfigReplacerMgr replacer(&rules);
    RecordingViewer first;
    RecordingViewer second;
    replacer.registerQuorMessageViewer(&first);
    replacer.registerQuorMessageViewer(&second);
    LogCapture log;
    replacer.replace(config, missing, stillMissing);

    // Truncation comes before the range check: 255.9 becomes 255 and -0.5 becomes 0, and both fit,
    // while 256 and -1 lie outside.
    EXPECT_EQ(255, scalar(config, "top"));
    EXPECT_EQ(0, scalar(config, "zero"));
    EXPECT_EQ(21, scalar(config, "fromHelper"));
    EXPECT_EQ(1, scalar(config, "compare"));
    for (const char* key : {"over", "below", "unknown", "norule", "notMissing"})
    {
        int value = 0;
        EXPECT_FALSE(config.getScalar(key, value)) << key;
    }
    // A key listed twice is computed twice: both occurrences leave the still-missing list.
    EXPECT_EQ(list({"over", "below", "unknown", "norule"}), stillMissing);
    // The logged number counts computed keys: top twice, zero, fromHelper and compare make five.
    EXPECT_EQ(1, log.count("ConfigReplacerMgr::show(): errorCount:5"));

    ASSERT_EQ(1u, first.shown.size());
    ASSERT_EQ(1u, second.shown.size());
    const QuorMessage& summary = first.shown[0];
    EXPECT_EQ(MSG_INFO, summary.m_type);
    EXPECT_EQ("Config replace summary", summary.m_name);
    const wxString& html = summary.m_html;
    // Of the nine requested entries five were computed, norule has no rule, and over, below and
    // unknown were ignored.
    EXPECT_TRUE(
        html.StartsWith("Config replace summary<br>Number of calculated variables: :5<br>"
                        "Number of missing calculation rules:1<br>Number of ignored calculations:3<br>"))
        << html;
    EXPECT_TRUE(contains(
        html, "Missing keys that there are calculations:<br>top: 255 (255.9)<br>zero: 0 (-0.5)<br>"));
    EXPECT_TRUE(contains(html, "over: 256 (256)<br>below: -1 (-1)<br>unknown: -1 (nosuch * 2)<br>"));
    EXPECT_TRUE(contains(html, "Missing keys that there are no calculations:<br>norule<br>"));
    // An expression is shown as written, not read as markup.
    EXPECT_TRUE(contains(html, "compare: 1 (base &lt; 100)<br>")) << html;
    // The order of the lists: computed, ignored, missing rules.
    EXPECT_LT(html.Find("Missing keys that there are calculations:"), html.Find("ignored (out of range)"));
    EXPECT_LT(html.Find("ignored (out of range)"), html.Find("no calculations"));
    // A helper variable that cannot be evaluated is named.
    EXPECT_TRUE(contains(html, "broken (nosuch + 1)")) << html;
}

TEST(ReplaceRules, NothingToComputeShowsNothing)
{
    ConfigCriteriaData rules;
    readRules(rules,
              "<ConfigCriteria><ReplaceRules><Item key=\"k\">300</Item></ReplaceRules></ConfigCriteria>");
    FirmwareConfigData config("old.quorcfg");
    ConfigReplacerMgr replacer(&rules);
    RecordingViewer viewer;
    replacer.registerQuorMessageViewer(&viewer);
    {
        LogCapture log;
        wxArrayString stillMissing;
        replacer.replace(config, wxArrayString(), stillMissing);
        EXPECT_EQ(0, log.count("ConfigReplacerMgr"));
    }
    {
        // A second capture keeps this count apart from the first block. The result 300 is out of
        // range, so the run is logged with zero computed keys, k stays missing and no viewer is
        // told.
        LogCapture log;
        wxArrayString stillMissing = list({"k"});
        replacer.replace(config, list({"k"}), stillMissing);
        EXPECT_EQ(1, log.count("ConfigReplacerMgr::show(): errorCount:0"));
        EXPECT_EQ(list({"k"}), stillMissing);
    }
    EXPECT_TRUE(viewer.shown.empty());
    EXPECT_TRUE(config.getScalarNames().empty());
}

namespace {
const char kUpgrades[] = R"(<ConfigCriteria><FwRules>
  <Item fw="1.2.6"><Rule key="a"><Upgrade>100</Upgrade></Rule></Item>
  <Item fw="1.2.3"><Rule key="a"><Upgrade>101</Upgrade></Rule></Item>
  <Item fw="1.2.4">
    <Rule key="a"><Upgrade>a * 2</Upgrade><Upgrade>a + 1</Upgrade></Rule>
    <Rule key="b"><Upgrade>2.9</Upgrade></Rule>
    <Rule key="c"><Upgrade>0</Upgrade></Rule>
    <Rule key="d"><Upgrade>-0.5</Upgrade></Rule>
    <Rule key="absent"><Upgrade>1</Upgrade></Rule>
    <Rule key="e"><Upgrade>nosuch &lt; 1</Upgrade></Rule>
  </Item>
  <Item fw="1.2.5"><Rule key="f"><Upgrade>a + 1000</Upgrade></Rule></Item>
</FwRules></ConfigCriteria>)";
}

TEST(UpgradeRules, VersionsAfterTheConfigurationUpToTheEcuRunInFileOrder)
{
    ConfigCriteriaData rules;
    readRules(rules, kUpgrades);
    FirmwareConfigData config("old.quorcfg");
    // absent is left out here although a rule names it: an upgrade may change a key but must not
    // create one.
    for (const char* key : {"a", "b", "c", "d", "e", "f"})
        config.addScalar(key, 10, 0);
    // The configuration's version comes first, then the ECU's. The lower bound is exclusive and
    // the upper inclusive: 1.2.4 and 1.2.5 run, 1.2.3 and 1.2.6 are skipped.
    ConfigFwRulesMgr upgrader(&rules, FirmwareVersion(1, 2, 3), FirmwareVersion(1, 2, 5));
    RecordingViewer viewer;
    upgrader.registerQuorMessageViewer(&viewer);
    StringSet messages;
    upgrader.replaceRules(config, messages);

    // Two rules on one key: the second sees the first one's result, and so do later versions.
    EXPECT_EQ(21, scalar(config, "a"));
    EXPECT_EQ(2, scalar(config, "b"));
    EXPECT_EQ(0, scalar(config, "c"));
    // Here the sign is tested before truncation, so -0.5 is rejected and d keeps 10, whereas the
    // replace rules store the same result as 0.
    EXPECT_EQ(10, scalar(config, "d"));
    EXPECT_EQ(10, scalar(config, "e"));
    // No upper bound: the loader, not the rules, refuses what does not fit a byte.
    EXPECT_EQ(1021, scalar(config, "f"));
    int value = 0;
    EXPECT_FALSE(config.getScalar("absent", value));

    const std::vector<wxString> expected = {
        "<i>1.2.6 rules skipped. ECU version: 1.2.5, config version: 1.2.3</i>",
        "<i>1.2.3 rules skipped. ECU version: 1.2.5, config version: 1.2.3</i>",
        "<b>a</b> has been updated from <b>10</b> to <b>20</b> by the rule <i>'a = a * 2'</i> (fw >= 1.2.4)",
        "<b>a</b> has been updated from <b>20</b> to <b>21</b> by the rule <i>'a = a + 1'</i> (fw >= 1.2.4)",
        "<b>b</b> has been updated from <b>10</b> to <b>2</b> by the rule <i>'b = 2.9'</i> (fw >= 1.2.4)",
        "<b>c</b> has been updated from <b>10</b> to <b>0</b> by the rule <i>'c = 0'</i> (fw >= 1.2.4)",
        "<b>d</b> has not been updated (not valid or result < 0)",
        "<b>absent</b> has not been updated (not found in config)",
        "<b>e</b> has not been updated (not valid or result < 0)",
        "<b>f</b> has been updated from <b>10</b> to <b>1021</b> by the rule <i>'f = a + 1000'</i> (fw >= "
        "1.2.5)",
    };
    // Equal sizes and one hit for each expected line prove that the set holds nothing else: two
    // skips, five updates and three rejections.
    EXPECT_EQ(expected.size(), messages.size());
    for (const wxString& line : expected)
        EXPECT_EQ(1u, messages.count(line)) << line;

    ASSERT_EQ(1u, viewer.shown.size());
    EXPECT_EQ(MSG_INFO, viewer.shown[0].m_type);
    EXPECT_EQ("FW Rules replace result", viewer.shown[0].m_name);
    EXPECT_TRUE(viewer.shown[0].m_html.StartsWith(
        "<font size=\"+2\"><b>FW Rules replace result</b></font><br><br><ul>"));
    const wxString& html = viewer.shown[0].m_html;
    size_t items = 0;
    // Going on from at + 1 moves past the tag just found. The count catches a line listed twice in
    // the HTML, which the set could not show.
    for (size_t at = html.find("<li>"); at != wxString::npos; at = html.find("<li>", at + 1))
        ++items;
    EXPECT_EQ(expected.size(), items);
    for (const wxString& line : expected)
        EXPECT_TRUE(contains(viewer.shown[0].m_html, "<li>" + line)) << line;
}

TEST(UpgradeRules, NoVersionAppliesWhenTheConfigurationIsNotOlderThanTheEcu)
{
    ConfigCriteriaData rules;
    readRules(rules, kUpgrades);
    struct Case
    {
        FirmwareVersion config;
        FirmwareVersion ecu;
    };
    // An equal version and a newer configuration both leave nothing between the bounds, so all
    // four version items are skipped.
    for (const Case& c : {Case{{1, 2, 5}, {1, 2, 5}}, Case{{1, 3, 0}, {1, 2, 5}}})
    {
        FirmwareConfigData config("old.quorcfg");
        config.addScalar("a", 10, 0);
        ConfigFwRulesMgr upgrader(&rules, c.config, c.ecu);
        StringSet messages;
        upgrader.replaceRules(config, messages);
        EXPECT_EQ(10, scalar(config, "a"));
        EXPECT_EQ(4u, messages.size());
        for (const wxString& line : messages)
            EXPECT_TRUE(contains(line, "rules skipped")) << line;
    }

    ConfigCriteriaData none;
    FirmwareConfigData config("old.quorcfg");
    ConfigFwRulesMgr upgrader(&none, FirmwareVersion(1, 0, 0), FirmwareVersion(2, 0, 0));
    RecordingViewer viewer;
    upgrader.registerQuorMessageViewer(&viewer);
    // The overload without a message set still reports to the viewers, and empty rules give one
    // message rather than silence.
    upgrader.replaceRules(config);
    ASSERT_EQ(1u, viewer.shown.size());
    EXPECT_EQ("<font size=\"+2\"><b>FW Rules replace result</b></font><br><br>No appliable rules found",
              viewer.shown[0].m_html);
}
