// Gabor parameter sets, jets and homogeneous jet arrays.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "egc_GaborParam.h"
#include "egc_HomCueArr.h"
#include "egc_Init.h"
#include "egc_Jets.h"
#include "evc_FloatCue.h"
#include "alloc_counter.h"
#include "opencv_reference.h"
#include "python_oracle.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;


namespace
{
	// Checks Gabor parameter sets, single jets and homogeneous jet arrays against Python and
	// OpenCV references, exact error texts and stream round trips. bank() supplies the usual
	// parameter set, unitJet() fills a repeatable jet on it, and shiftedJet() makes a partner
	// whose displacement is known in advance, so disp() can be judged by the shift it returns. An
	// array lends one jet object that each query points at another cue, so the tests compare it
	// with jets they kept themselves. The allocation counter is shared global state and is
	// switched on only around the calls it measures.
	class GaborTest : public InitAllTest
	{
	};

	const double piG = 3.14159265358979323846;
	// Phase units per radian: a full turn is 65536 units, so one radian is about 10430.4 of them.
	const double cG = 65536.0 / ( 2.0 * piG );

	/** the usual bank: 5 levels of 8 directions from pi/2 down by 1/sqrt(2) */
	egc_GaborParam bank()
	{
		egc_GaborParam pL;
		// Kernels are stored level by level, so index = level * 8 + direction. Index 8 is
		// direction 0 of level 1, with magnitude pi/2 / sqrt(2), about 1.11.
		pL.init( 5, 8, piG / 2.0, 1.0 / std::sqrt( 2.0 ), 2.0 * piG, 1.0 );
		return pL;
	}

	/** a unit-length jet of the bank with seeded magnitudes and phases */
	egc_APhCue unitJet( const egc_GaborParam& paramA, unsigned seedA )
	{
		egc_APhCue jL;
		jL.gaborParamE = paramA;
		jL.size( paramA.size() );
		// Seeding here makes each jet depend on seedA alone, whatever ran before it.
		srand( seedA );
		for( int32 iL = 0; iL < jL.size(); iL++ )
		{
			// The magnitudes lie between 0.2 and 1.2, so no kernel drops out of a comparison for
			// want of weight.
			jL[ iL ].abs = 0.2f + float( rand() % 1000 ) / 1000.0f;
			jL[ iL ].phase.valueE = uint16( rand() & 0xFFFF );
		}
		// Unit length is what lets the tests expect a similarity of 1 for a jet with itself.
		jL.normalize();
		return jL;
	}

	/** jetA with every phase advanced by kx dx - ky dy */
	egc_APhCue shiftedJet( const egc_APhCue& jetA, double dxA, double dyA )
	{
		egc_APhCue jL = jetA;
		for( int32 iL = 0; iL < jL.size(); iL++ )
		{
			const ets_Float2DVec& kL = jL.gaborParamE.kArrE[ iL ];
			// The y term is subtracted because image rows grow downwards while the wave vectors
			// have y pointing up.
			double phiL = double( kL.x ) * dxA - double( kL.y ) * dyA;
			// With k = (pi/2, 0) and dx = 0.6 the step is 0.15 of a turn, 9830 units. Masking
			// turns a negative step into its 16-bit equivalent, e.g. -16384 into 49152, so that
			// the sum wraps as an angle does.
			jL[ iL ].phase.valueE = uint16( jL[ iL ].phase.valueE + uint16( int32( std::lrint( phiL * cG ) ) & 0xFFFF ) );
		}
		return jL;
	}
}

TEST_F( GaborTest, ParametricBanksCoverTheHalfTurnFromTheHighestFrequency )
{
	egc_GaborParam pL = bank();
	ASSERT_EQ( pL.size(), 40 );
	EXPECT_EQ( pL.kArrE[ 0 ], ets_Float2DVec( float( piG / 2.0 ), 0.0f ) );
	// Kernel 8 opens the second level, so its magnitude shows that the factor is applied once per
	// level and not per direction.
	EXPECT_NEAR( pL.kNormArrE[ 8 ], piG / ( 2.0 * std::sqrt( 2.0 ) ), 1e-6 );
	EXPECT_TRUE( pL.sortedE );
	EXPECT_TRUE( pL.parametricE );
	auto rowsL = pythonRows( "gabor_waves.py", "5 8 1.5707963267948966 0.7071067811865476" );
	ASSERT_EQ( rowsL.size(), 40u );
	for( int32 iL = 0; iL < 40; iL++ )
	{
		EXPECT_NEAR( pL.kArrE[ iL ].x, rowsL[ size_t( iL ) ][ 0 ], 1e-7 ) << iL;
		EXPECT_NEAR( pL.kArrE[ iL ].y, rowsL[ size_t( iL ) ][ 1 ], 1e-7 ) << iL;
		EXPECT_EQ( pL.sigmaArrE[ iL ], float( 2.0 * piG ) );
	}

	// A number of levels to skip with the two indices expected for it: the begin index counts from
	// the front of the bank, the end index from its back.
	struct Range
	{
		int32 skipE;
		int32 beginE;
		int32 endE;
	};
	// Skipping s levels gives begin 8 * s and end 40 - 8 * s; for s = 1 that is 8 and 32. From s =
	// 5 on nothing is left, and the results stay at 40 and 0 instead of running out of the bank.
	for( Range rL : { Range{ 0, 0, 40 }, Range{ 1, 8, 32 }, Range{ 2, 16, 24 }, Range{ 4, 32, 8 }, Range{ 5, 40, 0 }, Range{ 9, 40, 0 } } )
	{
		EXPECT_EQ( pL.highLevelBeginIndex( rL.skipE ), rL.beginE ) << rL.skipE;
		EXPECT_EQ( pL.lowLevelEndIndex( rL.skipE ), rL.endE ) << rL.skipE;
	}
	egc_GaborParam flatL;
	// A factor of 1 gives both levels the same magnitude, and equal neighbours still count as
	// sorted.
	flatL.init( 2, 4, 1.0, 1.0, 3.0, 1.0 );
	EXPECT_TRUE( flatL.sortedE );
	egc_GaborParam risingL;
	// A factor above 1 makes the second level higher than the first. Splitting by level through an
	// index needs descending magnitudes, so both index queries throw for this bank.
	risingL.init( 2, 4, 1.0, 1.5, 3.0, 1.0 );
	EXPECT_FALSE( risingL.sortedE );
	EXPECT_EQ( errorOf( [ & ] { risingL.highLevelBeginIndex( 1 ); } ),
	           "ert_Error int32 egc_GaborParam::highLevelBeginIndex( int32 skipHighLevelsA ) const: parameters are not sorted" );
	EXPECT_EQ( errorOf( [ & ] { risingL.lowLevelEndIndex( 1 ); } ),
	           "ert_Error int32 egc_GaborParam::lowLevelEndIndex( int32 skipHighLevelsA ) const: parameter are not sorted" );
}

TEST_F( GaborTest, BanksCompareWithTheLibraryToleranceAndStream )
{
	egc_GaborParam pL = bank();
	// The two relative changes lie on either side of the comparison tolerance: 5e-5 still compares
	// equal, 2e-4 does not.
	for( double relL : { 5e-5, 2e-4 } )
	{
		egc_GaborParam qL;
		qL.init( 5, 8, piG / 2.0 * ( 1.0 + relL ), 1.0 / std::sqrt( 2.0 ), 2.0 * piG, 1.0 );
		EXPECT_EQ( pL == qL, relL < 1e-4 ) << relL;
	}
	egc_GaborParam precL;
	// Precision is part of operator==, so a bank that differs in nothing else is unequal until
	// equalIgnoringPrecision() is used.
	precL.init( 5, 8, piG / 2.0, 1.0 / std::sqrt( 2.0 ), 2.0 * piG, 2.0 );
	EXPECT_FALSE( pL == precL );
	EXPECT_TRUE( pL.equalIgnoringPrecision( precL ) );

	// the parametric text form holds the settings only and rebuilds the same bank
	std::string textL = toText( pL );
	EXPECT_EQ( textL.find( "k arr" ), std::string::npos );
	EXPECT_NE( textL.find( "egc_GaborParam version = 1.00\nlevels =     5\ndirections = 8\n" ), std::string::npos ) << textL;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		egc_GaborParam backL = fromData< egc_GaborParam >( toText( pL, typeL ), typeL );
		EXPECT_TRUE( backL == pL );
		EXPECT_TRUE( backL.kArrE.isEqual( pL.kArrE ) );
	}

	// explicit sets: sorted unless a magnitude rises by more than 0.1 %
	for( float riseL : { 1.0005f, 1.002f } )
	{
		egc_GaborParam eL;
		// Setting kernels one by one leaves the set without level and direction settings to
		// rebuild it from, so its text form has to list the wave vectors themselves.
		eL.size( 3 );
		eL.set( 0, ets_Float2DVec( 1.0f, 0.0f ), 2.0f, 1.0f );
		eL.set( 1, ets_Float2DVec( 0.0f, 0.5f ), 2.0f, 1.0f );
		eL.set( 2, ets_Float2DVec( 0.5f * riseL, 0.0f ), 2.0f, 1.0f );
		EXPECT_FALSE( eL.parametricE );
		egc_GaborParam backL = fromData< egc_GaborParam >( toText( eL ) );
		// The last magnitude rises over its predecessor by 0.05 % in the first pass and by 0.2 %
		// in the second, so only the second set is read back as unsorted.
		EXPECT_EQ( backL.sortedE, riseL < 1.001f ) << riseL;
		EXPECT_FALSE( backL.parametricE );
		EXPECT_FLOAT_EQ( backL.kNormArrE[ 2 ], 0.5f * riseL );
		EXPECT_NE( toText( eL ).find( "k arr =         " ), std::string::npos );
	}
	// a stream describes at most 65,536 kernels and levels (no empty levels by the billion either)
	for( const char* sizeL : { "levels = 100000\ndirections = 100000\n", "levels = 2000000000\ndirections = 0\n" } )
		EXPECT_NE( errorOf( [ & ] { fromData< egc_GaborParam >( std::string( "egc_GaborParam egc_GaborParam version = 1.00\n" ) + sizeL +
		                                                        "maximum = 1\nfactor = 1\nsigma = 1\nprecision = 1\n" ); } ).find( "levels of" ),
		           std::string::npos ) << sizeL;
}

TEST_F( GaborTest, TheLibraryCreatesItsClassesAndPicksTransforms )
{
	EXPECT_EQ( errorOf( [] { egc_create( 0x16000 ); } ),
	           "ert_Error ebs_Object* egc_create( uint32 classIdA ): creation of class 'egc_NoClass' is disabled or not implemented" );
	// 0x16023 is 90147 in decimal, the form in which the message prints an unknown id.
	EXPECT_EQ( errorOf( [] { egc_create( 0x16023 ); } ),
	           "ert_Error ebs_Object* egc_create( uint32 classIdA ): cannot create class of type number '90147' class is not registred" );
	for( uint32 idL : { egc_GaborParam_ID, egc_AbsCue_ID, egc_APhCue_ID, egc_AbsHomCueArr_ID, egc_APhHomCueArr_ID } )
	{
		ebs_ObjectPtr pL( ert_handOver( egc_create( idL ) ) );
		EXPECT_EQ( pL->classId().idE, idL );
	}
	struct Pick
	{
		uint32 cueE;
		int32 precisionE;
		const char* trafoE;
	};
	// The same precision number can mean different transforms: 2 picks the pyramid for magnitude
	// jets but the spatial transform for jets with phases, while 0 and 1 pick the same kind for
	// both.
	const Pick picksL[] = {
		{ egc_AbsCue_ID, 1, "egc_AbsHomTrf" }, { egc_AbsCue_ID, 0, "egc_AbsPyrTrf" }, { egc_AbsCue_ID, 2, "egc_AbsPyrTrf" },
		{ egc_AbsCue_ID, 3, "egc_APhSpcTrf" }, { egc_APhCue_ID, 0, "egc_APhPyrTrf" }, { egc_APhCue_ID, 1, "egc_APhHomTrf" },
		{ egc_APhCue_ID, 2, "egc_APhSpcTrf" },
	};
	for( const Pick& pL : picksL ) EXPECT_STREQ( egc_trafoClassId( egc_cid( pL.cueE ), pL.precisionE ).nameE, pL.trafoE ) << pL.precisionE;
	EXPECT_EQ( errorOf( [] { egc_createTrafo( evc_cid( evc_FloatCue_ID ), egc_GaborParam(), 1 ); } ),
	           "ert_Error ebs_ObjectPtr egc_createTrafo( const ebs_ClassId& cueCidA, const egc_GaborParam& gaborParamA, int32 precisionA ): cannot create trfo object for cue 'evc_FloatCue' " );
}

TEST_F( GaborTest, KernelShapesMatchOpenCVsGaborKernels )
{
	egc_GaborParam pL = bank();
	// These indices reach levels 0, 1, 2 and 4 in different directions, so both mask size and
	// orientation vary.
	for( int32 iL : { 0, 3, 9, 22, 39 } )
	{
		const ets_Float2DVec& kL = pL.kArrE[ iL ];
		double normL = std::sqrt( double( kL.x ) * kL.x + double( kL.y ) * kL.y );
		double widthL = pL.sigmaArrE[ iL ] / normL; // the envelope's width in pixels
		// The mask reaches 2.5 envelope widths to each side and is odd by construction. Kernel 0
		// has width 2 pi / (pi/2) = 4 pixels, which gives 2 * 10 + 1 = 21.
		int32 sL = 2 * int32( 2.5 * widthL ) + 1;
		ebs_FloatArr reL, imL;
		egc_gaborMask( kL, pL.sigmaArrE[ iL ], sL, reL, imL );
		double thetaL = std::atan2( double( kL.y ), double( kL.x ) );
		std::vector< double > cvReL = opencv_reference::gaborKernel( sL, widthL, thetaL, 2.0 * piG / normL, 1.0, 0.0 );
		// A phase offset of -pi/2 turns OpenCV's cosine into a sine, which is the imaginary part
		// of the kernel.
		std::vector< double > cvImL = opencv_reference::gaborKernel( sL, widthL, thetaL, 2.0 * piG / normL, 1.0, -piG / 2.0 );
		// both without their mean, scaled by the largest real value; OpenCV's rows run from y = h up
		auto prepare = []( std::vector< double >& vA )
		{
			double meanL = 0.0;
			for( double xL : vA ) meanL += xL;
			meanL /= double( vA.size() );
			// Subtracting the mean makes the entries sum to zero, so the reference no longer
			// responds to constant brightness.
			for( double& xL : vA ) xL -= meanL;
		};
		prepare( cvReL );
		prepare( cvImL );
		std::vector< double > oursReL, oursImL;
		for( int32 rL = sL - 1; rL >= 0; rL-- )
			for( int32 cL = 0; cL < sL; cL++ )
			{
				oursReL.push_back( reL[ rL * sL + cL ] );
				oursImL.push_back( imL[ rL * sL + cL ] );
			}
		double maxOursL = 0.0, maxCvL = 0.0;
		for( size_t jL = 0; jL < oursReL.size(); jL++ )
		{
			// The maximum is taken from the real parts and later divides both parts, so a wrong
			// ratio between real and imaginary part would still show.
			maxOursL = std::max( maxOursL, std::fabs( oursReL[ jL ] ) );
			maxCvL = std::max( maxCvL, std::fabs( cvReL[ jL ] ) );
		}
		double worstL = 0.0;
		for( size_t jL = 0; jL < oursReL.size(); jL++ )
		{
			worstL = std::max( worstL, std::fabs( oursReL[ jL ] / maxOursL - cvReL[ jL ] / maxCvL ) );
			worstL = std::max( worstL, std::fabs( oursImL[ jL ] / maxOursL - cvImL[ jL ] / maxCvL ) );
		}
		EXPECT_LT( worstL, 1e-3 ) << "kernel " << iL << ", mask " << sL;
	}
	ebs_FloatArr reL, imL;
	// An even mask has no centre pixel, hence the refusal of size 4.
	EXPECT_NE( errorOf( [ & ] { egc_gaborMask( pL.kArrE[ 0 ], 1.0f, 4, reL, imL ); } ).find( "is not odd" ), std::string::npos );
}

TEST_F( GaborTest, JetsGiveSimilaritiesAndPhaseDisplacements )
{
	egc_GaborParam pL = bank();
	egc_APhCue aL = unitJet( pL, 3 );
	egc_APhCue sameL = aL;
	// The start value is far from the expected zero, so a disp() that left its output untouched
	// would be noticed.
	ets_Float2DVec dL( 9.0f, 9.0f );
	EXPECT_NEAR( aL.sim( sameL ), 1.0f, 1e-5 );
	EXPECT_NEAR( aL.disp( sameL, dL ), 1.0f, 1e-5 );
	EXPECT_NEAR( dL.x, 0.0f, 1e-6 );
	EXPECT_NEAR( dL.y, 0.0f, 1e-6 );

	// the first jet's phases lead by k . d (y down): the shift is found, even where the high
	// frequencies wrap, and the similarity is that of the unshifted jets
	struct Shift
	{
		double dxE;
		double dyE;
	};
	// A shift of 2.5 pixels advances a kernel with k = (pi/2, 0) by 3.93 rad, more than half a
	// turn, so its phase difference alone would point the wrong way.
	for( Shift sL : { Shift{ 0.6, -0.3 }, Shift{ 2.5, -1.5 }, Shift{ -3.0, 2.0 } } )
	{
		egc_APhCue leadL = shiftedJet( aL, sL.dxE, sL.dyE );
		// The jet the method is called on is the one whose phases lead; exchanging the two jets
		// would negate the phase differences and with them the shift.
		float simL = leadL.disp( aL, dL );
		EXPECT_NEAR( dL.x, sL.dxE, 2e-3 ) << sL.dxE << ", " << sL.dyE;
		EXPECT_NEAR( dL.y, sL.dyE, 2e-3 ) << sL.dxE << ", " << sL.dyE;
		EXPECT_NEAR( simL, 1.0f, 1e-4 );
		// magnitudes alone ignore the phases
		EXPECT_NEAR( leadL.sim( aL ), 1.0f, 1e-5 );
	}

	// one kernel: nothing to solve
	egc_APhCue oneL;
	oneL.gaborParamE = pL;
	// A single wave vector gives one equation for the two unknowns dx and dy, so disp() reports
	// similarity 0 and a zero shift.
	oneL.size( 1 );
	oneL[ 0 ] = ebs_AbsPhase( 1.0f, ebs_Phase( 1000 ) );
	EXPECT_EQ( oneL.disp( aL, dL ), 0.0f );
	EXPECT_EQ( dL, ets_Float2DVec( 0.0f, 0.0f ) );
	// residuals wrap through 16 bits
	EXPECT_EQ( egc_phaseDiff( int16( uint16( 40000 ) ), 0.0f ), -25536 );
	// The second argument is in radians: 30000 - ( -10000 ) = 40000, which wraps to 40000 - 65536
	// = -25536.
	EXPECT_EQ( egc_phaseDiff( 30000, float( -10000.0 / cG ) ), -25536 );

	// the range form is normalised over its kernels
	egc_APhCue halfL = aL;
	for( int32 iL = 0; iL < halfL.size(); iL++ ) halfL[ iL ].abs *= 0.5f;
	EXPECT_NEAR( halfL.dispRange( aL, 8, 16, dL ), 1.0f, 1e-4 );
	EXPECT_NEAR( halfL.simAbsRange( aL, 8, 16 ), 1.0f, 1e-5 );
	// simAbs() does not normalise, so halved magnitudes halve the result, while the range forms
	// above still give 1.
	EXPECT_NEAR( halfL.simAbs( aL ), 0.5f, 1e-5 );

	// no allocation on the comparison paths
	allocationsG = 0;
	// Counting is on for the next statement only, so that allocations made by the test macros are
	// not included.
	countingG = true;
	// All results go into one sum that is checked below, which keeps the calls from being dropped
	// as unused.
	float sinkL = aL.sim( sameL ) + aL.disp( sameL, dL ) + aL.simAbsRange( sameL, 0, 40 ) + aL.dispRange( sameL, 0, 40, dL );
	countingG = false;
	EXPECT_EQ( allocationsG.load(), 0 );
	EXPECT_GT( sinkL, 0.0f );
}

TEST_F( GaborTest, JetsRefuseWhatTheyCannotRead )
{
	egc_GaborParam pL = bank();
	egc_APhCue aL = unitJet( pL, 5 );
	egc_APhCue shortL;
	shortL.gaborParamE = pL;
	shortL.size( 39 );
	ets_Float2DVec dL;
	EXPECT_NE( errorOf( [ & ] { aL.disp( shortL, dL ); } ).find( "cueA has 39 values, 40 needed" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { aL.simAbs( shortL ); } ).find( "cueA has 39 values, 40 needed" ), std::string::npos );
	egc_APhCue bareL = aL;
	bareL.gaborParamE = egc_GaborParam();
	EXPECT_NE( errorOf( [ & ] { bareL.disp( aL, dL ); } ).find( "40 values for 0 kernels" ), std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { aL.sim( evc_FloatCue() ); } ),
	           "ert_Error float egc_APhCue::sim( const evc_Cue& cueA ) const: cannot compare egc_APhCue to evc_FloatCue" );
	// Start 30 and count 11 end at 41, one past the 40 kernels.
	EXPECT_NE( errorOf( [ & ] { aL.dispRange( aL, 30, 11, dL ); } ).rfind( "ert_RangeError", 0 ), std::string::npos );

	egc_AbsCue absL;
	// Assigning a jet with phases to a magnitude jet keeps the magnitudes only. The opposite
	// direction is refused further down, since the phases cannot be recovered.
	absL = aL;
	EXPECT_EQ( absL.size(), 40 );
	EXPECT_EQ( absL[ 7 ], aL[ 7 ].abs );
	EXPECT_NEAR( absL.sim( aL ), 1.0f, 1e-5 );
	EXPECT_NEAR( aL.sim( absL ), 1.0f, 1e-5 );
	EXPECT_NEAR( absL.sim( absL ), 1.0f, 1e-5 );
	EXPECT_EQ( errorOf( [ & ] { absL.sim( shortL ); } ),
	           "ert_Error float egc_AbsCue::sim( const evc_APhCue& cueA ) const: *this (40) and cueA (39) differ in size" );
	egc_AbsCue shortAbsL;
	shortAbsL = shortL;
	EXPECT_NE( errorOf( [ & ] { absL.sim( shortAbsL ); } ).find( "differ in size" ), std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { aL = static_cast< const ebs_Object& >( absL ); } ),
	           "ert_Error ebs_Object& egc_APhCue::operator=( const ebs_Object& objectA ) : cannot convert class 'egc_AbsCue&' into 'egc_APhCue&'" );
	EXPECT_NE( errorOf( [ & ] { absL.disp( aL, dL ); } ).find( "cannot compute disparity" ), std::string::npos );

	egc_AbsCue zeroL;
	zeroL.size( 3 );
	for( int32 iL = 0; iL < 3; iL++ ) zeroL[ iL ] = 0.0f;
	// A zero jet has length 0; normalising it must leave zeros and not divide into NaN.
	zeroL.normalize();
	EXPECT_EQ( zeroL[ 1 ], 0.0f );

	// streams: both forms back, and a value count other than the bank's is refused
	// (text keeps the printed digits: read back, it prints the same)
	EXPECT_TRUE( fromData< egc_APhCue >( toText( aL, esm_IO_BINARY ), esm_IO_BINARY ) == aL );
	EXPECT_TRUE( fromData< egc_AbsCue >( toText( absL, esm_IO_BINARY ), esm_IO_BINARY ) == absL );
	EXPECT_EQ( toText( fromData< egc_APhCue >( toText( aL ) ) ), toText( aL ) );
	EXPECT_EQ( toText( fromData< egc_AbsCue >( toText( absL ) ) ), toText( absL ) );
	EXPECT_NE( toText( absL ).find( "gabor param ref = egc_GaborParam" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fromData< egc_APhCue >( toText( shortL ) ); } ).find( "39 values for 40 kernels" ), std::string::npos );
}

TEST_F( GaborTest, HomogeneousArraysLendOneJet )
{
	egc_GaborParam pL = bank();
	egc_APhHomCueArr arrL;
	arrL.init( 3, pL );
	std::vector< egc_APhCue > jetsL;
	for( int32 iL = 0; iL < 3; iL++ )
	{
		// The jets are kept outside the array as well, because what cue() returns changes with the
		// next query.
		jetsL.push_back( unitJet( pL, unsigned( 10 + iL ) ) );
		arrL.cue( iL, jetsL.back() );
	}
	const evc_Cue& firstL = arrL.cue( 0 );
	EXPECT_TRUE( firstL == jetsL[ 0 ] );
	arrL.cue( 2 );
	EXPECT_TRUE( firstL == jetsL[ 2 ] ); // the same object, now showing cue 2
	EXPECT_EQ( &firstL, &arrL.cue( 1 ) );
	EXPECT_NE( errorOf( [ & ] { arrL.cue( 3 ); } ).rfind( "ert_RangeError", 0 ), std::string::npos );

	for( int32 countL : { 5, 2 } )
	{
		egc_APhHomCueArr otherL = arrL;
		otherL.init( countL, pL );
		// Initialising again resizes the value store with the cue count, growing it to 200 values
		// for 5 cues and shrinking it to 80 for 2.
		EXPECT_EQ( otherL.valueArr().size(), countL * 40 );
		EXPECT_EQ( otherL.size(), countL );
	}

	// the collection compares jet by jet; a shifted copy gives the shift
	egc_APhHomCueArr shiftedL;
	shiftedL.init( 3, pL );
	for( int32 iL = 0; iL < 3; iL++ ) shiftedL.cue( iL, shiftedJet( jetsL[ size_t( iL ) ], 1.0, 0.5 ) );
	ets_Float2DVec dL;
	EXPECT_NEAR( shiftedL.disp( arrL, dL ), 1.0f, 1e-4 );
	EXPECT_NEAR( dL.x, 1.0f, 2e-3 );
	EXPECT_NEAR( dL.y, 0.5f, 2e-3 );
	EXPECT_NEAR( shiftedL.sim( arrL ), 1.0f, 1e-5 );

	egc_AbsHomCueArr absL;
	// The cast to the base class selects the general assignment, which examines the source's class
	// at run time.
	absL = static_cast< const ebs_Object& >( arrL );
	EXPECT_EQ( absL.size(), 3 );
	EXPECT_TRUE( absL.gaborParam() == pL );
	EXPECT_EQ( static_cast< const egc_AbsCue& >( absL.cue( 1 ) )[ 4 ], jetsL[ 1 ][ 4 ].abs );
	EXPECT_EQ( errorOf( [ & ] { arrL = static_cast< const ebs_Object& >( absL ); } ),
	           "ert_Error ebs_Object& egc_APhHomCueArr::operator=( const ebs_Object& objectA ) : cannot convert class 'egc_AbsHomCueArr&' into 'egc_APhHomCueArr&'" );

	EXPECT_TRUE( fromData< egc_APhHomCueArr >( toText( arrL, esm_IO_BINARY ), esm_IO_BINARY ) == arrL );
	EXPECT_TRUE( fromData< egc_AbsHomCueArr >( toText( absL, esm_IO_BINARY ), esm_IO_BINARY ) == absL );
	EXPECT_EQ( toText( fromData< egc_APhHomCueArr >( toText( arrL ) ) ), toText( arrL ) );
	EXPECT_EQ( toText( fromData< egc_AbsHomCueArr >( toText( absL ) ) ), toText( absL ) );
	egc_APhHomCueArr emptyL;
	emptyL.init( 0, pL );
	std::string textL = toText( emptyL );
	EXPECT_NE( textL.find( "number of cues = 0\ncue data:\n" ), std::string::npos ) << textL;
	EXPECT_EQ( fromData< egc_APhHomCueArr >( textL ).size(), 0 );
	std::string newerL = textL;
	// The replacement is as long as the original, so only the version number changes; a newer
	// version must be refused.
	newerL.replace( newerL.find( "version = 1.00" ), 14, "version = 1.01" );
	EXPECT_NE( errorOf( [ & ] { fromData< egc_APhHomCueArr >( newerL ); } ), "" );
	// the values must be exactly count x cue size
	std::string shortL = toText( arrL );
	// Claiming 4 cues asks for 160 values while the text still holds 120.
	shortL.replace( shortL.find( "number of cues = 3" ), 18, "number of cues = 4" );
	EXPECT_NE( errorOf( [ & ] { fromData< egc_APhHomCueArr >( shortL ); } ).find( "120 values for 4 cues of 40" ), std::string::npos );

	// attached values are lent, not copied
	std::vector< ebs_AbsPhase > outsideL( 80 );
	// Value 45 = 1 * 40 + 5 is kernel 5 of cue 1.
	outsideL[ 45 ].abs = 0.25f;
	egc_APhHomCueArr lentL;
	lentL.init( 0, pL );
	// The array reads outsideL's memory directly, so the vector must outlive it and must not
	// reallocate meanwhile.
	lentL.attach( 2, outsideL.data() );
	EXPECT_EQ( static_cast< const egc_APhCue& >( lentL.cue( 1 ) )[ 5 ].abs, 0.25f );
}
