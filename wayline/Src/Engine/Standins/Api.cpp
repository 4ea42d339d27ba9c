#include "Engine/Standins/Api.h"
