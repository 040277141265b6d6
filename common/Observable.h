// The synchronous observer pattern: subjects (jobs, parsers, managers) and the observers they tell
// about progress, messages and results.
#pragma once

#include <wx/dynarray.h>
#include <wx/string.h>

class wxVariantHash;

/// Receives notifications from the subjects it was added to. Every operation does nothing by
/// default; a concrete observer overrides the ones it uses. Notifications arrive on the subject's
/// thread, so an observer that touches windows posts an event instead of acting directly.
class ObserverBase
{
public:
    ObserverBase();
    virtual ~ObserverBase() = default;

    /// A progress number; 100 means done.
    virtual void notify(int progress) {}
    /// Progress as a current count out of a total; current == total means done.
    virtual void notify(int current, int total) {}
    /// A message text.
    virtual void notify(const wxString& message) {}
    /// A code with a pointer to data that the code identifies.
    virtual void notify(int code, void* data) {}
    /// A property bag with a result or a status.
    virtual void notify(wxVariantHash& values) {}
    /// A job starts: an observer that shows progress opens its display.
    virtual void Init(const wxString& title, const wxString& message, int range) {}

    int GetId() const { return m_id; }

private:
    int m_id;
};

WX_DEFINE_ARRAY_PTR(ObserverBase*, ObserverBaseArray);

/// A subject. Whoever wires a subject to an observer edits `m_observers` directly (Add to register,
/// Index and RemoveAt to unregister), on the GUI thread while the subject is not running. The subject
/// owns none of its observers.
class Observable
{
public:
    Observable() = default;
    virtual ~Observable() = default;

    ObserverBaseArray m_observers;

protected:
    // Each helper calls the observers in the order they were added, on the calling thread. The count
    // is read on every round, so an observer that unregisters while being told is never reached
    // through a stale index.
    void notifyObservers(int progress);
    void notifyObservers(int current, int total);
    void notifyObservers(const wxString& message);
    void notifyObservers(int code, void* data);
    void notifyObservers(wxVariantHash& values);
    void initObservers(const wxString& title, const wxString& message, int range);
};
