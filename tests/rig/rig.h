// The test rig for whole-program tests: child processes, temporary folders,
// a virtual X desktop, a private sound server with a recorder, and the
// comparison of recordings with the loop the engine computes.
#pragma once

#include "desktop.h"
#include "loop_match.h"
#include "process.h"
#include "sound.h"
#include "engine_replica.h"
