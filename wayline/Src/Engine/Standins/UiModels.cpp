#include "Engine/Standins/UiModels.h"
