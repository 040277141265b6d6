/*
 * Builds the inputs of the log generator (expressions, parameters, a free file name) and runs it
 * over a loaded ECU description, with no state kept between calls.
 */
#include "app/SyntheticLog.h"

#include "common/DirHelper.h"
#include "data/QuorLogGenerator.h"
#include "parsers/MTConfigData.h"

StringHash SyntheticLog::Expressions()
{
    StringHash expressions;
    // A saw of engine speed over eight seconds while the pressure climbs one step per saw.
    expressions["rpmVHR"] = "{ time - 8000 * floor( time / 8000 ) + 900 }";
    // For time 0 to 7999 this gives (125 - 10) * 4 = 460, from 8000 on (250 - 10) * 4 = 960, so
    // each saw adds 500.
    expressions["mapADC"] = "{ ( ( floor( time / 8000 ) + 1 ) * 125 - 10 ) * 4 }";
    expressions["rknock0"] = "{100}";
    expressions["rknock1"] = "{200}";
    expressions["rknock2"] = "{300}";
    expressions["rknock3"] = "{400}";
    return expressions;
}

wxVariantHash SyntheticLog::Parameters(const wxString& fileName, long seconds, long packetsPerSecond)
{
    wxVariantHash params;
    params["fileName"] = fileName;
    params["logLengthInSec"] = seconds;
    params["packetPerSecond"] = packetsPerSecond;
    params["defaultExpression"] = wxString("{0}");
    return params;
}

wxString SyntheticLog::NewFileName(const wxString& serial, const wxString& folder, const wxDateTime& now)
{
    wxString base = serial;
    // Each Trim call cuts one end only, true the right and false the left.
    base.Trim(true).Trim(false);
    return DirHelper::CreateNewFileName(base + ".quorlog", folder, true, true, now);
}

wxString SyntheticLog::Write(MTConfigData& description, FirmwareInfo* info, STDataModelBase* model,
                             const wxString& fileName, long seconds, long packetsPerSecond, wxString* error)
{
    QuorLogGenerator generator(&description.getSymbolMgr(), info, model, &description.getVEZADescriptor());
    const wxString written =
        generator.createQuorLog(Parameters(fileName, seconds, packetsPerSecond), Expressions());
    // Overwritten after a success too, so the returned name tells the outcome, not this text; a
    // null pointer skips it.
    if (error)
        *error = generator.getLastError();
    return written;
}
