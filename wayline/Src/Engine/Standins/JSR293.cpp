#include "Engine/Standins/JSR293.h"
