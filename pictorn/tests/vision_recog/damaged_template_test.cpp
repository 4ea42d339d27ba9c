// Stored face templates damaged on their way back: every export of each template kind cut
// short at every length and with single bits flipped in every word goes through the imports,
// the array comparisons, the diagnosis and the repair. Each call either succeeds or raises the
// library's error; the arrays are exactly as long as given, so a sanitizer build sees any read
// beyond them.

#include <functional>
#include <string>
#include <vector>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "vfh_BitCues.h"
#include "vfh_Init.h"
#include "vfh_Twins.h"
#include "vfr_Fused.h"
#include "vqc_Cue.h"
#include "vqc_Init.h"
#include "vqc_Relator.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class DamagedTemplateTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			vqc_init();
			vfh_init();
		}
	};

	template< class RelA > RelA relator( int32 nA )
	{
		ebs_FloatArr wL;
		wL.size( nA );
		for( int32 kL = 0; kL < nA; kL++ ) wL[ kL ] = 1.0f;
		ebs_ObjectSet setL;
		setL.set( 0, wL );
		setL.set( 1, ebs_IntObj( 4 ) );
		RelA rL;
		rL.unbiasExpE = 1.0f;
		rL.simFactorE = 1.0f;
		rL.logisticMapE = true;
		rL.dataE = static_cast< const ebs_Object& >( setL );
		return RelA( rL );
	}

	std::vector< uint32 > exported( const evc_Cue& cueA )
	{
		std::vector< uint32 > aL( size_t( cueA.exportSize() ) );
		cueA.exportArr( aL.data(), int32( aL.size() ) );
		return aL;
	}

	vqc_Cue plainCue()
	{
		vqc_Cue cL;
		cL.sizeE = 256;
		cL.bitsE = 4;
		cL.packSizeE = 8;
		cL.dataE.size( 32 );
		for( int32 iL = 0; iL < 32; iL++ ) cL.dataE[ iL ] = int32( 0x9E3779B9u * uint32( iL + 1 ) );
		return cL;
	}

	vfh_BitVecArrCue bitVecArr()
	{
		vfh_BitVecArrCue cL;
		cL.sizeE = 3;
		cL.subSizeE = 40;
		cL.blockSizeE = 2;
		cL.fermiFactorE = 1.0f;
		cL.wgtArrE.size( 3 );
		cL.dataE.size( 6 );
		for( int32 iL = 0; iL < 3; iL++ ) cL.wgtArrE[ iL ] = 0.5f;
		for( int32 iL = 0; iL < 6; iL++ ) cL.dataE[ iL ] = int32( 0x85EBCA6Bu * uint32( iL + 1 ) );
		return cL;
	}

	/** every cut and every flip of bits 0, 2, 7, 13, 31 of every word, each into an array of exactly its size */
	void forEachDamaged( const std::vector< uint32 >& goodA, const std::function< void( const std::vector< uint32 >& ) >& fnA )
	{
		for( size_t nL = 0; nL <= goodA.size(); nL++ ) fnA( std::vector< uint32 >( goodA.begin(), goodA.begin() + long( nL ) ) );
		for( size_t iL = 0; iL < goodA.size(); iL++ )
			for( int32 bL : { 0, 2, 7, 13, 31 } )
			{
				std::vector< uint32 > dL = goodA;
				dL[ iL ] ^= 1u << bL;
				fnA( dL );
			}
	}

	/** calls fnA; an error of the library is fine, anything else fails the test */
	int32 refusals = 0;
	void tolerate( const std::function< void() >& fnA )
	{
		if( !errorOf( fnA ).empty() ) refusals++;
	}
}

TEST_F( DamagedTemplateTest, EveryKindThroughEveryReader )
{
	const vqc_Relator plainRelL = relator< vqc_Relator >( 256 );
	const vqc_AdvancedRelator advRelL = relator< vqc_AdvancedRelator >( 256 );
	const vfh_BitVecArrCueRelator bitRelL;
	vfh_TwinRelator twinRelL;
	twinRelL.rel1RefE = static_cast< const ebs_Object& >( bitRelL );
	twinRelL.rel2RefE = static_cast< const ebs_Object& >( bitRelL );
	twinRelL.mappingE.ls1ThrE = 0.3f;
	twinRelL.mappingE.us1ThrE = 0.7f;
	twinRelL.mappingE.us1BoundE = 1.0f;
	vfr_FusedRelator fusedRelL;
	fusedRelL.relatorArrE.append() = static_cast< const ebs_Object& >( bitRelL );
	fusedRelL.relatorArrE.append() = static_cast< const ebs_Object& >( bitRelL );
	fusedRelL.weightArrE.size( 2 );
	fusedRelL.weightArrE[ 0 ] = 1.0f;
	fusedRelL.weightArrE[ 1 ] = 1.0f;

	const vqc_Cue plainL = plainCue();
	vqc_AdvancedCue advL( plainL );
	advL.setupChecks();
	const vfh_BitVecArrCue bitL = bitVecArr();
	vfh_TwinCue twinL;
	twinL.cue1RefE = static_cast< const ebs_Object& >( bitL );
	twinL.cue2RefE = static_cast< const ebs_Object& >( bitL );
	vfr_FusedCue fusedL;
	fusedL.cueArrE.append() = static_cast< const ebs_Object& >( bitL );
	fusedL.cueArrE.append() = static_cast< const ebs_Object& >( bitL );

	const std::vector< uint32 > goodPlainL = exported( plainL ), goodAdvL = exported( advL ), goodBitL = exported( bitL ), goodTwinL = exported( twinL ),
	                            goodFusedL = exported( fusedL );
	refusals = 0;
	int32 casesL = 0;
	for( const std::vector< uint32 >* goodL : { &goodPlainL, &goodAdvL, &goodBitL, &goodTwinL, &goodFusedL } )
	{
		forEachDamaged( *goodL, [ & ]( const std::vector< uint32 >& dA ) {
			casesL++;
			const uint32* pL = dA.empty() ? nullptr : dA.data();
			const int32 nL = int32( dA.size() );
			tolerate( [ & ] { vqc_Cue cL; cL.importArr( pL, nL ); } );
			tolerate( [ & ] { vqc_AdvancedCue cL; cL.importArr( pL, nL ); } );
			tolerate( [ & ] { plainRelL.sim( pL, nL, goodPlainL.data(), int32( goodPlainL.size() ) ); } );
			tolerate( [ & ] { advRelL.sim( goodAdvL.data(), int32( goodAdvL.size() ), pL, nL ); } );
			tolerate( [ & ] { bitRelL.sim( pL, nL, goodBitL.data(), int32( goodBitL.size() ) ); } );
			tolerate( [ & ] { twinRelL.sim( pL, nL, goodTwinL.data(), int32( goodTwinL.size() ) ); } );
			tolerate( [ & ] { fusedRelL.sim( pL, nL, goodFusedL.data(), int32( goodFusedL.size() ) ); } );
			ebs_String reportL;
			plainRelL.isConsistent( pL, nL, &reportL );
			advRelL.isConsistent( pL, nL, &reportL );
			std::vector< uint32 > copyL = dA;
			tolerate( [ & ] { advRelL.repair( copyL.empty() ? nullptr : copyL.data(), 4 * nL ); } );
		} );
	}
	EXPECT_GT( casesL, 1000 );
	EXPECT_GT( refusals, casesL ) << "damaged templates are refused, not compared as if sound";
	// the sound ones pass
	EXPECT_EQ( errorOf( [ & ] { plainRelL.sim( goodPlainL.data(), int32( goodPlainL.size() ), goodPlainL.data(), int32( goodPlainL.size() ) ); } ), "" );
	EXPECT_EQ( errorOf( [ & ] { fusedRelL.sim( goodFusedL.data(), int32( goodFusedL.size() ), goodFusedL.data(), int32( goodFusedL.size() ) ); } ), "" );
	EXPECT_EQ( errorOf( [ & ] { twinRelL.sim( goodTwinL.data(), int32( goodTwinL.size() ), goodTwinL.data(), int32( goodTwinL.size() ) ); } ), "" );
}
