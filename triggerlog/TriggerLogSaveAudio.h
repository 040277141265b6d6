// TriggerLogSaveAudio: the primary and secondary trigger events of a trigger log as a two-channel sound
// (a short pulse per event; left primary, right secondary), 16-bit PCM at 44100 Hz, as WAV or raw.
#pragma once

#include "common/Containers.h"
#include "common/Observable.h"
#include "triggerlog/WavFormat.h"

#include <wx/dynarray.h>
#include <wx/file.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class TriggerLogSaveAudio : public Observable
{
public:
    /// The frame count a WAV header can announce (WavFormat::MAX_FRAMES).
    static constexpr int64_t MAX_WAV_FRAMES = WavFormat::MAX_FRAMES;

    TriggerLogSaveAudio(DoubleArray* primary, DoubleArray* secondary);

    void getSampleNo();
    bool saveToWaw(const wxString& fileName);
    bool saveToRaw(const wxString& fileName);
    /// Why the last save failed; empty after a success.
    const wxString& getError() const { return m_error; }

    static void createSinusoid(wxArrayShort& samples);
    int64_t getSampleCount() const { return m_sampleCount; }

    DoubleArray* m_primary;
    DoubleArray* m_secondary;
    int m_sampleRate = 44100;
    int16_t m_maxAmplitude = 32767;
    int16_t m_minAmplitude = -32768;
    int16_t m_silence = 0;
    double m_samplePeriod = 1000.0 / 44100.0;
    int64_t m_sampleCount = 0;

private:
    bool save(const wxString& fileName, bool withHeader);
    bool createFile(const wxString& path);
    bool writeHeader();
    bool writeData();
    void put16(int value);
    void put32(uint32_t value);
    bool flush();
    bool fail(const wxString& reason);

    wxFile m_file;
    wxString m_tempName;
    std::vector<unsigned char> m_buffer;
    bool m_writeFailed = false;
    unsigned m_progressCounter = 0;
    wxString m_error;
};
