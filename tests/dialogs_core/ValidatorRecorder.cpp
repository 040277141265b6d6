/*
 * Keeps the recording validator's concrete class private to this unit and hands it out as a base
 * pointer, so callers can create, query and delete it through free functions alone.
 */
#include "tests/dialogs_core/ValidatorRecorder.h"

#include "firmware/ui/ConfigValidator.h"

#include <algorithm>

namespace {
class Recorder : public ConfigValidatorBase
{
public:
    void validate(STDataModelBase*) override
    {
        ++runs;
        StringHash none;
        for (ConfigValidatorViewerBase* v : m_viewers)
            v->notify(none);
    }
    bool has(ConfigValidatorViewerBase* v) const
    {
        return std::find(m_viewers.begin(), m_viewers.end(), v) != m_viewers.end();
    }
    int runs = 0;
};
} // namespace

namespace ValidatorRecorder {
ConfigValidatorBase* create()
{
    return new Recorder();
}
void destroy(ConfigValidatorBase* validator)
{
    // The downcasts here and below are unchecked, so the pointer must come from create().
    delete static_cast<Recorder*>(validator);
}
int runs(ConfigValidatorBase* validator)
{
    return static_cast<Recorder*>(validator)->runs;
}
bool registered(ConfigValidatorBase* validator, ConfigValidatorViewerBase* viewer)
{
    return static_cast<Recorder*>(validator)->has(viewer);
}
} // namespace ValidatorRecorder
