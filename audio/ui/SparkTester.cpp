/*
 * Passes packets from the ECU link to the audio panel and opens the spark tester's widgets and
 * data files by number. Pulse trains go to the panel, pings are logged and other packets are
 * ignored. ShowWidget makes a viewer and gives it to registerViewer, which sets its manager and
 * histogram source before registering it. Windows belong to their wx parents, while the file
 * writers belong to the factory.
 */
#include "audio/ui/SparkTester.h"
#include "audio/ui/AudioPanel.h"
#include "audio/ui/SparkPhaseWidgets.h"
#include "audio/ui/SparkViewers.h"

#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "common/Logger.h"
#include "data/RTDataInputRingBuffer.h"

#include <wx/frame.h>
#include <wx/sizer.h>

Main_Pulse_train::Main_Pulse_train(AudioPanel* panel) : m_panel(panel)
{
    Bind(wxEVT_INPUT, &Main_Pulse_train::OnInput, this);
}

Main_Pulse_train::~Main_Pulse_train()
{
    stopListening();
}

void Main_Pulse_train::listenTo(QuorDeviceController* device)
{
    // Dropping the old device first keeps the reader on one device at most; a null device
    // therefore just stops the listening.
    stopListening();
    if (!device)
        return;
    device->addPulseTrainReader(this);
    m_device = device;
    Logger::log(LOG_MESSAGE, "Main_Pulse_train: reading pulse trains over the ECU link");
}

void Main_Pulse_train::stopListening()
{
    // With no device set the cast gives null and nothing is removed, so a repeated call, as from
    // the destructor, does no harm.
    if (auto* device = dynamic_cast<QuorDeviceController*>(m_device.get()))
        device->removePulseTrainReader(this);
    m_device = nullptr;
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
    // The manager was given raw pointers to the writers, so it is told to release before they are
    // destroyed.
    if (m_manager)
        m_manager->ReleaseAll();
    m_writers.clear();
}

void SparkTesterWidgetFactory::registerViewer(RTSignalViewerBase* viewer)
{
    viewer->m_mgr = m_manager;
    // Without a manager the viewer stays unregistered, though its window still opens.
    if (!m_manager)
        return;
    // The histogram is there only when the current input is a signal generator input; it is set
    // before registration so that the viewer has it from its first refresh.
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
        // A writer that failed to open is never registered; it is destroyed on return and its
        // error text is kept.
        if (!writer->isOpen())
        {
            m_lastError = writer->error();
            Logger::log(LOG_ERROR, "SparkTesterWidgetFactory: no data file: " + m_lastError);
            return false;
        }
        registerViewer(writer.get());
        // Moving the unique_ptr leaves the writer itself where it is, so the pointer just
        // registered stays valid, even when the vector grows later.
        m_writers.push_back(std::move(writer));
        return true;
    }
    default:
        return false;
    }
}
