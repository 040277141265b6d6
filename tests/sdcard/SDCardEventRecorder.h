// Keeps every SDCardEvent an SD-card producer sends, those it processes at once and those it queues.
#pragma once

#include "common/DeviceEvents.h"

#include <wx/app.h>
#include <wx/event.h>

#include <vector>

class SDCardEventRecorder : public wxEvtHandler
{
public:
    SDCardEventRecorder()
    {
        Bind(wxEVT_SDCARD,
             [this](SDCardEvent& event) { events.push_back(static_cast<SDCardEvent*>(event.Clone())); });
    }
    ~SDCardEventRecorder() override
    {
        for (SDCardEvent* event : events)
            delete event;
    }

    /// Delivers what was queued.
    void flush()
    {
        // A handler hands over one queued event per call.
        for (int i = 0; i < 1000 && wxTheApp && wxTheApp->HasPendingEvents(); ++i)
            wxTheApp->ProcessPendingEvents();
    }
    std::vector<unsigned int> types() const
    {
        std::vector<unsigned int> out;
        for (const SDCardEvent* event : events)
            out.push_back(event->GetType());
        return out;
    }
    const SDCardEvent* last(unsigned int type) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if ((*it)->GetType() == type)
                return *it;
        return nullptr;
    }
    size_t count(unsigned int type) const
    {
        size_t n = 0;
        for (const SDCardEvent* event : events)
            n += event->GetType() == type;
        return n;
    }

    std::vector<SDCardEvent*> events;
};
