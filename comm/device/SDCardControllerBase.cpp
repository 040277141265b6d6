/*
 * Ties the card's events to the controller's virtual OnSDCardEvent and reads the two baud rates
 * from the stored settings. Unbind finds its binding by event, method and handler, so both calls
 * must name the same three.
 */
#include "comm/device/SDCardControllerBase.h"

#include "config/CommunicationConfig.h"
#include "config/ConfigHelper2.h"

wxIMPLEMENT_ABSTRACT_CLASS(SDCardControllerBase, wxEvtHandler);

void SDCardControllerBase::ConnectEvtHandler()
{
    Bind(wxEVT_SDCARD, &SDCardControllerBase::OnSDCardEvent, this);
}

void SDCardControllerBase::DisconnectEvtHandler()
{
    Unbind(wxEVT_SDCARD, &SDCardControllerBase::OnSDCardEvent, this);
}

int SDCardControllerBase::getConfigBaudrate()
{
    // The settings are loaded on each call, so a changed rate counts from the next operation.
    CommunicationConfig config;
    ConfigMgrCommunication(ConfigHelper2::getConfig(0)).load(&config);
    return config.useFixedBaudrate ? config.preferredBaudrate : config.sdcardBaudrate;
}

int SDCardControllerBase::getControllerBaudrate()
{
    CommunicationConfig config;
    ConfigMgrCommunication(ConfigHelper2::getConfig(0)).load(&config);
    return config.serialBaudrate;
}
