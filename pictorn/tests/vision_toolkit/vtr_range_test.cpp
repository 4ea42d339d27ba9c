// The trackers' ranges and the tracking library's factory.

#include <gtest/gtest.h>

#include <string>

#include "ebs_Scalars.h"
#include "ert_Error.h"
#include "esm_MemStream.h"
#include "vtr_Init.h"
#include "vtr_Range.h"

namespace
{
	// Checks how ranges are read, written and interpolated, and what the library's factory says
	// when it cannot create a class. Failing calls go through a helper that turns a thrown
	// ert_Error into its message and gives an empty string when nothing is thrown; it takes a
	// plain function pointer, so the lambdas passed to it cannot capture.
	std::string errorOf( void ( *fA )() )
	{
		try
		{
			fA();
		}
		catch( const ert_Error& errorA )
		{
			return errorA.message();
		}
		return "";
	}

	vtr_Range readText( const std::string& textA )
	{
		esm_InMemStream inL( textA.data(), int64( textA.size() ), esm_IO_ASCII );
		vtr_Range rL;
		rL.read( inL );
		return rL;
	}
}

TEST( TrackingLibrary, RangesReadInTheShortAndTheObjectForm )
{
	vtr_init();
	const vtr_Range shortL = readText( "[ -30 , 30 ]" );
	EXPECT_EQ( shortL.minE, -30.0f );
	EXPECT_EQ( shortL.maxE, 30.0f );
	const vtr_Range longL = readText( "vtr_Range 1.00\nmin = 0.25\nmax = 4\n" );
	EXPECT_EQ( longL.minE, 0.25f );
	EXPECT_EQ( longL.maxE, 4.0f );
	// p = 0 picks max, p = 1 min
	EXPECT_EQ( longL.interpolate( 0.0f ), 4.0f );
	EXPECT_EQ( longL.interpolate( 1.0f ), 0.25f );
	// Halfway between the ends: 0.5 * 30 + 0.5 * -30 = 0.
	EXPECT_EQ( shortL.interpolate( 0.5f ), 0.0f );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( typeL );
		vtr_Range( -1.5f, 2.5f ).write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), typeL );
		vtr_Range backL;
		backL.read( inL );
		EXPECT_EQ( backL.minE, -1.5f ) << typeL;
		EXPECT_EQ( backL.maxE, 2.5f ) << typeL;
	}
	// The short form needs its comma; without it reading has to throw.
	EXPECT_NE( errorOf( [] { readText( "[ -30 30 ]" ); } ), "" );
	// The cast picks the assignment from the base class, which can check the class only at run
	// time.
	EXPECT_EQ( errorOf( [] { vtr_Range rL; rL = static_cast< const ebs_Object& >( ebs_FloatObj( 1.0f ) ); } ),
	           "ert_Error ebs_Object& vtr_Range::operator=( const ebs_Object& objectA ) : cannot convert class 'ebs_FloatObj&' into 'vtr_Range&'" );
}

TEST( TrackingLibrary, TheFactoryNamesWhatItCannotCreate )
{
	vtr_init();
	ebs_Object* rangeL = vtr_create( vtr_Range_ID );
	ASSERT_NE( rangeL, nullptr );
	EXPECT_STREQ( rangeL->classId().nameE, "vtr_Range" );
	delete rangeL;
	// An id whose class name is known but which cannot be created is reported by name; the delete
	// is reached only if no error is thrown.
	EXPECT_EQ( errorOf( [] { delete vtr_create( 0x429008 ); } ),
	           "ert_Error ebs_Object* vtr_create( uint32 classIdA ): creation of class 'vtr_Corrector' is disabled or not implemented" );
	// An unknown id has no name to report, so the message gives it in decimal: 0x429010 is
	// 4362256.
	EXPECT_EQ( errorOf( [] { delete vtr_create( 0x429010 ); } ),
	           "ert_Error ebs_Object* vtr_create( uint32 classIdA ): cannot create class of type number '4362256' class is not registred" );
}
