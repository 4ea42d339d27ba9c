#include "Engine/Standins/QTMap.h"
