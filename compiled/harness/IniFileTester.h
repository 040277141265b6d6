// IniFileTester: runs a block log's records through the compiled firmware description and through the
// interpreted one (the ini file with the formula evaluator), for every define test case of the compiled
// description, and reports every value and table cell on which the two ways differ.
#pragma once

#include "common/Containers.h"

#include <wx/arrstr.h>

#include <map>
#include <memory>
#include <vector>

class FirmwareInfo;
class LogHistoryMgr;
class MTConfigData;
class RTDataMgrFacade;
class STDataMgrFacade;
class STDataModelSerial;
class VariableData;

namespace inifiles {

class IniFileManager;

class IniFileTester
{
public:
    /// The result of one define test case.
    struct CaseResult
    {
        BoolHash defines;
        int symbols = 0;
        /// The names (a table cell as "name[row][col]") whose values differed, in the order compared.
        wxArrayString differing;
        /// One line per difference: name, interpreted value, compiled value.
        wxArrayString lines;
    };

    /// `resultPath` empty: "IniFileTest.log" in the program's logs folder.
    explicit IniFileTester(const wxString& logPath, const wxString& resultPath = wxString());
    virtual ~IniFileTester();
    IniFileTester(const IniFileTester&) = delete;
    IniFileTester& operator=(const IniFileTester&) = delete;

    /// Compares `records` records (from the first) under every test case and writes the result file.
    /// False, with the reason in getError() and the earlier result file left as it was, when the log
    /// cannot be read, no description fits its firmware or no compiled description exists for it.
    bool test(unsigned records = 1);
    /// Runs test case `n` with `defines` laid over the log's define set.
    void test(const BoolHash& defines, unsigned n);

    const wxString& getError() const { return mError; }
    const std::vector<CaseResult>& getResults() const { return mResults; }
    int getMissedTests() const { return mMissedTests; }
    const wxString& getResultPath() const { return mResultPath; }
    /// Whether two results count as the same: closer than 0.00001, or both not-a-number, or the same
    /// infinity.
    static bool same(double interpreted, double compiled);

    /// Gives the interpreted side its own copy of the description before each case, so a test can change
    /// one item there alone. Called with the freshly parsed description.
    void setDescriptionHook(void (*hook)(MTConfigData&)) { mHook = hook; }
    /// The records to compute, in this order, repeats allowed; empty (the default): the first `records`
    /// records in order.
    void setRecordOrder(std::vector<unsigned> order) { mOrder = std::move(order); }
    /// Both ways' values of one record as computed once under one case: interpreted, compiled.
    using RecordValues = std::map<wxString, std::pair<double, double>>;
    /// Per case, per record, the values of each time the record was computed, in order.
    const std::vector<std::map<unsigned, std::vector<RecordValues>>>& getValues() const
    {
        return mValuesByCase;
    }

private:
    void setDefines(const BoolHash& defines);
    bool parseIniFile();
    void addAllSymbols();
    void setUsedConstantSymbols();
    void initManagers();
    void testManagers(CaseResult& result);
    void compareTables(CaseResult& result, unsigned record);
    void logResult(const CaseResult& result, unsigned n);
    bool writeResultFile();

    wxString mLogPath;
    wxString mResultPath;
    wxString mError;
    unsigned mRecords = 1;
    std::unique_ptr<FirmwareInfo> mFirmwareInfo;
    std::unique_ptr<MTConfigData> mDescription;
    std::unique_ptr<RTDataMgrFacade> mRealtime;
    std::unique_ptr<STDataMgrFacade> mConfiguration;
    std::unique_ptr<STDataModelSerial> mConfigModel;
    std::unique_ptr<STDataModelSerial> mDeviceModel;
    std::unique_ptr<LogHistoryMgr> mLogHistory;
    std::unique_ptr<IniFileManager> mManager;
    DoubleHash mValues;
    StringSet mSymbols;
    StringHashSet mUsedConstants;
    BoolHash mBaseDefines;
    BoolHash mTestDefines;
    DoubleHash mNewResults;
    DoubleHash mOldResults;
    int mMissedTests = 0;
    int mDifferencesAll = 0;
    std::vector<CaseResult> mResults;
    wxArrayString mLines;
    VariableData* mPreviousTables = nullptr;
    void (*mHook)(MTConfigData&) = nullptr;
    std::vector<unsigned> mOrder;
    std::vector<std::map<unsigned, std::vector<RecordValues>>> mValuesByCase;
};

} // namespace inifiles
