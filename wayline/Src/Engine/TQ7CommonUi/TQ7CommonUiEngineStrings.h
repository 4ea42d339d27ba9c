#pragma once

#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

// The text of an engine string id from the scene manager's string
// resources (empty without an engine or for an id it does not hold).
tq7PWString GetEngineString(int32 id);
