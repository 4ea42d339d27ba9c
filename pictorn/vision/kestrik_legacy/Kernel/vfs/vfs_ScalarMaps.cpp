/*
 * Computes single numbers from vectors in three ways, and uses such a map to score a pair of cues.
 * Assignment runs through vfs_PlainScalarMap, which checks the class and then calls the concrete
 * assignFrom(). Each write() puts out a head and then the fields in the order in which read()
 * expects them. vfs_ScalarMapRelator::sim() lets the cues form a relation vector and passes it to
 * the map it holds. Held objects are reached through references to a general base, so their class
 * is tested before every cast.
 */
#include "vfs_ScalarMaps.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ebs_Init.h"
#include "ets_Init.h"
#include "evc_Init.h"
#include "vfs_Fields.h"
#include "vfs_Init.h"

namespace
{
	const ebs_ClassId& vfs_cid( uint32 idA ) { return vfs_classIdArrG[ idA & 0xFFF ]; }

	const char* const vfs_CASCADE_SIG = "float vfs_CascadeMap::map( const ets_FloatVec& vecA ) const";
	const char* const vfs_HIST_SIG = "float vfs_Hist2DScalarMap::map( const ets_FloatVec& vecA ) const";
	const char* const vfs_KSM_SIG = "float vfs_KernelScalarMap::map( const ets_FloatVec& vecA ) const";
	const char* const vfs_SMR_SIG = "float vfs_ScalarMapRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";

	/** vA . xA over the length of vA; the input must be as long */
	float vfs_projection( const ets_FloatVec& vA, const ets_FloatVec& xA, const char* nameA )
	{
		// A longer input is accepted and its surplus elements are ignored. An empty vA gives 0 for
		// every input.
		if( xA.size() < vA.size() )
			throw ert_Error( "%s:\ninput vector (%i) shorter than %s (%i)", vfs_HIST_SIG, xA.size(), nameA, vA.size() );
		float sL = 0.0f;
		for( int32 iL = 0; iL < vA.size(); iL++ ) sL += vA[ iL ] * xA[ iL ];
		return sL;
	}

	// Shifts the projection by its offset and takes -1 ... 1 to 0 ... 1, with anything beyond held
	// at the ends. A dot product of 0.5 with offset 0.1 gives (0.4 + 1) / 2 = 0.7. NaN fails both
	// comparisons and passes through, which is why the caller tests for it.
	float vfs_unitCell( float dotA, float offsetA )
	{
		const float uL = ( dotA - offsetA + 1.0f ) * 0.5f;
		return uL > 1.0f ? 1.0f : ( uL < 0.0f ? 0.0f : uL );
	}
}

// ---------------------------------------------------------------- base

ebs_Object& vfs_PlainScalarMap::operator=( const ebs_Object& objectA )
{
	// Must come before assignFrom(), whose overrides cast objectA without a test of their own.
	vfs_checkAssignable( *this, objectA );
	if( &objectA != this ) assignFrom( objectA );
	return *this;
}

// classId() is virtual, so the version is written under the concrete class, and readHead() looks
// it up under the same one.
void vfs_PlainScalarMap::writeHead( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
}

void vfs_PlainScalarMap::readHead( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
}

// ---------------------------------------------------------------- cascade

const ebs_ClassId& vfs_CascadeMap::classId() const { return vfs_cid( vfs_CascadeMap_ID ); }

void vfs_CascadeMap::assignFrom( const ebs_Object& objectA )
{
	const vfs_CascadeMap& mL = static_cast< const vfs_CascadeMap& >( objectA );
	mapArrE = mL.mapArrE;
	thrArrE = mL.thrArrE;
}

esm_OutStream& vfs_CascadeMap::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vfs_writeObject( outA, "map arr = ", mapArrE );
	vfs_writeObject( outA, "thr arr = ", thrArrE );
	return outA;
}

esm_InStream& vfs_CascadeMap::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_readObject( inA, "map arr =", mapArrE );
	vfs_readObject( inA, "thr arr =", thrArrE );
	return inA;
}

float vfs_CascadeMap::map( const ets_FloatVec& vecA ) const
{
	const int32 mL = mapArrE.size();
	if( mL == 0 ) return 1.0f;
	// Surplus thresholds are tolerated and ignored; only missing ones are an error.
	if( thrArrE.size() < mL ) throw ert_Error( "%s:\n%i stages but %i thresholds", vfs_CASCADE_SIG, mL, thrArrE.size() );
	float sumL = 0.0f;
	for( int32 iL = 0; iL < mL; iL++ )
	{
		const ebs_Object* oL = mapArrE[ iL ].ptr();
		if( oL == nullptr || !oL->isKindOf( ebs_classId( ets_ScalarMap_ID ) ) )
			throw ert_Error( "%s:\nstage %i is no ets_ScalarMap ('%s')", vfs_CASCADE_SIG, iL, oL == nullptr ? "NULL" : oL->classId().nameE );
		const float dL = ( static_cast< const ets_ScalarMap* >( oL )->map( vecA ) - thrArrE[ iL ] ) * 0.5f;
		// An output equal to its threshold still passes. Later stages are neither evaluated nor
		// checked for their class, so cheap stages belong at the front.
		if( dL < 0.0f ) return ( sumL - float( mL ) ) / float( mL );
		sumL += dL;
	}
	return sumL / float( mL );
}

// ---------------------------------------------------------------- two-dimensional table

const ebs_ClassId& vfs_Hist2DScalarMap::classId() const { return vfs_cid( vfs_Hist2DScalarMap_ID ); }

void vfs_Hist2DScalarMap::assignFrom( const ebs_Object& objectA )
{
	const vfs_Hist2DScalarMap& mL = static_cast< const vfs_Hist2DScalarMap& >( objectA );
	vxE = mL.vxE;
	vyE = mL.vyE;
	txE = mL.txE;
	tyE = mL.tyE;
	confImageE = mL.confImageE;
}

esm_OutStream& vfs_Hist2DScalarMap::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vfs_writeObject( outA, "vx =         ", vxE );
	vfs_writeObject( outA, "vy =         ", vyE );
	vfs_writeValue( outA, "tx =         ", txE );
	vfs_writeValue( outA, "ty =         ", tyE );
	vfs_writeObject( outA, "conf image = ", confImageE );
	return outA;
}

esm_InStream& vfs_Hist2DScalarMap::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_readObject( inA, "vx =", vxE );
	vfs_readObject( inA, "vy =", vyE );
	vfs_readValue( inA, "tx =", txE );
	vfs_readValue( inA, "ty =", tyE );
	vfs_readObject( inA, "conf image =", confImageE );
	return inA;
}

// The vx projection picks the column and the vy projection the row. In a table 33 columns wide, a
// position of 0.7 gives 0.7 * 32 = 22.4 and so column 22. A byte of 128 there returns 0.5; the
// largest result is 255 / 256, just under 1.
float vfs_Hist2DScalarMap::map( const ets_FloatVec& vecA ) const
{
	const int32 wL = confImageE.width();
	const int32 hL = confImageE.height();
	if( wL <= 0 || hL <= 0 ) throw ert_Error( "%s:\nconf image is empty", vfs_HIST_SIG );
	const float uL = vfs_unitCell( vfs_projection( vxE, vecA, "vx" ), txE );
	const float vL = vfs_unitCell( vfs_projection( vyE, vecA, "vy" ), tyE );
	// Has to precede the rounding, because lrintf() has no defined result for NaN.
	if( std::isnan( uL ) || std::isnan( vL ) ) throw ert_Error( "%s:\nthe input gives no cell (NaN)", vfs_HIST_SIG );
	// Scaling by the side minus 1 puts position 1 on the last cell rather than one past it.
	const int16 colL = int16( std::lrintf( uL * float( wL - 1 ) ) );
	const int16 rowL = int16( std::lrintf( vL * float( hL - 1 ) ) );
	// a table wider or higher than the 16-bit cell numbers reach gives no cell
	if( colL < 0 || colL >= wL || rowL < 0 || rowL >= hL )
		throw ert_Error( "%s:\ncell (%i, %i) outside the %i x %i conf image", vfs_HIST_SIG, int32( colL ), int32( rowL ), wL, hL );
	return float( confImageE.data()[ int32( rowL ) * wL + colL ] ) / 256.0f;
}

// ---------------------------------------------------------------- kernel against a vector

const ebs_ClassId& vfs_KernelScalarMap::classId() const { return vfs_cid( vfs_KernelScalarMap_ID ); }

void vfs_KernelScalarMap::assignFrom( const ebs_Object& objectA )
{
	const vfs_KernelScalarMap& mL = static_cast< const vfs_KernelScalarMap& >( objectA );
	kernelE = mL.kernelE;
	vecE = mL.vecE;
}

esm_OutStream& vfs_KernelScalarMap::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vfs_writeRef( outA, "kernel = ", kernelE );
	vfs_writeObject( outA, "vec =    ", vecE );
	return outA;
}

esm_InStream& vfs_KernelScalarMap::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_readRef( inA, "kernel =", kernelE );
	vfs_readObject( inA, "vec =", vecE );
	// Called for its class check alone; the returned pointer is not needed. A missing kernel is
	// reported by map().
	vfs_heldAs( kernelE, ebs_classId( ets_ScalarRelation_ID ), vfs_KSM_SIG, "kernel" );
	return inA;
}

// The class is checked again because kernelE is public and can be set without read(). The input
// goes in as the first argument and vecE as the second, which matters for a kernel that is not
// symmetric.
float vfs_KernelScalarMap::map( const ets_FloatVec& vecA ) const
{
	const ebs_Object* kL = vfs_heldAs( kernelE, ebs_classId( ets_ScalarRelation_ID ), vfs_KSM_SIG, "kernel" );
	if( kL == nullptr ) throw ert_Error( "%s:\nno kernel", vfs_KSM_SIG );
	return static_cast< const ets_ScalarRelation* >( kL )->relation( vecA, vecE );
}

// ---------------------------------------------------------------- relator

const ebs_ClassId& vfs_ScalarMapRelator::classId() const { return vfs_cid( vfs_ScalarMapRelator_ID ); }

ebs_Object& vfs_ScalarMapRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfs_ScalarMapRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfs_ScalarMapRelator& >( objectA ) );
}

vfs_ScalarMapRelator& vfs_ScalarMapRelator::operator=( const vfs_ScalarMapRelator& relatorA )
{
	if( &relatorA != this ) scalarMapE = relatorA.scalarMapE;
	return *this;
}

// Names the id of this class instead of calling classId(), so an object of a derived class also
// compares equal to a plain relator.
bool vfs_ScalarMapRelator::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vfs_cid( vfs_ScalarMapRelator_ID ) ); }

esm_OutStream& vfs_ScalarMapRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeRef( outA, "scalar map = ", scalarMapE );
	return outA;
}

esm_InStream& vfs_ScalarMapRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfs_readRef( inA, "scalar map =", scalarMapE );
	vfs_heldAs( scalarMapE, ebs_classId( ets_ScalarMap_ID ), vfs_SMR_SIG, "scalar map" );
	return inA;
}

// cue1A forms the relation vector with cue2A, so the order of the cues matters wherever vec() is
// not symmetric. A map value of 0.5 becomes (0.5 + 1) / 2 = 0.75, and -1 ... 1 is taken to 0 ...
// 1.
float vfs_ScalarMapRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const ebs_Object* mL = vfs_heldAs( scalarMapE, ebs_classId( ets_ScalarMap_ID ), vfs_SMR_SIG, "scalar map" );
	ets_FloatVec relationL;
	cue1A.vec( cue2A, relationL );
	// The plain sum is returned without that rescaling, so scores with and without a map are not
	// on the same scale.
	if( mL == nullptr ) return relationL.sum();
	return float( ( double( static_cast< const ets_ScalarMap* >( mL )->map( relationL ) ) + 1.0 ) * 0.5 );
}
