/*
 * Pairs the prefix of each listed library with its init function in one fixed table and runs the
 * table from first row to last. initAll() gets the table and its length from allLibInits(), so a
 * caller can either start everything at once or walk the rows itself. A new library needs its
 * include and its row here; nothing else has to change.
 */
#ifndef VISION_LIBRARIES_H
#define VISION_LIBRARIES_H

// The initialisers of every library of the vision library (no test framework:
// the fuzz harnesses use them as well).
#include "ebs_Init.h"
#include "evc_Init.h"
#include "est_Init.h"
#include "egc_Init.h"
#include "ege_Init.h"
#include "egp_Init.h"
#include "egr_Init.h"
#include "eim_Init.h"
#include "epi_Init.h"
#include "enn_Init.h"
#include "erf_Init.h"
#include "ets_Init.h"
#include "vbf_Init.h"
#include "vbs_Init.h"
#include "vcf_Init.h"
#include "vcl_Init.h"
#include "vcr_Init.h"
#include "vcs_Init.h"
#include "vcv_Init.h"
#include "vde_Init.h"
#include "vfh_Init.h"
#include "vfr_Init.h"
#include "vfs_Init.h"
#include "vfv_Init.h"
#include "vgc_Init.h"
#include "vin_Init.h"
#include "vlf_Init.h"
#include "vmm_Init.h"
#include "vop_Init.h"
#include "vpf_Init.h"
#include "vpi_Init.h"
#include "vpt_Init.h"
#include "vqc_Init.h"
#include "vtp_Init.h"
#include "vtr_Init.h"

namespace vision_test
{
	// initE is a plain function pointer, so an initialiser must take no arguments and return
	// nothing.
	struct LibInit { const char* prefixE; void ( *initE )(); };

	/** every library initialiser of the vision library */
	inline const LibInit* allLibInits( int& countA )
	{
		// Static, because the caller receives a pointer to the table, which would dangle if the
		// array ended with the call.
		static const LibInit initsL[] =
		{
			{ "ebs", &ebs_init }, { "evc", &evc_init }, { "est", &est_init }, { "egc", &egc_init },
			{ "ege", &ege_init }, { "egp", &egp_init }, { "egr", &egr_init }, { "eim", &eim_init },
			{ "epi", &epi_init }, { "enn", &enn_init }, { "erf", &erf_init }, { "ets", &ets_init },
			{ "vbf", &vbf_init }, { "vbs", &vbs_init }, { "vcf", &vcf_init }, { "vcl", &vcl_init },
			{ "vcr", &vcr_init }, { "vcs", &vcs_init }, { "vcv", &vcv_init }, { "vde", &vde_init },
			{ "vfh", &vfh_init }, { "vfr", &vfr_init }, { "vfs", &vfs_init }, { "vfv", &vfv_init },
			{ "vgc", &vgc_init }, { "vin", &vin_init }, { "vlf", &vlf_init }, { "vmm", &vmm_init },
			{ "vop", &vop_init }, { "vpf", &vpf_init }, { "vpi", &vpi_init }, { "vpt", &vpt_init },
			{ "vqc", &vqc_init }, { "vtp", &vtp_init }, { "vtr", &vtr_init },
		};
		// Derived from the array, so an added row is counted by itself; the rows here give 35.
		countA = int( sizeof( initsL ) / sizeof( initsL[ 0 ] ) );
		return initsL;
	}

	inline void initAll()
	{
		int nL = 0;
		const LibInit* iL = allLibInits( nL );
		for( int kL = 0; kL < nL; kL++ ) iL[ kL ].initE();
	}
}

#endif
