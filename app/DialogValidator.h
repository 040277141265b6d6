// The rule checker the data-defined dialogs mark their fields with, made where the main window needs only
// its declaration.
#pragma once

#include <memory>

class ConfigValidatorBase;

namespace DialogValidator {
/// Deletes a checker where its class is whole.
struct Deleter
{
    void operator()(ConfigValidatorBase* validator) const;
};
using Owned = std::unique_ptr<ConfigValidatorBase, Deleter>;

/// The firmware rules of the connected device's kind.
Owned create();
} // namespace DialogValidator
