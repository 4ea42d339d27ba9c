// The two numberings of landmark categories.
#pragma once
#include "Platform/TQ7Types.h"

// Category ids below 15 are stored doubled; stored ids below 29 are halved.
uint32 LandmarkCategoryFromStoredId(uint32 stored);
uint32 LandmarkCategoryToStoredId(uint32 category);
