#include "vfh_Twins.h"

#include <algorithm>
#include <vector>

#include "ebs_Init.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "epi_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_CueArr.h"
#include "evc_Init.h"
#include "vfh_BitCues.h"
#include "vfs_Fields.h"
#include "vfs_Init.h"
#include "vfs_SimNormers.h"

namespace
{
	const evc_Cue* cueIn( const ebs_ObjectRef& refA )
	{
		const ebs_Object* oL = refA.ptr();
		return oL != nullptr && oL->isKindOf( ebs_classId( evc_Cue_ID ) ) ? static_cast< const evc_Cue* >( oL ) : nullptr;
	}

	const evc_Relator* relatorIn( const ebs_ObjectRef& refA )
	{
		const ebs_Object* oL = refA.ptr();
		return oL != nullptr && oL->isKindOf( ebs_classId( evc_Relator_ID ) ) ? static_cast< const evc_Relator* >( oL ) : nullptr;
	}

	/** sim of two cues by the relator, or by the first cue itself */
	float pairSim( const evc_Relator* relA, const evc_Cue& aA, const evc_Cue& bA ) { return relA != nullptr ? relA->sim( aA, bA ) : aA.sim( bA ); }

	const vfh_TwinCue& twinIn( const evc_Cue& cueA, const char* sigA, const char* whichA )
	{
		if( !cueA.isKindOf( vfh_cid( vfh_TwinCue_ID ) ) ) throw ert_Error( "%s:\n%s (%s) must be vfh_TwinCue", sigA, whichA, cueA.classId().nameE );
		return static_cast< const vfh_TwinCue& >( cueA );
	}
}

// ---------------------------------------------------------------- twin cue

const ebs_ClassId& vfh_TwinCue::classId() const { return vfh_cid( vfh_TwinCue_ID ); }

vfh_TwinCue& vfh_TwinCue::operator=( const vfh_TwinCue& cueA )
{
	if( &cueA == this ) return *this;
	cue1RefE = cueA.cue1RefE;
	cue2RefE = cueA.cue2RefE;
	return *this;
}

ebs_Object& vfh_TwinCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_TwinCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfh_TwinCue& >( objectA ) );
}

esm_OutStream& vfh_TwinCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeRef( outA, "cue 1 ref = ", cue1RefE );
	vfs_writeRef( outA, "cue 2 ref = ", cue2RefE );
	return outA;
}

esm_InStream& vfh_TwinCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfh_TwinCue cueL;
	vfs_readRef( inA, "cue 1 ref =", cueL.cue1RefE );
	vfs_readRef( inA, "cue 2 ref =", cueL.cue2RefE );
	const char* sigL = "esm_InStream& vfh_TwinCue::read( esm_InStream& inA )";
	if( ( !cueL.cue1RefE.isEmpty() && cueL.cue1() == nullptr ) || ( !cueL.cue2RefE.isEmpty() && cueL.cue2() == nullptr ) )
		throw ert_Error( "%s:\nthe parts of a twin cue must be cues", sigL );
	operator=( cueL );
	return inA;
}

const evc_Cue* vfh_TwinCue::cue1() const { return cueIn( cue1RefE ); }

const evc_Cue* vfh_TwinCue::cue2() const { return cueIn( cue2RefE ); }

int32 vfh_TwinCue::exportArrSize() const
{
	const evc_Cue* c1L = cue1();
	const evc_Cue* c2L = cue2();
	return 2 + ( c1L != nullptr ? c1L->exportSize() : 1 ) + ( c2L != nullptr ? c2L->exportSize() : 1 ) + 1;
}

int32 vfh_TwinCue::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	const char* sigL = "int32 vfh_TwinCue::exportArr( uint32* arrA, int32 arrSizeA ) const";
	const int32 nL = exportArrSize();
	if( arrA == nullptr || arrSizeA < nL ) throw ert_Error( "%s:\narrSizeA < exportArrSize()", sigL );
	arrA[ 0 ] = uint32( 4 * nL );
	arrA[ 1 ] = vfh_TwinCue_ID;
	int32 atL = 2;
	uint32 embeddedL = 0;
	for( const evc_Cue* cL : { cue1(), cue2() } )
	{
		if( cL == nullptr )
		{
			arrA[ atL++ ] = 0;
			continue;
		}
		atL += cL->exportArr( arrA + atL, nL - 1 - atL );
		embeddedL++;
	}
	arrA[ nL - 1 ] = ~( uint32( 4 * nL ) + vfh_TwinCue_ID - embeddedL );
	return nL;
}

float vfh_TwinCue::sim( const evc_Cue& cueA ) const
{
	const char* sigL = "float vfh_TwinCue::sim( const evc_Cue& cueA ) const";
	if( !cueA.isKindOf( classId() ) ) throw ert_Error( "%s:\ncueA (%s) must be %s", sigL, cueA.classId().nameE, classId().nameE );
	const vfh_TwinCue& otherL = static_cast< const vfh_TwinCue& >( cueA );
	const evc_Cue* a1L = cue1();
	const evc_Cue* b1L = otherL.cue1();
	if( a1L == nullptr || b1L == nullptr ) throw ert_Error( "%s:\ncue1 of either vfh_TwinCue is empty", sigL );
	const float s1L = a1L->sim( *b1L );
	const evc_Cue* a2L = cue2();
	const evc_Cue* b2L = otherL.cue2();
	if( a2L == nullptr || b2L == nullptr ) return s1L;
	return 0.5f * ( s1L + a2L->sim( *b2L ) );
}

// ---------------------------------------------------------------- two-stage mapping

float vfh_TwinMapping::map( float s1A, bool hasS2A, float s2A ) const
{
	if( s1A < ls1ThrE ) return minSimE + ( lthSimE - minSimE ) * ( std::max( s1A, ls1BoundE ) - ls1BoundE ) / ( ls1ThrE - ls1BoundE );
	if( s1A > us1ThrE ) return uthSimE + ( maxSimE - uthSimE ) * ( std::min( s1A, us1BoundE ) - us1ThrE ) / ( us1BoundE - us1ThrE );
	if( hasS2A )
	{
		const float loL = wgt2E * ls2BoundE + wgt1E * ls1ThrE;
		const float hiL = wgt2E * us2BoundE + wgt1E * us1ThrE;
		float cL = wgt2E * s2A + wgt1E * s1A;
		cL = std::min( cL, hiL );
		cL = std::max( cL, loL );
		return lthSimE + ( uthSimE - lthSimE ) * ( cL - loL ) / ( hiL - loL );
	}
	return lthSimE + ( uthSimE - lthSimE ) * ( s1A - ls1ThrE ) / ( us1ThrE - ls1ThrE );
}

void vfh_TwinMapping::write( esm_OutStream& outA ) const
{
	vfs_writeValue( outA, "ls 1 bound = ", ls1BoundE );
	vfs_writeValue( outA, "us 1 bound = ", us1BoundE );
	vfs_writeValue( outA, "ls 2 bound = ", ls2BoundE );
	vfs_writeValue( outA, "us 2 bound = ", us2BoundE );
	vfs_writeValue( outA, "ls 1 thr =   ", ls1ThrE );
	vfs_writeValue( outA, "us 1 thr =   ", us1ThrE );
	vfs_writeValue( outA, "min sim =    ", minSimE );
	vfs_writeValue( outA, "lth sim =    ", lthSimE );
	vfs_writeValue( outA, "uth sim =    ", uthSimE );
	vfs_writeValue( outA, "max sim =    ", maxSimE );
	vfs_writeValue( outA, "wgt 1 =      ", wgt1E );
	vfs_writeValue( outA, "wgt 2 =      ", wgt2E );
}

void vfh_TwinMapping::read( esm_InStream& inA )
{
	vfs_readValue( inA, "ls 1 bound =", ls1BoundE );
	vfs_readValue( inA, "us 1 bound =", us1BoundE );
	vfs_readValue( inA, "ls 2 bound =", ls2BoundE );
	vfs_readValue( inA, "us 2 bound =", us2BoundE );
	vfs_readValue( inA, "ls 1 thr =", ls1ThrE );
	vfs_readValue( inA, "us 1 thr =", us1ThrE );
	vfs_readValue( inA, "min sim =", minSimE );
	vfs_readValue( inA, "lth sim =", lthSimE );
	vfs_readValue( inA, "uth sim =", uthSimE );
	vfs_readValue( inA, "max sim =", maxSimE );
	vfs_readValue( inA, "wgt 1 =", wgt1E );
	vfs_readValue( inA, "wgt 2 =", wgt2E );
}

// ---------------------------------------------------------------- twin relator

const ebs_ClassId& vfh_TwinRelator::classId() const { return vfh_cid( vfh_TwinRelator_ID ); }

vfh_TwinRelator& vfh_TwinRelator::operator=( const vfh_TwinRelator& relA )
{
	if( &relA == this ) return *this;
	rel1RefE = relA.rel1RefE;
	rel2RefE = relA.rel2RefE;
	mappingE = relA.mappingE;
	return *this;
}

ebs_Object& vfh_TwinRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_TwinRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfh_TwinRelator& >( objectA ) );
}

esm_OutStream& vfh_TwinRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeRef( outA, "rel 1 ref =  ", rel1RefE );
	vfs_writeRef( outA, "rel 2 ref =  ", rel2RefE );
	mappingE.write( outA );
	return outA;
}

esm_InStream& vfh_TwinRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfh_TwinRelator relL;
	vfs_readRef( inA, "rel 1 ref =", relL.rel1RefE );
	vfs_readRef( inA, "rel 2 ref =", relL.rel2RefE );
	relL.mappingE.read( inA );
	if( ( !relL.rel1RefE.isEmpty() && relatorIn( relL.rel1RefE ) == nullptr ) || ( !relL.rel2RefE.isEmpty() && relatorIn( relL.rel2RefE ) == nullptr ) )
		throw ert_Error( "%s:\nrelators 1 and 2 must be evc_Relator", "esm_InStream& vfh_TwinRelator::read( esm_InStream& inA )" );
	operator=( relL );
	return inA;
}

float vfh_TwinRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* sigL = "float vfh_TwinRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	const vfh_TwinCue& aL = twinIn( cue1A, sigL, "cue1A" );
	const vfh_TwinCue& bL = twinIn( cue2A, sigL, "cue2A" );
	if( aL.cue1() == nullptr || bL.cue1() == nullptr ) throw ert_Error( "%s:\ncue1 of either vfh_TwinCue is empty", sigL );
	const float s1L = pairSim( relatorIn( rel1RefE ), *aL.cue1(), *bL.cue1() );
	if( mappingE.decided( s1L ) ) return mappingE.map( s1L, false, 0.0f );
	const bool hasL = aL.cue2() != nullptr && bL.cue2() != nullptr;
	const float s2L = hasL ? pairSim( relatorIn( rel2RefE ), *aL.cue2(), *bL.cue2() ) : 0.0f;
	return mappingE.map( s1L, hasL, s2L );
}

float vfh_TwinRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const
{
	const char* sigL = "float vfh_TwinRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const";
	// the parts' starts and lengths come from the templates: each part must lie inside its array
	struct Parts { int32 len1, start2, len2; };
	auto partsL = [ & ]( const uint32* aA, int32 nA ) -> Parts
	{
		if( aA == nullptr || nA < 3 || int64( aA[ 0 ] / 4 ) > nA ) throw ert_Error( "%s:\ninconsistent cue data", sigL );
		const int64 len1L = aA[ 2 ] / 4;
		if( 2 + len1L + 1 > nA ) throw ert_Error( "%s:\ninconsistent cue data", sigL );
		const int32 start2L = int32( 2 + ( len1L > 0 ? len1L : 1 ) );
		const int64 len2L = aA[ start2L ] / 4;
		if( start2L + len2L > nA ) throw ert_Error( "%s:\ninconsistent cue data", sigL );
		return Parts{ int32( len1L ), start2L, int32( len2L ) };
	};
	if( arr1A == nullptr || arr2A == nullptr || arr1SizeA < 2 || arr2SizeA < 2 ) throw ert_Error( "%s:\ninconsistent cue data", sigL );
	const Parts p1L = partsL( arr1A, arr1SizeA );
	const Parts p2L = partsL( arr2A, arr2SizeA );
	if( arr1A[ 1 ] != vfh_TwinCue_ID ) throw ert_Error( "%s:\ncues have incorrect class id", sigL );
	if( arr1A[ 1 ] != arr2A[ 1 ] ) throw ert_Error( "%s:\ncues have different class ids", sigL );
	if( p1L.len1 == 0 || p2L.len1 == 0 ) throw ert_Error( "%s:\ncue1 of either twin cue is empty", sigL );
	const evc_Relator* r1L = relatorIn( rel1RefE );
	const evc_Relator* r2L = relatorIn( rel2RefE );
	if( r1L == nullptr ) throw ert_Error( "%s:\nno relator 1 assigned", sigL );
	if( r2L == nullptr ) throw ert_Error( "%s:\nno relator 2 assigned", sigL );
	const float s1L = r1L->sim( arr1A + 2, p1L.len1, arr2A + 2, p2L.len1 );
	if( mappingE.decided( s1L ) ) return mappingE.map( s1L, false, 0.0f );
	const bool hasL = p1L.len2 > 0 && p2L.len2 > 0;
	const float s2L = hasL ? r2L->sim( arr1A + p1L.start2, arr1SizeA - p1L.start2, arr2A + p2L.start2, arr2SizeA - p2L.start2 ) : 0.0f;
	return mappingE.map( s1L, hasL, s2L );
}

// ---------------------------------------------------------------- twin array relator

namespace
{
	const vfs_SimNormer* normerIn( const ebs_ObjectRef& refA, const char* sigA )
	{
		if( refA.isEmpty() ) return nullptr;
		const vfs_SimNormer* nL = dynamic_cast< const vfs_SimNormer* >( refA.ptr() );
		if( nL == nullptr ) throw ert_Error( "%s:\nsim normer (%s) is not vfs_SimNormer", sigA, refA->classId().nameE );
		return nL;
	}
}

const ebs_ClassId& vfh_TwinArrRelator::classId() const { return vfh_cid( vfh_TwinArrRelator_ID ); }

vfh_TwinArrRelator& vfh_TwinArrRelator::operator=( const vfh_TwinArrRelator& relA )
{
	if( &relA == this ) return *this;
	rel1RefE = relA.rel1RefE;
	simNormer1RefE = relA.simNormer1RefE;
	rel2RefE = relA.rel2RefE;
	simNormer2RefE = relA.simNormer2RefE;
	mappingE = relA.mappingE;
	return *this;
}

ebs_Object& vfh_TwinArrRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_TwinArrRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfh_TwinArrRelator& >( objectA ) );
}

esm_OutStream& vfh_TwinArrRelator::write( esm_OutStream& outA ) const
{
	evc_ArrRelator::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeRef( outA, "rel 1 ref =         ", rel1RefE );
	vfs_writeRef( outA, "sim normer 1 ref =  ", simNormer1RefE );
	vfs_writeRef( outA, "rel 2 ref =         ", rel2RefE );
	vfs_writeRef( outA, "sim normer 2 ref =  ", simNormer2RefE );
	mappingE.write( outA );
	return outA;
}

esm_InStream& vfh_TwinArrRelator::read( esm_InStream& inA )
{
	evc_ArrRelator::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfh_TwinArrRelator relL;
	vfs_readRef( inA, "rel 1 ref =", relL.rel1RefE );
	vfs_readRef( inA, "sim normer 1 ref =", relL.simNormer1RefE );
	vfs_readRef( inA, "rel 2 ref =", relL.rel2RefE );
	vfs_readRef( inA, "sim normer 2 ref =", relL.simNormer2RefE );
	relL.mappingE.read( inA );
	const char* sigL = "esm_InStream& vfh_TwinArrRelator::read( esm_InStream& inA )";
	normerIn( relL.simNormer1RefE, sigL );
	normerIn( relL.simNormer2RefE, sigL );
	operator=( relL );
	return inA;
}

void vfh_TwinArrRelator::simArr( const evc_Cue& cueA, const ebs_ObjectCollection& cueArrA, ebs_FloatArr& simArrA ) const
{
	const char* sigL = "void vfh_TwinArrRelator::simArr( const evc_Cue& cueA, const ebs_ObjectCollection& cueArrA, ebs_FloatArr& simArrA ) const";
	const int32 nL = cueArrA.size();
	simArrA.size( nL );
	const ebs_Object* r1L = rel1RefE.ptr();
	auto elementL = [ & ]( int32 iA ) -> const evc_Cue&
	{
		const ebs_Object& oL = cueArrA.object( iA );
		if( !oL.isKindOf( ebs_classId( evc_Cue_ID ) ) ) throw ert_Error( "%s:\nelement %i is not a cue", sigL, iA );
		return static_cast< const evc_Cue& >( oL );
	};
	if( r1L != nullptr && r1L->isKindOf( ebs_classId( evc_Relator_ID ) ) )
	{
		for( int32 iL = 0; iL < nL; iL++ ) simArrA[ iL ] = static_cast< const evc_Relator* >( r1L )->sim( cueA, elementL( iL ) );
	}
	else if( r1L != nullptr && r1L->isKindOf( ebs_classId( evc_ArrRelator_ID ) ) )
	{
		static_cast< const evc_ArrRelator* >( r1L )->simArr( cueA, cueArrA, simArrA );
		if( simArrA.size() != nL ) throw ert_Error( "%s:\nrelator 1 gave %i similarities for %i cues", sigL, simArrA.size(), nL );
	}
	else
	{
		throw ert_Error( "%s:\n: rel1RefE must either be evc_Relator or evc_ArrRelator", sigL );
	}
	if( const vfs_SimNormer* n1L = normerIn( simNormer1RefE, sigL ) ) n1L->norm( simArrA );
	const evc_Relator* r2L = relatorIn( rel2RefE );
	if( r2L == nullptr ) throw ert_Error( "%s:\n: rel2RefE must be evc_Relator", sigL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const float s1L = simArrA[ iL ];
		if( mappingE.decided( s1L ) )
		{
			simArrA[ iL ] = mappingE.map( s1L, false, 0.0f );
			continue;
		}
		const float s2L = r2L->sim( cueA, elementL( iL ) );
		simArrA[ iL ] = mappingE.map( s1L, s2L >= 0.0f, s2L );
	}
	if( const vfs_SimNormer* n2L = normerIn( simNormer2RefE, sigL ) ) n2L->norm( simArrA );
}

// ---------------------------------------------------------------- relators of one part

const ebs_ClassId& vfh_TwinCue1Relator::classId() const { return vfh_cid( vfh_TwinCue1Relator_ID ); }

ebs_Object& vfh_TwinCue1Relator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_TwinCue1Relator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfh_TwinCue1Relator& >( objectA ) );
}

esm_OutStream& vfh_TwinCue1Relator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeRef( outA, "relator = ", relatorE );
	return outA;
}

esm_InStream& vfh_TwinCue1Relator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_ObjectRef refL;
	vfs_readRef( inA, "relator =", refL );
	if( !refL.isEmpty() && relatorIn( refL ) == nullptr ) throw ert_Error( "%s:\nrelator must be evc_Relator", "esm_InStream& vfh_TwinCue1Relator::read( esm_InStream& inA )" );
	relatorE = refL;
	return inA;
}

float vfh_TwinCue1Relator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* sigL = "float vfh_TwinCue1Relator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	const vfh_TwinCue& aL = twinIn( cue1A, sigL, "cue1A" );
	const vfh_TwinCue& bL = twinIn( cue2A, sigL, "cue2A" );
	if( aL.cue1() == nullptr || bL.cue1() == nullptr ) throw ert_Error( "%s:\ncue1 of either vfh_TwinCue is empty", sigL );
	return pairSim( relatorIn( relatorE ), *aL.cue1(), *bL.cue1() );
}

const ebs_ClassId& vfh_TwinCue2Relator::classId() const { return vfh_cid( vfh_TwinCue2Relator_ID ); }

ebs_Object& vfh_TwinCue2Relator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_TwinCue2Relator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return vfh_TwinCue1Relator::operator=( static_cast< const vfh_TwinCue1Relator& >( objectA ) );
}

float vfh_TwinCue2Relator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* sigL = "float vfh_TwinCue2Relator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	const vfh_TwinCue& aL = twinIn( cue1A, sigL, "cue1A" );
	const vfh_TwinCue& bL = twinIn( cue2A, sigL, "cue2A" );
	if( aL.cue2() == nullptr || bL.cue2() == nullptr ) return -1.0f;
	return pairSim( relatorIn( relatorE ), *aL.cue2(), *bL.cue2() );
}

// ---------------------------------------------------------------- converter of twins

const ebs_ClassId& vfh_TwinConverter::classId() const { return vfh_cid( vfh_TwinConverter_ID ); }

ebs_Object& vfh_TwinConverter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_TwinConverter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfh_TwinConverter::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_TwinConverter::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfh_TwinConverter& mL = static_cast< const vfh_TwinConverter& >( moduleA );
	epi_Module::copy( mL );
	cnv1RefE = mL.cnv1RefE;
	cnv2RefE = mL.cnv2RefE;
}

esm_OutStream& vfh_TwinConverter::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeRef( outA, "cnv 1 ref = ", cnv1RefE );
	vfs_writeRef( outA, "cnv 2 ref = ", cnv2RefE );
	return outA;
}

esm_InStream& vfh_TwinConverter::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_ObjectRef c1L, c2L;
	vfs_readRef( inA, "cnv 1 ref =", c1L );
	vfs_readRef( inA, "cnv 2 ref =", c2L );
	const ebs_ClassId& modL = epi_classIdArrG[ epi_Module_ID & 0xFFF ];
	if( ( !c1L.isEmpty() && !c1L->isKindOf( modL ) ) || ( !c2L.isEmpty() && !c2L->isKindOf( modL ) ) )
		throw ert_Error( "%s:\nconverters must be epi_Module", "esm_InStream& vfh_TwinConverter::read( esm_InStream& inA )" );
	cnv1RefE = c1L;
	cnv2RefE = c2L;
	return inA;
}

void vfh_TwinConverter::inProcess() const
{
	const char* sigL = "void vfh_TwinConverter::inProcess() const";
	epi_CommonDCR& cL = commonDCRE;
	evc_IdCue idCueL;
	idCueL.idE = cL.imageID();
	vfh_TwinCue twinL;
	const ebs_ClassId& modL = epi_classIdArrG[ epi_Module_ID & 0xFFF ];
	// the visual cue a converter left, unwrapped from its id cue
	auto runL = [ & ]( const ebs_ObjectRef& cnvA, ebs_ObjectRef& cueA ) -> bool
	{
		if( cnvA.isEmpty() || !cnvA->isKindOf( modL ) ) throw ert_Error( "%s:\nconverter missing", sigL );
		const epi_Module& mL = static_cast< const epi_Module& >( *cnvA.ptr() );
		mL.in( cL );
		cL = mL.out();
		if( !cL.contains( epi_MAIN_VISUAL_CUE ) ) return false;
		const ebs_Object& itemL = cL.get( epi_MAIN_VISUAL_CUE );
		if( itemL.isKindOf( ebs_classId( evc_IdCue_ID ) ) ) cueA = static_cast< const evc_IdCue& >( itemL ).cueCollectionRefE;
		else cueA = itemL;
		return true;
	};
	if( !runL( cnv1RefE, twinL.cue1RefE ) )
	{
		cL.remove( epi_MAIN_VISUAL_CUE );
		return;
	}
	if( !cnv2RefE.isEmpty() ) runL( cnv2RefE, twinL.cue2RefE );
	idCueL.cueCollectionRefE = static_cast< const ebs_Object& >( twinL );
	cL.remove( epi_MAIN_VISUAL_CUE );
	cL.set( epi_MAIN_VISUAL_CUE, idCueL );
}
