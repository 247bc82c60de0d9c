#pragma once

#include "logic/cloud/SyncOutcomes.h"
