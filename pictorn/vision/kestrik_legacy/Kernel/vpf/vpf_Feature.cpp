/*
 * Default behaviour of features, plus the patch helpers they share. The activity overloads for a
 * raw patch and for a sample obtain mean and inverse deviation, computed or stored, and pass them
 * to the overload taking both. The table-based activity throws unless a subclass overrides it, and
 * activities calls it position by position.
 */
#include "vpf_Feature.h"

#include <cmath>

#include "ert_Error.h"
#include "vpf_Init.h"
#include "vpf_Sequence.h"

const ebs_ClassId& vpf_classId( uint32 idA ) { return vpf_classIdArrG[ idA & 0xFFF ]; }

const ebs_ClassId& vpf_Feature::classId() const { return vpf_classId( vpf_Feature_ID ); }

ebs_Object& vpf_Feature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vpf_classId( vpf_Feature_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& vpf_Feature::operator=( const ebs_Object& objectA ) ", objectA, vpf_classId( vpf_Feature_ID ) );
	return *this;
}

// Compares the kind only, so any two features are equal here; a subclass with parameters needs its
// own comparison.
bool vpf_Feature::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vpf_classId( vpf_Feature_ID ) ); }

const egp_SpatialGraph& vpf_Feature::graph() const
{
	throw ert_Error( "%s:\nfunction is not implemented in %s", "const egp_SpatialGraph& vpf_Feature::graph() const", classId().nameE );
}

float vpf_Feature::activity( const uint32*, int32, float ) const
{
	throw ert_Error( "%s:\nfunction is not implemented in '%s'", "float vpf_Feature::activity( const uint32* iPatchA, int32 iWidthA, float invDevA ) const",
	                 classId().nameE );
}

// Evaluates countA neighbouring positions, one table column apart, each with its own inverse
// deviation. Entries of outA at inactive positions keep their old values.
void vpf_Feature::activities( const uint32* iPatchA, int32 iWidthA, const float* invDevA, const uint8* activeA, int32 countA, float* outA ) const
{
	for( int32 iL = 0; iL < countA; iL++ )
		if( activeA[ iL ] != 0 ) outA[ iL ] = activity( iPatchA + iL, iWidthA, invDevA[ iL ] );
}

float vpf_Feature::activity( const uint8* patchA, int32 strideA ) const
{
	float avgL, invDevL;
	vpf_patchStatistics( patchA, strideA, patchWidth(), patchHeight(), avgL, invDevL );
	return activity( patchA, strideA, avgL, invDevL );
}

float vpf_Feature::activity( const vpf_Sample& sampleA ) const
{
	// A larger sample passes. Its pixels are read as tightly packed rows of the patch width.
	if( int64( sampleA.dataE.size() ) < int64( patchWidth() ) * patchHeight() )
		throw ert_Error( "%s:\nthe sample holds %i pixels, the patch %i x %i", "float vpf_Feature::activity( const vpf_Sample& sampleA ) const",
		                 sampleA.dataE.size(), patchWidth(), patchHeight() );
	return activity( sampleA.dataE.data(), patchWidth(), sampleA.avgE, sampleA.invDevE );
}

// Computes tanh( x / 2 ). Both branches give exp a non-positive argument, because for a large x
// exp( x ) would overflow and infinity over infinity is not a number. An input of 1000 gives 1,
// and 0 gives 0.
double vpf_tanhHalf( double xA )
{
	if( xA > 0.0 )
	{
		const double eL = std::exp( -xA );
		return ( 1.0 - eL ) / ( 1.0 + eL );
	}
	const double eL = std::exp( xA );
	return ( eL - 1.0 ) / ( eL + 1.0 );
}

void vpf_Feature::rotateRight90() { throw ert_Error( "%s:\nFunction is not implemented in %s", "void vpf_Feature::rotateRight90()", classId().nameE ); }
void vpf_Feature::rotateLeft90() { throw ert_Error( "%s:\nFunction is not implemented in %s", "void vpf_Feature::rotateLeft90()", classId().nameE ); }
void vpf_Feature::mirrorX() { throw ert_Error( "%s:\nFunction is not implemented in %s", "void vpf_Feature::mirrorX()", classId().nameE ); }
void vpf_Feature::mirrorY() { throw ert_Error( "%s:\nFunction is not implemented in %s", "void vpf_Feature::mirrorY()", classId().nameE ); }

void vpf_patchStatistics( const uint8* patchA, int32 strideA, int32 widthA, int32 heightA, float& avgA, float& invDevA )
{
	// The sum of squares fits 32 bits for up to 66051 pixels of value 255.
	uint32 sL = 0, qL = 0;
	for( int32 yL = 0; yL < heightA; yL++ )
		for( int32 xL = 0; xL < widthA; xL++ )
		{
			const uint32 vL = patchA[ yL * strideA + xL ];
			sL += vL;
			qL += vL * vL;
		}
	const float rL = 1.0f / float( widthA * heightA );
	avgA = float( sL ) * rL;
	const float varL = float( qL ) * rL - avgA * avgA;
	// Rounding can push the variance of a flat patch below zero, hence the clamp; such a patch
	// gets inverse deviation 0. Pixels 1 and 3 give mean 2, variance 5 - 4 = 1 and inverse
	// deviation 1.
	const float sdL = varL > 0.0f ? std::sqrt( varL ) : 0.0f;
	invDevA = sdL > 0.0f ? 1.0f / sdL : 0.0f;
}

// Builds a summed-area table of ( widthA + 1 ) * ( heightA + 1 ) entries, which tableA must have
// room for. The zero first row and column spare border cases when rectangles are summed. The patch
// rows (1, 2) and (3, 4) give (0, 0, 0), (0, 1, 3), (0, 4, 10).
void vpf_patchTable( const uint8* patchA, int32 strideA, int32 widthA, int32 heightA, uint32* tableA )
{
	const int32 wL = widthA + 1;
	for( int32 xL = 0; xL < wL; xL++ ) tableA[ xL ] = 0;
	for( int32 yL = 0; yL < heightA; yL++ )
	{
		uint32* rowL = tableA + ( yL + 1 ) * wL;
		const uint32* aboveL = rowL - wL;
		const uint8* pL = patchA + yL * strideA;
		uint32 runL = 0;
		rowL[ 0 ] = 0;
		for( int32 xL = 0; xL < widthA; xL++ )
		{
			runL += pL[ xL ];
			rowL[ xL + 1 ] = aboveL[ xL + 1 ] + runL;
		}
	}
}
