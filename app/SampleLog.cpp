#include "app/SampleLog.h"

#include "app/SyntheticLog.h"
#include "common/DirHelper.h"
#include "data/ConfigFileSaver.h"
#include "data/QuorLogGenerator.h"
#include "data/STDataModel.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

/// Numbers go into the expressions with a decimal point whatever the locale.
wxString Num(double value)
{
    return wxString::FromCDouble(value);
}

/// Seconds into the current drive.
wxString Cycle()
{
    return wxString::Format("( ( time - %ld * floor( time / %ld ) ) / 1000 )", SampleLog::CYCLE_MS,
                            SampleLog::CYCLE_MS);
}

/// 0 before second `from` of the drive, 1 after second `to`, a straight line between. (The generator's
/// formulas know conditions, not min and max.)
wxString Ramp(double from, double to)
{
    const wxString u = Cycle();
    return "( " + u + " < " + Num(from) + " ? 0 : ( " + u + " > " + Num(to) + " ? 1 : ( " + u + " - " +
           Num(from) + " ) / " + Num(to - from) + " ) )";
}

/// A triangle wave between -1 and 1 with the period in milliseconds: the small unrest of a running engine.
wxString Wave(long periodMs)
{
    const wxString phase = "( time / " + Num(periodMs) + " - floor( time / " + Num(periodMs) + " ) )";
    return "( ( " + phase + " < 0.5 ? " + phase + " : 1 - " + phase + " ) * 4 - 1 )";
}

/// The steps of the drive as one value: `base` plus each step's change spread over its seconds.
struct Step
{
    double from;
    double to;
    double change;
};

wxString Course(double base, const std::vector<Step>& steps)
{
    wxString text = Num(base);
    for (const Step& step : steps)
        text += (step.change < 0 ? " - " : " + ") + Num(std::fabs(step.change)) + " * " +
                Ramp(step.from, step.to);
    return text;
}

wxString Braced(const wxString& text)
{
    return "{ " + text + " }";
}

const std::vector<double> VE_RPM = {500,  800,  1100, 1400, 1700, 2000, 2500, 3000,
                                    3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000};
const std::vector<double> VE_KPA = {20, 30, 40, 50, 60, 70, 80, 90, 100, 120, 140, 160, 180, 200};
const std::vector<double> LAMBDA_RPM = {800, 1600, 2400, 3200, 4000, 4800, 5600, 6400};
const std::vector<double> LAMBDA_KPA = {20, 40, 60, 80, 100, 130, 160, 200};
const std::vector<double> SPARK_RPM = {500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 6000, 7000};
const std::vector<double> SPARK_KPA = {20, 35, 50, 65, 80, 95, 110, 125, 140, 160, 180, 200};

/// The engine fills best around the middle of its speed range and more the more air it is given.
double VolumetricEfficiency(double rpm, double kpa)
{
    return 28 + 0.32 * kpa + 14 * std::sin(M_PI * rpm / 8000);
}

/// Stoichiometric at part load, richer under boost.
double LambdaTarget(double, double kpa)
{
    return kpa <= 80 ? 1.0 : 1.0 - 0.15 * (kpa - 80) / 120;
}

/// More advance with speed up to the middle of the range, less the denser the charge.
double Advance(double rpm, double kpa)
{
    return 8 + 24 * std::min(rpm, 4500.0) / 4500 + 14 * (200 - kpa) / 180;
}

/// Puts the axes and the cells of one table into the image; false when the description lacks one of them.
bool FillTable(MTConfigData& description, STDataModelBase& model, const char* table, const char* rpmAxis,
               const char* kpaAxis, const std::vector<double>& rpms, const std::vector<double>& kpas,
               const std::function<double(double, double)>& cell)
{
    SymbolMgr& symbols = description.getSymbolMgr();
    const Symbol* cells = symbols.getSymbol(table);
    const Symbol* x = symbols.getSymbol(rpmAxis);
    const Symbol* y = symbols.getSymbol(kpaAxis);
    if (!cells || !x || !y || cells->m_shape[0] != static_cast<int>(rpms.size()) ||
        cells->m_shape[1] != static_cast<int>(kpas.size()))
        return false;
    for (size_t c = 0; c < rpms.size(); ++c)
        model.setModelData(*x, 0, static_cast<unsigned>(c), rpms[c]);
    for (size_t r = 0; r < kpas.size(); ++r)
        model.setModelData(*y, 0, static_cast<unsigned>(r), kpas[r]);
    for (size_t r = 0; r < kpas.size(); ++r)
        for (size_t c = 0; c < rpms.size(); ++c)
            model.setModelData(*cells, static_cast<unsigned>(r), static_cast<unsigned>(c),
                               cell(rpms[c], kpas[r]));
    return true;
}

} // namespace

wxString SampleLog::VersionOfDescription(const wxString& path)
{
    const wxString name = wxFileName(path).GetName();
    const wxString prefix = FirmwareInfo::getIniFilePlatformPrefix() +
                            FirmwareInfo::getIniFileDevicePrefix(ECUInfo::DEVICE_K7) + "-";
    if (!name.StartsWith(prefix) || name.length() == prefix.length())
        return wxString();
    return name.Mid(prefix.length());
}

StringHash SampleLog::Expressions()
{
    // Idle until second 3, a pull under boost to 6500 rpm until second 9, cruise, the throttle shut at
    // second 11 (overrun), idle again from second 14.
    const wxString rpm = Course(900, {{3, 9, 5600}, {9, 10, -3700}, {11, 14, -1900}});
    const wxString kpa = Course(35, {{3, 4.5, 140}, {9, 10, -115}, {11, 11.5, -35}, {13, 14, 10}});
    const wxString throttle = Course(2, {{3, 3.6, 86}, {9, 9.5, -64}, {11, 11.3, -22}});
    StringHash expressions;
    expressions["secl"] = "{ floor( time / 1000 ) }";
    expressions["rpmVHR"] = Braced(rpm + " + 15 * " + Wave(610));
    expressions["mapADC"] = Braced("( " + kpa + " ) * 4");
    expressions["tpsADC"] = Braced("( " + throttle + " ) * 2.55");
    // The coolant warms from 55 to 85 degrees over the first 40 seconds; the intake air heats up under load.
    expressions["cltADC"] = "{ 155 + 30 * ( time > 40000 ? 1 : time / 40000 ) }";
    expressions["matADC"] = Braced(Course(128, {{4, 9, 8}, {10, 15, -8}}));
    expressions["batADC"] = Braced("( 13.8 + 0.2 * " + Wave(4400) + " ) * 255 / 30");
    expressions["veCurr"] = Braced("35 + 0.3 * ( " + kpa + " )");
    for (int cylinder = 0; cylinder < 4; ++cylinder)
        expressions[wxString::Format("rknock%d", cylinder)] =
            Braced(Num(80 + 30 * cylinder) + " + ( " + rpm + " ) / 40 + 20 * " + Wave(330 + 20 * cylinder));
    return expressions;
}

void SampleLog::FillTables(MTConfigData& description, STDataModelBase& model)
{
    FillTable(description, model, "veTable", "rpmBinsVE", "mapBinsVE", VE_RPM, VE_KPA, VolumetricEfficiency);
    FillTable(description, model, "lambdaTable", "rpmBinsLambda", "mapBinsLambda", LAMBDA_RPM, LAMBDA_KPA,
              LambdaTarget);
    FillTable(description, model, "sparkTable", "rpmBinsSpark", "mapBinsSpark", SPARK_RPM, SPARK_KPA,
              Advance);
}

namespace {
/// The description parsed from its file, with the folder of its includes.
void ParseDescription(const wxString& description, MTConfigData& config)
{
    K7iniParser parser(&config, nullptr);
    parser.setIncludeDir(wxFileName(description).GetPath());
    parser.parse(description, true);
}

/// The identity of the sample's k7 under `serial`, with the description's signature.
FirmwareInfo SampleIdentity(const MTConfigData& config, const wxString& version, const wxString& serial)
{
    FirmwareInfo info;
    info.setDevice(ECUInfo::DEVICE_K7);
    info.setFirmwareVersion(version);
    info.setSerialNumber(serial);
    info.setSignature(config.m_signature);
    info.setCompilationTime("Jan  1 2026 00:00:00");
    return info;
}
} // namespace

bool SampleLog::Write(const wxString& description, const wxString& log, long seconds, wxString* error)
{
    auto fail = [error](const wxString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (wxFileName::Exists(log))
        return fail("\"" + log + "\" exists already; it is left as it is.");
    const wxString version = VersionOfDescription(description);
    if (version.empty() || !wxFileName::FileExists(description))
        return fail("\"" + description + "\" is not a k7 description file.");

    MTConfigData config;
    ParseDescription(description, config);
    if (config.getSymbolMgr().getSymbol("rpmVHR") == nullptr)
        return fail("\"" + description + "\" has no realtime channels for the sample log.");

    FirmwareInfo info = SampleIdentity(config, version, "k7_sample");
    STDataModelSerial model(config.getSymbolTable(), &config.getVEZADescriptor());
    FillTables(config, model);
    QuorLogGenerator generator(&config.getSymbolMgr(), &info, &model, &config.getVEZADescriptor());
    if (generator.createQuorLog(SyntheticLog::Parameters(log, seconds, PACKETS_PER_SECOND), Expressions())
            .empty())
        return fail("The sample log could not be written: " + generator.getLastError());
    return true;
}

wxString SampleLog::DefaultConfigName(const wxString& description)
{
    const wxString version = VersionOfDescription(description);
    return version.empty() ? wxString() : "config_" + version + ".quorcfg";
}

bool SampleLog::WriteDefaultConfig(const wxString& description, const wxString& file, wxString* error)
{
    auto fail = [error](const wxString& text) {
        if (error)
            *error = text;
        return false;
    };
    const wxString version = VersionOfDescription(description);
    if (version.empty() || !wxFileName::FileExists(description))
        return fail("\"" + description + "\" is not a k7 description file.");
    MTConfigData config;
    ParseDescription(description, config);
    const FirmwareInfo info = SampleIdentity(config, version, "default");
    // The header of the firmware lies beside the description, as in the program's own folders.
    DirHelper::Scope folders;
    DirHelper::SetPath(DH_FW_DESC, wxFileName(description).GetPath() + "/fw_desc");
    DirHelper::SetPath(DH_PROJECTS, wxFileName(description).GetPath() + "/fw_desc");
    if (!wxFileName::FileExists(info.getHeaderFile()))
        return fail("The firmware header of " + version + " is not beside \"" + description + "\".");
    STDataModelSerial model(config.getSymbolTable(), &config.getVEZADescriptor());
    FillTables(config, model);
    MTConfigData* const previous = MTConfigHelper::s_mtConfigData;
    MTConfigHelper::s_mtConfigData = &config;
    wxString why;
    const bool written = ConfigFileSaver::WriteTo(file, info, &model, &why);
    MTConfigHelper::s_mtConfigData = previous;
    if (!written)
        return fail("The default configuration could not be written: " + why);
    return true;
}
