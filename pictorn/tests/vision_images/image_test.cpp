/*
 * Checks how single images are named, created, assigned, loaded, compared and transformed, mostly
 * by provoking an error and comparing its message. Creation goes through eim_ImagePtr by type code
 * or by class number, and the two routes accept different sets of images. Refused operations are
 * followed by checks that the pointer still holds what it held before. Two operator== overloads
 * are told apart by casting the right operand to ebs_Object or eim_Image. Expected messages are
 * compared as text, so a changed signature or wording in the library has to be repeated here.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>

#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "eim_Image.h"
#include "eim_Init.h"
#include "eim_MultiImages.h"
#include "esm_MemStream.h"
#include "image_doubles.h"
#include "vision_test_util.h"

using ::testing::HasSubstr;
using vision_test::errorOf;
using vision_test::BareImage;
using vision_test::InvertTrafo;
using vision_test::SumMap;

namespace
{
	class ImageTest : public ::testing::Test
	{
	protected:
		// GoogleTest runs this once before the suite's first test, so a single test picked by a
		// filter still finds the library initialised.
		static void SetUpTestSuite() { eim_init(); }
	};

}

TEST_F( ImageTest, TypeNames )
{
	struct Case { eim_ImageType code; const char* name; };
	// Container codes add up with the pixel type: 257 is 256 + 1, a pyramid of byte images, and
	// 1545 is 1024 + 512 + 9, a sequence of stereo images of type 9.
	const Case casesL[] =
	{
		{ 1, "ByteImage" }, { 8, "UVByteImage" }, { 9, "SegmLCByteImage" }, { 11, "ShortImage" }, { 257, "PyramidalByteImage" },
		{ 521, "StereoSeqmLCByteImage" }, { 769, "StereoPyramidalByteImage" }, { 1545, "StereoSegmLCByteImageSequence" },
	};
	for( const Case& cL : casesL ) EXPECT_STREQ( eim_imageTypeName( cL.code ).cStr(), cL.name );
	ebs_String sL( "old text" );
	// Streaming a type code replaces the string's content; appending would leave "old text" in
	// front.
	sL << eim_ImageType( 6 );
	EXPECT_STREQ( sL.cStr(), "RGBByteImage" );
	// The message names operator<<, so eim_imageTypeName() gets its text through that operator and
	// fails with it.
	EXPECT_EQ( errorOf( [] { eim_imageTypeName( 12 ); } ),
	           "ert_Error ebs_String& operator<<( ebs_String& stringA, eim_ImageType imageTypeA ): undefined image type" );
}

TEST_F( ImageTest, PointerCreation )
{
	eim_ImagePtr pL;
	pL.create( eim_ImageType( 1 ) );
	ASSERT_FALSE( pL.isNull() );
	EXPECT_EQ( pL->type(), 1 );
	EXPECT_EQ( pL->refCount(), 1 );
	EXPECT_STREQ( pL->classId().nameE, "eim_ByteImage" );

	// Code 8 has a name but cannot be created by type code, while 300 has no name either. The two
	// cases therefore report different errors.
	EXPECT_EQ( errorOf( [ & ] { pL.create( eim_ImageType( 8 ) ); } ),
	           "ert_Error eim_ImagePtr& eim_ImagePtr::create( eim_ImageType typeA ): unhandled type 'UVByteImage'" );
	EXPECT_THAT( errorOf( [ & ] { pL.create( eim_ImageType( 300 ) ); } ), HasSubstr( "undefined image type" ) );
	EXPECT_EQ( pL->type(), 1 ); // unchanged
	// A class number can belong to a known class that is no image, so create() also has to check
	// the base class.
	EXPECT_EQ( errorOf( [ & ] { pL.create( ebs_classId( ebs_IntObj_ID ) ); } ),
	           "ert_Error eim_ImagePtr::create( const ebs_ClassId& classIdA ): request to create a class 'ebs_IntObj' that is not derived from eim_Image" );

	// every image class of the library is made by its class number, the pyramid included
	for( uint32 idL : { eim_ByteImage_ID, eim_PyramidalImage_ID, eim_StereoImage_ID, eim_UVByteImage_ID } )
	{
		// A fresh pointer for each round keeps an object from the previous round from passing the
		// null check. eim_UVByteImage works here although its type code 8 was refused above.
		eim_ImagePtr byIdL;
		byIdL.create( ebs_classId( idL ) );
		ASSERT_FALSE( byIdL.isNull() ) << idL;
		EXPECT_EQ( byIdL->classId().idE, idL );
	}

	// The abstract base has a known number but cannot be made, whereas 0x4040, printed as 16448,
	// is not registered at all. The delete would free the object if either call returned one.
	EXPECT_EQ( errorOf( [] { delete eim_create( eim_Image_ID ); } ),
	           "ert_Error ebs_Object* eim_create( uint32 classIdA ): creation of class 'eim_Image' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete eim_create( 0x4040 ); } ),
	           "ert_Error ebs_Object* eim_create( uint32 classIdA ): cannot create class of type number '16448' class is not registred" );
}

TEST_F( ImageTest, CheckedAssignmentAndLoading )
{
	eim_ImagePtr pL;
	pL.create( eim_ImageType( 1 ) );
	// The raw address shows that a refused assignment keeps the very same object, not just an
	// equal one.
	eim_Image* heldL = pL.ptr();
	ebs_ObjectPtr intL( ert_handOver( new ebs_IntObj( 4 ) ) );
	EXPECT_EQ( errorOf( [ & ] { pL = intL; } ),
	           "ert_Error eim_ImagePtr& eim_ImagePtr::operator=( const ebs_ObjectPtr& objectPtrA ): pointer references wrong object 'ebs_IntObj'" );
	EXPECT_EQ( pL.ptr(), heldL );
	// A null pointer passes the class check and empties the target.
	pL = ebs_ObjectPtr();
	EXPECT_TRUE( pL.isNull() );

	eim_ByteImage imageL( 3, 2, false );
	imageL.fill( 9 );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( ioL );
		imageL.write( outL );
		// The reading stream takes the same ASCII or binary mode as the writing one, and just the
		// tellp() bytes written.
		esm_InMemStream inL( outL.data(), outL.tellp(), ioL );
		eim_ImagePtr loadedL;
		// load() starts from a null pointer, so it has to create the right image class from the
		// stream before it fills it.
		loadedL.load( inL );
		ASSERT_FALSE( loadedL.isNull() );
		EXPECT_TRUE( *loadedL == static_cast< const ebs_Object& >( imageL ) );
	}
	esm_OutMemStream outL( esm_IO_BINARY );
	// A well-formed object that is not an image must be refused by load().
	ebs_IntObj( 3 ).write( outL );
	esm_InMemStream inL( outL.data(), outL.tellp(), esm_IO_BINARY );
	eim_ImagePtr loadedL;
	EXPECT_EQ( errorOf( [ & ] { loadedL.load( inL ); } ), "ert_Error esm_InStream& eim_ImagePtr::load( esm_InStream& inA ): unsupported file format" );
}

TEST_F( ImageTest, DefaultOperationsNameTheClass )
{
	BareImage bL;
	eim_ByteImage byteL;
	EXPECT_EQ( errorOf( [ & ] { bL += byteL; } ), "ert_NotImplementedError operator+=( const eim_Image& ) not implemented for 'eim_Image'" );
	EXPECT_EQ( errorOf( [ & ] { bL.mirrorY(); } ), "ert_NotImplementedError mirrorY() not implemented for 'eim_Image'" );
	EXPECT_EQ( errorOf( [ & ] { bL.warp( byteL, ets_Float2DAlt(), 1, 1 ); } ),
	           "ert_NotImplementedError eim_Image::warp( const eim_Image&, const ets_Float2Alt&, int32, int32 ) not implemented for eim_Image" );
	EXPECT_EQ( errorOf( [ & ] { bL.copy( ets_Int2DVec( 1, 1 ), byteL, ets_IntRect() ); } ),
	           "ert_NotImplementedError copy( const ets_Int2DVec&, const eim_Image&, const ets_IntRect& ) not implemented for 'eim_Image'" );
	// rescale throws the plain error, mirrorX the not-implemented one
	bool plainL = false, notImplL = false;
	// A not-implemented error would land in the first handler and leave plainL false, so the check
	// below tells the two kinds apart.
	try { bL.rescale( byteL, 2, 2 ); }
	catch( const ert_NotImplementedError& ) { notImplL = true; }
	catch( const ert_Error& errorA ) { plainL = std::string( errorA.message() ) == "ert_Error rescale( const eim_Image&, int32, int32 ) not implementd for 'eim_Image'"; }
	EXPECT_TRUE( plainL );
	EXPECT_FALSE( notImplL );
	// notImplL is reused, which works because it was just checked to be still false.
	try { bL.mirrorX(); }
	catch( const ert_NotImplementedError& ) { notImplL = true; }
	EXPECT_TRUE( notImplL );
	EXPECT_EQ( bL.containerType(), 0 );
	EXPECT_TRUE( bL == static_cast< const eim_Image& >( byteL ) ); // the default compares type codes

	ebs_IntObj intL( 1 );
	// The cast to eim_Image& selects the base class's assignment from ebs_Object, which an
	// operator= in the derived class would hide.
	EXPECT_EQ( errorOf( [ & ] { static_cast< eim_Image& >( bL ) = static_cast< const ebs_Object& >( intL ); } ),
	           "ert_Error ebs_Object& eim_Image::operator=( const ebs_Object& objectA ): cannot convert class 'ebs_IntObj&' into 'eim_Image&'" );
}

TEST_F( ImageTest, EqualityNeedsTheSameClass )
{
	eim_ByteImage aL, bL;
	EXPECT_TRUE( aL == static_cast< const ebs_Object& >( bL ) );
	BareImage bareL;
	// Compared as objects, different classes are unequal, although the image comparison above
	// found a BareImage equal to an empty byte image.
	EXPECT_FALSE( aL == static_cast< const ebs_Object& >( bareL ) );
	EXPECT_TRUE( aL == static_cast< const eim_Image& >( bL ) );
}

TEST_F( ImageTest, TransformsAndVectorMaps )
{
	InvertTrafo tL;
	eim_ByteImage inL( 2, 1, false );
	inL.data()[ 0 ] = 10;
	inL.data()[ 1 ] = 250;
	ebs_ObjectRef outL = tL.process( inL );
	const eim_ByteImage& oL = dynamic_cast< const eim_ByteImage& >( outL.object( eim_cid( eim_ByteImage_ID ) ) );
	// Each pixel becomes 255 minus its value: 255 - 10 = 245 and 255 - 250 = 5.
	EXPECT_EQ( oL.data()[ 0 ], 245 );
	EXPECT_EQ( oL.data()[ 1 ], 5 );
	// supports() answers false even for the class pair that process() has just handled, so its
	// answer is no precondition for process().
	EXPECT_FALSE( tL.supports( inL.classId(), inL.classId() ) );
	ebs_IntObj intL( 1 );
	EXPECT_THAT( errorOf( [ & ] { static_cast< eim_ImageTrafo& >( tL ) = static_cast< const ebs_Object& >( intL ); } ),
	             HasSubstr( "ebs_Object& eim_ImageTrafo::operator=( const ebs_Object& objectA ) : cannot convert class 'ebs_IntObj&'" ) );

	SumMap mL, m2L;
	// The operator and map() are two ways to the same result, a vector with one element.
	ets_FloatVec vL = mL * inL;
	ASSERT_EQ( vL.size(), 1 );
	EXPECT_EQ( vL[ 0 ], 3.0f );
	EXPECT_EQ( mL.map( inL )[ 0 ], 3.0f );
	EXPECT_TRUE( mL == static_cast< const ebs_Object& >( m2L ) );
	EXPECT_FALSE( mL == static_cast< const ebs_Object& >( intL ) );
}
