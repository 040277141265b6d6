#include "audio/ui/SparkTester.h"
#include "audio/ui/AudioPanel.h"
#include "audio/ui/SparkPhaseWidgets.h"
#include "audio/ui/SparkViewers.h"

#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAParser.h"
#include "common/Logger.h"
#include "config/SerialConfig.h"
#include "data/RTDataInputRingBuffer.h"

#include <wx/frame.h>
#include <wx/sizer.h>

Main_Pulse_train::Main_Pulse_train(AudioPanel* panel) : m_panel(panel)
{
    Bind(wxEVT_INPUT, &Main_Pulse_train::OnInput, this);
}

Main_Pulse_train::~Main_Pulse_train()
{
    closeLink();
}

bool Main_Pulse_train::openLink(const wxString& port, long baudRate, wxString& error)
{
    closeLink();
    m_config = std::make_unique<SerialConfig>();
    m_config->setPortName(port);
    m_config->setBaudRate(baudRate);
    m_port = std::make_unique<SerialPortHandler>(m_config.get());
    m_port->setBaudRate(int(baudRate));
    if (m_port->open() < 0 || !m_port->IsOpen())
    {
        error = "cannot open the pulse-train port " + port;
        m_port.reset();
        return false;
    }
    m_stop = false;
    m_reader = std::thread(&Main_Pulse_train::readLoop, this);
    Logger::log(LOG_MESSAGE, "Main_Pulse_train: reading pulse trains from " + port);
    return true;
}

void Main_Pulse_train::closeLink()
{
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_port)
        m_port->close();
    m_port.reset();
}

void Main_Pulse_train::readLoop()
{
    VEZAParser parser;
    unsigned char buffer[512];
    while (!m_stop)
    {
        const int count = m_port->Read(buffer, sizeof buffer);
        if (count < 0)
        {
            Logger::log(LOG_ERROR, "Main_Pulse_train: the pulse-train port has gone");
            return;
        }
        if (count == 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        for (int i = 0; i < count; ++i)
        {
            const char state = parser.feed(buffer[i]);
            if (state == VEZAParser::FRAME_BAD_CRC)
                ++m_badFrames;
            if (state != VEZAParser::FRAME_OK)
                continue;
            auto* event = new InputEvent();
            event->SetPacket(parser.toPacket());
            wxQueueEvent(this, event);
        }
    }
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

SparkTesterWidgetFactory::SparkTesterWidgetFactory(wxWindow* parent, RTDataMgrBase* manager)
    : m_parent(parent), m_manager(manager)
{
}

SparkTesterWidgetFactory::~SparkTesterWidgetFactory()
{
    if (m_manager)
        m_manager->ReleaseAll();
    m_writers.clear();
}

void SparkTesterWidgetFactory::registerViewer(RTSignalViewerBase* viewer)
{
    viewer->m_mgr = m_manager;
    if (!m_manager)
        return;
    if (auto* facade = dynamic_cast<RTDataMgrFacade*>(m_manager))
        if (auto* input = dynamic_cast<RTDataInputSignalgen*>(facade->getCurrentInput()))
            viewer->setHistogramOf(input->getSignalProcess());
    m_manager->requireChanged();
    m_manager->RegisterViewer(viewer);
}

namespace {
/// A frame of its own for a widget that fills it.
wxFrame* hostFrame(wxWindow* parent, const wxSize& size)
{
    return new wxFrame(parent, wxID_ANY, "new widget test", wxPoint(50, 50), size);
}

void fill(wxFrame* frame, wxWindow* widget)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(widget, 1, wxEXPAND);
    frame->SetSizer(sizer);
}
} // namespace

bool SparkTesterWidgetFactory::ShowWidget(int kind)
{
    switch (kind)
    {
    case 0: {
        wxFrame* frame = hostFrame(m_parent, wxSize(800, 300));
        auto* widget = new Quor2DHistogramWidget(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
        fill(frame, widget);
        registerViewer(widget);
        frame->Show();
        Logger::logf(LOG_MESSAGE, "RegisterSignalViewer = %p",
                     static_cast<void*>(static_cast<RTDataViewerBase*>(widget)));
        return true;
    }
    case 1: {
        auto* grid = new QuorSignalGridWidget(m_parent, wxID_ANY, "QuorSignalGridWidget");
        registerViewer(grid);
        Logger::logf(LOG_MESSAGE, "RegisterSignalViewer = %p",
                     static_cast<void*>(static_cast<RTDataViewerBase*>(grid)));
        return true;
    }
    case 2: {
        wxFrame* frame = hostFrame(m_parent, wxSize(900, 800));
        auto* widget = new ShowSparkPhaseWidget(frame, wxID_ANY, wxDefaultPosition, wxSize(900, 800), 0);
        fill(frame, widget);
        registerViewer(widget);
        frame->Show();
        Logger::logf(LOG_MESSAGE, "RegisterSignalViewer = %p",
                     static_cast<void*>(static_cast<RTDataViewerBase*>(widget)));
        return true;
    }
    case 3:
        registerViewer(new GridByTime(m_parent, wxID_ANY, "GridByTime"));
        return true;
    case 4:
    case 5: {
        auto writer = std::make_unique<WriteInFileByTime>();
        if (!writer->isOpen())
        {
            m_lastError = writer->error();
            Logger::log(LOG_ERROR, "SparkTesterWidgetFactory: no data file: " + m_lastError);
            return false;
        }
        registerViewer(writer.get());
        m_writers.push_back(std::move(writer));
        return true;
    }
    default:
        return false;
    }
}
