#include "dialogs/core/TemplateValidation.h"

#include "firmware/ui/ConfigValidator.h"

namespace TemplateValidation {

void registerViewer(ConfigValidatorBase* validator, ConfigValidatorViewerBase* viewer)
{
    if (validator)
        validator->registerCfgValidatorViewer(viewer);
}

void unregisterViewer(ConfigValidatorBase* validator, ConfigValidatorViewerBase* viewer)
{
    if (validator)
        validator->unregisterCfgValidatorViewer(viewer);
}

void validate(ConfigValidatorBase* validator, STDataModelBase* model)
{
    if (validator && model)
        validator->validate(model);
}

} // namespace TemplateValidation
