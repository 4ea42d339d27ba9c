#include "Engine/Standins/Navigation.h"
