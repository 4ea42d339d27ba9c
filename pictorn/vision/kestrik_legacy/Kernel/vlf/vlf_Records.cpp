#include "vlf_Records.h"

#include <cmath>

#include "eim_ByteImage.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_RecordFields.h"
#include "vcf_StreamFields.h"
#include "vlf_Feature.h"
#include "vlf_Init.h"

using vcf_stream::field;
using vcf_stream::object;

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vlf_classIdArrG[ idA & 0xFFF ]; }
}

using namespace vcf_records;

// ---------------------------------------------------------------- vlf_PatchSize

ebs_Object& vlf_PatchSize::operator=( const ebs_Object& objectA )
{
	return operator=( checked< vlf_PatchSize >( objectA, classId(), "ebs_Object& vlf_PatchSize::operator=( const ebs_Object& objectA ) " ) );
}

bool vlf_PatchSize::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vlf_PatchSize::classId() const { return cid( vlf_PatchSize_ID ); }

esm_OutStream& vlf_PatchSize::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeSize( outA, *this );
	return outA;
}

esm_InStream& vlf_PatchSize::read( esm_InStream& inA )
{
	// the inline form stands without header and version
	if( readInlineSize( inA, *this ) ) return inA;
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readSize( inA, *this );
	return inA;
}

// ---------------------------------------------------------------- vlf_Specs

vlf_Specs& vlf_Specs::operator=( const vlf_Specs& sA )
{
	copySpecs( *this, sA );
	refDistanceE = sA.refDistanceE;
	return *this;
}

ebs_Object& vlf_Specs::operator=( const ebs_Object& objectA )
{
	return operator=( checked< vlf_Specs >( objectA, classId(), "ebs_Object& vlf_Specs::operator=( const ebs_Object& objectA ) " ) );
}

bool vlf_Specs::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vlf_Specs::classId() const { return cid( vlf_Specs_ID ); }

esm_OutStream& vlf_Specs::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	writeSpecs( outA, *this );
	object( outA, "ref distance = ", refDistanceE );
	return outA;
}

esm_InStream& vlf_Specs::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	readSpecs( inA, *this );
	// version 1.00 has no reference distance: the current one stays
	if( versionL >= 101 ) object( inA, "ref distance =", refDistanceE );
	return inA;
}

void vlf_Specs::roll( float angleA ) { rollE = wrap180( rollE + angleA ); }

void vlf_Specs::mirror( float angleA )
{
	if( angleA != 0.0f && angleA != 90.0f ) throw ert_Error( "%s:\nonly angle values 0, 90 are allowed", "void vlf_Specs::mirror( float angleA )" );
	mirrorSpecs( *this, angleA == 0.0f );
}

// ---------------------------------------------------------------- vlf_Opinion

vlf_Opinion& vlf_Opinion::operator=( const vlf_Opinion& oA )
{
	copyOpinion( *this, oA );
	hitE = oA.hitE;
	return *this;
}

ebs_Object& vlf_Opinion::operator=( const ebs_Object& objectA )
{
	return operator=( checked< vlf_Opinion >( objectA, classId(), "ebs_Object& vlf_Opinion::operator=( const ebs_Object& objectA ) " ) );
}

bool vlf_Opinion::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vlf_Opinion::classId() const { return cid( vlf_Opinion_ID ); }

void vlf_Opinion::clear()
{
	activityE = confidenceE = 0.0f;
	stageE = stagesE = 0;
	statusE = 0;
	hitE = 1;
}

void vlf_Opinion::reset()
{
	activityE = confidenceE = 0.0f;
	stageE = stagesE = 0;
	statusE = -1;
}

double vlf_Opinion::score() const
{
	const double cL = 0.001 * double( confidenceE );
	const double qL = cL > 0.0 ? ( 1.0 - std::exp( -cL ) ) / ( 1.0 + std::exp( -cL ) ) : ( std::exp( cL ) - 1.0 ) / ( std::exp( cL ) + 1.0 );
	return double( statusE <= 0 ? stageE : stagesE ) + 0.5 * qL + 0.5;
}

esm_OutStream& vlf_Opinion::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeOpinion( outA, *this );
	field( outA, "hit =        ", hitE );
	return outA;
}

esm_InStream& vlf_Opinion::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readOpinion( inA, *this );
	field( inA, "hit =", hitE );
	return inA;
}

// ---------------------------------------------------------------- vlf_Patch

vlf_Patch& vlf_Patch::operator=( const vlf_Patch& pA )
{
	copyPatch( *this, pA );
	strideE = pA.strideE;
	pixelPtrE = pA.pixelPtrE;
	sumPtrE = pA.sumPtrE;
	squarePtrE = pA.squarePtrE;
	return *this;
}

ebs_Object& vlf_Patch::operator=( const ebs_Object& objectA )
{
	return operator=( checked< vlf_Patch >( objectA, classId(), "ebs_Object& vlf_Patch::operator=( const ebs_Object& objectA ) " ) );
}

bool vlf_Patch::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vlf_Patch::classId() const { return cid( vlf_Patch_ID ); }

esm_OutStream& vlf_Patch::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writePatch( outA, *this );
	field( outA, "stride =     ", strideE );
	return outA;
}

esm_InStream& vlf_Patch::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readPatch( inA, *this );
	field( inA, "stride =", strideE );
	pixelPtrE = nullptr;
	sumPtrE = squarePtrE = nullptr;
	return inA;
}

void vlf_Patch::setImage( const eim_ByteImage& imageA, ebs_IntArr& sumArrA, ebs_IntArr& squareArrA )
{
	widthE = imgWidthE = imageA.width();
	heightE = imgHeightE = imageA.height();
	intWidthE = widthE + 1;
	const int64 entriesL = int64( heightE + 1 ) * intWidthE;
	if( entriesL > 0x7fffffff ) throw ert_Error( "%s:\nimage too large", "void vlf_Patch::setImage( const eim_ByteImage& imageA, ebs_IntArr& sumArrA, ebs_IntArr& squareArrA )" );
	sumArrA.size( int32( entriesL ) );
	squareArrA.size( int32( entriesL ) );
	uint32* sumL = reinterpret_cast< uint32* >( sumArrA.data() );
	uint32* sqrL = reinterpret_cast< uint32* >( squareArrA.data() );
	vlf_integralImages( imageA.data(), imageA.width(), widthE, heightE, sumL, sqrL );
	xE = yE = 0;
	strideE = 1;
	pixelPtrE = imageA.data();
	sumPtrE = sumL;
	squarePtrE = sqrL;
}

bool vlf_Patch::moveBy( int32 dxA, int32 dyA )
{
	if( int64( xE ) + dxA < 0 || int64( xE ) + widthE + dxA > imgWidthE || int64( yE ) + dyA < 0 || int64( yE ) + heightE + dyA > imgHeightE ) return false;
	xE += dxA;
	yE += dyA;
	if( pixelPtrE != nullptr ) pixelPtrE += dxA + int64( imgWidthE ) * dyA;
	if( sumPtrE != nullptr ) sumPtrE += dxA + int64( intWidthE ) * dyA;
	if( squarePtrE != nullptr ) squarePtrE += dxA + int64( intWidthE ) * dyA;
	return true;
}

bool vlf_Patch::stepRight()
{
	if( xE + widthE >= imgWidthE ) return false;
	xE++;
	if( pixelPtrE != nullptr ) pixelPtrE++;
	if( sumPtrE != nullptr ) sumPtrE++;
	if( squarePtrE != nullptr ) squarePtrE++;
	return true;
}
