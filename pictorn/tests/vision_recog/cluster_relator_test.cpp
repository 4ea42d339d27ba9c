// Cluster relators (norms, deterministic pair sampling, the size map) and group cues with their
// relator (statistics over members, nesting, negative similarities, the median).

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ebs_Framework.h"
#include "evc_FloatCue.h"
#include "recog_fakes.h"
#include "vfr_ClusterRelators.h"
#include "vfr_GroupCue.h"
#include "vfr_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class ClusterRelatorTest : public testing::Test
	{
	protected:
		// Runs before each test, so rft_init() is called repeatedly in one process and has to
		// tolerate that.
		void SetUp() override { rft_init(); }
	};

	/** the cues firstA ... firstA + nA - 1 */
	ebs_ObjectArr cluster( int32 firstA, int32 nA )
	{
		ebs_ObjectArr aL;
		// The number given to a cue is its row or column in the similarity table of
		// rft_MatrixRelator, so firstA + nA must not exceed the table's size.
		for( int32 iL = 0; iL < nA; iL++ ) aL.append() = rft_IdxCue( firstA + iL );
		return aL;
	}

	/** distinct similarities: pair (i, j) gets a value of its own */
	rft_MatrixRelator distinct( int32 nA )
	{
		rft_MatrixRelator rL( nA, 0.0f );
		// The values are reproducible and lie between 0 and 0.999. Pair (0, 100) gives 10472900 %
		// 1000 = 900, hence 0.9. For the 200 cues used here the sum stays far below the int32
		// limit.
		for( int32 iL = 0; iL < nA; iL++ )
			for( int32 jL = iL + 1; jL < nA; jL++ ) rL.set( iL, jL, float( ( iL * 7919 + jL * 104729 ) % 1000 ) / 1000.0f );
		return rL;
	}

	/** a group of cues 1 ... whose similarities to probe 0 are simsA */
	vfr_GroupCue group( std::initializer_list< float > simsA, rft_MatrixRelator& relA )
	{
		// Filling the group also writes to relA: entries (0, 1), (0, 2) and so on are overwritten.
		// Groups built one after the other on the same table therefore share entries, and an
		// earlier group sees the similarities of the latest one.
		vfr_GroupCue gL;
		int32 iL = 1;
		for( float sL : simsA )
		{
			relA.set( 0, iL, sL );
			// The index advances only here, after set() has used it, so the table entry and the
			// cue carry the same number.
			gL.cueArrE.append() = rft_IdxCue( iL++ );
		}
		return gL;
	}

	vfr_GroupRelator groupRelator( vfr_GroupSimType typeA, const rft_MatrixRelator& subA, bool negA = false )
	{
		vfr_GroupRelator rL;
		rL.simTypeE = typeA;
		rL.negSimHandlingE = negA;
		// The relator keeps its own copy of the table, so a later set() on subA does not reach a
		// relator that is already built.
		rL.subRelatorE = subA;
		return rL;
	}
}

TEST_F( ClusterRelatorTest, MinimalStandardGeneratorCheckValue )
{
	// This is the generator x = 16807 * x mod ( 2^31 - 1 ). Its published check is the value
	// reached from seed 1 after 10000 steps, which shows that the product is reduced without
	// overflow. A seed of 0 would stay 0 for good, hence its replacement by 1.
	int32 xL = 1;
	for( int32 iL = 0; iL < 10000; iL++ ) xL = ebs_random( xL );
	EXPECT_EQ( xL, 1043618065 );
	EXPECT_EQ( ebs_random( 0 ), 16807 ); // 0 taken as 1
}

TEST_F( ClusterRelatorTest, NormsOverAllPairsBelowTheCap )
{
	rft_MatrixRelator rL( 8, 0.0f );
	rL.set( 0, 4, 0.2f );
	rL.set( 0, 5, 0.4f );
	rL.set( 1, 4, 0.9f );
	rL.set( 1, 5, -0.1f );
	vfr_StdClusterRelator cL;
	const ebs_ObjectArr aL = cluster( 0, 2 ), bL = cluster( 4, 2 );
	struct Case { vfr_SimNorm norm; double value; };
	// The four pairs hold 0.2, 0.4, 0.9 and -0.1. The average is 1.4 / 4 = 0.35, so the negative
	// value counts with its sign, while RMS counts its square. A norm value outside the enum gives
	// 0 rather than an error.
	for( const Case& kL : { Case{ vfr_SIM_NORM_MAX, 0.9 }, Case{ vfr_SIM_NORM_AVG, 0.35 }, Case{ vfr_SIM_NORM_RMS, std::sqrt( ( 0.04 + 0.16 + 0.81 + 0.01 ) / 4 ) },
	                        Case{ vfr_SimNorm( 7 ), 0.0 } } )
	{
		cL.compareClustersNormE = kL.norm;
		EXPECT_NEAR( cL.sim( rL, aL, bL ), kL.value, 1e-6 ) << int( kL.norm );
		// An empty cluster has no pairs to divide by; the answer is 0 under each of these norms.
		EXPECT_EQ( cL.sim( rL, aL, ebs_ObjectArr() ), 0.0f );
	}
	// MAX never goes below 0
	rft_MatrixRelator negL( 8, -0.5f );
	// Comparing one cue with a cluster has a norm setting of its own, separate from
	// compareClustersNormE, which the loop above varied.
	cL.compareToClusterNormE = vfr_SIM_NORM_MAX;
	EXPECT_EQ( cL.sim( negL, rft_IdxCue( 0 ), cluster( 4, 3 ) ), 0.0f );
	EXPECT_EQ( cL.sim( negL, rft_IdxCue( 0 ), ebs_ObjectArr() ), 0.0f );
	cL.compareToClusterNormE = vfr_SIM_NORM_AVG;
	// Cue 1 against cues 4 and 5: ( 0.9 - 0.1 ) / 2 = 0.4.
	EXPECT_FLOAT_EQ( cL.sim( rL, rft_IdxCue( 1 ), bL ), 0.4f );
}

TEST_F( ClusterRelatorTest, LargeClustersAreSampledDeterministically )
{
	const rft_MatrixRelator rL = distinct( 200 );
	vfr_StdClusterRelator cL;
	cL.compareClustersNormE = vfr_SIM_NORM_AVG;
	const ebs_ObjectArr aL = cluster( 0, 100 ), bL = cluster( 100, 100 ), cL99 = cluster( 0, 99 );

	// 99 x 100 = 9900 pairs: all of them
	rL.callsE = 0;
	// The reference mean is summed in double straight from the table, where pair (i, j) sits at i
	// * 200 + j.
	double sumL = 0.0;
	for( int32 iL = 0; iL < 99; iL++ )
		for( int32 jL = 100; jL < 200; jL++ ) sumL += rL.simE[ size_t( iL ) * 200 + size_t( jL ) ];
	EXPECT_NEAR( cL.sim( rL, cL99, bL ), sumL / 9900, 1e-6 );
	EXPECT_EQ( rL.callsE, 9900 );

	// 100 x 100 is not below the cap: 10000 sampled pairs, the same on every call
	rL.callsE = 0;
	// Sampling costs 10000 calls however large the clusters are. Repeating the call must give the
	// identical float, so the random sequence has to restart with each comparison instead of
	// running on.
	const float s1L = cL.sim( rL, aL, bL );
	EXPECT_EQ( rL.callsE, 10000 );
	EXPECT_EQ( cL.sim( rL, aL, bL ), s1L );
	sumL = 0.0;
	for( int32 iL = 0; iL < 100; iL++ )
		for( int32 jL = 100; jL < 200; jL++ ) sumL += rL.simE[ size_t( iL ) * 200 + size_t( jL ) ];
	// Random draws hit some pairs twice and miss others, so the result must differ from the full
	// mean; equality would mean that all pairs had been used.
	EXPECT_NE( s1L, float( sumL / 10000 ) );
	// Values spread evenly over 0 to 1 have a deviation of about 0.29, so the mean of 10000 draws
	// is off by roughly 0.003. The tolerance of 0.02 leaves ample room.
	EXPECT_NEAR( s1L, sumL / 10000, 0.02 );
	// A cap of -1 switches sampling off, and the exact mean over all 10000 pairs returns.
	cL.compareClustersPairsCapE = -1;
	EXPECT_NEAR( cL.sim( rL, aL, bL ), sumL / 10000, 1e-6 );
}

TEST_F( ClusterRelatorTest, SizeMapAndItsChecks )
{
	rft_MatrixRelator rL( 12, 0.0f );
	for( int32 iL = 1; iL <= 10; iL++ ) rL.set( 0, iL, 0.5f );
	vfr_StdClusterRelator stdL;
	stdL.compareToClusterNormE = vfr_SIM_NORM_AVG;
	vfr_SimMapClusterRelator mL;
	mL.clusterRelatorE = stdL;
	mL.clusterSizeCapE = 100;
	mL.aE = 0.1f;
	mL.bE = 0.05f;
	mL.tMinE = 0.2f;
	mL.tMaxE = 0.8f;
	// The map is not applied to cue against cluster until the flag is set, so the plain average
	// comes through.
	EXPECT_FLOAT_EQ( mL.sim( rL, rft_IdxCue( 0 ), cluster( 1, 10 ) ), 0.5f );
	mL.applyToCompareToClusterE = true;
	// For 10 members the shift is 0.05. Scores between tMinE and tMaxE get it in full: 0.5 becomes
	// 0.55.
	EXPECT_FLOAT_EQ( mL.sim( rL, rft_IdxCue( 0 ), cluster( 1, 10 ) ), 0.55f );
	// Below tMinE the score is scaled so that 0 stays 0 and 0.2 meets 0.25: 0.1 * 0.25 / 0.2 =
	// 0.125. Above tMaxE the same happens towards 1: 1 - 0.1 * 0.15 / 0.2 = 0.925. The map is thus
	// continuous and keeps both ends fixed.
	EXPECT_NEAR( mL.sizeMap( 0.1f, 10 ), 0.125, 1e-6 );
	EXPECT_NEAR( mL.sizeMap( 0.9f, 10 ), 0.925, 1e-6 );
	EXPECT_FLOAT_EQ( mL.sizeMap( 0.0f, 10 ), 0.0f );
	EXPECT_FLOAT_EQ( mL.sizeMap( 1.0f, 10 ), 1.0f );
	// t min 0: a negative score has no range to be scaled in and stays (no division by 0)
	mL.tMinE = 0;
	EXPECT_FLOAT_EQ( mL.sizeMap( -0.2f, 10 ), -0.2f );

	mL.tMinE = 0.2f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfr_SimMapClusterRelator bL = fromData< vfr_SimMapClusterRelator >( toText( mL, typeL ), typeL );
		EXPECT_FLOAT_EQ( bL.sim( rL, rft_IdxCue( 0 ), cluster( 1, 10 ) ), 0.55f );
	}
	std::string tL = toText( mL );
	// Booleans are read in capitals too. Should the text hold no "true", find() gives npos and
	// replace() throws, so the test cannot pass unnoticed.
	tL.replace( tL.find( "true" ), 4, "TRUE" );
	EXPECT_TRUE( fromData< vfr_SimMapClusterRelator >( tL ).applyToCompareToClusterE );
	mL.clusterRelatorE.release();
	EXPECT_NE( errorOf( [ & ] { fromData< vfr_SimMapClusterRelator >( toText( mL ) ); } ).find( "void vfr_SimMapClusterRelator::checkConsistency() const:\nmissing or incorrect clusterRelatorE" ),
	           std::string::npos );
	mL.clusterRelatorE = stdL;
	// 0.95 + 0.1 = 1.05: a shift of the full aE at the upper threshold would leave the range of
	// similarities.
	mL.tMaxE = 0.95f;
	EXPECT_NE( errorOf( [ & ] { fromData< vfr_SimMapClusterRelator >( toText( mL ) ); } ).find( "tMaxE + aE > 1.0" ), std::string::npos );

	stdL.compareClustersNormE = vfr_SIM_NORM_AVG;
	const std::string sL = toText( stdL );
	EXPECT_EQ( toText( fromData< vfr_StdClusterRelator >( sL ) ), sL );
	std::string badL = sL;
	// Both norms are AVG by now, so this alters the first one written. The two names are 16
	// characters long, which leaves the rest of the text in place.
	badL.replace( badL.find( "vfr_SIM_NORM_AVG" ), 16, "vfr_SIM_NORM_MED" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfr_StdClusterRelator >( badL ); } ).find( "could not parse 'vfr_SIM_NORM_MED'" ), std::string::npos );
}

TEST_F( ClusterRelatorTest, GroupStatistics )
{
	rft_MatrixRelator rL( 12, 0.0f );
	const vfr_GroupCue gL = group( { 0.2f, 0.4f, 0.9f }, rL );
	const rft_IdxCue probeL( 0 );
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_AVG, rL ).sim( gL, probeL ), 0.5f );
	// sqrt( ( 0.04 + 0.16 + 0.81 ) / 3 ) = 0.5802.
	EXPECT_NEAR( groupRelator( vfr_GS_RMS, rL ).sim( gL, probeL ), 0.5802, 1e-4 );
	// Here the probe comes first: the group is recognised on either side.
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_MAX, rL ).sim( probeL, gL ), 0.9f );
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_MED, rL ).sim( gL, probeL ), 0.4f );
	// (each group is built before the relator copies the table)
	const vfr_GroupCue evenL = group( { 0.4f, 0.6f }, rL );
	// With an even count the median is the upper of the two middle values, not their mean of 0.5.
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_MED, rL ).sim( evenL, probeL ), 0.6f );
	const vfr_GroupCue halvesL = group( { 0.5f, 0.5f }, rL );
	// The root is taken with the exponent 0.3333, not 1 / 3. The mean cube 0.125 therefore gives
	// about 0.500035 instead of 0.5, and the next check fails if the exponent is made exact.
	EXPECT_NEAR( groupRelator( vfr_GS_RMC, rL ).sim( halvesL, probeL ), std::pow( 0.125, 0.3333 ), 1e-6 );
	EXPECT_GT( groupRelator( vfr_GS_RMC, rL ).sim( halvesL, probeL ), 0.50003f );

	// negative member similarities
	vfr_GroupCue mixedL = group( { -0.5f, 0.3f }, rL );
	// The average of -0.1 is raised to 0. With negative handling on, the negative member is left
	// out and 0.3 remains; when no member remains, the answer is -1. MAX just returns the largest
	// value, even below 0.
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_AVG, rL ).sim( mixedL, probeL ), 0.0f );
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_AVG, rL, true ).sim( mixedL, probeL ), 0.3f );
	const vfr_GroupCue negativeL = group( { -0.5f, -0.3f }, rL );
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_AVG, rL, true ).sim( negativeL, probeL ), -1.0f );
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_MAX, rL, true ).sim( negativeL, probeL ), -0.3f );
	// Building negativeL has overwritten the table, so mixedL now stands for -0.5 and -0.3; the
	// average of -0.4 is still raised to 0.
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_AVG, rL ).sim( mixedL, probeL ), 0.0f );
	EXPECT_EQ( errorOf( [ & ] { groupRelator( vfr_GS_RMS, rL, true ).sim( mixedL, probeL ); } ),
	           "ert_Error float vfr_GroupRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\n neg sim handling not implemented for vfr_GS_RMS" );

	// empty groups
	const vfr_GroupCue emptyL;
	EXPECT_EQ( groupRelator( vfr_GS_MAX, rL ).sim( emptyL, probeL ), 0.0f );
	EXPECT_EQ( groupRelator( vfr_GS_AVG, rL ).sim( emptyL, probeL ), 0.0f );
	// With no member left to average, an empty group is answered like one with negative members
	// only.
	EXPECT_EQ( groupRelator( vfr_GS_AVG, rL, true ).sim( emptyL, probeL ), -1.0f );
	EXPECT_EQ( errorOf( [ & ] { groupRelator( vfr_GS_MED, rL ).sim( emptyL, probeL ); } ),
	           "ert_Error float ebs_FloatArr::percentile( float fractionA ) const: size 0 is too small" );
}

TEST_F( ClusterRelatorTest, MedianMatchesTheHigherPercentileOfNumpy )
{
	// lists of 1 ... 9 similarities
	std::vector< std::vector< float > > listsL;
	uint32 sL = 99;
	for( int32 nL = 1; nL <= 9; nL++ )
	{
		std::vector< float > lL;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			// The unsigned product wraps around, which is well defined. The upper bits are used
			// because the low bits of such a generator repeat quickly; the values end up between
			// -1 and 1 in steps of 0.001.
			sL = sL * 1103515245u + 12345u;
			lL.push_back( float( int32( ( sL >> 16 ) % 2001u ) - 1000 ) / 1000.0f );
		}
		listsL.push_back( lL );
	}
	TempDir dirL;
	std::ostringstream oL;
	// Nine significant digits are enough to restore a float exactly, so numpy works on the same
	// numbers.
	oL.precision( 9 );
	for( const auto& lL : listsL )
	{
		for( float fL : lL ) oL << fL << " ";
		oL << "\n";
	}
	const std::string fileL = dirL.write( "lists.txt", oL.str() );
	const std::string cmdL = "/usr/bin/python3 -c \"import sys, numpy as np\nfor l in open(sys.argv[1]):\n  print(repr(float(np.percentile(np.array([float(v) for v in l.split()], dtype=np.float32), 50, method='higher'))))\" " + fileL;
	FILE* pipeL = popen( cmdL.c_str(), "r" );
	// popen() starts a shell and succeeds even when python or numpy is absent. That case shows up
	// only as too few parsed lines, which the size check below catches.
	ASSERT_NE( pipeL, nullptr );
	std::vector< double > expectL;
	double vL;
	while( fscanf( pipeL, "%lf", &vL ) == 1 ) expectL.push_back( vL );
	pclose( pipeL );
	ASSERT_EQ( expectL.size(), listsL.size() ) << "the numpy oracle did not run";
	for( size_t kL = 0; kL < listsL.size(); kL++ )
	{
		rft_MatrixRelator rL( 12, 0.0f );
		vfr_GroupCue gL;
		for( size_t iL = 0; iL < listsL[ kL ].size(); iL++ )
		{
			rL.set( 0, int32( iL ) + 1, listsL[ kL ][ iL ] );
			gL.cueArrE.append() = rft_IdxCue( int32( iL ) + 1 );
		}
		EXPECT_FLOAT_EQ( groupRelator( vfr_GS_MED, rL ).sim( gL, rft_IdxCue( 0 ) ), float( expectL[ kL ] ) ) << kL;
	}
}

TEST_F( ClusterRelatorTest, NestedGroupsAndTheCuesOwnSimilarity )
{
	// Averages per member of a: cue 1 gives ( 0.2 + 0.6 ) / 2 = 0.4 and cue 2 gives ( 0.8 + 0.4 )
	// / 2 = 0.6, together 0.5. With MAX they are 0.6 and 0.8.
	rft_MatrixRelator rL( 12, 0.0f );
	rL.set( 1, 3, 0.2f );
	rL.set( 1, 4, 0.6f );
	rL.set( 2, 3, 0.8f );
	rL.set( 2, 4, 0.4f );
	vfr_GroupCue aL, bL;
	aL.cueArrE.append() = rft_IdxCue( 1 );
	aL.cueArrE.append() = rft_IdxCue( 2 );
	bL.cueArrE.append() = rft_IdxCue( 3 );
	bL.cueArrE.append() = rft_IdxCue( 4 );
	// AVG over a's members of the AVG over b's members
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_AVG, rL ).sim( aL, bL ), 0.5f );
	// MAX of MAX
	EXPECT_FLOAT_EQ( groupRelator( vfr_GS_MAX, rL ).sim( aL, bL ), 0.8f );

	// without a sub relator: the first cue's own similarity; the group's own best pair
	evc_FloatCue xL, yL;
	xL.vecE.size( 2 );
	xL.vecE[ 0 ] = 1;
	xL.vecE[ 1 ] = 0;
	yL.vecE.size( 2 );
	yL.vecE[ 0 ] = 0;
	yL.vecE[ 1 ] = 1;
	vfr_GroupRelator plainL;
	EXPECT_EQ( plainL.sim( xL, yL ), xL.sim( yL ) );
	vfr_GroupCue gxL, gyL;
	gxL.cueArrE.append() = xL;
	gxL.cueArrE.append() = yL;
	gyL.cueArrE.append() = yL;
	EXPECT_FLOAT_EQ( gxL.sim( gyL ), std::max( { 0.0f, xL.sim( yL ), yL.sim( yL ) } ) );
	EXPECT_EQ( vfr_GroupCue().sim( gyL ), 0.0f );

	// stream forms; the first version carried a discarded "sub dim"
	const vfr_GroupRelator relL = groupRelator( vfr_GS_RMC, rL, true );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfr_GroupRelator r2L = fromData< vfr_GroupRelator >( toText( relL, typeL ), typeL );
		EXPECT_EQ( r2L.simTypeE, vfr_GS_RMC );
		EXPECT_TRUE( r2L.negSimHandlingE );
		const vfr_GroupCue g2L = fromData< vfr_GroupCue >( toText( gxL, typeL ), typeL );
		EXPECT_EQ( g2L.size(), 2 );
	}
	vfr_GroupRelator oldL;
	// Set to true beforehand so that the check can tell a flag left alone from one reset to false:
	// the 1.00 text has no entry for it.
	oldL.negSimHandlingE = true;
	const std::string oldTextL = "vfr_GroupRelator 1.00\nsim type = vfr_GS_AVG\nsub dim = 12\nsub relator = ebs_ObjectRef to NULL\n";
	esm_InMemStream inL( oldTextL.data(), int64( oldTextL.size() ), esm_IO_ASCII );
	oldL.read( inL );
	EXPECT_EQ( oldL.simTypeE, vfr_GS_AVG );
	EXPECT_TRUE( oldL.negSimHandlingE );
	EXPECT_NE( errorOf( [] { fromData< vfr_GroupRelator >( "vfr_GroupRelator 1.01\nsim type = vfr_GS_MEAN\n" ); } ).find( "vfr_GroupSimType vfr_groupSimType( const char* nameA ): could not parse 'vfr_GS_MEAN'" ),
	           std::string::npos );
	EXPECT_EQ( errorOf( [] { vfr_name( vfr_GroupSimType( 9 ) ); } ), "ert_Error const char* vfr_name( vfr_GroupSimType typeA ): unhandled type value '9'" );
}
