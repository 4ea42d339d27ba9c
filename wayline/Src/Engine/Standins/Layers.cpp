#include "Engine/Standins/Layers.h"
