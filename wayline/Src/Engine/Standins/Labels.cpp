#include "Engine/Standins/Labels.h"
