#include "Engine/Standins/SceneViews.h"
