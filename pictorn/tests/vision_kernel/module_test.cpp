// The module pipeline: carriers, modules, module lists, data channels, shared items,
// the module enumerations and the library factory.

#include <cstring>
#include <string>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_ImageInfo.h"
#include "eim_NumImages.h"
#include "evc_CueArr.h"
#include "evc_FloatCue.h"
#include "epi_CommonDCR.h"
#include "epi_DataChannel.h"
#include "epi_Init.h"
#include "epi_ModuleList.h"
#include "esm_MemStream.h"
#include "test_library.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Prepares the test classes for the whole suite: eap_init() runs before each test body, and
	// the fixture keeps no state of its own. Carriers, modules and streams are built locally in
	// the tests, so a new test should do the same and not lean on what an earlier one left behind.
	class ModuleTest : public testing::Test
	{
	protected:
		// googletest builds a new fixture and calls this for each test, so within one process
		// eap_init() runs many times and has to tolerate the repetition.
		void SetUp() override { eap_init(); }
	};

	/** a carrier with an approved byte image and a confidence */
	epi_CommonDCR imageCarrier( float confidenceA )
	{
		// Streaming the image into the carrier is what approves it, and the confidence is written
		// afterwards. Carriers share their item store when copied, so returning cL by value does
		// not duplicate the image.
		epi_CommonDCR cL;
		eim_ByteImage imageL( 4, 3, false );
		imageL >> cL;
		cL.confidence( confidenceA );
		return cL;
	}

	std::string le32( uint32 vA )
	{
		// Lowest byte first, whatever the byte order of the host: 201 becomes C9 00 00 00 and
		// 0x80000000 becomes 00 00 00 80. The top byte needs no mask, because shifting a uint32
		// right by 24 leaves just eight bits.
		return bytes( { int( vA & 0xFF ), int( ( vA >> 8 ) & 0xFF ), int( ( vA >> 16 ) & 0xFF ), int( vA >> 24 ) } );
	}

	/** the binary class header: 0, the I/O type, the id */
	std::string header( uint32 idA ) { return bytes( { 0, 3 } ) + le32( idA ); }

	// Reads into an existing object, where fromData() yields a new one. Tests use it to give an
	// object settings beforehand and see which of them reading resets, or to check that a failed
	// read throws.
	template< class T > void readInto( T& objA, const std::string& dataA, esm_IOType typeA = esm_IO_ASCII )
	{
		// The size is passed along with the pointer because binary data contains zero bytes and
		// cannot be measured as a C string.
		esm_InMemStream inL( dataA.data(), int64( dataA.size() ), typeA );
		objA.read( inL );
	}

	// The cast is unchecked: the caller must know that the module at iA really has the confidence
	// and run counter of eap_ConfModule.
	const eap_ConfModule& confAt( const epi_ModuleList& listA, int32 iA ) { return static_cast< const eap_ConfModule& >( listA.module( iA ) ); }
}

// ---------------------------------------------------------------- carrier

TEST_F( ModuleTest, CarrierItems )
{
	epi_CommonDCR cL;
	// The status word of a fresh carrier holds the bit for the current item numbering, 0x01000000,
	// and not the approval bit 0x80000000. An approved carrier therefore reads 0x81000000.
	EXPECT_EQ( cL.statusE, 0x01000000u );
	EXPECT_FALSE( cL.approved() );
	// Asking for epi_UNUSED is allowed and answers false; storing under it is refused by both
	// forms of set(), each with its own message.
	EXPECT_FALSE( cL.contains( epi_UNUSED ) );
	EXPECT_EQ( errorOf( [ & ] { cL.set( epi_UNUSED, ebs_classId( ebs_IntObj_ID ) ); } ),
	           "ert_Error ebs_Object& epi_CommonDCR::set( uint32 dcrIDA, ebs_ClassId pidA ): attempt to set drc id epi_UNUSED" );
	EXPECT_EQ( errorOf( [ & ] { cL.set( epi_UNUSED ); } ), "ert_Error ebs_ObjectRef& epi_CommonDCR::set( uint32 dcrIdA ): attempt to set drc id epi_UNUSED" );

	// set() with a class id returns the stored object itself, so the cast and the assignment below
	// change the item inside the carrier.
	ebs_Object& firstL = cL.set( epi_USER1, ebs_classId( ebs_IntObj_ID ) );
	static_cast< ebs_IntObj& >( firstL ).valueE = 9;
	EXPECT_EQ( &cL.set( epi_USER1, ebs_classId( ebs_IntObj_ID ) ), &firstL ); // the same class: kept
	// another class: replaced by a fresh object
	cL.set( epi_USER2, ebs_IntObj( 3 ) );
	ebs_Object& valueL = cL.set( epi_USER2, eap_classIdArrG[ 1 ] );
	EXPECT_EQ( valueL.classId().idE, 0x5001u );
	// The value is 0 and not 3: replacing an item of another class converts nothing from the old
	// object.
	EXPECT_EQ( static_cast< eap_Value& >( valueL ).valueE, 0 );
	// storing through the reference shares the object
	ebs_ObjectPtr sharedL( ert_handOver( new eap_Value( 4 ) ) );
	// Without a class, set() returns the reference slot of the item, and hold() puts the existing
	// object into it. The address check below would fail if a clone were stored.
	cL.set( epi_USER3 ).hold( sharedL );
	EXPECT_EQ( &cL.get( epi_USER3 ), sharedL.ptr() );
	// The typed accessor checks the class of the stored object and throws, rather than casting an
	// eap_Value to a graph.
	EXPECT_EQ( errorOf( [ & ] { cL.spatialGraph( epi_USER3 ); } ),
	           "ert_Error egp_SpatialGraph& epi_CommonDCR::spatialGraph( uint32 dcrIDA ): inproper object pid 'eap_Value' does not match" );
}

// Follows the lookup order of the carrier's readers: first the dedicated item, then the main image
// information, and an error when neither is there.
TEST_F( ModuleTest, CarrierValuesFallBackToTheImageInformation )
{
	epi_CommonDCR cL;
	EXPECT_EQ( errorOf( [ & ] { cL.confidence(); } ),
	           "ert_Error float epi_CommonDCR::confidence() const: no image info or confidence object available" );
	EXPECT_EQ( errorOf( [ & ] { cL.trackID(); } ), "ert_Error int32 epi_CommonDCR::trackID() const: no track id information found" );
	EXPECT_EQ( errorOf( [ & ] { cL.boundingBox(); } ), "ert_Error const ets_FloatRect& epi_CommonDCR::boundingBox() const: no bounding box available" );

	// Just the image information is stored here, without separate items for confidence, id or tag,
	// so the three reads below can succeed through the fallback alone.
	eim_ImageInfo& infoL = static_cast< eim_ImageInfo& >( cL.set( epi_MAIN_IMAGE_INFO, eim_ImageInfo().classId() ) );
	infoL.confidenceE = 0.1;
	infoL.idE = 12;
	infoL.imageTagE = "tag";
	// confidenceE is a double and confidence() returns a float. The expected value is narrowed
	// too, since 0.1 has different values in the two types and a plain 0.1 would not compare
	// equal.
	EXPECT_EQ( cL.confidence(), float( 0.1 ) ); // the double narrowed
	EXPECT_EQ( cL.imageID(), 12 );
	EXPECT_STREQ( cL.imageTag().cStr(), "tag" );

	// The image information still says 0.1 at this point, so reading 0.75 shows which source has
	// precedence.
	static_cast< ebs_FloatObj& >( cL.set( epi_CONFIDENCE, ebs_classId( ebs_FloatObj_ID ) ) ).valueE = 0.75f;
	EXPECT_EQ( cL.confidence(), 0.75f ); // the item wins

	// the writers store in both places
	cL.confidence( 0.25f );
	cL.imageID( 5 );
	cL.acquisitionTime( 2.5 );
	// 0.25 is exact in both float and double, so this comparison needs no narrowing, unlike the
	// one with 0.1.
	EXPECT_EQ( cL.imageInfo( epi_MAIN_IMAGE_INFO ).confidenceE, 0.25 );
	// No epi_IMAGE_ID item was stored by the test, so imageID( 5 ) must have created it besides
	// updating the image information.
	EXPECT_EQ( static_cast< const ebs_IntObj& >( cL.get( epi_IMAGE_ID ) ).valueE, 5 );
	EXPECT_EQ( cL.imageInfo( epi_MAIN_IMAGE_INFO ).acquisitionTimeE.secondsE, 2.5 );
	EXPECT_EQ( cL.acquisitionTime(), 2.5 );

	// the image's visual cue takes the id when it carries one; another cue is left alone
	evc_IdCue idCueL;
	// Starts at 1 so that the 9 found later can come from nowhere but the id writer.
	idCueL.idE = 1;
	cL.set( epi_MAIN_VISUAL_CUE, idCueL );
	cL.imageID( 9 );
	EXPECT_EQ( static_cast< const evc_IdCue& >( cL.get( epi_MAIN_VISUAL_CUE ) ).idE, 9 );
	EXPECT_EQ( cL.imageID(), 9 );
	cL.set( epi_MAIN_VISUAL_CUE, evc_FloatCue() );
	// The writer has to look at the class of the cue before writing an id. With an evc_FloatCue in
	// place it leaves the cue as it is, while the image information still gets the 10.
	cL.imageID( 10 );
	EXPECT_TRUE( cL.get( epi_MAIN_VISUAL_CUE ).isKindOf( evc_FloatCue().classId() ) );
	EXPECT_EQ( cL.imageInfo( epi_MAIN_IMAGE_INFO ).idE, 10 );

	cL.set( epi_MAIN_SPATIAL_GRAPH, egp_SpatialGraph() );
	cL.set( epi_AGE, ebs_FloatObj( 3.0f ) );
	// resetDetection() drops what belongs to one detection, here the graph and the age, but leaves
	// the confidence. Code that reuses a carrier must not expect an empty one afterwards.
	cL.resetDetection();
	EXPECT_FALSE( cL.contains( epi_MAIN_SPATIAL_GRAPH ) );
	EXPECT_FALSE( cL.contains( epi_AGE ) );
	EXPECT_TRUE( cL.contains( epi_CONFIDENCE ) );
}

// Contrasts two ways to duplicate a carrier: copy construction shares one item store between both,
// while copy() gives the target a store with its own objects.
TEST_F( ModuleTest, CarrierAssignmentSharesAndCopyIsDeep )
{
	epi_CommonDCR aL;
	aL.set( epi_USER1, eap_Value( 1 ) );
	aL.set( epi_TEMP_IMAGE, eap_Value( 2 ) );
	epi_CommonDCR bL( aL );
	// Sharing is asserted first; otherwise the separation checked after copy() could have been
	// there from the start.
	ASSERT_TRUE( bL.sharesStore( aL ) );
	bL.copy( aL );
	EXPECT_FALSE( bL.sharesStore( aL ) );
	EXPECT_TRUE( bL.contains( epi_USER1 ) );
	EXPECT_FALSE( bL.contains( epi_TEMP_IMAGE ) ); // temporary items are never copied
	// Writes 7 through the copy and then looks at the source, which must still hold 1. A copy that
	// duplicated the store but shared the objects would fail here.
	static_cast< eap_Value& >( bL.get( epi_USER1 ) ).valueE = 7;
	EXPECT_EQ( static_cast< const eap_Value& >( aL.get( epi_USER1 ) ).valueE, 1 );
	EXPECT_TRUE( aL.contains( epi_TEMP_IMAGE ) );

	// copy() accepts an ebs_Object reference, so the class is checked at run time and a mismatch
	// is an error.
	EXPECT_EQ( errorOf( [ & ] { aL.copy( eap_Value( 1 ) ); } ), "ert_Error ebs_Object& epi_CommonDCR::copy( const ebs_Object& objectA ): cannot copy object 'eap_Value'" );
	ebs_DataCarrier plainL;
	// The assignment goes through the base type, yet the error names the operator of
	// epi_CommonDCR: assignment dispatches on the real class of the left side and then checks the
	// class of the right side.
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_DataCarrier& >( aL ) = plainL; } ),
	           "ert_Error ebs_DataCarrier& epi_CommonDCR::operator=( const ebs_DataCarrier& dataCarrierA ): cannot convert class 'ebs_DataCarrier&' into 'epi_CommonDCR&'" );

	// Approval is set first so that clear() has a status to reset as well as items to remove. The
	// status returns to 0x01000000 and not to 0, which would mark the carrier as using the old
	// numbering.
	aL.approved( true );
	aL.clear();
	EXPECT_FALSE( aL.approved() );
	EXPECT_FALSE( aL.contains( epi_USER1 ) );
	EXPECT_EQ( aL.statusE, 0x01000000u );
}

// Temporary items stay out of both stream forms. The boundary is exclusive: epi_TEMPORARY_TYPES
// itself, 0xB200 or 45568, is written, and epi_TEMP_IMAGE, 0xB201 or 45569, is not.
TEST_F( ModuleTest, CarrierStreamsDropTemporaryItems )
{
	epi_CommonDCR cL;
	cL.set( epi_TEMPORARY_TYPES, eap_Value( 1 ) );
	cL.set( epi_TEMP_IMAGE, eap_Value( 2 ) );
	cL.set( epi_USER1, eap_Value( 3 ) );
	cL.approved( true );
	std::string textL = toText( cL );
	// rfind() with start position 0 can match just at the beginning, which makes it a prefix test.
	// The status is written in hexadecimal, with the approval and numbering bits combined.
	EXPECT_EQ( textL.rfind( "epi_CommonDCR status = 0X81000000\nebs_ObjectSet ", 0 ), 0u ) << textL;
	EXPECT_NE( textL.find( "id = 45568\n" ), std::string::npos ); // 0xB200 is regular
	EXPECT_EQ( textL.find( "id = 45569\n" ), std::string::npos ); // 0xB201 is temporary
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_CommonDCR backL = fromData< epi_CommonDCR >( toText( cL, typeL ), typeL );
		EXPECT_EQ( backL.statusE, 0x81000000u );
		EXPECT_TRUE( backL.contains( epi_TEMPORARY_TYPES ) );
		EXPECT_FALSE( backL.contains( epi_TEMP_IMAGE ) );
		EXPECT_EQ( static_cast< const eap_Value& >( backL.get( epi_USER1 ) ).valueE, 3 );
	}
}

// A carrier whose status lacks the 0x01000000 bit uses the old item ids. Reading it translates the
// ids, sets the bit and supplies items that old data did not hold separately.
TEST_F( ModuleTest, OldBinaryCarriersAreRenumbered )
{
	// Puts an old carrier together by hand, since writing an epi_CommonDCR would produce the
	// current numbering. The status 0x80000000 means approved but old, and becomes 0x81000000 once
	// read.
	auto oldCarrier = [ & ]( const ebs_ObjectSet& setA )
	{
		// status without the new-numbering bit, then the item store
		return header( epi_CommonDCR_ID ) + le32( 0x80000000u ) + toText( setA, esm_IO_BINARY );
	};
	ebs_ObjectSet setL;
	// Old id 257 becomes epi_MAIN_BYTE_IMAGE, 0xB001. The test also checks that nothing remains
	// under the old number.
	setL.set( 257, eim_ByteImage( 2, 2, false ) );
	egp_SpatialGraph graphL;
	graphL.setNodeCount( 2 );
	// The two nodes are chosen so that neither is a corner of the box: the minimum takes x = 1
	// from the first and y = 2 from the second, the maximum x = 4 from the second and y = 5 from
	// the first.
	graphL.setNodePos( 0, ets_Float3DVec( 1, 5, 0 ) );
	graphL.setNodePos( 1, ets_Float3DVec( 4, 2, 0 ) );
	setL.set( 1024, graphL );
	eim_ImageInfo infoL;
	infoL.idE = 33;
	setL.set( 2816, infoL );
	epi_CommonDCR cL;
	readInto( cL, oldCarrier( setL ), esm_IO_BINARY );
	EXPECT_EQ( cL.statusE, 0x81000000u );
	EXPECT_EQ( cL.get( epi_MAIN_BYTE_IMAGE ).classId().idE, eim_ByteImage().classId().idE );
	EXPECT_FALSE( cL.contains( 257 ) );
	EXPECT_TRUE( cL.spatialGraph( epi_TOOLKIT_GRAPH ) == graphL );
	// The old data holds no box, so this one has to come from the graph nodes, with the third
	// coordinate left out.
	const ets_FloatRect& boxL = cL.boundingBox();
	EXPECT_EQ( boxL.vecMin, ets_Float2DVec( 1, 2 ) );
	EXPECT_EQ( boxL.vecMax, ets_Float2DVec( 4, 5 ) );
	// The id existed just inside the image information; after reading it is also available as an
	// item of its own.
	EXPECT_EQ( static_cast< const ebs_IntObj& >( cL.get( epi_IMAGE_ID ) ).valueE, 33 );

	ebs_ObjectSet stereoL;
	// Old id 6672 has a name but no counterpart in the current numbering. The item is not silently
	// skipped: the whole read fails.
	stereoL.set( 6672, eim_ByteImage( 2, 2, false ) );
	epi_CommonDCR sL;
	EXPECT_EQ( errorOf( [ & ] { readInto( sL, oldCarrier( stereoL ), esm_IO_BINARY ); } ),
	           "ert_Error epi_DCRID epi_dcrId( epi_OldDCRID idA ): cannot convert old dcr id value '6672' 'epi_OLD_MAIN_LEFT_BYTE_IMAGE'" );
}

TEST_F( ModuleTest, ItemIdNames )
{
	struct Case { const char* nameE; uint32 idE; };
	// Several names may lead to one id: 0xB001 is reached by three of them, with and without the
	// prefix. Going back from id to name yields one fixed name.
	for( const Case& cL : { Case{ "MainImage", 0xB001 }, Case{ "epi_MAIN_BYTE_IMAGE", 0xB001 }, Case{ "MainByteImage", 0xB001 },
	                        Case{ "epi_FACE_POSE_INFO", 0xB015 }, Case{ "epi_POSE_INFO", 0xB015 }, Case{ "epi_ATTRIBUTES", 0xB01E },
	                        Case{ "TempAlt", 0xB217 }, Case{ "epi_TOOLKIT_BOUNDING_BOX", 0xB220 }, Case{ "epi_DISP_COR_DATA", 0xB224 } } )
		EXPECT_EQ( uint32( epi_dcrId( cL.nameE ) ), cL.idE ) << cL.nameE;
	// Parsing is case-sensitive: "MainImage" is accepted, and a lower-case first letter makes the
	// name unknown.
	EXPECT_EQ( errorOf( [] { epi_dcrId( "mainImage" ); } ), "ert_Error epi_DCRID epi_dcrId( const char* nameA ): could not parse 'mainImage'" );
	EXPECT_STREQ( epi_name( epi_DCRID( 0xB21F ) ), "epi_TOOLKIT_GRAPH" );
	EXPECT_STREQ( epi_name( epi_DCRID( 0xB010 ) ), "epi_MAIN_VISUAL_CUE" );
	// 0xB01F, printed as 45087, lies directly after epi_ATTRIBUTES at 0xB01E but has no name. An
	// unnamed value is an error and not an empty string.
	EXPECT_EQ( errorOf( [] { epi_name( epi_DCRID( 0xB01F ) ); } ), "ert_Error const char* epi_name( epi_DCRID dcrIdA ): unhandled type value '45087'" );
	// Old ids 256 and 257 both end at 0xB001, so the translation cannot be reversed.
	EXPECT_EQ( uint32( epi_dcrId( epi_OldDCRID( 256 ) ) ), 0xB001u );
	EXPECT_EQ( uint32( epi_dcrId( epi_OldDCRID( 6685 ) ) ), uint32( epi_AUX2_SPATIAL_GRAPH ) );
	EXPECT_EQ( uint32( epi_dcrId( epi_OldDCRID( 6696 ) ) ), uint32( epi_TEMP_ALT ) );
	EXPECT_STREQ( epi_name( epi_OldDCRID( 256 ) ), "epi_OLD_MAIN_IMAGE" );
	EXPECT_EQ( errorOf( [] { epi_name( epi_OldDCRID( 5 ) ); } ), "ert_Error const char* epi_name( epi_OldDCRID oldDcrIdA ): unhandled type value '5'" );
}

// Streaming an image into a carrier replaces the image items, removes the ones that no longer fit,
// approves the carrier and fills in missing identification without overwriting what is there.
TEST_F( ModuleTest, ImageInput )
{
	eim_ImagePtr byteL( ert_handOver( new eim_ByteImage( 3, 2, false ) ) );
	epi_CommonDCR cL;
	// Stands for a colour part left from an earlier image. A byte image brings none, so the stale
	// item has to go, or it would be combined with the wrong picture.
	cL.set( epi_MAIN_UV_IMAGE, eap_Value( 1 ) );
	// Set before the image arrives to show that an existing id survives, while the absent image
	// tag is added.
	cL.set( epi_IMAGE_ID, ebs_IntObj( 8 ) );
	byteL >> cL;
	EXPECT_EQ( &cL.get( epi_MAIN_BYTE_IMAGE ), byteL.ptr() ); // stored by reference
	EXPECT_FALSE( cL.contains( epi_MAIN_UV_IMAGE ) );
	EXPECT_TRUE( cL.approved() );
	EXPECT_EQ( cL.imageID(), 8 ); // kept
	EXPECT_TRUE( cL.contains( epi_IMAGE_TAG ) );

	eim_RGBByteImage rgbL;
	rgbL.size( 4, 4 );
	epi_CommonDCR colourL;
	// A colour image fills two items, the byte image and the UV image, where the byte image above
	// filled one and removed the other.
	rgbL >> colourL;
	EXPECT_EQ( colourL.image( epi_MAIN_BYTE_IMAGE ).width(), 4 );
	EXPECT_TRUE( colourL.contains( epi_MAIN_UV_IMAGE ) );

	// The reference form and the pointer form of the operator each reject unsupported image
	// classes with a message of their own, so both are tried.
	eim_FloatImage floatL;
	EXPECT_EQ( errorOf( [ & ] { floatL >> colourL; } ),
	           "ert_Error epi_CommonDCR& operator>>( const eim_Image& imageA, epi_CommonDCR& commonDCRA ): unhandled image type 'eim_FloatImage'" );
	eim_ImagePtr floatPtrL( ert_handOver( new eim_FloatImage() ) );
	EXPECT_EQ( errorOf( [ & ] { floatPtrL >> colourL; } ),
	           "ert_Error epi_CommonDCR& operator>>( const eim_ImagePtr& imagePtrA, epi_CommonDCR& commonDCRA ): cannot assign 'eim_FloatImage' to data carrier" );
}

// ---------------------------------------------------------------- module base

TEST_F( ModuleTest, ModuleStreamForm )
{
	eap_ConfModule mL( 0.5f );
	mL.moduleId( 7 );
	mL.processApprovedOnly( true );
	// The version is held as the integer 201 and shown as 2.01. The module part precedes the
	// settings of the derived class.
	EXPECT_EQ( toText( mL ), "eap_ConfModule \nepi_Module version =    2.01 \nmodule id =             7\nprocess approved only = true\n"
	                         "confidence = 0.5\napprove = false\n" );
	// The class header takes 6 bytes, two lead bytes and a four-byte id. The next 9 are the
	// version, the module id and one byte for the flag: 4 + 4 + 1.
	EXPECT_EQ( toText( mL, esm_IO_BINARY ).substr( 6, 9 ), le32( 201 ) + le32( 7 ) + bytes( { 1 } ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		eap_ConfModule backL = fromData< eap_ConfModule >( toText( mL, typeL ), typeL );
		EXPECT_EQ( backL.moduleId(), 7 );
		EXPECT_TRUE( backL.processApprovedOnly() );
		EXPECT_EQ( backL.confidenceE, 0.5f );
	}
	// data without the module header: id 0, flag false, the own part from the same position
	eap_ConfModule oldL( 0.0f );
	// Both settings are given non-default values first; otherwise the defaults expected after
	// reading would prove nothing.
	oldL.moduleId( 3 );
	oldL.processApprovedOnly( true );
	readInto( oldL, "eap_ConfModule confidence = 0.25 approve = true" );
	EXPECT_EQ( oldL.moduleId(), 0 );
	EXPECT_FALSE( oldL.processApprovedOnly() );
	EXPECT_EQ( oldL.confidenceE, 0.25f );
	EXPECT_TRUE( oldL.approveE );

	// 2.02 is read as 202, above the 201 this class knows, and is refused rather than read in
	// part. Just a piece of the message is compared, because more text surrounds it.
	EXPECT_NE( errorOf( [ & ] { readInto( oldL, "eap_ConfModule epi_Module version = 2.02 module id = 1 process approved only = true" ); } )
	               .find( "version number '202' of stream data is newer than version number '201' of class" ),
	           std::string::npos );
}

// Version 2.00 stored two process masks where 2.01 stores a flag. Bit 31 of the input mask becomes
// the flag; other incompatible bits cause a printed warning but do not stop the reading, so the id
// and the confidence still arrive.
TEST_F( ModuleTest, OldModuleMasks )
{
	// One row gives both masks as stored, the flag expected from them and the exact warning; an
	// empty text means that nothing may be printed.
	struct Case { uint32 inE, outE; bool flagE; std::string warningE; };
	const std::string preL = "esm_InStream& epi_Module::read( esm_InStream& inA ): module eap_ConfModule reading file \n";
	const Case casesL[] = {
		{ 0x80000000u, 0, true, "" },
		// bit 0 is no incompatible bit, bits 1 to 30 are
		{ 0x80000001u, 0, true, "" },
		{ 0x80000002u, 0, true, preL + "incompatible bits in inprocess mask '80000002'" },
		{ 0x40000000u, 0, false, preL + "incompatible bits in inprocess mask '40000000'" },
		{ 0, 0, false, "" },
		{ 0, 4, false, preL + "incompatible bits in outprocess mask '4'" },
	};
	for( const Case& cL : casesL )
	{
		char textL[ 200 ];
		// The text form holds the input mask in hexadecimal and the output mask in decimal.
		snprintf( textL, sizeof( textL ), "eap_ConfModule epi_Module version = 2.00 module id = 4\ninput process mask = 0X%X\n"
		                                  "output process mask = %u\nconfidence = 1 approve = false", cL.inE, cL.outE );
		// The last five bytes are the float 1.0, whose bits 0x3F800000 are stored lowest byte
		// first, and a zero byte for the approve flag. The length 5 is given explicitly because
		// the literal begins with a zero byte.
		std::string binaryL = header( 0x5005 ) + le32( 200 ) + le32( 4 ) + le32( cL.inE ) + le32( cL.outE ) + std::string( "\0\0\x80\x3f\0", 5 );
		for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			// Created anew in each pass, since the checks below expect the texts of this one read.
			PrintCapture captureL;
			eap_ConfModule mL;
			readInto( mL, typeL == esm_IO_ASCII ? std::string( textL ) : binaryL, typeL );
			EXPECT_EQ( mL.moduleId(), 4 );
			EXPECT_EQ( mL.processApprovedOnly(), cL.flagE ) << std::hex << cL.inE;
			EXPECT_EQ( mL.confidenceE, 1.0f );
			if( cL.warningE.empty() ) EXPECT_TRUE( PrintCapture::texts().empty() );
			else
			{
				// Must stop the test when the count is wrong, because the next line indexes the
				// first text.
				ASSERT_EQ( PrintCapture::texts().size(), 1u );
				EXPECT_EQ( PrintCapture::texts()[ 0 ], cL.warningE );
			}
		}
	}
}

// Walks through the life of a module's carrier: in() takes it over and may process it, out() hands
// the result over once, and copy() leaves it alone.
TEST_F( ModuleTest, InAndOut )
{
	eap_ConfModule mL( 0.5f, true );
	mL.processApprovedOnly( true );
	epi_CommonDCR unapprovedL;
	// With the approved-only flag set, an unapproved carrier is stored but the processing step is
	// skipped, so the run counter stays 0 and the module does not approve it.
	mL.in( unapprovedL );
	EXPECT_EQ( mL.runsE, 0 ); // taken over unprocessed
	EXPECT_FALSE( mL.out().approved() );

	mL.processApprovedOnly( false );
	epi_CommonDCR inL;
	mL.in( inL );
	EXPECT_EQ( mL.runsE, 1 );
	// in() takes a const reference, yet the caller sees the new confidence: const protects the
	// carrier object, not the item store that both carriers use.
	EXPECT_EQ( inL.confidence(), 0.5f ); // the store is shared with the caller's carrier
	epi_CommonDCR firstL = mL.out();
	EXPECT_TRUE( firstL.approved() );
	EXPECT_TRUE( firstL.sharesStore( inL ) );
	// The first out() withdrew the approval from the module's own carrier, so a second call
	// without new input does not deliver the same result as approved again.
	EXPECT_FALSE( mL.out().approved() );

	EXPECT_EQ( errorOf( [ & ] { mL.execute( "set range", ebs_ObjectList() ); } ),
	           "ert_Error ebs_ObjectPtr epi_Module::execute( const ebs_String& commandA, const ebs_ObjectList& ): no function matches comand 'set range'" );
	EXPECT_EQ( errorOf( [ & ] { mL.getParameter( "p" ); } ), "ert_Error ebs_ObjectPtr epi_Module::getParameter( const ebs_String& idStringA ) const: 'p' is not handled" );
	// canExecute() lets a caller ask first; execute() with an unknown command throws.
	EXPECT_FALSE( mL.canExecute( "set range" ) );
	EXPECT_EQ( errorOf( [ & ] { mL.share( "x" ); } ), "ert_Error const ebs_Object& epi_Module::share( const ebs_String& nameA ) const:\nshared object of name 'x' not found" );

	// copy takes the settings, not the carrier or the owner
	eap_ConfModule otherL( 0.9f );
	epi_ModuleList ownerL;
	// The owner is set directly, without appending the module to the list, just to see whether
	// copy() overwrites it.
	otherL.owner( &ownerL );
	otherL.moduleId( 11 );
	// Shares the store with the module's carrier, giving something to compare with after the copy.
	epi_CommonDCR keptL = otherL.commonDCR();
	otherL.copy( mL );
	// The 11 is gone because the module id counts as a setting and mL still has its default of 0.
	EXPECT_EQ( otherL.moduleId(), 0 );
	EXPECT_EQ( otherL.owner(), &ownerL );
	EXPECT_TRUE( otherL.commonDCR().sharesStore( keptL ) );
	EXPECT_EQ( errorOf( [ & ] { mL = eap_Value( 1 ); } ),
	           "ert_Error ebs_Object& eap_ConfModule::operator=( const ebs_Object& objectA ): cannot convert class 'eap_Value&' into 'eap_ConfModule&'" );
}

// ---------------------------------------------------------------- module lists

TEST_F( ModuleTest, ListModes )
{
	struct Member { float confidenceE; bool approveE; };
	struct Case
	{
		epi_ModuleListMode modeE;
		std::vector< Member > membersE;
		float confidenceE;
		bool approvedE;
		std::vector< int > runsE;
	};
	// Sequential mode yields the last member's result, here 0.8 unapproved although the first
	// member approved. First approval stops at the first approved member, so the third one keeps a
	// run count of 0; without an approval it falls back to the highest confidence, 0.7 out of 0.1,
	// 0.7 and 0.4.
	const Case casesL[] = {
		{ epi_SEQUENTIAL_PROCESSING, { { 0.3f, true }, { 0.8f, false } }, 0.8f, false, { 1, 1 } },
		{ epi_SELECT_HIGHEST_CONFIDENCE, { { 0.3f, false }, { 0.8f, true }, { 0.5f, false } }, 0.8f, true, { 1, 1, 1 } },
		// equal confidences: the later module wins
		{ epi_SELECT_HIGHEST_CONFIDENCE, { { 0.5f, false }, { 0.5f, true } }, 0.5f, true, { 1, 1 } },
		// the first approved result, although a later module is more confident
		{ epi_SELECT_FIRST_APPROVAL, { { 0.1f, false }, { 0.2f, true }, { 0.9f, false } }, 0.2f, true, { 1, 1, 0 } },
		{ epi_SELECT_FIRST_APPROVAL, { { 0.1f, false }, { 0.7f, false }, { 0.4f, false } }, 0.7f, false, { 1, 1, 1 } },
		// the first strictly highest; the members themselves never run
		{ epi_SELECT_HIGHEST_CONFIDENCE_MEMORY_EFFICIENT, { { 0.5f, false }, { 0.5f, true } }, 0.5f, false, { 0, 0 } },
		{ epi_SELECT_HIGHEST_CONFIDENCE_MEMORY_EFFICIENT, { { -1e30f, false }, { 0.6f, true }, { 0.2f, false } }, 0.6f, true, { 0, 0, 0 } },
	};
	for( const Case& cL : casesL )
	{
		// A new list per row, because the run counters live in the members and would add up.
		epi_ModuleList listL;
		listL.mode( cL.modeE );
		for( const Member& mL : cL.membersE ) listL.append( eap_ConfModule( mL.confidenceE, mL.approveE ) );
		// No member sets a confidence of 0, so a caller's carrier that still reads 0 afterwards
		// was not touched.
		epi_CommonDCR carrierL = imageCarrier( 0.0f );
		// in() returns the module itself, which allows out() to be chained directly.
		epi_CommonDCR resultL = listL.in( carrierL ).out();
		EXPECT_EQ( resultL.confidence(), cL.confidenceE ) << epi_name( cL.modeE );
		EXPECT_EQ( resultL.approved(), cL.approvedE ) << epi_name( cL.modeE );
		for( size_t iL = 0; iL < cL.runsE.size(); iL++ ) EXPECT_EQ( confAt( listL, int32( iL ) ).runsE, cL.runsE[ iL ] ) << epi_name( cL.modeE ) << iL;
			// the selecting modes work on copies; the sequential and the memory-saving mode run on the caller's store
		EXPECT_EQ( carrierL.confidence() != 0.0f, cL.modeE == epi_SEQUENTIAL_PROCESSING || cL.modeE == epi_SELECT_HIGHEST_CONFIDENCE_MEMORY_EFFICIENT )
		    << epi_name( cL.modeE );
	}

	// a result without confidence
	epi_ModuleList listL;
	listL.mode( epi_SELECT_HIGHEST_CONFIDENCE );
	epi_DataChannel channelL;
	// A new channel has size 0 and would drop the carrier; with one slot it takes it in.
	channelL.maxBufferSize( 1 );
	listL.append( channelL );
	epi_CommonDCR plainL;
	// An approved carrier is processed whatever the member's approved-only flag says. It holds no
	// confidence, so the selecting mode fails on comparing results, and in() puts the name of the
	// module in front of the error.
	plainL.approved( true );
	EXPECT_EQ( errorOf( [ & ] { listL.in( plainL ); } ),
	           "ert_Error const epi_Module& epi_Module::in( const epi_CommonDCR& commonDCRA ) const: In module 'epi_ModuleList':\n"
	           "-> ert_Error float epi_CommonDCR::confidence() const: no image info or confidence object available" );
}

// The data flow type of a list follows from its first and last members, and it decides whether
// in() and out() may be called on the list.
TEST_F( ModuleTest, ListDataFlow )
{
	epi_ModuleList emptyL;
	EXPECT_EQ( emptyL.dataFlowType(), epi_DATA_PROCESS );
	epi_CommonDCR carrierL = imageCarrier( 0.4f );
	// An empty list has nothing to process and passes the carrier through with the same store.
	EXPECT_TRUE( emptyL.in( carrierL ).out().sharesStore( carrierL ) );

	epi_ModuleList sourceL;
	sourceL.append( eap_Source( 0.9f ) );
	sourceL.append( eap_ConfModule( 0.3f, true ) );
	sourceL.append( eap_Sink() );
	EXPECT_EQ( sourceL.dataFlowType(), epi_DATA_SOURCE ); // a first source wins over a last sink
	// Removing the sink at index 2 leaves the source and one processing module, so the list can
	// now submit data.
	sourceL.ert_TmplList< epi_ModulePtr >::remove( 2 );
	EXPECT_EQ( errorOf( [ & ] { sourceL.in( carrierL ); } ),
	           "ert_Error const epi_Module& epi_Module::in( const epi_CommonDCR& commonDCRA ) const: In module 'epi_ModuleList':\n"
	           "-> ert_Error void epi_ModuleList::inProcess() const: Data flow type is epi_DATA_SOURCE. Module cannot receive data." );
	// A source list needs no in(). The source starts with 0.9 and the next member overwrites it
	// with 0.3.
	epi_CommonDCR producedL = sourceL.out();
	EXPECT_EQ( producedL.confidence(), 0.3f );
	// One run, from out(): the refused in() above was stopped before it reached a member.
	EXPECT_EQ( confAt( sourceL, 0 ).runsE, 1 );

	// errors gain one level per enclosing module
	epi_ModuleList outerL;
	outerL.append( sourceL );
	EXPECT_EQ( outerL.dataFlowType(), epi_DATA_SOURCE );
	epi_ModuleList wrapL;
	// A processing module comes first so that wrapL itself accepts data. The failure then arises
	// one level down, when the nested source list is given the carrier.
	wrapL.append( eap_ConfModule( 0.1f, true ) );
	wrapL.append( outerL );
	std::string errorL = errorOf( [ & ] { wrapL.in( carrierL ); } );
	EXPECT_EQ( errorL, "ert_Error const epi_Module& epi_Module::in( const epi_CommonDCR& commonDCRA ) const: In module 'epi_ModuleList':\n"
	                   "-> ert_Error const epi_Module& epi_Module::in( const epi_CommonDCR& commonDCRA ) const: In module 'epi_ModuleList':\n"
	                   "-> ert_Error void epi_ModuleList::inProcess() const: Data flow type is epi_DATA_SOURCE. Module cannot receive data." );

	epi_ModuleList sinkL;
	sinkL.append( eap_ConfModule( 0.2f ) );
	sinkL.append( eap_Sink() );
	EXPECT_EQ( sinkL.dataFlowType(), epi_DATA_SINK );
	sinkL.in( carrierL );
	EXPECT_EQ( confAt( sinkL, 1 ).runsE, 1 );
	// The mirror image of the source: data may go in, and the error comes when a result is asked
	// for.
	EXPECT_EQ( errorOf( [ & ] { sinkL.out(); } ), "ert_Error void epi_ModuleList::outProcess() const: Data flow type is epi_DATA_SINK. Module cannot submit data." );

	EXPECT_EQ( errorOf( [ & ] { sinkL.module( 2 ); } ),
	           "ert_RangeError epi_Module& epi_ModuleList::module( int32 indexA ): indexA = 2 is out of range [ 0, 1 ] " );
	// Creating a member from a class id checks that the class derives from epi_Module before it
	// enters the list.
	EXPECT_EQ( errorOf( [ & ] { sinkL.insert( 0, eap_classIdArrG[ 1 ] ); } ),
	           "ert_Error epi_Module& epi_ModuleList::insert( int32 indexA, const ebs_ClassId& classIdA ): cannot put class 'eap_Value' in module list since it is not derived from epi_Module" );
}

// A list answers commands through its members and looks up shared items through its owners:
// commands go down, names climb up.
TEST_F( ModuleTest, ListCommandsAndSharedItems )
{
	epi_ModuleList listL;
	listL.append( eap_CommandModule( "set range", 2.0f ) );
	listL.append( eap_CommandModule( "set roll", 3.0f ) );
	EXPECT_TRUE( listL.canExecute( "set roll" ) );
	EXPECT_FALSE( listL.canExecute( "set quality" ) );
	// The list finds the one member that accepts the command and returns its answer, 3 from the
	// second module.
	ebs_ObjectPtr answerL = listL.execute( "set roll", ebs_ObjectList() );
	EXPECT_EQ( static_cast< const ebs_FloatObj& >( *answerL ).valueE, 3.0f );
	EXPECT_EQ( errorOf( [ & ] { listL.execute( "set quality", ebs_ObjectList() ); } ),
	           "ert_Error ebs_ObjectPtr epi_Module::execute( const ebs_String& commandA, const ebs_ObjectList& ): no function matches comand 'set quality'" );
	// Appending a second module for the same command is accepted; the conflict is reported once
	// that command is executed, instead of quietly choosing one of the two.
	listL.append( eap_CommandModule( "set range", 2.0f ) );
	EXPECT_EQ( errorOf( [ & ] { listL.execute( "set range", ebs_ObjectList() ); } ),
	           "ert_Error ebs_ObjectPtr epi_ModuleList::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ):\n"
	           "Ambiguous command 'set range' in ModuleList\nMore than one submodule executes command" );
	// The cast selects the overload that takes a plain pointer, which has to detect the ambiguity
	// as well.
	EXPECT_EQ( errorOf( [ & ] { listL.execute( "set range", static_cast< void* >( nullptr ) ); } ),
	           "ert_Error const void* epi_ModuleList::execute( const ebs_String& commandA, const void* argPtrA ):\n"
	           "Ambiguous command 'set range' in ModuleList\nMore than one submodule executes command" );

	// lookups climb outward; an inner name hides an outer one; names are case-sensitive
	epi_ModuleList outerL;
	outerL.sharedItems().add( "a", eap_Value( 1 ) );
	outerL.sharedItems().add( "b", eap_Value( 2 ) );
	epi_ModuleList innerL;
	innerL.sharedItems().add( "b", eap_Value( 20 ) );
	innerL.append( eap_ConfModule() );
	// append() stores a copy and returns a reference to it. The lookups must start from that copy,
	// because innerL itself belongs to no list.
	epi_ModuleList& innerCopyL = static_cast< epi_ModuleList& >( outerL.append( innerL ) );
	const epi_Module& leafL = innerCopyL.module( 0 );
	// The leaf has no items of its own: "a" is found two levels up in the outer list, and "b" is
	// found in the inner list as 20 before the outer 2 is reached.
	EXPECT_EQ( static_cast< const eap_Value& >( leafL.share( "a" ) ).valueE, 1 );
	EXPECT_EQ( static_cast< const eap_Value& >( leafL.share( "b" ) ).valueE, 20 );
	// sharedItem() reports a missing name with a null reference, whereas share() throws.
	EXPECT_TRUE( leafL.sharedItem( "A" ).isNull() );
	EXPECT_EQ( outerL.sharedItems().index( "b" ), 1 );

	// a module that outlives its list asks nobody
	epi_ModulePtr keptL;
	{
		epi_ModuleList shortL;
		shortL.sharedItems().add( "a", eap_Value( 1 ) );
		shortL.append( eap_ConfModule() );
		// The second pointer keeps the module alive when its list is destroyed at the end of the
		// block.
		keptL = epi_ModulePtr( &shortL.module( 0 ) );
		EXPECT_FALSE( keptL->sharedItem( "a" ).isNull() );
	}
	// The list has to clear the owner of its members when it goes away. Otherwise the next lookup
	// would climb through a pointer to a destroyed list.
	EXPECT_EQ( keptL->owner(), nullptr );
	EXPECT_TRUE( keptL->sharedItem( "a" ).isNull() );
	EXPECT_EQ( outerL.sharedItems().index( "B" ), -1 );
}

// Covers the text layout of a list, both stream forms, nested lists, data that ends too early, and
// plain object collections taken as lists.
TEST_F( ModuleTest, ListStreamForms )
{
	epi_ModuleList listL;
	listL.mode( epi_SELECT_FIRST_APPROVAL );
	listL.moduleId( 5 );
	listL.append( eap_ConfModule( 0.5f ) );
	listL.append( eap_CommandModule( "set roll", 1.5f ) );
	listL.sharedItems().add( "shared", eap_Value( 6 ) );
	std::string textL = toText( listL );
	const std::string hashesL( 80, '#' );
	// One '#' on either side of 78 blanks gives the same 80 columns as the full line.
	const std::string blankL = "#" + std::string( 78, ' ' ) + "#";
	std::string titleL = "#         ( 1 )   Module eap_CommandModule";
	// Pads to 79 characters before the closing '#', so the title line is 80 wide whatever the
	// length of the class name.
	titleL += std::string( 79 - titleL.size(), ' ' ) + "#";
	EXPECT_NE( textL.find( "epi_ModuleList version = 2.01\nmodule list mode = epi_SELECT_FIRST_APPROVAL\n" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\n" + hashesL + "\n" + blankL + "\n" + titleL + "\n" + blankL + "\n" + hashesL + "\neap_CommandModule " ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\n\nend_of_list\nshared item manager = epi_SharedItemManager " ), std::string::npos ) << textL;
	// The closing line has 31 characters, 33 with the line feeds around it.
	EXPECT_EQ( textL.substr( textL.size() - 33 ), "\n#### END OF epi_ModuleList ####\n" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_ModuleList backL = fromData< epi_ModuleList >( toText( listL, typeL ), typeL );
		ASSERT_EQ( backL.moduleCount(), 2 );
		EXPECT_EQ( backL.mode(), epi_SELECT_FIRST_APPROVAL );
		EXPECT_EQ( backL.moduleId(), 5 );
		EXPECT_EQ( confAt( backL, 0 ).confidenceE, 0.5f );
		EXPECT_STREQ( static_cast< const eap_CommandModule& >( backL.module( 1 ) ).commandE.cStr(), "set roll" );
		// The member must point to the list finally returned, not to one used while reading; the
		// shared item below is found through this owner.
		EXPECT_EQ( backL.module( 1 ).owner(), &backL );
		EXPECT_EQ( static_cast< const eap_Value& >( backL.module( 0 ).share( "shared" ) ).valueE, 6 );
		// Writing the list again must give the same data, which also covers settings not compared
		// one by one above.
		EXPECT_EQ( toText( backL, typeL ), toText( listL, typeL ) );
	}
	// a list inside a list: the inner one closes with its comment line
	epi_ModuleList outerL;
	// The inner list is followed by another module on purpose: if reading stopped at the wrong
	// place after the inner list's closing line, the 0.9 module would be lost or misread.
	outerL.append( listL );
	outerL.append( eap_ConfModule( 0.9f ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_ModuleList backL = fromData< epi_ModuleList >( toText( outerL, typeL ), typeL );
		ASSERT_EQ( backL.moduleCount(), 2 );
		EXPECT_EQ( static_cast< const epi_ModuleList& >( backL.module( 0 ) ).moduleCount(), 2 );
		EXPECT_EQ( confAt( backL, 1 ).confidenceE, 0.9f );
	}
	// Cuts the text just before the end marker. Reaching the end of the data is not accepted as
	// the end of the list.
	std::string cutL = textL.substr( 0, textL.find( "end_of_list" ) );
	epi_ModuleList badL;
	EXPECT_EQ( errorOf( [ & ] { readInto( badL, cutL ); } ),
	           "ert_Error epi_ModuleList::read( esm_InStream& inA ): unexpected end of file; 'end_of_list' expected" );

	// a collection of modules and other objects
	ebs_ObjectList collL;
	collL.append() = eap_ConfModule( 0.1f );
	collL.append() = eap_Value( 3 );
	collL.append() = eap_Sink();
	collL.append() = eap_ConfModule( 0.3f );
	epi_ModuleList fromCollL;
	// Set to true so that the assignment can be seen to reset it: the collection carries no module
	// settings.
	fromCollL.processApprovedOnly( true );
	// Takes over the modules in their order and skips other objects. Of four entries the eap_Value
	// is left out, so the sink moves to index 1 and the last module to index 2.
	fromCollL = collL;
	ASSERT_EQ( fromCollL.moduleCount(), 3 );
	EXPECT_EQ( fromCollL.module( 1 ).classId().idE, 0x5007u );
	EXPECT_EQ( confAt( fromCollL, 2 ).confidenceE, 0.3f );
	EXPECT_FALSE( fromCollL.processApprovedOnly() );
	// The sink sits in the middle; just a first source or a last sink changes the type of the
	// list.
	EXPECT_EQ( fromCollL.dataFlowType(), epi_DATA_PROCESS );
	// a stored collection reads as the list of its modules
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// The data names the class of the collection and not epi_ModuleList; the reader accepts
		// both, but no unrelated class such as eap_Value.
		epi_ModuleList readL = fromData< epi_ModuleList >( toText( collL, typeL ), typeL );
		ASSERT_EQ( readL.moduleCount(), 3 );
		EXPECT_EQ( confAt( readL, 2 ).confidenceE, 0.3f );
	}
	EXPECT_EQ( errorOf( [] { fromData< epi_ModuleList >( "eap_Value 4 " ); } ),
	           "ert_Error esm_InStream& epi_ModuleList::read( esm_InStream& inA ): cannot convert file of 'eap_Value' to 'epi_ModuleList'" );
}

// A list may name a file to be read in its place with "via", and that file may do the same, so the
// depth has to be limited.
TEST_F( ModuleTest, ListsFromFiles )
{
	TempDir dirL;
	// The names after "via" are bare file names; this variable tells where they are looked up.
	EnvVar pathL( "ZUL_PATH", dirL.path().c_str() );
	epi_ModuleList listL;
	listL.append( eap_ConfModule( 0.5f ) );
	dirL.write( "faces.txt", toText( listL ) );
	epi_ModuleList viaL;
	readInto( viaL, "epi_ModuleList via \"faces.txt\"" );
	ASSERT_EQ( viaL.moduleCount(), 1 );
	EXPECT_EQ( confAt( viaL, 0 ).confidenceE, 0.5f );

	// a list that names itself, directly or through another file
	dirL.write( "self.txt", "epi_ModuleList via \"self.txt\"\n" );
	dirL.write( "ping.txt", "epi_ModuleList via \"pong.txt\"\n" );
	dirL.write( "pong.txt", "epi_ModuleList via \"ping.txt\"\n" );
	// The first file leads back to itself at once, the second by way of pong.txt. The limit counts
	// nested files instead of comparing names, so it ends both kinds of loop.
	for( const char* nameL : { "self.txt", "ping.txt" } )
	{
		epi_ModuleList loopL;
		std::string errorL = errorOf( [ & ] { readInto( loopL, std::string( "epi_ModuleList via \"" ) + nameL + "\"" ); } );
		EXPECT_NE( errorL.find( "nest deeper than 64 files" ), std::string::npos ) << errorL;
		// The message must also tell which file was involved, so the directory has to appear in
		// it.
		EXPECT_NE( errorL.find( dirL.path() ), std::string::npos ) << errorL;
	}
}

// The wrapper forwards to whatever module it holds. Without one it accepts no command and writes
// nothing at all.
TEST_F( ModuleTest, GeneralModuleWrapsAnyModule )
{
	epi_GeneralModule wrapL;
	EXPECT_FALSE( wrapL.processApprovedOnly() );
	EXPECT_FALSE( wrapL.canExecute( "set roll" ) );
	EXPECT_EQ( toText( wrapL ), "" );
	wrapL = eap_CommandModule( "set roll", 0.7f );
	EXPECT_TRUE( wrapL.canExecute( "set roll" ) );
	epi_CommonDCR carrierL = imageCarrier( 0.0f );
	EXPECT_EQ( wrapL.in( carrierL ).out().confidence(), 0.7f );
	// The wrapper adds no header of its own to the text, which is why the text read back below
	// yields the class of the wrapped module.
	EXPECT_EQ( toText( wrapL ), toText( *wrapL.module() ) );
	epi_GeneralModule copyL( wrapL );
	// Copying a wrapper clones the module, so settings or run state changed in one do not show up
	// in the other.
	EXPECT_NE( copyL.module().ptr(), wrapL.module().ptr() );
	EXPECT_EQ( errorOf( [ & ] { wrapL = eap_Value( 1 ); } ),
	           "ert_Error ebs_Object& epi_GeneralModule::operator=( const ebs_Object& objectA ) : cannot convert class 'eap_Value&' into 'epi_GeneralModule&'" );
	epi_GeneralModule readL = fromData< epi_GeneralModule >( toText( wrapL ) );
	EXPECT_EQ( readL.module()->classId().idE, 0x5008u );

	// a binary wrapper whose reference leads back into a wrapper without end
	// (it overflowed the stack) is refused once the nesting limit is passed
	const std::string loopL = bytes( { 0x00, 0x03, 0x09, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	                                   0x00, 0x75, 0x44, 0x00 } );
	EXPECT_EQ( errorOf( [ & ] {
		           esm_InMemStream inL( loopL.data(), int64( loopL.size() ), esm_IO_BINARY );
		           ebs_ClassId cidL = ebs_ClassId::detect( inL );
		           // ASSERT_EQ leaves just this lambda. With a wrong id no read takes place, and
		           // the comparison of the error text fails too.
		           ASSERT_EQ( cidL.idE, 0xB009u );
		           epi_GeneralModule loopedL;
		           loopedL.read( inL );
	           } ),
	           "ert_Error esm_InStream& epi_GeneralModule::read( esm_InStream& inA ): modules wrap one another deeper than 64" );
}

// ---------------------------------------------------------------- enumerations and factory

TEST_F( ModuleTest, Enumerations )
{
	EXPECT_EQ( epi_actionType( "Fallback" ), epi_FALLBACK );
	EXPECT_EQ( epi_actionType( "epi_FALLBACK" ), epi_FALLBACK );
	// As with item ids, the spelling must match in case; the prefix may be left out.
	EXPECT_EQ( errorOf( [] { epi_actionType( "fallback" ); } ), "ert_Error epi_ActionType epi_actionType( const char* nameA ): could not parse 'fallback'" );
	EXPECT_EQ( epi_imageSectionType( "WholeImage" ), epi_WHOLE_IMAGE );
	EXPECT_EQ( epi_moduleListMode( "SelectHighestConfidenceMemoryEfficient" ), epi_SELECT_HIGHEST_CONFIDENCE_MEMORY_EFFICIENT );
	EXPECT_EQ( epi_poseEstMode( "LinearRansac" ), epi_LINEAR_RANSAC );
	EXPECT_EQ( epi_motionCorMode( "FlxMomentum" ), epi_FLX_MOMENTUM );
	EXPECT_EQ( errorOf( [] { epi_name( epi_ImageSectionType( 7 ) ); } ),
	           "ert_Error const char* epi_name( epi_ImageSectionType imageSectionTypeA ): unhandled type value '7'" );
	EXPECT_STREQ( epi_name( epi_DATA_CONTAINER ), "epi_DATA_CONTAINER" );
	EXPECT_EQ( errorOf( [] { epi_name( epi_DataFlowType( 0 ) ); } ),
	           "ert_Error const char* epi_name( epi_DataFlowType dataFlowTypeA ): unhandled type value '0'" );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// The text form writes the bare names with nothing between them, so whoever writes two
		// values in a row must add a separator to read them back. The binary form uses four bytes
		// per value, lowest first.
		esm_OutMemStream outL( typeL );
		outL << epi_BOUNDING_BOX;
		outL << epi_ENFORCE;
		// The length comes from the write position, since the binary values contain zero bytes.
		std::string dataL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
		EXPECT_EQ( dataL, typeL == esm_IO_ASCII ? std::string( "epi_BOUNDING_BOXepi_ENFORCE" ) : bytes( { 3, 0, 0, 0, 2, 0, 0, 0 } ) );
	}
	esm_InMemStream inL( "Fallback epi_POI_BOUNDING_BOX\n", 30, esm_IO_ASCII );
	// Both variables start with values other than the expected ones, so a reader that does nothing
	// would be noticed.
	epi_ActionType actionL = epi_WAIVE;
	epi_ImageSectionType sectionL = epi_WHOLE_IMAGE;
	inL >> actionL >> sectionL;
	EXPECT_EQ( actionL, epi_FALLBACK );
	EXPECT_EQ( sectionL, epi_POI_BOUNDING_BOX );
	esm_InMemStream badL( "Fallbac ", 8, esm_IO_ASCII );
	// The name lacks its last letter. Parsing has to finish before the target is assigned, so a
	// failed read leaves the earlier value in place.
	EXPECT_NE( errorOf( [ & ] { badL >> actionL; } ), "" );
	EXPECT_EQ( actionL, epi_FALLBACK ); // unchanged
}

// Creation by class id distinguishes a known class that cannot be created from an id that is not
// registered, and hands the new object to the caller.
TEST_F( ModuleTest, LibraryFactory )
{
	// The delete belongs to the case where creation unexpectedly succeeds; normally the call
	// throws before it.
	EXPECT_EQ( errorOf( [] { delete epi_create( 0xB00F ); } ),
	           "ert_Error ebs_Object* epi_create( uint32 classIdA ): creation of class 'epi_Module' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete epi_create( 0xB026 ); } ),
	           "ert_Error ebs_Object* epi_create( uint32 classIdA ): cannot create class of type number '45094' class is not registred" );
	for( uint32 idL : { 0xB002u, 0xB005u, 0xB009u, 0xB010u, 0xB022u, 0xB023u } )
	{
		ebs_Object* objL = epi_create( idL );
		ASSERT_NE( objL, nullptr );
		EXPECT_EQ( objL->classId().idE, idL );
		delete objL;
	}
	epi_registerClasses(); // a second registration changes nothing
	EXPECT_STREQ( ebs_classId( 0xB010u ).nameE, "epi_ModuleList" );
}

// ---------------------------------------------------------------- data channels and shared items

TEST_F( ModuleTest, DataChannelBuffers )
{
	epi_DataChannel channelL;
	EXPECT_EQ( channelL.maxBufferSize(), 0 );
	// With no slots the channel is both at once, so isFull() does not imply that there is
	// something to take out.
	EXPECT_TRUE( channelL.isFull() && channelL.isEmpty() );
	channelL.maxBufferSize( 0 );
	EXPECT_EQ( channelL.maxBufferSize(), 0 );
	EXPECT_EQ( errorOf( [ & ] { channelL.maxBufferSize( -1 ); } ), "ert_Error void epi_DataChannel::maxBufferSize( int32 sizeA ): sizeA = -1 < 0" );

	channelL.maxBufferSize( 2 );
	// Putting a carrier into a full channel is not an error: the new one is dropped and the older
	// two stay.
	for( float cL : { 0.1f, 0.2f, 0.3f } ) channelL.in( imageCarrier( cL ) );
	EXPECT_EQ( channelL.bufferSize(), 2 ); // the third was dropped
	EXPECT_TRUE( channelL.isFull() );
	EXPECT_EQ( channelL[ 1 ].confidence(), 0.2f );
	EXPECT_EQ( errorOf( [ & ] { channelL[ 2 ]; } ),
	           "ert_RangeError epi_CommonDCR epi_DataChannel::operator[]( int32 indexA ) const: indexA = '2' is out of range [0,1]" );
	epi_DataChannel copyL( channelL );
	EXPECT_EQ( copyL.bufferSize(), 2 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_DataChannel backL = fromData< epi_DataChannel >( toText( channelL, typeL ), typeL );
		EXPECT_EQ( backL.maxBufferSize(), 2 );
		ASSERT_EQ( backL.bufferSize(), 2 );
		EXPECT_EQ( backL[ 0 ].confidence(), 0.1f );
	}
	// Carriers leave in the order they came in, oldest first, and remain approved.
	epi_CommonDCR firstL = channelL.out();
	epi_CommonDCR secondL = channelL.out();
	EXPECT_TRUE( firstL.approved() && secondL.approved() );
	EXPECT_EQ( firstL.confidence(), 0.1f );
	EXPECT_EQ( secondL.confidence(), 0.2f );
	// An empty channel does not throw; callers recognise it by the missing approval.
	EXPECT_FALSE( channelL.out().approved() );
	EXPECT_EQ( channelL.dataFlowType(), epi_DATA_CONTAINER );

	channelL.maxBufferSize( 3 );
	channelL.maxBufferSize( 0 );
	EXPECT_TRUE( channelL.isFull() );
	// After shrinking to no slots the channel must again drop what it is given, as it did when
	// new.
	channelL.in( imageCarrier( 0.5f ) );
	EXPECT_EQ( channelL.bufferSize(), 0 );

	// with suppressed copies the buffered carrier shares the caller's items
	for( bool suppressL : { true, false } )
	{
		epi_DataChannel cL;
		cL.maxBufferSize( 1 );
		cL.suppressCopy( suppressL );
		epi_CommonDCR inL = imageCarrier( 0.5f );
		cL.in( inL );
		// Changes the caller's carrier after it was buffered. With copying suppressed the channel
		// sees 0.9; otherwise it holds its own copy with 0.5.
		inL.confidence( 0.9f );
		EXPECT_EQ( cL[ 0 ].confidence(), suppressL ? 0.9f : 0.5f );
	}

	std::string hugeL = "epi_DataChannel \nepi_Module version =    2.01 \nmodule id =             0\nprocess approved only = true\n"
	                    "max buffer size = 2000000000\nbuffer size =     0\nsuppress copy =   false\n";
	epi_DataChannel bigL;
	// The size is checked against the limit before memory is requested for it, so a few bytes of
	// data cannot demand two billion slots.
	EXPECT_NE( errorOf( [ & ] { readInto( bigL, hugeL ); } ).find( "max buffer size 2000000000 is outside [ 0, 65536 ]" ), std::string::npos );
	std::string manyL = "epi_DataChannel \nepi_Module version =    2.01 \nmodule id =             0\nprocess approved only = true\n"
	                    "max buffer size = 60000\nbuffer size =     60000\nsuppress copy =   false\n";
	// 60000 is within the size limit, but no elements follow in the data. The count is therefore
	// checked separately against what the stream can hold.
	EXPECT_NE( errorOf( [ & ] { readInto( bigL, manyL ); } ).find( "element count 60000 exceeds" ), std::string::npos );
	EXPECT_EQ( bigL.maxBufferSize(), 0 ); // nothing allocated
}

// the ring's nodes are reused once the write position has gone round
TEST_F( ModuleTest, DataChannelRingWrapsAround )
{
	epi_DataChannel channelL;
	channelL.maxBufferSize( 2 );
	// The confidences serve as running numbers: nextInL is the last one put in and nextOutL the
	// last one taken out, so their difference is the current fill.
	float nextInL = 0.0f, nextOutL = 0.0f;
	// a fixed pattern of ins and outs that goes round the three nodes many times
	for( int32 stepL = 0; stepL < 40; stepL++ )
	{
		// Puts in none, one or two carriers in turn. Stopping at a full channel matters here,
		// because a dropped carrier would use up a number and break the sequence expected below.
		for( int32 iL = stepL % 3; iL > 0 && !channelL.isFull(); iL-- ) channelL.in( imageCarrier( nextInL += 1.0f ) );
		ASSERT_LE( channelL.bufferSize(), 2 );
		// Index 0 is the oldest carrier wherever it lies in the ring, so with 3 taken out last,
		// index 0 must read 4 and index 1 must read 5.
		for( int32 iL = 0; iL < channelL.bufferSize(); iL++ ) EXPECT_EQ( channelL[ iL ].confidence(), nextOutL + 1.0f + float( iL ) ) << stepL;
		if( stepL % 2 == 0 && !channelL.isEmpty() )
		{
			epi_CommonDCR outL = channelL.out();
			EXPECT_TRUE( outL.approved() );
			// EXPECT_EQ evaluates its arguments once, so the counter advances by one per carrier.
			EXPECT_EQ( outL.confidence(), nextOutL += 1.0f ) << stepL;
		}
	}
	// Guards the test itself. From step 2 on every even step takes one out, 19 by the end, which
	// is six full rounds of the three nodes; a pattern that hardly moved would prove nothing about
	// reuse.
	EXPECT_GT( nextOutL, 10.0f );
	// dropped carriers are not handed out; the ring goes on from where it was
	channelL.clearBuffer();
	EXPECT_TRUE( channelL.isEmpty() );
	EXPECT_FALSE( channelL.out().approved() );
	channelL.in( imageCarrier( 7.0f ) );
	channelL.in( imageCarrier( 8.0f ) );
	// The index counts from the first carrier put in after clearing, whatever position the ring
	// had reached.
	EXPECT_EQ( channelL[ 1 ].confidence(), 8.0f );
	EXPECT_EQ( channelL.out().confidence(), 7.0f );
	EXPECT_EQ( channelL.out().confidence(), 8.0f );
}

// channels a stream sizes at the largest buffer: a list of many reads, works and streams back the same
TEST_F( ModuleTest, DataChannelsAtTheLargestStreamedSize )
{
	const int32 largestL = epi_DataChannel::MAX_STREAMED_BUFFER_SIZE;
	// Built by hand in stream order: class header, version, module id, approved-only flag, largest
	// size, number of buffered carriers and the suppress flag, 24 bytes in all.
	const std::string channelL = header( 0xB005 ) + le32( 201 ) + le32( 0 ) + bytes( { 1 } ) + le32( uint32( largestL ) ) + le32( 0 ) + bytes( { 0 } );
	epi_DataChannel oneL;
	readInto( oneL, channelL, esm_IO_BINARY );
	EXPECT_EQ( oneL.maxBufferSize(), largestL );
	EXPECT_TRUE( oneL.isEmpty() );
	// A large announced size with no carriers must leave the channel empty and usable, as the next
	// steps show.
	EXPECT_FALSE( oneL.isFull() );
	for( float cL : { 0.25f, 0.5f } ) oneL.in( imageCarrier( cL ) );
	EXPECT_EQ( oneL.out().confidence(), 0.25f );
	EXPECT_EQ( oneL.bufferSize(), 1 );

	// 400 such channels take 9600 bytes of data but announce 400 * 65536 = 26214400 slots, so a
	// channel that set up its slots while being read would make this list very expensive.
	const int32 countL = 400;
	// Follows the order of the text form: the module part, then the version and mode of the list,
	// then the number of modules.
	std::string listL = header( 0xB010 ) + le32( 201 ) + le32( 0 ) + bytes( { 1 } ) + le32( 201 ) + le32( 1 ) + le32( countL );
	for( int32 iL = 0; iL < countL; iL++ ) listL += channelL;
	epi_SharedItemManager noItemsL;
	// An item manager closes the list data even when it is empty; without it the reader would run
	// out of data.
	listL += toText( noItemsL, esm_IO_BINARY );
	epi_ModuleList readL;
	readInto( readL, listL, esm_IO_BINARY );
	ASSERT_EQ( readL.moduleCount(), countL );
	for( int32 iL = 0; iL < countL; iL++ )
	{
		ASSERT_EQ( readL.module( iL ).classId().idE, epi_DataChannel_ID );
		EXPECT_EQ( static_cast< const epi_DataChannel& >( readL.module( iL ) ).maxBufferSize(), largestL );
	}
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_ModuleList backL = fromData< epi_ModuleList >( toText( readL, typeL ), typeL );
		ASSERT_EQ( backL.moduleCount(), countL );
		EXPECT_EQ( toText( backL, typeL ), toText( readL, typeL ) );
	}
	// Compares with the hand-built bytes, where the loop above compares the list with its own
	// output and would miss an error made alike in reading and writing.
	EXPECT_EQ( toText( readL, esm_IO_BINARY ), listL );
}

// Names that differ just in case are separate items, here at index 0 and 1, and both must keep
// their own object through the streams.
TEST_F( ModuleTest, SharedItemStreams )
{
	epi_SharedItemManager managerL;
	managerL.add( "a", eap_Value( 1 ) );
	managerL.add( "A", eap_Value( 2 ) );
	EXPECT_EQ( managerL.index( "A" ), 1 );
	EXPECT_EQ( managerL.index( "x" ), -1 );
	std::string textL = toText( managerL );
	// The name appears twice: once as the class header and once in front of the version number.
	EXPECT_EQ( textL.rfind( "epi_SharedItemManager epi_SharedItemManager version = 1.00\nshared item list = ", 0 ), 0u ) << textL;
	EXPECT_NE( textL.find( "epi_SharedItem epi_SharedItem version = 1.00\nname = \"A\"\nmaintenance name = \"\"\nshared ref = ebs_ObjectRef to eap_Value 2 \n" ),
	           std::string::npos ) << textL;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_SharedItemManager backL = fromData< epi_SharedItemManager >( toText( managerL, typeL ), typeL );
		ASSERT_EQ( backL.size(), 2 );
		EXPECT_EQ( static_cast< const eap_Value& >( *backL.item( 1 ).sharedRefE.ptr() ).valueE, 2 );
	}
	epi_SharedItem itemL;
	// The data ends right after the name, but the newer version 1.01 has to be what is reported.
	EXPECT_NE( errorOf( [ & ] { readInto( itemL, "epi_SharedItem epi_SharedItem version = 1.01\nname = \"a\"" ); } ).find( "newer" ), std::string::npos );
}
