/*
 * Builds, checks and queries the clusterers' table and gives its records a hash and a stream form.
 * create() turns the caller's cue array into records ordered by repel group, with small indices in
 * place of the caller's ids, and ends in checkConsistency(), so relatorE must be set beforehand.
 * repelGroup() and isRepelled() depend on that order, since they find a group by walking to its
 * neighbours. srcIdFrqE keeps the caller's cluster ids, from which idMap() leads back from index
 * to id and freeIdStart() finds room for new ids. Cue pointers are not streamed, so the records of
 * a table just read have none.
 */
#include "vcr_CueInfoBase.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_Init.h"
#include "esm_Fields.h"
#include "vcr_Init.h"

using namespace esm_fields;

namespace
{
	// The low 12 bits of an id are its slot in the class table: 0x5003 gives slot 3.
	const ebs_ClassId& cid( uint32 idA ) { return vcr_classIdArrG[ idA & 0xFFF ]; }

	/** a 32-bit word of an int32 */
	uint32 word( int32 vA ) { return uint32( vA ); }

	/** the most words of an outside template that are hashed */
	const uint32 MAX_TEMPLATE_WORDS = 65536;
}

uint32 vcr_hashString( const char* textA, uint32 hA )
{
	// The cast to uint8 keeps the hash independent of whether char is signed: byte 0xE9 enters as
	// 233, not as a sign-extended 32-bit value. An empty text returns hA unchanged.
	for( const char* pL = textA; *pL != 0; pL++ ) hA = vcr_hashCombine( hA, uint32( uint8( *pL ) ) );
	return hA;
}

// ---------------------------------------------------------------- threads

const ebs_ClassId& vcr_Thread::classId() const { return cid( vcr_Thread_ID ); }

ebs_Object& vcr_Thread::operator=( const ebs_Object& objectA )
{
	// The kind is tested before the static_cast, which checks nothing itself. The other
	// assignments from ebs_Object follow the same pattern.
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcr_Thread::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_Thread& >( objectA ) );
}

vcr_Thread& vcr_Thread::operator=( const vcr_Thread& threadA )
{
	idE = threadA.idE;
	poolSizeE = threadA.poolSizeE;
	return *this;
}

esm_OutStream& vcr_Thread::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		outA.write( idE ).write( poolSizeE );
		return outA;
	}
	outA.write( "{\n" );
	line( outA, "id", 10 );
	outA.write( idE );
	outA.write( "\n" );
	line( outA, "pool size", 10 );
	outA.write( poolSizeE );
	outA.write( "\n}\n" );
	return outA;
}

esm_InStream& vcr_Thread::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// Fields are read into a copy and assigned at the end, so an exception among them leaves this
	// object's fields as they were.
	vcr_Thread tL( *this );
	if( !inA.isText() ) inA.read( tL.idE ).read( tL.poolSizeE );
	else
		readBlock( inA, { "id", "pool size" }, [ & ]( size_t iA ) { inA.read( iA == 0 ? tL.idE : tL.poolSizeE ); } );
	operator=( tL );
	return inA;
}

const ebs_ClassId& vcr_ThreadPool::classId() const { return cid( vcr_ThreadPool_ID ); }

ebs_Object& vcr_ThreadPool::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcr_ThreadPool::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_ThreadPool& >( objectA ) );
}

esm_OutStream& vcr_ThreadPool::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	// The threads are not part of the stream form: text gets an empty block, binary nothing after
	// the version.
	if( outA.isText() ) outA.write( "{\n}\n" );
	return outA;
}

esm_InStream& vcr_ThreadPool::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) readBlock( inA, {}, []( size_t ) {} );
	return inA;
}

// ---------------------------------------------------------------- records

const ebs_ClassId& vcr_CueInfo::classId() const { return cid( vcr_CueInfo_ID ); }

ebs_Object& vcr_CueInfo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcr_CueInfo::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_CueInfo& >( objectA ) );
}

vcr_CueInfo& vcr_CueInfo::operator=( const vcr_CueInfo& infoA )
{
	idE = infoA.idE;
	densityE = infoA.densityE;
	poolToClusterSimE = infoA.poolToClusterSimE;
	bestSimE = infoA.bestSimE;
	bestIdxE = infoA.bestIdxE;
	repelIdE = infoA.repelIdE;
	attractIdE = infoA.attractIdE;
	sourceIndexE = infoA.sourceIndexE;
	confidenceE = infoA.confidenceE;
	// Copies the pointer, so both records then refer to the same cue, which has to outlive them.
	cueE = infoA.cueE;
	return *this;
}

// Binary and text carry the same nine fields in the same order. cueE is left out, as a pointer has
// no meaning in a stream. A new field has to be added to both branches here and to both in read().
esm_OutStream& vcr_CueInfo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		outA.write( idE ).write( densityE ).write( poolToClusterSimE ).write( bestSimE );
		outA.write( bestIdxE ).write( repelIdE ).write( attractIdE ).write( sourceIndexE ).write( confidenceE );
		return outA;
	}
	const size_t wL = 21;
	outA.write( "{\n" );
	line( outA, "id", wL ), outA.write( idE ), outA.write( "\n" );
	line( outA, "density", wL ), outA.write( densityE ), outA.write( "\n" );
	line( outA, "pool to cluster sim", wL ), outA.write( poolToClusterSimE ), outA.write( "\n" );
	line( outA, "best sim", wL ), outA.write( bestSimE ), outA.write( "\n" );
	line( outA, "best idx", wL ), outA.write( bestIdxE ), outA.write( "\n" );
	line( outA, "repel id", wL ), outA.write( repelIdE ), outA.write( "\n" );
	line( outA, "attract id", wL ), outA.write( attractIdE ), outA.write( "\n" );
	line( outA, "source index", wL ), outA.write( sourceIndexE ), outA.write( "\n" );
	line( outA, "confidence", wL ), outA.write( confidenceE ), outA.write( "\n" );
	outA.write( "}\n" );
	return outA;
}

esm_InStream& vcr_CueInfo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// Starting from a copy of this record keeps cueE, which the stream does not hold, through the
	// final assignment.
	vcr_CueInfo rL( *this );
	if( !inA.isText() )
	{
		inA.read( rL.idE ).read( rL.densityE ).read( rL.poolToClusterSimE ).read( rL.bestSimE );
		inA.read( rL.bestIdxE ).read( rL.repelIdE ).read( rL.attractIdE ).read( rL.sourceIndexE ).read( rL.confidenceE );
	}
	else
		readBlock( inA, { "id", "density", "pool to cluster sim", "best sim", "best idx", "repel id", "attract id", "source index", "confidence" },
		           [ & ]( size_t iA )
		{
			// iA is the position of the field name in the list above, so the cases must follow the
			// order of that list.
			switch( iA )
			{
				case 0: inA.read( rL.idE ); break;
				case 1: inA.read( rL.densityE ); break;
				case 2: inA.read( rL.poolToClusterSimE ); break;
				case 3: inA.read( rL.bestSimE ); break;
				case 4: inA.read( rL.bestIdxE ); break;
				case 5: inA.read( rL.repelIdE ); break;
				case 6: inA.read( rL.attractIdE ); break;
				case 7: inA.read( rL.sourceIndexE ); break;
				default: inA.read( rL.confidenceE ); break;
			}
		} );
	operator=( rL );
	return inA;
}

// Covers the cluster, repel and attract ids and the source index. Densities, similarities and
// confidence are left out, so changing those working values does not change the hash. An id of -1
// enters as 0xFFFFFFFF.
uint32 vcr_CueInfo::keyHash() const
{
	uint32 hL = 1234;
	hL = vcr_hashCombine( hL, word( idE ) );
	hL = vcr_hashCombine( hL, word( repelIdE ) );
	hL = vcr_hashCombine( hL, word( attractIdE ) );
	return vcr_hashCombine( hL, word( sourceIndexE ) );
}

// Hashes the cue's template words. An evc_ExtCue is hashed in place from its own memory, while
// other cues are first exported to a buffer. A record without a cue, or whose cue exports nothing,
// gives the bare seed 5678.
uint32 vcr_CueInfo::tmplHash() const
{
	const char* const sigL = "uint32 vcr_CueInfo::tmplHash() const";
	uint32 hL = 5678;
	if( cueE == nullptr ) return hL;
	if( cueE->isKindOf( ebs_classId( evc_ExtCue_ID ) ) )
	{
		const uint32* dataL = static_cast< const evc_ExtCue* >( cueE )->templatePtrE;
		if( dataL == nullptr ) throw ert_Error( "%s:\nevc_ExtCue::dataPtrE is NULL", sigL );
		// the block gives its own size: a size that cannot hold a template or runs beyond any template is refused
		const uint32 bytesL = dataL[ 0 ];
		// The first word is the block's size in bytes and is itself hashed. The size must be a
		// multiple of 4 from 8 to 262144 (65536 words): 10 is refused, while 12 leads to three
		// words being hashed.
		if( bytesL < 8 || bytesL % 4 != 0 || bytesL / 4 > MAX_TEMPLATE_WORDS )
			throw ert_Error( "%s:\ntemplate size of %u bytes is not a template's", sigL, bytesL );
		for( uint32 iL = 0; iL < bytesL / 4; iL++ ) hL = vcr_hashCombine( hL, dataL[ iL ] );
		return hL;
	}
	const int32 nL = cueE->exportSize();
	if( nL <= 0 ) return hL;
	std::vector< uint32 > wordsL( static_cast< size_t >( nL ) );
	cueE->exportArr( wordsL.data(), nL );
	for( uint32 wL : wordsL ) hL = vcr_hashCombine( hL, wL );
	return hL;
}

// ---------------------------------------------------------------- table

const ebs_ClassId& vcr_CueInfoBase::classId() const { return cid( vcr_CueInfoBase_ID ); }

ebs_Object& vcr_CueInfoBase::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcr_CueInfoBase::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_CueInfoBase& >( objectA ) );
}

vcr_CueInfoBase& vcr_CueInfoBase::operator=( const vcr_CueInfoBase& baseA )
{
	// Without this test a self-assignment would resize and overwrite the table it is reading from.
	if( &baseA == this ) return *this;
	srcIdFrqE = baseA.srcIdFrqE;
	ArrT::size( baseA.size() );
	for( int32 iL = 0; iL < baseA.size(); iL++ ) ( *this )[ iL ] = baseA[ iL ];
	relatorE = baseA.relatorE;
	return *this;
}

esm_OutStream& vcr_CueInfoBase::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "{\nsrc id frq = " );
	srcIdFrqE.write( outA );
	if( outA.isText() ) outA.write( "\nsize = " );
	outA.write( size() );
	if( outA.isText() ) outA.write( "\n" );
	for( int32 iL = 0; iL < size(); iL++ ) ( *this )[ iL ].write( outA );
	if( outA.isText() ) outA.write( "}\n" );
	return outA;
}

esm_InStream& vcr_CueInfoBase::read( esm_InStream& inA )
{
	const char* const sigL = "esm_InStream& vcr_CueInfoBase::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_ObjectISet setL;
	if( inA.isText() )
	{
		inA.expect( "{" );
		// In text the frequencies may be missing, and the set then stays empty. In binary they are
		// always read.
		if( inA.tryRead( "src id frq =" ) ) setL.read( inA );
		inA.expect( "size =" );
	}
	else setL.read( inA );
	int32 nL = 0;
	inA.read( nL );
	// a record takes at least 40 bytes in binary and a dozen characters in text
	const int64 leftL = inA.remaining();
	// Checked before the table is sized, so that a wrong count cannot ask for a huge allocation:
	// 1000 records in binary need at least 40000 bytes left. The product is taken in 64 bits
	// because 100 million times 40 exceeds an int32. A negative leftL skips the comparison with
	// the stream.
	if( nL < 0 || ( leftL >= 0 && int64( nL ) * ( inA.isText() ? 12 : 40 ) > leftL ) ) throw ert_Error( "%s:\nsize %i does not fit the stream", sigL, nL );
	vcr_CueInfoBase bL;
	bL.ArrT::size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) bL[ iL ].read( inA );
	if( inA.isText() ) inA.expect( "}" );
	bL.srcIdFrqE = setL;
	// The relator is not in the stream. Without this line the assignment below would replace the
	// current one with null.
	bL.relatorE = relatorE;
	operator=( bL );
	return inA;
}

// Fills the table in three passes: number the cluster ids, count the groups among the selected
// cues, then place each cue by a counting sort on its repel group. Caller ids of 0 mean "none" and
// become -1. Cues of the same group keep their input order.
void vcr_CueInfoBase::create( const evc_CueInfoArr& cueInfoArrA, vcr_IdInclusionMode modeA )
{
	const char* const sigL = "void vcr_CueInfoBase::create( const evc_CueInfoArr& cueInfoArrA, vcr_IdInclusionMode modeA )";
	if( modeA != vcr_INCLUDE_ALL && modeA != vcr_INCLUDE_UNCLUSTERED && modeA != vcr_INCLUDE_CLUSTERED ) throw ert_Error( "%s:\ninvalid modeA", sigL );
	// cluster ids of the whole input and their counts
	std::map< int64, int32 > frqL;
	for( int32 iL = 0; iL < cueInfoArrA.size(); iL++ )
		if( cueInfoArrA[ iL ].inClusterIdE != 0 ) frqL[ cueInfoArrA[ iL ].inClusterIdE ]++;
	srcIdFrqE.clear();
	for( const auto& eL : frqL ) srcIdFrqE.set( eL.first, ebs_IntObj( eL.second ) );
	srcIdFrqE.mergeBlocks();
	// Indices follow the ascending order of the ids, as in idMap(): cluster ids 40, 12, 40 give 12
	// index 0 and 40 index 1. The whole input is numbered, not just the selected cues, so the
	// indices agree with srcIdFrqE in every mode.
	std::map< int64, int32 > denseL;
	{
		int32 kL = 0;
		for( const auto& eL : frqL ) denseL[ eL.first ] = kL++;
	}

	std::vector< int32 > selL;
	for( int32 iL = 0; iL < cueInfoArrA.size(); iL++ )
	{
		const bool clusteredL = cueInfoArrA[ iL ].inClusterIdE != 0;
		if( modeA == vcr_INCLUDE_ALL || ( modeA == vcr_INCLUDE_UNCLUSTERED && !clusteredL ) || ( modeA == vcr_INCLUDE_CLUSTERED && clusteredL ) ) selL.push_back( iL );
	}
	// repel and attract groups of at least two selected cues
	std::map< int64, int32 > repelL, attractL;
	for( int32 pL : selL )
	{
		if( cueInfoArrA[ pL ].inRepelIdE != 0 ) repelL[ cueInfoArrA[ pL ].inRepelIdE ]++;
		if( cueInfoArrA[ pL ].inAttractIdE != 0 ) attractL[ cueInfoArrA[ pL ].inAttractIdE ]++;
	}
	// A group of one constrains nothing. Dropping it here makes its cue count as ungrouped below.
	// erase() returns the next iterator, so the loop advances on either path.
	for( auto* mL : { &repelL, &attractL } )
		for( auto itL = mL->begin(); itL != mL->end(); ) itL = itL->second < 2 ? mL->erase( itL ) : std::next( itL );
	std::map< int64, int32 > repelIdxL, attractIdxL;
	// offsetsL[ g ] is the next free slot of group g, and the extra last entry is that of the
	// ungrouped cues. Repel ids 7, 0, 7, 9 leave just group 7, so the offsets are 0 and 2 and the
	// cues go to slots 0, 2, 1 and 3.
	std::vector< int32 > offsetsL( 1, 0 );
	for( const auto& eL : repelL )
	{
		repelIdxL[ eL.first ] = int32( repelIdxL.size() );
		offsetsL.push_back( offsetsL.back() + eL.second );
	}
	for( const auto& eL : attractL ) attractIdxL[ eL.first ] = int32( attractIdxL.size() );

	const int32 gL = int32( repelL.size() );
	ArrT::size( int32( selL.size() ) );
	for( int32 pL : selL )
	{
		const evc_CueInfo& eL = cueInfoArrA[ pL ];
		const auto rItL = repelIdxL.find( eL.inRepelIdE );
		const auto aItL = attractIdxL.find( eL.inAttractIdE );
		const int32 repelIdxValL = eL.inRepelIdE != 0 && rItL != repelIdxL.end() ? rItL->second : -1;
		const int32 slotL = offsetsL[ size_t( repelIdxValL < 0 ? gL : repelIdxValL ) ]++;
		vcr_CueInfo& rL = ( *this )[ slotL ];
		// Clears what is not set below, such as the similarities and the density, so that a reused
		// slot keeps nothing from an earlier table.
		rL = vcr_CueInfo();
		rL.cueE = eL.cuePtrE;
		rL.idE = eL.inClusterIdE != 0 ? denseL[ eL.inClusterIdE ] : -1;
		rL.attractIdE = eL.inAttractIdE != 0 && aItL != attractIdxL.end() ? aItL->second : -1;
		rL.sourceIndexE = pL;
		rL.repelIdE = repelIdxValL;
		rL.confidenceE = eL.outConfidenceE;
	}
	checkConsistency();
}

// Verifies what the other methods rely on: a relator, a cue in each record, and repel ids that
// rise through the table with the ungrouped -1 records last. Ids 0, 0, 1, -1 pass; 0, 1, 0 fails
// at position 2 and -1, 0 at position 1. The relator is required even for an empty table.
void vcr_CueInfoBase::checkConsistency() const
{
	const char* const sigL = "void vcr_CueInfoBase::checkConsistency() const";
	if( relatorE == nullptr ) throw ert_Error( "%s:\nrelator not defined\n", sigL );
	int32 lastL = 0;
	for( int32 iL = 0; iL < size(); iL++ )
	{
		const vcr_CueInfo& rL = ( *this )[ iL ];
		if( rL.cueE == nullptr ) throw ert_Error( "%s:\ncue pointer is NULL at index position %i", sigL, iL );
		if( rL.repelIdE != lastL )
		{
			if( lastL == -1 || ( rL.repelIdE != -1 && rL.repelIdE <= lastL ) ) throw ert_Error( "%s:\nincorrect repel id (%i) at position %i", sigL, rL.repelIdE, iL );
			lastL = rL.repelIdE;
		}
	}
}

// Inverts the numbering made by create(): entry i is the caller's cluster id behind index i. The
// sort gives the same ascending order, whatever order the set keeps its keys in.
void vcr_CueInfoBase::idMap( ebs_Int64Arr& idMapA ) const
{
	idMapA.size( srcIdFrqE.size() );
	std::vector< int64 > keysL;
	for( int32 iL = 0; iL < srcIdFrqE.size(); iL++ ) keysL.push_back( srcIdFrqE.key( iL ) );
	std::sort( keysL.begin(), keysL.end() );
	for( size_t iL = 0; iL < keysL.size(); iL++ ) idMapA[ int32( iL ) ] = keysL[ iL ];
}

void vcr_CueInfoBase::testIdMap( const ebs_Int64Arr& idMapA ) const
{
	const char* const sigL = "void vcr_CueInfoBase::testIdMap( const ebs_Int64Arr& idMapA ) const";
	for( int32 iL = 0; iL < size(); iL++ )
	{
		const int32 idL = ( *this )[ iL ].idE;
		// -1 marks an unclustered record and passes. Zero is refused as a target because create()
		// reads a caller id of 0 as "no cluster".
		if( idL < -1 || idL >= idMapA.size() ) throw ert_Error( "%s:\nid %i is out of range\n", sigL, idL );
		if( idL != -1 && idMapA[ idL ] == 0 ) throw ert_Error( "%s:\nid %i is mapped to zero\n", sigL, idL );
	}
}

int32 vcr_CueInfoBase::maxId() const
{
	int32 mL = -1;
	for( int32 iL = 0; iL < size(); iL++ ) mL = std::max( mL, ( *this )[ iL ].idE );
	return mL;
}

// Counts distinct ids, which can differ from maxId() + 1 when ids have gaps: ids 0, 4, 4, -1 give
// 2, while maxId() is 4.
int32 vcr_CueInfoBase::clusterCount() const
{
	std::set< int32 > idsL;
	for( int32 iL = 0; iL < size(); iL++ )
		if( ( *this )[ iL ].idE >= 0 ) idsL.insert( ( *this )[ iL ].idE );
	return int32( idsL.size() );
}

int64 vcr_CueInfoBase::freeIdStart( int32 mA ) const
{
	std::vector< int64 > keysL;
	for( int32 iL = 0; iL < srcIdFrqE.size(); iL++ ) keysL.push_back( srcIdFrqE.key( iL ) );
	std::sort( keysL.begin(), keysL.end() );
	int64 sL = 1;
	for( int64 kL : keysL )
	{
		// Stops at the first gap wide enough for mA new ids. With keys 3 and 100 and mA = 10, the
		// start moves from 1 to 4, and as 4 + 11 is below 100, 4 is returned. Without such a gap
		// the start is one past the largest key.
		if( sL + mA + 1 < kL ) break;
		sL = kL + 1;
	}
	return sL;
}

// Finds the run of equal repel ids around posA, which is the whole group because create() stores
// groups contiguously. posA must be a valid position. For an ungrouped record the result is false
// and the outputs stay untouched.
bool vcr_CueInfoBase::repelGroup( int32 posA, int32& startA, int32& sizeA ) const
{
	const int32 rL = ( *this )[ posA ].repelIdE;
	if( rL == -1 ) return false;
	int32 sL = posA, eL = posA + 1;
	while( sL > 0 && ( *this )[ sL - 1 ].repelIdE == rL ) sL--;
	while( eL < size() && ( *this )[ eL ].repelIdE == rL ) eL++;
	startA = sL;
	sizeA = eL - sL;
	return true;
}

bool vcr_CueInfoBase::hasRepelGroups() const
{
	for( int32 iL = 0; iL < size(); iL++ )
		if( ( *this )[ iL ].repelIdE != -1 ) return true;
	return false;
}

// Tells whether the cue at posA may not join cluster clusterIdA because a pooled member of its
// repel group is already there. A member that shares the cue's attract group does not count, so
// attraction outranks repulsion as in infoSim().
bool vcr_CueInfoBase::isRepelled( int32 clusterIdA, int32 posA ) const
{
	int32 startL = 0, sizeL = 0;
	if( !repelGroup( posA, startL, sizeL ) ) return false;
	const vcr_CueInfo& iL = ( *this )[ posA ];
	auto repelsL = [ & ]( const vcr_CueInfo& rA )
	{
		if( rA.attractIdE != -1 && rA.attractIdE == iL.attractIdE ) return false;
		if( rA.repelIdE == -1 ) return false;
		return rA.repelIdE == iL.repelIdE;
	};
	for( int32 kL = posA + 1; kL < startL + sizeL; kL++ )
	{
		const vcr_CueInfo& rL = ( *this )[ kL ];
		if( rL.pooled() && rL.idE == clusterIdA && repelsL( rL ) ) return true;
	}
	for( int32 kL = posA - 1; kL >= startL; kL-- )
	{
		const vcr_CueInfo& rL = ( *this )[ kL ];
		if( rL.pooled() && rL.idE == clusterIdA && repelsL( rL ) ) return true;
	}
	return false;
}

float vcr_CueInfoBase::infoSim( const vcr_CueInfo& aA, const vcr_CueInfo& bA ) const
{
	// Tested before the repel ids, so a pair in both kinds of group is attracted. The added 1
	// ranks it above its plain similarity: 0.4 becomes 1.4.
	if( aA.attractIdE != -1 && aA.attractIdE == bA.attractIdE ) return relatorE->sim( *aA.cueE, *bA.cueE ) + 1.0f;
	if( aA.repelIdE != -1 && aA.repelIdE == bA.repelIdE ) return 0.0f;
	return relatorE->sim( *aA.cueE, *bA.cueE );
}

// Depends on the order of the records as well as their content. An empty table gives the seed
// 1234.
uint32 vcr_CueInfoBase::baseHash() const
{
	uint32 hL = 1234;
	for( int32 iL = 0; iL < size(); iL++ ) hL = vcr_hashCombine( hL, ( *this )[ iL ].hash() );
	return hL;
}
