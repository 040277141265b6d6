#include "comm/device/DeviceModeSelectorHelper.h"

#include "comm/device/ModeSelectors.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"

DeviceModeSelectorHelper::DeviceModeSelectorHelper(wxEvtHandler* handler, int eventId,
                                                   QuorDeviceControllerBase* controller)
    : m_controller(controller), m_eventHandler(handler), m_eventId(eventId),
      m_link(controller, OperationUnit::linksOwn())
{
}

DeviceModeSelectorHelper::~DeviceModeSelectorHelper()
{
    m_link.end();
}

bool DeviceModeSelectorHelper::useDisplayCommands(const QuorDeviceControllerBase& controller)
{
    return controller.isZelta() && controller.getFirmwareInfo().getFirmwareVersion().getMinor() >= 5;
}

void DeviceModeSelectorHelper::changeDeviceModeTo(ECUInfo::EcuMode target)
{
    m_targetMode = target;
    auto* selector = new DeviceModeSelector(
        this, this, m_controller->getCommunicationBase(), m_controller->getSupportedBaudrates(),
        m_controller->getDeviceMode(), target, nullptr, useDisplayCommands(*m_controller));
    selector->setReportsLinkFailure(true);
    m_link.run(selector);
}

void DeviceModeSelectorHelper::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    if (mode != m_targetMode)
    {
        Logger::logf(LOG_MESSAGE, "DeviceModeSelectorHelper::OnDeviceModeSelected in line:%d ", __LINE__);
        return;
    }
    GeneralEvent event(m_eventId);
    event.SetString("RESULT_OK");
    wxVariantHash values;
    values["device_mode"] = static_cast<long>(mode);
    event.SetValues(values);
    if (m_eventHandler)
        m_eventHandler->AddPendingEvent(event);
}

void DeviceModeSelectorHelper::OnTimeout()
{
    GeneralEvent event(m_eventId);
    event.SetString("RESULT_TIMEOUT");
    if (m_eventHandler)
        m_eventHandler->AddPendingEvent(event);
}
