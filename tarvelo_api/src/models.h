#pragma once

// Every record the backend client reads from answers and writes into requests.
#include "tarvelo_api/src/account.h"
#include "tarvelo_api/src/claim.h"
#include "tarvelo_api/src/context.h"
#include "tarvelo_api/src/enumerations.h"
#include "tarvelo_api/src/explanation.h"
#include "tarvelo_api/src/export_row.h"
#include "tarvelo_api/src/metric_event.h"
#include "tarvelo_api/src/review.h"
#include "tarvelo_api/src/word.h"
