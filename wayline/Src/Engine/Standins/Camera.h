// The camera of a map view and the augmented-reality view.
// The camera is Engine/Camera/3DCamera.h, its controller
// Engine/Camera/MapController.h.
#pragma once
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

// The augmented-reality view itself: Engine/Managers/AugReal.h.
#include "Engine/Managers/AugReal.h"
