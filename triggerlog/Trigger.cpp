/*
 * Works out, for one advance value, the teeth from which spark and dwell are timed and the delays
 * after them. triggertooth() first copies the configuration and engine state into members, which
 * the helpers read, so a helper called alone works on the last copy. Angles are reckoned in
 * quarter degrees, and 0xFFFF marks a value that does not fit.
 */
#include "triggerlog/Trigger.h"

Trigger::Trigger() : crankdeg_offset(256) {}

uint16_t Trigger::delaydeg_rescale(uint16_t angle, uint8_t type) const
{
    if (audi135(type))
    {
        if (angle > 63548)
            return OVERFLOW16;
        return uint16_t((uint32_t(angle) * 33) >> 5);
    }
    if (audi142(type))
        return uint16_t((uint32_t(angle) * 252) >> 8);
    return angle;
}

uint8_t Trigger::modulo_down(uint8_t a, uint8_t b)
{
    return b == 0 ? a : uint8_t(a % b);
}

// r is the place within the pattern: with a pattern of 60, places 59 and 58 are missing, or 59
// alone when 0x10 is set. A pattern of 0 has no missing tooth, as r is never negative.
bool Trigger::avoid_tooth(uint8_t tooth, uint8_t pattern) const
{
    if (m_config.primary_trigger & 0x02)
        return false;
    const int r = modulo_down(tooth, pattern);
    const int p = pattern;
    if (r == p - 1)
        return true;
    if (r == p - 2 && !(m_config.primary_trigger & 0x10))
        return true;
    if (p == 6 && r == 2)
        return m_config.tooth_wheel == 14;
    return false;
}

uint16_t Trigger::degree2time(uint16_t angle, uint8_t factor) const
{
    const uint16_t scaled = uint16_t(uint32_t(angle) * kFactor());
    return uint16_t((uint32_t(scaled) * factor) >> 8);
}

uint8_t Trigger::get_total_tooth() const
{
    if (m_config.primary_trigger & 0x02)
        return m_config.tooth_wheel;
    unsigned t = m_config.tooth_wheel + ((m_config.primary_trigger & 0x10) ? 1u : 2u);
    if (m_config.secondary_trigger & 0x10)
        t *= 2;
    return uint8_t(t);
}

uint16_t Trigger::periodscaler_to_4usec(uint16_t fraction, uint32_t periodWord)
{
    if (periodWord >= (1u << 24))
        return OVERFLOW16;
    const uint32_t scaler = (periodWord >> 16) & 0xFF;
    if (scaler == 0)
    {
        const uint32_t x = uint32_t(fraction) * (periodWord & 0xFFFF);
        if (x >= (1u << 28))
            return OVERFLOW16;
        return uint16_t(x >> 12);
    }
    if (scaler > 3)
        return OVERFLOW16;
    // Scaler 1 to 3 means an 18-bit period, divided by 4 so that the product fits 32 bits and
    // multiplied back below: period 100000 and fraction 2048 give 25000 x 2048 x 4 / 4096 = 50000.
    const uint32_t x = uint32_t(fraction) * ((periodWord >> 2) & 0xFFFF);
    if (x >= (1u << 26))
        return OVERFLOW16;
    return uint16_t((x * 4) >> 12);
}

// With a high nibble of 0, 720 degrees are 2880 quarter degrees, which become 5760 and then 4095,
// almost the 4096 of a whole period.
uint16_t Trigger::qdegree_to_4usec(uint16_t angle, uint8_t) const
{
    const uint16_t t = uint16_t(uint32_t(angle) * kFactor());
    const uint16_t u = uint16_t((uint32_t(91) * t) >> 7);
    return periodscaler_to_4usec(u, m_engine.rpm_period);
}

void Trigger::triggertooth(uint16_t advance, const FirmwareTriggerConfig& config, Engine& engine)
{
    m_config = config;
    m_engine = engine;

    uint16_t a = uint16_t(2 * m_config.ign_tdcdelay + crankdeg_offset);
    a = a < advance ? 0 : uint16_t(a - advance);

    uint8_t tooth = m_config.trigger_tooth;
    const uint16_t w = m_config.toothw16;
    const uint8_t total = get_total_tooth();
    const bool noMissing = (m_config.primary_trigger & 0x02) != 0;
    // When every position is a missing tooth the searches below end after one round of the wheel
    // and no tooth is reported.
    const unsigned searchBound = total == 0 ? 256u : total;

    // A width of 0 would keep the loop from ending. With a = 200 and w = 24, eight teeth are
    // passed and 8 remains; a remainder equal to w stays with its tooth.
    if (w != 0)
    {
        while (a > w)
        {
            a = uint16_t(a - w);
            tooth = uint8_t(tooth + 1) < total ? uint8_t(tooth + 1) : 0;
        }
    }
    if (!noMissing)
    {
        unsigned steps = 0;
        while (avoid_tooth(tooth, m_config.another_trigger_tooth))
        {
            if (steps++ == searchBound)
            {
                engine.proposed_spark_phase = NO_TOOTH;
                engine.proposed_dwell_phase = NO_TOOTH;
                return;
            }
            // Going back one tooth adds one width, so the spark stays at the same crank angle.
            a = uint16_t(a + w);
            tooth = stepBack(tooth, total);
        }
    }

    const uint16_t g = qdegree_to_4usec(a);
    if ((engine.rpm_period & 0xFFFF) == 0xFFFF || g == OVERFLOW16)
    {
        engine.proposed_spark_phase = NO_TOOTH;
        engine.proposed_dwell_phase = NO_TOOTH;
        return;
    }
    engine.proposed_spark_phase = tooth;
    engine.proposed_trig2spark = g;

    const uint16_t h = qdegree_to_4usec(w);
    const uint16_t l = engine.dwell;
    if (g > l || h == 0)
    {
        engine.proposed_dwell_phase = tooth;
        engine.proposed_trig2dwell = uint16_t(g - l);
        return;
    }

    // The dwell starts d ticks before the spark tooth. With h = 100, g = 50 and l = 280, d is 230:
    // three teeth back and a wait of 70 leave 230 to the tooth and 50 more to the spark.
    const uint16_t d = uint16_t(l - g);
    const unsigned k = d / h;
    const uint16_t r = uint16_t(d % h);
    uint8_t dwellTooth = tooth;
    for (unsigned i = 0; i < k + 1; ++i)
        dwellTooth = stepBack(dwellTooth, total);
    uint16_t m = uint16_t(h - r);

    if (!noMissing)
    {
        unsigned steps = 0;
        while (avoid_tooth(dwellTooth, m_config.another_trigger_tooth))
        {
            if (steps++ == searchBound)
            {
                engine.proposed_dwell_phase = NO_TOOTH;
                return;
            }
            m = uint16_t(m + h);
            dwellTooth = stepBack(dwellTooth, total);
        }
    }
    // When the steps back have led round to the spark tooth itself, a wait of g or more would
    // start the dwell no earlier than the spark, so it starts at the tooth.
    if (dwellTooth == tooth && m >= g)
        m = 0;
    engine.proposed_dwell_phase = dwellTooth;
    engine.proposed_trig2dwell = m;
}
