// SignalGen: the trigger-signal generator. A trigger code (a family letter and three digits, "m582")
// selects the crank (primary, left) and cam (secondary, right) tooth patterns; the generator turns them
// into 16-bit stereo frames, live block by block for the sound card or as the offline sweep of a WAV file
// described by value lists ("140-200-200-3000").
//
// Positions are unsigned 16-bit points of one 720-degree engine cycle (65536 per cycle, the patterns
// placing their features at 91 per crank degree). Samples are signed 16-bit, full scale +-32767.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

struct wheel_param_t
{
    uint8_t toothcnt = 0;
    uint8_t variant = 0;
};

/// A value list: at most MAX_VALUES numbers, the last one repeated in the slot after `count`.
struct tokens_t
{
    static constexpr unsigned MAX_VALUES = 999;
    uint16_t count = 0;
    uint16_t values[MAX_VALUES + 1] = {};
};

class SignalGen
{
public:
    /// The codes the WAV dialog and the live play panel offer, in their order.
    static const char* const OFFERED_CODES[21];

    /// Why a code gives no usable signal (not a letter and three digits, or counts that leave a pattern
    /// without a tooth period); empty when the code is fine. `allowSine` admits the live sine mode.
    static wxString codeProblem(const wxString& code, bool allowSine);

    SignalGen() = default;
    SignalGen(const SignalGen&) = delete;
    SignalGen& operator=(const SignalGen&) = delete;
    virtual ~SignalGen() = default;

    // ---- patterns
    /// Selects the pattern; the code is kept as written (no case folding). Takes effect between blocks.
    void setTriggerType(const wxString& code);
    int16_t primary_trigger_sample(uint16_t position, double amplitude, double normalToothAmplitude);
    /// Also moves the secondary smoothing state.
    int16_t cam_trigger_sample(uint16_t position, uint16_t secondaryPosition, double amplitude);
    /// The secondary pattern's value before scaling and smoothing.
    int secondaryPattern(uint16_t position, uint16_t s);
    static int16_t trigger_oneshot(uint16_t position, uint16_t start, uint16_t height = 32767);

    // ---- live blocks
    void initBlock(uint16_t rpm, double amplitude, int sampleRate);
    /// setTriggerType and initBlock as one step between two blocks.
    void restart(const wxString& code, uint16_t rpm, double amplitude, int sampleRate);
    /// Fills `count` interleaved frames (2 x count samples); returns 0.
    int generateBlock(int16_t* frames, unsigned count);
    void setRpm(int16_t rpm) { m_targetRpm = static_cast<uint16_t>(rpm); }
    void setAmplitude(double amplitude) { m_targetAmplitude = amplitude; }
    void setdeltaMaxClimb(double rpmPerSecond) { m_maxClimb = rpmPerSecond / m_sampleRate.load(); }
    void setSecTrigAngle(double degrees) { m_secTrigAngle = 360.0 - degrees; }
    int16_t generateLeftChannel();
    int16_t generateRightChannel();

    // ---- value lists: 0 success, 7 a piece is not a number from 0 to 65535, 8 more than 999 numbers,
    // 9 nothing to parse.
    static uint8_t parse_tokens(tokens_t& list, const wxString& text, const wxString& separators);
    static uint8_t parse_tokens_min2entries(tokens_t& list, const wxString& text, const wxString& separators);
    /// The pieces between separators, empty ones included; a separator at the very end adds none.
    static std::vector<wxString> splitPieces(const wxString& text, const wxString& separators);
    static double lookup_and_weight(const tokens_t& list, double progress);

    // ---- offline sweep
    /// Frames of the sweep over the rpm list's segments: (count - 1) x S.
    uint64_t sweepFrameCount() const;
    /// Produces the sweep's frames in order; `sink` gets each frame and returns false to stop.
    /// Returns false when the sink stopped it.
    bool generateSweep(const std::function<bool(int16_t left, int16_t right)>& sink);

    /// The rpm and amplitude the generator is at now, read under the block lock: the audio thread moves
    /// them with every block (any thread).
    std::pair<double, double> currentLevel()
    {
        std::lock_guard<std::mutex> lock(m_blockLock);
        return {m_currentRpm, m_currentAmplitude};
    }

    // The generator's state (fields read by the windows and the tests).
    wxString m_triggerType;
    wxString m_rpmText, m_lengthText, m_secTrigText, m_amplitudeText, m_normToothText;
    wxString m_fileName;
    uint8_t m_letter = 0;
    uint8_t m_invertPrimary = 0;
    wheel_param_t m_wheel;
    tokens_t m_rpmList, m_secTrigList, m_amplitudeList, m_normToothList;
    int32_t m_wavLengthSecs = 0;

    double m_phase = 0;
    double m_currentRpm = 0;
    double m_currentAmplitude = 0;
    std::atomic<double> m_sampleRate{44100};
    std::atomic<double> m_maxClimb{12000.0 / 44100};
    std::atomic<uint16_t> m_targetRpm{0};
    std::atomic<double> m_targetAmplitude{0};
    std::atomic<double> m_secTrigAngle{15};
    int16_t m_camFilter = 0;
    std::atomic<uint8_t> m_fluctuation{0};
    std::atomic<uint8_t> m_lowerPulseRatio{100};
    std::atomic<uint8_t> m_muteLeft{0};
    std::atomic<uint8_t> m_muteRight{0};

private:
    int coilPulses(uint16_t position) const;
    int missingTooth(uint16_t position, double normalToothAmplitude) const;
    int lotusElise(uint16_t position, double normalToothAmplitude) const;
    static int fiatStilo(uint16_t position);
    int subaru36222Crank(uint16_t position) const;
    int maseratiCrank(uint16_t position) const;
    int extraPulseCrank(uint16_t position) const;
    int mitsubishiEvo(uint16_t position);
    int nissanCrank(uint16_t position) const;
    int extraPulseCam(uint16_t position, uint16_t s, const wheel_param_t& wheel) const;
    int nissanCam(uint16_t position, const wheel_param_t& wheel) const;
    bool sineMode() const { return m_sine; }
    // The bodies of setTriggerType and initBlock; the caller holds m_blockLock.
    void selectPattern(const wxString& code);
    void startBlocks(uint16_t rpm, double amplitude, int sampleRate);

    // Pattern changes and restarts wait for the block in progress.
    std::mutex m_blockLock;
    bool m_sine = false;
    // The evo crank's edge counters: each generator keeps its own pair.
    uint8_t m_riseCounter = 0;
    uint8_t m_fallingCounter = 0;
};
