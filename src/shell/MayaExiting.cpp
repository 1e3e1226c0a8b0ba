/*
 * Defines the process-wide exit flag, which is false at start-up.
 */
#include "shell/MayaExiting.h"

std::atomic<bool> mayaExiting{false};
