/*
 * Runs a neural network as one stage of a patch cascade, in a float and an int8 form that share a
 * template. A patch passes from evaluate or activity to output, which checks the network's family
 * and the patch size, lets the derived class turn the pixels into its image type, and takes the
 * network's single value. evaluate adds that value to the running opinion and compares the sum
 * with the rejection threshold, while activity just returns it scaled. The derived classes differ
 * in patchImage and in networkRead, the hook through which the int8 form converts a float network
 * after reading.
 */
#include "vin_Feature.h"

#include <cmath>
#include <type_traits>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_BraceFields.h"
#include "vin_Init.h"
#include "vin_Layers.h"

using vcf_braces::member;
using vcf_braces::value;

namespace
{
	// One field list serves both write and read, so the stored names and their order cannot drift
	// apart. Renaming an entry changes the stored format.
	template< class F > std::vector< vcf_braces::Field > featureFields( F& fA )
	{
		return { value( "patch width", fA.patchWidthE ),
		         value( "patch height", fA.patchHeightE ),
		         value( "ground variance", fA.groundVarianceE ),
		         value( "min variance", fA.minVarianceE ),
		         member( "specs", fA.specsE ),
		         value( "factor", fA.factorE ),
		         value( "rej thr", fA.rejThrE ),
		         value( "normalize variance", fA.normalizeVarianceE ),
		         member( "net", fA.netE ),
		         value( "classic confidence", fA.classicConfidenceE ) };
	}
}

// The caller must rule out self-assignment: the own network is released before the source's is
// looked at, so assigning a feature to itself would lose it.
template< class Net, class Img > void vin_NetFeature< Net, Img >::assignFeature( const vin_NetFeature& fA )
{
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	groundVarianceE = fA.groundVarianceE;
	minVarianceE = fA.minVarianceE;
	specsE = fA.specsE;
	factorE = fA.factorE;
	rejThrE = fA.rejThrE;
	normalizeVarianceE = fA.normalizeVarianceE;
	// a deep copy of the network
	netE.release();
	if( !fA.netE.isEmpty() ) netE = *fA.netE.ptr();
	classicConfidenceE = fA.classicConfidenceE;
}

template< class Net, class Img > esm_OutStream& vin_NetFeature< Net, Img >::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_braces::write( outA, featureFields( const_cast< vin_NetFeature& >( *this ) ), 21 );
	return outA;
}

// The size check multiplies in 64 bits: 65536 x 32768 is 2^31, one more than an int32 count can
// hold, and is refused. The network hook runs last, when all fields are filled.
template< class Net, class Img > esm_InStream& vin_NetFeature< Net, Img >::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_braces::read( inA, featureFields( *this ) );
	const std::string sigL = signature( "esm_InStream& ", "::read( esm_InStream& inA )" );
	// the window is copied pixel by pixel from the patch: its size must be one an image can have
	if( patchWidthE < 0 || patchHeightE < 0 || int64( patchWidthE ) * patchHeightE > 0x7FFFFFFF )
		inA.error( "%s: invalid patch size %i x %i", sigL.c_str(), patchWidthE, patchHeightE );
	networkRead( sigL.c_str() );
	return inA;
}

// The test for an empty reference must come first, since net() dereferences it. A network passes
// when its front area equals the patch size and its output area is not empty.
template< class Net, class Img > void vin_NetFeature< Net, Img >::checkIntegrity() const
{
	const std::string sigL = signature( "void ", "::checkIntegrity() const" );
	if( netE.isEmpty() ) throw ert_Error( "%s:\nnetwork is missing", sigL.c_str() );
	const Net& nL = net( sigL );
	if( nL.fArea().w != patchWidthE || nL.fArea().h != patchHeightE )
		throw ert_Error( "%s:\nnetwork front area (%ix%i) differs from patch size (%ix%i).", sigL.c_str(), nL.fArea().w, nL.fArea().h, patchWidthE, patchHeightE );
	if( nL.rArea().area() == 0 ) throw ert_Error( "%s:\nnetwork has no output", sigL.c_str() );
}

// Precondition: netE is not empty. The kind test is what makes the static_cast valid, as netE can
// hold an object of another class after reading or assignment.
template< class Net, class Img > const Net& vin_NetFeature< Net, Img >::net( const std::string& signatureA ) const
{
	const ebs_ClassId& familyL = vin_classId( std::is_same< Net, vin_Net >::value ? vin_Net_ID : vin_Int8Net_ID );
	if( !netE->isKindOf( familyL ) )
		throw ert_Error( "%s:\nincorrect network (%s); %s expected.", signatureA.c_str(), netE->classId().nameE, familyL.nameE );
	return static_cast< const Net& >( *netE.ptr() );
}

// The patch must match the stored size exactly; nothing is rescaled here. patchImage is virtual,
// so the pixel conversion is that of the derived class.
template< class Net, class Img > float vin_NetFeature< Net, Img >::output( const vlf_Patch& patchA, const std::string& signatureA ) const
{
	const Net& nL = net( signatureA );
	if( patchA.widthE != patchWidthE || patchA.heightE != patchHeightE ) throw ert_Error( "%s:\npatch size mismatch", signatureA.c_str() );
	Img imageL;
	patchImage( patchA, imageL );
	return nL.fwdValue( imageL );
}

// Unlike evaluate, this applies no threshold and touches no opinion.
template< class Net, class Img > float vin_NetFeature< Net, Img >::activity( const vlf_Patch& patchA ) const
{
	if( netE.isEmpty() ) return 0.0f;
	return output( patchA, signature( "float ", "::activity( const vlf_Patch& patchA ) const" ) ) * factorE;
}

template< class Net, class Img > int32 vin_NetFeature< Net, Img >::evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const
{
	// Without a network the patch passes: status 0, with the activity, confidence and stage
	// counters left as they came in.
	if( netE.isEmpty() )
	{
		opinionA.statusE = 0;
		return 0;
	}
	const float vL = output( patchA, signature( "int32 ", "::evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const" ) );
	// The threshold applies to the sum of earlier stages and this one. With activity 2, output
	// 1.5, factor 2 and threshold 4 the sum is 5 and the margin dL is 1, so the patch passes; a
	// margin of exactly 0 rejects it.
	const float aL = opinionA.activityE + vL * factorE;
	const float dL = aL - rejThrE;
	opinionA.stagesE++;
	opinionA.stageE++;
	opinionA.activityE = aL;
	opinionA.statusE = dL > 0.0f ? 0 : -1;
	// The classic form adds the margin if positive and nothing otherwise. The other form adds 1 +
	// d on a pass and 1 / (1 - d) on a rejection, which meet at 1 for d = 0: a margin of 3 adds 4,
	// a margin of -3 adds 0.25.
	if( classicConfidenceE ) opinionA.confidenceE += dL > 0.0f ? dL : 0.0f;
	else opinionA.confidenceE += float( dL > 0.0f ? double( dL ) + 1.0 : 1.0 / ( 1.0 - double( dL ) ) );
	return opinionA.statusE;
}

// Turning the patch is not supported for a network feature; the call throws instead of being
// ignored.
template< class Net, class Img > void vin_NetFeature< Net, Img >::roll( float )
{
	throw ert_Error( "%s:\nFunction is not implemented", signature( "void ", "::roll( float angleA )" ).c_str() );
}

template< class Net, class Img > void vin_NetFeature< Net, Img >::mirror( float )
{
	throw ert_Error( "%s:\nFunction is not implemented", signature( "void ", "::mirror( float angleA )" ).c_str() );
}

// The member bodies live in this source file, so both forms are instantiated here to match the
// extern template declarations in the header.
template class vin_NetFeature< vin_Net, vin_Image >;
template class vin_NetFeature< vin_Int8Net, vin_Int8Image >;

// ---------------------------------------------------------------- vin_Feature

const ebs_ClassId& vin_Feature::classId() const { return vin_classId( vin_Feature_ID ); }

ebs_Object& vin_Feature::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_Feature::operator=( const ebs_Object& objectA ) " );
}

vin_Feature& vin_Feature::operator=( const vin_Feature& fA )
{
	// assignFeature releases the own network first, hence the self test.
	if( &fA != this ) assignFeature( fA );
	return *this;
}

// Rows are imgWidthE bytes apart because the patch is a window in a larger image. Without
// normalisation a pixel maps to about -1..1: 0 gives -0.9984, 128 gives 0 and 255 gives 0.9906.
void vin_Feature::patchImage( const vlf_Patch& patchA, vin_Image& imageA ) const
{
	imageA.size( patchWidthE, patchHeightE, 0.0f );
	float* vL = imageA.data();
	if( !normalizeVarianceE )
	{
		for( int32 yL = 0; yL < patchHeightE; yL++ )
		{
			const uint8* pL = patchA.pixelPtrE + int64( yL ) * patchA.imgWidthE;
			for( int32 xL = 0; xL < patchWidthE; xL++ ) *vL++ = ( float( pL[ xL ] ) - 128.0f ) * 0.0078f;
		}
		return;
	}
	// One pass stores the raw pixels and gathers their sum and sum of squares; the second pass
	// below normalises them in place.
	float sL = 0.0f, qL = 0.0f;
	for( int32 yL = 0; yL < patchHeightE; yL++ )
	{
		const uint8* pL = patchA.pixelPtrE + int64( yL ) * patchA.imgWidthE;
		for( int32 xL = 0; xL < patchWidthE; xL++ )
		{
			const float fL = float( pL[ xL ] );
			*vL++ = fL;
			sL += fL;
			qL += fL * fL;
		}
	}
	const int32 nL = imageA.size();
	if( nL == 0 ) return;
	const float rL = float( 1.0 / double( nL ) );
	const float meanL = sL * rL;
	// Variance as mean of squares minus squared mean, raised by groundVarianceE and held at
	// minVarianceE or above. Pixels 100 and 104 with both at 0 give mean 102, variance 4 and scale
	// 0.5, hence -1 and 1. A variance of 0 gives scale 0 and an all-zero image.
	float varL = groundVarianceE + qL * rL - meanL * meanL;
	if( minVarianceE > varL ) varL = minVarianceE;
	const float scaleL = varL > 0.0f ? float( 1.0 / std::sqrt( double( varL ) ) ) : 0.0f;
	vL = imageA.data();
	for( int32 iL = 0; iL < nL; iL++ ) vL[ iL ] = scaleL * ( vL[ iL ] - meanL );
}

// ---------------------------------------------------------------- vin_Int8Feature

const ebs_ClassId& vin_Int8Feature::classId() const { return vin_classId( vin_Int8Feature_ID ); }

ebs_Object& vin_Int8Feature::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_Int8Feature::operator=( const ebs_Object& objectA ) " );
}

vin_Int8Feature& vin_Int8Feature::operator=( const vin_Int8Feature& fA )
{
	if( &fA != this ) assignFeature( fA );
	return *this;
}

// An int8 network or an empty reference is kept as it is. The converted network is held in a local
// reference first, because the conversion works on the object netE still refers to.
void vin_Int8Feature::networkRead( const char* signatureA )
{
	if( netE.isEmpty() || netE->isKindOf( vin_classId( vin_Int8Net_ID ) ) ) return;
	if( !netE->isKindOf( vin_classId( vin_Net_ID ) ) ) throw ert_Error( "%s:\ninvalid network (%s)", signatureA, netE->classId().nameE );
	const ebs_ObjectRef convertedL = static_cast< const vin_Net& >( *netE.ptr() ).convertToInt8();
	netE = convertedL;
}

void vin_Int8Feature::patchImage( const vlf_Patch& patchA, vin_Int8Image& imageA ) const
{
	// Exponent -7 means stored value / 128, which nearly equals the factor 0.0078 of the float
	// form. It stands if normalisation is off.
	imageA.size( patchWidthE, patchHeightE, 0, -7 );
	int8* vL = imageA.element( 0 );
	int64 sL = 0, qL = 0;
	for( int32 yL = 0; yL < patchHeightE; yL++ )
	{
		const uint8* pL = patchA.pixelPtrE + int64( yL ) * patchA.imgWidthE;
		for( int32 xL = 0; xL < patchWidthE; xL++ )
		{
			// Shifting by 128 brings 0..255 into the int8 range and leaves the variance unchanged.
			const int32 cL = int32( pL[ xL ] ) - 128;
			*vL++ = int8( cL );
			sL += cL;
			qL += cL * cL;
		}
	}
	const int32 nL = imageA.size();
	if( !normalizeVarianceE || nL == 0 ) return;
	const float meanL = float( sL ) / float( nL );
	const float m2L = float( qL ) / float( nL );
	const float varL = m2L + groundVarianceE - meanL * meanL;
	float scaleL = varL > 0.0f ? float( 1.0 / std::sqrt( double( varL ) ) ) : 0.0f;
	// the exponent that brings the scale into (0.25, 0.5]; a zero scale keeps exponent 0 (all values become 0)
	int32 eL = 0;
	// Both loops need this guard: a zero scale would never reach 0.5 by doubling, and an infinite
	// one would never fall to it by halving.
	if( scaleL > 0.0f && !std::isinf( scaleL ) )
	{
		// Pixel deviations from the mean are at most 255, so a scale of at most 0.5 keeps them
		// within 127.5. For variance 100 the scale 0.1 is doubled to 0.8 and halved to 0.4 with
		// exponent -2, and 0.4 x 2^-2 is again 0.1.
		while( scaleL < 0.5f )
		{
			scaleL *= 2.0f;
			eL--;
		}
		while( scaleL > 0.5f )
		{
			scaleL /= 2.0f;
			eL++;
		}
	}
	imageA.expE = eL;
	vL = imageA.element( 0 );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const float tL = scaleL * ( float( vL[ iL ] ) - meanL );
		// Rounds to nearest; the clamp catches values just beyond 127, such as 127.5.
		vL[ iL ] = tL < -128.0f ? int8( -128 ) : ( tL > 127.0f ? int8( 127 ) : int8( std::nearbyint( tL ) ) );
	}
}
