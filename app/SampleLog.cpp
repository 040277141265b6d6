#include "app/SampleLog.h"

#include "app/SyntheticLog.h"
#include "common/DirHelper.h"
#include "data/ConfigFileSaver.h"
#include "data/QuorLogGenerator.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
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
const std::vector<double> BOOST_RPM = {2000, 2500, 3000, 3500, 4000, 5000, 6000, 7000};
const std::vector<double> BOOST_KPA = {100, 120, 140, 160, 180, 200, 220, 240};

/// The boost target of the pull and the duty the valve needs to hold it, a little more than the table
/// gives (the table was set up on a cooler day): what the boost statistics find to tune.
constexpr double PULL_TARGET_KPA = 180;
constexpr double PULL_DUTY_ABOVE_TABLE = 4;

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

/// A higher target needs the valve held shut longer; with more exhaust flow at speed, less.
double ReferenceDuty(double rpm, double kpa)
{
    return std::clamp(20 + 0.25 * (kpa - 100) + 25 * (1 - (rpm - 2000) / 5000), 0.0, 99.0);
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

BoolHash SampleLog::Flags()
{
    // The sample's identity detects no firmware options; the program adds the super tables, and the first
    // start's session (scripts/first-run.sh) gives the sample firmware's CELSIUS.
    BoolHash flags;
    flags["USE_SUPER_TABLE"] = true;
    flags["CELSIUS"] = true;
    return flags;
}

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
    // The engine runs all along (bit 0 of the engine byte).
    expressions["engine"] = "{ 1 }";
    expressions["rpmVHR"] = Braced(rpm + " + 15 * " + Wave(610));
    expressions["mapADC"] = Braced("( " + kpa + " ) * 4");
    expressions["tpsADC"] = Braced("( " + throttle + " ) * 2.55");
    // The coolant warms from 55 to 85 degrees over the first 40 seconds; the intake air heats up under load.
    expressions["cltADC"] = "{ 155 + 30 * ( time > 40000 ? 1 : time / 40000 ) }";
    expressions["matADC"] = Braced(Course(128, {{4, 9, 8}, {10, 15, -8}}));
    expressions["batADC"] = Braced("( 13.8 + 0.2 * " + Wave(4400) + " ) * 255 / 30");
    expressions["veCurr"] = Braced("35 + 0.3 * ( " + kpa + " )");
    // The lambda target of the table (stoichiometric at part load, richer under boost) as the k7 sends it,
    // and the wide-band sensor's reading a few per cent about it; the sensor reads its floor (ADC 0) while
    // it heats up, over the first 15 seconds.
    const wxString target = "( ( " + kpa + " ) > 80 ? 1 - 0.15 * ( ( " + kpa + " ) - 80 ) / 120 : 1 )";
    expressions["latgtADC"] = Braced("256 / " + target + " - 200");
    expressions["egoADC"] =
        Braced("( time < 15000 ? 0 : " + target + " * ( 1 + 0.03 * " + Wave(1700) + " ) * 470 - 306 )");
    // The target rises to the pull's boost with the throttle opened wide; the valve is held shut (full duty)
    // while the turbo spools, then at the duty that holds the target, which falls as the speed rises.
    const wxString wide = "( " + throttle + " ) > 50";
    expressions["boost_tgt"] = Braced(wide + " ? " + Num(PULL_TARGET_KPA) + " : 100");
    const wxString holding = Num(ReferenceDuty(2000, PULL_TARGET_KPA) + PULL_DUTY_ABOVE_TABLE) +
                             " - 0.005 * ( ( " + rpm + " ) - 2000 )";
    expressions["boost_dc"] = Braced("( " + wide + " ? ( ( " + kpa + " ) < " + Num(PULL_TARGET_KPA - 15) +
                                     " ? 250 : ( " + holding + " + 0.5 * " + Wave(900) + " ) * 2.55 ) : 0 )");
    for (int cylinder = 0; cylinder < 4; ++cylinder)
        expressions[wxString::Format("rknock%d", cylinder)] =
            Braced(Num(80 + 30 * cylinder) + " + ( " + rpm + " ) / 40 + 20 * " + Wave(330 + 20 * cylinder));

    // The channels a 1.2.23 firmware sends besides (a description without them leaves them out). The
    // warm-up enrichment falls from 140 % to none as the coolant warms, in steps of the k7's 2 %.
    const wxString warm = "( time > 40000 ? 1 : time / 40000 )";
    expressions["warmupEnrich"] = Braced("100 + 40 * ( 1 - " + warm + " )");
    expressions["baroCorrection"] = "{ 100 }";
    expressions["gammaEnrich"] = "{ warmupEnrich }";
    // The injector's pulse: the required fuel (3.5 ms) by VE, pressure and enrichment, plus its opening
    // time of 1 ms. The widest, in the pull under boost at 6500 rpm with the engine still cold (8.5 ms),
    // fits the injector's turn there (9.2 ms: it fires once a turn).
    expressions["pulseWidth_raw"] = "{ 3.5 * veCurr / 100 * mapADC / 400 * gammaEnrich / 100 + 1 }";
    // Advance as the ignition table gives it (INTspark is twice the advance plus 64 degrees), dwell 3.5 ms.
    expressions["INTspark"] = Braced(
        "( 8 + 24 * ( rpmVHR > 4500 ? 4500 : rpmVHR ) / 4500 + 14 * ( 200 - mapADC / 4 ) / 180 + 64 ) * 2");
    expressions["INTdwell"] = "{ 55 }";
    // The idle valve opens while the engine is cold and idles; the target speed falls with the warm-up.
    expressions["iacTargetRpm"] = Braced("1200 - 350 * " + warm);
    expressions["iacPos"] = Braced("( " + throttle + " ) < 5 ? 40 + 30 * ( 1 - " + warm + " ) : 20");
    // Closed loop (status bit 2) once the wide-band sensor is warm; the correction wanders about 100 %.
    expressions["status1"] = "{ time < 15000 ? 0 : 4 }";
    expressions["egoCorrection"] = Braced("time < 15000 ? 100 : 100 + 3 * " + Wave(2300));
    // The throttle's rate of change and the acceleration enrichment of the pull.
    expressions["tpsDOT"] = Braced(Ramp(3, 3.6) + " > 0 && " + Ramp(3, 3.6) + " < 1 ? 140 : 0");
    expressions["accelEnrich"] = Braced(Ramp(3, 3.6) + " > 0 && " + Ramp(3, 3.6) + " < 1 ? 2.5 : 0");
    // Road speed and gear: standing at idle, through the gears in the pull, cruising in fourth.
    const wxString speed = Course(0, {{3, 9, 140}, {9, 11, -40}, {11, 14, -100}});
    expressions["speed_raw"] = Braced(speed);
    expressions["gear_raw"] = Braced("( " + speed + " ) < 2 ? 0 : ( ( " + speed + " ) < 30 ? 0 : ( ( " +
                                     speed + " ) < 60 ? 1 : ( ( " + speed + " ) < 90 ? 2 : 3 ) ) )");
    return expressions;
}

void SampleLog::FillTables(MTConfigData& description, STDataModelBase& model)
{
    FillTable(description, model, "veTable", "rpmBinsVE", "mapBinsVE", VE_RPM, VE_KPA, VolumetricEfficiency);
    FillTable(description, model, "lambdaTable", "rpmBinsLambda", "mapBinsLambda", LAMBDA_RPM, LAMBDA_KPA,
              LambdaTarget);
    FillTable(description, model, "sparkTable", "rpmBinsSpark", "mapBinsSpark", SPARK_RPM, SPARK_KPA,
              Advance);
    FillTable(description, model, "boostRefDCTgtDepending", "boostRpmBinsRefDC", "boostRefDCTgtkpaBins",
              BOOST_RPM, BOOST_KPA, ReferenceDuty);
    FillSettings(description, model);
}

void SampleLog::FillSettings(MTConfigData& description, STDataModelBase& model)
{
    // A road car's four-cylinder engine: the settings of the first configuration block
    // that a tuner looks at first, in the description's units. A setting the description lacks is left out.
    const struct
    {
        const char* name;
        double value;
    } settings[] = {
        {"req_fuel", 3.5},
        {"injopen", 992},
        {"battfac", 160},
        {"cranking_thres", 400},
        {"ase_cold_time", 60},
        {"ase_hot_time", 20},
        {"primePulse", 4},
        {"rev_limit", 7000},
        {"overrun_fuelcut", 1500},
        {"overrun_fuelresume", 1200},
        {"fan_temp", 95},
        {"fan_hyst", 4},
        {"iac_cold_rpm", 1200},
        {"iac_warm_rpm", 850},
        {"iac_cold_idle_temp", 0},
        {"iac_warm_idle_temp", 80},
        {"ego_coolant", 60},
        {"ego_maxtps", 80},
        {"ego_maxmap", 100},
        {"ego_lag", 3},
        {"tps_low", 12},
        {"tps_high", 235},
        {"acmult", 100},
        {"tpsacold", 40},
        // The trigger: a 60-2 wheel on the crank (primary_trigger: missing-tooth wheel, bits 1 and 4),
        // the first trigger tooth 1, top dead centre 90 crank degrees after it.
        {"primary_trigger", 0x12},
        {"tooth_wheel", 60},
        {"trigger_tooth", 1},
        {"ign_tdcdelay", 90},
    };
    SymbolMgr& symbols = description.getSymbolMgr();
    for (const auto& setting : settings)
        if (const Symbol* symbol = symbols.getSymbol(setting.name); symbol && symbol->isConst())
            model.setModelData(*symbol, 0, 0, setting.value);
    // Four cylinders (bits 4-7 hold the count less one), firing once a turn.
    if (const Symbol* cylinders = symbols.getSymbol("config11"); cylinders && cylinders->isConst())
        model.setModelData(*cylinders, 0, 0, (4 - 1) << 4);
    // The outputs: the fuel pump on auxiliary output 0 and the fan on auxiliary output 1 (the channel times
    // 16 plus the output type, 2 for an auxiliary low side); boost and camshaft control are off (type 15),
    // so no output drives two things.
    const struct
    {
        const char* name;
        int code;
    } outputs[] = {{"fuelpump_channel", 0 * 16 + 2},
                   {"fan_channel", 1 * 16 + 2},
                   {"boost_channel", 15},
                   {"vvti_channel", 15},
                   {"camshaft_ex_channel", 15}};
    for (const auto& output : outputs)
        if (const Symbol* symbol = symbols.getSymbol(output.name); symbol && symbol->isConst())
            model.setModelData(*symbol, 0, 0, output.code);
    if (const Symbol* divider = symbols.getSymbol("divider"); divider && divider->isConst())
        model.setModelData(*divider, 0, 0, 2);
    // The warm-up enrichment over the coolant: 180 % cold, none once warm.
    const Symbol* warmup = symbols.getSymbol("warmup_clt");
    if (warmup && warmup->isConst() && warmup->m_shape[0] * warmup->m_shape[1] == 10)
        for (unsigned i = 0; i < 10; ++i)
            model.setModelData(*warmup, 0, i, std::max(100.0, 180 - 10.0 * i));
}

namespace {
/// The description parsed from its file, with the folder of its includes.
void ParseDescription(const wxString& description, MTConfigData& config)
{
    // The bytes are laid out as the program reads them back: with a parser's own default flags
    // (HIGHBOOST among them) a load axis was written at half its scale and read as ending at 100 kPa.
    BoolHash flags = SampleLog::Flags();
    K7iniParser parser(&config, &flags);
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
    if (seconds < 1 || seconds > MAX_SECONDS)
        return fail(wxString::Format("A sample log lasts 1 to %ld seconds, not %ld.", MAX_SECONDS, seconds));
    const wxString version = VersionOfDescription(description);
    if (version.empty() || !wxFileName::FileExists(description))
        return fail("\"" + description + "\" is not a k7 description file.");

    MTConfigData config;
    ParseDescription(description, config);
    if (config.getSymbolMgr().getSymbol("rpmVHR") == nullptr)
        return fail("\"" + description + "\" has no realtime channels for the sample log.");

    // Channels that read the same bytes as a channel of the drive (rpmdiff0_raw and rknock0 share byte 53
    // in 1.2.23) carry the drive's bytes, each in its own units, so that the record is the same whichever
    // of them the generator writes last.
    StringHash expressions = Expressions();
    if (const SymbolTable* channels = config.getSymbolMgr().getScalarTable(1))
        for (const auto& [name, symbol] : *channels)
        {
            if (!symbol || expressions.count(name) || !symbol->m_expr.empty())
                continue;
            for (const auto& [driven, other] : *channels)
                if (other && other != symbol && expressions.count(driven) && other->m_expr.empty() &&
                    other->m_offset == symbol->m_offset && other->m_sizeOf == symbol->m_sizeOf &&
                    other->m_scale != 0)
                {
                    // raw = driven / its scale - its translate; value = (raw + translate) * scale.
                    const double shift = symbol->m_trans - other->m_trans;
                    expressions[name] = "{ ( " + driven + " / " + Num(other->m_scale) +
                                        (shift < 0 ? " - " : " + ") + Num(std::fabs(shift)) + " ) * " +
                                        Num(symbol->m_scale) + " }";
                    break;
                }
        }

    FirmwareInfo info = SampleIdentity(config, version, "k7_sample");
    STDataModelSerial model(config.getSymbolTable(), &config.getVEZADescriptor());
    FillTables(config, model);
    QuorLogGenerator generator(&config.getSymbolMgr(), &info, &model, &config.getVEZADescriptor());
    wxVariantHash params = SyntheticLog::Parameters(log, seconds, PACKETS_PER_SECOND);
    params["maxLogLengthInSec"] = seconds;
    if (generator.createQuorLog(params, expressions).empty())
        return fail("The sample log could not be written: " + generator.getLastError());
    return true;
}

wxString SampleLog::DefaultConfigName(const wxString& description)
{
    return DefaultConfigNameOf(VersionOfDescription(description));
}

wxString SampleLog::DefaultConfigNameOf(const wxString& version)
{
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
