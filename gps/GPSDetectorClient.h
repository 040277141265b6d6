// The port test and search of the GPS settings: GPSCommunicationEvent, the report of one try (and of a
// search's progress), and GPSDetectorClient, which collects what one port says at one rate and decides
// whether it holds NMEA GGA data.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "gps/NMEAParse.h"

#include <wx/event.h>
#include <wx/stopwatch.h>
#include <wx/variant.h>

class GPSCommunicationEvent : public wxEvent
{
public:
    enum Code
    {
        PORT_UNKNOWN = 0, ///< not a candidate port (test), or no serial port at all (search)
        RATE_UNKNOWN = 1, ///< not a GPS baud rate (test)
        PORT_FAILED = 2,  ///< the port cannot be opened or failed
        NO_DATA = 3,      ///< no GGA data at this port and rate; also the trying and end events
        FOUND = 4
    };
    enum SearchState
    {
        TRYING = 0,
        FINISHED = 1,
        STOPPED = 2,
        NONE = 3
    };

    explicit GPSCommunicationEvent(int id = 0);
    wxEvent* Clone() const override { return new GPSCommunicationEvent(*this); }

    int code = NO_DATA;
    int searchState = NONE;
    struct gpsdata fix;
    wxString portName;
    int baudRate = 0;
    bool search = false;
    bool test = false;
    wxVariant progress; ///< percent of the search done (double); null on trying events

private:
    wxDECLARE_DYNAMIC_CLASS(GPSCommunicationEvent);
};

wxDECLARE_EVENT(wxEVT_GPS_COMMEVT, GPSCommunicationEvent);

class GPSDetectorClient : public CommunicationControllerClient
{
public:
    static constexpr int Capacity = 256;
    static constexpr unsigned IdleLimit = 5000;
    /// The whole try is bounded too: 2.5 × the idle limit in milliseconds.
    static constexpr long TimeLimitMs = IdleLimit * 5 / 2;

    explicit GPSDetectorClient(wxEvtHandler* handler);

    void write(unsigned char*, int& length) override { length = 0; }
    void read(unsigned char* buf, int len) override;
    bool isFinished() override { return m_state != COLLECTING; }
    /// Posts the try's result (code 3 or 4) to the handler.
    void finish() override;

    /// Decides the result of collected bytes: FOUND with the first complete sentence's record, else NO_DATA.
    static int judge(const unsigned char* bytes, int length, struct gpsdata& fix);

private:
    enum State
    {
        COLLECTING = 0,
        NO_MORE_DATA = 1,
        FULL = 2
    };
    void readChar(unsigned char* buf, int len);

    wxEvtHandler* m_handler;
    unsigned m_idleCount = 0;
    int m_length = 0;
    std::atomic<int> m_state{COLLECTING};
    unsigned char m_buffer[Capacity] = {};
    wxStopWatch m_watch;
};
