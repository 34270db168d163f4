// What the program's automation code includes: variants, the dispatch
// driver, its exceptions and COM initialisation.
#pragma once

#include "ole/com.h"
#include "ole/dispatch.h"
#include "ole/oledispatchdriver.h"
#include "ole/oleexception.h"
#include "ole/olevariant.h"
