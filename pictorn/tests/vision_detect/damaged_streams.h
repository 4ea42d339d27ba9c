#ifndef DAMAGED_STREAMS_H
#define DAMAGED_STREAMS_H

// Damaged copies of objects' stream forms: every seed in text and binary form reads and runs
// cleanly, then 300 truncated or bit-flipped copies each either read (and run) or fail with the
// library's error.

#include <random>
#include <string>
#include <vector>

#include "ebs_ObjectRef.h"
#include "esm_MemStream.h"
#include "vision_test_util.h"

namespace damaged_streams
{
	template< class Run > void check( const std::vector< ebs_ObjectPtr >& seedsA, uint32 seedA, Run runA )
	{
		std::mt19937 rngL( seedA );
		for( const ebs_ObjectPtr& seedL : seedsA )
			for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
			{
				SCOPED_TRACE( std::string( seedL->classId().nameE ) + ( typeL == esm_IO_ASCII ? " text" : " binary" ) );
				const std::string cleanL = vision_test::toText( *seedL, typeL );
				{
					// the undamaged form reads and runs
					esm_InMemStream inL( cleanL.data(), int64( cleanL.size() ), typeL );
					ebs_ObjectRef refL;
					refL.read( inL );
					ASSERT_FALSE( refL.isEmpty() );
					EXPECT_EQ( vision_test::errorOf( [ & ] { runA( *refL.ptr() ); } ), "" );
				}
				for( int iL = 0; iL < 300; iL++ )
				{
					std::string fL = cleanL;
					const int modeL = int( rngL() % 3 );
					if( modeL == 0 ) fL.resize( rngL() % fL.size() );
					const int flipsL = 1 + int( rngL() % 4 );
					for( int kL = 0; kL < flipsL && !fL.empty(); kL++ )
					{
						const size_t atL = rngL() % fL.size();
						fL[ atL ] = char( modeL == 1 ? rngL() : ( uint8( fL[ atL ] ) ^ ( 1u << ( rngL() % 8 ) ) ) );
					}
					try
					{
						esm_InMemStream inL( fL.data(), int64( fL.size() ), typeL );
						ebs_ObjectRef refL;
						refL.read( inL );
						if( !refL.isEmpty() ) runA( *refL.ptr() );
					}
					catch( const ert_Error& )
					{
					}
				}
			}
	}
}

#endif
