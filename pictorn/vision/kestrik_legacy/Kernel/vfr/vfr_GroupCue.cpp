/*
 * Scores groups of cues against single cues or other groups, either as the best member pair or
 * through a relator that reduces the member similarities to one statistic. The relator calls
 * itself on members until both sides are single cues, compares those with its sub relator or with
 * the cue's own similarity, and condenses the results level by level on the way back. Statistic
 * types are stored by name, so the name table, the enum values and the range checks must stay in
 * step. Both classes check the kind of what they have read before taking it over, because the
 * comparisons cast members without asking again.
 */
#include "vfr_GroupCue.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ebs_EnumNames.h"
#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_Init.h"
#include "esm_Fields.h"
#include "vfr_Init.h"

using namespace esm_fields;

namespace
{
	const char* const GROUP_SIM_NAMES[] = { "vfr_GS_AVG", "vfr_GS_RMS", "vfr_GS_RMC", "vfr_GS_MAX", "vfr_GS_MED" };

	const ebs_ClassId& cid( uint32 idA ) { return vfr_classIdArrG[ idA & 0xFFF ]; }

	const char* const GROUP_SIM_SIG = "float vfr_GroupRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
}

const char* vfr_name( vfr_GroupSimType typeA )
{
	if( int32( typeA ) < 0 || int32( typeA ) > 4 )
		throw ert_Error( "const char* vfr_name( vfr_GroupSimType typeA ): unhandled type value '%lu'", static_cast< unsigned long >( uint32( typeA ) ) );
	return GROUP_SIM_NAMES[ typeA ];
}

// Names are matched exactly, case included; the index in the table is the enum value. A null name
// matches nothing and is reported as an empty string.
vfr_GroupSimType vfr_groupSimType( const char* nameA )
{
	for( int32 iL = 0; iL < 5; iL++ )
		if( nameA != nullptr && strcmp( GROUP_SIM_NAMES[ iL ], nameA ) == 0 ) return vfr_GroupSimType( iL );
	throw ert_Error( "vfr_GroupSimType vfr_groupSimType( const char* nameA ): could not parse '%s'", nameA == nullptr ? "" : nameA );
}

esm_OutStream& vfr_write( esm_OutStream& outA, vfr_GroupSimType valueA )
{
	return ebs_writeEnumValue( outA, valueA, static_cast< const char* ( * )( vfr_GroupSimType ) >( &vfr_name ) );
}

esm_InStream& vfr_read( esm_InStream& inA, vfr_GroupSimType& valueA ) { return ebs_readEnumValue( inA, valueA, &vfr_groupSimType ); }

// ---------------------------------------------------------------- group cue

const ebs_ClassId& vfr_GroupCue::classId() const { return cid( vfr_GroupCue_ID ); }

ebs_Object& vfr_GroupCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_GroupCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_GroupCue& >( objectA ) );
}

vfr_GroupCue& vfr_GroupCue::operator=( const vfr_GroupCue& cueA )
{
	if( &cueA != this ) cueArrE = cueA.cueArrE;
	return *this;
}

esm_OutStream& vfr_GroupCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	label( outA, "cue arr = ", 0 );
	cueArrE.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& vfr_GroupCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// The members are read into a local array first, so the group keeps its old members if one of
	// the new ones turns out not to be a cue.
	ebs_ObjectArr arrL;
	expectLabel( inA, "cue arr =" );
	arrL.read( inA );
	// the members are compared as cues without further checks
	for( int32 iL = 0; iL < arrL.size(); iL++ )
		if( arrL.objectPtr( iL ).isNull() || !arrL.object( iL ).isKindOf( ebs_classId( evc_Cue_ID ) ) )
			throw ert_Error( "esm_InStream& vfr_GroupCue::read( esm_InStream& inA ):\nmember %i is not a cue", iL );
	cueArrE = arrL;
	return inA;
}

float vfr_GroupCue::sim( const evc_Cue& cueA ) const
{
	// Starting at 0 makes 0 the lowest result: member similarities of -0.3 and -0.1 give 0, and so
	// does an empty group.
	float bestL = 0.0f;
	if( cueA.isKindOf( classId() ) )
	{
		const vfr_GroupCue& gL = static_cast< const vfr_GroupCue& >( cueA );
		// Each member is compared with each member of the other group, so groups of 2 and 3 cues
		// cost 6 comparisons.
		for( int32 iL = 0; iL < size(); iL++ )
			for( int32 jL = 0; jL < gL.size(); jL++ )
			{
				const float sL = cue( iL ).sim( gL.cue( jL ) );
				if( sL >= bestL ) bestL = sL;
			}
		return bestL;
	}
	for( int32 iL = 0; iL < size(); iL++ )
	{
		const float sL = cue( iL ).sim( cueA );
		if( sL >= bestL ) bestL = sL;
	}
	return bestL;
}

// ---------------------------------------------------------------- group relator

const ebs_ClassId& vfr_GroupRelator::classId() const { return cid( vfr_GroupRelator_ID ); }

ebs_Object& vfr_GroupRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_GroupRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_GroupRelator& >( objectA ) );
}

vfr_GroupRelator& vfr_GroupRelator::operator=( const vfr_GroupRelator& relA )
{
	if( &relA == this ) return *this;
	simTypeE = relA.simTypeE;
	negSimHandlingE = relA.negSimHandlingE;
	subRelatorE = relA.subRelatorE;
	return *this;
}

esm_OutStream& vfr_GroupRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	label( outA, "sim type =", 19 );
	vfr_write( outA, simTypeE );
	endLine( outA );
	label( outA, "neg sim handling =", 19 );
	outA.write( negSimHandlingE );
	endLine( outA );
	label( outA, "sub relator =", 19 );
	subRelatorE.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& vfr_GroupRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	// Fields are collected in a copy of this relator and assigned only after the sub relator has
	// passed its check. A field the stream lacks keeps the value this object had before.
	vfr_GroupRelator rL( *this );
	expectLabel( inA, "sim type =" );
	vfr_read( inA, rL.simTypeE );
	// Streams before version 101 carry a sub dimension in this place and no setting for negative
	// similarities. The number has to be read to reach the next label, but it is not used.
	if( versionL < 101 )
	{
		int32 discardL = 0;
		expectLabel( inA, "sub dim =" );
		inA.read( discardL );
	}
	else
	{
		expectLabel( inA, "neg sim handling =" );
		inA.read( rL.negSimHandlingE );
	}
	expectLabel( inA, "sub relator =" );
	rL.subRelatorE.read( inA );
	// An empty sub relator is valid; single cues are then compared by their own similarity.
	if( !rL.subRelatorE.isEmpty() && !rL.subRelatorE->isKindOf( ebs_classId( evc_Relator_ID ) ) )
		throw ert_Error( "esm_InStream& vfr_GroupRelator::read( esm_InStream& inA ):\nsub relator holds a '%s', not a relator", rL.subRelatorE->classId().nameE );
	operator=( rL );
	return inA;
}

float vfr_GroupRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	// The first cue is unfolded before the second, so two groups give a statistic of statistics.
	// With vfr_GS_AVG, 2 members against 3 yield two averages over 3 values, which are then
	// averaged. For the other types too, the nesting decides how much weight a member has.
	const ebs_ClassId& groupL = cid( vfr_GroupCue_ID );
	ebs_FloatArr sL;
	if( cue1A.isKindOf( groupL ) )
	{
		const vfr_GroupCue& gL = static_cast< const vfr_GroupCue& >( cue1A );
		sL.size( gL.size() );
		for( int32 iL = 0; iL < gL.size(); iL++ ) sL[ iL ] = sim( gL.cue( iL ), cue2A );
	}
	else if( cue2A.isKindOf( groupL ) )
	{
		const vfr_GroupCue& gL = static_cast< const vfr_GroupCue& >( cue2A );
		sL.size( gL.size() );
		for( int32 iL = 0; iL < gL.size(); iL++ ) sL[ iL ] = sim( cue1A, gL.cue( iL ) );
	}
	else
	{
		// This is the end of the recursion: neither side is a group, so no statistic is applied
		// and negative values pass unchanged.
		if( subRelatorE.isEmpty() ) return cue1A.sim( cue2A );
		return static_cast< const evc_Relator& >( *subRelatorE.ptr() ).sim( cue1A, cue2A );
	}
	const int32 nL = sL.size();
	// Reached only when at least one side is a group, after its members have been compared.
	// vfr_GS_MAX is let through because the largest value is the same whether or not smaller
	// negative ones are left out, as long as one is not negative.
	if( negSimHandlingE && ( simTypeE == vfr_GS_RMS || simTypeE == vfr_GS_RMC || simTypeE == vfr_GS_MED ) )
		throw ert_Error( "%s:\n neg sim handling not implemented for %s", GROUP_SIM_SIG, vfr_name( simTypeE ) );
	switch( simTypeE )
	{
		case vfr_GS_AVG:
		{
			float sumL = 0.0f;
			int32 cL = 0;
			for( int32 iL = 0; iL < nL; iL++ )
			{
				// Similarities of 0.6, -0.2 and 0.2 average to 0.4 when negative ones are skipped
				// and to 0.2 otherwise.
				if( negSimHandlingE && sL[ iL ] < 0.0f ) continue;
				sumL += sL[ iL ];
				cL++;
			}
			// With nothing left to average the result is -1, which an enclosing group skips in
			// turn as negative. Without the handling, a sum of 0 or less gives 0, which also
			// covers the empty group before it would divide by 0.
			if( negSimHandlingE ) return cL == 0 ? -1.0f : sumL / float( cL );
			return sumL > 0.0f ? sumL / float( nL ) : 0.0f;
		}
		case vfr_GS_RMS:
		{
			// Squaring drops the sign, so a strongly negative member raises the result: 0.6 and
			// -0.8 give the root of 0.5, about 0.71.
			float sumL = 0.0f;
			for( int32 iL = 0; iL < nL; iL++ ) sumL += sL[ iL ] * sL[ iL ];
			return sumL > 0.0f ? std::sqrt( sumL / float( nL ) ) : 0.0f;
		}
		case vfr_GS_RMC:
		{
			// Cubes keep their sign and favour high values: 1 and 0 give about 0.79 where the
			// plain average is 0.5. The test for a positive sum keeps a negative base away from
			// pow, which has no real result for a fractional exponent.
			float sumL = 0.0f;
			for( int32 iL = 0; iL < nL; iL++ ) sumL += float( double( sL[ iL ] ) * sL[ iL ] * sL[ iL ] );
			return sumL > 0.0f ? float( std::pow( double( sumL / float( nL ) ), 0.3333 ) ) : 0.0f;
		}
		case vfr_GS_MAX:
		{
			if( nL == 0 ) return 0.0f;
			// The start value lies below ordinary similarities, so a negative maximum is returned
			// as it is: -0.3 and -0.1 give -0.1, where the group cue's own similarity would give
			// 0.
			float maxL = -3.4028235e38f;
			for( int32 iL = 0; iL < nL; iL++ )
				if( sL[ iL ] > maxL ) maxL = sL[ iL ];
			return maxL;
		}
		case vfr_GS_MED: return sL.percentile( 0.5f );
		default: return 0.0f;
	}
}
