// Pieces every event class of the program shares: the byte block that clones share through an atomic
// count, the deep copies a clone makes, and the handler cast for event tables and Connect.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/buffer.h>
#include <wx/event.h>

#include <memory>
#include <vector>

// Bytes that an event and its clones share. std::shared_ptr counts atomically, so the sender's event
// and the queued clone may be released on different threads; the bytes themselves are never changed
// once an event holds them.
using SharedBytes = std::shared_ptr<const std::vector<unsigned char>>;

// A shared copy of `size` bytes at `data`; null `data` or size 0 gives an empty (null) block.
SharedBytes MakeSharedBytes(const void* data, size_t size);
SharedBytes MakeSharedBytes(const wxMemoryBuffer& buffer);
// A new framework buffer holding a copy of the block (empty for a null block). The framework's buffer
// counts its sharers without atomics, so no buffer is ever shared between an event and its clone.
wxMemoryBuffer ToMemoryBuffer(const SharedBytes& bytes);

// A copy of the text that shares no storage with `text`.
inline wxString CloneString(const wxString& text)
{
    return text.Clone();
}

// A copy of the int-keyed map whose values share no variant data with the original.
wxVariantIntHash CloneIntHash(const wxVariantIntHash& values);

// The member-function cast that static event tables and Connect() need for a handler taking Class&.
#define QuorEventHandler(Class, func) wxEVENT_HANDLER_CAST(void (wxEvtHandler::*)(Class&), func)
// An event-table entry for one event class and type: EVT_QUOR(wxEVT_GENERAL, id, GeneralEvent, fn).
#define EVT_QUOR(type, id, Class, func) wx__DECLARE_EVT1(type, id, QuorEventHandler(Class, func))
