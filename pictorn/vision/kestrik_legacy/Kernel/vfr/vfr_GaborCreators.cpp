/*
 * Turns a face image and its landmark graph into a feature vector by sampling Gabor responses at
 * graph nodes. Both creators first call prepare(), which warps the face into a square work image
 * and moves the reference graph's nodes onto it; these nodes, not the caller's, are then sampled.
 * One creator outputs magnitudes, phases or both, the other outputs phase differences between a
 * node and points on a circle around it. An optional vector map is applied last. The work graphs,
 * images and jets are members that each run overwrites, so one creator handles one image at a
 * time.
 */
#include "vfr_GaborCreators.h"

#include <algorithm>
#include <cmath>

#include "egp_Alignment.h"
#include "ege_Cluster2D.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Shapes.h"
#include "vfr_Init.h"
#include "vfr_ModuleParts.h"

namespace
{
	// A phase is a 16-bit number in which 65536 units make one full turn, so integer wrap-around
	// is the same as wrapping the angle.
	const double vfr_RAD_PER_UNIT = 2.0 * M_PI / 65536.0;
	const double vfr_UNITS_PER_RAD = 65536.0 / ( 2.0 * M_PI );

	// Reading the units as signed gives angles from -pi to just below pi: 16384 becomes pi/2, and
	// 49152, which is -16384 when signed, becomes -pi/2.
	float radians( uint16 phaseA ) { return float( double( int16( phaseA ) ) * vfr_RAD_PER_UNIT ); }
}

// Accepts sums and differences outside the 16-bit range, as the mask removes whole turns first:
// 40000 units become -25536, about -2.448 rad.
float vfr_phaseRadians( int32 unitsA ) { return float( double( int16( uint16( uint32( unitsA ) & 0xFFFFu ) ) ) * vfr_RAD_PER_UNIT ); }

// ---------------------------------------------------------------- shared parts

vfr_GaborCreatorParts::vfr_GaborCreatorParts()
	: filterBitE( -1 ), mirrorBitE( -1 ), eyeDistanceE( 100.0f ), workWidthE( 128 ), backgroundSuppressionE( false ), histEqualizationE( false )
{
}

vfr_GaborCreatorParts::vfr_GaborCreatorParts( const vfr_GaborCreatorParts& partsA ) : ert_RefCounter(), vfr_FeatureVectorCreator( partsA )
{
	copyParts( partsA );
}

// Copies the settings only. The work graphs and images stay behind, as prepare() sets them again
// before they are used.
void vfr_GaborCreatorParts::copyParts( const vfr_GaborCreatorParts& partsA )
{
	gaborParamE = partsA.gaborParamE;
	refGraphE = partsA.refGraphE;
	filterBitE = partsA.filterBitE;
	mirrorBitE = partsA.mirrorBitE;
	eyeDistanceE = partsA.eyeDistanceE;
	workWidthE = partsA.workWidthE;
	backgroundSuppressionE = partsA.backgroundSuppressionE;
	histEqualizationE = partsA.histEqualizationE;
	vectorMapE = partsA.vectorMapE;
}

// A bit number of -1 means that no bit is assigned and yields false. Numbers of 32 and above are
// refused because such a shift is undefined. With group bits 6, bit 1 is set and bit 0 is not.
bool vfr_GaborCreatorParts::hasBit( const egp_SpatialNode& nodeA, int32 bitA )
{
	return bitA >= 0 && bitA < 32 && ( ( uint32( nodeA.groupBFE ) >> bitA ) & 1u ) != 0;
}

// True if the kernels form a full grid of levels times directions, for instance 5 * 8 = 40.
// Mirroring and the phase differences index the kernels by that grid. The product is taken in 64
// bits so that it cannot overflow.
bool vfr_GaborCreatorParts::compactParam() const
{
	return gaborParamE.parametricE && gaborParamE.levelsE > 0 && gaborParamE.directionsE > 0 &&
	       int64( gaborParamE.levelsE ) * gaborParamE.directionsE == gaborParamE.size();
}

// Leaves in workImageE the warped face and in workGraphE the reference nodes, with their group
// bits, at their places on that face. The order of steps matters: each one works in the
// coordinates the previous one produced.
void vfr_GaborCreatorParts::prepare( const eim_Image& imageA, const egp_SpatialGraph& graphA, const char* sigA ) const
{
	const eim_ByteImage& imageL = vfr_byteImage( imageA, sigA );
	vfr_checkWorkWidth( workWidthE, sigA );
	// A copy is needed because the node positions are rewritten below.
	inputE = graphA;
	vfr_alignReference( refGraphE, eyeDistanceE, workWidthE, workGraphE, sigA );
	// A rigid alignment, mirroring allowed, that takes the input landmarks onto the reference
	// graph. The same transform warps the image and moves the nodes, which keeps the two in
	// register.
	const ets_Float2DAlt altL = egp_alt( inputE, workGraphE, ets_RIGID_MIRROR );
	workImageE.warp( imageL, altL, workWidthE, workWidthE );
	for( int32 iL = 0; iL < inputE.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = inputE.node( iL ).posE;
		const ets_Float2DVec qL = altL * ets_Float2DVec( pL.x, pL.y );
		pL.x = qL.x;
		pL.y = qL.y;
	}
	// Rotation, scale and shift are already gone here, so the map carries what is left: how this
	// face's landmarks deviate from the reference. It must be fitted after the loop, when both
	// graphs are in work image coordinates.
	egp_rbfMap( workGraphE, inputE, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	vfr_mapNodes( workGraphE, mapE );
	if( backgroundSuppressionE && workGraphE.nodeCount() > 0 )
	{
		// The image is copied first so that source and target are different objects; the
		// equalization below does the same.
		sourceE = workImageE;
		suppressorE.suppress( sourceE, ets_IntPolygon( workGraphE.convexHull() ), workImageE );
	}
	if( histEqualizationE && workGraphE.nodeCount() > 0 )
	{
		// The bounding box starts at node 0, hence the test for an empty graph above.
		float x0L = workGraphE.node( 0 ).posE.x, y0L = workGraphE.node( 0 ).posE.y, x1L = x0L, y1L = y0L;
		for( int32 iL = 1; iL < workGraphE.nodeCount(); iL++ )
		{
			const ets_Float3DVec& pL = workGraphE.node( iL ).posE;
			x0L = std::min( x0L, pL.x );
			y0L = std::min( y0L, pL.y );
			x1L = std::max( x1L, pL.x );
			y1L = std::max( y1L, pL.y );
		}
		sourceE = workImageE;
		// Rounding outwards keeps the border nodes inside: nodes from 10.3 to 90.2 give 10 to 91.
		// Background suppression, if enabled, has already changed the image that is equalized.
		equalizerE.equalize( sourceE, ets_IntRect( int32( std::floor( x0L ) ), int32( std::floor( y0L ) ), int32( std::ceil( x1L ) ), int32( std::ceil( y1L ) ) ), workImageE );
	}
}

// Writes the fields both creators share, in the order their read() methods expect. The vector map
// is left out because each creator writes it at the end, after its own fields.
void vfr_GaborCreatorParts::writeParts( esm_OutStream& outA, int32 columnA ) const
{
	vfr_label( outA, "gabor param =", columnA, true );
	gaborParamE.write( outA );
	vfr_label( outA, "ref graph =", columnA );
	refGraphE.write( outA );
	vfr_label( outA, "filter bit =", columnA );
	outA.write( filterBitE );
	vfr_label( outA, "mirror bit =", columnA );
	outA.write( mirrorBitE );
	vfr_label( outA, "eye distance =", columnA );
	outA.write( eyeDistanceE );
	vfr_label( outA, "work width =", columnA );
	outA.write( workWidthE );
	vfr_label( outA, "background suppression =", columnA );
	outA.write( backgroundSuppressionE );
	vfr_label( outA, "hist equalization =", columnA );
	outA.write( histEqualizationE );
}

// ---------------------------------------------------------------- vfr_GaborFeatureVectorCreator

namespace
{
	const int32 vfr_GABOR_FVC_VERSION = 104;
	const char* const vfr_GABOR_FVC_SIG = "float vfr_GaborFeatureVectorCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
	const char* const vfr_GABOR_FVC_READ_SIG = "esm_InStream& vfr_GaborFeatureVectorCreator::read( esm_InStream& inA )";
	const int32 vfr_GABOR_FVC_COLUMN = 25;
}

vfr_GaborFeatureVectorCreator::vfr_GaborFeatureVectorCreator() : cmplVecDataTypeE( vfr_ABS_ONLY ), normalizeVectorE( true ) {}

vfr_GaborFeatureVectorCreator::vfr_GaborFeatureVectorCreator( const vfr_GaborFeatureVectorCreator& creatorA ) : ert_RefCounter(), vfr_GaborCreatorParts()
{
	operator=( creatorA );
}

const ebs_ClassId& vfr_GaborFeatureVectorCreator::classId() const { return vfr_classIdArrG[ vfr_GaborFeatureVectorCreator_ID & 0xFFF ]; }

ebs_Object& vfr_GaborFeatureVectorCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_GaborFeatureVectorCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_GaborFeatureVectorCreator& >( objectA ) );
}

// Copies in place through copyParts(), which the copy constructor relies on as well, so a new
// setting has to be added there or here.
vfr_GaborFeatureVectorCreator& vfr_GaborFeatureVectorCreator::operator=( const vfr_GaborFeatureVectorCreator& creatorA )
{
	if( &creatorA == this ) return *this;
	copyParts( creatorA );
	cmplVecDataTypeE = creatorA.cmplVecDataTypeE;
	normalizeVectorE = creatorA.normalizeVectorE;
	return *this;
}

esm_OutStream& vfr_GaborFeatureVectorCreator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vfr_GABOR_FVC_VERSION, true );
	writeParts( outA, vfr_GABOR_FVC_COLUMN );
	vfr_label( outA, "cmpl vec data type =", vfr_GABOR_FVC_COLUMN );
	vfr_write( outA, cmplVecDataTypeE );
	vfr_label( outA, "normalize vector =", vfr_GABOR_FVC_COLUMN );
	outA.write( normalizeVectorE );
	vfr_label( outA, "vector map =", vfr_GABOR_FVC_COLUMN );
	vectorMapE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

// Older streams lack some fields: the data type came with version 101, the filter bit with 102,
// the mirror bit with 103 and background suppression with 104. A field the stream lacks keeps the
// value it has in this object.
esm_InStream& vfr_GaborFeatureVectorCreator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_GABOR_FVC_VERSION, true );
	vfr_expect( inA, "gabor param =" );
	gaborParamE.read( inA );
	vfr_expect( inA, "ref graph =" );
	refGraphE.read( inA );
	vfr_checkGraphRef( refGraphE, "ref graph", vfr_GABOR_FVC_READ_SIG );
	if( versionL >= 102 )
	{
		vfr_expect( inA, "filter bit =" );
		inA.read( filterBitE );
	}
	if( versionL >= 103 )
	{
		vfr_expect( inA, "mirror bit =" );
		inA.read( mirrorBitE );
	}
	vfr_expect( inA, "eye distance =" );
	inA.read( eyeDistanceE );
	vfr_expect( inA, "work width =" );
	inA.read( workWidthE );
	vfr_checkWorkWidth( workWidthE, vfr_GABOR_FVC_READ_SIG );
	if( versionL >= 104 )
	{
		vfr_expect( inA, "background suppression =" );
		inA.read( backgroundSuppressionE );
	}
	vfr_expect( inA, "hist equalization =" );
	inA.read( histEqualizationE );
	if( versionL >= 101 )
	{
		vfr_expect( inA, "cmpl vec data type =" );
		vfr_read( inA, cmplVecDataTypeE );
	}
	vfr_expect( inA, "normalize vector =" );
	inA.read( normalizeVectorE );
	vfr_expect( inA, "vector map =" );
	vectorMapE.read( inA );
	vfr_checkVectorMapRef( vectorMapE, vfr_GABOR_FVC_READ_SIG );
	return inA;
}

// Rearranges a jet as if the image had been flipped left to right. Direction k trades places with
// directionsA - k within each level: of 8 directions 1 and 7, 2 and 6, 3 and 5 swap, while 4
// stays. The values must lie level by level with directions adjacent.
void vfr_GaborFeatureVectorCreator::mirrorJet( ebs_AbsPhase* valuesA, int32 levelsA, int32 directionsA )
{
	for( int32 lL = 0; lL < levelsA; lL++ )
	{
		ebs_AbsPhase* bL = valuesA + lL * directionsA;
		for( int32 kL = 1; kL < directionsA - kL; kL++ ) std::swap( bL[ kL ], bL[ directionsA - kL ] );
		// Direction 0 has no partner; its wave vector is reversed by the flip, which negates the
		// phase. The cast wraps the result, so 16384 becomes 49152.
		bL[ 0 ].phase.valueE = uint16( -int32( bL[ 0 ].phase.valueE ) );
	}
}

float vfr_GaborFeatureVectorCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	// mirrorJet() needs the grid of levels and directions, which a free list of kernels does not
	// have.
	if( mirrorBitE != -1 && !compactParam() ) throw ert_Error( "%s:\nif cue mirroring is enabled, gabor param need to be compact", vfr_GABOR_FVC_SIG );
	// The switch below has no default branch, so an unknown type must be stopped here or vecA
	// would keep its old contents.
	if( cmplVecDataTypeE < vfr_ABS_ONLY || cmplVecDataTypeE > vfr_ABS_PHS_INTERL )
		throw ert_Error( "%s:\ninvalid vector data type '%s'", vfr_GABOR_FVC_SIG, vfr_name( cmplVecDataTypeE ) );
	prepare( imageA, graphA, vfr_GABOR_FVC_SIG );
	cueImageE.init( workImageE, gaborParamE );
	ege_Cluster2D pointsL;
	for( int32 iL = 0; iL < workGraphE.nodeCount(); iL++ )
	{
		const egp_SpatialNode& nL = workGraphE.node( iL );
		if( sampled( nL ) ) pointsL.append( ets_Float2DVec( nL.posE.x, nL.posE.y ) );
	}
	// Jet j belongs to the j-th sampled node, not to node j, because skipped nodes get no jet.
	cueImageE.extractCues( pointsL, jetsE );
	const int32 kL = gaborParamE.size();
	ebs_AbsPhase* valuesL = jetsE.valueData();
	if( mirrorBitE != -1 )
	{
		// Counts the sampled nodes in the same order as the loop that collected the points, which
		// keeps jets and nodes paired.
		int32 jetL = 0;
		for( int32 iL = 0; iL < workGraphE.nodeCount(); iL++ )
		{
			const egp_SpatialNode& nL = workGraphE.node( iL );
			if( !sampled( nL ) ) continue;
			if( mirrored( nL ) ) mirrorJet( valuesL + jetL * kL, gaborParamE.levelsE, gaborParamE.directionsE );
			jetL++;
		}
	}
	const int32 nL = jetsE.valueArr().size();
	// For two values the concatenated layout is abs0, abs1, phase0, phase1 and the interleaved one
	// abs0, phase0, abs1, phase1. Both are twice as long as the single-part layouts.
	switch( cmplVecDataTypeE )
	{
	case vfr_ABS_ONLY:
		vecA.size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) vecA[ iL ] = valuesL[ iL ].abs;
		break;
	case vfr_PHS_ONLY:
		vecA.size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) vecA[ iL ] = radians( valuesL[ iL ].phase.valueE );
		break;
	case vfr_ABS_PHS_CONCAT:
		vecA.size( 2 * nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			vecA[ iL ] = valuesL[ iL ].abs;
			vecA[ nL + iL ] = radians( valuesL[ iL ].phase.valueE );
		}
		break;
	case vfr_ABS_PHS_INTERL:
		vecA.size( 2 * nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			vecA[ 2 * iL ] = valuesL[ iL ].abs;
			vecA[ 2 * iL + 1 ] = radians( valuesL[ iL ].phase.valueE );
		}
		break;
	}
	// Normalization precedes the vector map, so the map works on the normalized vector and its
	// output is not normalized again.
	if( normalizeVectorE ) vecA.normalize();
	vfr_applyVectorMap( vectorMapE, vecA, vfr_GABOR_FVC_SIG );
	return 1.0f;
}

// ---------------------------------------------------------------- vfr_GradPhaseFeatureVectorCreator

namespace
{
	const int32 vfr_GRAD_FVC_VERSION = 102;
	const char* const vfr_GRAD_FVC_SIG = "float vfr_GradPhaseFeatureVectorCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
	const char* const vfr_GRAD_FVC_READ_SIG = "esm_InStream& vfr_GradPhaseFeatureVectorCreator::read( esm_InStream& inA )";
	const int32 vfr_GRAD_FVC_COLUMN = 25;
	// each displacement is one more jet per node and level
	const int32 vfr_MAX_DISPLACEMENTS = 360;
}

vfr_GradPhaseFeatureVectorCreator::vfr_GradPhaseFeatureVectorCreator() : radiusE( 0.0f ), displacementsE( 0 ), trianglesE( false ) {}

vfr_GradPhaseFeatureVectorCreator::vfr_GradPhaseFeatureVectorCreator( const vfr_GradPhaseFeatureVectorCreator& creatorA ) : ert_RefCounter(), vfr_GaborCreatorParts()
{
	operator=( creatorA );
}

const ebs_ClassId& vfr_GradPhaseFeatureVectorCreator::classId() const { return vfr_classIdArrG[ vfr_GradPhaseFeatureVectorCreator_ID & 0xFFF ]; }

ebs_Object& vfr_GradPhaseFeatureVectorCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_GradPhaseFeatureVectorCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_GradPhaseFeatureVectorCreator& >( objectA ) );
}

vfr_GradPhaseFeatureVectorCreator& vfr_GradPhaseFeatureVectorCreator::operator=( const vfr_GradPhaseFeatureVectorCreator& creatorA )
{
	if( &creatorA == this ) return *this;
	copyParts( creatorA );
	radiusE = creatorA.radiusE;
	displacementsE = creatorA.displacementsE;
	trianglesE = creatorA.trianglesE;
	return *this;
}

esm_OutStream& vfr_GradPhaseFeatureVectorCreator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vfr_GRAD_FVC_VERSION, true );
	writeParts( outA, vfr_GRAD_FVC_COLUMN );
	vfr_label( outA, "radius =", vfr_GRAD_FVC_COLUMN );
	outA.write( radiusE );
	vfr_label( outA, "displacements =", vfr_GRAD_FVC_COLUMN );
	outA.write( displacementsE );
	vfr_label( outA, "triangles =", vfr_GRAD_FVC_COLUMN );
	outA.write( trianglesE );
	vfr_label( outA, "vector map =", vfr_GRAD_FVC_COLUMN );
	vectorMapE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

// The triangles flag exists from version 101 on and background suppression from 102 on; for older
// streams these fields are not touched.
esm_InStream& vfr_GradPhaseFeatureVectorCreator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_GRAD_FVC_VERSION, true );
	vfr_expect( inA, "gabor param =" );
	gaborParamE.read( inA );
	vfr_expect( inA, "ref graph =" );
	refGraphE.read( inA );
	vfr_checkGraphRef( refGraphE, "ref graph", vfr_GRAD_FVC_READ_SIG );
	vfr_expect( inA, "filter bit =" );
	inA.read( filterBitE );
	vfr_expect( inA, "mirror bit =" );
	inA.read( mirrorBitE );
	vfr_expect( inA, "eye distance =" );
	inA.read( eyeDistanceE );
	vfr_expect( inA, "work width =" );
	inA.read( workWidthE );
	vfr_checkWorkWidth( workWidthE, vfr_GRAD_FVC_READ_SIG );
	if( versionL >= 102 )
	{
		vfr_expect( inA, "background suppression =" );
		inA.read( backgroundSuppressionE );
	}
	vfr_expect( inA, "hist equalization =" );
	inA.read( histEqualizationE );
	vfr_expect( inA, "radius =" );
	inA.read( radiusE );
	vfr_expect( inA, "displacements =" );
	inA.read( displacementsE );
	// The count multiplies both the vector length and the number of sampling points, so it is
	// bounded here and again in process(), where it may have been set by other means.
	if( displacementsE < 0 || displacementsE > vfr_MAX_DISPLACEMENTS )
		throw ert_Error( "%s:\ndisplacements %i out of range (0 ... %i)", vfr_GRAD_FVC_READ_SIG, displacementsE, vfr_MAX_DISPLACEMENTS );
	if( versionL >= 101 )
	{
		vfr_expect( inA, "triangles =" );
		inA.read( trianglesE );
	}
	vfr_expect( inA, "vector map =" );
	vectorMapE.read( inA );
	vfr_checkVectorMapRef( vectorMapE, vfr_GRAD_FVC_READ_SIG );
	return inA;
}

// Samples each node and a ring of points around it, level by level, and outputs how the phase
// changes between them beyond what the kernel's own wave would cause.
float vfr_GradPhaseFeatureVectorCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	if( displacementsE < 0 || displacementsE > vfr_MAX_DISPLACEMENTS )
		throw ert_Error( "%s:\ndisplacements %i out of range (0 ... %i)", vfr_GRAD_FVC_SIG, displacementsE, vfr_MAX_DISPLACEMENTS );
	prepare( imageA, graphA, vfr_GRAD_FVC_SIG );
	int32 sL = 0;
	for( int32 iL = 0; iL < workGraphE.nodeCount(); iL++ )
		if( sampled( workGraphE.node( iL ) ) ) sL++;
	const int32 kL = gaborParamE.size(), dpL = displacementsE;
	// One block holds the output of one node at one level. With 8 directions, 12 displacements and
	// triangles it has 2 * 8 * 12 = 192 values; 5 levels and 10 nodes then make 9600.
	const int32 blockL = ( trianglesE ? 2 : 1 ) * gaborParamE.directionsE * dpL;
	vecA.size( ( trianglesE ? 2 : 1 ) * kL * sL * dpL );
	for( int32 iL = 0; iL < vecA.size(); iL++ ) vecA[ iL ] = 0.0f;
	if( !compactParam() ) throw ert_Error( "%s:\ngabor parameters must be specified in compact form (levels, directions, ...)", vfr_GRAD_FVC_SIG );
	const int32 dL = gaborParamE.directionsE, levelsL = gaborParamE.levelsE;
	// Without displacements the vector is empty and the costly transforms are skipped.
	for( int32 lL = 0; lL < levelsL && dpL > 0; lL++ )
	{
		// The wave number of this level. With a maximum of pi/2 and a factor of 0.5, level 1 has
		// pi/4.
		const double kNormL = double( gaborParamE.maximumE ) * std::pow( double( gaborParamE.factorE ), double( lL ) );
		// A parameter set with a single level, so kernel index and direction index coincide in the
		// jets below.
		levelParamE.init( 1, dL, kNormL, 1.0, gaborParamE.sigmaE, gaborParamE.precisionE );
		cueImageE.init( workImageE, levelParamE );
		// The radius is given in wavelengths, so the ring widens for coarser levels. Radius 0.25
		// at wave number pi/2, a wavelength of 4, gives a step of 1 pixel.
		const double stepL = double( radiusE ) * 2.0 * M_PI / kNormL;
		int32 cL = 0;
		for( int32 iL = 0; iL < workGraphE.nodeCount(); iL++ )
		{
			const egp_SpatialNode& nL = workGraphE.node( iL );
			if( !sampled( nL ) ) continue;
			const bool mirL = mirrored( nL );
			// Point 0 is the node itself and points 1 to dpL form the ring; phaseDiffs addresses
			// them by these indices.
			pointsE.size( 0 );
			const ets_Float2DVec p0L( nL.posE.x, nL.posE.y );
			pointsE.append( p0L );
			for( int32 jL = 1; jL <= dpL; jL++ )
			{
				const double thetaL = double( jL - 1 ) * 2.0 * M_PI / dpL;
				const float dxL = float( stepL * std::cos( thetaL ) ), dyL = float( stepL * std::sin( thetaL ) );
				// For a mirrored node the ring runs the other way round, so that displacement j is
				// the mirror image of the same displacement on an unmirrored node.
				pointsE.append( ets_Float2DVec( p0L.x + ( mirL ? -dxL : dxL ), p0L.y + dyL ) );
			}
			cueImageE.extractCues( pointsE, jetsE );
			const ebs_AbsPhase* jL0 = jetsE.valueData();
			// The loops run level by level, but the vector is ordered node by node with the levels
			// inside. Node 2 at level 1 of 5 goes to block 1 + 5 * 2 = 11.
			float* outL = vecA.data() + int64( blockL ) * ( lL + levelsL * cL );
			// Appends one value per direction for the point pair aA, bA and moves outL on, so the
			// order of calls determines the layout of the block.
			const auto phaseDiffs = [ & ]( int32 aA, int32 bA ) {
				const ets_Float2DVec& paL = pointsE[ aA ];
				const ets_Float2DVec& pbL = pointsE[ bA ];
				// The y difference changes sign before it meets the wave vector, whose y axis
				// counts against that of the point positions.
				const double dxL = double( paL.x ) - pbL.x, dyL = -( double( paL.y ) - pbL.y );
				for( int32 tL = 0; tL < dL; tL++ )
				{
					// Mirrored nodes take their directions in the order mirrorJet() would produce,
					// and direction 0 changes its sign on output.
					const int32 uL = mirL && tL > 0 ? dL - tL : tL;
					const ets_Float2DVec& kvL = levelParamE.kArrE[ uL ];
					// The phase a plain wave with this wave vector gains between the two points.
					// With it subtracted, such a wave yields zero and only the deviation remains.
					const double shiftL = double( kvL.x ) * dxL + double( kvL.y ) * dyL;
					const int32 phiL = int32( std::lround( shiftL * vfr_UNITS_PER_RAD ) );
					// The difference may leave the 16-bit range and is wrapped in the next step:
					// 1000 - 0 - 64000 = -63000 becomes 2536 units, about 0.243 rad.
					const int32 diffL = int32( jL0[ aA * dL + uL ].phase.valueE ) - phiL - int32( jL0[ bA * dL + uL ].phase.valueE );
					const float rL = vfr_phaseRadians( diffL );
					*outL++ = mirL && tL == 0 ? -rL : rL;
				}
			};
			for( int32 jL = 1; jL <= dpL; jL++ )
			{
				phaseDiffs( jL, 0 );
				// Adds the difference to the preceding ring point, and point 1 pairs with the last
				// one to close the ring. For 4 displacements the pairs are 1-0, 1-4, 2-0, 2-1,
				// 3-0, 3-2, 4-0, 4-3.
				if( trianglesE ) phaseDiffs( jL, jL == 1 ? dpL : jL - 1 );
			}
			cL++;
		}
	}
	vfr_applyVectorMap( vectorMapE, vecA, vfr_GRAD_FVC_SIG );
	return 1.0f;
}
