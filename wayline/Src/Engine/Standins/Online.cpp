#include "Engine/Standins/Online.h"
