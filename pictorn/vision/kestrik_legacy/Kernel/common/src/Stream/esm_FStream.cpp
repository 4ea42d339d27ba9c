#include "esm_FStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "esm_Error.h"

namespace
{
	int64 esm_min( int64 aA, int64 bA ) { return aA < bA ? aA : bA; }
	int64 esm_max( int64 aA, int64 bA ) { return aA > bA ? aA : bA; }

	ert_String esm_slashed( const ert_String& fileA )
	{
		ert_String nameL( fileA );
		nameL.normalizeSlashes();
		return nameL;
	}

	/** the error for a failed open(): accessA is "Read" or "Write", missingA "File" or "Path" */
	[[noreturn]] void esm_throwOpenError( int errA, const char* sigA, const ert_String& fileA, const char* accessA, const char* missingA )
	{
		switch( errA )
		{
			case EACCES:
			case EISDIR:
				throw esm_AccessError( "%s: (File '%s') %s permission denied or given path is directory", sigA, fileA.cStr(), accessA );
			case EMFILE:
				throw esm_HandleError( "%s: (File '%s') No more file handles available (too many open files)", sigA, fileA.cStr() );
			case ENOENT:
				throw esm_NotFoundError( "%s: (File '%s') %s not found", sigA, fileA.cStr(), missingA );
			default:
				throw esm_Error( "%s: could not open file '%s'", sigA, fileA.cStr() );
		}
	}
}

ert_String esm_dirPart( const ert_String& fileA )
{
	const char* nameL = fileA.cStr();
	for( int32 pL = fileA.length() - 1; pL >= 0; pL-- )
	{
		if( nameL[ pL ] == '/' )
		{
			int32 nL = ( pL >= 2 && nameL[ pL - 1 ] == ':' ) ? pL + 1 : pL;
			return fileA.substring( 0, nL );
		}
		if( nameL[ pL ] == ':' ) return fileA.substring( 0, pL + 1 );
	}
	return ert_String();
}

// ---------------------------------------------------------------- input file

esm_InFStream::esm_InFStream()
	: bufOffsetE( 0 ), bufIndexE( 0 ), lengthE( 0 ), fdE( -1 ), ownsFdE( false )
{
}

esm_InFStream::esm_InFStream( int32 fdA, esm_IOType ioTypeA ) : esm_InFStream()
{
	open( fdA, ioTypeA );
}

esm_InFStream::esm_InFStream( const ert_String& fileA, esm_IOType ioTypeA ) : esm_InFStream()
{
	open( fileA, ioTypeA );
}

esm_InFStream::~esm_InFStream()
{
	close();
}

const char* esm_InFStream::fileName() const { return fileNameE.length() > 0 ? fileNameE.cStr() : nullptr; }
const char* esm_InFStream::dirName() const { return dirNameE.length() > 0 ? dirNameE.cStr() : nullptr; }

void esm_InFStream::open( const ert_String& fileA, esm_IOType ioTypeA )
{
	close();
	ownsFdE = true;
	fileNameE = esm_slashed( fileA );
	dirNameE = esm_dirPart( fileNameE );
	const char* sigL = "void esm_InFStream::open( const ert_String& fileA, esm_IOType ioTypeA )";
	int fdL = ::open( fileNameE.cStr(), O_RDONLY );
	int errL = errno;
	if( fdL >= 0 )
	{
		struct stat stL;
		if( fstat( fdL, &stL ) == 0 && S_ISDIR( stL.st_mode ) )
		{
			::close( fdL );
			fdL = -1;
			errL = EACCES;
		}
	}
	if( fdL < 0 )
	{
		fileNameE.clear();
		dirNameE.clear();
		esm_throwOpenError( errL, sigL, fileA, "Read", "File" );
	}
	fdE = fdL;
	bufferE.size( 0 );
	bufOffsetE = 0;
	bufIndexE = 0;
	lengthE = lseek( fdE, 0, SEEK_END );
	if( lengthE < 0 ) lengthE = 0;
	lseek( fdE, 0, SEEK_SET );
	setIOType( ioTypeA );
}

void esm_InFStream::open( int32 fdA, esm_IOType ioTypeA )
{
	close();
	ownsFdE = false;
	fdE = fdA;
	bufferE.size( 0 );
	fileNameE.clear();
	dirNameE.clear();
	bufOffsetE = 0;
	bufIndexE = 0;
	lengthE = -1;
	if( fdE != -1 ) setIOType( ioTypeA );
}

void esm_InFStream::close()
{
	if( fdE != -1 && ownsFdE ) ::close( fdE );
	fdE = -1;
	bufferE.clear();
	fileNameE.clear();
	dirNameE.clear();
	bufOffsetE = 0;
	bufIndexE = 0;
	lengthE = 0;
}

int64 esm_InFStream::length() const
{
	if( lengthE >= 0 ) return lengthE;
	if( fdE == -1 ) return 0;
	off_t curL = lseek( fdE, 0, SEEK_CUR );
	off_t endL = lseek( fdE, 0, SEEK_END );
	if( curL >= 0 ) lseek( fdE, curL, SEEK_SET );
	return endL < 0 ? 0 : int64( endL );
}

int64 esm_InFStream::remaining() const
{
	if( fdE == -1 ) return 0;
	int64 leftL = length() - tellg();
	return leftL < 0 ? 0 : leftL;
}

bool esm_InFStream::eof() const
{
	return tellg() >= length();
}

bool esm_InFStream::setBuffer( int64 bufOffsetA, int64 bufIndexA, int64 bufSizeA )
{
	int64 lenL = length();
	int64 sizeL = esm_max( 0, esm_min( bufSizeA, lenL ) );
	int64 offsetL = esm_max( 0, esm_min( bufOffsetA, lenL - sizeL ) );
	int64 indexL = bufOffsetA + bufIndexA - offsetL;
	if( offsetL != bufOffsetE || indexL != bufIndexE || sizeL != bufferE.size() )
	{
		bufferE.size( int32( sizeL ) );
		int64 gotL = 0;
		if( lseek( fdE, offsetL, SEEK_SET ) == offsetL )
		{
			while( gotL < sizeL )
			{
				ssize_t nL = ::read( fdE, bufferE.data() + gotL, size_t( sizeL - gotL ) );
				if( nL <= 0 ) break;
				gotL += nL;
			}
		}
		if( gotL < sizeL )
			throw ert_Error( "bool esm_InFStream::setBuffer( int64 bufOffsetA, int64 bufIndexA, int64 bufSizeA ): file is inconsistent" );
		bufOffsetE = offsetL;
		bufIndexE = indexL;
	}
	return offsetL == bufOffsetA && indexL == bufIndexA && sizeL == bufSizeA;
}

uint8 esm_InFStream::_get()
{
	for( int32 tryL = 0; tryL < 2; tryL++ )
	{
		if( bufIndexE >= 0 && bufIndexE < bufferE.size() ) return bufferE[ int32( bufIndexE++ ) ];
		if( eof() ) return 0;
		setBuffer( tellg(), 0, BUFFER_SIZE );
	}
	return 0;
}

uint8 esm_InFStream::_peek()
{
	for( int32 tryL = 0; tryL < 2; tryL++ )
	{
		if( bufIndexE >= 0 && bufIndexE < bufferE.size() ) return bufferE[ int32( bufIndexE ) ];
		if( eof() ) return 0;
		setBuffer( tellg(), 0, BUFFER_SIZE );
	}
	return 0;
}

void esm_InFStream::_putBack( uint8 )
{
	if( tellg() <= 0 )
	{
		if( fdE == -1 ) throw ert_Error( "void esm_InFStream::_putBack( uint8 /*byteA*/ ): file is closed" );
		if( length() == 0 ) throw ert_Error( "void esm_InFStream::_putBack( uint8 /*byteA*/ ): file length is zero" );
		return;
	}
	seekg( -1, 1 );
}

int64 esm_InFStream::_read( void* bufA, int64 sizeA )
{
	uint8* bufL = static_cast< uint8* >( bufA );
	if( sizeA <= 0 ) return 0;
	if( bufIndexE < 0 && !setBuffer( tellg(), 0, BUFFER_SIZE ) )
		throw ert_Error( "int64 esm_InFStream::_read( void* bufA, int64 sizeA ): could not reload buffer" );
	if( bufIndexE >= 0 && sizeA <= bufferE.size() - bufIndexE )
	{
		memcpy( bufL, bufferE.data() + bufIndexE, size_t( sizeA ) );
		bufIndexE += sizeA;
		return sizeA;
	}
	int64 kL = esm_max( 0, esm_min( sizeA, length() - tellg() ) );
	int64 doneL = 0;
	while( doneL < kL )
	{
		int64 availL = bufIndexE >= 0 ? bufferE.size() - bufIndexE : 0;
		if( availL <= 0 )
		{
			setBuffer( tellg(), 0, BUFFER_SIZE );
			availL = bufIndexE >= 0 ? bufferE.size() - bufIndexE : 0;
			if( availL <= 0 ) break;
		}
		int64 nL = esm_min( availL, kL - doneL );
		memcpy( bufL + doneL, bufferE.data() + bufIndexE, size_t( nL ) );
		bufIndexE += nL;
		doneL += nL;
	}
	return doneL;
}

int64 esm_InFStream::_peek( void* bufA, int64 sizeA )
{
	if( sizeA > BUFFER_SIZE )
		throw ert_Error( "int64 esm_InFStream::_peek( void* bufA, int64 sizeA ): sizeA '%i' is larger than buffer size '%i'",
		                 int32( sizeA ), int32( BUFFER_SIZE ) );
	if( bufIndexE < 0 && !setBuffer( tellg(), 0, BUFFER_SIZE ) )
		throw ert_Error( "int64 esm_InFStream::_peek( void* bufA, int64 sizeA ): could not reload buffer" );
	int64 kL = esm_max( 0, esm_min( sizeA, length() - tellg() ) );
	if( bufIndexE < 0 || bufferE.size() - bufIndexE < kL ) setBuffer( tellg(), 0, BUFFER_SIZE );
	if( kL > 0 ) memcpy( bufA, bufferE.data() + bufIndexE, size_t( kL ) );
	return kL;
}

int64 esm_InFStream::seekg( int64 indexA, int32 seekTypeA )
{
	switch( seekTypeA )
	{
		case 0: bufIndexE = esm_max( indexA, 0 ) - bufOffsetE; break;
		case 1: return seekg( tellg() + indexA, 0 );
		case 2: return seekg( length() + indexA, 0 );
		default: break;
	}
	return tellg();
}

// ---------------------------------------------------------------- output file

esm_OutFStream::esm_OutFStream()
	: lengthE( 0 ), bufStartE( 0 ), bufIndexE( 0 ), fdE( -1 ), ownsFdE( false )
{
}

esm_OutFStream::esm_OutFStream( int32 fdA, esm_IOType ioTypeA ) : esm_OutFStream()
{
	open( fdA, ioTypeA );
}

esm_OutFStream::esm_OutFStream( const ert_String& fileA, esm_IOType ioTypeA, bool truncateA ) : esm_OutFStream()
{
	open( fileA, ioTypeA, truncateA );
}

esm_OutFStream::~esm_OutFStream()
{
	try
	{
		close();
	}
	catch( const ert_Error& )
	{
		// a failed final write was reported by sync(); destruction must not throw
	}
}

const char* esm_OutFStream::fileName() const { return fileNameE.length() > 0 ? fileNameE.cStr() : nullptr; }
const char* esm_OutFStream::dirName() const { return dirNameE.length() > 0 ? dirNameE.cStr() : nullptr; }

void esm_OutFStream::open( const ert_String& fileA, esm_IOType ioTypeA, bool truncateA )
{
	close();
	ownsFdE = true;
	fileNameE = esm_slashed( fileA );
	dirNameE = esm_dirPart( fileNameE );
	const char* sigL = "void esm_OutFStream::open( const char* fileA, esm_IOType ioTypeA )";
	int flagsL = O_WRONLY | O_CREAT | ( truncateA ? O_TRUNC : 0 );
	int fdL = ::open( fileNameE.cStr(), flagsL, 0600 );
	if( fdL < 0 )
	{
		int errL = errno;
		fileNameE.clear();
		dirNameE.clear();
		esm_throwOpenError( errL, sigL, fileA, "Write", "Path" );
	}
	fdE = fdL;
	setIOType( ioTypeA );
	bufferE.size( BUFFER_SIZE );
	lengthE = lseek( fdE, 0, SEEK_END );
	if( lengthE < 0 ) lengthE = 0;
	lseek( fdE, 0, SEEK_SET );
	bufStartE = 0;
	bufIndexE = 0;
}

void esm_OutFStream::open( int32 fdA, esm_IOType ioTypeA )
{
	close();
	ownsFdE = false;
	fdE = fdA;
	fileNameE.clear();
	dirNameE.clear();
	setIOType( ioTypeA );
	bufferE.size( BUFFER_SIZE );
	lengthE = 0;
	bufStartE = 0;
	bufIndexE = 0;
}

void esm_OutFStream::close()
{
	if( fdE == -1 ) return;
	struct Closer
	{
		esm_OutFStream& sE;
		~Closer()
		{
			if( sE.ownsFdE ) ::close( sE.fdE );
			sE.fdE = -1;
			sE.bufferE.clear();
			sE.lengthE = 0;
			sE.bufStartE = 0;
			sE.bufIndexE = 0;
		}
	} closerL{ *this };
	sync();
}

int64 esm_OutFStream::sync()
{
	if( bufIndexE < 1 || fdE == -1 ) return 0;
	int64 doneL = 0;
	while( doneL < bufIndexE )
	{
		ssize_t nL = ::write( fdE, bufferE.data() + doneL, size_t( bufIndexE - doneL ) );
		if( nL < 0 && errno == EINTR ) continue;
		if( nL <= 0 ) break;
		doneL += nL;
	}
	int64 wantedL = bufIndexE;
	int errL = errno;
	bufStartE += doneL;
	lengthE = esm_max( lengthE, bufStartE );
	bufIndexE = 0;
	if( doneL < wantedL )
		throw esm_Error( "int64 esm_OutFStream::sync(): could write only %i of %i bytes to file '%s': %s",
		                 int32( doneL ), int32( wantedL ), fileNameE.cStr(), strerror( errL ) );
	return doneL;
}

bool esm_OutFStream::_put( uint8 byteA )
{
	if( bufIndexE < bufferE.size() )
	{
		bufferE[ int32( bufIndexE++ ) ] = byteA;
		return true;
	}
	if( fdE == -1 ) throw ert_Error( "bool esm_OutFStream::_put( uint8 byteA ): file is closed" );
	sync();
	bufferE[ int32( bufIndexE++ ) ] = byteA;
	return true;
}

int64 esm_OutFStream::_write( const void* bufA, int64 sizeA )
{
	const uint8* bufL = static_cast< const uint8* >( bufA );
	if( sizeA <= 0 ) return 0;
	if( sizeA <= bufferE.size() - bufIndexE )
	{
		memcpy( bufferE.data() + bufIndexE, bufL, size_t( sizeA ) );
		bufIndexE += sizeA;
		return sizeA;
	}
	if( fdE == -1 ) throw ert_Error( "int64 esm_OutFStream::_write( const void* bufA, int64 sizeA ): file is closed" );
	int64 doneL = bufferE.size() - bufIndexE;
	memcpy( bufferE.data() + bufIndexE, bufL, size_t( doneL ) );
	bufIndexE += doneL;
	while( doneL < sizeA )
	{
		sync();
		int64 nL = esm_min( int64( bufferE.size() ), sizeA - doneL );
		if( nL <= 0 ) break;
		memcpy( bufferE.data(), bufL + doneL, size_t( nL ) );
		bufIndexE = nL;
		doneL += nL;
	}
	return doneL;
}

int64 esm_OutFStream::tell() const
{
	if( isText() ) throw ert_NotImplementedError( "int64 esm_OutFStream::tell(): function is not available in ascii mode" );
	return bufStartE + bufIndexE;
}

int64 esm_OutFStream::length() const
{
	if( isText() ) throw ert_NotImplementedError( "int64 esm_OutFStream::length(): function is not available in ascii mode" );
	return esm_max( tell(), lengthE );
}

int64 esm_OutFStream::seek( int64 indexA, int32 seekTypeA )
{
	if( isText() )
		throw ert_NotImplementedError( "int64 esm_OutFStream::seek( int64 indexA, int32 seekTypeA ): function is not available in ascii mode" );
	switch( seekTypeA )
	{
		case 0:
			sync();
			setBuffer( indexA );
			return tell();
		case 1: return seek( tell() + indexA, 0 );
		case 2: return seek( length() + indexA, 0 );
		default: return tell();
	}
}

void esm_OutFStream::setBuffer( int64 indexA )
{
	if( indexA < 0 || indexA > lengthE )
		throw esm_BoundsError( "void esm_OutFStream::setBuffer( int64 indexA ): attempt to set write index '%i' beyond file boundaries [0,%i]",
		                       int32( indexA ), int32( lengthE ) );
	if( indexA == bufStartE && bufIndexE == 0 ) return;
	if( lseek( fdE, indexA, SEEK_SET ) != indexA )
		throw esm_Error( "void esm_OutFStream::setBuffer( int64 indexA ): could not set write pointer" );
	bufStartE = indexA;
	bufIndexE = 0;
}
