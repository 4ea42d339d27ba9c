// The one-time initialisation of the vision libraries, raced by several threads.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ebs_ClassId.h"
#include "ebs_ObjectRef.h"
#include "vtk/vtk_Init.h"

TEST( ToolkitInit, EveryCallerSeesAllLibrariesRegistered )
{
	// the first call of the process: no caller may return before the last library is registered
	std::atomic< bool > goL( false );
	std::atomic< int32 > missingL( 0 );
	std::vector< std::thread > threadsL;
	for( int32 iL = 0; iL < 8; iL++ )
	{
		threadsL.emplace_back( [ & ]
		{
			while( !goL.load() ) std::this_thread::yield();
			vtk_init();
			for( const char* nameL : { "vfr_VdeFaceFinder", "vtr_Flow", "vgc_Classifier", "vcr_Thread", "vin_ImageSize" } )
				if( !ebs_isClassName( nameL ) ) missingL++;
		} );
	}
	goL = true;
	for( std::thread& tL : threadsL ) tL.join();
	EXPECT_EQ( missingL.load(), 0 );
	// later calls change nothing
	vtk_init();
	EXPECT_TRUE( ebs_isClassName( "vin_ImageSize" ) );
}
