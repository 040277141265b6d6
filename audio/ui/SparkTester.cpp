#include "audio/ui/SparkTester.h"
#include "audio/ui/AudioPanel.h"

#include "comm/packets/PacketEvents.h"
#include "common/Logger.h"

Main_Pulse_train::Main_Pulse_train(AudioPanel* panel) : m_panel(panel)
{
    Bind(wxEVT_INPUT, &Main_Pulse_train::OnInput, this);
}

void Main_Pulse_train::OnInput(InputEvent& event)
{
    VEZAPacket packet(event.GetPacket());
    if (packet.getType() == PULSE_TRAIN)
    {
        if (m_panel)
            m_panel->processPulseTrainPacket(packet);
    }
    else if (packet.getType() == PING)
        Logger::log(LOG_MESSAGE, "MyFrame::OnInput() - Veza::PING");
}

bool SparkTesterWidgetFactory::ShowWidget(int kind)
{
    Logger::logf(LOG_MESSAGE,
                 "SparkTesterWidgetFactory::ShowWidget(%d): the spark tester's widgets are not built", kind);
    return false;
}
