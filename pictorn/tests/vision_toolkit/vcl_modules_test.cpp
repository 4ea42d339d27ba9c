// The attribute classifier modules over scripted classifiers: input selection, carrier
// items, class types, commands and stream forms.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "eim_SegmLCByteImage.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "tracking_fakes.h"
#include "vcl_Init.h"
#include "vcl_Modules.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	// Drives the binary and the multi-class module with scripted classifiers whose tags, scores
	// and chosen class are set by hand, so the expected numbers can be read off the helpers below.
	// A processing test puts a carrier into commonDCRE, calls inProcess() and reads the results
	// from that same commonDCRE, which is both input and output. Class tags and types are asked
	// for through execute(), whose untyped result the caller must cast to the right type. Refusals
	// are compared as full error texts. The last test sends both modules through their ASCII and
	// binary stream forms.
	class AttributeModules : public testing::Test
	{
	protected:
		// gtest calls this before each test of the fixture, so efg_init() has to bear being called
		// repeatedly in one process.
		void SetUp() override { efg_init(); }
	};

	/** a carrier with a grey face image and its graph, and a chroma plane when asked */
	epi_CommonDCR carrier( bool graphA = true, bool chromaA = false )
	{
		epi_CommonDCR dL;
		dL.set( epi_MAIN_BYTE_IMAGE, eim_ByteImage( 16, 16, false ) );
		// The chroma plane has the same 16 x 16 size as the grey one. Its presence alone does not
		// select colour; the module's passColorImageE must be set as well.
		if( chromaA ) dL.set( epi_MAIN_UV_IMAGE, eim_UVByteImage( 16, 16, false ) );
		// Leaving the graph out while the image stays is how the missing-input refusal is
		// provoked.
		if( graphA ) dL.set( epi_MAIN_SPATIAL_GRAPH, efg_graph( 2, 2, 0.25f ) );
		return dL;
	}

	// The scripted classifier is a local that ends with this call, so a test that wants to inspect
	// or change it later must go through classifierE.ptr().
	vcl_BinClassifierModule binModule( const std::string& tagA, float scoreA )
	{
		efg_BinClassifier cL;
		cL.tagE = tagA;
		cL.scoreE = scoreA;
		vcl_BinClassifierModule mL;
		mL.classifierE = cL;
		return mL;
	}

	// The tags and scores run in parallel: class 1 is "adult" with 0.7. The confidence of 0.6
	// differs from that score, so a test can tell which of the two reached the carrier.
	vcl_MultiClassifierModule multiModule()
	{
		efg_MultiClassifier cL;
		cL.tagsE = { "child", "adult", "senior" };
		cL.scoresE = { 0.1f, 0.7f, 0.2f };
		cL.chosenE = 1;
		cL.confE = 0.6f;
		vcl_MultiClassifierModule mL;
		mL.classifierE = cL;
		return mL;
	}

	// The cast is unchecked, so T must be the type really stored under idA. The reference points
	// into the carrier and must not outlive it.
	template< class T > const T& item( const epi_CommonDCR& dA, uint32 idA ) { return static_cast< const T& >( dA.get( idA ) ); }
}

TEST_F( AttributeModules, BinaryModuleWritesConfidenceAndAttribute )
{
	vcl_BinClassifierModule mL = binModule( "smile", 0.75f );
	mL.commonDCRE = carrier();
	mL.inProcess();
	EXPECT_FLOAT_EQ( mL.commonDCRE.confidence(), 0.75f );
	const ebs_ObjectSSet& attrL = item< ebs_ObjectSSet >( mL.commonDCRE, epi_ATTRIBUTES );
	EXPECT_FLOAT_EQ( attrL.toFloat( ebs_String( "smile" ) ), 0.75f );
	// The scripted classifier notes the class name of the image it was given, which shows the
	// module's choice of input from outside.
	EXPECT_STREQ( static_cast< const efg_BinClassifier& >( *mL.classifierE.ptr() ).imageClassE.c_str(), "eim_ByteImage" );
	// the colour image when asked for and there
	mL.passColorImageE = true;
	// A fresh carrier replaces the processed one, so no result of the first run can satisfy the
	// checks of the second.
	mL.commonDCRE = carrier( true, true );
	mL.inProcess();
	EXPECT_STREQ( static_cast< const efg_BinClassifier& >( *mL.classifierE.ptr() ).imageClassE.c_str(), "eim_SegmLCByteImage" );
	// an empty tag: the confidence only
	vcl_BinClassifierModule plainL = binModule( "", 0.25f );
	plainL.commonDCRE = carrier();
	plainL.inProcess();
	EXPECT_FLOAT_EQ( plainL.commonDCRE.confidence(), 0.25f );
	EXPECT_FALSE( plainL.commonDCRE.contains( epi_ATTRIBUTES ) );
}

TEST_F( AttributeModules, ModulesRefuseMissingInputAndClassifiers )
{
	vcl_BinClassifierModule mL = binModule( "smile", 0.75f );
	// The image is present and only the graph is missing; one without the other is not enough.
	mL.commonDCRE = carrier( false );
	EXPECT_EQ( errorOf( [ & ] { mL.inProcess(); } ),
	           "ert_Error void vcl_getImageGraph( epi_CommonDCR& dcrA, ebs_ObjectPtr& imagePtrA, ebs_ObjectPtr& graphPtrA, bool colorImagePreferredA ):\n"
	           "Data carrier does not contain the required input data for this module.\n"
	           "Expected is either an Image+Graph from preceding Landmarker Module or a Pretemplate.\n" );
	// The carrier is complete here, so the error can only come from the classifier slot.
	vcl_BinClassifierModule emptyL;
	emptyL.commonDCRE = carrier();
	EXPECT_EQ( errorOf( [ & ] { emptyL.inProcess(); } ), "ert_Error void vcl_BinClassifierModule::inProcess() const:\nclassifier is missing" );
	// The slot takes an object of another classifier kind without complaint; the kind is checked
	// when inProcess() runs.
	emptyL.classifierE = efg_MultiClassifier();
	EXPECT_EQ( errorOf( [ & ] { emptyL.inProcess(); } ),
	           "ert_Error void vcl_BinClassifierModule::inProcess() const:\nincorrect classifier attached (efg_MultiClassifier); must be vcl_BinClassifier" );
	vcl_MultiClassifierModule multiL;
	multiL.commonDCRE = carrier();
	EXPECT_EQ( errorOf( [ & ] { multiL.inProcess(); } ), "ert_Error void vcl_MultiClassifierModule::inProcess() const:\ndetector is missing" );
	multiL.classifierE = efg_BinClassifier();
	EXPECT_EQ( errorOf( [ & ] { multiL.inProcess(); } ),
	           "ert_Error void vcl_MultiClassifierModule::inProcess() const:\nincorrect classifier attached (efg_BinClassifier); must be vcl_MultiClassifier" );
}

TEST_F( AttributeModules, BinaryModuleAnswersItsClassTag )
{
	vcl_BinClassifierModule mL = binModule( "glasses", 0.5f );
	// With a single class there is a tag to ask for but no class type, so the second command is
	// reported as unknown.
	EXPECT_TRUE( mL.canExecute( "get class tag" ) );
	EXPECT_FALSE( mL.canExecute( "get class type" ) );
	EXPECT_STREQ( static_cast< const char* >( mL.execute( "get class tag", nullptr ) ), "glasses" );
	// The class index travels as a pointer to an int32. For the binary module a null pointer means
	// the same as index 0, and 1 is already out of range.
	int32 zeroL = 0, oneL = 1;
	EXPECT_STREQ( static_cast< const char* >( mL.execute( "get class tag", &zeroL ) ), "glasses" );
	EXPECT_EQ( errorOf( [ & ] { mL.execute( "get class tag", &oneL ); } ),
	           "ert_Error const void* vcl_BinClassifierModule::execute( const ebs_String& commandA, const void* argPtrA ):\nindex out of range" );
	EXPECT_EQ( errorOf( [] { vcl_BinClassifierModule().execute( "get class tag", nullptr ); } ),
	           "ert_Error const void* vcl_BinClassifierModule::execute( const ebs_String& commandA, const void* argPtrA ):\nclassifier is missing" );
}

TEST_F( AttributeModules, MultiClassModuleWithoutAssociationCountsFrom32768 )
{
	vcl_MultiClassifierModule mL = multiModule();
	epi_CommonDCR dL = carrier();
	// An old class value is planted so that the run can be seen to remove it; the scripted
	// classifier sets no value of its own by default.
	dL.set( epi_CLASS_VALUE, ebs_FloatObj( 42.0f ) );
	mL.commonDCRE = dL;
	mL.inProcess();
	// the value was left alone: the old one is gone, none written
	EXPECT_FALSE( mL.commonDCRE.contains( epi_CLASS_VALUE ) );
	// Without an association the type is 32768 plus the class index, so the chosen class 1 gives
	// 32769.
	EXPECT_EQ( item< ebs_IntObj >( mL.commonDCRE, epi_CLASS_TYPE ).valueE, 32769 );
	// The info set is keyed by class type, not by index: class 0 has its score 0.1 under 32768 and
	// class 2 its 0.2 under 32770.
	const ebs_ObjectSet& infoL = item< ebs_ObjectSet >( mL.commonDCRE, epi_CLASS_INFO );
	EXPECT_FLOAT_EQ( static_cast< const ebs_FloatObj& >( infoL.object( 32768 ) ).valueE, 0.1f );
	EXPECT_FLOAT_EQ( static_cast< const ebs_FloatObj& >( infoL.object( 32770 ) ).valueE, 0.2f );
	EXPECT_FLOAT_EQ( mL.commonDCRE.confidence(), 0.6f );
	// No range check applies without an association: 32768 + ( -1 ) is simply 32767. With one, the
	// same index is refused, as the next test shows.
	EXPECT_EQ( mL.classType( -1 ), 32767 );
	// an age model writes its value where the carrier's age is read
	static_cast< efg_MultiClassifier& >( *mL.classifierE.ptr() ).valueSetE = true;
	static_cast< efg_MultiClassifier& >( *mL.classifierE.ptr() ).valueE = 37.5f;
	// This names a second item to receive the value. The 37.5 is then written under
	// epi_CLASS_VALUE and epi_AGE alike.
	mL.classValueDcrIdE = int32( epi_AGE );
	mL.commonDCRE = carrier();
	mL.inProcess();
	EXPECT_FLOAT_EQ( item< ebs_FloatObj >( mL.commonDCRE, epi_CLASS_VALUE ).valueE, 37.5f );
	EXPECT_FLOAT_EQ( item< ebs_FloatObj >( mL.commonDCRE, epi_AGE ).valueE, 37.5f );
}

TEST_F( AttributeModules, MultiClassModuleLooksClassTypesUp )
{
	vcl_MultiClassifierModule mL = multiModule();
	ebs_IntAssoc assocL;
	assocL.add( ebs_String( "child" ), 5 );
	assocL.add( ebs_String( "senior" ), 7 );
	// Once an association is attached, types are looked up by tag, and only a tag without an entry
	// falls back to 32768 plus its index.
	mL.classTypeAssocE = assocL;
	EXPECT_EQ( mL.classType( 0 ), 5 );
	EXPECT_EQ( mL.classType( 1 ), 32769 ); // no entry for "adult"
	EXPECT_EQ( mL.classType( 2 ), 7 );
	// The upper bound 2 in the message comes from the three scripted tags.
	EXPECT_EQ( errorOf( [ & ] { mL.classType( -1 ); } ), "ert_Error int32 vcl_MultiClassifierModule::classType( int32 classIdxA ) const:\nindex (-1) out of range [0,2]" );
	EXPECT_EQ( errorOf( [ & ] { mL.classType( 3 ); } ), "ert_Error int32 vcl_MultiClassifierModule::classType( int32 classIdxA ) const:\nindex (3) out of range [0,2]" );
	// the commands
	EXPECT_EQ( *static_cast< int32* >( mL.execute( "get number of classes", nullptr ) ), 3 );
	int32 twoL = 2;
	EXPECT_STREQ( static_cast< const char* >( mL.execute( "get class tag", &twoL ) ), "senior" );
	EXPECT_EQ( *static_cast< int32* >( mL.execute( "get class type", &twoL ) ), 7 );
	// Unlike the binary module, this one has several classes and so takes no null index for either
	// command.
	for( const char* commandL : { "get class tag", "get class type" } )
		EXPECT_EQ( errorOf( [ & ] { mL.execute( commandL, nullptr ); } ),
		           "ert_Error const void* vcl_MultiClassifierModule::execute( const ebs_String& commandA, const void* argPtrA ):\nno class index given" );
	// With no classifier the queries do not throw: the count is a null pointer, which a caller
	// must test before reading it, and the tag is an empty string.
	vcl_MultiClassifierModule emptyL;
	EXPECT_EQ( emptyL.execute( "get number of classes", nullptr ), nullptr );
	EXPECT_STREQ( static_cast< const char* >( emptyL.execute( "get class tag", &twoL ) ), "" );
}

TEST_F( AttributeModules, ModulesStreamAndReadOptionalLines )
{
	vcl_BinClassifierModule bL = binModule( "smile", 0.75f );
	// Both settings are given values other than the ones read back when their lines are missing
	// (false and -1), so a lost line would show.
	bL.passColorImageE = true;
	vcl_MultiClassifierModule mL = multiModule();
	mL.classValueDcrIdE = int32( epi_AGE );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_TRUE( fromData< vcl_BinClassifierModule >( toText( bL, typeL ), typeL ).passColorImageE ) << typeL;
		const vcl_MultiClassifierModule backL = fromData< vcl_MultiClassifierModule >( toText( mL, typeL ), typeL );
		EXPECT_EQ( backL.classValueDcrIdE, int32( epi_AGE ) ) << typeL;
		EXPECT_FALSE( backL.classifierE.isEmpty() );
	}
	// the optional lines missing, and the item given by name
	std::string textL = toText( bL );
	ASSERT_NE( textL.find( "pass color image = " ), std::string::npos ) << textL;
	// This erases from the found position to the end of the text, so it relies on the optional
	// line being the last one written.
	textL.erase( textL.find( "pass color image = " ) );
	EXPECT_FALSE( fromData< vcl_BinClassifierModule >( textL ).passColorImageE );
	std::string multiTextL = toText( mL );
	const size_t atL = multiTextL.find( "class value dcr id = " );
	ASSERT_NE( atL, std::string::npos ) << multiTextL;
	// Cutting the text before the line leaves the id at -1, the value for no extra item.
	EXPECT_EQ( fromData< vcl_MultiClassifierModule >( multiTextL.substr( 0, atL ) ).classValueDcrIdE, -1 );
	// An item name is turned into its numeric id on reading, with or without quotes.
	EXPECT_EQ( fromData< vcl_MultiClassifierModule >( multiTextL.substr( 0, atL ) + "class value dcr id = epi_AGE\n" ).classValueDcrIdE, int32( epi_AGE ) );
	EXPECT_EQ( fromData< vcl_MultiClassifierModule >( multiTextL.substr( 0, atL ) + "class value dcr id = \"epi_AGE\"\n" ).classValueDcrIdE, int32( epi_AGE ) );
	// The cast to the base class picks the assignment that takes any ebs_Object, where a mismatch
	// can only be found at run time.
	EXPECT_EQ( errorOf( [] { vcl_BinClassifierModule m; m = static_cast< const ebs_Object& >( vcl_MultiClassifierModule() ); } ),
	           "ert_Error ebs_Object& vcl_BinClassifierModule::operator=( const ebs_Object& objectA ) : cannot convert class 'vcl_MultiClassifierModule&' into 'vcl_BinClassifierModule&'" );
	// Both ids have to yield an object when nothing but the number is given.
	for( uint32 idL : { 0x42A002u, 0x42A004u } ) EXPECT_FALSE( ebs_ObjectRef( ebs_classId( idL ) ).isEmpty() );
}
