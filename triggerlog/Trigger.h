// Trigger: the PC copy of the ECU firmware's spark and dwell tooth arithmetic, in the firmware's own
// integer widths and truncations, so that the PC computes exactly what the ECU computes.
#pragma once

#include <cstdint>

// The trigger wheel's configuration, as the firmware keeps it.
struct FirmwareTriggerConfig
{
    uint16_t advance = 0;      // not read by the arithmetic; the test panel carries the advance here
    uint8_t config11 = 0;      // high nibble n: the period word covers 720/(n + 1) degrees
    uint16_t ign_tdcdelay = 0; // reference tooth to top dead centre, half degrees
    uint8_t trigger_tooth = 0;
    uint16_t toothw16 = 0; // angle between two tooth positions, quarter degrees
    uint8_t tooth_wheel = 0;
    uint8_t another_trigger_tooth = 0; // length of the pattern holding the missing teeth
    uint8_t primary_trigger = 0;       // 0x02 no missing teeth, 0x10 one missing tooth per pattern
    uint8_t secondary_trigger = 0;     // 0x10 doubles the tooth positions
};

// The engine's state as the firmware keeps it; the proposed_ fields are the results.
struct Engine
{
    uint32_t rpm_period = 0; // bits 0-15 period, bits 16-23 scaler (bits 16, 17 of a longer period)
    uint16_t ignum = 0;
    uint16_t dwell = 0; // ticks of 4 us
    uint16_t reserved1 = 0;
    uint16_t proposed_trig2spark = 0;
    uint8_t reserved2 = 0;
    uint8_t proposed_spark_phase = 0; // 128: none
    uint8_t reserved3 = 0;
    uint8_t proposed_dwell_phase = 0; // 128: none
    uint16_t reserved4 = 0;
    uint16_t proposed_trig2dwell = 0;
};

class Trigger
{
public:
    static constexpr uint8_t NO_TOOTH = 128;
    static constexpr uint16_t OVERFLOW16 = 0xFFFF;

    Trigger();
    virtual ~Trigger() = default;

    /// Rescales an angle for the Audi patterns (type 11: x 33/32, type 10: x 63/64).
    uint16_t delaydeg_rescale(uint16_t angle, uint8_t type) const;
    static bool audi135(uint8_t type) { return type == 11; }
    static bool audi142(uint8_t type) { return type == 10; }
    /// a mod b; a itself when b is 0.
    static uint8_t modulo_down(uint8_t a, uint8_t b);
    /// True when the tooth position is a missing tooth of the copied wheel.
    bool avoid_tooth(uint8_t tooth, uint8_t pattern) const;
    uint16_t degree2time(uint16_t angle, uint8_t factor) const;
    static void cli() {}
    static void sei() {}
    /// Number of tooth positions of the copied wheel.
    uint8_t get_total_tooth() const;
    static uint32_t mult16_8(uint16_t a, uint8_t b) { return uint32_t(a) * b; }
    /// fraction/4096 of the period word; 0xFFFF on overflow.
    static uint16_t periodscaler_to_4usec(uint16_t fraction, uint32_t periodWord);
    /// Ticks the crank takes to turn the angle (quarter degrees) at the copied period; 0xFFFF on overflow.
    uint16_t qdegree_to_4usec(uint16_t angle, uint8_t ignored = 0) const;
    /// Fills the spark and dwell teeth and delays of `engine` for the advance value (4 x deg + 256).
    void triggertooth(uint16_t advance, const FirmwareTriggerConfig& config, Engine& engine);

    FirmwareTriggerConfig m_config;
    Engine m_engine;
    uint16_t crankdeg_offset;

private:
    uint8_t kFactor() const { return uint8_t(2 * ((m_config.config11 >> 4) + 1)); }
    uint8_t stepBack(uint8_t tooth, uint8_t total) const
    {
        return tooth == 0 ? uint8_t(total - 1) : uint8_t(tooth - 1);
    }
};
