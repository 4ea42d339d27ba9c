/*
 * Implements the two stream handles that pass reads, writes and seeks on to a counted target
 * stream, and sets up the standard channels. Data calls go through attached(), which returns the
 * target, opens a file stream on the stored descriptor if there is no target yet, or throws if
 * there is neither. State queries such as eof(), isOpen() and fileName() open nothing. esm_init()
 * hands out the descriptors, so it has to run before the standard channels carry data.
 */
#include "esm_StreamRef.h"

#include "esm_Error.h"
#include "esm_FStream.h"
#include "ert_Functions.h"

esm_OutStreamRef esm_stdOut;
esm_OutStreamRef esm_stdErr;
esm_OutStreamRef esm_stdLog;
esm_InStreamRef esm_stdIn;

namespace
{
	// Set by the first esm_init() call and not reset in this file, so later calls do nothing.
	bool esmInitG = false;
}

void esm_init()
{
	if( esmInitG ) return;
	// Set before the work starts, so a call that comes back here from ert_init() returns at once.
	esmInitG = true;
	ert_init();
	esm_stdOut.setFd( 1 );
	esm_stdErr.setFd( 2 );
	esm_stdIn.setFd( 0 );
	// Has to follow setFd( 1 ), as the descriptor is copied here. If esm_stdOut has no target yet,
	// the two handles share no stream object: each opens its own on descriptor 1 at first use.
	esm_stdLog = esm_stdOut;
}

// streams opened by name through counted pointers

template<> ert_TmplPtr< esm_InStream >::ert_TmplPtr( const ert_String& fileA, esm_IOType ioTypeA ) : ptrE( nullptr )
{
	// Opened before it is handed over: a failing open throws out of this
	// constructor, whose destructor then never runs.
	esm_InFStream* streamL = new esm_InFStream();
	try
	{
		streamL->open( fileA, ioTypeA );
	}
	catch( ... )
	{
		// Nothing else owns the stream at this point, so it is freed here before the error goes on
		// to the caller.
		delete streamL;
		throw;
	}
	assign( ert_handOver( streamL ) );
}

template<> ert_TmplPtr< esm_OutStream >::ert_TmplPtr( const ert_String& fileA, esm_IOType ioTypeA, bool truncateA ) : ptrE( nullptr )
{
	esm_OutFStream* streamL = new esm_OutFStream();
	try
	{
		// truncateA goes to open() unchanged; this constructor adds no rule of its own for an
		// existing file.
		streamL->open( fileA, ioTypeA, truncateA );
	}
	catch( ... )
	{
		delete streamL;
		throw;
	}
	assign( ert_handOver( streamL ) );
}

// ---------------------------------------------------------------- input reference

esm_InStreamRef::esm_InStreamRef() : fdE( NO_FD )
{
}

// Shares the target instead of opening a second one. A source that has only a descriptor passes on
// the number, and each handle then opens its own stream. The base is default-constructed, so
// ioTypeE is copied by hand.
esm_InStreamRef::esm_InStreamRef( const esm_InStreamRef& refA ) : esm_InStream(), targetE( refA.targetE ), fdE( refA.fdE )
{
	ioTypeE = refA.ioTypeE;
}

esm_InStreamRef::esm_InStreamRef( const ert_TmplPtr< esm_InStream >& targetA ) : targetE( targetA ), fdE( NO_FD )
{
	// With a null target ioTypeE keeps the value the base class gave it.
	if( targetE ) ioTypeE = targetE->ioType();
}

esm_InStreamRef::~esm_InStreamRef()
{
}

// Gives the stream behind the handle. An existing target wins over the descriptor; signatureA only
// serves the error text, so that the message names the method that was called.
esm_InStream& esm_InStreamRef::attached( const char* signatureA ) const
{
	if( targetE.isNull() )
	{
		if( fdE == NO_FD ) throw esm_Error( "%s: no output stream attached (forgot to initialize library ?)", signatureA );
		targetE = ert_handOver( new esm_InFStream( fdE, esm_IO_ASCII ) );
		// The method is const and ioTypeE, unlike targetE, is an inherited member that is not
		// mutable here, hence the cast. From now on the handle reports the type of the stream it
		// opened.
		const_cast< esm_InStreamRef* >( this )->ioTypeE = targetE->ioType();
	}
	return *targetE;
}

// Before the first read from a descriptor there is no target, and the answer is false without
// trying the descriptor.
bool esm_InStreamRef::eof() const
{
	return targetE.isNull() ? false : targetE->eof();
}

uint8 esm_InStreamRef::_get() { return attached( "uint8 esm_InStreamRef::_get()" ).get(); }
uint8 esm_InStreamRef::_peek() { return attached( "uint8 esm_InStreamRef::_peek()" )._peek(); }
void esm_InStreamRef::_putBack( uint8 byteA ) { attached( "void esm_InStreamRef::_putBack( uint8 byteA )" ).putBack( byteA ); }

int64 esm_InStreamRef::_read( void* bufA, int64 sizeA )
{
	return attached( "int64 esm_InStreamRef::_read( void* bufA, int64 sizeA )" )._read( bufA, sizeA );
}

int64 esm_InStreamRef::_peek( void* bufA, int64 sizeA )
{
	return attached( "int64 esm_InStreamRef::_peek( void* bufA, int64 sizeA )" )._peek( bufA, sizeA );
}

bool esm_InStreamRef::isOpen() const
{
	// A stored descriptor counts as open even before the first use, and also when a target is
	// attached; the target is asked only if there is no descriptor.
	if( fdE != NO_FD ) return true;
	return targetE.isNull() ? false : targetE->isOpen();
}

// Takes over the state of another handle. Any other kind of stream cannot be shared by reference,
// so the handle then stays as it is.
esm_InStream& esm_InStreamRef::operator=( const esm_InStream& inA )
{
	const esm_InStreamRef* refL = dynamic_cast< const esm_InStreamRef* >( &inA );
	if( refL != nullptr ) operator=( *refL );
	return *this;
}

esm_InStreamRef& esm_InStreamRef::operator=( const esm_InStreamRef& refA )
{
	targetE = refA.targetE;
	fdE = refA.fdE;
	ioTypeE = refA.ioTypeE;
	return *this;
}

int64 esm_InStreamRef::seekg( int64 indexA, int32 seekTypeA )
{
	return attached( "int64 esm_InStreamRef::seekg( int64 indexA, int32 seekTypeA )" ).seekg( indexA, seekTypeA );
}

int64 esm_InStreamRef::tellg() const
{
	return attached( "int64 esm_InStreamRef::tellg()" ).tellg();
}

// ---------------------------------------------------------------- output reference

esm_OutStreamRef::esm_OutStreamRef() : fdE( NO_FD )
{
}

esm_OutStreamRef::esm_OutStreamRef( const esm_OutStreamRef& refA ) : esm_OutStream(), targetE( refA.targetE ), fdE( refA.fdE )
{
	ioTypeE = refA.ioTypeE;
}

esm_OutStreamRef::esm_OutStreamRef( const ert_TmplPtr< esm_OutStream >& targetA ) : targetE( targetA ), fdE( NO_FD )
{
	if( targetE ) ioTypeE = targetE->ioType();
}

esm_OutStreamRef::~esm_OutStreamRef()
{
}

// Output counterpart of the input version: the stream is made on the first data call and kept for
// the following ones.
esm_OutStream& esm_OutStreamRef::attached( const char* signatureA ) const
{
	if( targetE.isNull() )
	{
		if( fdE == NO_FD ) throw esm_Error( "%s: no output stream attached (forgot to initialize library ?)", signatureA );
		targetE = ert_handOver( new esm_OutFStream( fdE, esm_IO_ASCII ) );
	}
	return *targetE;
}

// Goes through attached() too, so a sync on a handle with neither target nor descriptor throws,
// and one on an unused descriptor opens its stream first.
int64 esm_OutStreamRef::sync() { return attached( "void esm_OutStreamRef::sync()" ).sync(); }
bool esm_OutStreamRef::_put( uint8 byteA ) { return attached( "bool esm_OutStreamRef::_put( uint8 byteA )" ).put( char( byteA ) ); }

int64 esm_OutStreamRef::_write( const void* bufA, int64 sizeA )
{
	return attached( "int64 esm_OutStreamRef::_write( const void* bufA, int64 sizeA )" )._write( bufA, sizeA );
}

int64 esm_OutStreamRef::_write( const void* bufA, int64 typeSizeA, int64 sizeA )
{
	return attached( "int64 esm_OutStreamRef::_write( const void* bufA, int64 typeSizeA, int64 sizeA )" )._write( bufA, typeSizeA, sizeA );
}

bool esm_OutStreamRef::isOpen() const
{
	if( fdE != NO_FD ) return true;
	return targetE.isNull() ? false : targetE->isOpen();
}

esm_OutStream& esm_OutStreamRef::operator=( const esm_OutStream& outA )
{
	const esm_OutStreamRef* refL = dynamic_cast< const esm_OutStreamRef* >( &outA );
	// The dereferenced pointer has the handle type, which selects the overload for handles below
	// and not this method again.
	if( refL != nullptr ) operator=( *refL );
	return *this;
}

esm_OutStreamRef& esm_OutStreamRef::operator=( const esm_OutStreamRef& refA )
{
	targetE = refA.targetE;
	fdE = refA.fdE;
	ioTypeE = refA.ioTypeE;
	return *this;
}

// Null means that no target is attached, which is also the case for a descriptor not used yet;
// callers have to test for it.
const char* esm_OutStreamRef::fileName() const { return targetE.isNull() ? nullptr : targetE->fileName(); }
const char* esm_OutStreamRef::dirName() const { return targetE.isNull() ? nullptr : targetE->dirName(); }

int64 esm_OutStreamRef::seekp( int64 indexA, int32 seekTypeA )
{
	return attached( "int64 esm_OutStreamRef::seekp( int64 indexA, int32 seekTypeA )" ).seekp( indexA, seekTypeA );
}

int64 esm_OutStreamRef::tellp() const
{
	return attached( "int64 esm_OutStreamRef::tellp()" ).tellp();
}
