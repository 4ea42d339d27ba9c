/*
 * Compares two jet arrays node by node and averages the node scores, where nodes below a threshold
 * add nothing but still count in the average. The two displacement relators share one routine for
 * full abs-phase arrays. The compact relator works on 16-bit templates: its sim() converts the
 * operands, takes the best element of a collection and ends in compactSim(), for objects as well
 * as for exported word buffers. It keeps converted operands and a kernel table in the relator
 * between steps, so calls on one relator must not overlap.
 */
#include "egc_Relators.h"

#include <cmath>
#include <limits>
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	/** products and sums with 32-bit wrap-around (defined results for any data) */
	inline int32 mul( int32 aA, int32 bA ) { return int32( uint32( aA ) * uint32( bA ) ); }
	inline int32 add( int32 aA, int32 bA ) { return int32( uint32( aA ) + uint32( bA ) ); }
	inline int32 sub( int32 aA, int32 bA ) { return int32( uint32( aA ) - uint32( bA ) ); }

	/** the node-by-node displacement similarity of two abs-phase jet arrays (weights may be null) */
	float thresholdSim( const char* nameA, const evc_Cue& cue1A, const evc_Cue& cue2A, float thresholdA, const ebs_FloatArr* weightsA )
	{
		if( !cue1A.isKindOf( egc_cid( egc_APhHomCueArr_ID ) ) )
			throw ert_Error( "float %s::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\ncue1A '%s' is incompatible with relator.\nPossibly caused by invalid combination of modules.",
			                 nameA, cue1A.classId().nameE );
		if( !cue2A.isKindOf( egc_cid( egc_APhHomCueArr_ID ) ) )
			throw ert_Error( "float %s::sim( const evc_Cue& cue2A, const evc_Cue& cue2A ) const:\ncue2A '%s' is incompatible with relator.\nPossibly caused by invalid combination of modules.",
			                 nameA, cue2A.classId().nameE );
		const egc_APhHomCueArr& aL = static_cast< const egc_APhHomCueArr& >( cue1A );
		const egc_APhHomCueArr& bL = static_cast< const egc_APhHomCueArr& >( cue2A );
		// One set of wave vectors serves both arrays below, so their parameters must be equal.
		if( !( aL.gaborParam() == bL.gaborParam() ) )
			throw ert_Error( "float %s::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:cue1A and cue2A have different gabor parameters", nameA );
		int32 nL = aL.size();
		// every jet of the first array needs its partner
		if( bL.size() < nL )
			throw ert_Error( "float %s::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\ncue2A has %i jets, cue1A %i", nameA, bL.size(), nL );
		const egc_GaborParam& pL = aL.gaborParam();
		int32 sizeL = aL.cueSize();
		// The first array's jet length sets how many kernels are compared; the wave vectors and
		// the second array must cover it.
		if( pL.size() < sizeL || bL.cueSize() < sizeL )
			throw ert_Error( "float %s::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\njets of %i and %i values for %i kernels", nameA, sizeL, bL.cueSize(), pL.size() );
		const ebs_AbsPhase* aValsL = aL.valueArr().data();
		const ebs_AbsPhase* bValsL = bL.valueArr().data();
		float sumL = 0.0f;
		ets_Float2DVec vL;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			// Each array advances by its own jet length, so longer jets in the second array stay
			// aligned and just their first sizeL values are used.
			float sL = egc_phaseDisp( aValsL + int64( iL ) * sizeL, bValsL + int64( iL ) * bL.cueSize(), pL.kArrE.data(), pL.kNormArrE.data(), sizeL, vL );
			// Nodes beyond the end of the weight array keep their score. The weight acts before
			// the threshold: a score of 0.8 with weight 0.5 becomes 0.4 and drops out at threshold
			// 0.5.
			if( weightsA != nullptr && iL < weightsA->size() ) sL *= ( *weightsA )[ iL ];
			// Scores of 0.9, 0.3 and 0.6 at threshold 0.5 add up to 1.5, and division by all three
			// nodes gives 0.5.
			if( sL >= thresholdA ) sumL += sL;
		}
		// no jets: 0 / 0 (not a number, below every threshold of a caller)
		return sumL / float( nL );
	}

	bool isHomArr( const ebs_ClassId& classIdA ) { return classIdA.isDerivedFrom( egc_APhHomCueArr_ID ); }
	bool isTemplate( const ebs_ClassId& classIdA )
	{
		// sim() brings reduced arrays into the compact form, so both classes count as templates.
		return classIdA.isDerivedFrom( egc_APhCompactCueArr_ID ) || classIdA.isDerivedFrom( egc_APhReducedCueArr_ID );
	}
}

// ---------------------------------------------------------------- displacement relators

const ebs_ClassId& egc_DispCueArrThrRelator::classId() const { return egc_cid( egc_DispCueArrThrRelator_ID ); }
// Looks at the class alone; differing Gabor parameters or too few jets show up only in sim().
bool egc_DispCueArrThrRelator::acceptsCue1( const ebs_ClassId& classIdA ) const { return isHomArr( classIdA ); }
bool egc_DispCueArrThrRelator::acceptsCue2( const ebs_ClassId& classIdA ) const { return isHomArr( classIdA ); }

egc_DispCueArrThrRelator& egc_DispCueArrThrRelator::operator=( const egc_DispCueArrThrRelator& relA )
{
	thresholdE = relA.thresholdE;
	return *this;
}

ebs_Object& egc_DispCueArrThrRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_DispCueArrThrRelator_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_DispCueArrThrRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_DispCueArrThrRelator& >( objectA ) );
}

float egc_DispCueArrThrRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	return thresholdSim( "egc_DispCueArrThrRelator", cue1A, cue2A, thresholdE, nullptr );
}

esm_OutStream& egc_DispCueArrThrRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() ) outA.write( "threshold = " );
	outA.write( thresholdE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& egc_DispCueArrThrRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	if( inA.isText() ) inA.expect( "threshold =" );
	inA.read( thresholdE );
	return inA;
}

const ebs_ClassId& egc_DispCueArrThrWgtRelator::classId() const { return egc_cid( egc_DispCueArrThrWgtRelator_ID ); }
bool egc_DispCueArrThrWgtRelator::acceptsCue1( const ebs_ClassId& classIdA ) const { return isHomArr( classIdA ); }
bool egc_DispCueArrThrWgtRelator::acceptsCue2( const ebs_ClassId& classIdA ) const { return isHomArr( classIdA ); }

egc_DispCueArrThrWgtRelator& egc_DispCueArrThrWgtRelator::operator=( const egc_DispCueArrThrWgtRelator& relA )
{
	if( &relA == this ) return *this;
	thresholdE = relA.thresholdE;
	nodeWeightArrE = relA.nodeWeightArrE;
	return *this;
}

ebs_Object& egc_DispCueArrThrWgtRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_DispCueArrThrWgtRelator_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_DispCueArrThrWgtRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_DispCueArrThrWgtRelator& >( objectA ) );
}

float egc_DispCueArrThrWgtRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	return thresholdSim( "egc_DispCueArrThrWgtRelator", cue1A, cue2A, thresholdE, &nodeWeightArrE );
}

esm_OutStream& egc_DispCueArrThrWgtRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() ) outA.write( "threshold = " );
	outA.write( thresholdE );
	// The weights follow the threshold, and read() takes them in the same order.
	if( outA.isText() ) outA.write( "\nnode weight arr = " );
	nodeWeightArrE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& egc_DispCueArrThrWgtRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	if( inA.isText() ) inA.expect( "threshold =" );
	inA.read( thresholdE );
	if( inA.isText() ) inA.expect( "node weight arr =" );
	nodeWeightArrE.read( inA );
	return inA;
}

// ---------------------------------------------------------------- compact template relator

const ebs_ClassId& egc_APhCompactCueArrRelator::classId() const { return egc_cid( egc_APhCompactCueArrRelator_ID ); }
bool egc_APhCompactCueArrRelator::acceptsCue1( const ebs_ClassId& classIdA ) const { return isTemplate( classIdA ); }
bool egc_APhCompactCueArrRelator::acceptsCue2( const ebs_ClassId& classIdA ) const { return isTemplate( classIdA ); }

egc_APhCompactCueArrRelator& egc_APhCompactCueArrRelator::operator=( const egc_APhCompactCueArrRelator& relA )
{
	if( &relA == this ) return *this;
	gaborParamE = relA.gaborParamE;
	// The table is copied together with the parameters it was built from, as compactSim() compares
	// those to decide whether it still fits.
	kTableE = relA.kTableE;
	thresholdE = relA.thresholdE;
	useDispSimE = relA.useDispSimE;
	return *this;
}

egc_APhCompactCueArrRelator& egc_APhCompactCueArrRelator::operator=( const egc_DispCueArrThrRelator& relA )
{
	thresholdE = relA.thresholdE;
	// Dropping the parameters and the table makes compactSim() build both anew; useDispSimE keeps
	// its value.
	gaborParamE = egc_GaborParam();
	kTableE.size( 0 );
	return *this;
}

ebs_Object& egc_APhCompactCueArrRelator::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egc_cid( egc_APhCompactCueArrRelator_ID ) ) ) return operator=( static_cast< const egc_APhCompactCueArrRelator& >( objectA ) );
	// A plain threshold relator is accepted as well, but supplies just its threshold.
	if( objectA.isKindOf( egc_cid( egc_DispCueArrThrRelator_ID ) ) ) return operator=( static_cast< const egc_DispCueArrThrRelator& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& egc_APhCompactCueArrRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

esm_OutStream& egc_APhCompactCueArrRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The kernel table is not written, since it can be rebuilt from the templates being compared.
	ebs_writeVersion( outA, classId(), 101 );
	if( outA.isText() ) outA.write( "threshold =   " );
	outA.write( thresholdE );
	if( outA.isText() ) outA.write( "\nuse disp sim = " );
	outA.write( useDispSimE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& egc_APhCompactCueArrRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101 );
	if( inA.isText() ) inA.expect( "threshold =" );
	inA.read( thresholdE );
	// Data of version 100 holds no flag, so useDispSimE then stays as it was.
	if( versionL > 100 )
	{
		if( inA.isText() ) inA.expect( "use disp sim =" );
		inA.read( useDispSimE );
	}
	return inA;
}

// Sums the products of the magnitudes, which sit at the even positions; the phases between them
// are ignored. The sum is rounded and shifted by 6 bits: two equal jets with the single magnitude
// 16384 give 2^28 >> 6 = 4194304, which compactSim() turns into 1.0.
int32 egc_APhCompactCueArrRelator::dotQ14( const int16* aA, const int16* bA, int32 countA )
{
	int32 sL = 0;
	for( int32 iL = 0; iL < countA; iL++ ) sL = add( sL, mul( aA[ 2 * iL ], bA[ 2 * iL ] ) );
	return add( sL, 32 ) >> 6;
}

// Estimates the displacement between two jets and scores how well their phases agree once it is
// taken out. The first loop runs from the last level to the first and solves for the displacement
// after each level, using the previous estimate to unwrap the next phases. The second loop sums
// magnitude products weighted by the remaining phase difference. Values come in pairs of magnitude
// and phase, and the kernel table in pairs of x and y.
int32 egc_APhCompactCueArrRelator::dispSimQ14( const int16* aA, const int16* bA, int32 levelsA, int32 directionsA, const int16* kTableA )
{
	int32 nL = levelsA * directionsA;
	// A single kernel cannot fix the two components of a displacement.
	if( nL < 2 ) return 0;
	int32 dxL = 0, dyL = 0;
	// These sums are not reset between levels, so each solution rests on all the levels visited so
	// far.
	int32 spxL = 0, spyL = 0, sxxL = 0, sxyL = 0, syyL = 0;
	for( int32 lL = levelsA; lL >= 1; lL-- )
	{
		for( int32 jL = lL * directionsA - 1; jL >= ( lL - 1 ) * directionsA; jL-- )
		{
			// The y component is negated here; the second loop reads it unchanged and subtracts
			// its product instead.
			int32 kxL = kTableA[ 2 * jL ], kyL = -int32( kTableA[ 2 * jL + 1 ] );
			// Phase predicted by the estimate so far; it is zero on the first level.
			int32 tL = add( mul( kxL, dxL ), mul( kyL, dyL ) ) >> 6;
			// The cut to 16 signed bits gives the shorter way round: 32000 and -32000 differ by
			// 64000, which becomes -1536.
			int32 dqL = int16( uint16( aA[ 2 * jL + 1 ] - bA[ 2 * jL + 1 ] ) );
			// Only the part not explained by the prediction is wrapped, so the whole phase may
			// exceed half a turn on later levels.
			int32 rL = int16( uint16( dqL - int16( uint16( mul( tL, 163 ) >> 10 ) ) ) );
			// Adds the prediction back to the wrapped rest. The factors 3217 / 512 here and 163 /
			// 1024 above cancel almost exactly, so both terms are in the same unit.
			int32 phiL = add( tL, mul( rL, 3217 ) >> 9 ) >> 4;
			// Kernels that are strong in both jets dominate the estimate; magnitudes of 16384 in
			// both give the weight 16384.
			int32 wL = add( mul( aA[ 2 * jL ], bA[ 2 * jL ] ), 8192 ) >> 14;
			int32 wxL = mul( kxL, wL ) >> 14, wyL = mul( kyL, wL ) >> 14;
			// Builds the weighted least-squares equations for the displacement: phase times wave
			// vector on one side, products of the wave vector components on the other.
			spxL = add( spxL, mul( phiL, wxL ) >> 2 );
			sxxL = add( sxxL, mul( wxL, kxL ) >> 2 );
			sxyL = add( sxyL, mul( kyL, wxL ) >> 2 );
			spyL = add( spyL, mul( phiL, wyL ) >> 2 );
			syyL = add( syyL, mul( kyL, wyL ) >> 2 );
		}
		// The shift grows from 8 at level 5 to 10 at level 1, as the sums gather more terms and
		// the products below have to fit into 32 bits.
		int32 shL = 10 - ( lL >> 1 );
		int32 xL = sxxL >> shL, xyL = sxyL >> shL, yL = syyL >> shL;
		int32 detL = sub( mul( yL, xL ), mul( xyL, xyL ) ) >> 6;
		// A zero determinant means the equations have no unique solution at this precision, so the
		// previous estimate is kept.
		if( detL != 0 )
		{
			int32 pxL = spxL >> shL, pyL = spyL >> shL;
			// One division yields a scaled reciprocal that serves both components.
			int32 invL = ( 1 << 30 ) / detL;
			// Solves the 2 x 2 system by Cramer's rule; the shifts are split around the last
			// product to limit its size.
			dyL = mul( invL, sub( mul( pyL, xL ), mul( pxL, xyL ) ) >> 10 ) >> 16;
			dxL = mul( sub( mul( pxL, yL ), mul( pyL, xyL ) ) >> 10, invL ) >> 16;
		}
	}
	int32 sL = 0;
	for( int32 jL = 0; jL < nL; jL++ )
	{
		int32 kxL = kTableA[ 2 * jL ], kyL = kTableA[ 2 * jL + 1 ];
		int32 predL = mul( sub( mul( kxL, dxL ), mul( kyL, dyL ) ) >> 6, 163 ) >> 10;
		int32 dqL = int16( uint16( aA[ 2 * jL + 1 ] - bA[ 2 * jL + 1 ] ) );
		// The wrapped rest between measured and predicted phase, scaled so that 4096 stands for 1
		// in the next step.
		int32 psiL = mul( int16( uint16( dqL - int16( uint16( predL ) ) ) ), 3217 ) >> 13;
		// Uses 1 - psi^2 / 2 in place of the cosine. Close to zero the two agree, but at half a
		// turn this gives about -3.9 where the cosine gives -1, so strong disagreement costs more.
		int32 cosL = sub( 1 << 24, mul( psiL, psiL ) >> 1 ) >> 11;
		// Ends on the scale of dotQ14(): with no phase rest and magnitudes of 16384 the factors
		// are 8192 and 4096, and 2^25 >> 3 is 4194304 again.
		sL = add( sL, add( mul( cosL, mul( aA[ 2 * jL ], bA[ 2 * jL ] ) >> 16 ), 4 ) >> 3 );
	}
	return sL;
}

float egc_APhCompactCueArrRelator::compactSim( const egc_APhCompactCueArr& aA, const egc_APhCompactCueArr& bA ) const
{
	// The templates must come from the same kernel layout, or equal positions would not mean equal
	// kernels.
	if( aA.cuesE != bA.cuesE || aA.levelsE != bA.levelsE || aA.directionsE != bA.directionsE || aA.maximumE != bA.maximumE || aA.factorE != bA.factorE )
		throw ert_Error( "float egc_APhCompactCueArrRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\ncues don't match" );
	// Each node needs levels times directions pairs of values. The products are formed in 64 bits,
	// so large counts cannot overflow the check.
	int32 blockL = aA.levelsE * aA.directionsE;
	if( blockL != aA.blockSizeE || blockL != bA.blockSizeE || int64( aA.valueCount() ) < 2 * int64( aA.cuesE ) * blockL ||
	    int64( bA.valueCount() ) < 2 * int64( bA.cuesE ) * blockL )
		throw ert_Error( "float egc_APhCompactCueArrRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\nblocks of %i and %i values for %i x %i kernels",
		                 aA.blockSizeE, bA.blockSizeE, aA.levelsE, aA.directionsE );
	// the kernel table follows every setting the wave vectors depend on
	if( gaborParamE.levelsE != aA.levelsE || gaborParamE.directionsE != aA.directionsE || gaborParamE.maximumE != aA.maximumE ||
	    gaborParamE.factorE != aA.factorE || kTableE.size() != 2 * blockL )
	{
		// Runs only when the settings differ from those of the last comparison, so a series of
		// like templates shares one table.
		gaborParamE.init( aA.levelsE, aA.directionsE, aA.maximumE, aA.factorE, aA.sigmaE, 10.0 );
		kTableE.size( 2 * gaborParamE.size() );
		for( int32 iL = 0; iL < gaborParamE.size(); iL++ )
		{
			// Wave vectors are stored as integers with 4096 for 1, in x, y pairs: 0.5 becomes
			// 2048.
			kTableE[ 2 * iL ] = int16( std::lrintf( gaborParamE.kArrE[ iL ].x * 4096.0f ) );
			kTableE[ 2 * iL + 1 ] = int16( std::lrintf( gaborParamE.kArrE[ iL ].y * 4096.0f ) );
		}
	}
	// no nodes: no similarity (instead of 0 / 0)
	if( aA.cuesE == 0 ) return 0.0f;
	float sumL = 0.0f;
	for( int32 cL = 0; cL < aA.cuesE; cL++ )
	{
		// A node takes 2 * blockL values; with 40 kernels node 3 starts at value 240.
		const int16* pL = aA.values() + int64( cL ) * blockL * 2;
		const int16* qL = bA.values() + int64( cL ) * blockL * 2;
		int32 sL = useDispSimE ? dispSimQ14( pL, qL, aA.levelsE, aA.directionsE, kTableE.data() ) : dotQ14( pL, qL, blockL );
		// Both integer scores have 4194304 for 1, and 4194304 * 4 / 16777216 is 1.0.
		float vL = float( sL ) * 4.0f / 16777216.0f;
		// A node below the threshold counts as 0 but stays in the divisor.
		if( vL < thresholdE ) vL = 0.0f;
		sumL += vL;
	}
	return sumL / float( aA.cuesE );
}

// Brings each operand into compact form and hands the pair to compactSim(). If an operand is a
// collection, its elements are compared one by one through this same method and the best score is
// returned.
float egc_APhCompactCueArrRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const egc_APhCompactCueArr* aL = nullptr;
	if( cue1A.isKindOf( egc_cid( egc_APhCompactCueArr_ID ) ) ) aL = &static_cast< const egc_APhCompactCueArr& >( cue1A );
	else if( cue1A.isKindOf( egc_cid( egc_APhReducedCueArr_ID ) ) )
	{
		// Converts into a work array of the relator, which stays in use until compactSim() has
		// returned.
		work1E = static_cast< const egc_APhReducedCueArr& >( cue1A );
		aL = &work1E;
	}
	else if( cue1A.isKindOf( evc_cid( evc_CueCollection_ID ) ) )
	{
		const evc_CueCollection& collL = static_cast< const evc_CueCollection& >( cue1A );
		// Starting at 0 means that an empty collection gives 0 and negative scores are never
		// returned.
		float bestL = 0.0f;
		for( int32 iL = 0; iL < collL.size(); iL++ ) bestL = std::max( bestL, sim( collL.cue( iL ), cue2A ) );
		return bestL;
	}
	else
		throw ert_Error( "float egc_APhCompactCueArrRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\ncue1A '%s' is incompatible with relator.\nPossibly caused by invalid combination of modules.",
		                 cue1A.classId().nameE );
	const egc_APhCompactCueArr* bL = nullptr;
	if( cue2A.isKindOf( egc_cid( egc_APhCompactCueArr_ID ) ) ) bL = &static_cast< const egc_APhCompactCueArr& >( cue2A );
	else if( cue2A.isKindOf( egc_cid( egc_APhReducedCueArr_ID ) ) )
	{
		work2E = static_cast< const egc_APhReducedCueArr& >( cue2A );
		bL = &work2E;
	}
	else if( cue2A.isKindOf( evc_cid( evc_CueCollection_ID ) ) )
	{
		// the first operand may live in the work array: keep a copy while the elements are compared
		egc_APhCompactCueArr firstL = *aL;
		const evc_CueCollection& collL = static_cast< const evc_CueCollection& >( cue2A );
		float bestL = 0.0f;
		// firstL is already compact, so the nested calls use it directly and do not convert it
		// again.
		for( int32 iL = 0; iL < collL.size(); iL++ ) bestL = std::max( bestL, sim( firstL, collL.cue( iL ) ) );
		return bestL;
	}
	else
		throw ert_Error( "float egc_APhCompactCueArrRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\ncue2A '%s' is incompatible with relator\nPossibly caused by invalid combination of modules.",
		                 cue2A.classId().nameE );
	return compactSim( *aL, *bL );
}

namespace
{
	const char* const wordSimSigG = "float egc_APhCompactCueArrRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const";

	bool isTemplateId( uint32 idA ) { return idA == egc_APhCompactCueArr_ID || idA == egc_APhReducedCueArr_ID; }
	bool isCueArrId( uint32 idA ) { return idA == evc_CueArr_ID; }
}

// Returns the best score over the blocks of an exported cue array. If the second operand is the
// nested one, work1E must already hold the first template, and arr1A is not read here. An array
// without blocks gives 0.
float egc_APhCompactCueArrRelator::nestedSim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, bool firstNestedA ) const
{
	// arr2A (or, with firstNestedA, arr1A) is an exported cue array: word 0 its size in bytes, nested blocks from word 4
	const uint32* outerL = firstNestedA ? arr1A : arr2A;
	int32 outerSizeL = firstNestedA ? arr1SizeA : arr2SizeA;
	// The four header words must be present before the count in word 2 may be read, and the stated
	// byte size must fit the buffer, which is measured in words.
	if( outerSizeL < 4 || int64( outerL[ 0 ] / 4 ) > outerSizeL ) throw ert_Error( "%s:\nBuffer too small\n", wordSimSigG );
	uint32 countL = outerL[ 2 ];
	int32 posL = 4;
	float bestL = 0.0f;
	for( uint32 iL = 0; iL < countL; iL++ )
	{
		// Words left from this block on; the block's own length is checked against it.
		int32 leftL = outerSizeL - posL;
		// each nested block must lie inside the buffer
		if( leftL < 2 || outerL[ posL ] < 2 || int64( outerL[ posL ] ) > leftL ) throw ert_Error( "%s:\nBuffer too small\n", wordSimSigG );
		// Elements of the first operand go back through sim(), because the kind of arr2A has not
		// been looked at yet.
		float sL = firstNestedA ? sim( outerL + posL, leftL, arr2A, arr2SizeA ) : 0.0f;
		if( !firstNestedA )
		{
			// The first operand stays in work1E for the whole loop; only the second work array is
			// refilled.
			work2E.importArr( outerL + posL, leftL );
			sL = compactSim( work1E, work2E );
		}
		bestL = std::max( bestL, sL );
		// The first word of a block is its length in words: blocks of 10 words each start at 4 and
		// 14. The check for at least 2 words also ensures that the loop moves forward.
		posL += int32( outerL[ posL ] );
	}
	return bestL;
}

// Chooses the path by the class id in word 1 of each buffer. Two templates are compared directly,
// and a cue array on either side goes through nestedSim().
float egc_APhCompactCueArrRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const
{
	// Word 1 is read right below, so both buffers need at least two words.
	if( arr1SizeA < 2 || arr2SizeA < 2 ) throw ert_Error( "%s:\nBuffer too small\n", wordSimSigG );
	if( isTemplateId( arr1A[ 1 ] ) )
	{
		// Has to happen before nestedSim(), which takes the first template from work1E.
		work1E.importArr( arr1A, arr1SizeA );
		if( isTemplateId( arr2A[ 1 ] ) )
		{
			work2E.importArr( arr2A, arr2SizeA );
			return compactSim( work1E, work2E );
		}
		if( isCueArrId( arr2A[ 1 ] ) ) return nestedSim( arr1A, arr1SizeA, arr2A, arr2SizeA, false );
		throw ert_Error( "%s:\nCannot handle object %s\n", wordSimSigG, evc_className( arr2A[ 1 ] ) );
	}
	// arr2A is not checked here; sim() does that for each nested element.
	if( isCueArrId( arr1A[ 1 ] ) ) return nestedSim( arr1A, arr1SizeA, arr2A, arr2SizeA, true );
	throw ert_Error( "%s:\nCannot handle object %s\n", wordSimSigG, evc_className( arr1A[ 1 ] ) );
}
