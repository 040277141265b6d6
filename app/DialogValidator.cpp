#include "app/DialogValidator.h"

#include "firmware/ui/ConfigValidator.h"

ConfigValidatorBase* DialogValidator::create()
{
    return new ConfigValidator(wxString());
}

void DialogValidator::destroy(ConfigValidatorBase* validator)
{
    delete validator;
}
