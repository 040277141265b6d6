/*
 * Works out engine torque from an engine-speed rise and a car's data, and builds such a car from
 * the settings. getCarParams reads the scalars and the ratio table from one settings group; their
 * texts go through evaluate, so a refused one becomes a default. getTorque uses a ratio of 1.0
 * until setCurrentDrivetrain has picked a gear from the table.
 */
#include "tools/CarParameters.h"

#include "common/Eval.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"

namespace {
const char* const TorqueGroup = "/defaultTorqueConfig/";
}

// The table is copied, not shared: both cars own theirs through a unique_ptr, and a clone must
// outlive its source.
CarParameters::CarParameters(const CarParameters& other)
    : m_drivetrain(other.m_drivetrain ? std::make_unique<DoubleHash>(*other.m_drivetrain) : nullptr),
      m_wheelRadius(other.m_wheelRadius), m_aNull(other.m_aNull), m_fNull(other.m_fNull),
      m_mass(other.m_mass), m_currentDrivetrain(other.m_currentDrivetrain)
{
}

void CarParameters::setCurrentDrivetrain(const wxString& name)
{
    // Reset before the lookup, so that an unknown name does not keep the ratio of the gear chosen
    // earlier.
    m_currentDrivetrain = 1.0;
    if (!m_drivetrain)
        return;
    auto found = m_drivetrain->find(name);
    if (found != m_drivetrain->end())
        m_currentDrivetrain = found->second;
}

double CarParameters::getTorque(double rate) const
{
    const double r = m_currentDrivetrain;
    // Metres per second squared for each rpm per second. With ratio 3, radius 0.3, mass 1600,
    // aNull 0.2943 and fNull 500, a rate of 300 gives 3.14 m/s², a force of 5994.88 N and a torque
    // of about 599.5 N m. The ratio must not be zero.
    const double k = (1.0 / 60.0) / r * 2 * 3.14 * m_wheelRadius;
    const double acceleration = k * rate;
    const double force = (acceleration + m_aNull) * m_mass + m_fNull;
    return m_wheelRadius * force / r;
}

void CarParameters::print() const
{
    Logger::log(LOG_MESSAGE, "--------------CarParameters::print()--------------------");
    Logger::log(LOG_MESSAGE, wxString::Format("wheelradius= %f, aNull=%f, fNull= %f, mass= %f ",
                                              m_wheelRadius, m_aNull, m_fNull, m_mass));
    if (m_drivetrain)
        for (const auto& entry : *m_drivetrain)
            Logger::log(LOG_MESSAGE, "key = " + entry.first + wxString::Format("value = %f", entry.second));
}

double CarConfigHelper::evaluate(const wxString& text, double defaultValue)
{
    try
    {
        Eval eval;
        return eval.evaluate(text);
    }
    catch (const ZeroDivideException&)
    {
        Logger::log(LOG_MESSAGE, "Helper::getSessionTorqueParam() Eval ZeroDivideException");
    }
    catch (const SyntaxError& error)
    {
        Logger::log(LOG_MESSAGE, "Helper::getSessionTorqueParam() Eval Syntax error: " + error.get());
    }
    return defaultValue;
}

double CarConfigHelper::getSessionTorqueParam(const wxString& name, double defaultValue)
{
    ConfigBase* config = ConfigHelper2::getConfig(0);
    // The path belongs to the config object, not to this call, so it is put back for its other
    // users; an empty one is restored as "/".
    const wxString previous = config->getPath();
    config->setPath(TorqueGroup);
    wxString text;
    const bool found = config->read(name, &text);
    config->setPath(previous.empty() ? wxString("/") : previous);
    return found ? evaluate(text, defaultValue) : defaultValue;
}

DoubleHash* CarConfigHelper::getSessionTorqueDriveTrain()
{
    StringHash entries;
    ConfigHelper2::getEntryHash(TorqueGroup, entries);
    auto* table = new DoubleHash;
    for (const auto& entry : entries)
        (*table)[entry.first] = evaluate(entry.second, 1.0);
    return table;
}

CarParameters* CarConfigHelper::getCarParams()
{
    auto* car = new CarParameters;
    car->setWheelRadius(getSessionTorqueParam("wheelRadius", 0.3));
    car->setaNull(getSessionTorqueParam("aNull", 0.2943));
    car->setfNull(getSessionTorqueParam("fNull", 500));
    car->setMass(getSessionTorqueParam("mass", 1600));
    // The car takes ownership of the table here, so it is not deleted in this function.
    car->setdrivetrainH(getSessionTorqueDriveTrain());
    car->print();
    return car;
}
