#ifndef ESM_FSTREAM_H
#define ESM_FSTREAM_H

#include "ert_TmplString.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

/** Buffered input file: reads through one window of up to 16384 bytes. */
class esm_InFStream : public esm_InStream
{
public:
	static const int32 BUFFER_SIZE = 16384;

	esm_InFStream();
	esm_InFStream( int32 fdA, esm_IOType ioTypeA );
	esm_InFStream( const ert_String& fileA, esm_IOType ioTypeA );
	virtual ~esm_InFStream();

	bool eof() const override;
	uint8 _get() override;
	uint8 _peek() override;
	void _putBack( uint8 byteA ) override;
	int64 _read( void* bufA, int64 sizeA ) override;
	int64 _peek( void* bufA, int64 sizeA ) override;
	bool isOpen() const override { return fdE != -1; }
	const char* fileName() const override;
	const char* dirName() const override;
	int32 handle() const override { return fdE; }
	int64 seekg( int64 indexA, int32 seekTypeA ) override;
	int64 tellg() const override { return bufOffsetE + bufIndexE; }
	int64 remaining() const override;
	using esm_InStream::_read;
	using esm_InStream::_peek;
	using esm_InStream::operator=;

	void open( const ert_String& fileA, esm_IOType ioTypeA );
	void open( int32 fdA, esm_IOType ioTypeA );
	void close();
	int64 length() const;
	bool setBuffer( int64 bufOffsetA, int64 bufIndexA, int64 bufSizeA );

private:
	esm_InFStream( const esm_InFStream& ) = delete;

	ert_String fileNameE;
	ert_String dirNameE;
	ert_TmplArr< uint8 > bufferE;
	int64 bufOffsetE;
	int64 bufIndexE;
	int64 lengthE;
	int32 fdE;
	bool ownsFdE;
};

/** Buffered output file: writes through a 16384-byte buffer. */
class esm_OutFStream : public esm_OutStream
{
public:
	static const int32 BUFFER_SIZE = 16384;

	esm_OutFStream();
	esm_OutFStream( int32 fdA, esm_IOType ioTypeA );
	esm_OutFStream( const ert_String& fileA, esm_IOType ioTypeA, bool truncateA );
	virtual ~esm_OutFStream();

	int64 sync() override;
	bool _put( uint8 byteA ) override;
	int64 _write( const void* bufA, int64 sizeA ) override;
	bool isOpen() const override { return fdE != -1; }
	const char* fileName() const override;
	const char* dirName() const override;
	int32 handle() const override { return fdE; }
	int64 seekp( int64 indexA, int32 seekTypeA ) override { return seek( indexA, seekTypeA ); }
	int64 tellp() const override { return tell(); }
	using esm_OutStream::_write;
	using esm_OutStream::operator=;

	void open( const ert_String& fileA, esm_IOType ioTypeA, bool truncateA );
	void open( int32 fdA, esm_IOType ioTypeA );
	void close();
	void setBuffer( int64 indexA );
	int64 tell() const;
	int64 length() const;
	int64 seek( int64 indexA, int32 seekTypeA );

private:
	esm_OutFStream( const esm_OutFStream& ) = delete;

	ert_String fileNameE;
	ert_String dirNameE;
	ert_TmplArr< uint8 > bufferE;
	int64 lengthE;
	int64 bufStartE;
	int64 bufIndexE;
	int32 fdE;
	bool ownsFdE;
};

/** the directory part of a file name ("dir/sub/m.txt" -> "dir/sub", "C:/m.txt" -> "C:/") */
ert_String esm_dirPart( const ert_String& fileA );

#endif
