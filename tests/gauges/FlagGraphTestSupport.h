// Shared pieces of the flag and history-graph tests: the realtime world of the widget tests (real
// realtime manager fed by generated packets over the fixture description) with these gauges' creators
// installed, a page to put them on, and helpers to make a gauge through the real factory.
#pragma once

#include "tests/support/EventLoop.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/GaugeType.h"
#include "widgets/gauges/FlagAndGraphGauges.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace gaugestest {

class GaugePage
{
public:
    GaugePage()
    {
        saved = widgetstest::KeptCreators({GaugeType::Graph, GaugeType::Flag, GaugeType::GraphHWA});
        RegisterFlagAndGraphGauges();
        page = widgetstest::ShowCarrierPage(frame, world.carrier, wxPoint(10, 10), wxSize(520, 420));
        frame->Show();
    }
    ~GaugePage()
    {
        delete frame;
        for (auto& entry : saved)
            QuorWidgetBaseFactory::SetCreator(entry.first, entry.second);
    }

    /// A gauge of the type made by the real factory, as a dashboard page makes it.
    template <class T>
    T* make(int type, const wxString& symbol, const wxRect& rect, int dbId = 7,
            const wxString& desc = "defaultdesc")
    {
        GaugeProperties record = widgetstest::GaugeRecord(type, symbol, desc, rect);
        record.m_id = dbId;
        QuorControlBase* made =
            WidgetFactoryManager::CreateWidgetFor(&world.context(), record, &world.carrier);
        return dynamic_cast<T*>(made);
    }

    widgetstest::RealtimeWorld world;
    std::map<int, RealtimeGaugeCreator> saved;
    wxFrame* frame = nullptr;
    wxPanel* page = nullptr;
};

} // namespace gaugestest
