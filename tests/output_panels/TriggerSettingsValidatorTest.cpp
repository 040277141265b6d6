// The trigger settings rule file over its fixture: variables and rules as the file gives them, the failed
// rules in file order, checks that cannot be evaluated (NaN included), inputs that replace constants, a
// file read twice, and files that cannot be used.
#include "dialogs/outputs/TriggerSettingsValidator.h"
#include "dialogs/outputs/TriggerSettingsValidatorCC.h"
#include "tests/output_panels/TriggerSettingsFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const wxString kFixture = wxString(QUOR_TEST_DATA_DIR) + "/TriggerSettingsValidation.xml";
// Start of the message that stands in for a rule's own when something cannot be evaluated; the
// expression text follows it.
const wxString kEval = "Could not evaluate condition: ";

// With the defaults the fixture yields exactly four failures, the baseline of the tests below.
// Mind the argument order: teeth come before the first tooth, so wheel(60, 58, 70) puts the first
// tooth at 70.
DoubleHash wheel(double tdc = 60, double teeth = 58, double first = 10, double cylinders = 4)
{
    DoubleHash values;
    values["tdc"] = tdc;
    values["teeth"] = teeth;
    values["firstTooth"] = first;
    values["cylinders"] = cylinders;
    return values;
}

// Reduces results to their messages in unchanged order, so that lists can be compared without type
// and check.
std::vector<wxString> messages(const std::vector<Rule>& rules)
{
    std::vector<wxString> out;
    for (const Rule& r : rules)
        out.push_back(r.message);
    return out;
}

std::vector<wxString> failures(TriggerSettingsValidator_NT& validator)
{
    std::vector<Rule> results;
    validator.validate(results);
    return messages(results);
}

} // namespace

TEST(TriggerSettingsValidator, TheFixtureGivesItsVariablesAndRulesInFileOrder)
{
    TriggerSettingsValidator_NT validator(wheel());
    validator.parseXML(kFixture);
    // The rule without a check is skipped; the repeated rule stays.
    ASSERT_EQ(validator.rules().size(), 10u);
    // One type number for each rule kept, in file order; a rule added to or moved in the fixture
    // has to be followed here.
    const int types[] = {2, 1, 0, 0, 2, 2, 2, 2, 2, 1};
    for (size_t i = 0; i < validator.rules().size(); ++i)
        EXPECT_EQ(validator.rules()[i].type, types[i]) << validator.rules()[i].message;

    std::vector<Rule> results;
    validator.validate(results);
    // 0 and -0.0 fail; NaN and a variable defined later cannot be evaluated; 1e-300 holds.
    const std::vector<wxString> expected = {"Zero always fails", "Minus zero fails too",
                                            kEval + "sqrt(0 - 1)", kEval + "early"};
    // Fatal on a mismatch, because the lines below index into the results.
    ASSERT_EQ(messages(results), expected);
    EXPECT_EQ(results[0].type, 0);
    // A check is an expression whose value decides: with tdc = 60 it gives 60 - 60 = 0, which
    // counts as failed.
    EXPECT_EQ(results[0].check, "tdc - tdc");
    // A check that could not be evaluated is reported with type 2 and an empty check; the
    // expression is found in the message instead.
    EXPECT_EQ(results[2].type, 2);
    EXPECT_TRUE(results[2].check.empty());

    double value = 0;
    // The second definition of "positions" is used; "2 teeth" reads as 2, "abc" as 0.
    ASSERT_TRUE(validator.variables().get_value("positions", &value));
    EXPECT_DOUBLE_EQ(value, 60);
    ASSERT_TRUE(validator.variables().get_value("step", &value));
    EXPECT_DOUBLE_EQ(value, 30);
    ASSERT_TRUE(validator.variables().get_value("word", &value));
    EXPECT_DOUBLE_EQ(value, 0);
    // A variable whose own definition could not be evaluated is left undefined rather than set to
    // 0.
    EXPECT_FALSE(validator.variables().exist("early"));
    EXPECT_FALSE(validator.variables().exist("other"));
}

TEST(TriggerSettingsValidator, InputsDecideWhichRulesFail)
{
    struct Case
    {
        const char* what;
        DoubleHash inputs;
        // Messages expected on top of the four that the default wheel already gives.
        std::vector<wxString> extra;
    };
    // The first tooth is at 70 on a wheel of 58 teeth. The message comes twice because the fixture
    // repeats that rule and validate() does not merge duplicates.
    DoubleHash beyond = wheel(60, 58, 70);
    DoubleHash seven = wheel(60, 58, 10, 7);
    DoubleHash pi = wheel();
    // The input takes precedence over the file's own value of the same name, so a rule that holds
    // for the default wheel now fails.
    pi["pi"] = 3;
    DoubleHash late = wheel();
    late["late"] = 5;
    const wxString firstBeyond = "The first trigger tooth is beyond the wheel";
    const Case cases[] = {
        {"first tooth beyond the wheel: reported twice", beyond, {firstBeyond, firstBeyond}},
        {"seven cylinders", seven, {"The cylinders do not divide the wheel"}},
        {"pi as an input", pi, {"Pi as the file knows it"}},
    };
    for (const Case& c : cases)
    {
        TriggerSettingsValidator_NT validator(c.inputs);
        validator.parseXML(kFixture);
        std::vector<wxString> got = failures(validator);
        std::vector<wxString> expected = {"Zero always fails", "Minus zero fails too", kEval + "sqrt(0 - 1)",
                                          kEval + "early"};
        for (const wxString& e : c.extra)
            expected.push_back(e);
        // Sorting both sides leaves the place of the extra messages open, while the number of
        // copies still counts: a message expected twice must occur twice.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.what;
    }
    // An input of the later variable's name lets the earlier one evaluate.
    TriggerSettingsValidator_NT validator(late);
    validator.parseXML(kFixture);
    const std::vector<wxString> got = failures(validator);
    EXPECT_EQ(std::count(got.begin(), got.end(), kEval + "early"), 0);
}

TEST(TriggerSettingsValidator, SetVariablesDropsTheFilesConstantsAndSetVariableKeepsThem)
{
    TriggerSettingsValidator_NT validator(wheel());
    validator.parseXML(kFixture);
    // Changes one value after parsing and leaves the rest, the file's maxTdc included, so the
    // check can still be evaluated and fails with its own message.
    validator.setVariable("tdc", 130);
    std::vector<wxString> got = failures(validator);
    EXPECT_EQ(got.front(), "TDC after the trigger is above 127.5");

    // Replaces the whole set of variables. 100 would be within the limit, but maxTdc is gone, so
    // the same rule now reports that it cannot be evaluated.
    validator.setVariables(wheel(100));
    got = failures(validator);
    EXPECT_EQ(got.front(), kEval + "tdc <= maxTdc") << "maxTdc came from the file";
}

TEST(TriggerSettingsValidator, AFileReadTwiceGivesItsRulesOnce)
{
    TriggerSettingsValidator_NT validator(wheel());
    validator.parseXML(kFixture);
    validator.parseXML(kFixture);
    // Parsing replaces the rules instead of appending to them; otherwise there would be 20 rules
    // and 8 failures.
    EXPECT_EQ(validator.rules().size(), 10u);
    EXPECT_EQ(failures(validator).size(), 4u);
}

TEST(TriggerSettingsValidator, FilesThatCannotBeUsedGiveNoRules)
{
    LogCapture log;
    TempDir dir;
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const std::string deep = std::string(200, '<') + "x";
    // A hundred elements opened and not closed. Inside the root they make 101 levels, and the
    // expected log text is about depth, not about the missing end tags.
    std::string nested;
    for (int i = 0; i < 100; ++i)
        nested += "<a>";
    const Case cases[] = {
        {"another root",
         "<ConfigCriteria><Rules><Rule type=\"error\" check=\"0\" message=\"m\"/></Rules></ConfigCriteria>",
         nullptr},
        {"broken XML", "<TriggerSettingsValidation>\n<Rules>\n<Rule type=\"error\" check=\"0\"\n</Rules>",
         "line 4"},
        {"not XML", "garbage", "Cannot open file"},
        {"nested too deep", "<TriggerSettingsValidation>" + nested, "nested deeper"},
        {"missing attributes",
         "<TriggerSettingsValidation>\n<Rules>\n<Rule type=\"error\" message=\"m\"/>\n<Rule type=\"\" "
         "check=\"0\" "
         "message=\"m\"/>\n</Rules></TriggerSettingsValidation>",
         "broken.xml:3: a Rule without"},
    };
    for (const Case& c : cases)
    {
        const wxString path = dir.write("broken.xml", c.bytes);
        TriggerSettingsValidator_NT validator(wheel());
        // A good file is read first, so the empty rule list below proves that a failed read also
        // clears the earlier rules.
        validator.parseXML(kFixture);
        // Counted after the good file, so that just the lines logged for the broken one are
        // searched.
        const size_t before = log.lines().size();
        validator.parseXML(path);
        EXPECT_TRUE(validator.rules().empty()) << c.what;
        EXPECT_TRUE(failures(validator).empty()) << c.what;
        const std::vector<std::string> lines = log.lines();
        std::string added;
        for (size_t i = before; i < lines.size(); ++i)
            added += lines[i] + "\n";
        if (c.logged)
            EXPECT_NE(added.find(c.logged), std::string::npos) << c.what << ": " << added;
        else
            EXPECT_EQ(added.find("Cannot open"), std::string::npos) << c.what;
    }
    TriggerSettingsValidator_NT missing(wheel());
    missing.parseXML(dir.file("none.xml"));
    EXPECT_GE(log.count("Cannot open file: " + dir.file("none.xml").ToStdString()), 1);
}

TEST(TriggerSettingsValidator, TheConfigurationValidatorVariantLeavesTheResultsAlone)
{
    TriggerFixture::Config config;
    TriggerSettingsValidator_CC validator(&config.mgr);
    // Starts with one entry, so both clearing the vector and adding to it would be noticed.
    std::vector<Rule> results(1);
    results[0].message = "kept";
    validator.validate(results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].message, "kept");
}
