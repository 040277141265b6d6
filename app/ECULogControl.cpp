/*
 * Runs the ECU log from start to stop: a start gives the writer a new file and dumps the
 * configuration pages, process then adds the live packets, and a stop notes how many records the
 * session has. The plain and the advanced log share one writer, file name and forwarding flag, so
 * they cannot run side by side. The history adapter translates between places in memory, which
 * shift as old packets are dropped, and record numbers of the session, which do not. The MSQ
 * export and the configuration checks read the host's viewer configuration instead.
 */
#include "app/ECULogControl.h"

#include "common/DirHelper.h"
#include "common/LinkStateEvents.h"
#include "common/Logger.h"
#include "common/VariableData.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/QDPreferences.h"
#include "config/UserLog.h"
#include "data/QuorCommand.h"
#include "data/RTDataAnalyzer.h"
#include "data/RTDataMgr.h"
#include "data/RawLogHelper.h"
#include "data/STDataIOMSQ.h"
#include "data/STDataModel.h"
#include "data/STDataModelWriter.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigData.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

ECULogHistory::OlderCopy ECULogHistory::copyOlder(unsigned long,
                                                  const std::function<bool(const VEZAPacket&)>&)
{
    // All counts stay 0, which writeOlderRecords takes as nothing dropped, so it gives no notice.
    return {};
}

int ECULogHistoryOf::getHistoryCount(int mask)
{
    return m_history ? static_cast<int>(m_history->getHistoryCount(static_cast<unsigned>(mask))) : 0;
}

bool ECULogHistoryOf::getPacket(int index, VEZAPacket& packet)
{
    // A negative index or a missing history ends here as "no packet", the same answer that ends
    // the copy loop in setECUAdvLog.
    const VEZAPacket* stored = index < 0 || !m_history ? nullptr : m_history->getPacket(index);
    if (!stored)
        return false;
    packet = *stored;
    return true;
}

bool ECULogHistoryOf::hasGPSdata()
{
    return m_history && m_history->hasGPSdata();
}

unsigned long ECULogHistoryOf::getSessionRecords()
{
    if (!m_history)
        return 0;
    auto* history = dynamic_cast<LogHistoryMgr*>(m_history);
    // Dropping a record from memory moves it from the second term to the first, so the sum stays
    // put: 1000 dropped and 5000 held give 6000. A history of another class counts none as
    // dropped.
    return (history ? history->getDroppedLiveRecords() : 0) + m_history->getHistoryCount(LOG_CLASS_REALTIME);
}

int ECULogHistoryOf::getFirstPacketOfRecord(unsigned long record)
{
    if (!m_history)
        return 0;
    auto* history = dynamic_cast<LogHistoryMgr*>(m_history);
    const unsigned long dropped = history ? history->getDroppedLiveRecords() : 0;
    // Equality belongs here too: with 100 dropped, record 100 is the first one held, and its
    // packets start at index 0.
    if (record <= dropped)
        return 0;
    const unsigned long local = record - dropped;
    // With 100 dropped and 50 held, record 150 gives local 50 and is not there yet. The packet
    // count returned is one past the last index, so a loop starting from it reads nothing until
    // more arrives.
    if (local >= m_history->getHistoryCount(LOG_CLASS_REALTIME))
        return static_cast<int>(m_history->getHistoryCount(ECULogHistory::ALL_PACKETS));
    // Starts just behind the realtime record before the wanted one. With 100 dropped, record 103
    // gives local 3, so the packet after held realtime record 2 is the first, and other kinds of
    // packet stored in between are kept.
    return m_history->getIdxByRTIdx(static_cast<unsigned>(local - 1)) + 1;
}

ECULogHistory::OlderCopy ECULogHistoryOf::copyOlder(unsigned long from,
                                                    const std::function<bool(const VEZAPacket&)>& sink)
{
    OlderCopy copy;
    auto* history = dynamic_cast<LogHistoryMgr*>(m_history);
    if (!history)
        return copy;
    copy.dropped = history->getDroppedLiveRecords();
    // Starts at the later of what was asked and what can still be read; a gap between the two is
    // explained by `why`.
    copy.first = std::max(from, history->getFirstReadableRecord());
    copy.end = copy.first;
    if (copy.first > from)
        copy.why = history->whyOlderUnreadable();
    // Nothing before the records in memory is both wanted and readable, so the range stays empty
    // with `end` equal to `first`.
    if (copy.first >= copy.dropped)
        return copy;
    wxString why;
    // The maximum keeps `end` from falling before `first` when nothing was handed on.
    copy.end = std::max(copy.first, history->copyOlderPackets(copy.first, sink, &why));
    // A reason already set for a gap at the front is kept; the copy's own reason fills in only
    // when there is none.
    if (copy.end < copy.dropped && copy.why.empty())
        copy.why = why;
    return copy;
}

const char* const ECULogControl::AIM_ON_COMMAND = "$MENU:AIM1";
const char* const ECULogControl::REBOOT_COMMAND = "$MENU:RESET";

VariableData* ECULogHost::getViewerValues()
{
    // The conversion needs the complete model class, which the header only declares.
    return getViewerModel();
}

ECULogControl::ECULogControl(ECULogHost& host, wxEvtHandler* events)
    : m_host(host), m_events(events), m_fileLogger(VEZAFileLogger::DEFAULT_BLOCK_SIZE)
{
}

ECULogControl::~ECULogControl()
{
    // The realtime manager holds a plain pointer to the analyzer and is called here, so it must
    // still exist when this object is destroyed.
    dropAnalyzer();
}

wxString ECULogControl::safeNamePart(const wxString& text)
{
    // The text becomes part of one file name: nothing in it may leave the working folder or name a
    // different file kind, so separators, the characters no file system takes and controls are replaced.
    const wxString forbidden =
        wxFileName::GetForbiddenChars(wxPATH_UNIX) + wxFileName::GetForbiddenChars(wxPATH_DOS) + "/\\";
    // Characters are replaced one for one, so different texts can end up alike: "a/b" and "a:b"
    // both become "a_b".
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
        out += (c < 0x20 || c == 0x7F || forbidden.Find(c) != wxNOT_FOUND) ? wxUniChar('_') : c;
    return out;
}

wxString ECULogControl::fillLogHeader(bool)
{
    const FirmwareInfo& info = m_host.getFirmwareInfo();
    const int device = info.getDevice();
    wxString base;
    if (device == ECUInfo::DEVICE_K7 || device == ECUInfo::DEVICE_ZELTA)
    {
        // Serial 1234 with the comment "dyno" gives "1234-dyno.quorlog", without a comment
        // "1234.quorlog". Both parts are cleaned separately because both come from outside this
        // code.
        base = safeNamePart(info.getSerialNumber());
        const wxString comment = ConfigHelper2::getConfig(0)->read("/environment/logComment", wxString());
        if (!comment.empty())
            base += "-" + safeNamePart(comment);
        base += ".quorlog";
    }
    else if (device == ECUInfo::DEVICE_NONE || device == ECUInfo::DEVICE_AIM)
        base = "ECU-.quorlog";
    else
        base = safeNamePart(ECUInfo::getDeviceAsString(device)) + "-.quorlog";

    const wxString path =
        DirHelper::CreateNewFileName(base, DirHelper::GetPath(DH_WORKDIR, true), true, true);
    wxLogMessage("QuorDeskController::fillLogHeader() fileName: %s", path);
    m_fileLogger.setHeader(RawLogHelper::getQuorlogHeader(info, 2, false));
    m_fileLogger.setFile(path);
    return path;
}

bool ECULogControl::logAllPages()
{
    MTConfigData* config = m_host.getConfigData();
    STDataModelBase* model = m_host.getViewerModel();
    if (!config || !model)
        return false;
    return STDataModelWriter::logPages(model, &m_fileLogger, &config->getVEZADescriptor());
}

void ECULogControl::setECULog(bool on, bool)
{
    if (on)
    {
        m_forwardToLogger = true;
        m_fileLogger.enableLog(true);
        m_logFileName = fillLogHeader(false);
        logAllPages();
        // A second start without a stop in between would otherwise free an analyzer the manager
        // still has registered.
        dropAnalyzer();
        // Each start gets a fresh analyzer, so the record of a run never carries figures of the one before.
        if (RTDataMgrBase* manager = m_host.getRTDataMgr())
        {
            m_rtDataAnalyzer = std::make_unique<RTDataAnalyzer>();
            manager->RegisterViewer(m_rtDataAnalyzer.get());
            // Remembered so that dropAnalyzer unregisters from this very manager, whatever the
            // host returns by then.
            m_rtDataAnalyzer->m_mgr = manager;
            manager->requireChanged();
        }
        postLogEvent(1, false);
        return;
    }

    m_forwardToLogger = true;
    m_fileLogger.enableLog(false);

    const FirmwareInfo& info = m_host.getFirmwareInfo();
    const FirmwareVersion version = info.getFirmwareVersion();
    ECULogAnalysis record;
    record.major = version.getMajor();
    record.minor = version.getMinor();
    record.patch = version.getPatch();
    // A log started as the advanced one has no analyzer: its figures stay 0.
    if (m_rtDataAnalyzer)
    {
        // The figures must be read before dropAnalyzer below frees the analyzer that supplies
        // them.
        DoubleHash* values = m_rtDataAnalyzer->getValues();
        auto figure = [values](const char* name) {
            auto it = values->find(name);
            return it == values->end() ? 0.0 : it->second;
        };
        record.rpmMax = figure("rpmMax");
        record.mapMax = figure("mapMax");
        record.triggerError = figure("triggerError");
    }
    if (ECULogHistory* history = m_host.getLogHistory())
        record.hasGPSdata = history->hasGPSdata();
    m_host.storeAnalysis(m_logFileName, record);

    dropAnalyzer();
    markLoggedRecords();
    postLogEvent(0, false);
}

void ECULogControl::setECUAdvLog(bool on)
{
    // Stopping this way stores no analysis record; it only marks how far the session had come.
    if (!on)
    {
        markLoggedRecords();
        m_fileLogger.enableLog(false);
        postLogEvent(0, false);
        return;
    }

    const long policy = QDPreferences::GetValueLong("/general/quorlogpreferences");
    // With policy 1 or 2 live packets are kept out of the file until the buffer is written, so
    // they cannot land among older records.
    m_forwardToLogger = policy == 0;
    m_fileLogger.enableLog(true);
    m_logFileName = fillLogHeader(false);
    logAllPages();
    if (policy == 1 || policy == 2)
    {
        if (ECULogHistory* history = m_host.getLogHistory())
        {
            // By records of the session, which stay what they are when memory drops its oldest part.
            const unsigned long from = policy == 1 ? 0 : m_loggedRecords;
            // Older records go first to keep the file in order of time. With 1000 dropped, a start
            // from 400 fetches records 400 to 999 here and then all of memory; a start from 1200
            // fetches nothing here and skips the first 200 records held.
            writeOlderRecords(*history, from);
            VEZAPacket packet;
            for (int index = history->getFirstPacketOfRecord(from); history->getPacket(index, packet);
                 ++index)
                m_fileLogger.process(packet);
        }
        // Only now may process write live packets, behind the buffered ones.
        m_forwardToLogger = true;
    }
    postLogEvent(1, true);
}

void ECULogControl::writeOlderRecords(ECULogHistory& history, unsigned long from)
{
    const ECULogHistory::OlderCopy older =
        history.copyOlder(from, [this](const VEZAPacket& packet) { return m_fileLogger.process(packet); });
    // Silent in two cases: all that was asked is still in memory, or the whole older stretch was
    // handed over, such as 400 to 1000 when 400 was asked and 1000 were dropped.
    if (older.dropped <= from || (older.first == from && older.end == older.dropped))
        return;
    // Said plainly: which records of the session the file has and why the others are not in it.
    wxString text = "The buffer written to " + m_logFileName + " ";
    // Records count from 0 in the code and from 1 in the text: asked from 400 with 1000 dropped,
    // the user reads "records 401 to 1000".
    if (older.end <= older.first)
        text << wxString::Format("starts with the records still in memory: records %lu to %lu of the session "
                                 "before them could not be read back (%s).",
                                 from + 1, older.dropped, older.why);
    else
    {
        // Gaps at the front and at the back can both occur. With first 600 and end 900 in the same
        // example, the text names 401 to 600 here and 901 to 1000 below.
        if (older.first > from)
            text << wxString::Format("starts with record %lu of the session: records %lu to %lu could not be "
                                     "read back (%s).",
                                     older.first + 1, from + 1, older.first, older.why);
        if (older.end < older.dropped)
            text << (older.first > from ? " It " : "")
                 << wxString::Format("lacks records %lu to %lu of the session, which could not be read back "
                                     "(%s).",
                                     older.end + 1, older.dropped, older.why);
    }
    Logger::log(LOG_ERROR, text);
    ErrorPresenter::get().userLog(UL_WARNING, text);
}

void ECULogControl::onDeviceReconnected()
{
    // A reconnect never starts a log by itself.
    if (!m_fileLogger.isLogEnabled())
        return;
    // The analysis record of the next stop belongs to the file written from now on.
    m_logFileName = fillLogHeader(false);
    m_fileLogger.enableLog(true);
    logAllPages();
}

bool ECULogControl::process(const VEZAPacket& packet)
{
    // Packets held back report success, so a caller does not mistake the pause for a failed write.
    if (!m_forwardToLogger)
        return true;
    return m_fileLogger.process(packet);
}

bool ECULogControl::saveMSQ(wxString& path, wxString* error, const ReplaceQuestion& mayReplace,
                            wxArrayString* leftOut)
{
    // Cleared before anything can fail, so a failed export leaves no lines from an earlier one.
    if (leftOut)
        leftOut->Clear();
    const wxString source = m_host.getStaticSourceAsString();
    const FirmwareInfo& info = m_host.getFirmwareInfo();
    auto fail = [error](const wxString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    wxString target;
    if (!source.empty() && wxFileName::FileExists(source) && wxFileName::IsFileReadable(source))
    {
        // Next to the source file with its base name. An MSQ file already there may be the user's own
        // tune: it goes only when the user says so, and then in one step, so a failed write keeps it.
        wxFileName file(source);
        file.SetExt("msq");
        // "run.quorlog" leads to "run.msq" in the same folder. A source that is already "run.msq"
        // is its own target, so the question below is asked for it too.
        target = file.GetFullPath();
        if (wxFileName::FileExists(target) && !(mayReplace && mayReplace(target)))
            return fail(mayReplace ? wxString() : "the file \"" + target + "\" exists already");
    }
    else if (info.getDevice() == ECUInfo::DEVICE_K7)
        target = DirHelper::CreateNewFileName(safeNamePart(info.getSerialNumber()) + ".msq",
                                              DirHelper::GetPath(DH_WORKDIR, true), true, true);
    else
        return fail("Please connect QUOR or open a quorlog file!");

    MTConfigData* config = m_host.getConfigData();
    STDataModelBase* model = m_host.getViewerModel();
    if (!config || !model)
        return fail("no configuration is loaded");
    wxArrayString names;
    names.Add(target);
    STDataIOMSQ writer(&config->getSymbolMgr(), &config->getVEZADescriptor(), names);
    writer.setModel(model);
    writer.setVersionInfo(config->m_iniVersion, config->m_signature);
    if (!writer.writeAllData())
        return fail(writer.getError());
    // Set only after a successful write; on failure the caller's path keeps its old value.
    path = target;
    if (leftOut)
        *leftOut = writer.getUncomputed();
    return true;
}

bool ECULogControl::readInt(const wxString& name, long& value)
{
    VariableData* values = m_host.getViewerValues();
    double read = 0;
    // On failure `value` is left untouched, so callers must check the result before using it.
    if (!values || !values->getValue(name, &read, nullptr))
        return false;
    // The fraction is cut towards zero: 3.9 gives 3 and -3.9 gives -3.
    value = static_cast<long>(std::trunc(read));
    return true;
}

bool ECULogControl::isSafetyModeActive()
{
    FirmwareInfo info = m_host.getFirmwareInfo();
    if (info.getFirmwareVersion() < FirmwareVersion(1, 1, 83))
        return false;
    int own = 0;
    info.getProhibit(own);
    long high = 0, low = 0, raw = 0;
    // A configuration without these values counts as not in safety mode, as does firmware before
    // 1.1.83.
    if (!readInt("prohibit_h", high) || !readInt("prohibit_l", low))
        return false;
    // Joins two bytes, the high one first: 0x12 and 0x34 give 0x1234.
    const long stored = (high << 8) | low;
    if (stored == ECUInfo::NO_PROHIBIT_CODE)
        return false;
    // A set bit 7 rules the mode out: 0x81 ends here, while 0x01 goes on to the comparison.
    if (!readInt("prohibit_config_raw", raw) || (raw & 0x80))
        return false;
    // What remains is a real code in the configuration, and it counts only when it differs from
    // the connected device's own.
    return stored != own;
}

bool ECULogControl::isAimEnabled()
{
    if (m_host.getFirmwareInfo().getFirmwareVersion() < FirmwareVersion(1, 1, 81))
        return false;
    long aim = 0;
    return readInt("lcd_c0_aim", aim) && aim != 0;
}

void ECULogControl::enableAim(const OperationUnit& given)
{
    // Without a sink nothing is sent, but the calling thread still sleeps through the pause below.
    if (CommandRequestBase* sink = m_host.getCommandSink())
        sink->request(given.make<StringCommand>(AIM_ON_COMMAND, 0, false));
    // The ECU needs the pause before the next command reaches it.
    wxMilliSleep(50);
}

void ECULogControl::rebootECU(const OperationUnit& given)
{
    if (CommandRequestBase* sink = m_host.getCommandSink())
        sink->request(given.make<StringCommand>(REBOOT_COMMAND, 0, false));
}

void ECULogControl::postLogEvent(int state, bool advanced)
{
    if (!m_events)
        return;
    ECULogEvent event;
    event.SetState(state);
    event.SetIsAdvanced(advanced);
    // The event is copied into the handler's queue, so the local one may go out of scope, and
    // handlers run after the caller has moved on.
    wxPostEvent(m_events, event);
}

void ECULogControl::dropAnalyzer()
{
    if (!m_rtDataAnalyzer)
        return;
    // Unregistering must come before the reset, or the manager would be left with a pointer to
    // freed memory.
    if (RTDataMgrBase* manager = m_rtDataAnalyzer->m_mgr)
        manager->UnRegisterViewer(m_rtDataAnalyzer.get());
    m_rtDataAnalyzer.reset();
}

void ECULogControl::markLoggedRecords()
{
    // Without a history the earlier mark stays as it was.
    if (ECULogHistory* history = m_host.getLogHistory())
        m_loggedRecords = history->getSessionRecords();
}
