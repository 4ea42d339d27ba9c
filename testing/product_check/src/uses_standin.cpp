/*
 * Returns the constant 4; the included header itself declares nothing.
 */
#include "Standins/Thing.h"
int UsesStandin() { return 4; }
