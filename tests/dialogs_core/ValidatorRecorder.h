// A configuration validator that counts its runs and hands its viewers a set finding, built where only
// the validator's own header is seen (the data manager's header declares a base of the same name).
#pragma once

#include "common/Containers.h"

class ConfigValidatorBase;
class ConfigValidatorViewerBase;

namespace ValidatorRecorder {
ConfigValidatorBase* create();
void destroy(ConfigValidatorBase* validator);
int runs(ConfigValidatorBase* validator);
bool registered(ConfigValidatorBase* validator, ConfigValidatorViewerBase* viewer);
} // namespace ValidatorRecorder
