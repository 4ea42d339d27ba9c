#ifndef VCF_RECORDFIELDS_H
#define VCF_RECORDFIELDS_H

// The stream fields and small rules the window, opinion, specs and size records of the
// patch-cascade and local-feature libraries have in common.

#include "ebs_Object.h"
#include "vcf_StreamFields.h"

namespace vcf_records
{
	using vcf_stream::field;

	/** objectA as a T when it is of class cidA, else the conversion error */
	template< class T > const T& checked( const ebs_Object& objectA, const ebs_ClassId& cidA, const char* signatureA )
	{
		if( !objectA.isKindOf( cidA ) ) ebs_throwCannotConvert( signatureA, objectA, cidA );
		return static_cast< const T& >( objectA );
	}

	/** the angle brought into [-180, 180] by steps of 360 */
	inline float wrap180( float aA )
	{
		while( aA > 180.0f ) aA -= 360.0f;
		while( aA < -180.0f ) aA += 360.0f;
		return aA;
	}

	template< class S > void writeSize( esm_OutStream& outA, const S& sA )
	{
		field( outA, "width =  ", sA.widthE );
		field( outA, "height = ", sA.heightE );
	}

	template< class S > void readSize( esm_InStream& inA, S& sA )
	{
		field( inA, "width =", sA.widthE );
		field( inA, "height =", sA.heightE );
	}

	/** the inline text form "( w, h )"; false (nothing read) when the next token is no "(" */
	template< class S > bool readInlineSize( esm_InStream& inA, S& sA )
	{
		if( !inA.isText() || !inA.tryRead( "(" ) ) return false;
		inA.read( sA.widthE );
		inA.expect( "," );
		inA.read( sA.heightE );
		inA.expect( ")" );
		return true;
	}

	template< class S > void writeSpecs( esm_OutStream& outA, const S& sA )
	{
		field( outA, "tilt =         ", sA.tiltE );
		field( outA, "pan =          ", sA.panE );
		field( outA, "roll =         ", sA.rollE );
		field( outA, "tilt dev =     ", sA.tiltDevE );
		field( outA, "pan dev =      ", sA.panDevE );
		field( outA, "roll dev =     ", sA.rollDevE );
		field( outA, "trans dev =    ", sA.transDevE );
		field( outA, "scale dev =    ", sA.scaleDevE );
	}

	template< class S > void readSpecs( esm_InStream& inA, S& sA )
	{
		field( inA, "tilt =", sA.tiltE );
		field( inA, "pan =", sA.panE );
		field( inA, "roll =", sA.rollE );
		field( inA, "tilt dev =", sA.tiltDevE );
		field( inA, "pan dev =", sA.panDevE );
		field( inA, "roll dev =", sA.rollDevE );
		field( inA, "trans dev =", sA.transDevE );
		field( inA, "scale dev =", sA.scaleDevE );
	}

	template< class S > void copySpecs( S& toA, const S& fromA )
	{
		toA.tiltE = fromA.tiltE;
		toA.panE = fromA.panE;
		toA.rollE = fromA.rollE;
		toA.tiltDevE = fromA.tiltDevE;
		toA.panDevE = fromA.panDevE;
		toA.rollDevE = fromA.rollDevE;
		toA.transDevE = fromA.transDevE;
		toA.scaleDevE = fromA.scaleDevE;
	}

	/** the mirror of roll and pan about the vertical axis (verticalA) or the horizontal one */
	template< class S > void mirrorSpecs( S& sA, bool verticalA )
	{
		sA.rollE = verticalA ? -sA.rollE : ( sA.rollE > 0.0f ? 180.0f : -180.0f ) - sA.rollE;
		sA.panE = -sA.panE;
	}

	template< class O > void writeOpinion( esm_OutStream& outA, const O& oA )
	{
		field( outA, "activity =   ", oA.activityE );
		field( outA, "stage =      ", oA.stageE );
		field( outA, "stages =     ", oA.stagesE );
		field( outA, "status =     ", oA.statusE );
		field( outA, "confidence = ", oA.confidenceE );
	}

	template< class O > void readOpinion( esm_InStream& inA, O& oA )
	{
		field( inA, "activity =", oA.activityE );
		field( inA, "stage =", oA.stageE );
		field( inA, "stages =", oA.stagesE );
		field( inA, "status =", oA.statusE );
		field( inA, "confidence =", oA.confidenceE );
	}

	template< class O > void copyOpinion( O& toA, const O& fromA )
	{
		toA.activityE = fromA.activityE;
		toA.stageE = fromA.stageE;
		toA.stagesE = fromA.stagesE;
		toA.statusE = fromA.statusE;
		toA.confidenceE = fromA.confidenceE;
	}

	/** window fields up to the position; the pointers are the caller's */
	template< class P > void writePatch( esm_OutStream& outA, const P& pA )
	{
		field( outA, "width =      ", pA.widthE );
		field( outA, "height =     ", pA.heightE );
		field( outA, "img width =  ", pA.imgWidthE );
		field( outA, "img height = ", pA.imgHeightE );
		field( outA, "int width =  ", pA.intWidthE );
		field( outA, "x =          ", pA.xE );
		field( outA, "y =          ", pA.yE );
	}

	template< class P > void readPatch( esm_InStream& inA, P& pA )
	{
		field( inA, "width =", pA.widthE );
		field( inA, "height =", pA.heightE );
		field( inA, "img width =", pA.imgWidthE );
		field( inA, "img height =", pA.imgHeightE );
		field( inA, "int width =", pA.intWidthE );
		field( inA, "x =", pA.xE );
		field( inA, "y =", pA.yE );
	}

	template< class P > void copyPatch( P& toA, const P& fromA )
	{
		toA.widthE = fromA.widthE;
		toA.heightE = fromA.heightE;
		toA.imgWidthE = fromA.imgWidthE;
		toA.imgHeightE = fromA.imgHeightE;
		toA.intWidthE = fromA.intWidthE;
		toA.xE = fromA.xE;
		toA.yE = fromA.yE;
	}
}

#endif
