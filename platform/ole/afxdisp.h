// What the program's automation code includes: variants, the dispatch
// driver, its exceptions, COM initialisation and the control container.
#pragma once

#include "ole/com.h"
#include "ole/controlcontainer.h"
#include "ole/dispatch.h"
#include "ole/oledispatchdriver.h"
#include "ole/oleexception.h"
#include "ole/olevariant.h"
