// The synthetic log generator: a complete block log (header, configuration pages, generated realtime
// packets) written without an ECU, so that replay and graphs can be used offline.
#pragma once
#include "comm/packets/VEZAFileLogger.h"
#include "common/Containers.h"
#include "data/VezaPacketGenerator.h"

class FirmwareInfo;
class STDataModelBase;
class SymbolMgr;
class VEZADescriptor;

class QuorLogGenerator
{
public:
    /// None of the pointers is owned; the packet generator copies the registry's channels now.
    QuorLogGenerator(SymbolMgr* symbols, FirmwareInfo* info, STDataModelBase* model,
                     VEZADescriptor* descriptor);
    virtual ~QuorLogGenerator() = default;
    QuorLogGenerator(const QuorLogGenerator&) = delete;
    QuorLogGenerator& operator=(const QuorLogGenerator&) = delete;

    /// Writes the log named by "fileName" ("logLengthInSec", "packetPerSecond", "defaultExpression" go to
    /// the packet generator; expressions map channel names to expressions of "time"). Returns the file
    /// name, or an empty text when a check or the writing failed (see getLastError); a failed write
    /// leaves an existing file of that name as it was.
    wxString createQuorLog(const wxVariantHash& params, const StringHash& expressions);

    const wxString& getLastError() const { return mError; }

private:
    bool validateAndSetParams(const wxVariantHash& params);
    bool validateMembers();
    bool logAllPages();
    bool logVezaPackets(const wxVariantHash& params, const StringHash& expressions);
    bool fail(const wxString& message);

    VezaPacketGenerator mPacketGenerator;
    VEZAFileLogger mLogger;
    wxString mFileName;
    SymbolMgr* mSymbolManager;
    FirmwareInfo* mFwInfo;
    STDataModelBase* mStaticData;
    VEZADescriptor* mVezaDescriptor;
    wxString mError;
};
