// How the platform record makes and destroys the members that live in the
// layers above its spine (registries, thick-line area, CVG renderer,
// regular expressions, libcurl, connection pool, notifications and download
// managers).
#pragma once
#include "Platform/TQ7Types.h"

// Installs the hooks of every member into the platform record; later Inits
// make them at their places of the start-up order. Safe to call again.
void TQ7InstallPlatformMembers();
