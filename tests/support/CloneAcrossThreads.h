// Posts an event's clone from a worker thread the way senders do, after the worker has changed (and
// then destroys) the event it cloned, and checks what the GUI-thread handler receives.
#pragma once

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include <functional>
#include <memory>
#include <thread>

template <class E>
void expectCloneCrossesIntact(std::unique_ptr<E> original, const std::function<void(E&)>& change,
                              const std::function<void(E&)>& expectOriginalValues)
{
    wxEvtHandler receiver;
    bool handled = false;
    receiver.Bind(wxEventTypeTag<E>(original->GetEventType()), [&](E& event) {
        expectOriginalValues(event);
        handled = true;
    });
    wxEvent* clone = original->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassInfo(), original->GetClassInfo());
    std::thread worker([&receiver, clone, &change, sender = std::move(original)]() mutable {
        change(*sender);
        wxQueueEvent(&receiver, clone);
        // Released on the worker while the GUI thread may already be handling the clone.
        sender.reset();
    });
    EXPECT_TRUE(runEventLoopUntil([&] { return handled; }));
    worker.join();
}
