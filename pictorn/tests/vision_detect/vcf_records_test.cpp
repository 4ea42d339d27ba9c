// The scan records of the patch-cascade detector library: patch sizes, specs with their
// roll arithmetic, opinions, windows, buffers, the angle map, and the library factory.

#include <string>

#include "vcf_Init.h"
#include "vcf_Records.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Checks the library's small value types by setting fields, sending them through a text or
	// binary stream and comparing what comes back. The fixture runs vcf_init() before each test
	// body, so reading by class name and the factory find the library set up. Roll arithmetic and
	// angle interpolation are compared with hand-worked numbers. Refusals are caught as error
	// text, which the tests match in part or just require to be non-empty.
	class VcfRecordsTest : public testing::Test
	{
	protected:
		void SetUp() override { vcf_init(); }
	};

	// Source and destination angles live in two parallel arrays, so index n of both makes one
	// anchor. Nothing checks the order or range here, so callers pass ascending source angles.
	vcf_AngleMap anchors( std::initializer_list< std::pair< float, float > > pairsA )
	{
		vcf_AngleMap mL;
		for( const auto& pL : pairsA )
		{
			int32 nL = mL.srcArrE.size();
			// Both arrays grow together and must keep their earlier entries, since the two-anchor
			// map below needs both pairs.
			mL.srcArrE.size( nL + 1, true );
			mL.dstArrE.size( nL + 1, true );
			mL.srcArrE[ nL ] = pL.first;
			mL.dstArrE[ nL ] = pL.second;
		}
		return mL;
	}
}

TEST_F( VcfRecordsTest, PatchSizeReadsTheLabelledAndTheShortForm )
{
	vcf_PatchSize sizeL = fromData< vcf_PatchSize >( "vcf_PatchSize 1.00 ( 24, 20 )" );
	EXPECT_EQ( sizeL.widthE, 24 );
	EXPECT_EQ( sizeL.heightE, 20 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// Width and height differ, so a swap on either side of the stream would show.
		vcf_PatchSize backL = fromData< vcf_PatchSize >( toText( vcf_PatchSize( 19, 23 ), typeL ), typeL );
		EXPECT_EQ( backL.widthE, 19 );
		EXPECT_EQ( backL.heightE, 23 );
	}
}

TEST_F( VcfRecordsTest, SpecsRollArithmetic )
{
	vcf_Specs sL;
	sL.rollDevE = 20;
	struct Case
	{
		float roll, start, range, overlap;
	} casesL[] = {
		{ 0, -45, 90, 40 },     // [-20, 20] inside
		{ 90, -45, 90, -25 },   // [70, 110] beside [-45, 45]
		{ 0, 315, 90, 40 },     // the start is brought into [-180, 180]
		{ 30, -45, 90, 35 },    // [10, 50] cut at 45
	};
	for( const Case& cL : casesL )
	{
		sL.rollE = cL.roll;
		// The overlap is the smaller upper end minus the larger lower end. Roll 90 gives min( 110,
		// 45 ) - max( 70, -45 ) = -25, so a negative result is the width of the gap.
		EXPECT_FLOAT_EQ( sL.rollOverlap( cL.start, cL.range ), cL.overlap ) << cL.roll << " " << cL.start;
	}
	sL.rollE = 170;
	// 170 + 90 = 260 is brought back into the half-turn range as 260 - 360 = -100.
	sL.rotate( 90 );
	EXPECT_FLOAT_EQ( sL.rollE, -100.0f );
	sL.rollE = 30;
	sL.panE = 15;
	sL.mirror( 0 );
	EXPECT_FLOAT_EQ( sL.rollE, -30.0f );
	EXPECT_FLOAT_EQ( sL.panE, -15.0f );
	// This works on the already mirrored values: the roll becomes 180 + 30 = 210, wrapped to -150,
	// and the pan changes sign again.
	sL.mirror( 1 );
	EXPECT_FLOAT_EQ( sL.rollE, -150.0f );
	EXPECT_FLOAT_EQ( sL.panE, 15.0f );

	sL.tiltE = 0;
	sL.tiltDevE = 5;
	sL.panDevE = 0;
	// Roll -150 and pan 15 are left over from the mirroring above. The last argument widens each
	// deviation: tilt may differ by 5 + 0.1, so 5.05 passes and 5.2 fails.
	EXPECT_TRUE( sL.matches( 5.05f, 15, -150, 0.1f ) );
	EXPECT_FALSE( sL.matches( 5.2f, 15, -150, 0.1f ) );
	EXPECT_TRUE( sL.matches( 0, 15, -130, 0.1f ) ); // within the roll dev
	EXPECT_FALSE( sL.matches( 0, 15.2f, -150, 0.1f ) );
}

TEST_F( VcfRecordsTest, SpecsStreamFormsAndColourFormatNames )
{
	vcf_Specs sL;
	sL.tiltE = 1;
	sL.rollDevE = 20;
	sL.transDevE = 2;
	sL.colorFormatE = 1;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vcf_Specs backL = fromData< vcf_Specs >( toText( sL, typeL ), typeL );
		EXPECT_EQ( backL.tiltE, 1.0f );
		EXPECT_EQ( backL.rollDevE, 20.0f );
		EXPECT_EQ( backL.transDevE, 2.0f );
		EXPECT_EQ( backL.colorFormatE, 1 );
	}
	std::string textL = toText( sL );
	for( const char* nameL : { "vcf_YRGB", "vcf_YUV0" } )
	{
		// The text is cut at the colour format label and a name is put there instead of the
		// number, so the reader has to accept both spellings.
		std::string namedL = textL.substr( 0, textL.find( "color format =" ) ) + "color format = " + nameL + "\n";
		EXPECT_EQ( fromData< vcf_Specs >( namedL ).colorFormatE, std::string( nameL ) == "vcf_YRGB" ? 0 : 1 ) << nameL;
	}
	EXPECT_EQ( vcf_Specs().colorFormatE, 1000 );
}

TEST_F( VcfRecordsTest, AngleMapInterpolatesBetweenAnchorsAndUpToNinety )
{
	// One anchor also implies ( 0, 0 ) and ( 90, 90 ): 15 maps to 15 x 20 / 30 = 10, and 60 to 20
	// + 30 x 70 / 60 = 55. Negative angles mirror the positive ones.
	vcf_AngleMap mL = anchors( { { 30, 20 } } );
	EXPECT_FLOAT_EQ( mL.map( 15 ), 10.0f );
	EXPECT_FLOAT_EQ( mL.map( -15 ), -10.0f );
	EXPECT_FLOAT_EQ( mL.map( 60 ), 55.0f );
	EXPECT_FLOAT_EQ( mL.map( 30 ), 20.0f );
	EXPECT_FLOAT_EQ( vcf_AngleMap().map( -33 ), -33.0f );
	vcf_AngleMap twoL = anchors( { { 10, 5 }, { 40, 50 } } );
	EXPECT_FLOAT_EQ( twoL.map( 25 ), 27.5f );

	vcf_AngleMap listL = fromData< vcf_AngleMap >( "vcf_AngleMap 1.00 anchor list: 10 -> 5 40 -> 50 end_of_list" );
	ASSERT_EQ( listL.srcArrE.size(), 2 );
	EXPECT_FLOAT_EQ( listL.map( 25 ), 27.5f );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vcf_AngleMap backL = fromData< vcf_AngleMap >( toText( twoL, typeL ), typeL );
		EXPECT_FLOAT_EQ( backL.map( 25 ), 27.5f );
	}

	// anchors the interpolation cannot use are refused when read
	for( const char* badL : { "vcf_AngleMap 1.00 anchor list: 40 -> 5 10 -> 50 end_of_list", "vcf_AngleMap 1.00 anchor list: 10 -> 5 10 -> 50 end_of_list",
	                          "vcf_AngleMap 1.00 anchor list: 95 -> 90 end_of_list", "vcf_AngleMap 1.00 anchor list: -5 -> 0 end_of_list",
	                          "vcf_AngleMap 1.00 anchor list: 10 -> 5" } )
		EXPECT_NE( errorOf( [ & ] { fromData< vcf_AngleMap >( badL ); } ), "" ) << badL;
	vcf_AngleMap unequalL = anchors( { { 10, 5 } } );
	// Only the destination side grows, which anchors() cannot produce, so the pairing by index is
	// broken.
	unequalL.dstArrE.size( 2, true );
	EXPECT_NE( errorOf( [ & ] { fromData< vcf_AngleMap >( toText( unequalL ) ); } ).find( "1 source angles but 2 destination angles" ), std::string::npos );
}

TEST_F( VcfRecordsTest, OpinionsAndWindowsRoundTrip )
{
	vcf_Opinion oL;
	oL.activityE = 12.5f;
	oL.stageE = 3;
	oL.stagesE = 4;
	oL.statusE = 1;
	oL.confidenceE = 0.25f;
	vcf_Patch pL;
	pL.widthE = 24;
	pL.intWidthE = 100;
	pL.yE = 7;
	int32 entryL = 0;
	// A real address is set, so the null after reading shows that the pointer is not carried
	// through the stream.
	pL.sumPtrE = &entryL;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vcf_Opinion backL = fromData< vcf_Opinion >( toText( oL, typeL ), typeL );
		EXPECT_EQ( backL.activityE, 12.5f );
		EXPECT_EQ( backL.stagesE, 4u );
		EXPECT_EQ( backL.statusE, 1 );
		vcf_Patch backPL = fromData< vcf_Patch >( toText( pL, typeL ), typeL );
		EXPECT_EQ( backPL.intWidthE, 100 );
		EXPECT_EQ( backPL.yE, 7 );
		EXPECT_EQ( backPL.sumPtrE, nullptr );
	}
	oL.reset();
	EXPECT_EQ( oL.statusE, -1 );
	EXPECT_EQ( oL.activityE, 0.0f );
	vcf_PatchBuf bL;
	bL.linE.size( 3 );
	bL.linE[ 2 ] = 9;
	EXPECT_EQ( fromData< vcf_PatchBuf >( toText( bL, esm_IO_BINARY ), esm_IO_BINARY ).linE[ 2 ], 9 );
}

TEST_F( VcfRecordsTest, FactoryCreatesTheRecordsAndRefusesTheRest )
{
	for( uint32 idL : { vcf_Patch_ID, vcf_Opinion_ID, vcf_Specs_ID, vcf_PatchSize_ID, vcf_AngleMap_ID, vcf_PatchBuf_ID } )
	{
		// The caller owns what vcf_create returns; the hand-over passes that ownership to the
		// smart pointer.
		ebs_ObjectPtr pL( ert_handOver( vcf_create( idL ) ) );
		EXPECT_EQ( pL->classId().idE, idL );
	}
	EXPECT_NE( errorOf( [] { delete vcf_create( vcf_Feature_ID ); } )
	               .find( "ebs_Object* vcf_create( uint32 classIdA ): creation of class 'vcf_Feature' is disabled or not implemented" ),
	           std::string::npos );
	// The message prints the number in decimal: 0x427012 is 4354066.
	EXPECT_NE( errorOf( [] { delete vcf_create( 0x427012 ); } )
	               .find( "ebs_Object* vcf_create( uint32 classIdA ): cannot create class of type number '4354066' class is not registred" ),
	           std::string::npos );
	vcf_Patch pL;
	// The cast to the base class selects the generic assignment, which can only compare the
	// classes at run time.
	EXPECT_NE( errorOf( [ & ] { pL = static_cast< const ebs_Object& >( vcf_Opinion() ); } )
	               .find( "ebs_Object& vcf_Patch::operator=( const ebs_Object& objectA ) : cannot convert class 'vcf_Opinion&' into 'vcf_Patch&'" ),
	           std::string::npos );
}
