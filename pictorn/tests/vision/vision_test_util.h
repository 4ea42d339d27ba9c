/*
 * Gives tests scope objects that change something outside the test and undo it in their
 * destructors, and functions that turn objects into bytes, bytes into objects and library errors
 * into strings. toText() and fromData() are opposites and need the same stream type on both sides
 * of a round trip.
 */
#ifndef VISION_TEST_UTIL_H
#define VISION_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "ebs_Object.h"
#include "ert_Error.h"
#include "ert_Functions.h"
#include "esm_MemStream.h"

namespace vision_test
{
	/** a fresh directory, removed with its contents at the end */
	class TempDir
	{
	public:
		TempDir()
		{
			/* mkdtemp overwrites the six X characters in place and returns a pointer into this
			   array, so it must be writable and the name is copied to path_. */
			char tmplL[] = "/tmp/vision_test_XXXXXX";
			const char* dL = mkdtemp( tmplL );
			path_ = dL == nullptr ? std::string() : std::string( dL );
		}
		~TempDir()
		{
			/* An empty path means that no directory was made, so there is nothing to remove. */
			if( !path_.empty() ) std::system( ( "rm -rf '" + path_ + "'" ).c_str() );
		}
		const std::string& path() const { return path_; }
		std::string file( const std::string& nameA ) const { return path_ + "/" + nameA; }
		std::string write( const std::string& nameA, const std::string& bytesA ) const
		{
			std::string fL = file( nameA );
			/* Cuts the name off to get the parent: "a/b.txt" needs the directory path_/a before
			   the file can be opened. */
			std::string dirL = fL.substr( 0, fL.rfind( '/' ) );
			std::system( ( "mkdir -p '" + dirL + "'" ).c_str() );
			/* The temporary stream closes at the end of this statement, so the bytes are on file
			   when the path is returned. */
			std::ofstream( fL, std::ios::binary ) << bytesA;
			return fL;
		}
		std::string read( const std::string& nameA ) const
		{
			std::ifstream inL( file( nameA ), std::ios::binary );
			std::stringstream ssL;
			ssL << inL.rdbuf();
			return ssL.str();
		}

	private:
		std::string path_;
	};

	/** collects the warnings of ert_print while alive */
	class PrintCapture
	{
	public:
		/* The list is static because the hook is a plain function without an object. Captures
		   therefore share it, and each new one empties it. */
		PrintCapture() { texts().clear(); ert_setPrintHook( &PrintCapture::hook ); }
		~PrintCapture() { ert_setPrintHook( nullptr ); }
		static std::vector< std::string >& texts()
		{
			static std::vector< std::string > textsL;
			return textsL;
		}

	private:
		static void hook( const char* textA ) { texts().push_back( textA ); }
	};

	/** sets or unsets an environment variable for the scope */
	class EnvVar
	{
	public:
		EnvVar( const char* nameA, const char* valueA ) : name_( nameA )
		{
			const char* oldL = getenv( nameA );
			had_ = oldL != nullptr;
			/* Copied before the change below, which may invalidate the pointer from getenv. */
			if( had_ ) old_ = oldL;
			if( valueA == nullptr ) unsetenv( nameA );
			else setenv( nameA, valueA, 1 );
		}
		~EnvVar()
		{
			if( had_ ) setenv( name_.c_str(), old_.c_str(), 1 );
			else unsetenv( name_.c_str() );
		}

	private:
		std::string name_;
		std::string old_;
		bool had_ = false;
	};

	/** the message of the ert_Error that fnA throws ("" when it throws nothing) */
	template< class F > std::string errorOf( F fnA )
	{
		/* Exceptions of other types are not caught and reach the caller. */
		try
		{
			fnA();
		}
		catch( const ert_Error& errorA )
		{
			return errorA.message();
		}
		return std::string();
	}

	/** the object's stream form as bytes */
	inline std::string toText( const ebs_Object& objA, esm_IOType typeA = esm_IO_ASCII )
	{
		ert_TmplArr< uint8 > arrL;
		objA.toByteArr( arrL, typeA );
		/* The explicit length keeps zero bytes, which a binary form may contain. */
		return std::string( reinterpret_cast< const char* >( arrL.data() ), size_t( arrL.size() ) );
	}

	/** a T read from the bytes */
	template< class T > T fromData( const std::string& dataA, esm_IOType typeA = esm_IO_ASCII )
	{
		esm_InMemStream inL( dataA.data(), int64( dataA.size() ), typeA );
		T objL;
		objL.read( inL );
		return objL;
	}

	inline std::string bytes( std::initializer_list< int > valuesA )
	{
		std::string sL;
		for( int vL : valuesA ) sL.push_back( char( vL ) );
		return sL;
	}
}

#endif
