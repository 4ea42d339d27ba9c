// The public API's progress listener as the platform layer calls it.
#pragma once
#include <ProgressListener.h>
