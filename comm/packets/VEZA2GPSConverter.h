// VEZA2GPSConverter: the GPS packets of a log (type 7, subtype 32) turned into a track of fixes in degrees,
// metres, km/h and calendar time, with the bounding box of the positions and the distance travelled up to
// each fix. One converter per query, fed in log order.
#pragma once
#include "comm/packets/VEZAPacketHelper.h"

#include <vector>

class VEZAPacket;

struct GPSData
{
    double latitude = 0;  ///< degrees, south negative
    double longitude = 0; ///< degrees, west negative
    double altitude = 0;  ///< metres above mean sea level
    double speed = 0;     ///< km/h
    double distance = 0;  ///< metres from the start of the track
    int year = 0;         ///< two digits
    int month = 0;
    int day = 0;
    int hour = 0; ///< UTC
    int minute = 0;
    int second = 0;      ///< a multiple of 10
    bool isVoid = false; ///< the receiver marked the fix void (RMC status other than 'A')
};

using GPSDataA = std::vector<GPSData>;

class VEZA2GPSConverter : public VEZAPacketProcesser
{
public:
    /// The shortest GPS payload that carries a position; date and time need the whole packet.
    static constexpr int MIN_PAYLOAD = 17;
    static constexpr int FULL_PAYLOAD = 21;

    /// Bit 23 of the altitude field: the void flag of fixes packed from an RMC sentence.
    static constexpr unsigned VOID_FLAG = 0x800000;

    /// Adds the fix of one GPS packet; any other packet, a payload too short for a position, a void fix and
    /// a fix at exactly 0, 0 (a receiver without a fix sends zeros) are left out of the track.
    void processVEZA(VEZAPacket* packet) override;
    GPSDataA getData() const { return m_fixes; }
    void getBounds(double& minLat, double& maxLat, double& minLon, double& maxLon) const;
    /// Metres from the previous fix to this position, which becomes the previous fix. 0 for a repeated
    /// position and for the first fix.
    double getGPSDistanceHaversine(double lat, double lon);
    /// Haversine metres between two positions in degrees on a sphere of 6376.5 km; 0 only when they are
    /// equal (the equator and the zero meridian are places like any other).
    static double getDistance(double lat1, double lon1, double lat2, double lon2);
    /// Decodes the fix of a GPS packet's payload (the altitude from the low 23 bits, the void flag apart);
    /// false when it is not one.
    static bool decode(const VEZAPacket& packet, GPSData& fix);

private:
    double m_minLon = 180;
    double m_minLat = 90;
    double m_maxLon = -180;
    double m_maxLat = -90;
    GPSDataA m_fixes;
    double m_lastLat = 0;
    double m_lastLon = 0;
    bool m_havePrevious = false;
    double m_totalDistance = 0;
};
