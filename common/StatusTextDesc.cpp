/*
 * Defines the program-wide default description: empty text, no look settings.
 */
#include "common/StatusTextDesc.h"

const StatusTextDesc DefaultStatusTextDesc;
