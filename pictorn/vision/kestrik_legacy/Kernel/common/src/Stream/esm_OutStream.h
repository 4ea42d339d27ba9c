#ifndef ESM_OUTSTREAM_H
#define ESM_OUTSTREAM_H

#include "ert_RefCounter.h"
#include "esm_IOType.h"

/** Abstract output object stream, text (indented with tabs) or binary. */
class esm_OutStream : public ert_RefCounter
{
public:
	esm_OutStream();
	virtual ~esm_OutStream();

	virtual int64 sync();
	virtual bool _put( uint8 byteA ) = 0;
	virtual int64 _write( const void* bufA, int64 sizeA );
	virtual int64 _write( const void* bufA, int64 typeSizeA, int64 sizeA );
	virtual bool isOpen() const = 0;
	virtual esm_OutStream& operator=( const esm_OutStream& outA );
	virtual const char* fileName() const;
	virtual const char* dirName() const;
	virtual int32 handle() const;
	virtual int64 seekp( int64 indexA, int32 seekTypeA ) = 0;
	virtual int64 tellp() const = 0;

	void setIOType( esm_IOType ioTypeA );
	esm_IOType ioType() const { return ioTypeE; }
	bool isText() const { return ioTypeE == esm_IO_ASCII; }
	void incIndent() { indentE++; }
	void decIndent() { indentE--; }
	int32 indent() const { return indentE; }

	bool put( char charA );
	esm_OutStream& endl();
	esm_OutStream& flush();

	esm_OutStream& write( const char* stringA );
	esm_OutStream& write( bool boolA );
	esm_OutStream& write( uint8 uint8A );
	esm_OutStream& write( int8 int8A );
	esm_OutStream& write( uint16 uint16A );
	esm_OutStream& write( int16 int16A );
	esm_OutStream& write( uint32 uint32A );
	esm_OutStream& write( int32 int32A );
	esm_OutStream& write( int64 int64A );
	esm_OutStream& writeHex( uint32 uint32A );
	esm_OutStream& write( float floatA );
	esm_OutStream& write( double doubleA );

protected:
	esm_IOType ioTypeE;
	int32 indentE;
	bool lineStartE;

private:
	void writeBinary( const void* bufA, int32 sizeA, const char* errorA );
};

#endif
