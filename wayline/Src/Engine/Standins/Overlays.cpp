#include "Engine/Standins/Overlays.h"
