// The program's one ECU log file: its name and header, the plain log with its analysis record, the
// advanced log that first writes the buffered history, the page dump at every start, the MSQ export and
// the few ECU commands and configuration checks. The central controller owns one and hands it what it
// needs through ECULogHost.
#pragma once
#include "comm/packets/RecordRoad.h"
#include "comm/packets/VEZAFileLogger.h"

#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <memory>

class CommandRequestBase;
class OperationUnit;
class FirmwareInfo;
class LogHistoryBase;
class MTConfigData;
class RTDataAnalyzer;
class RTDataMgrBase;
class STDataModelBase;
class VariableData;
class VEZAPacket;

/// What is stored for a finished plain log, so the log browser can show it without reading the file.
struct ECULogAnalysis
{
    wxString fileType = "QUORLOG file";
    int major = 0;
    int minor = 0;
    int patch = 0;
    double rpmMax = 0;
    double mapMax = 0;
    double triggerError = 0;
    bool hasGPSdata = false;
};

/// The main log history as the ECU log sees it.
class ECULogHistory
{
public:
    /// Every kind of record.
    static constexpr int ALL_PACKETS = 767;

    virtual ~ECULogHistory() = default;
    virtual int getHistoryCount(int mask) = 0;
    /// False past the last record.
    virtual bool getPacket(int index, VEZAPacket& packet) = 0;
    virtual bool hasGPSdata() = 0;
    /// Realtime records of the session so far: those memory dropped and those it holds.
    virtual unsigned long getSessionRecords() = 0;
    /// The index in memory of the first packet stored for the session's record `record` (the packets
    /// stored since the record before it come first): 0 for a record memory no longer holds, the
    /// count of packets for one not yet received.
    virtual int getFirstPacketOfRecord(unsigned long record) = 0;

    /// What copyOlder handed on, in records of the session (their places among all of them).
    struct OlderCopy
    {
        /// Records memory no longer holds: the first one in memory is this one.
        unsigned long dropped = 0;
        /// The first record handed, and the one after the last.
        unsigned long first = 0;
        unsigned long end = 0;
        /// Why records between the first asked and `first`, or from `end` to `dropped`, were not
        /// handed; empty when every one was.
        wxString why;
    };
    /// Hands `sink` the packets of the session's records from `from` on that memory no longer holds,
    /// oldest first, as far as they can be read back; a false from the sink stops it. Without such
    /// records (the default) nothing.
    virtual OlderCopy copyOlder(unsigned long from, const std::function<bool(const VEZAPacket&)>& sink);
};

/// The ECU log's view of the program's log history: its packets in memory and the older ones it reads
/// back.
class ECULogHistoryOf : public ECULogHistory
{
public:
    explicit ECULogHistoryOf(LogHistoryBase* history = nullptr) : m_history(history) {}
    void setHistory(LogHistoryBase* history) { m_history = history; }

    int getHistoryCount(int mask) override;
    bool getPacket(int index, VEZAPacket& packet) override;
    bool hasGPSdata() override;
    unsigned long getSessionRecords() override;
    int getFirstPacketOfRecord(unsigned long record) override;
    OlderCopy copyOlder(unsigned long from, const std::function<bool(const VEZAPacket&)>& sink) override;

private:
    LogHistoryBase* m_history;
};

/// The central controller's side: every pointer may be null (a host without that part, as in the tests).
class ECULogHost
{
public:
    virtual ~ECULogHost() = default;
    virtual const FirmwareInfo& getFirmwareInfo() = 0;
    virtual MTConfigData* getConfigData() = 0;
    /// The configuration shown to the user: its pages start every log and it becomes the MSQ file.
    virtual STDataModelBase* getViewerModel() = 0;
    /// The same configuration, read by name.
    virtual VariableData* getViewerValues();
    virtual RTDataMgrBase* getRTDataMgr() = 0;
    virtual CommandRequestBase* getCommandSink() = 0;
    virtual ECULogHistory* getLogHistory() = 0;
    /// The configuration's source: a file path, "ECU" or "None".
    virtual wxString getStaticSourceAsString() = 0;
    virtual void storeAnalysis(const wxString& logFile, const ECULogAnalysis& record) = 0;
};

class ECULogControl : public RecordSinkIF
{
public:
    /// Menu-mode texts: AIM output on (10 characters) and reboot (11 characters).
    static const char* const AIM_ON_COMMAND;
    static const char* const REBOOT_COMMAND;

    /// Neither is owned; ECULogEvent goes to `events` (the controller).
    ECULogControl(ECULogHost& host, wxEvtHandler* events);
    ~ECULogControl() override;
    ECULogControl(const ECULogControl&) = delete;
    ECULogControl& operator=(const ECULogControl&) = delete;

    /// Gives the writer the header and path of a new file and returns the path.
    wxString fillLogHeader(bool sd);
    void setECULog(bool on, bool sd);
    void setECUAdvLog(bool on);
    bool isECULog() const { return m_fileLogger.isLogEnabled(); }
    bool isECUAdvLog() const { return m_fileLogger.isLogEnabled(); }
    /// Every configuration page into the writer; false when there is nothing to write or it failed.
    bool logAllPages();
    /// The device came back (connected, resumed, reconnected): a running log goes on in a new file.
    void onDeviceReconnected();
    /// Every received packet, written while a log runs.
    bool process(const VEZAPacket& packet);
    /// On the input's road the log takes each packet as `process` does.
    void takeRecord(const VEZAPacket& packet, int) override { process(packet); }

    /// Asked whether the MSQ file already at the path may be replaced.
    using ReplaceQuestion = std::function<bool(const wxString& path)>;
    /// Writes the configuration as MSQ; `path` is the file written. False when nothing was written, with
    /// the reason in `error` when one is given (empty when the user kept the existing file). An MSQ file
    /// already at the target is replaced only when `mayReplace` says yes; without it, never. The constants
    /// whose values cannot be computed are not in the file; `leftOut` gets one line for each.
    bool saveMSQ(wxString& path, wxString* error = nullptr, const ReplaceQuestion& mayReplace = {},
                 wxArrayString* leftOut = nullptr);
    bool isSafetyModeActive();
    bool isAimEnabled();
    /// Each goes to the ECU `given` names only (taken as the user gave the command, before its question).
    void enableAim(const OperationUnit& given);
    void rebootECU(const OperationUnit& given);

    /// A serial number or comment made fit to be one part of a file name in the working folder.
    static wxString safeNamePart(const wxString& text);

    const wxString& getLogFileName() const { return m_logFileName; }
    /// Records of the session when the log last stopped: where 'Save buffer only from last saved index'
    /// goes on.
    unsigned long getLoggedRecords() const { return m_loggedRecords; }
    bool isForwardingToLogger() const { return m_forwardToLogger; }
    VEZAFileLogger& getFileLogger() { return m_fileLogger; }

private:
    void postLogEvent(int state, bool advanced);
    void dropAnalyzer();
    void markLoggedRecords();
    /// The buffer's records from `from` on that memory no longer holds into the log file; the user is
    /// told which of them are missing and why.
    void writeOlderRecords(ECULogHistory& history, unsigned long from);
    bool readInt(const wxString& name, long& value);

    ECULogHost& m_host;
    wxEvtHandler* m_events;
    VEZAFileLogger m_fileLogger;
    wxString m_logFileName;
    std::unique_ptr<RTDataAnalyzer> m_rtDataAnalyzer;
    unsigned long m_loggedRecords = 0;
    bool m_forwardToLogger = false;
};
