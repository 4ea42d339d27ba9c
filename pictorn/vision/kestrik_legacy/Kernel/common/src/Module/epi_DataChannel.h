#ifndef EPI_DATACHANNEL_H
#define EPI_DATACHANNEL_H

#include <cstddef>
#include <deque>

#include "epi_Module.h"

/** A module that buffers carriers first in, first out. One node of the ring always stays
 *  free, so a full buffer holds exactly the maximum buffer size. The ring's nodes are made
 *  when the write position first reaches them: a buffer that a stream sizes at its largest
 *  costs nothing until carriers come in. */
class epi_DataChannel : public epi_Module
{
public:
	/** the largest buffer a stream may ask for */
	static const int32 MAX_STREAMED_BUFFER_SIZE = 65536;

	epi_DataChannel();
	epi_DataChannel( const epi_DataChannel& channelA );
	using epi_Module::copy;
	epi_DataChannel& operator=( const epi_DataChannel& channelA ) { operator=( static_cast< const ebs_Object& >( channelA ) ); return *this; }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	epi_CommonDCR& commonDCR() const override { return outputE; }
	void inProcess() const override;
	void outProcess() const override;
	bool approved() const override { return !isEmpty(); }
	epi_DataFlowType dataFlowType() const override { return epi_DATA_CONTAINER; }

	virtual int32 maxBufferSize() const { return ringSizeE == 0 ? 0 : ringSizeE - 1; }
	virtual int32 bufferSize() const;
	virtual bool isFull() const { return bufferSize() == maxBufferSize(); }
	virtual bool isEmpty() const { return bufferSize() == 0; }
	/** a new empty ring of sizeA + 1 nodes (nothing changes for the same size) */
	virtual void maxBufferSize( int32 sizeA );
	/** drops the buffered carriers */
	virtual void clearBuffer() const { readPosE = writePosE; }

	/** the buffered carrier indexA steps after the oldest one (shallow) */
	epi_CommonDCR operator[]( int32 indexA ) const;
	bool suppressCopy() const { return suppressCopyE; }
	void suppressCopy( bool flagA ) { suppressCopyE = flagA; }

private:
	int32 next( int32 posA ) const { return posA + 1 == ringSizeE ? 0 : posA + 1; }
	/** the node at the write position, made when the ring first reaches it */
	epi_CommonDCR& writeNode() const;

	/** the nodes made so far, from the first; a deque, so that adding one moves none */
	mutable std::deque< epi_CommonDCR > nodesE;
	/** nodes in the ring: the maximum buffer size + 1, 0 with no ring */
	int32 ringSizeE;
	mutable int32 writePosE;
	mutable int32 readPosE;
	mutable epi_CommonDCR outputE;
	bool suppressCopyE;
};

#endif
