/*
 * Computes a stereo test signal, a primary trigger on the left and a cam trigger on the right,
 * from a 16-bit position that runs through two turns at 91 steps per degree. selectPattern()
 * splits a code into a letter and counts, on which both sample functions branch. Live sound comes
 * from generateBlock(), which shares m_blockLock with the methods that change the pattern or
 * restart the phase. The offline sweep reads its curves from lists and passes frames to a sink
 * without that lock. Both paths use the one cam filter, so each cam sample depends on the one
 * before.
 */
#include "audio/SignalGen.h"

#include "common/Logger.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {
constexpr int FULL = 32767;
constexpr double PI = 3.14159265358979323846;

/// Truncates toward zero and keeps the sample within full scale (amplitudes above 1 clip).
int16_t toSample(double value)
{
    const double t = std::trunc(value);
    return static_cast<int16_t>(std::max(-32767.0, std::min(32767.0, t)));
}

/// Every tooth of a square wheel starts low and ends high.
int squareTooth(uint32_t r, uint32_t d)
{
    // r runs from 0 to d - 1 and d must not be 0. With d = 910, r = 455 gives 32767 and is low, r
    // = 456 gives 32839 and is high.
    return (r * 65535u) / d < 32768u ? -FULL : FULL;
}

/// The first non-zero pulse of a chain, 0 when none.
int firstPulse(uint16_t position, std::initializer_list<uint16_t> starts, uint16_t height = 32767)
{
    // Where pulses overlap, an earlier start in the list hides a later one; the two are not added.
    for (uint16_t start : starts)
        if (const int v = SignalGen::trigger_oneshot(position, start, height))
            return v;
    return 0;
}

/// The leading decimal digits of code[from, from + count), 0 when there are none; low 8 bits.
uint8_t leadingNumber(const wxString& code, size_t from, size_t count)
{
    unsigned value = 0;
    for (size_t i = from; i < from + count && i < code.length(); ++i)
    {
        const wxUniChar c = code[i];
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return static_cast<uint8_t>(value);
}

// "m582" gives 58 and 2. After a z the first digit is skipped, so "z012" gives 12 and, from its
// last digit again, 2. Missing digits count as 0.
wheel_param_t decodeWheel(const wxString& code)
{
    wheel_param_t wheel;
    const bool maserati = !code.empty() && (code[0] == 'z' || code[0] == 'Z');
    wheel.toothcnt = maserati ? leadingNumber(code, 2, 2) : leadingNumber(code, 1, 2);
    wheel.variant = leadingNumber(code, 3, 1);
    return wheel;
}
} // namespace

const char* const SignalGen::OFFERED_CODES[21] = {"c001", "c004", "c008", "c010", "c024", "c270", "m031",
                                                  "m111", "m171", "m351", "m582", "m631", "f000", "e324",
                                                  "s060", "s362", "l008", "g582", "i000", "z012", "z020"};

wxString SignalGen::codeProblem(const wxString& code, bool allowSine)
{
    if (allowSine && code.StartsWith("sine"))
        return wxString();
    const bool shaped = code.length() == 4 && wxIsalpha(code[0]) && code[0] < 128 && wxIsdigit(code[1]) &&
                        wxIsdigit(code[2]) && wxIsdigit(code[3]);
    if (!shaped)
        return "The trigger type \"" + code + "\" is not a letter followed by three digits.";
    const char letter = static_cast<char>(wxTolower(code[0]));
    const wheel_param_t wheel = decodeWheel(code);
    // The patterns of these letters divide by the counts without a check, so a code has to pass
    // here before it is selected: "m000" would divide by 0, while "c000" is accepted because
    // coilPulses() handles a zero count.
    bool noPeriod = false;
    switch (letter)
    {
    case 'g':
    case 'm':
    case 'v':
    case 'e':
        noPeriod = wheel.toothcnt + wheel.variant == 0;
        break;
    case 'h':
        noPeriod = wheel.toothcnt == 0 || wheel.variant == 0;
        break;
    case 'n':
        noPeriod = wheel.variant == 0;
        break;
    default:
        break;
    }
    if (noPeriod)
        return "The trigger type \"" + code + "\" has no tooth period (its counts are 0).";
    return wxString();
}

// ---------------------------------------------------------------- patterns

void SignalGen::setTriggerType(const wxString& code)
{
    std::lock_guard<std::mutex> lock(m_blockLock);
    selectPattern(code);
}

void SignalGen::restart(const wxString& code, uint16_t rpm, double amplitude, int sampleRate)
{
    // One lock for both steps: no block is made with the new pattern at the old speed and phase.
    std::lock_guard<std::mutex> lock(m_blockLock);
    selectPattern(code);
    startBlocks(rpm, amplitude, sampleRate);
}

// The caller holds m_blockLock. The live channels test m_sine before the letter, since "sine"
// would otherwise be taken for an s wheel.
void SignalGen::selectPattern(const wxString& code)
{
    m_triggerType = code;
    m_letter = code.empty() ? 0 : static_cast<uint8_t>(static_cast<unsigned>(code[0].GetValue()) & 0xFF);
    m_wheel = decodeWheel(code);
    m_sine = code.StartsWith("sine");
    Logger::logf(LOG_MESSAGE, "AAAAAAAAAAAAAAAAAAAAAAAAA SignalGen::setTriggerType() toothcnt: %d",
                 static_cast<int>(m_wheel.toothcnt));
}

// One pulse is 12 degrees long, in three parts of 364 positions: up from 0 to height, down through
// 0 to -height, and back to 0. The distance is taken modulo 65536, so a pulse may run over the
// end: with start 65000, position 100 is at distance 636, in the middle part.
int16_t SignalGen::trigger_oneshot(uint16_t position, uint16_t start, uint16_t height)
{
    const uint16_t d = static_cast<uint16_t>(position - start);
    const double h = height;
    const double h2 = height / 2;
    double v;
    if (d > 1092)
        return 0;
    if (d < 364)
        v = (1 - std::cos(d * 3.14 / 364)) * h2;
    else if (d < 728)
        v = std::cos((d - 364) * 3.14 / 364) * h;
    else
        v = (-1 - std::cos((d - 728) * 3.14 / 364)) * h2;
    return toSample(v);
}

// All three digits form t. From 1 to 24 it gives single pulses: t = 8 puts one every 8190
// positions, 90 degrees. Other values give a square wave from the top bit of t * position; t = 0
// stays low.
int SignalGen::coilPulses(uint16_t position) const
{
    const unsigned t = 10u * m_wheel.toothcnt + m_wheel.variant;
    if (t >= 1 && t <= 24)
        return trigger_oneshot(static_cast<uint16_t>(position % (65520u / t)), 0);
    const uint16_t q = static_cast<uint16_t>(t * position);
    return (q & 0x8000) ? FULL : -FULL;
}

// A turn of 32768 positions is cut into k slots; the slots from number teeth on stay low. "m582"
// has 60 slots of 546 positions, with 58 and 59 empty. The counts 6 and 6 select another wheel: 10
// teeth and 2 gaps, three times a turn.
int SignalGen::missingTooth(uint16_t position, double normalToothAmplitude) const
{
    const bool special = m_wheel.toothcnt == 6 && m_wheel.variant == 6;
    const unsigned teeth = special ? 10 : m_wheel.toothcnt;
    const unsigned k = special ? 12 : m_wheel.toothcnt + m_wheel.variant;
    const unsigned d = special ? 910 : 32768 / k;
    const unsigned p = special ? position % 10922 : position % 32768;
    const unsigned f = p / d;
    if (f >= teeth)
        return -FULL;
    // The teeth wobble twice per k slots: with d = 546 and a fluctuation of 10, j is 54, so tooth
    // 0 is read 54 positions ahead and tooth 15 of 60 is read 54 behind.
    const double angle = special ? f * PI / 3 : f * 4 * PI / k;
    const int j = static_cast<int>(d * m_fluctuation.load() / 100);
    const long s = static_cast<long>(std::trunc(std::cos(angle) * j + p));
    const unsigned r = static_cast<uint16_t>(s) % d;
    const int v = squareTooth(r, d);
    // The first tooth after the gap keeps its full height; the others are scaled.
    return f == 0 ? v : static_cast<int>(std::trunc(v * normalToothAmplitude));
}

int SignalGen::lotusElise(uint16_t position, double normalToothAmplitude) const
{
    const unsigned d = 32768 / (m_wheel.toothcnt + m_wheel.variant);
    const unsigned p = position % 32768;
    const unsigned f = p / d;
    if (f == 0 || f == 14 || f == 17 || f == 32)
        return -FULL;
    return static_cast<int>(std::trunc(squareTooth(p % d, d) * normalToothAmplitude));
}

// Pulses at 0, 60 and 150 degrees, repeated every 180 degrees (16380 positions).
int SignalGen::fiatStilo(uint16_t position)
{
    return firstPulse(static_cast<uint16_t>(position % 16380), {0, 5460, 13650});
}

// A turn has 36 slots of 910 positions. Three gaps of two slots stay high, from slots 13, 31 and
// 34, or 19 instead of 13 for variant 6. They begin and end where the cosine peaks, so the level
// does not jump.
int SignalGen::subaru36222Crank(uint16_t position) const
{
    const unsigned b = static_cast<uint16_t>(position - 364) % 32768;
    for (unsigned w : {m_wheel.variant == 6 ? 17290u : 11830u, 28210u, 30940u})
        if (b >= w && b <= w + 1819)
            return FULL;
    return static_cast<int>(std::trunc(std::cos(2 * 3.14159265 * (b % 910) / 910) * 32767));
}

int SignalGen::maseratiCrank(uint16_t position) const
{
    // Degrees between pulse pairs: 1440 / 12 gives 120, 1440 / 20 gives 72. The second pulse of a
    // pair follows a quarter of that later, 30 degrees for 120.
    const unsigned period = m_wheel.toothcnt == 0 ? 120 : (1440 / m_wheel.toothcnt) % 256;
    const uint16_t d = static_cast<uint16_t>(period * 91);
    if (d == 0)
        return 0;
    const uint16_t p = static_cast<uint16_t>(static_cast<uint16_t>(position - 7098) % d);
    return firstPulse(p, {0, static_cast<uint16_t>((period / 4) * 91)});
}

// Evenly spaced pulses plus an extra one 10 degrees (910 positions) into each turn. The tooth
// pulse at the start of the turn is longer than that and covers about the first 180 positions of
// the extra one.
int SignalGen::extraPulseCrank(uint16_t position) const
{
    const uint16_t p = position > 32759 ? static_cast<uint16_t>(position - 32760) : position;
    const unsigned d = 32760u / m_wheel.toothcnt;
    if (const int v = trigger_oneshot(static_cast<uint16_t>(d ? p % d : p), 0))
        return v;
    return trigger_oneshot(p, 910);
}

// Repeats every 180 degrees: high from degree 1 to 66, low from 68, with ramps in degrees 0 and
// 67. The ramps advance one entry per call, not per position, so calls have to follow the signal
// sample by sample; the high part resets both counters.
int SignalGen::mitsubishiEvo(uint16_t position)
{
    static const int RISE[] = {-16383, 0, 16383, 32767};
    static const int FALL[] = {16383, 32767, 0, -16383, -32767};
    const unsigned a = (position / 91u) % 180u;
    if (a >= 1 && a <= 66)
    {
        m_riseCounter = 0;
        m_fallingCounter = 0;
        return FULL;
    }
    if (a >= 68)
        return -FULL;
    if (a == 0)
    {
        const int v = RISE[std::min<unsigned>(m_riseCounter, 3)];
        if (m_riseCounter < 255)
            ++m_riseCounter;
        return v;
    }
    const int v = FALL[std::min<unsigned>(m_fallingCounter, 4)];
    if (m_fallingCounter < 255)
        ++m_fallingCounter;
    return v;
}

// Pulses are 720 / variant whole degrees apart: 4 gives 180 degrees, 16380 positions. The variant
// must not be 0.
int SignalGen::nissanCrank(uint16_t position) const
{
    const uint16_t p = position >= 65520 ? static_cast<uint16_t>(position - 65520) : position;
    const unsigned d = (720u / m_wheel.variant) * 91u;
    return trigger_oneshot(static_cast<uint16_t>(p % d), 0);
}

// normalToothAmplitude reaches only the e, g, m and v patterns; amplitude scales the result last,
// after the inversion. A letter without a pattern gives a constant level, not an error.
int16_t SignalGen::primary_trigger_sample(uint16_t position, double amplitude, double normalToothAmplitude)
{
    int v;
    switch (m_letter)
    {
    case 'c':
    case 'l':
        v = coilPulses(position);
        break;
    case 'e':
        v = lotusElise(position, normalToothAmplitude);
        break;
    case 'f':
        v = fiatStilo(position);
        if (m_wheel.toothcnt & 1)
            v = -v;
        break;
    case 'g':
    case 'm':
    case 'v':
        v = missingTooth(position, normalToothAmplitude);
        break;
    case 'h':
        v = extraPulseCrank(position);
        break;
    case 'i':
        v = mitsubishiEvo(position);
        break;
    case 'n':
        v = nissanCrank(position);
        break;
    case 's':
        v = m_wheel.toothcnt == 36 ? subaru36222Crank(position) : fiatStilo(position);
        break;
    case 'z':
        v = maseratiCrank(position);
        break;
    default:
        v = -8531;
        break;
    }
    if (m_invertPrimary)
        v = -v;
    return toSample(v * amplitude);
}

// Two lowered pulses, at s and 660 degrees after it, are tried before the full ones, so the first
// replaces the full pulse at s. A ratio of 50 makes them 16383 high; at 0 they vanish and the full
// pulse at s shows.
int SignalGen::extraPulseCam(uint16_t position, uint16_t s, const wheel_param_t& wheel) const
{
    uint16_t d = static_cast<uint16_t>(position - s);
    if (d >= 65520)
        d = static_cast<uint16_t>(d - 65520);
    const uint16_t lower =
        static_cast<uint16_t>((std::min<unsigned>(m_lowerPulseRatio.load(), 100) * 32767u) / 100);
    if (const int v = firstPulse(d, {0, 60060}, lower))
        return v;
    return trigger_oneshot(static_cast<uint16_t>(d % ((720u / wheel.variant) * 91u)), 0);
}

// The two turns are split into sectors of 720 / variant degrees, each cut into e + 1 slots of
// which the first is silent. For variant 6 and sector 0, e is 14 and a slot has 10920 / 15 = 728
// positions. Bit 0 of toothcnt reverses the sector order; bit 1 multiplies e by 4.
int SignalGen::nissanCam(uint16_t position, const wheel_param_t& wheel) const
{
    static const uint8_t SIX[] = {14, 9, 10, 11, 12, 13};
    const unsigned d = (720u / wheel.variant) * 91u;
    uint8_t k = static_cast<uint8_t>(position / d);
    if (wheel.toothcnt & 1)
        k = static_cast<uint8_t>(wheel.variant - 1 - k);
    uint8_t e = wheel.variant == 6 ? (k < 6 ? SIX[k] : 0) : static_cast<uint8_t>(22 - k);
    if (wheel.toothcnt & 2)
        e = static_cast<uint8_t>(e * 4);
    const unsigned w = d / (e + 1u);
    const unsigned r = position % d;
    if (w == 0 || r < w)
        return 0;
    return trigger_oneshot(static_cast<uint16_t>(r % w), 0);
}

int SignalGen::secondaryPattern(uint16_t position, uint16_t s)
{
    // Wraps at 65536, so an offset may be negative or pass the end. Starts written as plain
    // numbers below do not move with s.
    const auto at = [s](int offset) { return static_cast<uint16_t>(s + offset); };
    switch (m_letter)
    {
    case 'g':
        return firstPulse(position, {23478, 39858, 60606});
    case 'h':
        return extraPulseCam(position, s, m_wheel);
    case 'i': {
        const uint16_t d = static_cast<uint16_t>(position - s);
        const bool low = (d > 11556 && d <= 12457) || (d > 31030 && d <= 31931) ||
                         (d > 37036 && d <= 37937) || (d > 63699 && d <= 64600);
        return low ? -FULL : FULL;
    }
    case 'l':
        return firstPulse(position, {s, at(16380)});
    case 'n':
        return nissanCam(position, m_wheel);
    case 's':
        if (m_wheel.toothcnt == 36)
            switch (m_wheel.variant)
            {
            case 2:
                return firstPulse(position, {at(62790), at(13650)});
            case 3:
                return firstPulse(position, {at(18655), at(51415), at(2275)});
            case 4:
                return firstPulse(position, {at(18655), at(35945), at(2275)});
            case 5:
                return firstPulse(position, {13650, 16835, 43680, 58240, 62790, at(455)});
            case 6:
                return firstPulse(position, {at(10465), at(32305), at(-11391)});
            default:
                break;
            }
        return firstPulse(position, {at(2 * 455), at(2 * 1365), at(2 * 2276), at(2 * 10012), at(2 * 18204),
                                     at(2 * 19114), at(2 * 27396)});
    case 'v':
        return extraPulseCam(position, s, wheel_param_t{0, 6});
    case 'z':
        return m_wheel.toothcnt > 19 ? trigger_oneshot(position, 4641) : firstPulse(position, {3094, 14014});
    default:
        break;
    }
    // Letters without a case above get a single pulse at s; "m066" adds five more.
    const int first = trigger_oneshot(position, s);
    if (first == 0 && m_triggerType.StartsWith("m") && m_wheel.toothcnt == 6 && m_wheel.variant == 6)
        return firstPulse(position, {at(21840), at(32760), at(36400), at(43680), at(47320)});
    return first;
}

// Amplitude is applied before the low pass, so a change of it is smoothed too. From rest, a steady
// 32767 gives 8191, 14335, 18943. Flooring lets a negative tail settle at -1, as (0 - 3) >> 2 is
// -1.
int16_t SignalGen::cam_trigger_sample(uint16_t position, uint16_t secondaryPosition, double amplitude)
{
    const int c = secondaryPattern(position, secondaryPosition);
    const int32_t x = static_cast<int32_t>(std::trunc(amplitude * c));
    // A first-order low pass: a quarter of the way to the new value each sample (floor division by 4).
    const int32_t smoothed = (x + 3 * static_cast<int32_t>(m_camFilter)) >> 2;
    m_camFilter = static_cast<int16_t>(std::max(-32767, std::min(32767, smoothed)));
    return m_camFilter;
}

// ---------------------------------------------------------------- live blocks

void SignalGen::initBlock(uint16_t rpm, double amplitude, int sampleRate)
{
    std::lock_guard<std::mutex> lock(m_blockLock);
    startBlocks(rpm, amplitude, sampleRate);
}

// The caller holds m_blockLock. Current and target values are set alike, so nothing ramps until a
// target changes. m_maxClimb limits the rpm change to 12000 per second, which is 0.25 per frame at
// 48000 Hz.
void SignalGen::startBlocks(uint16_t rpm, double amplitude, int sampleRate)
{
    Logger::logf(LOG_MESSAGE, "SignalGen::initBlock sampleRate= %d", sampleRate);
    m_currentRpm = rpm;
    m_targetRpm = rpm;
    m_currentAmplitude = amplitude;
    m_targetAmplitude = amplitude;
    m_sampleRate = sampleRate > 0 ? sampleRate : 44100;
    m_phase = 0;
    m_maxClimb = 12000.0 / m_sampleRate.load();
}

int16_t SignalGen::generateLeftChannel()
{
    if (m_sine)
        return toSample(std::sin(m_phase) * 32760 * m_currentAmplitude);
    // The phase covers two turns, 0 to 4 pi, and maps to 0 to 65535; pi, half a turn, gives 16383.
    const uint16_t position = static_cast<uint16_t>(static_cast<uint32_t>(m_phase / (4 * PI) * 65535));
    return primary_trigger_sample(position, m_currentAmplitude, m_currentAmplitude);
}

int16_t SignalGen::generateRightChannel()
{
    if (m_sine)
        return toSample(std::sin(m_phase - 0.2617993877991494) * 32760 * m_currentAmplitude);
    const uint16_t position = static_cast<uint16_t>(static_cast<uint32_t>(m_phase / (4 * PI) * 65535));
    // Degrees become positions, and a negative angle wraps: -10 gives -910, which is 64626.
    const uint16_t s = static_cast<uint16_t>(static_cast<int32_t>(m_secTrigAngle.load() * 91));
    return cam_trigger_sample(position, s, m_currentAmplitude);
}

int SignalGen::generateBlock(int16_t* frames, unsigned count)
{
    std::lock_guard<std::mutex> lock(m_blockLock);
    if (count == 0)
        return 0;
    const double climb = m_maxClimb.load();
    const double rate = m_sampleRate.load();
    // Rpm moves evenly toward its target, but by no more than climb per frame. With 0.25 and 1024
    // frames a block gains at most 256 rpm, so 1000 to 2000 takes four blocks. The amplitude has
    // no such limit and arrives within one block.
    const double dr = std::max(-climb, std::min(climb, (m_targetRpm.load() - m_currentRpm) / count));
    const double da = (m_targetAmplitude.load() - m_currentAmplitude) / count;
    for (unsigned i = 0; i < count; ++i)
    {
        m_currentRpm += dr;
        m_currentAmplitude += da;
        m_phase += 2 * PI * (m_currentRpm / 60) / rate;
        if (m_phase > 4 * PI)
            m_phase -= 4 * PI;
        // A muted channel is not computed, so the cam filter keeps its last value; the phase still
        // moves on, which keeps the channels in step.
        frames[2 * i] = m_muteLeft.load() ? 0 : generateLeftChannel();
        frames[2 * i + 1] = m_muteRight.load() ? 0 : generateRightChannel();
    }
    return 0;
}

// ---------------------------------------------------------------- value lists

std::vector<wxString> SignalGen::splitPieces(const wxString& text, const wxString& separators)
{
    std::vector<wxString> pieces;
    wxString piece;
    for (const wxUniChar c : text)
    {
        if (separators.Find(c) != wxNOT_FOUND)
        {
            pieces.push_back(piece);
            piece.clear();
        }
        else
            piece += c;
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// Returns 0 on success, 9 for no piece, 8 for too many and 7 for a piece that is no whole number
// from 0 to 65535, such as the empty one in "1,,2". Values are gathered aside first, so 7 and 8
// leave the list as it was; 9 empties it.
uint8_t SignalGen::parse_tokens(tokens_t& list, const wxString& text, const wxString& separators)
{
    const std::vector<wxString> pieces = splitPieces(text, separators);
    if (pieces.empty())
    {
        list.count = 0;
        LOG_HERE("parse_tokens: could NOT parse tokens\n");
        return 9;
    }
    if (pieces.size() > tokens_t::MAX_VALUES)
    {
        LOG_HERE(wxString::Format("parse_tokens: more than %u values", tokens_t::MAX_VALUES));
        return 8;
    }
    uint16_t values[tokens_t::MAX_VALUES];
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        long value = 0;
        if (!pieces[i].ToLong(&value, 10) || value < 0 || value > 65535)
            return 7;
        values[i] = static_cast<uint16_t>(value);
    }
    std::copy(values, values + pieces.size(), list.values);
    list.count = static_cast<uint16_t>(pieces.size());
    return 0;
}

uint8_t SignalGen::parse_tokens_min2entries(tokens_t& list, const wxString& text, const wxString& separators)
{
    const uint8_t result = parse_tokens(list, text, separators);
    const uint16_t c = list.count;
    if (c == 1)
    {
        LOG_HERE("NO SWEEP (1 parameter)");
        list.count = 2;
        list.values[1] = list.values[0];
    }
    // The last value is repeated in the slot after it, because lookup_and_weight() reads values[k
    // + 1] even when k is the last index.
    list.values[c] = c == 0 ? 0 : list.values[c - 1];
    list.values[list.count] = list.values[c]; // a sweep's end reads one slot past its count
    LOG_HERE("end of: parse_tokens_min2entries");
    return result;
}

// Interpolates between evenly spaced values: for 1000, 3000, 2000 and progress 0.75, p is 1.5 and
// the result 2500. An empty list gives 0, and from k = n on the last value holds.
double SignalGen::lookup_and_weight(const tokens_t& list, double progress)
{
    const unsigned n = list.count;
    if (n == 0)
        return 0;
    const double p = (n - 1) * progress;
    const uint16_t k = static_cast<uint16_t>(std::trunc(p));
    const double f = p - k;
    double lo, hi;
    if (k >= n)
        lo = hi = list.values[n - 1];
    else
    {
        lo = list.values[k];
        hi = list.values[k + 1];
    }
    return f * hi + (1 - f) * lo;
}

// ---------------------------------------------------------------- offline sweep

uint64_t SignalGen::sweepFrameCount() const
{
    if (m_rpmList.count < 2 || m_wavLengthSecs < 0)
        return 0;
    const uint32_t total = static_cast<uint32_t>(m_sampleRate.load() * m_wavLengthSecs);
    return static_cast<uint64_t>(m_rpmList.count - 1) * (total / (m_rpmList.count - 1u));
}

// Takes no lock although it moves the cam filter and ramp counters that generateBlock() uses, so
// the two must not run at once on one object. Fewer than two rpm values count as success with no
// frames; false means that the sink refused a frame.
bool SignalGen::generateSweep(const std::function<bool(int16_t, int16_t)>& sink)
{
    if (m_rpmList.count < 2)
        return true;
    const unsigned segments = m_rpmList.count - 1u;
    const uint64_t s = sweepFrameCount() / segments;
    const double all = static_cast<double>(segments * s);
    const double rate = m_sampleRate.load();
    double accumulator = 0;
    for (unsigned k = 0; k < segments; ++k)
    {
        const uint16_t r0 = m_rpmList.values[k];
        const uint16_t r1 = m_rpmList.values[k + 1];
        printf("start_rpm: %d end_rpm: end_rpm: %d \n", r0, r1);
        const int16_t diff = static_cast<int16_t>(r1 - r0);
        for (uint64_t j = 0; j < s; ++j)
        {
            const double x = (k * s + j) / all;
            const double secondary = lookup_and_weight(m_secTrigList, x);
            // A segment stops one step short of r1, with which the next one begins: 1000 to 2000
            // in 4 frames gives 1000, 1250, 1500, 1750.
            const uint16_t rpm =
                static_cast<uint16_t>(r0 + static_cast<int64_t>(j) * diff / static_cast<int64_t>(s));
            // One rpm is 32768 / 60 = 546.13 positions per second. The accumulator runs on across
            // segments, so the wheel does not jump where they meet.
            accumulator = std::fmod(accumulator + rpm * 546.13 / rate, 65536.0);
            const double tooth = lookup_and_weight(m_normToothList, x) / 1000;
            const double amplitude = lookup_and_weight(m_amplitudeList, x) / 1000;
            const uint16_t position = static_cast<uint16_t>(accumulator);
            const int16_t left = primary_trigger_sample(position, amplitude, tooth);
            const int16_t right = cam_trigger_sample(
                position, static_cast<uint16_t>(static_cast<int32_t>(std::trunc(secondary * 91))), amplitude);
            if (!sink(left, right))
                return false;
        }
    }
    return true;
}
