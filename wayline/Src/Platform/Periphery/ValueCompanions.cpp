#include "Platform/Periphery/ValueCompanions.h"


uint32 LandmarkCategoryFromStoredId(uint32 stored) { return stored < 29 ? stored >> 1 : stored; }
uint32 LandmarkCategoryToStoredId(uint32 category) { return category < 15 ? category << 1 : category; }
