// Converter modules on a carrier: copying, sharing and removing items, the status word,
// upright correction, background suppression and histogram equalisation.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eim_ByteImage.h"
#include "eim_ImageInfo.h"
#include "egp_SpatialGraph.h"
#include "egp_Alignment.h"
#include "epi_CommonDCR.h"
#include "epi_Converters.h"
#include "epi_Init.h"
#include "esm_MemStream.h"
#include "opencv_reference.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Empty fixture: the set-up these tests share comes from InitAllTest.
	class ConverterTest : public InitAllTest
	{
	};

	// a horizontal gradient with a bright square
	eim_ByteImage testImage( int32 wA, int32 hA )
	{
		// The gradient runs from 20 to just below 170, so the square at 230 stands apart from it.
		// For 40 x 30 the square covers columns 13 to 19 and rows 10 to 14.
		eim_ByteImage iL;
		iL.size( wA, hA );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) iL.pixel( xL, yL ) = uint8( 20 + ( 150 * xL ) / wA );
		for( int32 yL = hA / 3; yL < hA / 2; yL++ )
			for( int32 xL = wA / 3; xL < wA / 2; xL++ ) iL.pixel( xL, yL ) = 230;
		return iL;
	}

	// The image is later read back under epi_MAIN_BYTE_IMAGE. Each call gives a new carrier, so
	// what one converter writes does not reach the next case.
	epi_CommonDCR carrier( const eim_ByteImage& imageA )
	{
		epi_CommonDCR cL;
		imageA >> cL;
		return cL;
	}

	// The cast is unchecked, so idA must name an item that really is a byte image.
	const eim_ByteImage& byteImage( const epi_CommonDCR& cA, uint32 idA ) { return static_cast< const eim_ByteImage& >( cA.get( idA ) ); }

	// Leaves the form to fromData's default, which is text here; binary cases pass esm_IO_BINARY
	// themselves.
	template< class T > T readText( const std::string& textA ) { return fromData< T >( textA ); }

	// the converter written in text and read back from a module stream, as model data holds it
	template< class T > std::string moduleText( const T& cnvA ) { return toText( cnvA ); }

	// Nodes run round the square from the minimum corner, so node 0 holds the smallest x and y and
	// node 2 the largest. Later checks use this pair as the two corners of the bounding box.
	// square( 100, 80, 20 ) puts node 0 at (80, 60) and node 2 at (120, 100).
	egp_SpatialGraph square( float cxA, float cyA, float halfA )
	{
		egp_SpatialGraph gL;
		const float offL[ 4 ][ 2 ] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
		for( int32 iL = 0; iL < 4; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( cxA + halfA * offL[ iL ][ 0 ], cyA + halfA * offL[ iL ][ 1 ], 2.0f );
		}
		// The orientation is kept apart from the node positions, so it has to be set as well;
		// identity means no rotation.
		gL.principalMatE.toIdentity();
		return gL;
	}
}

TEST_F( ConverterTest, CopyAndReferenceItems )
{
	eim_ByteImage imageL = testImage( 40, 30 );
	std::string headL = moduleText( epi_CopyCnv() );
	// The text of an empty converter serves as a frame: action lines are put in just before the
	// end marker, so the header stays exactly as the writer made it.
	size_t cutL = headL.find( "end_of_list" );
	// Without the marker, substr( npos ) in the lambda below would throw, so the test stops here
	// and shows the text.
	ASSERT_NE( cutL, std::string::npos ) << headL;
	auto withLines = [ & ]( const std::string& linesA ) { return headL.substr( 0, cutL ) + linesA + headL.substr( cutL ); };

	// Two spellings of one action: the short alias without "to", and the full id with a tab and
	// "to". Both must parse to equal actions, and convert() gives back the full spelling whichever
	// was read.
	epi_CopyCnv copyL = readText< epi_CopyCnv >( withLines( "copy MainImage epi_TEMP_IMAGE\n" ) );
	epi_CopyCnv copyToL = readText< epi_CopyCnv >( withLines( "copy      epi_MAIN_BYTE_IMAGE\tto epi_TEMP_IMAGE\n" ) );
	ASSERT_EQ( copyL.actionListE.size(), 1 );
	EXPECT_TRUE( copyL.actionListE[ 0 ] == copyToL.actionListE[ 0 ] );
	EXPECT_STREQ( copyL.convert( copyL.actionListE[ 0 ] ).cStr(), "copy      epi_MAIN_BYTE_IMAGE\tto epi_TEMP_IMAGE" );

	epi_CommonDCR cL = carrier( imageL );
	epi_CommonDCR outL = copyL.in( cL ).out();
	eim_ByteImage& mainL = static_cast< eim_ByteImage& >( outL.get( epi_MAIN_BYTE_IMAGE ) );
	// The write comes after the conversion. A true copy keeps the old value 20 under
	// epi_TEMP_IMAGE, while a shared item would show 255.
	mainL.pixel( 0, 0 ) = 255;
	EXPECT_EQ( byteImage( outL, epi_TEMP_IMAGE ).pixel( 0, 0 ), imageL.pixel( 0, 0 ) );

	// The second line removes an item this test never put in the carrier, so the run also shows
	// that removing an absent item is no error.
	epi_CopyCnv refL = readText< epi_CopyCnv >( withLines( "reference MainImage to epi_TEMP_IMAGE\nremove epi_MAIN_UV_IMAGE\n" ) );
	epi_CommonDCR c2L = carrier( imageL );
	epi_CommonDCR out2L = refL.in( c2L ).out();
	// With a reference both ids lead to one image, so a write through the main id shows under the
	// temporary one. This is the opposite of the copy case above.
	static_cast< eim_ByteImage& >( out2L.get( epi_MAIN_BYTE_IMAGE ) ).pixel( 1, 1 ) = 7;
	EXPECT_EQ( byteImage( out2L, epi_TEMP_IMAGE ).pixel( 1, 1 ), 7 );

	// remove, then the stream forms
	epi_CopyCnv removeL = readText< epi_CopyCnv >( withLines( "remove epi_TEMP_IMAGE\n" ) );
	// out2L still holds one image under two ids. Removing one id must leave the other in place.
	epi_CommonDCR out3L = removeL.in( out2L ).out();
	EXPECT_FALSE( out3L.contains( epi_TEMP_IMAGE ) );
	EXPECT_TRUE( out3L.contains( epi_MAIN_BYTE_IMAGE ) );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// Finding the remove action at index 1 shows that the order of the list survives both
		// forms. Order matters because actions can build on each other.
		epi_CopyCnv backL = fromData< epi_CopyCnv >( toText( refL, ioL ), ioL );
		ASSERT_EQ( backL.actionListE.size(), 2 );
		EXPECT_STREQ( backL.convert( backL.actionListE[ 1 ] ).cStr(), "remove    epi_MAIN_UV_IMAGE" );
	}

	// The error quotes the whole line for an unknown command, but just the word for an unknown
	// item name.
	EXPECT_NE( errorOf( [ & ] { readText< epi_CopyCnv >( withLines( "move MainImage epi_TEMP_IMAGE\n" ) ); } ).find( "unhandled command 'move MainImage epi_TEMP_IMAGE'" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [ & ] { readText< epi_CopyCnv >( withLines( "remove MainUV\n" ) ); } ).find( "could not parse 'MainUV'" ), std::string::npos );
	ebs_IntArr shortL;
	shortL.size( 2 );
	// convert() needs three values per action, so a list of two is refused by a size check with
	// both numbers in the message.
	EXPECT_EQ( errorOf( [ & ] { copyL.convert( shortL ); } ),
	           "ert_Error ebs_String epi_CopyCnv::convert( const ebs_IntArr& actionA ) const:actionA has size '2' < 3 " );
}

TEST_F( ConverterTest, BinaryActionsMustHaveThreeValues )
{
	epi_CopyCnv cL;
	cL.addAction( 1, epi_MAIN_BYTE_IMAGE, epi_TEMP_IMAGE );
	// Cuts the action to two values behind addAction's back. Writing it still succeeds; the reader
	// is the one that counts the values and names the action by its index.
	cL.actionListE[ 0 ].size( 2, true );
	std::string dataL = toText( cL, esm_IO_BINARY );
	EXPECT_NE( errorOf( [ & ] { fromData< epi_CopyCnv >( dataL, esm_IO_BINARY ); } ).find( "action 0 has 2 values instead of 3" ), std::string::npos );
}

TEST_F( ConverterTest, StatusWord )
{
	epi_StatusCnv sL;
	// With an and-mask of 0 the old word drops out, so the result is the xor word whatever came
	// in: ( 0x80000013 & 0 ) ^ 0x80000000 = 0x80000000.
	sL.statusAndE = 0u;
	sL.statusXorE = 0x80000000u;
	std::string textL = toText( sL );
	EXPECT_NE( textL.find( "#new status = ( (old status) & (status and) ) ^ (status xor)\n" ), std::string::npos );
	epi_StatusCnv backL = readText< epi_StatusCnv >( textL );
	epi_CommonDCR cL = carrier( testImage( 8, 8 ) );
	cL.statusE = 0x80000013u;
	EXPECT_EQ( backL.in( cL ).out().statusE, 0x80000000u );
	cL.statusE = 0x13u;
	// A different old word ends at the same 0x80000000, and approved() is true for it.
	EXPECT_TRUE( backL.in( cL ).out().approved() );
	// The cast to ebs_Object picks the assignment that takes the base class, which checks the
	// class at run time. An assignment between two epi_StatusCnv would not reach that check.
	EXPECT_EQ( errorOf( [ & ] { sL.operator=( static_cast< const ebs_Object& >( epi_CopyCnv() ) ); } ),
	           "ert_Error ebs_Object& epi_StatusCnv::operator=( const ebs_Object& objectA ) : cannot convert class 'epi_CopyCnv&' into 'epi_StatusCnv&'" );
}

TEST_F( ConverterTest, UprightCorrection )
{
	eim_ByteImage imageL = testImage( 200, 160 );
	// Each run gets its own carrier with a default image information, so a box or polygon found
	// afterwards was filled in by the converter. The rotation centre is returned too because the
	// converter is local to the lambda.
	auto run = [ & ]( const egp_SpatialGraph& gA ) {
		epi_CommonDCR cL = carrier( imageL );
		cL.set( epi_MAIN_IMAGE_INFO, eim_ImageInfo() );
		cL.set( epi_MAIN_SPATIAL_GRAPH, gA );
		epi_PosCorCnv pL;
		epi_CommonDCR outL = pL.in( cL ).out();
		return std::make_pair( outL, pL.rotationCenter() );
	};

	// upright graph: the image is unchanged and the box is the graph's
	auto [ plainL, c0L ] = run( square( 100, 80, 20 ) );
	// With no roll the image must stay the same byte for byte; a resampling pass could already
	// change grey values.
	const eim_ByteImage& sameL = byteImage( plainL, epi_MAIN_BYTE_IMAGE );
	EXPECT_EQ( std::vector< uint8 >( sameL.data(), sameL.data() + sameL.size() ), std::vector< uint8 >( imageL.data(), imageL.data() + imageL.size() ) );
	const eim_ImageInfo& infoL = plainL.imageInfo( epi_MAIN_IMAGE_INFO );
	// Half size 20 about (100, 80) gives x from 80 to 120 and y from 60 to 100. The polygon has
	// the four corners of the square.
	EXPECT_EQ( infoL.boundingBoxE, ets_FloatRect( 80, 60, 120, 100 ) );
	EXPECT_EQ( infoL.boundingPolygonE.size(), 4 );

	// rolled by 0.3 about (100.4, 80.6): turned about (100, 81)
	egp_SpatialGraph rolledL = square( 100.4f, 80.6f, 20 );
	// Turns the graph in place about its own centre, so the centre stays at (100.4, 80.6) and just
	// the roll changes.
	rolledL.rotateZ( 0.3, ets_Float3DVec( 100.4f, 80.6f, 2 ), rolledL, 0xFFFFFFFFu );
	// The checks below depend on this roll, so a wrong angle stops the test here and is not blamed
	// on the converter.
	ASSERT_NEAR( rolledL.roll(), 0.3f, 1e-4 );
	auto [ turnedL, cL ] = run( rolledL );
	// The centre is rounded to whole pixels: 100.4 becomes 100 and 80.6 becomes 81.
	EXPECT_EQ( cL.x, 100.0f );
	EXPECT_EQ( cL.y, 81.0f );
	const egp_SpatialGraph& gL = turnedL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	EXPECT_NEAR( gL.roll(), 0.0f, 1e-4 );
	// Once upright, the diagonal from node 0 to node 2 is (40, 40) again, twice the half size.
	// Differences are compared because turning about the rounded centre shifts the graph slightly.
	EXPECT_NEAR( gL.node( 2 ).posE.x - gL.node( 0 ).posE.x, 40.0f, 1e-3 );
	EXPECT_NEAR( gL.node( 2 ).posE.y - gL.node( 0 ).posE.y, 40.0f, 1e-3 );
	eim_ByteImage wantL;
	// The expected image uses the graph's own roll and the rounded centre, so the bytes match
	// exactly if the converter makes the same call.
	wantL.rotate( imageL, rolledL.roll(), ets_Int2DVec( 100, 81 ) );
	const eim_ByteImage& gotL = byteImage( turnedL, epi_MAIN_BYTE_IMAGE );
	EXPECT_EQ( std::vector< uint8 >( gotL.data(), gotL.data() + gotL.size() ), std::vector< uint8 >( wantL.data(), wantL.data() + wantL.size() ) );
	// Guards against a pass by doing nothing: the turned image has to differ from the source.
	EXPECT_NE( std::vector< uint8 >( gotL.data(), gotL.data() + gotL.size() ), std::vector< uint8 >( imageL.data(), imageL.data() + imageL.size() ) );

	// centre left of the image: no rotation however large the roll
	egp_SpatialGraph outsideL = square( -30, 80, 10 );
	// The centre lies at x = -30, outside the image. Image and graph are both left alone, so the
	// roll of 1.0 is still there afterwards; turning just one would part the graph from the
	// picture.
	outsideL.rotateZ( 1.0, ets_Float3DVec( -30, 80, 2 ), outsideL, 0xFFFFFFFFu );
	auto [ leftL, cLeftL ] = run( outsideL );
	const eim_ByteImage& leftImageL = byteImage( leftL, epi_MAIN_BYTE_IMAGE );
	EXPECT_EQ( std::vector< uint8 >( leftImageL.data(), leftImageL.data() + leftImageL.size() ), std::vector< uint8 >( imageL.data(), imageL.data() + imageL.size() ) );
	EXPECT_NEAR( leftL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).roll(), 1.0f, 1e-4 );

	// no image information: fails before any output is made
	epi_CommonDCR bareL = carrier( imageL );
	bareL.set( epi_MAIN_SPATIAL_GRAPH, square( 10, 10, 2 ) );
	epi_PosCorCnv pL;
	// The output goes to an id the carrier lacks, so an output created before the failure would
	// show up in contains().
	pL.outImageIdE = epi_TEMP_IMAGE;
	// in() alone raises the error: the inputs are checked and processed there, not in out().
	EXPECT_NE( errorOf( [ & ] { pL.in( bareL ); } ).find( "input image info 'epi_MAIN_IMAGE_INFO' not found in data carrier" ), std::string::npos );
	EXPECT_FALSE( bareL.contains( epi_TEMP_IMAGE ) );
	epi_PosCorCnv backL = readText< epi_PosCorCnv >( toText( pL ) );
	EXPECT_EQ( backL.outImageIdE, epi_TEMP_IMAGE );
}

TEST_F( ConverterTest, BackgroundSuppressionRunsOnceUnlessEnforced )
{
	eim_ByteImage imageL = testImage( 60, 40 );
	epi_CommonDCR cL = carrier( imageL );
	eim_ImageInfo infoL;
	// In the 60 x 40 image this box holds the point (25, 20), with the gradient value 82, and
	// leaves out (1, 1), with 22.
	infoL.boundingBoxE = ets_FloatRect( 15, 10, 40, 30 );
	cL.set( epi_MAIN_IMAGE_INFO, infoL );
	epi_BckSupCnv bL;
	// epi_WAIVE works on an image whose information is not yet marked as suppressed and skips one
	// that is. The first run sets that mark.
	bL.actionTypeE = epi_WAIVE;
	bL.sectionTypeE = epi_BOUNDING_BOX;
	epi_BckSupCnv textL = readText< epi_BckSupCnv >( toText( bL ) );
	EXPECT_EQ( textL.actionTypeE, epi_WAIVE );
	EXPECT_EQ( textL.sectionTypeE, epi_BOUNDING_BOX );
	epi_CommonDCR outL = textL.in( cL ).out();
	EXPECT_TRUE( outL.imageInfo( epi_MAIN_IMAGE_INFO ).backgroundSuppressionE );
	const eim_ByteImage& onceL = byteImage( outL, epi_MAIN_BYTE_IMAGE );
	EXPECT_NE( onceL.pixel( 1, 1 ), imageL.pixel( 1, 1 ) );     // outside the box: toned down
	EXPECT_EQ( onceL.pixel( 25, 20 ), imageL.pixel( 25, 20 ) ); // inside: kept
	// The bytes are copied out because the image in outL is overwritten next, while this first
	// result is needed for the last comparison.
	std::vector< uint8 > firstL( onceL.data(), onceL.data() + onceL.size() );

	// the flag is set: waived the second time, enforced it suppresses again
	static_cast< eim_ByteImage& >( outL.get( epi_MAIN_BYTE_IMAGE ) ) = imageL;
	epi_CommonDCR againL = textL.in( outL ).out();
	const eim_ByteImage& twiceL = byteImage( againL, epi_MAIN_BYTE_IMAGE );
	EXPECT_EQ( twiceL.pixel( 1, 1 ), imageL.pixel( 1, 1 ) );
	// epi_ENFORCE ignores the flag. It starts from the same original pixels and box as the first
	// run, so the result must be identical byte for byte.
	textL.actionTypeE = epi_ENFORCE;
	const eim_ByteImage& enforcedL = byteImage( textL.in( againL ).out(), epi_MAIN_BYTE_IMAGE );
	EXPECT_EQ( std::vector< uint8 >( enforcedL.data(), enforcedL.data() + enforcedL.size() ), firstL );

	// no information at all and the polygon section
	epi_BckSupCnv noneL;
	// The section type is left at its default, which asks for a bounding polygon. With both
	// information ids unused there is nowhere to take one from, and the fallback action does not
	// cover that.
	noneL.actionTypeE = epi_FALLBACK;
	noneL.inImageInfoIdE = epi_UNUSED;
	noneL.outImageInfoIdE = epi_UNUSED;
	EXPECT_NE( errorOf( [ & ] { noneL.in( carrier( imageL ) ); } ).find( "void epi_BckSupCnv::inProcess() const: no bounding polygon available" ), std::string::npos );
	// The whole-image section needs no image information. The sub box is given in fractions of the
	// section: a quarter to three quarters of 60 x 40 is x 15 to 45 and y 10 to 30, so (2, 2) is
	// outside and (30, 20) inside.
	noneL.sectionTypeE = epi_WHOLE_IMAGE;
	noneL.subBoxE = ets_FloatRect( 0.25f, 0.25f, 0.75f, 0.75f );
	const eim_ByteImage& wholeL = byteImage( noneL.in( carrier( imageL ) ).out(), epi_MAIN_BYTE_IMAGE );
	EXPECT_NE( wholeL.pixel( 2, 2 ), imageL.pixel( 2, 2 ) );
	EXPECT_EQ( wholeL.pixel( 30, 20 ), imageL.pixel( 30, 20 ) );
}

TEST_F( ConverterTest, HistogramEqualisationOverTheClippedBox )
{
	eim_ByteImage imageL = testImage( 50, 40 );
	epi_CommonDCR cL = carrier( imageL );
	eim_ImageInfo infoL;
	// The minimum is cut to whole pixels, 30 and 20, and the maximum is pulled back to 49 and 39.
	infoL.boundingBoxE = ets_FloatRect( 30.7f, 20.2f, 80, 70 ); // partly outside
	cL.set( epi_MAIN_IMAGE_INFO, infoL );
	epi_HstEquCnv hL = readText< epi_HstEquCnv >( toText( epi_HstEquCnv() ) );
	const eim_ByteImage& gotL = byteImage( hL.in( cL ).out(), epi_MAIN_BYTE_IMAGE );

	// histogram of the box clipped to the image's last row and column, (30, 20)-(49, 39),
	// cumulative counts scaled to 255
	std::vector< int64 > histL( 256, 0 );
	int64 totalL = 0;
	// The upper limits are exclusive, so the box has 19 x 19 = 361 pixels. Column 49 and row 39
	// are not counted, although they are mapped later.
	for( int32 yL = 20; yL < 39; yL++ )
		for( int32 xL = 30; xL < 49; xL++ )
		{
			histL[ imageL.pixel( xL, yL ) ]++;
			totalL++;
		}
	std::vector< int64 > cumL( 256, 0 );
	int64 sL = 0;
	// Running sum: entry v counts the box pixels with a grey value of v or less.
	for( int32 vL = 0; vL < 256; vL++ ) cumL[ size_t( vL ) ] = ( sL += histL[ size_t( vL ) ] );
	// The table built from the box is applied to the whole image. Column 35 has grey value 125 and
	// the box has six columns up to that value, so 114 * 255 / 361 gives 80. Values darker than
	// the box go to 0 and the square at 230 goes to 255.
	for( int32 yL = 0; yL < 40; yL += 3 )
		for( int32 xL = 0; xL < 50; xL += 7 )
			EXPECT_EQ( gotL.pixel( xL, yL ), uint8( cumL[ imageL.pixel( xL, yL ) ] * 255 / totalL ) ) << xL << "," << yL;
	// Read from the input carrier, not from an output: the converter works on the items of the
	// carrier passed to in().
	EXPECT_TRUE( cL.imageInfo( epi_MAIN_IMAGE_INFO ).histogramEqualizationE );

	epi_HstEquCnv badL;
	// This section type exists in the enumeration but has no case in this converter, so it must
	// end in an error and not in a silent default.
	badL.sectionTypeE = epi_GRAPH_BOUNDING_BOX;
	EXPECT_NE( errorOf( [ & ] { badL.in( cL ); } ).find( "void epi_HstEquCnv::inProcess() const: unhandled image section type epi_GRAPH_BOUNDING_BOX" ),
	           std::string::npos );
	epi_HstEquCnv missingL;
	missingL.inImageInfoIdE = epi_TEMP_IMAGE_INFO;
	EXPECT_NE( errorOf( [ & ] { missingL.in( cL ); } ).find( "input image info 'epi_TEMP_IMAGE_INFO' not found in data carrier" ), std::string::npos );
}

namespace
{
	// a converter whose outputs share one item is refused when it is read and when it runs: the output made
	// present second would replace the first while the converter still writes into it
	template< class T > void expectSharedOutputsRefused( const T& cnvA, const char* classA, const char* sharedA )
	{
		eim_ByteImage imageL = testImage( 40, 30 );
		const std::string sharedL = std::string( ": two outputs name the same item '" ) + sharedA + "'";
		// Writing the faulty converter succeeds in both forms; it is the reader that refuses it,
		// and its message names the class and the shared item.
		for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
			EXPECT_NE( errorOf( [ & ] { fromData< T >( toText( cnvA, ioL ), ioL ); } ).find( std::string( "esm_InStream& " ) + classA + "::read( esm_InStream& inA )" + sharedL ),
			           std::string::npos ) << classA << " " << ioL;
		epi_CommonDCR cL = carrier( imageL );
		// Box, polygon and graph are supplied so that none of the three converters can stop at a
		// missing input first. The error then has to come from the check of the outputs.
		eim_ImageInfo infoL;
		infoL.boundingBoxE = ets_FloatRect( 10, 8, 30, 24 );
		infoL.boundingPolygonE = square( 20, 16, 8 ).convexHull();
		cL.set( epi_MAIN_IMAGE_INFO, infoL );
		cL.set( epi_MAIN_SPATIAL_GRAPH, square( 20, 16, 8 ) );
		EXPECT_NE( errorOf( [ & ] { cnvA.in( cL ); } ).find( std::string( "void " ) + classA + "::inProcess() const" + sharedL ), std::string::npos ) << classA;
		// the carrier keeps its items as they were
		const eim_ByteImage& keptL = byteImage( cL, epi_MAIN_BYTE_IMAGE );
		// The check must come before any output is made, so the image is compared byte for byte.
		EXPECT_EQ( std::vector< uint8 >( keptL.data(), keptL.data() + keptL.size() ), std::vector< uint8 >( imageL.data(), imageL.data() + imageL.size() ) ) << classA;
		// When the shared item is the information, making the image output would have replaced it
		// with another class; the class id shows that it did not.
		EXPECT_EQ( cL.get( epi_MAIN_IMAGE_INFO ).classId().idE, uint32( eim_ImageInfo_ID ) ) << classA;
	}
}

TEST_F( ConverterTest, OutputsSharingAnItemAreRefused )
{
	epi_HstEquCnv hL;
	// The information output stays at its default, epi_MAIN_IMAGE_INFO, so moving just the image
	// output there makes the clash.
	hL.outImageIdE = epi_MAIN_IMAGE_INFO;
	expectSharedOutputsRefused( hL, "epi_HstEquCnv", "epi_MAIN_IMAGE_INFO" );
	// Both outputs are now moved to an id that is not in the carrier. The check thus compares the
	// ids themselves and does not depend on an existing item.
	hL.outImageIdE = epi_TEMP_IMAGE;
	hL.outImageInfoIdE = epi_TEMP_IMAGE;
	expectSharedOutputsRefused( hL, "epi_HstEquCnv", "epi_TEMP_IMAGE" );

	epi_BckSupCnv bL;
	bL.sectionTypeE = epi_BOUNDING_BOX;
	// The same clash from the other side: the information output is moved onto the default image
	// output.
	bL.outImageInfoIdE = epi_MAIN_BYTE_IMAGE;
	expectSharedOutputsRefused( bL, "epi_BckSupCnv", "epi_MAIN_BYTE_IMAGE" );

	epi_PosCorCnv pL;
	// This converter has three outputs, so the graph is tried against the information and then
	// against the image.
	pL.outGraphIdE = epi_MAIN_IMAGE_INFO;
	expectSharedOutputsRefused( pL, "epi_PosCorCnv", "epi_MAIN_IMAGE_INFO" );
	pL.outGraphIdE = epi_MAIN_BYTE_IMAGE;
	expectSharedOutputsRefused( pL, "epi_PosCorCnv", "epi_MAIN_BYTE_IMAGE" );

	// outputs on items of their own, and the one unused information of the suppression, still read
	pL.outGraphIdE = epi_TEMP_SPATIAL_GRAPH;
	EXPECT_EQ( readText< epi_PosCorCnv >( toText( pL ) ).outGraphIdE, epi_TEMP_SPATIAL_GRAPH );
	// epi_UNUSED means that no item is written, so it cannot clash with the image output.
	bL.outImageInfoIdE = epi_UNUSED;
	EXPECT_EQ( fromData< epi_BckSupCnv >( toText( bL, esm_IO_BINARY ), esm_IO_BINARY ).outImageInfoIdE, epi_UNUSED );
}

TEST_F( ConverterTest, CropAndResizeAroundTheInfoBox )
{
	eim_ByteImage imageL = testImage( 320, 240 );
	auto carrierWithBox = [ & ]( const ets_FloatRect& boxA ) {
		epi_CommonDCR cL = carrier( imageL );
		eim_ImageInfo infoL;
		infoL.boundingBoxE = boxA;
		cL.set( epi_MAIN_IMAGE_INFO, infoL );
		return cL;
	};
	epi_CrpRszCnv defL;
	uint32 bitsL = 0;
	// Compares the bit pattern, since the default must be exactly the float nearest to 0.7; a
	// tolerance would hide a changed last bit.
	memcpy( &bitsL, &defL.objectSizeRatioE, 4 );
	EXPECT_EQ( bitsL, 0x3F333333u );
	epi_CrpRszCnv crL = readText< epi_CrpRszCnv >( toText( defL ) );
	epi_CommonDCR cL = carrierWithBox( ets_FloatRect( 40, 40, 80, 80 ) );
	cL.set( epi_MAIN_SPATIAL_GRAPH, square( 60, 60, 20 ) );
	epi_CommonDCR outL = crL.in( cL ).out();
	const eim_ByteImage& outImageL = byteImage( outL, epi_MAIN_BYTE_IMAGE );
	EXPECT_EQ( outImageL.width(), 128 );
	EXPECT_EQ( outImageL.height(), 128 );
	// the box scaled by 1 / 0.7 about its centre, as far as the resampling used it
	const ets_FloatRect& roiL = static_cast< const ets_FloatRectObj& >( outL.get( epi_MAIN_ROI ) ).rect;
	// The object is to fill 0.7 of the output, so the half size 20 grows to about 28.57 and the
	// region runs from 31.43 to 88.57. The tolerance of 1 leaves room for the rounding to whole
	// pixels.
	double halfL = 20.0 / 0.7;
	EXPECT_NEAR( roiL.vecMin.x, 60 - halfL, 1.0 );
	EXPECT_NEAR( roiL.vecMax.x, 60 + halfL, 1.0 );
	EXPECT_NEAR( roiL.vecMin.y, 60 - halfL, 1.0 );
	EXPECT_NEAR( roiL.vecMax.y, 60 + halfL, 1.0 );
	// positions follow into the output frame
	const ets_FloatRect& boxL = outL.imageInfo( epi_MAIN_IMAGE_INFO ).boundingBoxE;
	// The scale comes from the region actually used. With 31 to 89 it is 128 / 58, about 2.207, so
	// the box corner 40 lands at ( 40 - 31 ) * 2.207, about 19.86.
	double fL = 128.0 / ( int32( roiL.vecMax.x ) - int32( roiL.vecMin.x ) );
	EXPECT_NEAR( boxL.vecMin.x, ( 40 - int32( roiL.vecMin.x ) ) * fL, 1e-3 );
	EXPECT_NEAR( boxL.vecMax.y, ( 80 - int32( roiL.vecMin.y ) ) * fL, 1e-3 );
	const egp_SpatialGraph& gL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	// The input graph's corners were those of the box, so both must still agree after the mapping.
	EXPECT_NEAR( gL.node( 0 ).posE.x, boxL.vecMin.x, 1e-3 );
	EXPECT_NEAR( gL.node( 2 ).posE.y, boxL.vecMax.y, 1e-3 );
	// fully inside the image: no suppression, the plain resampling
	eim_ByteImage plainL;
	// Rounds to the nearest pixel by floor( x + 0.5 ), giving 31 and 89. Equal bytes show that
	// nothing but the resampling touched the image.
	plainL.rescale( imageL, ets_IntRect( int32( std::floor( 60 - halfL + 0.5 ) ), int32( std::floor( 60 - halfL + 0.5 ) ),
	                                     int32( std::floor( 60 + halfL + 0.5 ) ), int32( std::floor( 60 + halfL + 0.5 ) ) ), 128, 128 );
	EXPECT_EQ( std::vector< uint8 >( outImageL.data(), outImageL.data() + outImageL.size() ), std::vector< uint8 >( plainL.data(), plainL.data() + plainL.size() ) );

	// a zero box: an error when enforced, the whole image at scale 1 as fallback
	epi_CrpRszCnv enforceL;
	enforceL.actionTypeE = epi_ENFORCE;
	EXPECT_NE( errorOf( [ & ] { enforceL.in( carrierWithBox( ets_FloatRect() ) ); } ).find( "bounding box of image info is zero" ), std::string::npos );
	// The default action falls back to the whole image without the 0.7 margin. To fit the square
	// output, the height 240 grows to 320 about the centre 120, hence -40 to 280.
	epi_CommonDCR wholeL = defL.in( carrierWithBox( ets_FloatRect() ) ).out();
	const ets_FloatRect& wroiL = static_cast< const ets_FloatRectObj& >( wholeL.get( epi_MAIN_ROI ) ).rect;
	EXPECT_NEAR( wroiL.vecMin.x, 0, 1.0 );
	EXPECT_NEAR( wroiL.vecMax.x, 320, 1.0 );
	EXPECT_NEAR( wroiL.vecMin.y, -40, 1.0 ); // widened to the square output
	EXPECT_NEAR( wroiL.vecMax.y, 280, 1.0 );
	// a region larger than the image on every side: the output outside the image is filled
	// by the background suppression, the image part is the plain resampling
	epi_CommonDCR bigL = defL.in( carrierWithBox( ets_FloatRect( 0, 0, 320, 240 ) ) ).out();
	const ets_FloatRect& broiL = static_cast< const ets_FloatRectObj& >( bigL.get( epi_MAIN_ROI ) ).rect;
	const eim_ByteImage& bimgL = byteImage( bigL, epi_MAIN_BYTE_IMAGE );
	eim_ByteImage rawL;
	// Resampling the same region without suppression gives the reference against which changed
	// pixels are counted.
	rawL.rescale( imageL, ets_IntRect( broiL ), 128, 128 );
	int32 changedTopL = 0, changedMiddleL = 0;
	for( int32 xL = 0; xL < 128; xL++ )
	{
		// At 128 / 457 the image starts near output row 30 and covers about columns 19 to 109.
		// Rows 0 to 19 are therefore outside it, while columns 30 to 99 of row 64 are well inside.
		for( int32 yL = 0; yL < 20; yL++ ) changedTopL += bimgL.pixel( xL, yL ) != rawL.pixel( xL, yL );
		if( xL >= 30 && xL < 100 ) changedMiddleL += bimgL.pixel( xL, 64 ) != rawL.pixel( xL, 64 );
	}
	// Asks for a quarter of the 128 x 20 pixels to differ, not every one, since a filled pixel may
	// happen to equal the plain one.
	EXPECT_GT( changedTopL, 128 * 5 );
	EXPECT_EQ( changedMiddleL, 0 );

	// sizes are checked, height first
	epi_CrpRszCnv zeroL;
	// Both sizes are wrong, and the message names the height. Once the height is valid, the width
	// is reported.
	zeroL.widthE = 0;
	zeroL.heightE = 0;
	EXPECT_NE( errorOf( [ & ] { zeroL.in( carrierWithBox( ets_FloatRect( 40, 40, 80, 80 ) ) ); } ).find( "heightE = 0 is smaller or equal zero" ), std::string::npos );
	zeroL.heightE = 5;
	EXPECT_NE( errorOf( [ & ] { zeroL.in( carrierWithBox( ets_FloatRect( 40, 40, 80, 80 ) ) ); } ).find( "widthE = 0 is smaller or equal zero" ), std::string::npos );

	// crop only: a one-to-one window whose left edge is the centre minus half the width
	epi_CrpRszCnv cropL;
	cropL.cropOnlyE = true;
	cropL.widthE = 100;
	cropL.heightE = 50;
	epi_CommonDCR cutL = cropL.in( carrierWithBox( ets_FloatRect( 100.6f, 90, 140, 130 ) ) ).out();
	const eim_ByteImage& cutImageL = byteImage( cutL, epi_MAIN_BYTE_IMAGE );
	ASSERT_EQ( cutImageL.width(), 100 );
	// The centre 120.3 minus 50 is 70.3, cut to 70; vertically 110 - 25 = 85. Without scaling,
	// output (10, 10) is exactly input (80, 95).
	int32 x0L = int32( ( 100.6 + 140 ) / 2 - 50 );
	EXPECT_EQ( cutImageL.pixel( 10, 10 ), imageL.pixel( x0L + 10, 85 + 10 ) );

	// data of version 2.00: no poi ids, sizes or crop flag; the aspect lock is on
	epi_CrpRszCnv oldL;
	// Switched off so that a true value after reading can only come from the reader's rule for old
	// data, not from the text.
	oldL.lockAspectRatioE = false;
	std::string textL = toText( oldL );
	// Removes the first line holding the key, with its line break. The assertion leaves just this
	// lambda, so a missing key marks the test as failed but the remaining lines are still handled.
	auto dropLine = [ & ]( const char* keyA ) {
		size_t pL = textL.find( keyA );
		ASSERT_NE( pL, std::string::npos ) << keyA;
		textL.erase( pL, textL.find( '\n', pL ) - pL + 1 );
	};
	for( const char* kL : { "in poi cluster id", "out poi cluster id", "lock aspect ratio", "src width", "src height", "crop only" } ) dropLine( kL );
	// The search text holds the current version number and has to follow it: if it is not found,
	// replace() throws.
	textL.replace( textL.find( "epi_CrpRszCnv version = 2.03" ), strlen( "epi_CrpRszCnv version = 2.03" ), "epi_CrpRszCnv version = 2.00" );
	EXPECT_TRUE( readText< epi_CrpRszCnv >( textL ).lockAspectRatioE );
	epi_CrpRszCnv binL = fromData< epi_CrpRszCnv >( toText( cropL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_TRUE( binL.cropOnlyE );
	EXPECT_EQ( binL.widthE, 100 );
}

TEST_F( ConverterTest, TransformOntoAReferenceGraph )
{
	// the detected graph is the reference turned by 0.2, scaled by 1.5 and shifted
	egp_SpatialGraph refL = square( 64, 64, 30 );
	// A copy, so that the reference keeps its positions while the transform writes the moved nodes
	// here.
	egp_SpatialGraph detL( refL );
	ets_Float3DAlt moveL;
	ets_Float3DMat rotL;
	rotL.zRotation( 0.2f );
	rotL *= 1.5f;
	moveL.set( ets_Float3DVec( 40, 25, 0 ), rotL );
	detL.transform( moveL, refL, 0xFFFFFFFFu );
	eim_ByteImage imageL = testImage( 240, 200 );
	epi_CommonDCR cL = carrier( imageL );
	cL.set( epi_MAIN_SPATIAL_GRAPH, detL );
	eim_ImageInfo infoL;
	// A box that fits nothing in the scene. The value 34 expected below can then only come from
	// the new graph.
	infoL.boundingBoxE = ets_FloatRect( 1, 1, 2, 2 );
	cL.set( epi_MAIN_IMAGE_INFO, infoL );

	epi_AltCnv aL;
	aL.dstRefObjRefE = refL;
	// The warped image goes to its own item so that the source can be checked for being untouched;
	// graph and information are replaced in place.
	aL.addTransform( epi_MAIN_BYTE_IMAGE, epi_TEMP_IMAGE );
	aL.addTransform( epi_MAIN_SPATIAL_GRAPH, epi_MAIN_SPATIAL_GRAPH );
	aL.addTransform( epi_MAIN_IMAGE_INFO, epi_MAIN_IMAGE_INFO );
	aL.addTransform( epi_TEMP_POI_CLUSTER, epi_TEMP_POI_CLUSTER ); // absent: skipped
	epi_AltCnv textL = readText< epi_AltCnv >( toText( aL ) );
	// The entry for the absent item stays in the list; it is skipped when the converter runs, not
	// dropped when it is read.
	ASSERT_EQ( textL.srcIdArrE.size(), 4 );
	epi_CommonDCR outL = textL.in( cL ).out();

	// The transform that was applied is left in the carrier as a 3D one. Its planar part must
	// match the fit of the detected graph onto the reference, and a33 = 1 keeps depth unscaled.
	const ets_Float3DAlt& effL = static_cast< const ets_Float3DAlt& >( outL.get( epi_TEMP_ALT ) );
	ets_Float2DAlt wantL = egp_alt( detL, refL, ets_RIGID );
	EXPECT_NEAR( effL.mat.a11, wantL.mat.a11, 1e-5 );
	EXPECT_NEAR( effL.mat.a12, wantL.mat.a12, 1e-5 );
	EXPECT_NEAR( effL.vec.x, wantL.vec.x, 1e-3 );
	EXPECT_EQ( effL.mat.a33, 1.0f );
	// the graph lands on the reference, the info follows the graph, the image is warped into 128 x 128
	const egp_SpatialGraph& gL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	for( int32 iL = 0; iL < 4; iL++ )
	{
		EXPECT_NEAR( gL.node( iL ).posE.x, refL.node( iL ).posE.x, 1e-2 );
		EXPECT_NEAR( gL.node( iL ).posE.y, refL.node( iL ).posE.y, 1e-2 );
	}
	// The left edge of the reference square: 64 - 30 = 34.
	EXPECT_NEAR( outL.imageInfo( epi_MAIN_IMAGE_INFO ).boundingBoxE.vecMin.x, 34, 1e-2 );
	EXPECT_EQ( outL.imageInfo( epi_MAIN_IMAGE_INFO ).boundingPolygonE.size(), 4 );
	const eim_ByteImage& warpedL = byteImage( outL, epi_TEMP_IMAGE );
	EXPECT_EQ( warpedL.width(), 128 );
	EXPECT_EQ( warpedL.height(), 128 );
	eim_ByteImage expectedL;
	expectedL.warp( imageL, wantL, 128, 128 );
	// One grey level of tolerance, since the two transforms are themselves compared only to within
	// a small tolerance above.
	EXPECT_NEAR( warpedL.pixel( 64, 64 ), expectedL.pixel( 64, 64 ), 1 );
	const eim_ByteImage& srcL = byteImage( outL, epi_MAIN_BYTE_IMAGE );
	EXPECT_EQ( std::vector< uint8 >( srcL.data(), srcL.data() + srcL.size() ), std::vector< uint8 >( imageL.data(), imageL.data() + imageL.size() ) );

	// no reference: the fixed transforms alone, pre first
	epi_AltCnv fixedL;
	ets_Float3DAlt preL, postL;
	// Shift by (1, 2), then double: (3, 4) becomes (4, 6) and then (8, 12). The other order would
	// give (7, 10), so the result shows which one runs first.
	preL.set( ets_Float3DVec( 1, 2, 0 ), ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 ) );
	postL.set( ets_Float3DVec(), ets_Float3DMat( 2, 0, 0, 0, 2, 0, 0, 0, 2 ) );
	fixedL.preAltRefE = preL;
	fixedL.postAltRefE = postL;
	ege_Cluster2D ptsL;
	ptsL.append( ets_Float2DVec( 3, 4 ) );
	epi_CommonDCR pL = carrier( imageL );
	pL.set( epi_MAIN_POI_CLUSTER, ptsL );
	fixedL.addTransform( epi_MAIN_POI_CLUSTER, epi_TEMP_POI_CLUSTER );
	epi_CommonDCR fixedOutL = fixedL.in( pL ).out();
	const ege_Cluster2D& movedL = static_cast< const ege_Cluster2D& >( fixedOutL.get( epi_TEMP_POI_CLUSTER ) );
	EXPECT_EQ( movedL[ 0 ], ets_Float2DVec( 8, 12 ) );

	// an item that cannot be transformed
	epi_AltCnv badL;
	// fixedOutL holds an item under this id because the previous run stored its transform there.
	// That matters: an absent item would be skipped and raise no error.
	badL.addTransform( epi_TEMP_ALT, epi_TEMP_ALT );
	EXPECT_NE( errorOf( [ & ] { badL.in( fixedOutL ); } ).find( "inProcess(): object of id 'epi_TEMP_ALT' is 'ets_Float3DAlt' and cannot be converted" ),
	           std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { badL.operator=( static_cast< const ebs_Object& >( epi_CopyCnv() ) ); } ),
	           "ert_Error ebs_Object& epi_AltCnv::operator=( const ebs_Object& objectA ): cannot convert class 'epi_CopyCnv&' into 'epi_AltCnv&'" );

	// binary data whose two id lists differ in length is rejected
	epi_AltCnv unevenL( aL );
	// Shortens one list behind addTransform, which fills both together. The ids are paired by
	// index, so the reader has to refuse lists of unequal length.
	unevenL.dstIdArrE.size( 3, true );
	EXPECT_NE( errorOf( [ & ] { fromData< epi_AltCnv >( toText( unevenL, esm_IO_BINARY ), esm_IO_BINARY ); } ).find( "4 source ids but 3 target ids" ), std::string::npos );
	epi_AltCnv binL = fromData< epi_AltCnv >( toText( aL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_EQ( binL.srcIdArrE.size(), 4 );
}

TEST_F( ConverterTest, GraphLayoutFromAStoredGraph )
{
	// reference layout: a square; carrier graph: that square moved and scaled; output layout: its centre and corners halfway
	egp_SpatialGraph refL = square( 0, 0, 10 );
	egp_SpatialGraph layoutL = square( 0, 0, 5 );
	// The fifth node has its own id and a z of 7, so it can be told apart from the corners, which
	// have z = 2.
	egp_SpatialNode& midL = static_cast< egp_SpatialNode& >( layoutL.addNode() );
	midL.idE = 9;
	midL.posE = ets_Float3DVec( 0, 0, 7 );
	egp_SpatialGraph detL = square( 100, 50, 20 );
	// Changes the orientation but moves no node, so the fit between the graphs stays a pure scale
	// and shift, and the orientation found in the output can be traced to this graph.
	detL.principalMatE.zRotation( 0.1f );

	TempDir dirL;
	dirL.write( "layouts/out.txt", toText( layoutL ) );
	// The file names below are bare, so they are looked up through this path.
	EnvVar pathL( "ZUL_PATH", ( dirL.path() + "/layouts" ).c_str() );

	epi_SpcGrpCnv gL;
	epi_CommonDCR cL = carrier( testImage( 40, 40 ) );
	cL.set( epi_MAIN_SPATIAL_GRAPH, detL );
	EXPECT_NE( errorOf( [ & ] { gL.in( cL ); } ).find( "void epi_SpcGrpCnv::inProcess() const: cannot access output graph" ), std::string::npos );
	// An unset output graph and a file that does not exist give the same error. The output graph
	// is checked before the reference, which is why the reference error appears only once out.txt
	// is found.
	gL.outGraphE.filePtr().setFileName( "missing.txt" );
	EXPECT_NE( errorOf( [ & ] { gL.in( cL ); } ).find( "cannot access output graph" ), std::string::npos );
	gL.outGraphE.filePtr().setFileName( "out.txt" );
	EXPECT_NE( errorOf( [ & ] { gL.in( cL ); } ).find( "cannot access input reference graph" ), std::string::npos );
	// An object is present now but of the wrong class, which gets a message of its own naming the
	// class.
	gL.inRefGraphE = ege_Cluster2D();
	EXPECT_NE( errorOf( [ & ] { gL.in( cL ); } ).find( "input reference graph ( type 'ege_Cluster2D' ) has to be a spatial graph" ), std::string::npos );
	gL.inRefGraphE = refL;

	epi_SpcGrpCnv readL = readText< epi_SpcGrpCnv >( toText( gL ) );
	epi_CommonDCR outL = readL.in( cL ).out();
	const egp_SpatialGraph& newL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	// The four corners and the centre node come from the stored layout; the carrier's graph had
	// just four nodes.
	ASSERT_EQ( newL.nodeCount(), 5 );
	// reference to carrier is x2 and a shift by (100, 50): the layout follows exactly
	EXPECT_NEAR( newL.node( 0 ).posE.x, 90, 1e-3 );
	EXPECT_NEAR( newL.node( 2 ).posE.y, 60, 1e-3 );
	EXPECT_NEAR( newL.node( 4 ).posE.x, 100, 1e-3 );
	// The fit is planar: z keeps the layout's value and is neither scaled nor shifted.
	EXPECT_EQ( newL.node( 4 ).posE.z, 7.0f );
	EXPECT_TRUE( newL.principalMatE == detL.principalMatE );
	EXPECT_FALSE( outL.contains( epi_MAIN_IMAGE_INFO ) );

	// with an information item it follows the new graph
	cL.set( epi_MAIN_SPATIAL_GRAPH, detL );
	cL.set( epi_MAIN_IMAGE_INFO, eim_ImageInfo() );
	EXPECT_EQ( readL.in( cL ).out().imageInfo( epi_MAIN_IMAGE_INFO ).boundingBoxE, ets_FloatRect( 90, 40, 110, 60 ) );

	// a carrier graph of another topology
	cL.set( epi_MAIN_SPATIAL_GRAPH, layoutL );
	EXPECT_NE( errorOf( [ & ] { readL.in( cL ); } ).find( "refGraph and warpedRefGraph have different topologies" ), std::string::npos );
}

TEST_F( ConverterTest, CropInsideTheImageAgreesWithOpenCvWarp )
{
	// a smooth picture: the two bilinear resamplers differ only in rounding
	eim_ByteImage imageL;
	// The formula below stays between about 58 and 198, so the conversion to uint8 never wraps and
	// adds no hard edges.
	imageL.size( 320, 240 );
	for( int32 yL = 0; yL < 240; yL++ )
		for( int32 xL = 0; xL < 320; xL++ )
			imageL.pixel( xL, yL ) = uint8( 128 + 60 * std::sin( xL * 0.05 ) * std::cos( yL * 0.07 ) + 0.3 * ( xL - 160 ) * 0.2 );
	epi_CommonDCR cL = carrier( imageL );
	eim_ImageInfo infoL;
	// Side 80 about (140, 110) grows to about 114, roughly x 83 to 197 and y 53 to 167. That is
	// inside the image, so no background suppression disturbs the comparison.
	infoL.boundingBoxE = ets_FloatRect( 100, 70, 180, 150 );
	cL.set( epi_MAIN_IMAGE_INFO, infoL );
	epi_CommonDCR outL = epi_CrpRszCnv().in( cL ).out();
	const ets_FloatRect& roiL = static_cast< const ets_FloatRectObj& >( outL.get( epi_MAIN_ROI ) ).rect;
	ASSERT_GT( roiL.vecMin.x, 0 );
	ASSERT_LT( roiL.vecMax.y, 240 );
	const eim_ByteImage& gotL = byteImage( outL, epi_MAIN_BYTE_IMAGE );
	// the same map: output = ( input - C.min ) * 128 / size of C
	double sxL = 128.0 / ( roiL.vecMax.x - roiL.vecMin.x ), syL = 128.0 / ( roiL.vecMax.y - roiL.vecMin.y );
	// Two rows of three, from input to output: scale, no shear, and an offset that takes the
	// region's minimum corner to 0.
	const double mL[ 6 ] = { sxL, 0, -roiL.vecMin.x * sxL, 0, syL, -roiL.vecMin.y * syL };
	std::vector< uint8_t > refL = opencv_reference::warpAffineLinear( imageL.data(), 320, 240, mL, 128, 128 );
	double sumL = 0;
	// Mean absolute difference over the 16384 pixels. A bound on the mean allows for rounding at
	// single pixels, while a shifted or wrongly scaled map would raise it across the picture.
	for( int32 kL = 0; kL < 128 * 128; kL++ ) sumL += std::fabs( double( gotL.data()[ kL ] ) - double( refL[ size_t( kL ) ] ) );
	EXPECT_LT( sumL / ( 128 * 128 ), 1.0 );
}
