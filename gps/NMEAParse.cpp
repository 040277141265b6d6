/*
 * Drives a phase machine one character at a time: name, fields, two checksum digits, then the
 * commit. feedGPScharacter is the entry point; it hands field characters to takeFieldChar and
 * closes each field with endField, which looks up the target member in a table by field position.
 * Values go into the working copy m_work, and the public record takes them over only once the
 * checksum has matched.
 */
#include "gps/NMEAParse.h"

#include <cstddef>
#include <cstring>

namespace {
enum class Kind
{
    ReadOver,
    Int,
    U16,
    Char
};

// Tells where one comma-separated field is stored and how its text is converted. The offset must
// name a member whose type fits the kind, because endField writes through a cast pointer.
struct Field
{
    Kind kind;
    size_t offset;      // into gpsdata
    int decimals;       // number fields
    const char* accept; // character fields: the characters stored, null for any
    bool hasSign;       // number fields that may be negative
};

constexpr Field num(size_t offset, int decimals, bool hasSign = false)
{
    return {Kind::Int, offset, decimals, nullptr, hasSign};
}
constexpr Field u16(size_t offset, int decimals)
{
    return {Kind::U16, offset, decimals, nullptr, false};
}
constexpr Field chr(size_t offset, const char* accept)
{
    return {Kind::Char, offset, 0, accept, false};
}
// Keeps the place of a field that is not stored, so that the entries after it still line up with
// their positions.
constexpr Field Over = {Kind::ReadOver, 0, 0, nullptr, false};

// Field positions from 2 on (1 is the name).
const Field RmcFields[] = {num(offsetof(gpsdata, UTC), 2),
                           chr(offsetof(gpsdata, status), nullptr),
                           num(offsetof(gpsdata, latitude), 4),
                           chr(offsetof(gpsdata, latitudeindicator), "NS"),
                           num(offsetof(gpsdata, longnitude), 4),
                           chr(offsetof(gpsdata, longnitudeindicator), "EW"),
                           u16(offsetof(gpsdata, speed), 1),
                           num(offsetof(gpsdata, course), 1),
                           num(offsetof(gpsdata, dateofposition), 0),
                           num(offsetof(gpsdata, m_magneticvariation), 1),
                           chr(offsetof(gpsdata, magneticvariationdirection), "EW"),
                           chr(offsetof(gpsdata, modeindicator), "ADEN")};
// The order must follow the sentence exactly. The Over entries stand for the two unit letters and
// the age of the differential data.
const Field GgaFields[] = {num(offsetof(gpsdata, UTC), 2),
                           num(offsetof(gpsdata, latitude), 4),
                           chr(offsetof(gpsdata, latitudeindicator), "NS"),
                           num(offsetof(gpsdata, longnitude), 4),
                           chr(offsetof(gpsdata, longnitudeindicator), "EW"),
                           chr(offsetof(gpsdata, positionindic), "012"),
                           num(offsetof(gpsdata, noofsatellite), 1),
                           u16(offsetof(gpsdata, horizontalprecision), 1),
                           num(offsetof(gpsdata, antennaheight), 1, true),
                           Over,
                           num(offsetof(gpsdata, geodialheight), 1, true),
                           Over,
                           Over,
                           num(offsetof(gpsdata, station), 0)};

// Position 2 is entry 0 of the table. Positions beyond the last entry give null, so surplus fields
// of a longer sentence are passed over.
const Field* fieldAt(bool rmc, int position)
{
    const int index = position - 2;
    const int count = rmc ? static_cast<int>(sizeof RmcFields / sizeof RmcFields[0])
                          : static_cast<int>(sizeof GgaFields / sizeof GgaFields[0]);
    if (index < 0 || index >= count)
        return nullptr;
    return rmc ? &RmcFields[index] : &GgaFields[index];
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The seven-state matcher of the names GPRMC and GPGGA; 30 or 31 after their last letter.
int matchName(int& state, char c)
{
    static const struct
    {
        int from;
        char c;
        int to;
    } steps[] = {{0, 'G', 1}, {1, 'P', 2}, {2, 'R', 3}, {2, 'G', 5}, {3, 'M', 4}, {5, 'G', 6}};
    // The last letters are tested apart from the table because they yield a result instead of a
    // new state. A name such as GNRMC stays in state 1 after its G and ends with 0.
    if (state == 4 && c == 'C')
        return 30;
    if (state == 6 && c == 'A')
        return 31;
    for (const auto& step : steps)
        if (step.from == state && step.c == c)
        {
            state = step.to;
            return 0;
        }
    return 0;
}
} // namespace

// Both records are cleared. If m_work kept its old values, a sentence being read at this moment
// would bring them back when it is committed.
void NMEAParse::initiation()
{
    gpsdata = ::gpsdata();
    m_work = gpsdata;
}

void NMEAParse::takeFieldChar(char c)
{
    const Field* field = m_table == Table::Other ? nullptr : fieldAt(m_table == Table::Rmc, m_position);
    if (!field || field->kind == Kind::ReadOver)
        return;
    if (field->kind == Kind::Char)
    {
        // A character outside the accepted set is dropped. If several are accepted in one field,
        // the last one counts.
        if (!field->accept || std::strchr(field->accept, c))
        {
            m_char = c;
            m_hasChar = true;
        }
        return;
    }
    m_fieldEmpty = false;
    if (c == '-' && field->hasSign)
        m_negative = true;
    else if (c == '.')
        m_hasPoint = true;
    else if (c >= '0' && c <= '9')
    {
        if (m_hasPoint)
        {
            // Digits beyond the wanted decimals are dropped but still counted, which tells
            // endField that no scaling is left to do.
            if (m_afterPoint++ >= field->decimals)
                return;
        }
        m_number = m_number * 10 + (c - '0');
        // Clamping after each digit keeps the next multiplication far inside 64 bits and the final
        // value inside an int.
        if (m_number > MaxNumber)
            m_number = MaxNumber;
    }
}

void NMEAParse::endField()
{
    const Field* field = m_table == Table::Other ? nullptr : fieldAt(m_table == Table::Rmc, m_position);
    if (field && field->kind != Kind::ReadOver)
    {
        char* base = reinterpret_cast<char*>(&m_work) + field->offset;
        if (field->kind == Kind::Char)
        {
            // An empty character field leaves the earlier value in m_work, whereas an empty number
            // field is stored as 0.
            if (m_hasChar)
            {
                // positionindic is read as a character but held as an int, so its digit is
                // converted to a number: '1' becomes 1.
                if (field->offset == offsetof(::gpsdata, positionindic))
                    *reinterpret_cast<int*>(base) = m_char - '0';
                else
                    *base = m_char;
            }
        }
        else
        {
            int64_t value = m_number;
            // The start index sets how many zeros are missing. "4807.038" with 4 decimals has 3
            // digits after the point and is multiplied once: 48070380. Without a point the count
            // starts at -1, giving one power more than the decimals: "08" satellites with 1
            // decimal become 800.
            const int d = m_hasPoint ? m_afterPoint : -1;
            for (int i = d; i < field->decimals && value < MaxNumber; ++i)
                value *= 10;
            if (value > MaxNumber)
                value = MaxNumber;
            if (m_negative)
                value = -value;
            if (m_fieldEmpty)
                value = 0;
            if (field->kind == Kind::U16)
                *reinterpret_cast<uint16_t*>(base) = static_cast<uint16_t>(value);
            else
                *reinterpret_cast<int*>(base) = static_cast<int>(value);
        }
    }
    // The accumulators must be emptied before the next field, even after one that was not stored,
    // or its digits would be appended to the old ones.
    clearField();
    ++m_position;
}

void NMEAParse::clearField()
{
    m_number = 0;
    m_negative = false;
    m_hasPoint = false;
    m_afterPoint = 0;
    m_fieldEmpty = true;
    m_hasChar = false;
}

int NMEAParse::feedGPScharacter(char c)
{
    // Tested before the phase, so a '$' starts afresh anywhere and a sentence that was cut off is
    // dropped without touching the record.
    if (c == '$')
    {
        // Starting from the current record lets fields this sentence does not carry keep their
        // values when m_work replaces the record.
        m_work = gpsdata;
        m_work.errorbyte = 0;
        m_phase = Phase::Name;
        m_position = 1;
        m_nameState = 0;
        m_nameResult = 0;
        calculatedchecksum = 0;
        clearField();
        return TAKEN;
    }
    switch (m_phase)
    {
    case Phase::Outside:
        return OUTSIDE;
    case Phase::Name:
        if (c == '*')
        {
            // A sentence without fields: nothing of it is read.
            m_phase = Phase::Outside;
            return SKIPPED;
        }
        // The checksum is the XOR of the characters between '$' and '*'. The commas belong to it,
        // so they are added before being acted on.
        calculatedchecksum ^= static_cast<uint8_t>(c);
        if (c != ',')
        {
            // Each letter overwrites the result, so a name counts only if its last letter stands
            // directly before the comma.
            m_nameResult = matchName(m_nameState, c);
            return TAKEN;
        }
        m_position = 2;
        if (m_nameResult == RMC || m_nameResult == GGA)
        {
            m_table = m_nameResult == RMC ? Table::Rmc : Table::Gga;
            m_work.sentencetype = m_nameResult;
            m_phase = Phase::Fields;
            return m_nameResult;
        }
        m_table = Table::Other;
        m_phase = Phase::Skip;
        return SKIPPED;
    case Phase::Skip:
        if (c == '*')
        {
            // The checksum digits of a skipped sentence are still consumed, but no comparison
            // follows: Checksum2 returns to Outside for it.
            m_phase = Phase::Checksum1;
            return SKIPPED;
        }
        calculatedchecksum ^= static_cast<uint8_t>(c);
        return SKIPPED;
    case Phase::Fields:
        if (c == '*')
        {
            // The sentence ends at its checksum, whatever its field count (the older RMC has no mode).
            endField();
            m_phase = Phase::Checksum1;
            return TAKEN;
        }
        calculatedchecksum ^= static_cast<uint8_t>(c);
        if (c == ',')
            endField();
        else
            takeFieldChar(c);
        return TAKEN;
    case Phase::Checksum1: {
        const int v = hexValue(c);
        // The first digit sets the flag anew and the second can only add to it, so one unreadable
        // digit is enough to reject the sentence. "4A" gives 0x40 + 10 = 0x4A.
        m_checksumBad = v < 0;
        m_received = static_cast<uint8_t>(v < 0 ? 0xF0 : v << 4);
        m_phase = Phase::Checksum2;
        return TAKEN;
    }
    case Phase::Checksum2: {
        const int v = hexValue(c);
        m_checksumBad = m_checksumBad || v < 0;
        m_received = static_cast<uint8_t>(m_received + (v < 0 ? 0xFF : v));
        m_phase = m_table == Table::Other ? Phase::Outside : Phase::End;
        return TAKEN;
    }
    // The commit happens on the character after the checksum, normally the carriage return that
    // ends the line. That character itself is not examined.
    case Phase::End:
        m_phase = Phase::Outside;
        m_position = 0;
        m_work.checksum = m_received;
        if (m_checksumBad || m_received != calculatedchecksum)
        {
            gpsdata.checksum = m_received;
            gpsdata.errorbyte = 1;
        }
        else
        {
            m_work.errorbyte = 0;
            gpsdata = m_work;
        }
        return COMPLETE;
    }
    return OUTSIDE;
}
