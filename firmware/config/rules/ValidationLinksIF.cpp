#include "firmware/config/rules/ValidationLinksIF.h"

namespace {
ValidationLinksIF* s_validationLinks = nullptr;
}

ValidationLinksIF* ValidationLinksIF::install(ValidationLinksIF* links)
{
    ValidationLinksIF* previous = s_validationLinks;
    s_validationLinks = links;
    return previous;
}

ValidationLinksIF* ValidationLinksIF::get()
{
    return s_validationLinks;
}
