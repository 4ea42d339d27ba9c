#ifndef ESM_INSTREAM_H
#define ESM_INSTREAM_H

#include "ert_RefCounter.h"
#include "esm_IOType.h"

/** Abstract input object stream, text or binary. */
class esm_InStream : public ert_RefCounter
{
public:
	esm_InStream();
	virtual ~esm_InStream();

	virtual bool eof() const = 0;
	virtual uint8 _get() = 0;
	virtual uint8 _peek() = 0;
	virtual void _putBack( uint8 byteA ) = 0;
	virtual int64 _read( void* bufA, int64 sizeA );
	virtual int64 _peek( void* bufA, int64 sizeA );
	virtual bool isOpen() const = 0;
	virtual esm_InStream& operator=( const esm_InStream& inA );
	virtual const char* fileName() const;
	virtual const char* dirName() const;
	virtual int32 handle() const;
	virtual int64 seekg( int64 indexA, int32 seekTypeA ) = 0;
	virtual int64 tellg() const = 0;
	/** bytes left to read, -1 when the stream cannot tell */
	virtual int64 remaining() const { return -1; }

	/** next byte; counts line feeds */
	uint8 get();
	void putBack( uint8 byteA );
	uint8 peek() { return _peek(); }
	esm_InStream& get( uint8& byteA ) { byteA = get(); return *this; }
	int64 _read( void* bufA, int64 typeSizeA, int64 sizeA ) { return _read( bufA, typeSizeA * sizeA ); }
	int64 _peek( void* bufA, int64 typeSizeA, int64 sizeA ) { return _peek( bufA, typeSizeA * sizeA ); }

	/** esm_IO_DETECT decides the type from the data; resets the line count */
	void setIOType( esm_IOType ioTypeA );
	esm_IOType ioType() const { return ioTypeE; }
	bool isText() const { return ioTypeE == esm_IO_ASCII; }
	bool oldBinary() const { return oldBinaryE; }
	int32 line() const { return lineE; }

	// text lexical operations
	void skip( const char* whiteA, const char* commentA );
	void skipWhite();
	void skipBlanks();
	void skipWhiteAndComments();
	void skipTo( uint8 byteA );
	int32 readToken( char* bufA, int32 sizeA, const char* stopA );
	int32 peekToken( char* bufA, int32 sizeA, const char* stopA );
	bool tryRead( const char* textA );
	bool isNext( const char* textA );
	void expect( const char* textA );
	void readBoolAscii( bool& boolA );

	// primitive values in the stream's form
	esm_InStream& read( bool& boolA );
	esm_InStream& read( uint8& uint8A );
	esm_InStream& read( int8& int8A );
	esm_InStream& read( uint16& uint16A );
	esm_InStream& read( int16& int16A );
	esm_InStream& read( uint32& uint32A );
	esm_InStream& read( int32& int32A );
	esm_InStream& read( int64& int64A );
	esm_InStream& read( float& floatA );
	esm_InStream& read( double& doubleA );
	esm_InStream& operator>>( bool& boolA ) { return read( boolA ); }

	/** throws the parse error with the stream's file name and line */
	[[noreturn, gnu::format( printf, 2, 3 )]] void error( const char* formatA, ... );

protected:
	esm_IOType ioTypeE;
	bool oldBinaryE;
	int32 lineE;

private:
	esm_IOType detectIOType();
	bool getIfAny( uint8& byteA );
	uint64 readDigits( bool allowHexA, bool* hexA, int32* countA );
	int32 readSign();
	uint64 readUnsignedText();
	int64 readSignedText();
	double readRealText();
	void readBinary( void* bufA, int32 sizeA, const char* errorA );
};

#endif
