#ifndef ESM_MEMSTREAM_H
#define ESM_MEMSTREAM_H

#include "ert_TmplArr.h"
#include "ert_TmplList.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

/** Input over a caller's memory block (neither copied nor freed). */
class esm_InMemStream : public esm_InStream
{
public:
	esm_InMemStream();
	esm_InMemStream( const void* blockA, int64 sizeA, esm_IOType ioTypeA );
	virtual ~esm_InMemStream();

	bool eof() const override { return indexE >= sizeE; }
	uint8 _get() override;
	uint8 _peek() override;
	void _putBack( uint8 byteA ) override;
	int64 _read( void* bufA, int64 sizeA ) override;
	int64 _peek( void* bufA, int64 sizeA ) override;
	bool isOpen() const override { return blockE != nullptr; }
	int64 seekg( int64 indexA, int32 seekTypeA ) override;
	int64 tellg() const override { return indexE; }
	int64 remaining() const override { return indexE < sizeE ? sizeE - indexE : 0; }
	using esm_InStream::_read;
	using esm_InStream::_peek;
	using esm_InStream::operator=;

	bool open( const void* blockA, int64 sizeA, esm_IOType ioTypeA );
	void close();

private:
	esm_InMemStream( const esm_InMemStream& ) = delete;

	const uint8* blockE;
	int64 sizeE;
	int64 indexE;
};

/** Output into a chain of 4096-byte blocks, joined once by data(). */
class esm_OutMemStream : public esm_OutStream
{
public:
	static const int32 BLOCK_SIZE = 4096;

	esm_OutMemStream();
	explicit esm_OutMemStream( esm_IOType ioTypeA );
	virtual ~esm_OutMemStream();

	bool _put( uint8 byteA ) override;
	int64 _write( const void* bufA, int64 sizeA ) override;
	bool isOpen() const override { return dataE != nullptr; }
	int64 seekp( int64 indexA, int32 seekTypeA ) override;
	int64 tellp() const override;
	using esm_OutStream::_write;
	using esm_OutStream::operator=;

	bool open( esm_IOType ioTypeA );
	void close();
	/** the bytes written, contiguous */
	const uint8* data();
	int32 blocks() const { return blocksE.size(); }

private:
	esm_OutMemStream( const esm_OutMemStream& ) = delete;
	void appendBlock( int64 capacityA );

	uint8* dataE;
	int64 blockSizeE;
	int64 indexE;
	int64 fullBlocksE; // capacity of all blocks but the last
	ert_TmplList< ert_TmplArr< uint8 > > blocksE;
};

#endif
