/*
 * Decodes GPS packets into position, altitude, speed and time, and strings the usable ones into a
 * track. processVEZA() runs a packet through decode(), widens the bounds, then adds the step from
 * the previous accepted fix to the running distance. That step depends on the last position kept
 * in the object, so packets must come in log order and be processed once each.
 */
#include "comm/packets/VEZA2GPSConverter.h"

#include "comm/packets/VEZAPacket.h"
#include "common/Math.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr int GPS_SUBTYPE = 32;
constexpr int REALTIME_TYPE = 7;

/// ddmm.mmmm x 10^4 (signed) to decimal degrees.
double degrees(int32_t raw)
{
    // Dividing by 10^6 leaves degrees before the point and minutes / 100 after it: 48300000 gives
    // 48.30, and 0.30 / 60 * 100 turns that into 48.5. The sign is taken off first because floor()
    // would round a negative value away from zero.
    const double m = std::fabs(static_cast<double>(raw)) / 1000000.0;
    const double whole = std::floor(m);
    const double value = whole + (m - whole) / 60.0 * 100.0;
    return raw < 0 ? -value : value;
}
} // namespace

bool VEZA2GPSConverter::decode(const VEZAPacket& packet, GPSData& fix)
{
    if (packet.getType() != REALTIME_TYPE || packet.size() < MIN_PAYLOAD ||
        packet.getSubType() != GPS_SUBTYPE)
        return false;
    const unsigned char* p = packet.data();
    fix = GPSData();
    fix.latitude = degrees(static_cast<int32_t>(Math::getNumber(p + 3, 4)));
    fix.longitude = degrees(static_cast<int32_t>(Math::getNumber(p + 7, 4)));
    const unsigned altitude = Math::getNumber(p + 11, 3);
    fix.isVoid = (altitude & VOID_FLAG) != 0;
    // Stored in tenths of a metre with 10000 added, so heights down to -1000 m stay unsigned:
    // 15000 is 500 m.
    fix.altitude = (static_cast<double>(altitude & (VOID_FLAG - 1)) - 10000.0) / 10.0;
    fix.speed = Math::getNumber(p + 14, 2) / 10.0 * 1.852;
    if (packet.size() >= FULL_PAYLOAD)
    {
        const unsigned date = Math::getNumber(p + 17, 2);
        const unsigned time = Math::getNumber(p + 19, 2);
        // Day takes the top 5 bits, month the next 4 and year the low 7: 31512 is day 15, month 6,
        // year 24.
        fix.day = static_cast<int>(date >> 11);
        fix.month = static_cast<int>((date >> 7) & 15);
        fix.year = static_cast<int>(date & 127);
        // The number reads as the digits hhmms, with s in tens of seconds: 12345 gives 12, 34 and
        // 50.
        fix.hour = static_cast<int>(std::floor(time / 1000.0));
        fix.minute = static_cast<int>(std::floor(time / 10.0 - fix.hour * 100));
        fix.second = static_cast<int>(std::floor(time - fix.hour * 1000.0 - fix.minute * 10.0)) * 10;
    }
    return true;
}

void VEZA2GPSConverter::processVEZA(VEZAPacket* packet)
{
    GPSData fix;
    if (!packet || !decode(*packet, fix) || fix.isVoid || (fix.latitude == 0 && fix.longitude == 0))
        return;
    if (fix.latitude < m_minLat)
        m_minLat = fix.latitude;
    if (fix.latitude > m_maxLat)
        m_maxLat = fix.latitude;
    if (fix.longitude < m_minLon)
        m_minLon = fix.longitude;
    if (fix.longitude > m_maxLon)
        m_maxLon = fix.longitude;
    m_totalDistance += getGPSDistanceHaversine(fix.latitude, fix.longitude);
    fix.distance = m_totalDistance;
    m_fixes.push_back(fix);
}

void VEZA2GPSConverter::getBounds(double& minLat, double& maxLat, double& minLon, double& maxLon) const
{
    minLat = m_minLat;
    maxLat = m_maxLat;
    minLon = m_minLon;
    maxLon = m_maxLon;
}

double VEZA2GPSConverter::getGPSDistanceHaversine(double lat, double lon)
{
    if (m_havePrevious && lat == m_lastLat && lon == m_lastLon)
        return 0;
    if (!m_havePrevious)
    {
        m_havePrevious = true;
        m_lastLat = lat;
        m_lastLon = lon;
        return 0;
    }
    const double distance = getDistance(m_lastLat, m_lastLon, lat, lon);
    m_lastLat = lat;
    m_lastLon = lon;
    return distance;
}

double VEZA2GPSConverter::getDistance(double lat1, double lon1, double lat2, double lon2)
{
    if (lat1 == lat2 && lon1 == lon2)
        return 0;
    const double k = 0.017453292519943295;
    const double phi1 = lat1 * k;
    const double phi2 = lat2 * k;
    const double dPhi = phi2 - phi1;
    const double dLambda = lon2 * k - lon1 * k;
    const double a = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
                     std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    const double c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
    // One degree along a meridian comes to about 111291 m.
    return c * 6376.5 * 1000;
}
