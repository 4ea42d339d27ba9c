/*
 * Holds a grey patch with its statistics, and a cascade that scores such a patch by adding up the
 * activities of its stages. Every stage gets the same patch pointer, mean and inverse deviation,
 * and after each one the running sum is held against that stage's thresholds, which may end the
 * evaluation. The threshold arrays run parallel to the feature array but may be shorter; a stage
 * without an entry simply has no such exit. read() checks the stages once, so that activity() can
 * cast them unchecked.
 */
#include "vpf_Sequence.h"

#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_StreamFields.h"
#include "vpf_Init.h"

// ---------------------------------------------------------------- vpf_Sample

const ebs_ClassId& vpf_Sample::classId() const { return vpf_classId( vpf_Sample_ID ); }

ebs_Object& vpf_Sample::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_Sample::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vpf_Sample& >( objectA ) );
	return *this;
}

void vpf_Sample::assign( const vpf_Sample& sA )
{
	if( &sA == this ) return;
	dataE = sA.dataE;
	avgE = sA.avgE;
	invDevE = sA.invDevE;
}

// Packs the rows without gaps, so dataE has no stride. The width and height are not stored, and
// whoever reads the pixels has to know them.
void vpf_Sample::set( const uint8* patchA, int32 strideA, int32 widthA, int32 heightA )
{
	dataE.size( widthA * heightA );
	// The row offset is computed in 64 bits: row 50000 at a stride of 50000 would already exceed
	// an int32.
	for( int32 yL = 0; yL < heightA; yL++ )
		for( int32 xL = 0; xL < widthA; xL++ ) dataE[ yL * widthA + xL ] = patchA[ int64( yL ) * strideA + xL ];
	// Works on the source patch with its own stride, not on the packed copy.
	vpf_patchStatistics( patchA, strideA, widthA, heightA, avgE, invDevE );
}

esm_OutStream& vpf_Sample::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "data =    ", dataE );
	vcf_stream::field( outA, "avg =     ", avgE );
	vcf_stream::field( outA, "inv dev = ", invDevE );
	return outA;
}

// The statistics are taken as stored and not recomputed from the pixels.
esm_InStream& vpf_Sample::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "data =", dataE );
	vcf_stream::field( inA, "avg =", avgE );
	vcf_stream::field( inA, "inv dev =", invDevE );
	return inA;
}

// ---------------------------------------------------------------- vpf_Sequence

const ebs_ClassId& vpf_Sequence::classId() const { return vpf_classId( vpf_Sequence_ID ); }

ebs_Object& vpf_Sequence::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_Sequence::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vpf_Sequence& >( objectA ) );
	return *this;
}

void vpf_Sequence::assign( const vpf_Sequence& sA )
{
	if( &sA == this ) return;
	featureArrE = sA.featureArrE;
	accThrArrE = sA.accThrArrE;
	rejThrArrE = sA.rejThrArrE;
	patchWidthE = sA.patchWidthE;
	patchHeightE = sA.patchHeightE;
	normalizedOutputE = sA.normalizedOutputE;
}

esm_OutStream& vpf_Sequence::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "feature arr =       ", featureArrE );
	vcf_stream::object( outA, "acc thr arr =       ", accThrArrE );
	vcf_stream::object( outA, "rej thr arr =       ", rejThrArrE );
	vcf_stream::field( outA, "patch width =       ", patchWidthE );
	vcf_stream::field( outA, "patch height =      ", patchHeightE );
	vcf_stream::field( outA, "normalized output = ", normalizedOutputE );
	return outA;
}

esm_InStream& vpf_Sequence::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_Sequence::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "feature arr =", featureArrE );
	vcf_stream::object( inA, "acc thr arr =", accThrArrE );
	vcf_stream::object( inA, "rej thr arr =", rejThrArrE );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "normalized output =", normalizedOutputE );
	// The check waits until all fields are read, because the patch size follows the features in
	// the stream.
	for( int32 iL = 0; iL < featureArrE.size(); iL++ )
	{
		const ebs_Object* oL = featureArrE.objectPtr( iL ).ptr();
		if( oL == nullptr || !oL->isKindOf( vpf_classId( vpf_Feature_ID ) ) ) throw ert_Error( "%s:\nelement %i is not a vpf_Feature", sigL, iL );
		// the stages read the sequence's patch
		const vpf_Feature& fL = static_cast< const vpf_Feature& >( *oL );
		// A smaller stage is allowed and sees the upper left part of the patch, as activity()
		// hands every stage the same start address.
		if( fL.patchWidth() > patchWidthE || fL.patchHeight() > patchHeightE )
			throw ert_Error( "%s:\nstage %i needs a %i x %i patch, the sequence has %i x %i", sigL, iL, fL.patchWidth(), fL.patchHeight(), patchWidthE, patchHeightE );
	}
	return inA;
}

float vpf_Sequence::activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const
{
	const int32 nL = featureArrE.size();
	// Without stages the result is 0, normalized or not.
	if( nL == 0 ) return 0.0f;
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		sumL += static_cast< const vpf_Feature& >( featureArrE.object( iL ) ).activity( patchA, imageWidthA, avgA, invDevA );
		// Rejection needs a sum strictly below the threshold and is tested before acceptance, so
		// it wins if both would apply. Normalized, the result runs from -0.5 just under the
		// threshold towards -1.5 far below it: a sum of -2 against -1 gives about -1.13.
		if( iL < rejThrArrE.size() && sumL < rejThrArrE[ iL ] )
			return normalizedOutputE ? float( -0.5 - ( 1.0 - std::exp( double( sumL ) - rejThrArrE[ iL ] ) ) ) : sumL;
		// Reaching the threshold is enough to accept. Normalized, the result is 0.5 at the
		// threshold and nears 1.5 far above it: a sum of 3 against 2 gives about 1.13.
		if( iL < accThrArrE.size() && sumL >= accThrArrE[ iL ] )
			return normalizedOutputE ? float( ( 1.0 - std::exp( double( accThrArrE[ iL ] ) - sumL ) ) + 0.5 ) : sumL;
	}
	// No threshold ended the cascade, the last stage's included. Normalized, the value of
	// vpf_tanhHalf() is halved, 0.8 becoming 0.4.
	return normalizedOutputE ? float( vpf_tanhHalf( sumL ) * 0.5 ) : sumL;
}
