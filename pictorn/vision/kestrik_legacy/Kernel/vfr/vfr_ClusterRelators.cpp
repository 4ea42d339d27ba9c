/*
 * Scores how similar two clusters of cues are, or one cue and a cluster, by reducing many single
 * similarities to one number. The caller supplies the relator that compares two cues; the standard
 * cluster relator runs it over the pairs and feeds the results to vfr_SimReduction. The
 * size-mapped relator wraps another cluster relator and shifts its score by an amount that depends
 * on the number of cues or pairs. Both classes write labelled, versioned fields and read them back
 * in the same order.
 */
#include "vfr_ClusterRelators.h"

#include <cmath>
#include <string>

#include "ebs_Framework.h"
#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_Init.h"
#include "esm_Fields.h"
#include "vfr_Init.h"

using namespace esm_fields;

namespace
{

	// The low 12 bits of a class id are its index in the table: 0x401035 gives 0x35, entry 53.
	const ebs_ClassId& cid( uint32 idA ) { return vfr_classIdArrG[ idA & 0xFFF ]; }
}

// The count comes from the caller and has to equal the number of add() calls, since add() does not
// count. For 0.6 and 0.8 with count 2, MAX gives 0.8, AVG 0.7 and RMS sqrt( 1.0 / 2 ), about
// 0.707.
float vfr_SimReduction::result( int64 countA ) const
{
	// Keeps an empty list from dividing by zero; it scores 0 under each norm.
	if( countA <= 0 ) return 0.0f;
	switch( normE )
	{
		case vfr_SIM_NORM_MAX: return maxE;
		case vfr_SIM_NORM_AVG: return float( sumE / double( countA ) );
		case vfr_SIM_NORM_RMS: return float( std::sqrt( sum2E / double( countA ) ) );
		default: return 0.0f;
	}
}

// ---------------------------------------------------------------- standard cluster relator

const ebs_ClassId& vfr_StdClusterRelator::classId() const { return cid( vfr_StdClusterRelator_ID ); }

ebs_Object& vfr_StdClusterRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_StdClusterRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	// The cast selects the typed overload; without it this operator would call itself without end.
	return operator=( static_cast< const vfr_StdClusterRelator& >( objectA ) );
}

vfr_StdClusterRelator& vfr_StdClusterRelator::operator=( const vfr_StdClusterRelator& relA )
{
	compareClustersPairsCapE = relA.compareClustersPairsCapE;
	compareClustersNormE = relA.compareClustersNormE;
	compareToClusterNormE = relA.compareToClusterNormE;
	return *this;
}

esm_OutStream& vfr_StdClusterRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	label( outA, "compare clusters pairs cap =", 29 );
	outA.write( compareClustersPairsCapE );
	endLine( outA );
	label( outA, "compare clusters norm =", 29 );
	vfr_write( outA, compareClustersNormE );
	endLine( outA );
	label( outA, "compare to cluster norm =", 29 );
	vfr_write( outA, compareToClusterNormE );
	endLine( outA );
	return outA;
}

// The fields go into a local object and are taken over only at the end, so a wrong label or a
// broken stream leaves the three settings of this object as they were.
esm_InStream& vfr_StdClusterRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfr_StdClusterRelator rL;
	expectLabel( inA, "compare clusters pairs cap =" );
	inA.read( rL.compareClustersPairsCapE );
	expectLabel( inA, "compare clusters norm =" );
	vfr_read( inA, rL.compareClustersNormE );
	expectLabel( inA, "compare to cluster norm =" );
	vfr_read( inA, rL.compareToClusterNormE );
	operator=( rL );
	return inA;
}

float vfr_StdClusterRelator::sim( const evc_Relator& relatorA, const ebs_ObjectCollection& cluster1A, const ebs_ObjectCollection& cluster2A ) const
{
	const int64 n1L = cluster1A.size(), n2L = cluster2A.size();
	// Multiplied in 64 bits: two clusters of 100000 cues make 10^10 pairs, more than an int32
	// holds.
	const int64 nL = n1L * n2L;
	if( nL == 0 ) return 0.0f;
	vfr_SimReduction redL( compareClustersNormE );
	// A cap of -1 means no limit. The comparison is strict, so with the default cap of 10000 a 100
	// by 99 pairing is computed in full, while 100 by 100 is already sampled with 10000 draws.
	if( compareClustersPairsCapE == -1 || nL < int64( compareClustersPairsCapE ) )
	{
		for( int64 iL = 0; iL < n1L; iL++ )
		{
			const evc_Cue& aL = static_cast< const evc_Cue& >( cluster1A.object( int32( iL ) ) );
			for( int64 jL = 0; jL < n2L; jL++ ) redL.add( relatorA.sim( aL, static_cast< const evc_Cue& >( cluster2A.object( int32( jL ) ) ) ) );
		}
		return redL.result( nL );
	}
	// deterministic sampling: the generator restarts from 0 on every call
	int32 stateL = 0;
	// Draws are made with replacement, so a pair can count more than once, and the divisor is the
	// number of draws rather than of pairs. With a cap of 0 the loop does not run and result()
	// gives 0.
	for( int32 kL = 0; kL < compareClustersPairsCapE; kL++ )
	{
		const int32 r1L = ebs_random( stateL );
		const int32 r2L = ebs_random( r1L );
		stateL = r2L;
		// Scales the draw to an index: for 5 cues and a draw of 1073741823 this gives 2. The index
		// stays below the size only while the draw is below 2147483647. The 64-bit product is
		// needed before the division.
		const int64 aL = n1L * int64( r1L ) / 2147483647;
		const int64 bL = n2L * int64( r2L ) / 2147483647;
		redL.add( relatorA.sim( static_cast< const evc_Cue& >( cluster1A.object( int32( aL ) ) ), static_cast< const evc_Cue& >( cluster2A.object( int32( bL ) ) ) ) );
	}
	return redL.result( compareClustersPairsCapE );
}

// Compares the cue with each member, without a cap. The elements must be evc_Cue objects, since
// the static_cast does not test them.
float vfr_StdClusterRelator::sim( const evc_Relator& relatorA, const evc_Cue& cueA, const ebs_ObjectCollection& clusterA ) const
{
	const int32 nL = clusterA.size();
	if( nL == 0 ) return 0.0f;
	vfr_SimReduction redL( compareToClusterNormE );
	for( int32 iL = 0; iL < nL; iL++ ) redL.add( relatorA.sim( cueA, static_cast< const evc_Cue& >( clusterA.object( iL ) ) ) );
	return redL.result( nL );
}

// ---------------------------------------------------------------- size-mapped cluster relator

const ebs_ClassId& vfr_SimMapClusterRelator::classId() const { return cid( vfr_SimMapClusterRelator_ID ); }

ebs_Object& vfr_SimMapClusterRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_SimMapClusterRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_SimMapClusterRelator& >( objectA ) );
}

vfr_SimMapClusterRelator& vfr_SimMapClusterRelator::operator=( const vfr_SimMapClusterRelator& relA )
{
	if( &relA == this ) return *this;
	clusterRelatorE = relA.clusterRelatorE;
	applyToCompareClustersE = relA.applyToCompareClustersE;
	applyToCompareToClusterE = relA.applyToCompareToClusterE;
	clusterSizeCapE = relA.clusterSizeCapE;
	aE = relA.aE;
	bE = relA.bE;
	tMinE = relA.tMinE;
	tMaxE = relA.tMaxE;
	return *this;
}

esm_OutStream& vfr_SimMapClusterRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	label( outA, "cluster relator =", 28 );
	clusterRelatorE.write( outA );
	endLine( outA );
	label( outA, "apply to compareClusters =", 28 );
	outA.write( applyToCompareClustersE );
	endLine( outA );
	label( outA, "apply to compareToCluster =", 28 );
	outA.write( applyToCompareToClusterE );
	endLine( outA );
	label( outA, "cluster size cap =", 28 );
	outA.write( clusterSizeCapE );
	endLine( outA );
	label( outA, "a =", 8 );
	outA.write( aE );
	endLine( outA );
	label( outA, "b =", 8 );
	outA.write( bE );
	endLine( outA );
	label( outA, "t min =", 8 );
	outA.write( tMinE );
	endLine( outA );
	label( outA, "t max =", 8 );
	outA.write( tMaxE );
	endLine( outA );
	return outA;
}

esm_InStream& vfr_SimMapClusterRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfr_SimMapClusterRelator rL;
	expectLabel( inA, "cluster relator =" );
	rL.clusterRelatorE.read( inA );
	expectLabel( inA, "apply to compareClusters =" );
	inA.read( rL.applyToCompareClustersE );
	expectLabel( inA, "apply to compareToCluster =" );
	inA.read( rL.applyToCompareToClusterE );
	expectLabel( inA, "cluster size cap =" );
	inA.read( rL.clusterSizeCapE );
	expectLabel( inA, "a =" );
	inA.read( rL.aE );
	expectLabel( inA, "b =" );
	inA.read( rL.bE );
	expectLabel( inA, "t min =" );
	inA.read( rL.tMinE );
	expectLabel( inA, "t max =" );
	inA.read( rL.tMaxE );
	// Checked on the local object before the assignment, so settings that break a rule raise an
	// error and do not replace the current ones.
	rL.checkConsistency();
	operator=( rL );
	return inA;
}

// The two rules on the t values keep shifted scores within 0 to 1. With a = 0.1, b = 0.05 and a
// size cap of 1000 the offset runs from 0.1 down to 0.1 - 0.05 * 3 = -0.05, so t max may be at
// most 0.9 and t min must be at least 0.05.
void vfr_SimMapClusterRelator::checkConsistency() const
{
	const char* const sigL = "void vfr_SimMapClusterRelator::checkConsistency() const";
	if( clusterRelatorE.isEmpty() || !clusterRelatorE->isKindOf( ebs_classId( evc_ClusterRelator_ID ) ) )
		throw ert_Error( "%s:\nmissing or incorrect clusterRelatorE", sigL );
	if( clusterSizeCapE < 1 ) throw ert_Error( "%s:\nclusterSizeCapE < 1", sigL );
	if( bE < 0.0f ) throw ert_Error( "%s:\nbE < 0", sigL );
	if( tMaxE + aE > 1.0f ) throw ert_Error( "%s:\ntMaxE + aE > 1.0", sigL );
	// Testing at the cap is enough: b is not negative, so the offset is smallest there.
	if( tMinE + aE - bE * std::log10( double( clusterSizeCapE ) ) < 0.0 )
		throw ert_Error( "%s:\ntMinE + aE - bE * log10( double( clusterSizeCapE ) ) < 0.0", sigL );
}

// Between t min and t max the full offset is added; outside, it fades linearly to nothing at 0 and
// at 1, so those scores stay fixed and the curve has no jumps. With a = 0.1, b = 0.05, t min 0.2,
// t max 0.8 and 10 cues the offset is 0.05: 0.5 becomes 0.55, 0.1 becomes 0.125 and 0.9 becomes
// 0.925.
float vfr_SimMapClusterRelator::sizeMap( float xA, double nA ) const
{
	const double mL = nA < double( clusterSizeCapE ) ? nA : double( clusterSizeCapE );
	// Sizes below 1 count as 1, which keeps log10 away from 0 for an empty cluster; the offset is
	// then simply a.
	const double oL = double( aE ) - double( bE ) * std::log10( mL > 1.0 ? mL : 1.0 );
	const double xL = xA;
	// t min 0 and t max 1 leave no range to scale: the pieces below and above are empty
	if( xL < tMinE && tMinE > 0.0f ) return float( xL + oL * ( xL / tMinE ) );
	if( xL > tMaxE && tMaxE < 1.0f ) return float( xL + oL * ( ( 1.0 - xL ) / ( 1.0 - tMaxE ) ) );
	// Reached by scores below 0 when t min is 0, or above 1 when t max is 1; they pass unchanged.
	if( xL < tMinE || xL > tMaxE ) return xA;
	return float( xL + oL );
}

// Repeats the test of checkConsistency because the public field can be set without going through
// read().
const evc_ClusterRelator& vfr_SimMapClusterRelator::inner() const
{
	if( clusterRelatorE.isEmpty() || !clusterRelatorE->isKindOf( ebs_classId( evc_ClusterRelator_ID ) ) )
		throw ert_Error( "%s:\nmissing or incorrect clusterRelatorE", "const evc_ClusterRelator& vfr_SimMapClusterRelator::inner() const" );
	return static_cast< const evc_ClusterRelator& >( *clusterRelatorE.ptr() );
}

float vfr_SimMapClusterRelator::sim( const evc_Relator& relatorA, const ebs_ObjectCollection& cluster1A, const ebs_ObjectCollection& cluster2A ) const
{
	const float rL = inner().sim( relatorA, cluster1A, cluster2A );
	// The size here is the number of pairs, so clusters of 3 and 4 cues count as 12; the product
	// is formed in double and cannot overflow an integer.
	return applyToCompareClustersE ? sizeMap( rL, double( cluster1A.size() ) * double( cluster2A.size() ) ) : rL;
}

float vfr_SimMapClusterRelator::sim( const evc_Relator& relatorA, const evc_Cue& cueA, const ebs_ObjectCollection& clusterA ) const
{
	const float rL = inner().sim( relatorA, cueA, clusterA );
	return applyToCompareToClusterE ? sizeMap( rL, double( clusterA.size() ) ) : rL;
}
