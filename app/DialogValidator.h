// The rule checker the data-defined dialogs mark their fields with, made in a file of its own: the
// configuration data manager's header declares a checker interface of the same name.
#pragma once

class ConfigValidatorBase;

namespace DialogValidator {
/// The firmware rules of the connected device's kind.
ConfigValidatorBase* create();
void destroy(ConfigValidatorBase* validator);
} // namespace DialogValidator
