/*
 * Estimates the in-plane rotation of a found object by scoring one patch with several features,
 * one for each angle class, and returning the angle of the strongest. append fills four parallel
 * arrays, and slant runs the features over the patch and uses the winner's index to look up its
 * angle. slant also depends on the inherited patch size, which is stored and loaded together with
 * the classes. write and read go through the members in the same sequence, with labels in text
 * mode only.
 */
#include "erf_Slant.h"

#include <cmath>

#include "eim_NumImages.h"
#include "erf_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

const ebs_ClassId& erf_SlantDetector::classId() const { return erf_cid( erf_SlantDetector_ID ); }

ebs_Object& erf_SlantDetector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& erf_SlantDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return assign( static_cast< const erf_SlantDetector& >( objectA ) );
}

erf_SlantDetector& erf_SlantDetector::assign( const erf_SlantDetector& detectorA )
{
	if( this == &detectorA ) return *this;
	featureArrE = detectorA.featureArrE;
	thrArrE = detectorA.thrArrE;
	angleArrE = detectorA.angleArrE;
	tagArrE = detectorA.tagArrE;
	assignReference( detectorA );
	return *this;
}

bool erf_SlantDetector::operator==( const ebs_Object& objectA ) const
{
	// Needs the very same class id, while the assignment above takes any object of this kind. An
	// object of a derived class can therefore be assigned but does not compare equal.
	if( objectA.classId().idE != classId().idE ) return false;
	const erf_SlantDetector& dL = static_cast< const erf_SlantDetector& >( objectA );
	return featureArrE == dL.featureArrE && thrArrE == dL.thrArrE && angleArrE == dL.angleArrE && tagArrE == dL.tagArrE && sameReference( dL );
}

void erf_SlantDetector::clear()
{
	// the angle classes stay
	clearReference();
}

void erf_SlantDetector::append( const erf_Feature& featureA, float angleA, const char* tagA, float thrA )
{
	// The four arrays share one index, the number of the angle class. Anything that adds, removes
	// or reorders classes has to change all four together, or slant returns the angle of another
	// class.
	featureArrE.append() = featureA;
	angleArrE.append( angleA );
	thrArrE.append( thrA );
	tagArrE.append( ebs_String( tagA ) );
}

float erf_SlantDetector::activity( const eim_IntImage&, int32, int32, float ) const
{
	// Both activity overloads of the feature interface throw for any input; a set of angle classes
	// is queried through slant.
	throw ert_Error( "%s:\nFunction is not supported", "float erf_SlantDetector::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const" );
}

float erf_SlantDetector::activity( const eim_IntImage&, float ) const
{
	throw ert_Error( "%s:\nFunction is not supported", "float erf_SlantDetector::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const" );
}

float erf_SlantDetector::slant( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA, float* confidenceA ) const
{
	const int32 nL = featureArrE.size();
	// Set before the early return, so a caller that passes a pointer gets 0 when no angle can be
	// given. The returned angle 0 alone does not tell this case from a real upright result.
	if( confidenceA != nullptr ) *confidenceA = 0.0f;
	// The scaled patch has to end before the last column and row: with width() 100, patch width 24
	// and scale 1, xA = 75 passes (99) and xA = 76 is refused (100).
	if( nL == 0 || xA < 0 || yA < 0 || xA + int32( std::lround( float( patchWidthE ) * scaleA ) ) >= imageA.width() ||
	    yA + int32( std::lround( float( patchHeightE ) * scaleA ) ) >= imageA.height() )
		return 0.0f;
	int32 bestL = 0;
	float maxL = 0.0f, sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// The cast is unchecked, so the elements of featureArrE have to be erf_Feature objects, as
		// append makes them.
		float aL = static_cast< const erf_Feature& >( featureArrE.object( iL ) ).activity( imageA, xA, yA, scaleA, mirrorA );
		sumL += aL;
		// The first class seeds the maximum because responses may be negative. On a tie the lower
		// index wins.
		if( iL == 0 || aL > maxL )
		{
			maxL = aL;
			bestL = iL;
		}
	}
	// With one class the maximum equals the mean, so the confidence is 0. Responses 5, 1 and 0
	// give 5 - 2 = 3.
	if( confidenceA != nullptr ) *confidenceA = maxL - sumL / float( nL );
	double angleL = angleArrE[ bestL ];
	// The mirror bits are undone in the order 1, 2, 4, each step working on the result of the one
	// before.
	if( mirrorA & 1u ) angleL = -angleL;
	// Reflects about the other axis. The sign test keeps the result within -pi to pi: 0.5 becomes
	// about 2.64 and -0.5 becomes about -2.64.
	if( mirrorA & 2u ) angleL = angleL >= 0.0 ? M_PI - angleL : -M_PI - angleL;
	// Swaps the axes. Below -pi/2 the plain difference would exceed pi, so a full turn is taken
	// off: -2.0 gives 3.57 - 6.28, about -2.71.
	if( mirrorA & 4u ) angleL = angleL < -M_PI / 2 ? M_PI / 2 - angleL - 2.0 * M_PI : M_PI / 2 - angleL;
	return float( angleL );
}

esm_OutStream& erf_SlantDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	if( textL ) outA.write( "feature arr =          " );
	// Binary streams carry no labels, so only this order tells read which member comes next.
	// Change both methods together.
	featureArrE.write( outA );
	if( textL ) outA.write( "\nthr arr =              " );
	thrArrE.write( outA );
	if( textL ) outA.write( "\nangle arr =            " );
	angleArrE.write( outA );
	if( textL ) outA.write( "\ntag arr = " );
	tagArrE.writeBlock( outA );
	if( textL ) outA.write( "ref cluster =          " );
	refClusterE.write( outA );
	if( textL ) outA.write( "\nref id arr =           " );
	refIdArrE.write( outA );
	if( textL ) outA.write( "\npatch width =          " );
	outA.write( patchWidthE );
	if( textL ) outA.write( "\npatch height =         " );
	outA.write( patchHeightE );
	if( textL ) outA.write( "\npreferred scan param = " );
	scanParamE.write( outA );
	return outA;
}

esm_InStream& erf_SlantDetector::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& erf_SlantDetector::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	if( textL ) inA.expect( "feature arr =" );
	featureArrE.read( inA );
	if( textL ) inA.expect( "thr arr =" );
	thrArrE.read( inA );
	if( textL ) inA.expect( "angle arr =" );
	angleArrE.read( inA );
	if( textL ) inA.expect( "tag arr =" );
	tagArrE.readBlock( inA );
	if( textL ) inA.expect( "ref cluster =" );
	refClusterE.read( inA );
	if( textL ) inA.expect( "ref id arr =" );
	refIdArrE.read( inA );
	if( textL ) inA.expect( "patch width =" );
	inA.read( patchWidthE );
	if( textL ) inA.expect( "patch height =" );
	inA.read( patchHeightE );
	if( textL ) inA.expect( "preferred scan param =" );
	scanParamE.read( inA );
	// slant counts the features but indexes angleArrE, so a shorter angle array would be read past
	// its end.
	if( angleArrE.size() != featureArrE.size() )
		inA.error( "%s: angle arr holds %i angles for %i features", sigL, angleArrE.size(), featureArrE.size() );
	erf_checkFeatureArr( inA, sigL, featureArrE );
	return inA;
}
