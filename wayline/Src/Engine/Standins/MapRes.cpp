#include "Engine/Standins/MapRes.h"
