// The GPS link as the central controller starts, stops and asks it; its packets reach the controller as
// InputEvents posted to the handler it was created for.
#pragma once

class GPSCommunicationControllerIF
{
public:
    virtual ~GPSCommunicationControllerIF() = default;

    /// (Re)starts the link from the "/gps" settings.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() = 0;
    /// 0 when there is no receiver.
    virtual int getGpsState() = 0;
};
