/*
 * Implements a first-in, first-out buffer of carriers as a ring addressed by a read and a write
 * position. inProcess() stores the incoming carrier at the write position, and outProcess() hands
 * the oldest one to the output and frees its node. With no ring (size 0) the channel counts as
 * full and empty at once, so it takes nothing and gives nothing until maxBufferSize( int32 ) has
 * set a size. Copying and reading a channel rebuild the ring first and then feed the carriers
 * through in(), oldest first, so their order is kept.
 */
#include "epi_DataChannel.h"

#include "ebs_Arrays.h"
#include "epi_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

epi_DataChannel::epi_DataChannel() : ringSizeE( 0 ), writePosE( 0 ), readPosE( 0 ), suppressCopyE( false )
{
}

epi_DataChannel::epi_DataChannel( const epi_DataChannel& channelA ) : ert_RefCounter(), epi_Module(), ringSizeE( 0 ), writePosE( 0 ), readPosE( 0 ), suppressCopyE( false )
{
	operator=( channelA );
}

const ebs_ClassId& epi_DataChannel::classId() const { return epi_classIdArrG[ epi_DataChannel_ID & 0xFFF ]; }

// The ring size is added before the modulo because the write position may have wrapped below the
// read position: with 4 nodes, write 1 and read 3, ( 1 - 3 + 4 ) % 4 = 2 carriers.
int32 epi_DataChannel::bufferSize() const
{
	if( ringSizeE == 0 ) return 0;
	return ( writePosE - readPosE + ringSizeE ) % ringSizeE;
}

void epi_DataChannel::maxBufferSize( int32 sizeA )
{
	if( sizeA < 0 ) throw ert_Error( "void epi_DataChannel::maxBufferSize( int32 sizeA ): sizeA = %i < 0", sizeA );
	// maxBufferSize() is 0 both for no ring and for a ring of one node, hence the extra test on
	// ringSizeE.
	if( sizeA == maxBufferSize() && ringSizeE > 0 ) return;
	if( sizeA == 0 && ringSizeE == 0 ) return;
	nodesE.clear();
	ringSizeE = sizeA + 1;
	writePosE = readPosE = 0;
}

void epi_DataChannel::clear()
{
	nodesE.clear();
	ringSizeE = 0;
	writePosE = readPosE = 0;
	suppressCopyE = false;
}

epi_CommonDCR epi_DataChannel::operator[]( int32 indexA ) const
{
	int32 sizeL = bufferSize();
	if( indexA < 0 || indexA >= sizeL )
		throw ert_RangeError( "epi_CommonDCR epi_DataChannel::operator[]( int32 indexA ) const: indexA = '%i' is out of range [0,%i]", indexA, sizeL - 1 );
	return nodesE[ size_t( ( readPosE + indexA ) % ringSizeE ) ];
}

epi_CommonDCR& epi_DataChannel::writeNode() const
{
	// the write position steps through the ring from its first node, so it is at most one
	// past the nodes made so far; the buffered carriers lie behind it
	if( size_t( writePosE ) == nodesE.size() ) nodesE.emplace_back();
	return nodesE[ size_t( writePosE ) ];
}

// A carrier that arrives while the buffer is full is dropped without an error; those already
// buffered stay.
void epi_DataChannel::inProcess() const
{
	if( isFull() ) return;
	epi_CommonDCR& nodeL = writeNode();
	if( suppressCopyE )
	{
		// The node takes over the input's items without a deep copy; clearing the input then
		// leaves the node as their holder on this side.
		nodeL = commonDCRE;
		commonDCRE.clear();
	}
	else
	{
		nodeL.copy( commonDCRE );
	}
	writePosE = next( writePosE );
}

void epi_DataChannel::outProcess() const
{
	// Approval is withdrawn first, so that a call on an empty buffer leaves an output marked as
	// not approved instead of repeating the last one.
	outputE.approved( false );
	if( isEmpty() ) return;
	epi_CommonDCR& nodeL = nodesE[ size_t( readPosE ) ];
	outputE = nodeL;
	outputE.approved( true );
	// The node stays in the ring for reuse, so it is emptied here to drop its hold on the items
	// just handed out.
	nodeL.clear();
	readPosE = next( readPosE );
}

ebs_Object& epi_DataChannel::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( epi_classIdArrG[ epi_DataChannel_ID & 0xFFF ] ) )
		ebs_throwCannotConvert( "ebs_Object& epi_DataChannel::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const epi_DataChannel& srcL = static_cast< const epi_DataChannel& >( objectA );
	if( &srcL == this ) return *this;
	clear();
	maxBufferSize( srcL.maxBufferSize() );
	for( int32 iL = 0; iL < srcL.bufferSize(); iL++ ) in( srcL[ iL ] );
	epi_Module::copy( srcL );
	return *this;
}

esm_OutStream& epi_DataChannel::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	if( outA.isText() ) outA.write( "max buffer size = " );
	outA.write( maxBufferSize() );
	if( outA.isText() ) outA.write( "\nbuffer size =     " );
	outA.write( bufferSize() );
	if( outA.isText() ) outA.write( "\nsuppress copy =   " );
	outA.write( suppressCopyE );
	if( outA.isText() ) outA.write( "\n" );
	for( int32 iL = 0; iL < bufferSize(); iL++ ) operator[]( iL ).write( outA );
	return outA;
}

esm_InStream& epi_DataChannel::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& epi_DataChannel::read( esm_InStream& inA )";
	epi_Module::read( inA );
	int32 maxL = 0;
	if( inA.isText() ) inA.expect( "max buffer size =" );
	inA.read( maxL );
	// The limit is checked before the ring is set up, so a damaged stream cannot ask for an
	// arbitrary size.
	if( maxL < 0 || maxL > MAX_STREAMED_BUFFER_SIZE )
		inA.error( "%s: max buffer size %i is outside [ 0, %i ]", sigL, maxL, MAX_STREAMED_BUFFER_SIZE );
	if( inA.isText() ) inA.expect( "buffer size =" );
	// a carrier takes at least its class id and status word
	int32 sizeL = ebs_readCount( inA, 10, sigL );
	if( sizeL > maxL ) inA.error( "%s: buffer size %i exceeds the max buffer size %i", sigL, sizeL, maxL );
	if( inA.isText() ) inA.expect( "suppress copy =" );
	inA.read( suppressCopyE );
	maxBufferSize( maxL );
	// maxBufferSize( maxL ) returns early when the size is unchanged and would leave the old
	// carriers in place, so they are dropped here.
	clearBuffer();
	for( int32 iL = 0; iL < sizeL; iL++ )
	{
		epi_CommonDCR carrierL;
		carrierL.read( inA );
		in( carrierL );
	}
	return inA;
}
