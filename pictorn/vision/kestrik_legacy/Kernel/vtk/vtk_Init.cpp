#include "vtk_Init.h"

#include <mutex>

#include "vbs_Init.h"
#include "vcf_Init.h"
#include "vcr_Init.h"
#include "vcs_Init.h"
#include "vfh_Init.h"
#include "vfr_Init.h"
#include "vfv_Init.h"
#include "vgc_Init.h"
#include "vin_Init.h"
#include "vlf_Init.h"
#include "vmm_Init.h"
#include "vpf_Init.h"
#include "vqc_Init.h"
#include "vtr_Init.h"

void vtk_init()
{
	// every caller returns only after the libraries are registered, also while another
	// thread is still in the first call
	static std::once_flag onceL;
	std::call_once( onceL, []
	{
		vbs_init();
		vfr_init();
		vfh_init();
		vpf_init();
		vqc_init();
		vgc_init();
		vlf_init();
		vcs_init();
		vcf_init();
		vfv_init();
		vtr_init();
		vmm_init();
		vcr_init();
		vin_init();
	} );
}
