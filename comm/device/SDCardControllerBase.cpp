#include "comm/device/SDCardControllerBase.h"

wxIMPLEMENT_ABSTRACT_CLASS(SDCardControllerBase, wxEvtHandler);

void SDCardControllerBase::ConnectEvtHandler()
{
    Bind(wxEVT_SDCARD, &SDCardControllerBase::OnSDCardEvent, this);
}

void SDCardControllerBase::DisconnectEvtHandler()
{
    Unbind(wxEVT_SDCARD, &SDCardControllerBase::OnSDCardEvent, this);
}
