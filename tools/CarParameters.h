// The car behind an acceleration run (mass, wheel radius, driving resistance, gear ratios) and the engine
// torque its engine-speed rise stands for; CarConfigHelper reads them from the program settings.
#pragma once

#include "common/Containers.h"

#include <memory>

class CarParameters
{
public:
    CarParameters() = default;
    CarParameters(const CarParameters& other);
    CarParameters& operator=(const CarParameters&) = delete;
    virtual ~CarParameters() = default;

    CarParameters* Clone() const { return new CarParameters(*this); }

    double getMass() const { return m_mass; }
    double getfNull() const { return m_fNull; }
    double getaNull() const { return m_aNull; }
    double getWheelRadius() const { return m_wheelRadius; }
    /// The current drivetrain ratio.
    double getDrivetrain() const { return m_currentDrivetrain; }
    /// Gear name to overall ratio; null until set.
    const DoubleHash* getDrivetrainH() const { return m_drivetrain.get(); }

    void setMass(double mass) { m_mass = mass; }
    void setfNull(double fNull) { m_fNull = fNull; }
    void setaNull(double aNull) { m_aNull = aNull; }
    void setWheelRadius(double radius) { m_wheelRadius = radius; }
    /// Takes over the table.
    void setdrivetrainH(DoubleHash* table) { m_drivetrain.reset(table); }
    /// The ratio of the named gear becomes current; 1.0 for a name not in the table.
    void setCurrentDrivetrain(const wxString& name);

    /// Engine torque (N m) for an engine-speed rate in rpm per second with the current ratio.
    double getTorque(double rate) const;
    void print() const;

private:
    std::unique_ptr<DoubleHash> m_drivetrain;
    double m_wheelRadius = 0;
    double m_aNull = 0;
    double m_fNull = 0;
    double m_mass = 0;
    double m_currentDrivetrain = 1.0;
};

class CarConfigHelper
{
public:
    CarConfigHelper() = delete;

    /// The value of an arithmetic text; `defaultValue` and one log line when the text is refused.
    static double evaluate(const wxString& text, double defaultValue);
    /// The evaluated entry `name` of "/defaultTorqueConfig/" in settings file 0, or the default.
    static double getSessionTorqueParam(const wxString& name, double defaultValue);
    /// Every entry of "/defaultTorqueConfig/" with its evaluated value (1.0 when refused); caller owns it.
    static DoubleHash* getSessionTorqueDriveTrain();
    /// The car from the settings; caller owns it.
    static CarParameters* getCarParams();
};
