// The dialog template's calls on the configuration validator, compiled on their own: the validator's
// header and the data manager's share the name of the validator's base.
#pragma once

class ConfigValidatorBase;
class ConfigValidatorViewerBase;
class STDataModelBase;

namespace TemplateValidation {
void registerViewer(ConfigValidatorBase* validator, ConfigValidatorViewerBase* viewer);
void unregisterViewer(ConfigValidatorBase* validator, ConfigValidatorViewerBase* viewer);
void validate(ConfigValidatorBase* validator, STDataModelBase* model);
} // namespace TemplateValidation
