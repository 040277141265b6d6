// The rule checker the data-defined dialogs mark their fields with, made where the main window needs only
// its declaration.
#pragma once

class ConfigValidatorBase;

namespace DialogValidator {
/// The firmware rules of the connected device's kind.
ConfigValidatorBase* create();
void destroy(ConfigValidatorBase* validator);
} // namespace DialogValidator
