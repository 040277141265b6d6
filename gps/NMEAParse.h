// NMEAParse: the character stream of an NMEA 0183 receiver turned, one character at a time, into one fix
// record. Only $GPRMC and $GPGGA are read; every other sentence is skipped. No sentence is buffered:
// numbers are accumulated straight into scaled integers.
#pragma once

#include <cstdint>

/// The latest value of every field the two sentences carry; a field a sentence does not carry keeps the
/// value of the last sentence that did. ×10^n means the decimal value times 10^n.
struct gpsdata
{
    int sentencetype = -1; ///< -1 before any sentence; 30 RMC, 31 GGA
    int UTC = 0;           ///< hhmmss.ss ×100
    char status = 0;       ///< 'A' valid, 'V' void
    int latitude = 0;      ///< ddmm.mmmm ×10^4, never negative
    char latitudeindicator = 0;
    int longnitude = 0; ///< dddmm.mmmm ×10^4, never negative
    char longnitudeindicator = 0;
    uint16_t speed = 0;     ///< knots ×10
    int course = 0;         ///< degrees ×10
    int dateofposition = 0; ///< ddmmyy ×10 (sent without a point)
    int m_magneticvariation = 0;
    char magneticvariationdirection = 0;
    char modeindicator = 0;
    int positionindic = 0;
    int noofsatellite = 0; ///< count ×100 (sent without a point)
    uint16_t horizontalprecision = 0;
    int antennaheight = 0; ///< metres ×10, signed
    int geodialheight = 0; ///< metres ×10, signed
    int dgps = 0;
    int station = 0;
    uint8_t checksum = 0; ///< as received
    int errorbyte = 0;    ///< 1 when the received checksum did not match or could not be read
};

class NMEAParse
{
public:
    /// What one character did.
    enum Result
    {
        TAKEN = -2,   ///< inside a sentence, or the '$' that starts one
        OUTSIDE = -1, ///< outside any sentence: ignored
        SKIPPED = 23, ///< a character of a skipped sentence, up to its '*'
        RMC = 30,     ///< the ',' after the name GPRMC
        GGA = 31,     ///< the ',' after the name GPGGA
        COMPLETE = 14 ///< the first character after the checksum of an RMC or GGA sentence
    };

    /// Values are clamped to this magnitude so that endless digit runs cannot overflow.
    static constexpr int64_t MaxNumber = 999999999;

    NMEAParse() { initiation(); }

    /// Feeds one character. After COMPLETE the record holds the sentence's values when its checksum
    /// matched; a damaged sentence sets `errorbyte` and leaves the rest of the record as it was.
    int feedGPScharacter(char c);
    /// Clears the record (all fields 0, `sentencetype` -1).
    void initiation();

    struct gpsdata gpsdata;
    uint8_t calculatedchecksum = 0;

private:
    enum class Table
    {
        Rmc,
        Gga,
        Other
    };
    enum class Phase
    {
        Outside,
        Name,
        Fields,
        Skip,
        Checksum1,
        Checksum2,
        End
    };

    void endField();
    void clearField();
    void takeFieldChar(char c);

    struct gpsdata m_work; // the sentence being read; becomes the record when its checksum matches
    Table m_table = Table::Rmc;
    Phase m_phase = Phase::Outside;
    int m_position = 0;
    int m_nameState = 0;
    int m_nameResult = 0;
    int64_t m_number = 0;
    bool m_negative = false;
    bool m_hasPoint = false;
    int m_afterPoint = 0;
    bool m_fieldEmpty = true;
    char m_char = 0;
    bool m_hasChar = false;
    bool m_checksumBad = false;
    uint8_t m_received = 0;
};
