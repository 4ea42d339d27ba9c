#include "evc_Cue.h"

#include "ert_Error.h"
#include "evc_FloatCue.h"
#include "evc_Relator.h"

const ebs_ClassId& evc_cid( uint32 idA )
{
	return evc_classIdArrG[ idA & 0xFFF ];
}

const ebs_ClassId& evc_Cue::classId() const { return evc_cid( evc_Cue_ID ); }

int32 evc_Cue::formatId() const { return -1; }

float evc_Cue::score() const { return -1.0f; }

void evc_Cue::score( float )
{
	throw ert_Error( "%s:\nFunction is not available for %s.\n", "void evc_Cue::score( float scoreA )", classId().nameE );
}

int32 evc_Cue::exportSize() const { return 0; }

int32 evc_Cue::exportArr( uint32*, int32 ) const
{
	throw ert_NotImplementedError( "int32 evc_Cue::exportArr( uint32* arrA, int32 arrSizeA ) const:\nFunction is not implemented in '%s'\n",
	                               classId().nameE );
}

int32 evc_Cue::importArr( const uint32*, int32 )
{
	throw ert_NotImplementedError( "int32 evc_Cue::importArr( const uint32* arrA, int32 arrSizeA ):\nFunction is not implemented in '%s'\n",
	                               classId().nameE );
}

float evc_Cue::sim( const evc_Cue& cueA ) const
{
	throw ert_NotImplementedError( "float evc_Cue::sim( const evc_Cue& cueA ) const: cue '%s' cannot compute similarity to '%s'; function is not implemented",
	                               classId().nameE, cueA.classId().nameE );
}

float evc_Cue::sim( const evc_Cue& cueA, const evc_Relator& relatorA ) const
{
	return relatorA.sim( *this, cueA );
}

float evc_Cue::disp( const evc_Cue& cueA, ets_Float2DVec& ) const
{
	throw ert_NotImplementedError( "float evc_Cue::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const: cue '%s' cannot compute disparity to '%s'; function is not implemented",
	                               classId().nameE, cueA.classId().nameE );
}

void evc_Cue::vec( const evc_Cue& cueA, ets_FloatVec& ) const
{
	throw ert_NotImplementedError( "void evc_Cue::vec( const evc_Cue& cueA, ets_FloatVec& vecA ) const: cue '%s' cannot compute vector relation to '%s'; function is not implemented",
	                               classId().nameE, cueA.classId().nameE );
}

evc_CuePtr& evc_CuePtr::create( const ebs_ClassId& classIdA )
{
	if( !classIdA.isDerivedFrom( evc_Cue_ID ) )
		throw ert_Error( "evc_CuePtr& evc_CuePtr::create( const ebs_ClassId& classIdA ): classIdA '%s' is not a cue",
		                 classIdA.nameE == nullptr ? "" : classIdA.nameE );
	// the factory's object starts with count 1: hand it over so this pointer is its only owner
	assign( dynamic_cast< evc_Cue* >( ert_handOver( classIdA.create() ) ) );
	return *this;
}

evc_TrafoPtr evc_Cue::createTrafo( int32 ) const { return evc_TrafoPtr(); }

const ebs_ClassId& evc_Trafo::classId() const { return evc_cid( evc_Trafo_ID ); }

uint32 evc_wordSum( const uint32* arrA, int32 sizeA )
{
	uint32 sumL = 0;
	for( int32 iL = 0; iL < sizeA; iL++ ) sumL += arrA[ iL ];
	return sumL;
}

bool evc_checkSum( const uint32* arrA )
{
	if( arrA == nullptr ) return false;
	uint32 wordsL = arrA[ 0 ] >> 2;
	if( wordsL >= 65536 ) return false;
	if( wordsL == 0 ) return false;
	return evc_wordSum( arrA, int32( wordsL ) ) == 0xFFFFFFFFu;
}

namespace
{
	const char* const simSignatureG = "float evc_sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA )";

	[[noreturn]] void throwUnsupported()
	{
		throw ert_Error( "%s:\nCannot compare cues (unsupported format)\nPlease check if you loaded the correct relator module for this cue type\n",
		                 simSignatureG );
	}

	/** calls simA( block, words left ) for every nested block of an exported cue array; the maximum, 0 when empty */
	template< class SimF > float maxOverNested( const uint32* arrA, int32 arrSizeA, SimF simA )
	{
		if( arrSizeA < 4 ) throw ert_Error( "%s:\nCorrupt data", simSignatureG );
		uint32 countL = arrA[ 2 ];
		int32 leftL = arrSizeA - 4;
		const uint32* blockL = arrA + 4;
		float bestL = 0.0f;
		for( uint32 iL = 0; iL < countL; iL++ )
		{
			// each nested block must hold its size and class words and fit into what is left
			if( leftL < 2 ) throw ert_Error( "%s:\nCorrupt data", simSignatureG );
			int32 wordsL = evc_blockWords( blockL );
			if( wordsL < 2 || wordsL > leftL ) throw ert_Error( "%s:\nCorrupt data", simSignatureG );
			float simL = simA( blockL, leftL );
			if( simL >= bestL ) bestL = simL;
			blockL += wordsL;
			leftL -= wordsL;
		}
		return bestL;
	}
}

float evc_sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA )
{
	if( arr1A == nullptr || arr2A == nullptr || arr1SizeA < 2 || arr2SizeA < 2 )
		throw ert_Error( "%s:\nCorrupt data", simSignatureG );
	if( arr1A[ 1 ] == evc_CompactCue_ID )
	{
		if( arr2A[ 1 ] == evc_CompactCue_ID )
			return evc_CompactCue::sim( arr1A, arr1SizeA, arr2A, arr2SizeA, evc_SM_STD_FERMI_SIM );
		if( arr2A[ 1 ] == evc_CueArr_ID )
			return maxOverNested( arr2A, arr2SizeA, [ & ]( const uint32* blockA, int32 leftA )
			                      { return evc_sim( arr1A, arr1SizeA, blockA, leftA ); } );
		throwUnsupported();
	}
	if( arr1A[ 1 ] == evc_CueArr_ID )
		return maxOverNested( arr1A, arr1SizeA, [ & ]( const uint32* blockA, int32 leftA )
		                      { return evc_sim( blockA, leftA, arr2A, arr2SizeA ); } );
	throwUnsupported();
}

float evc_sim( const uint32* arr1A, const uint32* arr2A )
{
	if( arr1A == nullptr || arr2A == nullptr ) throw ert_Error( "%s:\nCorrupt data", simSignatureG );
	return evc_sim( arr1A, evc_blockWords( arr1A ), arr2A, evc_blockWords( arr2A ) );
}
