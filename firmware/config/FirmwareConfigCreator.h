// FirmwareConfigCreator: turns one or more configuration files into the configuration that is uploaded
// into a device: parses them for the destination firmware, compares them with the firmware's symbols,
// fills the gaps from replace rules, firmware-upgrade rules and the firmware's default configuration,
// removes the keys that must not be uploaded, writes the destination's version into the safety code and
// validates what is about to be uploaded. It loads the result into a configuration image, compares it
// with another image and reduces it to the keys of a filter list.
#pragma once

#include "common/Containers.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <map>
#include <vector>

class FirmwareConfigLoader;
class MTConfigData;
class VariableDataDH;

class FirmwareConfigCreator
{
public:
    /// `info` is the destination firmware (kept, not owned).
    explicit FirmwareConfigCreator(FirmwareInfo* info);
    ~FirmwareConfigCreator();
    FirmwareConfigCreator(const FirmwareConfigCreator&) = delete;
    FirmwareConfigCreator& operator=(const FirmwareConfigCreator&) = delete;

    /// Parses the files and runs the pipeline of the destination's device kind. True only when the
    /// configuration matched the firmware's symbols exactly; whether it may be uploaded at all is
    /// isRefused().
    bool createUploadConfig(const wxArrayString& files);
    /// Hands the destination to the loader and parses; false, with the reasons in the refusal, when a
    /// file cannot be used.
    bool parseConfigFromFiles(const wxArrayString& files);
    bool validateK7Config();
    /// The display's pipeline; false when its validation found errors.
    bool validateZeltaConfig();
    /// Copies the named scalars and tables from the firmware's default configuration.
    void loadDefaultConfig(const wxArrayString& keys, const wxArrayString& tables);
    /// Removes the scalar keys named in the filter file from the upload configuration; the values it
    /// removed go into `removed` when given.
    void filter(const wxString& path, std::map<wxString, int>* removed = nullptr);
    /// Writes the destination's prohibit word into "prohibit_h" and "prohibit_l" unless "prohibit_config"
    /// selects the iButton mode; nothing without "prohibit_config".
    void safetyConfigSetup();
    static void setVariableData(VariableDataDH& vars, const FirmwareConfigData& data);
    /// Loads the upload configuration into m_model; false (refused, reason kept) when a value does not fit.
    bool updateModel();
    /// Keeps of the configuration only the bits of what the filter's keys name, whatever line gives them
    /// (a page line, a value's line by the firmware header's place for its name, a table's rows): a byte
    /// shared with values the filter does not name takes their bits from `ecu` (the ECU's image; without
    /// it such a byte is left out). A table the keys name goes whole, as does a value no header places.
    /// The keys nothing of the file gives go into `missing`, what was left out into getFilteredOut().
    void applyFilter(const StringSet& keep, wxArrayString& missing, const STDataModelBase* ecu = nullptr);
    /// Whether applyFilter() ran since the last clear(), and the keys it kept.
    bool isFiltered() const { return m_filtered; }
    const StringSet& getFilterKeys() const { return m_filterKeys; }
    /// The bytes the last applyFilter() keeps in part, whatever line gives them, (page, offset) to the bits
    /// the filter names.
    const std::map<std::pair<int, int>, unsigned char>& getFilterPartBytes() const
    {
        return m_filterPartBytes;
    }
    /// What the last applyFilter() left out of the files, one line each: the values and tables by name and
    /// each page line with the count of its bytes.
    const wxArrayString& getFilteredOut() const { return m_filteredOut; }
    /// The caller owns the result.
    FirmwareConfigDifferences* compare();
    /// Reads the image into m_compareData and compares; the caller owns the result.
    FirmwareConfigDifferences* compareConfig(STDataModelBase* image);
    FirmwareInfo getCfgFwInfo() const;
    void setRawData(const Symbol& symbol, unsigned char value, int page, int offset);
    void clear();

    /// The firmware header's scalars with the description's symbols (pointers not owned).
    SymbolTable firmwareSymbols() const;
    /// The value a filter's name chooses: the description's bit field of that name, though the firmware's
    /// header names the field's whole byte the same (it gives each byte the name of the first item there),
    /// else the header's value or the description's symbol of the name; null when none has it.
    const Symbol* filterSymbol(const wxString& name) const;
    /// The description the loader fills for the destination firmware.
    MTConfigData* getDescription() const;
    FirmwareConfigLoader* getLoader() const { return m_loader; }

    /// True when the configuration must not reach the device: a file that could not be read, a value
    /// that does not fit its byte, or validation errors.
    bool isRefused() const { return !m_refusals.empty(); }
    /// One line per reason.
    const wxArrayString& getRefusals() const { return m_refusals; }
    /// What the rule steps found (validation messages, rules that could not be evaluated), one line each.
    const wxArrayString& getFindings() const { return m_findings; }
    int getValidationErrorCount() const { return m_validationErrors; }
    int getValidationWarningCount() const { return m_validationWarnings; }

    wxString m_resultHtml;
    wxArrayString m_tableLines;
    FirmwareConfigDifferences m_symbolDifferences;
    FirmwareConfigData* m_config;
    FirmwareConfigData m_compareData;
    SymbolTable m_modelSymbols;
    STDataModelSerial m_model;
    FirmwareInfo* m_fwInfo;
    FirmwareConfigLoader* m_loader;
    /// A value of the default configuration was written into the configuration: m_defaultsWritten names it.
    bool m_defaultConfigLoaded = false;
    /// The scalars and tables the default configuration gave, in the order they were written.
    wxArrayString m_defaultsWritten;

    /// What became of the file's calibration values, which only the ECU they were measured on may take.
    enum CalibrationGuard
    {
        /// The file is of this ECU (same serial number), or no pipeline ran.
        CALIBRATIONS_OF_THIS_ECU,
        /// Another ECU's whole configuration: the calibration values it holds are not uploaded.
        CALIBRATIONS_KEPT,
        /// Another ECU's partial configuration: it is not checked for calibration values.
        CALIBRATIONS_PARTIAL,
        /// Another ECU's whole configuration, but no list of the calibration values is installed.
        CALIBRATIONS_NO_LIST
    };
    CalibrationGuard getCalibrationGuard() const { return m_calibrationGuard; }

    /// A value the upload carries that no line of the files gives as it goes: filled or changed by a rule,
    /// laid from the firmware's default configuration, or the destination's safety code.
    struct NotGiven
    {
        wxString name;
        /// "the default config", "a rule" or "the safety code".
        wxString from;
        /// The first cell of a table that is not the file's (a table extended from the defaults); 0 else.
        unsigned firstCell = 0;
        bool table = false;
    };
    /// Every such value, by name, in the order the steps gave them.
    const std::vector<NotGiven>& getNotGiven() const { return m_notGiven; }
    /// The calibration values of the file that were not uploaded, by name (CALIBRATIONS_KEPT).
    const std::map<wxString, int>& getKeptCalibrations() const { return m_keptCalibrations; }

private:
    /// The values of the configuration as they stand, so that a step's changes can be told.
    struct Values
    {
        std::map<wxString, int> scalars;
        std::map<wxString, std::vector<unsigned char>> tables;
    };
    Values values() const;
    /// Notes every value the step after `before` added or changed as given by `from`.
    void noteChanges(const Values& before, const wxString& from);
    /// Validates the configuration as it will be uploaded with the rules; errors refuse it.
    void validateVariables(class ConfigCriteriaData& rules);
    void refuse(const wxString& reason);

    wxArrayString m_refusals;
    wxArrayString m_findings;
    CalibrationGuard m_calibrationGuard = CALIBRATIONS_OF_THIS_ECU;
    std::map<wxString, int> m_keptCalibrations;
    std::vector<NotGiven> m_notGiven;
    wxArrayString m_filteredOut;
    std::map<std::pair<int, int>, unsigned char> m_filterPartBytes;
    /// A byte of a table the last applyFilter() keeps for the bits it names there of other values: those
    /// bits (none: the byte is not written), and the ECU's byte the others are taken from when it holds one.
    struct FilterTableByte
    {
        unsigned char bits = 0;
        bool held = false;
        unsigned char ecu = 0;
    };
    std::map<std::pair<int, int>, FilterTableByte> m_filterTableBytes;
    bool m_filtered = false;
    StringSet m_filterKeys;
    int m_validationErrors = 0;
    int m_validationWarnings = 0;
};
