// GpsCommClient: the client of the GPS receiver link. It parses the received characters, packs every
// completed RMC or GGA sentence into a GPS packet (VEZA type 7, subtype 32) and posts it as an InputEvent;
// GPSEvents tell the owner whether the receiver delivers data.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "gps/NMEAParse.h"

#include <atomic>

class wxEvtHandler;

class GpsCommClient : public CommunicationControllerClient
{
public:
    static constexpr int PayloadSize = 21;
    static constexpr int GpsSubtype = 32;
    static constexpr int RealtimeType = 7;
    /// Idle reads in a row after which the receiver counts as silent.
    static constexpr int IdleReadsForNoData = 400;
    static constexpr unsigned IdlePauseMs = 5;
    static constexpr unsigned NoDataPauseMs = 1000;

    explicit GpsCommClient(wxEvtHandler* handler);

    void write(unsigned char*, int& length) override { length = 0; }
    /// Takes one received byte; a 0 byte (or nothing) counts as an idle read.
    void read(unsigned char* buf, int len) override;
    bool isFinished() override { return false; }
    void finish() override;

    /// Fills payload bytes 3 to 20 from the parser's record; nothing when the sentence was damaged.
    void packData(unsigned char* out);
    void sendInputEvent();
    void sendGpsState(int state);
    void sendCommState(int state);

    int getGpsState() const { return m_gpsState; }
    void resetGpsState() { m_gpsState = 0; }
    /// Cuts the client's pauses short: the worker is about to be stopped.
    void requestStop() { m_stopping = true; }

    const NMEAParse& parser() const { return m_parser; }

private:
    void pause(unsigned ms);

    wxEvtHandler* m_handler;
    NMEAParse m_parser;
    unsigned char m_header = 1;
    unsigned char m_payload[PayloadSize] = {};
    std::atomic<int> m_gpsState{0};
    int m_idleCount = 0;
    std::atomic<bool> m_stopping{false};
};
