// IniFileManager: the calculator of the compiled firmware description. Until that description is
// built into the program it is never available, and the history computes records the interpreted way.
#pragma once
#include "common/Containers.h"

#include <wx/object.h>

class QUORLogBuffer;
class STDataModelSerial;

class IniFileManager
{
public:
    virtual ~IniFileManager() = default;
    virtual bool isEnabledAndAvailable() const { return false; }
    /// Binds the calculator to a packet store and a configuration model (either may be null).
    virtual void update(QUORLogBuffer* store, STDataModelSerial* model)
    {
        m_store = store;
        m_model = model;
    }
    /// Computes a record's known names into `values`; false when it cannot position on the record.
    virtual bool calculate(unsigned record, DoubleHash& values) { return false; }
    /// Why the calculator cannot be used.
    virtual wxString whyUnavailable() const { return "not available"; }

protected:
    QUORLogBuffer* m_store = nullptr;
    STDataModelSerial* m_model = nullptr;
};
