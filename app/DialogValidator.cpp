/*
 * Keeps new and delete of the checker together, where the included header completes its class.
 */
#include "app/DialogValidator.h"

#include "firmware/ui/ConfigValidator.h"

DialogValidator::Owned DialogValidator::create()
{
    return Owned(new ConfigValidator(wxString()));
}

void DialogValidator::Deleter::operator()(ConfigValidatorBase* validator) const
{
    delete validator;
}
