#include "Engine/Standins/Camera.h"
