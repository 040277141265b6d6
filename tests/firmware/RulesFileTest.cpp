/*
 * Checks how ConfigCriteriaParser turns a rules XML file into ConfigCriteriaData. A RulesFolder
 * points the configuration path at a temporary directory, write() puts files there, and parse()
 * then finds them by bare name. The cases cover what is read and what is dropped, replacement on a
 * repeated parse, and refused files, which must leave loaded data unchanged. Name arrays keep the
 * file order, while the hashes beside them give lookup by key.
 */
#include "firmware/config/rules/ConfigCriteria.h"

#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A rules file in a configuration folder of its own.
class RulesFolder
{
public:
    // m_scope already exists when the path is changed here and is destroyed after m_dir, so it
    // outlasts the folder the path points at.
    RulesFolder() { DirHelper::SetPath(DH_CONFIG, m_dir.path()); }
    void write(const wxString& name, const std::string& text) const { m_dir.write(name, text); }

private:
    DirHelper::Scope m_scope;
    TempDir m_dir;
};

// The expression of a one-entry upgrade rule, empty when it is for another key.
wxString entry(const StringHash& rule, const wxString& key)
{
    auto found = rule.find(key);
    return rule.size() == 1 && found != rule.end() ? found->second : wxString();
}

// Makes a wxArrayString comparable with a braced list in EXPECT_EQ.
std::vector<wxString> names(const wxArrayString& list)
{
    return std::vector<wxString>(list.begin(), list.end());
}

// Layout matters here: the text of rule "novars" starts with a line break and one space, so
// reindenting it breaks the test that expects them. The counts checked below (4 rules, 2 variable
// names, 2 firmware versions) depend on this text as well, also in the tests for repeated and
// refused parsing.
const char kRules[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ConfigCriteria>
  <Variables>
    <Item key="h">rpm_limit / 2</Item>
    <Item>ignored without key</Item>
    <Item key="h">rpm_limit / 4</Item>
  </Variables>
  <Validate>
    <Rule key="plain">
      <Item type="ok">x &gt; 5</Item>
    </Rule>
    <Rule key="full" var=" a , b,c" inisymbols=" a , b,c" errorMsg="E" warningMsg="W" minfw="1.2.10" maxfw="1.2.23" type="ALL_ERROR">
      <ErrorDetail>first</ErrorDetail>
      <Item type="error" msg=" more" var="tbl[3]">y</Item>
      <ErrorDetail><![CDATA[<b>$1 </b>]]></ErrorDetail>
      <Item type="warning">z</Item>
    </Rule>
    <Rule key="capital" type="all_error">
      <Item type="ok">1</Item>
      <Item type="Error">2</Item>
      <ErrorDetail>never read</ErrorDetail>
      <Item type="error">3</Item>
    </Rule>
    <Rule key="novars">
      <Item type="ok">
 leading</Item>
    </Rule>
  </Validate>
  <ReplaceRules>
    <Item key="new_key">h + 1</Item>
  </ReplaceRules>
  <Unknown><Item key="x">1</Item></Unknown>
  <FwRules>
    <Item fw="1.2.3">
      <Rule key="k1"><Upgrade>k1 * 2</Upgrade><Upgrade>k1 + 1</Upgrade></Rule>
      <Rule key="k2"><Upgrade>3</Upgrade></Rule>
    </Item>
    <Item fw="1.2.0"><Rule key="k3"><Upgrade>4</Upgrade></Rule></Item>
    <Item fw="1.1.0"><Rule><Upgrade>5</Upgrade></Rule><Rule key="k4"><Upgrade/><Upgrade></Upgrade></Rule></Item>
    <Item><Rule key="k5"><Upgrade>6</Upgrade></Rule></Item>
    <Item fw="1.2.3"><Rule key="k6"><Upgrade>7</Upgrade></Rule></Item>
  </FwRules>
</ConfigCriteria>
)";

} // namespace

TEST(RulesFile, ReadsEveryElementAsTheFileHoldsIt)
{
    RulesFolder folder;
    folder.write("ConfigCriteria.xml", kRules);
    ConfigCriteriaData data;
    wxString error;
    ASSERT_TRUE(ConfigCriteriaParser::parse(data, "ConfigCriteria.xml", error)) << error;
    EXPECT_TRUE(error.empty());

    // Helper variables: a key defined twice keeps the later expression and stands twice in the order.
    EXPECT_EQ((std::vector<wxString>{"h", "h"}), names(data.m_variableNames));
    // The order array lists "h" twice, but the hash has one entry, so walking the names visits the
    // later expression twice.
    ASSERT_EQ(1u, data.m_variables.size());
    EXPECT_EQ("rpm_limit / 4", data.m_variables["h"]->m_expr);
    EXPECT_EQ("h", data.m_variables["h"]->getName());
    EXPECT_EQ((std::vector<wxString>{"new_key"}), names(data.m_replaceRuleNames));
    EXPECT_EQ("h + 1", data.m_replaceRules["new_key"]->m_expr);

    // Rule "capital" is cut short by a bad item type, yet it is kept and the rule after it is
    // still read.
    ASSERT_EQ(4u, data.m_rules.size());
    const ConfigCriteria& plain = *data.m_rules[0];
    EXPECT_EQ(ConfigCriteria::FIRST_MATCH, plain.m_type);
    // Without minfw and maxfw the bounds default to the widest range, so the rule is not tied to a
    // firmware version.
    EXPECT_EQ("0.0.0", plain.m_minFw);
    EXPECT_EQ("9.9.99", plain.m_maxFw);
    // -1 means that no condition has matched yet; otherwise this is an index into m_items.
    EXPECT_EQ(-1, plain.m_matchedItemIndex);
    ASSERT_EQ(1u, plain.m_items.size());
    EXPECT_EQ("x > 5", plain.m_items[0].m_expression);
    EXPECT_TRUE(plain.m_items[0].m_variables.empty());
    EXPECT_TRUE(plain.m_iniSymbols.empty());

    const ConfigCriteria& full = *data.m_rules[1];
    EXPECT_EQ(ConfigCriteria::ALL_ERROR, full.m_type);
    EXPECT_EQ((std::vector<wxString>{"a", "b", "c"}), names(full.m_variables));
    EXPECT_EQ((std::vector<wxString>{"a", "b", "c"}), names(full.m_iniSymbols));
    EXPECT_EQ("1.2.10", full.m_minFw);
    EXPECT_EQ("1.2.23", full.m_maxFw);
    EXPECT_EQ("W", full.m_warningMsg);
    EXPECT_EQ("<b>$1 </b>", full.getHtmlErrorMsg()) << "a later ErrorDetail replaces an earlier one";
    ASSERT_EQ(2u, full.m_items.size());
    EXPECT_EQ(ConfigCriteriaRange::TYPE_ERROR, full.m_items[0].m_type);
    // An item with its own var attribute uses that list instead of the rule's. The second item has
    // none and takes over a, b and c, trimmed of the spaces in the file.
    EXPECT_EQ((std::vector<wxString>{"tbl[3]"}), names(full.m_items[0].m_variables));
    EXPECT_EQ(ConfigCriteriaRange::TYPE_WARNING, full.m_items[1].m_type);
    EXPECT_EQ((std::vector<wxString>{"a", "b", "c"}), names(full.m_items[1].m_variables));
    // The error text is the rule's own until a matched condition is recorded, then the condition's text
    // follows it directly.
    EXPECT_EQ("E", full.getErrorMsg());
    // Writable through a const reference because the field is mutable: recording a match does not
    // count as changing the rule.
    full.m_matchedItemIndex = 0;
    EXPECT_EQ("E more", full.getErrorMsg());
    // Item 1 has no msg attribute, so nothing is appended.
    full.m_matchedItemIndex = 1;
    EXPECT_EQ("E", full.getErrorMsg());

    // A type in the wrong case ends the rule: later conditions and details are not read.
    const ConfigCriteria& capital = *data.m_rules[2];
    // The rule type is case-sensitive too: "all_error" is not recognised and leaves FIRST_MATCH.
    EXPECT_EQ(ConfigCriteria::FIRST_MATCH, capital.m_type);
    ASSERT_EQ(1u, capital.m_items.size());
    EXPECT_TRUE(capital.getHtmlErrorMsg().empty());

    // Text is taken exactly as stored, leading line break included.
    EXPECT_EQ("\n leading", data.m_rules[3]->m_items[0].m_expression);

    // Upgrade rules: versions in file order, one list per version text, empty keys, versions and
    // expressions left out.
    const FwRulesHash& fw = data.m_fwRules;
    // 1.1.0 does not even appear as a key: one of its rules has no key and the other has two empty
    // Upgrade elements, so it contributes nothing.
    EXPECT_EQ((std::vector<wxString>{"1.2.3", "1.2.0"}),
              std::vector<wxString>(fw.keys().begin(), fw.keys().end()));
    const StringHashArray& first = fw.values().at("1.2.3");
    // Two upgrades of k1, one of k2, and k6 from the later Item that repeats version 1.2.3. Each
    // Upgrade becomes a hash of its own, which keeps both expressions for k1 and their order.
    ASSERT_EQ(4u, first.GetCount());
    EXPECT_EQ("k1 * 2", entry(first[0], "k1"));
    EXPECT_EQ("k1 + 1", entry(first[1], "k1"));
    EXPECT_EQ("3", entry(first[2], "k2"));
    EXPECT_EQ("7", entry(first[3], "k6"));
    EXPECT_EQ(1u, fw.values().at("1.2.0").GetCount());
}

// Covers both spellings, the self-closing tag and the start tag directly followed by its end tag.
// The entries must still exist with empty text, not be dropped as empty Upgrade elements are.
TEST(RulesFile, ElementsWithoutContentReadAsEmptyText)
{
    RulesFolder folder;
    folder.write("r.xml",
                 "<ConfigCriteria><Validate><Rule key=\"r\"><ErrorDetail/><Item type=\"ok\"/>"
                 "<Item type=\"error\"></Item></Rule></Validate>"
                 "<Variables><Item key=\"v\"/></Variables><ReplaceRules><Item key=\"k\"/></ReplaceRules>"
                 "</ConfigCriteria>");
    ConfigCriteriaData data;
    ASSERT_TRUE(ConfigCriteriaParser::parse(data, "r.xml"));
    ASSERT_EQ(1u, data.m_rules.size());
    EXPECT_TRUE(data.m_rules[0]->getHtmlErrorMsg().empty());
    ASSERT_EQ(2u, data.m_rules[0]->m_items.size());
    EXPECT_TRUE(data.m_rules[0]->m_items[0].m_expression.empty());
    EXPECT_TRUE(data.m_rules[0]->m_items[1].m_expression.empty());
    EXPECT_TRUE(data.m_variables["v"]->m_expr.empty());
    EXPECT_TRUE(data.m_replaceRules["k"]->m_expr.empty());
}

TEST(RulesFile, ReadingAgainReplacesInsteadOfAdding)
{
    RulesFolder folder;
    folder.write("ConfigCriteria.xml", kRules);
    folder.write("Other.xml", "<ConfigCriteria><Validate><Rule key=\"only\"/></Validate></ConfigCriteria>");
    ConfigCriteriaData data;
    ASSERT_TRUE(ConfigCriteriaParser::parse(data, "ConfigCriteria.xml"));
    // If the second parse added to the first, the counts below would double, for example to 8
    // rules and 8 upgrades for version 1.2.3.
    ASSERT_TRUE(ConfigCriteriaParser::parse(data, "ConfigCriteria.xml"));
    EXPECT_EQ(4u, data.m_rules.size());
    EXPECT_EQ(2u, data.m_variableNames.size());
    EXPECT_EQ(1u, data.m_replaceRuleNames.size());
    EXPECT_EQ(2u, data.m_fwRules.size());
    EXPECT_EQ(4u, data.m_fwRules.values().at("1.2.3").GetCount());

    // This file has no Variables or FwRules section, so the old entries must go even when nothing
    // replaces them. Its rule has no items and is still kept.
    ASSERT_TRUE(ConfigCriteriaParser::parse(data, "Other.xml"));
    ASSERT_EQ(1u, data.m_rules.size());
    EXPECT_EQ("only", data.m_rules[0]->m_key);
    EXPECT_TRUE(data.m_variableNames.empty());
    EXPECT_TRUE(data.m_variables.empty());
    EXPECT_TRUE(data.m_fwRules.empty());

    data.clearAll();
    EXPECT_TRUE(data.m_rules.empty());
}

TEST(RulesFile, RefusedFilesLeaveTheRulesAsTheyWereAndSayWhere)
{
    struct Case
    {
        const char* name;
        std::string text; // empty: no file at all
        const char* reason;
    };
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    // Each reason is a fragment searched for in the error text. The "nul" text passes its length
    // explicitly, because a string built from the bare literal would end at the embedded NUL.
    const std::vector<Case> cases = {
        {"missing", "", "cannot be read"},
        {"root", "<?xml version=\"1.0\"?>\n<Rules>\n<Validate/></Rules>", "line 2: the root element is not"},
        {"broken", "<ConfigCriteria>\n<Validate>\n<Rule></Validate></ConfigCriteria>", "line 3"},
        {"entities", "<!DOCTYPE x [<!ENTITY a \"b\">]><ConfigCriteria/>", "line 1: document type"},
        {"deep", "<ConfigCriteria>\n" + deep + "</ConfigCriteria>", "line 2: elements nested deeper"},
        {"nul", std::string("<ConfigCriteria>\0</ConfigCriteria>", 35), "NUL byte"},
        {"blank", " ", "line 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RulesFolder folder;
        folder.write("ConfigCriteria.xml", kRules);
        const wxString file = wxString(c.name) + ".xml";
        // The "missing" case writes nothing, so parse() meets a name that has no file.
        if (!c.text.empty())
            folder.write(file, c.text);
        ConfigCriteriaData data;
        // Loads good rules first, so that the counts after the refused parse show the data was
        // neither cleared nor partly overwritten.
        ASSERT_TRUE(ConfigCriteriaParser::parse(data, "ConfigCriteria.xml"));
        wxString error;
        EXPECT_FALSE(ConfigCriteriaParser::parse(data, file, error));
        EXPECT_NE(wxNOT_FOUND, error.Find(file)) << error;
        EXPECT_NE(wxNOT_FOUND, error.Find(c.reason)) << error;
        EXPECT_EQ(4u, data.m_rules.size());
        EXPECT_EQ(2u, data.m_variableNames.size());
        EXPECT_EQ(2u, data.m_fwRules.size());
    }
}

TEST(RulesFile, TheDataCanBeCreatedByClassName)
{
    // wxWidgets finds the class by its registered name and returns null for an unknown one, so
    // this fails if ConfigCriteriaData loses its dynamic class declaration or is renamed. The
    // caller owns the new object.
    wxObject* object = wxCreateDynamicObject("ConfigCriteriaData");
    ASSERT_NE(nullptr, object);
    EXPECT_NE(nullptr, dynamic_cast<ConfigCriteriaData*>(object));
    delete object;
}
