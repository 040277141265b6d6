// The NMEA reader fed character by character: the sample GGA, RMC, skipped sentences, the number rule,
// checksums (either case, damaged), signs, the older RMC and restarts inside a field.
#include "gps/NMEAParse.h"
#include "tests/support/SimNmeaGps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nmea_parse_tests {

namespace {
// Ends with the carriage return alone: that character completes the sentence, so a test can check
// the last result for COMPLETE and send the line feed separately.
const char* const SampleGga = "$GPGGA,101530.250,1234.5678,N,09845.5432,E,1,05,0.9,25.7,M,12.3,M,,0000*69\r";

// Returns one result per character, so an index found in the text is also the index of its result.
// The parser keeps its state between calls, which lets a test feed several sentences one after the
// other.
std::vector<int> feed(NMEAParse& parser, const std::string& text)
{
    std::vector<int> results;
    for (char c : text)
        results.push_back(parser.feedGPScharacter(c));
    return results;
}

int completions(const std::vector<int>& results)
{
    int n = 0;
    for (int r : results)
        n += r == NMEAParse::COMPLETE;
    return n;
}
} // namespace

TEST(NMEAParse, TheSampleGgaFillsTheRecord)
{
    NMEAParse parser;
    const std::string text = SampleGga;
    const std::vector<int> results = feed(parser, text);
    // The sentence type is reported at the first comma, when the address before it is complete.
    EXPECT_EQ(results[text.find(',')], NMEAParse::GGA);
    EXPECT_EQ(results.back(), NMEAParse::COMPLETE);
    EXPECT_EQ(completions(results), 1);
    const gpsdata& d = parser.gpsdata;
    EXPECT_EQ(d.sentencetype, 31);
    // Numbers are kept as integers with a fixed count of decimals: 101530.250 with two decimals
    // becomes 10153025, and the third decimal is dropped.
    EXPECT_EQ(d.UTC, 10153025);
    EXPECT_EQ(d.latitude, 12345678);
    EXPECT_EQ(d.latitudeindicator, 'N');
    EXPECT_EQ(d.longnitude, 98455432);
    EXPECT_EQ(d.longnitudeindicator, 'E');
    EXPECT_EQ(d.positionindic, 1);
    EXPECT_EQ(d.noofsatellite, 500);
    EXPECT_EQ(d.horizontalprecision, 9);
    EXPECT_EQ(d.antennaheight, 257);
    EXPECT_EQ(d.geodialheight, 123);
    EXPECT_EQ(d.station, 0);
    EXPECT_EQ(d.checksum, 0x69);
    EXPECT_EQ(parser.calculatedchecksum, 0x69);
    EXPECT_EQ(d.errorbyte, 0);
    // The line feed after the sentence lies outside it.
    EXPECT_EQ(parser.feedGPScharacter('\n'), NMEAParse::OUTSIDE);
    // A new parser is outside any sentence until a dollar sign arrives.
    EXPECT_EQ(NMEAParse().feedGPScharacter('x'), NMEAParse::OUTSIDE);
}

TEST(NMEAParse, RmcKeepsTheAltitudeOfTheLastGga)
{
    NMEAParse parser;
    feed(parser, SampleGga);
    const std::vector<int> results = feed(parser, SimNmeaGps::frame(SimNmeaGps::body(SimNmeaGps::RMC)));
    EXPECT_EQ(completions(results), 1);
    const gpsdata& d = parser.gpsdata;
    EXPECT_EQ(d.sentencetype, 30);
    EXPECT_EQ(d.status, 'A');
    EXPECT_EQ(d.speed, 100);
    EXPECT_EQ(d.course, 459);
    EXPECT_EQ(d.dateofposition, 1503150);
    EXPECT_EQ(d.m_magneticvariation, 15);
    EXPECT_EQ(d.magneticvariationdirection, 'E');
    EXPECT_EQ(d.modeindicator, 'A');
    // Both sentence types fill one record and RMC brings no altitude, so the 257 (25.7 m) of the
    // GGA fed first must still be there.
    EXPECT_EQ(d.antennaheight, 257);
}

TEST(NMEAParse, OtherSentencesAreSkippedAndLeaveTheRecord)
{
    // GNRMC differs from the accepted RMC only in its first two letters, and GPGGAX only begins
    // like GGA, so the whole address has to match.
    for (const char* body :
         {"GPGSV,3,1,11,03,03,111,00", "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1",
          "GNRMC,101530.250,A,1234.5678,N,09845.5432,E,10.0,45.9,150315,1.5,E,A",
          "GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V", "GPGGAX,1,2,3"})
    {
        SCOPED_TRACE(body);
        NMEAParse parser;
        feed(parser, SampleGga);
        const gpsdata before = parser.gpsdata;
        const std::string text = SimNmeaGps::frame(body);
        const std::vector<int> results = feed(parser, text);
        EXPECT_EQ(completions(results), 0);
        const size_t comma = text.find(','), star = text.find('*');
        // Skipping begins at the first comma and lasts through the asterisk. The checksum digits
        // are still taken, and the character after both of them is already outside the sentence.
        EXPECT_EQ(results[comma], NMEAParse::SKIPPED);
        EXPECT_EQ(results[star], NMEAParse::SKIPPED);
        EXPECT_EQ(results[star + 1], NMEAParse::TAKEN);
        EXPECT_EQ(results[star + 3], NMEAParse::OUTSIDE);
        EXPECT_EQ(parser.gpsdata.latitude, before.latitude);
        EXPECT_EQ(parser.gpsdata.sentencetype, 31);
    }
}

TEST(NMEAParse, NumberRuleScalesEveryFieldToItsDecimals)
{
    // Surplus decimals are cut and missing ones filled with zeros: 0.13 with one decimal gives 1,
    // 1234.56 with four gives 12345600. A number sent without a point is ten times larger again,
    // so 1234 gives 123400000 and 07 satellites give 700. A second point is ignored: 1.2.3 reads
    // as 1.23 and gives 12300. An empty field gives 0.
    struct Case
    {
        const char* altitude;   // GGA field 10, one decimal
        const char* latitude;   // four decimals
        const char* satellites; // one decimal, sent without a point
        int altitudeValue, latitudeValue, satellitesValue;
    } cases[] = {
        {"25.7", "1234.56781", "07", 257, 12345678, 700},
        {"0.13", "1234", "12", 1, 123400000, 1200},
        {"-12.3", "1234.56", "", -123, 12345600, 0},
        {"", "0000.5000", "5", 0, 5000, 500},
        // Endless digits are clamped, never overflowed.
        {"99999999999999999999", "1.2.3", "0", static_cast<int>(NMEAParse::MaxNumber), 12300, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.altitude);
        NMEAParse parser;
        const std::string body = std::string("GPGGA,101530.25,") + c.latitude + ",S,09845.5432,W,2," +
                                 c.satellites + ",0.9," + c.altitude + ",M,-3.5,M,,0012";
        ASSERT_EQ(completions(feed(parser, SimNmeaGps::frame(body))), 1);
        EXPECT_EQ(parser.gpsdata.errorbyte, 0);
        EXPECT_EQ(parser.gpsdata.antennaheight, c.altitudeValue);
        EXPECT_EQ(parser.gpsdata.latitude, c.latitudeValue);
        EXPECT_EQ(parser.gpsdata.noofsatellite, c.satellitesValue);
        EXPECT_EQ(parser.gpsdata.geodialheight, -35);
        EXPECT_EQ(parser.gpsdata.latitudeindicator, 'S');
        EXPECT_EQ(parser.gpsdata.longnitudeindicator, 'W');
        EXPECT_EQ(parser.gpsdata.positionindic, 2);
        // The station has no decimals and comes without a point, so 0012 becomes 12 times ten.
        EXPECT_EQ(parser.gpsdata.station, 120);
    }
}

TEST(NMEAParse, ChecksumsAreComparedInEitherCase)
{
    const std::string good = SimNmeaGps::frame(SimNmeaGps::body(SimNmeaGps::RMC));
    const size_t star = good.find('*');
    std::string lower = good;
    for (size_t i = star + 1; i < star + 3; ++i)
        lower[i] = static_cast<char>(std::tolower(lower[i]));
    std::string off = good;
    // Swapping to 0, or to 1 where the digit is already 0, makes the checksum differ whatever it
    // was.
    off[star + 2] = off[star + 2] == '0' ? '1' : '0';
    std::string garbled = good;
    garbled[star + 1] = 'G';
    std::string damagedField = good;
    // Only the field is altered and the checksum stays as sent, so the mismatch has to come from
    // the sum the parser calculates.
    damagedField[good.find("1234")] = '9';
    struct Case
    {
        const char* name;
        std::string text;
        bool damaged;
    } cases[] = {{"upper", good, false},
                 {"lower", lower, false},
                 {"off by one", off, true},
                 {"not hex", garbled, true},
                 {"damaged field", damagedField, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NMEAParse parser;
        feed(parser, SampleGga);
        // A damaged sentence is reported as COMPLETE too. Callers have to look at errorbyte to
        // learn whether the record was updated.
        ASSERT_EQ(completions(feed(parser, c.text)), 1);
        EXPECT_EQ(parser.gpsdata.errorbyte, c.damaged ? 1 : 0);
        // A damaged sentence changes nothing of the fix.
        EXPECT_EQ(parser.gpsdata.sentencetype, c.damaged ? 31 : 30);
        EXPECT_EQ(parser.gpsdata.latitude, 12345678);
        // The sample GGA carries no speed, so 0 is the untouched start value and shows that
        // nothing of the damaged RMC got through.
        EXPECT_EQ(parser.gpsdata.speed, c.damaged ? 0 : 100);
        // The next good sentence clears the flag.
        feed(parser, SampleGga);
        EXPECT_EQ(parser.gpsdata.errorbyte, 0);
    }
}

TEST(NMEAParse, TheOlderRmcWithoutModeCompletesAtItsChecksum)
{
    NMEAParse parser;
    const std::vector<int> results = feed(parser, SimNmeaGps::frame(SimNmeaGps::body(SimNmeaGps::OLD_RMC)));
    EXPECT_EQ(completions(results), 1);
    EXPECT_EQ(parser.gpsdata.errorbyte, 0);
    EXPECT_EQ(parser.gpsdata.magneticvariationdirection, 'E');
    // The sentence ends without a mode field, so the value stays at the 0 a new parser starts
    // with.
    EXPECT_EQ(parser.gpsdata.modeindicator, 0);
    EXPECT_EQ(parser.gpsdata.dateofposition, 1503150);
}

TEST(NMEAParse, ADollarInsideAFieldStartsANewSentence)
{
    NMEAParse parser;
    // The sample is added without its own dollar sign because the third one here already opens it.
    // Each dollar sign must drop the digits and the checksum gathered so far, or the time would be
    // wrong and errorbyte set.
    const std::vector<int> results = feed(parser, std::string("$GPGGA,1015$$$") + (SampleGga + 1));
    EXPECT_EQ(completions(results), 1);
    EXPECT_EQ(parser.gpsdata.UTC, 10153025);
    EXPECT_EQ(parser.gpsdata.errorbyte, 0);
}

} // namespace nmea_parse_tests
