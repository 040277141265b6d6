#include "data/symbols/Symbol.h"

#include <gtest/gtest.h>
