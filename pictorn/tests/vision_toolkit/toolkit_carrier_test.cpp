// The toolkit's data carrier and its error type.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "ebs_Arrays.h"
#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_ImageInfo.h"
#include "epi_CommonDCR.h"
#include "ert_Error.h"
#include "evc_CueArr.h"
#include "toolkit_fakes.h"
#include "vde_Pose.h"
#include "vtk/vtk_DCR.h"

namespace
{
	// Exercises vtk_DCR from both ends: images go in through putImage() and are looked up in the
	// item store behind commonDCR(), while results are set in that store and read through the
	// carrier's own methods. Failures are compared as text: egm_vtkErrorOf() runs a call and
	// returns the error's message, or "(no vtk_Error)". The messages begin with the signature of
	// the failing method, so rewording either one breaks these tests. The fixture runs egm_init()
	// before each carrier test; the error class is tested without it.
	class CarrierTest : public ::testing::Test
	{
	protected:
		void SetUp() override { egm_init(); }
	};


	// Has to match the text in the error letter for letter; two tests compare against it.
	const std::string kPutImageSig = "void vtk_DCR::putImage( const void* bufferPtrA, uint32 widthA, uint32 heightA, vtk_ImageType typeA )";

	// One conversion case: the colour put in and the luminance and UV values expected back.
	struct Rgb
	{
		uint8 r, g, b;
		uint8 y, u, v;
	};

	ebs_FloatArr floats( std::initializer_list< float > valuesA )
	{
		ebs_FloatArr arrL;
		for( float vL : valuesA ) arrL.append( vL );
		return arrL;
	}

	// The nodes have ids 7 and 8 and lie at x = 1.5 and 2.5 with equal y and z, so only x tells
	// them apart. Tests use id 9 as one that does not exist.
	egp_SpatialGraph twoNodeGraph()
	{
		egp_SpatialGraph graphL;
		for( int32 iL = 0; iL < 2; iL++ )
		{
			egp_SpatialNode& nodeL = static_cast< egp_SpatialNode& >( graphL.addNode() );
			nodeL.idE = 7 + iL;
			nodeL.posE = ets_Float3DVec( 1.5f + float( iL ), 2.5f, -3.0f );
		}
		return graphL;
	}
}

TEST_F( CarrierTest, ColourPixelsBecomeLuminanceAndUvPairs )
{
	const std::vector< Rgb > casesL =
	{
		{ 0, 0, 0, 0, 128, 128 }, { 1, 1, 1, 1, 128, 128 }, { 127, 127, 127, 127, 128, 128 }, { 128, 128, 128, 128, 128, 128 },
		{ 254, 254, 254, 254, 128, 128 }, { 255, 255, 255, 255, 128, 128 },
		{ 255, 0, 0, 76, 91, 255 }, // the V sum clamps
		{ 0, 255, 0, 150, 55, 0 }, { 0, 0, 255, 29, 239, 102 },
	};
	std::vector< uint8 > rgbL;
	for( const Rgb& cL : casesL ) rgbL.insert( rgbL.end(), { cL.r, cL.g, cL.b } );
	// two rows: the conversion runs over the whole image, not just the first row
	rgbL.insert( rgbL.end(), rgbL.begin(), rgbL.end() );
	const uint32 widthL = uint32( casesL.size() );

	vtk_DCR dcrL;
	// Nine cases in two rows of 3-byte pixels, so 54 bytes are read.
	dcrL.putImage( rgbL.data(), widthL, 2, vtk_RGB_BYTE );
	EXPECT_TRUE( dcrL.approved() );
	const eim_ByteImage& yL = static_cast< const eim_ByteImage& >( dcrL.commonDCR().get( epi_MAIN_BYTE_IMAGE ) );
	const eim_UVByteImage& uvL = static_cast< const eim_UVByteImage& >( dcrL.commonDCR().get( epi_MAIN_UV_IMAGE ) );
	ASSERT_EQ( yL.width(), int32( widthL ) );
	ASSERT_EQ( yL.height(), 2 );
	ASSERT_EQ( uvL.width(), int32( widthL ) );
	ASSERT_EQ( uvL.height(), 2 );
	for( int32 rowL = 0; rowL < 2; rowL++ )
	{
		for( uint32 iL = 0; iL < widthL; iL++ )
		{
			// Both rows hold the same colours, so the column alone picks the expected values.
			const Rgb& cL = casesL[ iL ];
			SCOPED_TRACE( "pixel " + std::to_string( cL.r ) + "," + std::to_string( cL.g ) + "," + std::to_string( cL.b ) );
			EXPECT_EQ( yL.pixel( int32( iL ), rowL ), cL.y );
			EXPECT_EQ( uvL.pixel( int32( iL ), rowL ).u, cL.u );
			EXPECT_EQ( uvL.pixel( int32( iL ), rowL ).v, cL.v );
		}
	}
}

TEST_F( CarrierTest, GreyImagesDropTheUvImageAndColourImagesBringItBack )
{
	const uint8 greyL[ 6 ] = { 1, 2, 3, 4, 5, 6 };
	const uint8 rgbL[ 18 ] = {};
	vtk_DCR dcrL;
	dcrL.putImage( rgbL, 3, 2, vtk_RGB_BYTE );
	// Has to hold first: otherwise the missing UV image further down would not show that the grey
	// image removed it.
	ASSERT_TRUE( dcrL.commonDCR().contains( epi_MAIN_UV_IMAGE ) );

	// Reset so that the true expected after the next call can only come from that call.
	dcrL.approved( false );
	dcrL.putImage( greyL, 3, 2, vtk_GRAY_BYTE );
	EXPECT_TRUE( dcrL.approved() );
	EXPECT_FALSE( dcrL.commonDCR().contains( epi_MAIN_UV_IMAGE ) );
	const eim_ByteImage& yL = static_cast< const eim_ByteImage& >( dcrL.commonDCR().get( epi_MAIN_BYTE_IMAGE ) );
	ASSERT_EQ( yL.width(), 3 );
	ASSERT_EQ( yL.height(), 2 );
	EXPECT_EQ( std::memcmp( yL.pixels(), greyL, 6 ), 0 );

	dcrL.putImage( rgbL, 3, 2, vtk_RGB_BYTE );
	EXPECT_TRUE( dcrL.commonDCR().contains( epi_MAIN_UV_IMAGE ) );
}

TEST_F( CarrierTest, PutImageRemovesTheOldResultsBeforeCheckingTheType )
{
	vtk_DCR dcrL;
	epi_CommonDCR& cL = dcrL.commonDCR();
	cL.confidence( 0.75f );
	cL.set( epi_POSE_INFO, floats( { 1, 1, 1 } ) );
	cL.set( epi_TOOLKIT_GRAPH, twoNodeGraph() );
	cL.set( epi_AGE, ebs_FloatObj( 30.0f ) );
	// Setting by class id returns the stored object as its base type; the cast gives access to the
	// value to fill in.
	static_cast< ebs_IntObj& >( cL.set( epi_TRACK_ID, ebs_classId( ebs_IntObj_ID ) ) ).valueE = 4;

	const uint8 pixelL = 0;
	// The call fails, yet the pose, graph and age set above are gone afterwards. A caller that
	// catches this error cannot go on using the old results.
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { dcrL.putImage( &pixelL, 1, 1, vtk_ImageType( 3 ) ); } ),
	           "vtk_Error " + kPutImageSig + ":\ninvalid type value '3'" );
	for( uint32 idL : { epi_POSE_INFO, epi_TOOLKIT_GRAPH, epi_AGE } )
		EXPECT_FALSE( cL.contains( idL ) ) << std::hex << idL;
	// confidence and track id stay
	EXPECT_FLOAT_EQ( dcrL.confidence(), 0.75f );
	EXPECT_EQ( dcrL.trackID(), 4 );
}

TEST_F( CarrierTest, ImagesAboveTwoGigabytesAreRefusedBeforeAnythingIsAllocated )
{
	struct Case
	{
		uint32 width, height, bytes;
		bool accepted;
	};
	// The limit is 2^31 - 1 bytes: 715827882 x 3 = 2147483646 passes, 715827883 x 3 = 2147483649
	// does not, and 65536 x 32768 is exactly 2^31. The product of the two 0xFFFFFFFF sides has the
	// low 32 bits 1, so 32-bit arithmetic would let it through. A zero side makes the size 0,
	// whatever the other is.
	const Case casesL[] =
	{
		{ 2147483647u, 1, 1, true }, { 65536, 32768, 1, false }, { 0xFFFFFFFFu, 0xFFFFFFFFu, 1, false },
		{ 715827882u, 1, 3, true }, { 715827883u, 1, 3, false }, { 0, 0xFFFFFFFFu, 3, true },
	};
	const std::string tooLargeL = "vtk_Error sig:\nImage is too large.\nImages bigger than 2 Gigabytes are currently not supported by the SDK.";
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::to_string( cL.width ) + " x " + std::to_string( cL.height ) + " x " + std::to_string( cL.bytes ) );
		const std::string errorL = egm_vtkErrorOf( [ & ] { vtk_checkImageSize( cL.width, cL.height, cL.bytes, "sig" ); } );
		EXPECT_EQ( errorL, cL.accepted ? "(no vtk_Error)" : tooLargeL );
		// Accepted sizes stop here, because the call below passes a null buffer and relies on
		// being refused before any pixel is read.
		if( cL.accepted ) continue;
		// the carrier refuses the same sizes with a null buffer: nothing is read or allocated
		vtk_DCR dcrL;
		// The type follows the case's bytes per pixel, so the carrier works out the same total as
		// the direct check.
		const std::string putL = egm_vtkErrorOf( [ & ] { dcrL.putImage( nullptr, cL.width, cL.height, cL.bytes == 1 ? vtk_GRAY_BYTE : vtk_RGB_BYTE ); } );
		EXPECT_NE( putL.find( kPutImageSig + ":\nImage is too large." ), std::string::npos ) << putL;
		EXPECT_FALSE( dcrL.commonDCR().contains( epi_MAIN_BYTE_IMAGE ) );
	}
}

TEST_F( CarrierTest, TemplatesAreCopiedIntoBuffersThatHoldThem )
{
	const std::string sizeSigL = "uint32 vtk_DCR::templateSize() const";
	const std::string getSigL = "uint32 vtk_DCR::getTemplate( void* bufferPtrA, uint32 bufferSizeA ) const";
	vtk_DCR dcrL;
	uint32 bufL[ 8 ];
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { dcrL.templateSize(); } ), "vtk_Error " + sizeSigL + ":\nNo template available." );
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { dcrL.getTemplate( bufL, sizeof( bufL ) ); } ), "vtk_Error " + getSigL + ":\nNo template available." );

	// Five 32-bit words make the 20 bytes expected below.
	const egm_WordCue cueL( { 11, 22, 33, 44, 55 } );
	evc_IdCue idCueL;
	idCueL.idE = 3;
	idCueL.cueCollectionRefE = cueL;
	// An id cue that refers to the word cue must give the same template as the word cue itself.
	for( const evc_Cue* storedL : { static_cast< const evc_Cue* >( &cueL ), static_cast< const evc_Cue* >( &idCueL ) } )
	{
		SCOPED_TRACE( storedL->classId().nameE );
		dcrL.commonDCR().set( epi_MAIN_VISUAL_CUE, *storedL );
		EXPECT_EQ( dcrL.templateSize(), 20u );
		// One byte short of the 20 is already refused, and the message names the size needed.
		EXPECT_EQ( egm_vtkErrorOf( [ & ] { dcrL.getTemplate( bufL, 19 ); } ),
		           "vtk_Error " + getSigL + ":\nBuffer size is too small - 20 bytes required." );
		// Refilled for each cue, so words left from the round before cannot pass as a fresh copy
		// and an untouched word can be told.
		for( uint32& wL : bufL ) wL = 0xDEADBEEF;
		// Size goes in as bytes, but the result counts words: 23 bytes hold the 20, and 5 comes
		// back. The sixth word must keep its marker.
		EXPECT_EQ( dcrL.getTemplate( bufL, 23 ), 5u );
		EXPECT_EQ( std::vector< uint32 >( bufL, bufL + 6 ), ( std::vector< uint32 >{ 11, 22, 33, 44, 55, 0xDEADBEEF } ) );
	}

	// an id cue without a cue is a library error inside the toolkit
	dcrL.commonDCR().set( epi_MAIN_VISUAL_CUE, evc_IdCue() );
	const std::string emptyL = egm_vtkErrorOf( [ & ] { dcrL.templateSize(); } );
	// rfind with position 0 tests for a prefix; the library's own text after it is left open.
	EXPECT_EQ( emptyL.rfind( "vtk_Error " + sizeSigL + ":\nInternal Error\nert_Error ", 0 ), 0u ) << emptyL;
}

TEST_F( CarrierTest, NodePositionsComeFromTheToolkitGraph )
{
	vtk_DCR dcrL;
	float xL = -1, yL = -1, zL = -1;
	EXPECT_FALSE( dcrL.getNodePosition( 7, &xL, &yL, &zL ) );
	dcrL.commonDCR().set( epi_TOOLKIT_GRAPH, twoNodeGraph() );
	// The graph is there but has no node 9. The result is false, and the three outputs keep the -1
	// they started with.
	EXPECT_FALSE( dcrL.getNodePosition( 9, &xL, &yL, &zL ) );
	EXPECT_EQ( xL, -1.0f );
	EXPECT_EQ( yL, -1.0f );
	EXPECT_EQ( zL, -1.0f );
	ASSERT_TRUE( dcrL.getNodePosition( 8, &xL, &yL, &zL ) );
	EXPECT_EQ( xL, 2.5f );
	EXPECT_EQ( yL, 2.5f );
	EXPECT_EQ( zL, -3.0f );
	float onlyYL = 0;
	// A null pointer means that coordinate is not wanted; the others are still written.
	EXPECT_TRUE( dcrL.getNodePosition( 7, nullptr, &onlyYL, nullptr ) );
	EXPECT_EQ( onlyYL, 2.5f );

	// another object under the graph's id is a library error
	dcrL.commonDCR().set( epi_TOOLKIT_GRAPH, ebs_FloatObj( 1.0f ) );
	const std::string errorL = egm_vtkErrorOf( [ & ] { dcrL.getNodePosition( 7, &xL, nullptr, nullptr ); } );
	EXPECT_EQ( errorL.rfind( "vtk_Error bool vtk_DCR::getNodePosition( int32 nodeIdA, float* xPtrA, float* yPtrA, float* zPtrA ) const:\nert_Error", 0 ), 0u ) << errorL;
}

TEST_F( CarrierTest, PoseAnglesComeFromThePoseItemOrTheGraphsMatrix )
{
	vtk_DCR dcrL;
	float tL = 0, pL = 0, rL = 0;
	EXPECT_FALSE( dcrL.getPoseAngles( &tL, &pL, &rL ) );

	egp_SpatialGraph graphL = twoNodeGraph();
	// The angles pass through a rotation matrix and back, hence the tolerance in the comparisons
	// below.
	graphL.principalMatE = vde_poseMat( ets_Float3DVec( 10.0f, -20.0f, 30.0f ), 1 );
	dcrL.commonDCR().set( epi_MAIN_SPATIAL_GRAPH, graphL );
	ASSERT_TRUE( dcrL.getPoseAngles( &tL, &pL, &rL ) );
	EXPECT_NEAR( tL, 10.0f, 1e-3f );
	EXPECT_NEAR( pL, -20.0f, 1e-3f );
	EXPECT_NEAR( rL, 30.0f, 1e-3f );

	// a pose item wins over the graph, and one of two elements gives no angles
	dcrL.commonDCR().set( epi_POSE_INFO, floats( { 5, 5 } ) );
	tL = pL = rL = -7.0f;
	// The graph still holds a usable matrix, so false shows that a pose item that is too short
	// does not fall back to it. The output keeps its -7.
	EXPECT_FALSE( dcrL.getPoseAngles( &tL, &pL, &rL ) );
	EXPECT_EQ( tL, -7.0f );
	// The first three elements are the angles and the fourth does not appear in them. The graph
	// would have given 10, -20 and 30.
	dcrL.commonDCR().set( epi_POSE_INFO, floats( { 1, 2, 3, 1 } ) );
	EXPECT_TRUE( dcrL.getPoseAngles( tL, pL, rL ) );
	EXPECT_EQ( ( std::vector< float >{ tL, pL, rL } ), ( std::vector< float >{ 1.0f, 2.0f, 3.0f } ) );
	rL = 0;
	EXPECT_TRUE( dcrL.getPoseAngles( nullptr, nullptr, &rL ) );
	EXPECT_EQ( rL, 3.0f );
}

TEST_F( CarrierTest, ReadingsAndTheirFailures )
{
	vtk_DCR dcrL;
	float aL = 0, bL = 0, cL = 0, dL = 0;
	const std::string ageSigL = "vtk_Error float vtk_DCR::age() const:\n";
	struct Case
	{
		const char* what;
		std::function< void() > call;
		std::string expected; // the whole message, or its start when it ends in "ert_Error "
	};
	// These calls need the carrier still empty, so they run before any item is set below.
	const std::vector< Case > casesL =
	{
		{ "age", [ & ] { dcrL.age(); }, ageSigL + "Data Carrier does not contain an age value.\n" },
		{ "confidence", [ & ] { dcrL.confidence(); }, "vtk_Error float vtk_DCR::confidence() const:\nert_Error " },
		{ "track id", [ & ] { dcrL.trackID(); }, "vtk_Error int32 vtk_DCR::trackID() const:\nert_Error " },
		{ "box", [ & ] { dcrL.boundingBox( aL, bL, cL, dL ); },
		  "vtk_Error void vtk_DCR::boundingBox( float& xMinA, float& yMinA, float& xMaxA, float& yMaxA ) const:\n"
		  "No bounding box information available in data carrier." },
	};
	for( const Case& kL : casesL )
	{
		const std::string errorL = egm_vtkErrorOf( kL.call );
		// An expected text ending in the ten characters "ert_Error " is compared as a prefix only,
		// because the library's message follows it. The size check keeps size() - 10 from wrapping
		// on short texts.
		if( kL.expected.size() > 10 && kL.expected.compare( kL.expected.size() - 10, 10, "ert_Error " ) == 0 )
			EXPECT_EQ( errorL.rfind( kL.expected, 0 ), 0u ) << kL.what << ": " << errorL;
		else
			EXPECT_EQ( errorL, kL.expected ) << kL.what;
	}

	// An object of the wrong class under the age id gives a different message from a missing age.
	dcrL.commonDCR().set( epi_AGE, ebs_IntObj( 30 ) );
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { dcrL.age(); } ), ageSigL + "Invalid age object in data carrier.\n" );
	dcrL.commonDCR().set( epi_AGE, ebs_FloatObj( 31.5f ) );
	EXPECT_EQ( dcrL.age(), 31.5f );

	dcrL.commonDCR().set( epi_TOOLKIT_BOUNDING_BOX, ets_FloatRect( 1, 2, 3, 4 ) );
	dcrL.boundingBox( aL, bL, cL, dL );
	EXPECT_EQ( ( std::vector< float >{ aL, bL, cL, dL } ), ( std::vector< float >{ 1, 2, 3, 4 } ) );
	// the confidence falls back to the image information
	eim_ImageInfo infoL;
	infoL.confidenceE = 0.25;
	dcrL.commonDCR().set( epi_MAIN_IMAGE_INFO, infoL );
	EXPECT_EQ( dcrL.confidence(), 0.25f );
	// A confidence set directly wins over the 0.25 in the image information, which is still there.
	dcrL.commonDCR().confidence( 0.5f );
	EXPECT_EQ( dcrL.confidence(), 0.5f );
}

TEST_F( CarrierTest, AssignedCarriersShareOneItemStore )
{
	vtk_DCR aL;
	vtk_DCR bL;
	bL.approved( true );
	aL = bL;
	EXPECT_TRUE( aL.approved() );
	// Written through bL after the assignment and read through aL, so the two share items and do
	// not hold copies.
	bL.commonDCR().confidence( 0.3f );
	EXPECT_EQ( aL.confidence(), 0.3f );
	const vtk_DCR cL( aL );
	// Removing through aL also takes the item from cL, which shows that copy construction shares
	// the store as well.
	aL.commonDCR().remove( epi_CONFIDENCE );
	EXPECT_FALSE( cL.commonDCR().contains( epi_CONFIDENCE ) );
	const auto& selfL = aL;
	// Assigning a carrier to itself must not let go of the store; it is still the one bL uses.
	aL = selfL;
	EXPECT_TRUE( aL.commonDCR().sharesStore( bL.commonDCR() ) );
	// the acquisition time goes into the item and the image information
	aL.acquisitionTime( 12.5 );
	EXPECT_EQ( static_cast< const ebs_DoubleObj& >( cL.commonDCR().get( epi_ACQUISITION_TIME ) ).value(), 12.5 );
	EXPECT_EQ( cL.commonDCR().acquisitionTime(), 12.5 );
}

TEST( ToolkitError, IsNoLibraryErrorAndKeepsLongTexts )
{
	static_assert( !std::is_base_of< ert_Error, vtk_Error >::value, "the toolkit's error has no base class" );
	std::string caughtL;
	try
	{
		try
		{
			// If the two error types were related, the inner handler would catch this and caughtL
			// would be "ert_Error".
			throw vtk_Error( "%s:\n%i", "void f()", 42 );
		}
		catch( const ert_Error& )
		{
			caughtL = "ert_Error";
		}
	}
	catch( const vtk_Error& errorA )
	{
		caughtL = errorA.what();
	}
	// what() is the class name, a blank and the formatted message.
	EXPECT_EQ( caughtL, "vtk_Error void f():\n42" );

	// Far longer than a small fixed buffer would hold; the "|" after the 5000 characters shows
	// that the end is not cut off.
	const std::string longL( 5000, 'x' );
	const vtk_Error longErrorL( "%s|", longL.c_str() );
	EXPECT_EQ( std::string( longErrorL.what() ), "vtk_Error " + longL + "|" );
	EXPECT_STREQ( longErrorL.className(), "vtk_Error" );

	vtk_Error copyL( longErrorL );
	EXPECT_STREQ( copyL.what(), longErrorL.what() );
	copyL = vtk_Error( "short" );
	EXPECT_STREQ( copyL.what(), "vtk_Error short" );
	const vtk_Error& sameL = copyL;
	copyL = sameL;
	EXPECT_STREQ( copyL.what(), "vtk_Error short" );
	// A default error has no message at all: message() is null, while what() gives an empty string
	// without the class name.
	copyL = vtk_Error();
	EXPECT_EQ( copyL.message(), nullptr );
	EXPECT_STREQ( copyL.what(), "" );
}
