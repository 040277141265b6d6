/*
 * Computes a log's records twice, once through the log history with the parsed ini description and
 * once through IniFileManager, and collects the values that differ. test(records) loads the log,
 * takes the firmware version and flags from it and runs the other test() for each define case;
 * that one reparses the description, rebuilds the name lists, resets both ways and compares record
 * by record. mDescription is refilled rather than replaced, because the managers were handed
 * pointers into it. mLines gathers text across the cases and is written to the result file once,
 * at the end.
 */
#include "compiled/harness/IniFileTester.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorMatrixHelper.h"
#include "common/RPNFunctions.h"
#include "compiled/DefinesConverter.h"
#include "compiled/IniFileException.h"
#include "compiled/IniFileManager.h"
#include "data/RT2ViewerConverter.h"
#include "data/RTDataMgr.h"
#include "data/RawLogHelper.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <cmath>

namespace inifiles {

namespace {
// addAllSymbols() takes these names out of the compared values in each case, so a difference in
// them does not count as a miss.
const char* const kNotCompared[] = {"delta_rpm", "delta_t", "drpmdt", "delta_delta"};

void addNames(StringSet& set, const SymbolTable* table)
{
    if (!table)
        return;
    for (const auto& entry : *table)
        set.insert(entry.first);
}
} // namespace

IniFileTester::IniFileTester(const wxString& logPath, const wxString& resultPath)
    : mLogPath(logPath), mResultPath(resultPath)
{
    if (mResultPath.empty())
        mResultPath = DirHelper::GetPath(DH_LOGS, true) + "IniFileTest.log";
    mFirmwareInfo = std::make_unique<FirmwareInfo>();
    mDescription = std::make_unique<MTConfigData>();
    SymbolMgr& symbols = mDescription->getSymbolMgr();
    mRealtime = std::make_unique<RTDataMgrFacade>(&symbols);
    mRealtime->registerInput(new RTDataInputVEZA(&symbols, &mValues));
    mRealtime->selectInput(RTDataInputVEZA::TYPE);
    mConfiguration = std::make_unique<STDataMgrFacade>();
    mConfigModel = std::make_unique<STDataModelSerial>(mDescription->getSymbolTable(),
                                                       &mDescription->getVEZADescriptor());
    mDeviceModel = std::make_unique<STDataModelSerial>(mDescription->getSymbolTable(),
                                                       &mDescription->getVEZADescriptor());
    mConfiguration->setModel(mConfigModel.get());
    mConfiguration->setDeviceModel(mDeviceModel.get());
    // The formula evaluator's table lookups read this run's configuration; the program's comes back after.
    RPNStaticVariables::with([this](VariableData& source) { mPreviousTables = &source; });
    RPNStaticVariables::set(mConfigModel.get());
    mLogHistory = std::make_unique<LogHistoryMgr>(mRealtime.get(), mConfiguration.get(), &symbols);
    // The manager works on the log buffer and configuration model of mLogHistory, so both ways see
    // the same records. The update() used by this class leaves these two pointers as they are set
    // here.
    mManager = std::make_unique<IniFileManager>(
        mLogHistory->getLogBuffer(), dynamic_cast<STDataModelSerial*>(mLogHistory->getConfigModel()));
}

IniFileTester::~IniFileTester()
{
    // The manager holds pointers into the log history, so it has to go first.
    mManager.reset();
    mLogHistory.reset();
    // The destructor body runs before the members are destroyed, so the evaluator has stopped
    // pointing at mConfigModel by the time that model goes.
    RPNStaticVariables::set(mPreviousTables);
}

bool IniFileTester::same(double interpreted, double compiled)
{
    // Not-a-number and infinity need their own branches: the difference of two equal infinities is
    // not-a-number, and the comparison below would then call them different.
    if (std::isnan(interpreted) || std::isnan(compiled))
        return std::isnan(interpreted) && std::isnan(compiled);
    if (std::isinf(interpreted) || std::isinf(compiled))
        return interpreted == compiled;
    // The tolerance is absolute, whatever the size of the values: 14.7 and 14.700005 are the same,
    // 14.7 and 14.70002 are not, and neither are 1000000 and 1000000.01.
    return std::fabs(interpreted - compiled) < 0.00001;
}

// True means that all cases ran and the file was written, not that the two ways agree;
// getMissedTests() and getResults() tell that.
bool IniFileTester::test(unsigned records)
{
    mRecords = records;
    mResults.clear();
    mValuesByCase.clear();
    mLines.Clear();
    mError.clear();
    mLogHistory->emptyHistory();
    if (!mLogHistory->loadHistoryFromLog(mLogPath) ||
        mLogHistory->getLogBuffer()->getHistoryCount(QUORLogBuffer::CLASS_REALTIME) == 0)
    {
        mError = "Testing IniFiles: " + mLogPath + " is no block log with records";
        Logger::log(LOG_ERROR, mError);
        return false;
    }
    RawLogHelper::fillFirmwareInfo(*mFirmwareInfo, mLogHistory->getHeaderHash());
    mBaseDefines = mFirmwareInfo->getDetectedParams();
    // These six flags replace whatever was detected from the log. A test case can still change
    // them, since setDefines() lays its flags over this set.
    mBaseDefines["USE_RAW_LAMBDA_TABLE"] = true;
    mBaseDefines["BUSYLOOP_STIMULATION"] = false;
    mBaseDefines["USE_INJ_STEPPER"] = false;
    mBaseDefines["CELSIUS"] = true;
    mBaseDefines["NARROW_BAND_EGO"] = false;
    mBaseDefines["USEAFR147"] = false;
    for (const auto& flag : mBaseDefines)
        Logger::log(LOG_MESSAGE, wxString::Format(" %s = %d", flag.first, flag.second ? 1 : 0));
    // The test cases come from the bound compiled description, so one must be bound before they
    // are asked for. Without a match the list is empty, which the check below reports.
    mManager->update(mFirmwareInfo->getFirmwareVersion(), mBaseDefines);
    const DefinesConverter converter;
    const std::vector<BoolHash> cases = converter.convert(mManager->getDefinesTestCases());
    Logger::log(LOG_MESSAGE,
                wxString::Format("definesTestCases.size() : %d", static_cast<int>(cases.size())));
    if (cases.empty())
    {
        mError = "Testing IniFiles: no compiled description for firmware " +
                 mFirmwareInfo->getFirmwareVersion().toString() + " of " + mLogPath;
        Logger::log(LOG_ERROR, mError);
        return false;
    }
    // Parses once with the base flags alone, so a firmware without a description ends the run
    // before a case starts. A description hook therefore runs once more than there are cases.
    setDefines(BoolHash());
    if (!parseIniFile())
    {
        mError = "Testing IniFiles: no description of firmware " +
                 mFirmwareInfo->getFirmwareVersion().toString() + " in the config folder";
        Logger::log(LOG_ERROR, mError);
        return false;
    }
    mLines.Add(wxString::Format("=== NUMBER OF TESTS: %d ===", static_cast<int>(cases.size())));
    mMissedTests = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        converter.print(cases[i]);
        test(cases[i], static_cast<unsigned>(i));
    }
    mLines.Add(wxString::Format("=== NUMBER OF MISSED TESTS: %d ===", mMissedTests));
    return writeResultFile();
}

// The order matters: the parse reads the flags from mFirmwareInfo, the name lists come from the
// freshly parsed description, and initManagers() needs mOldResults already filled with the names.
void IniFileTester::test(const BoolHash& defines, unsigned n)
{
    setDefines(defines);
    parseIniFile();
    mConfigModel->clear();
    mSymbols.clear();
    mUsedConstants.clear();
    addAllSymbols();
    setUsedConstantSymbols();
    mNewResults.clear();
    mOldResults.clear();
    for (const wxString& name : mSymbols)
    {
        // Both hashes start with every compared name at 0, so a name that one way leaves alone
        // enters the comparison as 0.
        mNewResults[name] = 0;
        mOldResults[name] = 0;
    }
    initManagers();
    CaseResult result;
    result.defines = defines;
    result.symbols = static_cast<int>(mSymbols.size());
    testManagers(result);
    // A case counts once, however many of its names differ.
    if (!result.differing.IsEmpty())
        ++mMissedTests;
    logResult(result, n);
    mResults.push_back(result);
}

void IniFileTester::setDefines(const BoolHash& defines)
{
    // Starting from the base set keeps one case's flags out of the next. If a case sets CELSIUS to
    // false, a following case that does not mention it has true again.
    mTestDefines = mBaseDefines;
    for (const auto& flag : defines)
        mTestDefines[flag.first] = flag.second;
    mFirmwareInfo->clearDetectedParams();
    mFirmwareInfo->forceParams(mTestDefines);
}

bool IniFileTester::parseIniFile()
{
    mDescription->clear();
    const bool parsed = MTConfigHelper::parseMTConfigData(*mFirmwareInfo, mDescription.get(), false);
    if (parsed && mHook)
        mHook(*mDescription);
    return parsed;
}

// Builds the set of names compared as single values. A name found in several tables is kept once,
// and rtidx is added by hand.
void IniFileTester::addAllSymbols()
{
    SymbolMgr& symbols = mDescription->getSymbolMgr();
    addNames(mSymbols, symbols.getScalarTable(1));
    addNames(mSymbols, symbols.getScalarTable(32));
    addNames(mSymbols, symbols.getScalarTable(5));
    addNames(mSymbols, &symbols.getBitTable());
    addNames(mSymbols, &symbols.getExpTable());
    mSymbols.insert("rtidx");
    for (const char* name : kNotCompared)
        mSymbols.erase(name);
    // Tables are compared cell by cell (compareTables), not as values.
    wxArrayString tables;
    // The array names are collected first and erased afterwards, because erasing from the set
    // inside this loop would invalidate the iterator it stands on.
    for (const wxString& name : mSymbols)
        if (const Symbol* s = symbols.getSymbol(name); s && s->getType() == "ARRAY")
            tables.Add(name);
    for (const wxString& name : tables)
        mSymbols.erase(name);
}

// Marks as used constants all names of scalar table 5 and those bit symbols that are constant
// themselves.
void IniFileTester::setUsedConstantSymbols()
{
    SymbolMgr& symbols = mDescription->getSymbolMgr();
    if (const SymbolTable* constants = symbols.getScalarTable(5))
        for (const auto& entry : *constants)
            mUsedConstants.insert(entry.first);
    for (const auto& entry : symbols.getBitTable())
        if (entry.second && entry.second->isConst())
            mUsedConstants.insert(entry.first);
    symbols.setUsedStatic(mUsedConstants);
}

// Binds a new compiled description for this case's flags, then resets the log history and
// refreshes its converter's dependencies for the names in mOldResults.
void IniFileTester::initManagers()
{
    mManager->update(mFirmwareInfo->getFirmwareVersion(), mTestDefines);
    mLogHistory->reset();
    mLogHistory->getConverter()->refreshDependency(mOldResults);
}

void IniFileTester::testManagers(CaseResult& result)
{
    const unsigned available = mLogHistory->getLogBuffer()->getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
    const unsigned count = std::min(mRecords, available);
    // A given order replaces the first-records rule and is limited by the log's length only, not
    // by mRecords. With 10 records in the log, the order 4, 4, 12 computes record 4 twice and
    // skips 12.
    std::vector<unsigned> order = mOrder;
    if (order.empty())
        for (unsigned i = 0; i < count; ++i)
            order.push_back(i);
    mValuesByCase.emplace_back();
    mDifferencesAll = 0;
    wxString report;
    for (const unsigned i : order)
    {
        if (i >= available)
            continue;
        Logger::log(LOG_MESSAGE, wxString::Format("%d/%d", static_cast<int>(i), static_cast<int>(count)));
        // Each visit starts from fresh copies, so no value of the record computed before can show
        // up in this one.
        DoubleHash oldValues = mOldResults;
        DoubleHash newValues = mNewResults;
        mLogHistory->calculateModelAtIdx(i, oldValues);
        mManager->calculate(i, newValues);
        report += wxString::Format("\nTEST RESULTS , rtIdx = %d", static_cast<int>(i));
        int differences = 0;
        // A repeated record adds another entry to its list, which lets a caller compare the values
        // of the first and later visits.
        std::vector<RecordValues>& visits = mValuesByCase.back()[i];
        visits.emplace_back();
        RecordValues& kept = visits.back();
        for (const wxString& name : mSymbols)
        {
            const double o = oldValues[name];
            const double n = newValues[name];
            kept[name] = {o, n};
            if (same(o, n))
                continue;
            ++differences;
            const wxString line =
                wxString::Format("\n\t symbol = %s, resultOldWay = %f, resultNewWay = %f", name, o, n);
            report += line;
            // The name is kept once per case, while a line is added for each record. A name that
            // is off in records 0 and 2 gives one entry here and two lines.
            if (result.differing.Index(name) == wxNOT_FOUND)
                result.differing.Add(name);
            // Seventeen significant digits are enough to tell any two doubles apart, which the six
            // decimals in the report are not.
            result.lines.Add(wxString::Format("%s\t%u\t%.17g\t%.17g", name, i, o, n));
        }
        // Must follow calculateModelAtIdx() for the same record. Differing table cells go into the
        // case result but not into the difference counts logged below.
        compareTables(result, i);
        Logger::log(LOG_MESSAGE,
                    wxString::Format("new way count: %d, old way count: %d, value differences: %d",
                                     static_cast<int>(newValues.size()), static_cast<int>(oldValues.size()),
                                     differences));
        report += wxString::Format("\n\n new way count: %d, old way count: %d, value differences: %d",
                                   static_cast<int>(newValues.size()), static_cast<int>(oldValues.size()),
                                   differences);
        mDifferencesAll += differences;
    }
    Logger::log(LOG_MESSAGE, wxString::Format("mDifferencesAll = %d", mDifferencesAll));
    report +=
        wxString::Format("\n\n number of packets: %d, number of symbols: %d,  value differences summary: %d",
                         static_cast<int>(count), static_cast<int>(mSymbols.size()), mDifferencesAll);
    Logger::log(LOG_MESSAGE, report);
}

void IniFileTester::compareTables(CaseResult& result, unsigned record)
{
    // The interpreted side's configuration of the record is the one the log history loaded for it.
    STDataModelBase* model = mLogHistory->getConfigModel();
    if (!model)
        return;
    // Walks all symbols of the description, not mSymbols, from which addAllSymbols() has removed
    // the arrays.
    for (const auto& entry : mDescription->getSymbolMgr().m_allSymbols)
    {
        const Symbol* s = entry.second;
        if (!s || s->getType() != "ARRAY")
            continue;
        QuorMatrix<double> interpreted(0.0);
        model->getValue(entry.first, interpreted);
        QuorMatrix<double> compiled(0.0);
        // When the compiled description fails on this name, the starting matrix stays in place and
        // is compared like a result, so the run goes on.
        try
        {
            compiled = mManager->callArrayFunction(entry.first);
        }
        catch (const IniFileException&)
        {
        }
        // A different shape alone marks the table as differing, even if no cell line is written
        // for it.
        bool differs = interpreted.getRowCount() != compiled.getRowCount() ||
                       interpreted.getColCount() != compiled.getColCount();
        for (unsigned r = 0; r < interpreted.getRowCount(); ++r)
            for (unsigned c = 0; c < interpreted.getColCount(); ++c)
                if (!same(interpreted.get(r, c), compiled.get(r, c)))
                {
                    differs = true;
                    // The line names the single cell, such as name[2][5], while the list of
                    // differing names gets the plain table name once.
                    result.lines.Add(wxString::Format("%s[%u][%u]\t%u\t%.17g\t%.17g", entry.first, r, c,
                                                      record, interpreted.get(r, c), compiled.get(r, c)));
                }
        if (differs && result.differing.Index(entry.first) == wxNOT_FOUND)
            result.differing.Add(entry.first);
    }
}

void IniFileTester::logResult(const CaseResult& result, unsigned n)
{
    mLines.Add(wxString::Format("===TEST CASE NO.(%d)===", static_cast<int>(n)));
    mLines.Add("\tDefines:");
    for (const auto& flag : result.defines)
        mLines.Add(wxString::Format("\t\t %s = %d", flag.first, flag.second ? 1 : 0));
    mLines.Add(wxString::Format("\tNumber of symbols: %d", result.symbols));
    // This counts distinct names, tables included, not the single differences per record or cell.
    mLines.Add(
        wxString::Format("\tNumber of value differences: %d", static_cast<int>(result.differing.size())));
    for (const wxString& name : result.differing)
        mLines.Add("\t\t " + name);
}

// Runs after the last case, so an early return from test() leaves an existing result file alone.
// If writing fails, the results are still there in getResults().
bool IniFileTester::writeResultFile()
{
    std::string text;
    for (const wxString& line : mLines)
        text += line.ToStdString() + "\n";
    wxString error;
    if (!AtomicFile::write(mResultPath, text, &error))
    {
        mError = "Testing IniFiles: the result file cannot be written: " + error;
        Logger::log(LOG_ERROR, mError);
        return false;
    }
    return true;
}

} // namespace inifiles
