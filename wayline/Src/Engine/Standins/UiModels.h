// Stand-in of the UI models: the SPA tables.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/DString.h"

inline bool LoadSpaData() { return standin::Call("LoadSpaData"); }
inline void UnloadSpaData() { standin::Record("UnloadSpaData"); }
