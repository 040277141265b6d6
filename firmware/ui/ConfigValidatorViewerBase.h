// What receives the findings of a configuration validation run: the dialog pages and panels that mark
// their fields. Kept apart so that a window can receive findings without the validator's own header.
#pragma once

#include "common/Containers.h"

class ConfigValidatorViewerBase
{
public:
    /// The findings of one run; the map is valid only during the call.
    virtual void notify(const StringHash& findings) = 0;

protected:
    ~ConfigValidatorViewerBase() = default;
};
