// The wrapper classes of Excel's objects that the report uses, and Excel's
// constants.
#pragma once

#include "excel/capplication.h"
#include "excel/cfont0.h"
#include "excel/cinterior.h"
#include "excel/crange.h"
#include "excel/csheets.h"
#include "excel/cworkbook.h"
#include "excel/cworkbooks.h"
#include "excel/cworksheet.h"
#include "excel/xlconstants.h"
