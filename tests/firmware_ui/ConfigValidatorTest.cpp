/*
 * Checks which rules a ConfigValidator applies to a device's data and what its viewers are told.
 * ValidatedDevice puts a K7 device, a symbol table and rules files in place, a test sets raw bytes
 * in its model and calls validate, and RecordingViewer keeps the findings of each run for
 * comparison. The validator gets only the model as an argument, so the device kind and the rules
 * files reach it through shared state, which has to be set up before the call.
 */
#include "firmware/ui/ConfigValidator.h"

#include "common/QuorContext.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The condition is pasted into the XML as it stands, so callers write "&gt;" for a greater-than
// sign. The key doubles as the error text, which lets a finding such as "Error: k7" tell which
// file its rule came from.
std::string rulesOn(const char* key, const char* condition)
{
    return std::string("<ConfigCriteria><Validate><Rule key=\"") + key + "\" var=\"x\"><ErrorDetail>" + key +
           "</ErrorDetail><Item type=\"error\">" + condition + "</Item></Rule></Validate></ConfigCriteria>";
}

class RecordingViewer : public ConfigValidatorViewerBase
{
public:
    void notify(const StringHash& findings) override
    {
        std::map<wxString, wxString> copy;
        for (const auto& entry : findings)
            copy[entry.first] = entry.second;
        runs.push_back(copy);
        // Called after the run is stored, so a viewer that unregisters itself here still has this
        // notice counted.
        if (onNotify)
            onNotify();
    }
    std::vector<std::map<wxString, wxString>> runs;
    std::function<void()> onNotify;
};

// The connected device in the registry, the process-wide description with one header byte and one bit
// field, the image, and one rules file per device kind.
class ValidatedDevice
{
public:
    // The model takes its symbol table from description, which must therefore stay declared above
    // model: members are built in declaration order.
    ValidatedDevice() : model(description.getSymbolTable(), nullptr)
    {
        // The description is process-wide; unless the destructor put the old pointer back, later
        // tests would reach a destroyed object.
        m_previous = MTConfigHelper::s_mtConfigData;
        MTConfigHelper::s_mtConfigData = &description;
        info.setFirmwareVersion("1.2.3");
        info.setDevice(ECUInfo::DEVICE_K7);
        QuorContextHelper::setObject("FirmwareInfo", &info);
        description.getSymbolMgr().m_cfgTable["x"] = Symbol::createScalar("x", 1, 0, -1);
        Symbol* mode = Symbol::createScalar("mode", 2, 10, -1);
        wxArrayString labels;
        labels.Add("a");
        labels.Add("INVALID");
        // One bit wide: raw value 0 selects "a" and 1 selects "INVALID".
        mode->setBit(0, 0, 0, labels);
        description.addSymbol(mode);
        folders.write("ConfigCriteria.xml", rulesOn("k7", "x &gt; 5"));
        folders.write("Zelta-ConfigCriteria.xml", rulesOn("zelta", "x &gt; 1"));
        // 9 breaks both files' limits, 5 and 1, so whichever file is read gives a finding.
        model.setRawData(9, 1, 0, 1);
    }
    ~ValidatedDevice() { MTConfigHelper::s_mtConfigData = m_previous; }

    UiFolders folders;
    QuorContextHelper::Scope registry;
    FirmwareInfo info;
    MTConfigData description;
    STDataModelSerial model;

private:
    MTConfigData* m_previous = nullptr;
};

using Findings = std::map<wxString, wxString>;

} // namespace

TEST(ValidatorFrame, RulesFollowTheDeviceKindAndAreReadOncePerKind)
{
    ValidatedDevice device;
    ConfigValidator validator("");
    RecordingViewer viewer;
    validator.registerCfgValidatorViewer(&viewer);
    validator.registerCfgValidatorViewer(&viewer);
    validator.validate(&device.model, ConfigValidator::VALIDATE_RULES);
    // The same kind keeps the rules it read, even when the file changes.
    device.folders.write("ConfigCriteria.xml", rulesOn("changed", "1"));
    validator.validate(&device.model, ConfigValidator::VALIDATE_RULES);
    device.info.setDevice(ECUInfo::DEVICE_ZELTA);
    // 3 is above the zelta limit of 1 but not the k7 limit of 5, so a finding here can only come
    // from the newly read rules.
    device.model.setRawData(3, 1, 0, 1);
    validator.validate(&device.model, ConfigValidator::VALIDATE_RULES);
    device.info.setDevice(4);
    device.model.setRawData(1, 2, 10, 1);
    validator.validate(&device.model);
    const std::vector<Findings> expected = {
        {{"x", "Error: k7"}},
        {{"x", "Error: k7"}},
        {{"x", "Error: zelta"}},
        {{"mode", "Error: INVALID value"}}, // no rules for kind 4; the bit fields are still checked
    };
    EXPECT_EQ(expected, viewer.runs) << "a viewer registered twice is notified once";
    EXPECT_EQ("", validator.getFileName());
    // The zelta rule is dropped with the change of kind; had it stayed, x, still 3, would have
    // been reported in the last run too.
    EXPECT_TRUE(validator.getRules().getRules().empty());
}

TEST(ValidatorFrame, ANamedFileIsReadAtOnceAndOnlyOnce)
{
    ValidatedDevice device;
    device.folders.write("Trigger.xml", rulesOn("trigger", "x &gt; 5"));
    ConfigValidator validator("");
    RecordingViewer viewer;
    validator.registerCfgValidatorViewer(&viewer);
    validator.validate(&device.model, "Trigger.xml", ConfigValidator::VALIDATE_RULES);
    validator.validate(&device.model, "Trigger.xml", ConfigValidator::VALIDATE_RULES);
    EXPECT_EQ((std::vector<Findings>{{{"x", "Error: trigger"}}, {{"x", "Error: trigger"}}}), viewer.runs);
    // A second read that added to the list would leave two rules here.
    EXPECT_EQ(1u, validator.getRules().getRules().size());
    // Rules that all hold still notify, with nothing in the findings.
    device.model.setRawData(0, 1, 0, 1);
    validator.validate(&device.model, "Trigger.xml", ConfigValidator::VALIDATE_RULES);
    // The run before had a finding, so a missing notice would fail here as well.
    EXPECT_EQ(Findings(), viewer.runs.back());
}

TEST(ValidatorFrame, ViewersComeAndGo)
{
    ValidatedDevice device;
    ConfigValidator validator("");
    RecordingViewer first;
    RecordingViewer second;
    validator.registerCfgValidatorViewer(&first);
    validator.registerCfgValidatorViewer(&second);
    // A viewer that leaves during its notice: the others are still told, it is not told again.
    first.onNotify = [&] { validator.unregisterCfgValidatorViewer(&first); };
    validator.validate(&device.model);
    validator.validate(&device.model);
    // The viewer already left during the first run; removing it again must do no harm.
    validator.unregisterCfgValidatorViewer(&first);
    EXPECT_EQ(1u, first.runs.size());
    EXPECT_EQ(2u, second.runs.size());
}

TEST(ValidatorFrame, WithoutARegisteredDeviceNoRulesAreRead)
{
    UiFolders folders;
    // The condition "1" and the usual file name leave the unregistered device as the reason for
    // the empty rules.
    folders.write("ConfigCriteria.xml", rulesOn("k7", "1"));
    QuorContextHelper::Scope registry;
    ConfigValidator validator("");
    EXPECT_TRUE(validator.getRules().getRules().empty());
    EXPECT_EQ("", validator.getFileName());
}
