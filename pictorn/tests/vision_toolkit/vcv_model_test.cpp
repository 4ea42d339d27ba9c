// Enrolment model bases: the key rules, the key generator (checked against values worked out
// independently), the manager operations the base builds from the primitives, and the
// refusal of primitives a manager does not implement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ebs_Framework.h"
#include "evc_FloatCue.h"
#include "vcv_Init.h"
#include "vcv_Models.h"
#include "toolkit_doubles.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::ListModel;
using vision_test::PickyManager;

namespace
{
	class ModelTest : public testing::Test
	{
	protected:
		void SetUp() override { vcv_init(); }
	};

}

TEST_F( ModelTest, KeysBreakingTheRulesAreRefusedByTheFirstOffence )
{
	const ListModel mL;
	struct Case { std::string key; std::string message; };
	const char* const sigL = "void vcv_Model::validateKey( const ebs_String& keyA ) const:\n";
	for( const Case& cL : { Case{ "a b", "key string contains space ' '\n" }, Case{ "ab\"c", "key string contains quotes '\"'\n" },
	                        Case{ "x\\y", "key string contains backslash '\\'\n" }, Case{ "k\x7F", "key string contains an invalid character (value 127)\n" },
	                        Case{ "\x01", "key string contains an invalid character (value 1)\n" },
	                        Case{ "\xC3\xA9", "key string contains an invalid character (value 195)\n" },
	                        Case{ "\" ", "key string contains quotes '\"'\n" } } )
		EXPECT_NE( errorOf( [ & ] { mL.validateKey( cL.key.c_str() ); } ).find( std::string( sigL ) + cL.message ), std::string::npos ) << cL.key;
	for( const char* okL : { "", "!", "~", "abc123", "A-Z_{}" } ) EXPECT_EQ( errorOf( [ & ] { mL.validateKey( okL ); } ), "" ) << okL;
}

TEST_F( ModelTest, CreatedKeysFollowTheGeneratorAndAvoidExistingKeys )
{
	// the foundation's minimal-standard step: from 1, the 10000th value
	int32 xL = 1;
	for( int32 iL = 0; iL < 10000; iL++ ) xL = ebs_random( xL );
	EXPECT_EQ( xL, 1043618065 );

	ListModel emptyL;
	EXPECT_EQ( std::string( emptyL.createKey().cStr() ), "yk" );
	EXPECT_EQ( std::string( emptyL.createKey().cStr() ), "yk" );
	ListModel twoL;
	twoL.add( "ab" );
	twoL.add( "x" );
	EXPECT_EQ( std::string( twoL.createKey().cStr() ), "ce" );
	// the keys "0l" and "3" lead to "0l" itself: a third character is appended
	ListModel takenL;
	takenL.add( "0l" );
	takenL.add( "3" );
	EXPECT_EQ( std::string( takenL.createKey().cStr() ), "0lp" );
	// key order counts, and generated keys pass the rules
	ListModel swappedL;
	swappedL.add( "3" );
	swappedL.add( "0l" );
	const ebs_String otherL = swappedL.createKey();
	EXPECT_NE( std::string( otherL.cStr() ), "0lp" );
	EXPECT_EQ( errorOf( [ & ] { swappedL.validateKey( otherL ); } ), "" );
}

TEST_F( ModelTest, ManagerOffersEveryEntryAndReportsAnyTaken )
{
	ListModel otherL;
	otherL.add( "k1", 1.0f );
	otherL.add( "k2", 2.0f );
	otherL.add( "k3", 3.0f );
	ListModel modelL;
	const PickyManager mL;
	EXPECT_TRUE( mL.accept( otherL, modelL ) );
	EXPECT_EQ( mL.offered, ( std::vector< std::string >{ "k1", "k2", "k3" } ) );
	ASSERT_EQ( modelL.entryCount(), 1 );
	EXPECT_EQ( std::string( modelL.entryKey( 0 ).cStr() ), "k2" );
	ListModel noneL;
	noneL.add( "z", 5.0f );
	EXPECT_FALSE( mL.accept( noneL, modelL ) );

	// a cue without a key goes in under the model's new key, or gives an empty key
	evc_FloatCue twoL;
	twoL.vecE.append( 2.0f );
	const ebs_String expectedL = modelL.createKey();
	const ebs_String keyL = mL.accept( twoL, modelL );
	EXPECT_EQ( std::string( keyL.cStr() ), std::string( expectedL.cStr() ) );
	EXPECT_TRUE( modelL.hasEntry( keyL ) );
	evc_FloatCue fiveL;
	fiveL.vecE.append( 5.0f );
	EXPECT_EQ( mL.accept( fiveL, modelL ).length(), 0 );

	ListModel rejectsL;
	rejectsL.add( "a", 1.0f );
	rejectsL.add( "b", -1.0f );
	EXPECT_TRUE( mL.reject( rejectsL, modelL ) );
	ListModel keepsL;
	keepsL.add( "a", 1.0f );
	EXPECT_FALSE( mL.reject( keepsL, modelL ) );
}

TEST_F( ModelTest, BaseManagerRefusesThePrimitives )
{
	vision_test::BareModelManager mL;
	ListModel modelL;
	evc_FloatCue cueL;
	cueL.vecE.append( 1.0f );
	const std::vector< std::pair< std::string, std::function< void() > > > callsL =
	{
		{ "void vcv_ModelManager::setRelator( const evc_Relator& relatorA )", [ & ] { mL.setRelator( evc_Relator() ); } },
		{ "void vcv_ModelManager::setMaxModelSize( int32 sizeA )", [ & ] { mL.setMaxModelSize( 3 ); } },
		{ "int32 vcv_ModelManager::getMaxModelSize() const", [ & ] { mL.getMaxModelSize(); } },
		{ "float vcv_ModelManager::compare( const evc_Cue& cueA, const vcv_Model& modelA ) const", [ & ] { mL.compare( cueL, modelL ); } },
		{ "float vcv_ModelManager::compare( const vcv_Model& model1A, const vcv_Model& model2A ) const", [ & ] { mL.compare( modelL, modelL ); } },
		{ "bool vcv_ModelManager::accept( const ebs_String& keyA, const evc_Cue& cueA, vcv_Model& modelA ) const", [ & ] { mL.accept( "k", cueL, modelL ); } },
		{ "bool vcv_ModelManager::reject( const evc_Cue& cueA, vcv_Model& modelA ) const", [ & ] { mL.reject( cueL, modelL ); } },
		{ "bool vcv_ModelManager::shrink( int32 sizeA, vcv_Model& modelA ) const", [ & ] { mL.shrink( 1, modelL ); } },
		// the built operations reach the primitives
		{ "bool vcv_ModelManager::accept( const ebs_String& keyA, const evc_Cue& cueA, vcv_Model& modelA ) const", [ & ] { mL.accept( cueL, modelL ); } },
	};
	for( const auto& cL : callsL )
		EXPECT_NE( errorOf( cL.second ).find( cL.first + ":\nFunction is not available in vcv_ModelManager.\n" ), std::string::npos ) << cL.first;

	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( mL ) = evc_FloatCue(); } ).find( "ebs_Object& vcv_ModelManager::operator=( const ebs_Object& objectA ) : cannot convert class 'evc_FloatCue&' into 'vcv_ModelManager&'" ), std::string::npos );
	ListModel otherL;
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( modelL ) = static_cast< const ebs_Object& >( otherL ); } ), "" );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( modelL ) = evc_FloatCue(); } ).find( "ebs_Object& vcv_Model::operator=( const ebs_Object& objectA ) : cannot convert class 'evc_FloatCue&' into 'vcv_Model&'" ), std::string::npos );
	EXPECT_NE( errorOf( [] { delete vcv_create( vcv_Model_ID ); } ), "" ) << "the model is abstract";
}
