// RequestAdmission: who says whether a request goes to the ECU on the line. The link objects the device
// controller hands requests to (the serial client, the trigger-frame controller) can be reached past it;
// they ask it too, so that a request given for another ECU, or for none, goes to the line by no road.
#pragma once

class QuorCommand;

class RequestAdmission
{
public:
    virtual ~RequestAdmission() = default;
    /// Whether `command` may go to the line now. It is given the unit of the command's scope open here when
    /// it names none (GivenForUnit::stamp). When it may not (it names another ECU than the one that answers,
    /// or none and is not the link's own), it was told, once, and goes nowhere.
    virtual bool admitsRequest(QuorCommand& command) = 0;
};
