#ifndef VFH_FERMI_H
#define VFH_FERMI_H

#include "vin_Net.h"

/** the piecewise-linear logistic function of the face libraries: the network library's one */
inline float vfh_fermi( float xA ) { return vin_fermi( xA ); }

#endif
