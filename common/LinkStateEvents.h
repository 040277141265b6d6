// Small events on the state of the program's links and logging: GPS data and link, ECU state and
// communication, ECU logging, the selected realtime input, the AIM link and UDP receiver time-outs.
#pragma once

#include "common/EventSupport.h"
#include "common/wxVariantHash.h"

#include <wx/event.h>

// State 1: the receiver delivers data; 2: it stayed silent.
class GPSEvent : public wxEvent
{
public:
    enum State
    {
        GPS_DATA = 1,
        GPS_NO_DATA = 2
    };

    explicit GPSEvent(int id = 0);

    wxEvent* Clone() const override { return new GPSEvent(*this); }

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    wxVariantHash GetValues() const { return m_values; }
    void SetValues(const wxVariantHash& values) { m_values = values; }

private:
    int m_state = 0;
    wxVariantHash m_values;

    wxDECLARE_DYNAMIC_CLASS(GPSEvent);
};

// State 0: the GPS link is offline; 1: online.
class GPSCommEvent : public wxEvent
{
public:
    enum State
    {
        GPS_OFFLINE = 0,
        GPS_ONLINE = 1
    };

    explicit GPSCommEvent(int id = 0);

    wxEvent* Clone() const override { return new GPSCommEvent(*this); }

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }

private:
    int m_state = 0;

    wxDECLARE_DYNAMIC_CLASS(GPSCommEvent);
};

class AIMEvent : public wxEvent
{
public:
    explicit AIMEvent(int id = 0);

    wxEvent* Clone() const override { return new AIMEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS(AIMEvent);
};

// State 1 connected, 2 boot mode, 3 AIM mode, anything else not connected.
class ECUEvent : public wxEvent
{
public:
    enum State
    {
        ECU_CONNECTED = 1,
        ECU_BOOT_MODE = 2,
        ECU_AIM_MODE = 3
    };

    explicit ECUEvent(int id = 0);

    wxEvent* Clone() const override { return new ECUEvent(*this); }

    wxString getStateAsString() const;

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }

private:
    int m_state = 0;

    wxDECLARE_DYNAMIC_CLASS(ECUEvent);
};

// State 1: communication running; anything else offline.
class ECUCommEvent : public wxEvent
{
public:
    enum State
    {
        OFFLINE = 0,
        ONLINE = 1
    };

    explicit ECUCommEvent(int id = 0, State state = OFFLINE);

    wxEvent* Clone() const override { return new ECUCommEvent(*this); }

    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }

private:
    State m_state;

    wxDECLARE_DYNAMIC_CLASS(ECUCommEvent);
};

// Logging switched on (state 1) or off (0); advanced for buffer logging, else the normal log file.
class ECULogEvent : public wxEvent
{
public:
    explicit ECULogEvent(int id = 0);

    wxEvent* Clone() const override { return new ECULogEvent(*this); }

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    bool IsAdvanced() const { return m_advanced; }
    void SetIsAdvanced(bool advanced) { m_advanced = advanced; }

private:
    int m_state = 0;
    bool m_advanced = false;

    wxDECLARE_DYNAMIC_CLASS(ECULogEvent);
};

// The realtime input kind that was just selected (12 the ECU, 7 or 1 a log file).
class SelectInputEvent : public wxEvent
{
public:
    explicit SelectInputEvent(int id = 0);

    wxEvent* Clone() const override { return new SelectInputEvent(*this); }

    int GetInput() const { return m_input; }
    void SetInput(int input) { m_input = input; }

private:
    int m_input = 0;

    wxDECLARE_DYNAMIC_CLASS(SelectInputEvent);
};

// Kind 1: no datagram within the receiver's time-out; 0 unknown. The bytes are shared with clones.
class UDPEvent : public wxEvent
{
public:
    enum Kind
    {
        UDP_UNKNOWN = 0,
        UDP_TIMEOUT = 1
    };

    explicit UDPEvent(int id = 0);

    wxEvent* Clone() const override { return new UDPEvent(*this); }

    wxString getEventAsString() const;

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    const SharedBytes& GetData() const { return m_data; }
    // Shares the bytes; the count follows them.
    void SetData(const SharedBytes& data)
    {
        m_data = data;
        m_count = data ? static_cast<int>(data->size()) : 0;
    }
    int GetCount() const { return m_count; }
    void SetCount(int count) { m_count = count; }

private:
    int m_kind = UDP_UNKNOWN;
    SharedBytes m_data;
    int m_count = 0;

    wxDECLARE_DYNAMIC_CLASS(UDPEvent);
};

wxDECLARE_EVENT(wxEVT_GPS, GPSEvent);
wxDECLARE_EVENT(wxEVT_GPS_COMM, GPSCommEvent);
wxDECLARE_EVENT(wxEVT_AIM, AIMEvent);
wxDECLARE_EVENT(wxEVT_ECU, ECUEvent);
wxDECLARE_EVENT(wxEVT_ECU_COMM, ECUCommEvent);
wxDECLARE_EVENT(wxEVT_ECU_LOG, ECULogEvent);
wxDECLARE_EVENT(wxEVT_SELECT_INPUT, SelectInputEvent);
wxDECLARE_EVENT(wxEVT_UDP, UDPEvent);
