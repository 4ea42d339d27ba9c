#pragma once
#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/Thread.h>
