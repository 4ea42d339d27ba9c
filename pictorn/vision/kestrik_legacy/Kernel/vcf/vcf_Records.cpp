#include "vcf_Records.h"

#include <cmath>
#include <cstring>

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_Init.h"
#include "vcf_ChannelSet.h"
#include "vcf_RecordFields.h"
#include "ebs_ObjectRef.h"
#include "vde_DetInfo.h"
#include "vcf_StreamFields.h"

using vcf_stream::field;
using vcf_stream::object;

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vcf_classIdArrG[ idA & 0xFFF ]; }
}

using namespace vcf_records;

// ---------------------------------------------------------------- vcf_PatchSize

ebs_Object& vcf_PatchSize::operator=( const ebs_Object& objectA )
{
	return operator=( checked< vcf_PatchSize >( objectA, classId(), "ebs_Object& vcf_PatchSize::operator=( const ebs_Object& objectA ) " ) );
}

bool vcf_PatchSize::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vcf_PatchSize::classId() const { return cid( vcf_PatchSize_ID ); }

esm_OutStream& vcf_PatchSize::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeSize( outA, *this );
	return outA;
}

esm_InStream& vcf_PatchSize::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !readInlineSize( inA, *this ) ) readSize( inA, *this );
	return inA;
}

// ---------------------------------------------------------------- vcf_Specs

vcf_Specs::vcf_Specs()
	: tiltE( 0.0f ), panE( 0.0f ), rollE( 0.0f ), tiltDevE( 0.0f ), panDevE( 0.0f ), rollDevE( 0.0f ), transDevE( 0.0f ), scaleDevE( 0.0f ),
	  colorFormatE( 1000 )
{
}

ebs_Object& vcf_Specs::operator=( const ebs_Object& objectA )
{
	const vcf_Specs& sL = checked< vcf_Specs >( objectA, classId(), "ebs_Object& vcf_Specs::operator=( const ebs_Object& objectA ) " );
	copySpecs( *this, sL );
	colorFormatE = sL.colorFormatE;
	return *this;
}

bool vcf_Specs::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vcf_Specs::classId() const { return cid( vcf_Specs_ID ); }

esm_OutStream& vcf_Specs::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeSpecs( outA, *this );
	field( outA, "color format = ", colorFormatE );
	return outA;
}

esm_InStream& vcf_Specs::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readSpecs( inA, *this );
	if( !inA.isText() )
	{
		inA.read( colorFormatE );
		return inA;
	}
	inA.expect( "color format =" );
	if( inA.tryRead( "vcf_YRGB" ) ) colorFormatE = vcf_YRGB;
	else if( inA.tryRead( "vcf_YUV0" ) ) colorFormatE = vcf_YUV0;
	else inA.read( colorFormatE );
	return inA;
}

float vcf_Specs::rollOverlap( float startA, float rangeA ) const { return vcf_records::rollOverlap( *this, startA, rangeA ); }

bool vcf_Specs::matches( float tiltA, float panA, float rollA, float tolA ) const { return covers( *this, tiltA, panA, rollA, tolA ); }

void vcf_Specs::rotate( float angleA ) { rollE = wrap180( rollE + angleA ); }

void vcf_Specs::mirror( int32 axisA ) { mirrorSpecs( *this, axisA == 0 ); }

// ---------------------------------------------------------------- vcf_Opinion

ebs_Object& vcf_Opinion::operator=( const ebs_Object& objectA )
{
	const vcf_Opinion& oL = checked< vcf_Opinion >( objectA, classId(), "ebs_Object& vcf_Opinion::operator=( const ebs_Object& objectA ) " );
	copyOpinion( *this, oL );
	return *this;
}

bool vcf_Opinion::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vcf_Opinion::classId() const { return cid( vcf_Opinion_ID ); }

esm_OutStream& vcf_Opinion::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeOpinion( outA, *this );
	return outA;
}

esm_InStream& vcf_Opinion::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readOpinion( inA, *this );
	return inA;
}

// ---------------------------------------------------------------- vcf_Patch

ebs_Object& vcf_Patch::operator=( const ebs_Object& objectA )
{
	const vcf_Patch& pL = checked< vcf_Patch >( objectA, classId(), "ebs_Object& vcf_Patch::operator=( const ebs_Object& objectA ) " );
	copyPatch( *this, pL );
	sumPtrE = pL.sumPtrE;
	sqrPtrE = pL.sqrPtrE;
	return *this;
}

bool vcf_Patch::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vcf_Patch::classId() const { return cid( vcf_Patch_ID ); }

void vcf_Patch::clear()
{
	widthE = heightE = imgWidthE = imgHeightE = intWidthE = xE = yE = 0;
	sumPtrE = sqrPtrE = nullptr;
}

esm_OutStream& vcf_Patch::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writePatch( outA, *this );
	return outA;
}

esm_InStream& vcf_Patch::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readPatch( inA, *this );
	sumPtrE = sqrPtrE = nullptr;
	return inA;
}

// ---------------------------------------------------------------- vcf_PatchBuf

ebs_Object& vcf_PatchBuf::operator=( const ebs_Object& objectA )
{
	const vcf_PatchBuf& bL = checked< vcf_PatchBuf >( objectA, classId(), "ebs_Object& vcf_PatchBuf::operator=( const ebs_Object& objectA ) " );
	if( &bL == this ) return *this;
	linE = bL.linE;
	sqrE = bL.sqrE;
	return *this;
}

bool vcf_PatchBuf::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vcf_PatchBuf::classId() const { return cid( vcf_PatchBuf_ID ); }

esm_OutStream& vcf_PatchBuf::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	object( outA, "lin = ", linE );
	object( outA, "sqr = ", sqrE );
	return outA;
}

esm_InStream& vcf_PatchBuf::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	object( inA, "lin =", linE );
	object( inA, "sqr =", sqrE );
	return inA;
}

// ---------------------------------------------------------------- vcf_AngleMap

ebs_Object& vcf_AngleMap::operator=( const ebs_Object& objectA )
{
	const vcf_AngleMap& mL = checked< vcf_AngleMap >( objectA, classId(), "ebs_Object& vcf_AngleMap::operator=( const ebs_Object& objectA ) " );
	if( &mL == this ) return *this;
	srcArrE = mL.srcArrE;
	dstArrE = mL.dstArrE;
	return *this;
}

bool vcf_AngleMap::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vcf_AngleMap::classId() const { return cid( vcf_AngleMap_ID ); }

esm_OutStream& vcf_AngleMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	object( outA, "src arr = ", srcArrE );
	object( outA, "dst arr = ", dstArrE );
	return outA;
}

esm_InStream& vcf_AngleMap::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vcf_AngleMap::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() && inA.tryRead( "anchor list:" ) )
	{
		srcArrE.size( 0 );
		dstArrE.size( 0 );
		while( !inA.tryRead( "end_of_list" ) )
		{
			if( inA.eof() ) inA.error( "%s: 'end_of_list' expected", sigL );
			float sL = 0.0f, dL = 0.0f;
			inA.read( sL );
			inA.expect( "->" );
			inA.read( dL );
			int32 nL = srcArrE.size();
			srcArrE.size( nL + 1, true );
			dstArrE.size( nL + 1, true );
			srcArrE[ nL ] = sL;
			dstArrE[ nL ] = dL;
		}
	}
	else
	{
		object( inA, "src arr =", srcArrE );
		object( inA, "dst arr =", dstArrE );
	}
	// map() interpolates between neighbouring anchors and up to (90, 90)
	if( srcArrE.size() != dstArrE.size() )
		inA.error( "%s: %i source angles but %i destination angles", sigL, srcArrE.size(), dstArrE.size() );
	for( int32 iL = 0; iL < srcArrE.size(); iL++ )
	{
		float sL = srcArrE[ iL ];
		if( !( sL >= 0.0f && sL < 90.0f ) || ( iL > 0 && !( sL > srcArrE[ iL - 1 ] ) ) )
			inA.error( "%s: source angles must ascend within [0, 90): %g at %i", sigL, double( sL ), iL );
	}
	return inA;
}

float vcf_AngleMap::map( float angleA ) const
{
	const int32 nL = srcArrE.size();
	if( nL == 0 ) return angleA;
	const float aL = std::fabs( angleA );
	int32 iL = 0;
	while( iL < nL && !( aL < srcArrE[ iL ] ) ) iL++;
	float loSL, loDL, hiSL, hiDL;
	if( iL == 0 )
	{
		loSL = 0.0f;
		loDL = 0.0f;
		hiSL = srcArrE[ 0 ];
		hiDL = dstArrE[ 0 ];
	}
	else if( iL == nL )
	{
		loSL = srcArrE[ nL - 1 ];
		loDL = dstArrE[ nL - 1 ];
		hiSL = 90.0f;
		hiDL = 90.0f;
	}
	else
	{
		loSL = srcArrE[ iL - 1 ];
		loDL = dstArrE[ iL - 1 ];
		hiSL = srcArrE[ iL ];
		hiDL = dstArrE[ iL ];
	}
	const float tL = ( aL - loSL ) / ( hiSL - loSL );
	const float rL = hiDL * tL + loDL * ( 1.0f - tL );
	return angleA > 0.0f ? rL : -rL;
}

void vcf_mapAngles( const ebs_ObjectRef& panMapA, const ebs_ObjectRef& tiltMapA, vde_DetInfo& infoA )
{
	if( !panMapA.isEmpty() && panMapA->isKindOf( vcf_classIdArrG[ vcf_AngleMap_ID & 0xFFF ] ) )
		infoA.pan = static_cast< const vcf_AngleMap& >( *panMapA.ptr() ).map( infoA.pan );
	if( !tiltMapA.isEmpty() && tiltMapA->isKindOf( vcf_classIdArrG[ vcf_AngleMap_ID & 0xFFF ] ) )
		infoA.tilt = static_cast< const vcf_AngleMap& >( *tiltMapA.ptr() ).map( infoA.tilt );
}
