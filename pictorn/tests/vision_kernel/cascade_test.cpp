// Cascades and decision trees of features: the evaluation rules, building trees, the
// conversions between cascades and trees, and the stream forms.

#include <string>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "erf_Cascade.h"
#include "erf_DoubleBox.h"
#include "erf_Init.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// The fixture prepares one 16 x 16 integral image, bright on the left and dark on the right,
	// for every test. Stages built by stage() respond to it with a known number, so the tests
	// choose thresholds to get any margin they want.
	class CascadeTest : public InitAllTest
	{
	protected:
		void SetUp() override
		{
			InitAllTest::SetUp();
			// left half bright: a left-against-right box pair votes +weight
			eim_ByteImage srcL;
			srcL.size( 16, 16 );
			for( int32 yL = 0; yL < 16; yL++ )
				for( int32 xL = 0; xL < 16; xL++ ) srcL.pixel( xL, yL ) = xL < 8 ? 200 : 20;
			integral( srcL, imageE );
		}

		// a stage whose activity on the image is exactly activityA
		static erf_DbfSet stage( float activityA )
		{
			erf_DbfSet sL;
			sL.patchWidthE = sL.patchHeightE = 16;
			// The corners are inclusive, so the boxes cover columns 0 to 7 and 8 to 15 over the
			// full height. With the bright half under the first box the pair votes +activityA;
			// mirrored it votes -activityA.
			int32 aL[ 4 ] = { 0, 0, 7, 15 }, bL[ 4 ] = { 8, 0, 15, 15 };
			sL.appendPair( aL, bL, activityA );
			return sL;
		}

		// Evaluates at the origin with scale 1, where the 16 x 16 patch covers the image exactly.
		float at( const erf_Feature& fA ) const { return fA.activity( imageE, 0, 0, 1.0f ); }

		eim_IntImage imageE;
	};
}

TEST_F( CascadeTest, CascadeRule )
{
	// With n stages the wanted values follow one rule: add the margins up to and including the
	// first rejecting stage, subtract n on rejection, then divide by 2n. For margins 0.4 and -0.2
	// this is ( 0.4 - 0.2 - 2 ) / 4 = -0.45. Stages after a rejection do not count, so the 3.0 in
	// the fourth case has no effect.
	struct Case
	{
		const char* name;
		std::initializer_list< float > margins;
		float want;
	} casesL[] = {
		{ "no stage", {}, 1.0f },
		{ "all pass", { 0.4f, 0.2f }, 0.15f },
		{ "second rejects", { 0.4f, -0.2f }, -0.45f },
		{ "first rejects", { -0.5f, 3.0f }, ( -0.5f - 2.0f ) * 0.25f },
		{ "margin 0 passes", { 0.0f }, 0.0f },
	};
	for( const Case& cL : casesL )
	{
		erf_CascadeFeature cascL;
		erf_LocalCascadeFeature localL;
		for( float mL : cL.margins )
		{
			// The stage answers 1, so a threshold of 1 - m leaves exactly the margin m.
			cascL.append( stage( 1.0f ), 1.0f - mL );
			localL.append( stage( 1.0f ), 1.0f - mL );
		}
		EXPECT_NEAR( at( cascL ), cL.want, 1e-6 ) << cL.name;
		EXPECT_NEAR( cascL.activity( imageE, 0, 0, 1.0f, 0 ), cL.want, 1e-6 ) << cL.name;
		EXPECT_NEAR( at( localL ), cL.want, 1e-6 ) << cL.name;
	}
	// mirrored, the stages see the bright half on the other side
	erf_CascadeFeature cascL;
	cascL.append( stage( 1.0f ), 0.5f );
	// Mirrored, the stage answers -1 and the margin is -1 - 0.5 = -1.5. Rejection subtracts 1 for
	// the single stage, and dividing by 2 gives -1.25.
	EXPECT_NEAR( cascL.activity( imageE, 0, 0, 1.0f, 1 ), ( -1.0f - 0.5f - 1.0f ) * 0.5f, 1e-6 );
}

TEST_F( CascadeTest, TreeWalk )
{
	erf_NodeFeature emptyL;
	EXPECT_FLOAT_EQ( at( emptyL ), 1.0f );

	// An accepting walk returns the sum of the passed margins over the number of nodes visited; a
	// failed node on the way adds 0 but is counted. So -0.4 followed by 0.6 in the lower child
	// gives 0.6 / 2 = 0.3. A walk that ends in failure returns the last margin alone, limited to
	// -1.
	struct Case
	{
		const char* name;
		float root;                  // margin of the root
		bool hasUpper, hasLower;
		float upper, lower;          // margins of the children
		float want;
	} casesL[] = {
		{ "single node passing", 0.3f, false, false, 0, 0, 0.3f },
		{ "single node failing", -0.3f, false, false, 0, 0, -0.3f },
		{ "failing clamped", -2.5f, false, false, 0, 0, -1.0f },
		{ "margin 0 goes upper", 0.0f, true, true, 0.5f, -0.25f, 0.25f },
		{ "upper child fails", 0.4f, true, true, -0.3f, 0.9f, -0.3f },
		{ "lower child accepts", -0.4f, true, true, 0.9f, 0.6f, 0.3f },
		{ "pass without upper child", 0.4f, false, true, 0, -0.7f, 0.4f },
	};
	for( const Case& cL : casesL )
	{
		erf_NodeFeature rootL( stage( 1.0f ), 1.0f - cL.root, 0 );
		if( cL.hasUpper ) rootL.upperRefE = erf_NodeFeature( stage( 1.0f ), 1.0f - cL.upper, 1 );
		if( cL.hasLower ) rootL.lowerRefE = erf_NodeFeature( stage( 1.0f ), 1.0f - cL.lower, 2 );
		EXPECT_NEAR( at( rootL ), cL.want, 1e-6 ) << cL.name;
		eim_IntImage patchL = imageE;
		EXPECT_NEAR( rootL.activity( patchL, 1.0f ), cL.want, 1e-6 ) << cL.name;
		erf_TreeFeature treeL;
		// The first node added to an empty tree becomes the root together with its children, so
		// the tree must answer as the node does.
		treeL.add( rootL );
		EXPECT_NEAR( at( treeL ), cL.want, 1e-6 ) << cL.name;
	}

	// marked nodes let only the marked side through
	erf_NodeFeature markedL( stage( 1.0f ), 0.5f, 0, 1 );
	EXPECT_FLOAT_EQ( at( markedL ), 1.0f );
	markedL.pathE = -1;
	EXPECT_FLOAT_EQ( at( markedL ), -1.0f );
	markedL.thresholdE = 2.0f; // now failing, which the mark asks for
	markedL.lowerRefE = erf_NodeFeature( stage( 1.0f ), 0.8f, 1 );
	// The root fails with 1 - 2 = -1 and passes control to its lower child, whose margin is 1 -
	// 0.8 = 0.2. The marked root is left out of the average, otherwise the result would be 0.1.
	EXPECT_NEAR( at( markedL ), 0.2f, 1e-6 );
}

TEST_F( CascadeTest, AddingNodes )
{
	// The path mark of each node says where the next one is hung: 1 leads to the upper side and -1
	// to the lower. Node 8 therefore goes above 7, and node 9 below 8. Node 9 has no mark, so it
	// ends the growth.
	erf_TreeFeature treeL;
	treeL.add( erf_NodeFeature( stage( 1.0f ), 0.5f, 7, 1 ) );
	treeL.add( erf_NodeFeature( stage( 1.0f ), 0.6f, 8, -1 ) );
	treeL.add( erf_NodeFeature( stage( 1.0f ), 0.7f, 9 ) );
	ASSERT_NE( treeL.rootE.upper(), nullptr );
	EXPECT_EQ( treeL.rootE.upper()->idE, 8 );
	ASSERT_NE( treeL.rootE.upper()->lower(), nullptr );
	EXPECT_EQ( treeL.rootE.upper()->lower()->idE, 9 );
	ASSERT_NE( treeL.rootE.find( 9 ), nullptr );
	EXPECT_FLOAT_EQ( treeL.rootE.find( 9 )->thresholdE, 0.7f );
	EXPECT_EQ( treeL.rootE.find( 10 ), nullptr );

	// A copy for comparison: both refused additions must leave the tree as it was, even though the
	// search for a place has already walked into it.
	const erf_TreeFeature beforeL = treeL;
	EXPECT_EQ( errorOf( [ & ] { treeL.add( erf_NodeFeature( stage( 1.0f ), 0.1f, 8 ) ); } ),
	           "ert_Error void erf_NodeFeature::add( const erf_NodeFeature& nodeA ):\nID 8 already exists\n" );
	EXPECT_EQ( errorOf( [ & ] { treeL.add( erf_NodeFeature( stage( 1.0f ), 0.1f, 11 ) ); } ),
	           "ert_Error void erf_NodeFeature::add( const erf_NodeFeature& nodeA ):\npath of bud not set\n" );
	EXPECT_TRUE( treeL == beforeL );

	// Clearing starts at the root and reaches its child as well.
	treeL.rootE.clearPath();
	EXPECT_EQ( treeL.rootE.pathE, 0 );
	EXPECT_EQ( treeL.rootE.upper()->pathE, 0 );
}

TEST_F( CascadeTest, CascadeToTreeAndBack )
{
	erf_CascadeFeature cascL;
	cascL.patchWidthE = cascL.patchHeightE = 16;
	cascL.refClusterE.append( ets_Float2DVec( 4, 5 ) );
	cascL.refClusterE.append( ets_Float2DVec( 11, 5 ) );
	cascL.refIdArrE.append( 0 );
	cascL.refIdArrE.append( 1 );
	cascL.scanParamE = erf_ScanParam( 0.1f, 10, 100, 1.25f );
	const float thrL[] = { 0.1f, 0.2f, 0.3f };
	for( int32 iL = 0; iL < 3; iL++ ) cascL.append( stage( 0.5f + float( iL ) ), thrL[ iL ], 5.0f + float( iL ) );

	erf_TreeFeature treeL;
	// Assigning through the base class selects the conversion. Stages become a chain of upper
	// children numbered from 0, without path marks or lower branches, and the patch size,
	// reference points and scan parameters come along.
	treeL = static_cast< const ebs_Object& >( cascL );
	EXPECT_EQ( treeL.patchWidth(), 16 );
	EXPECT_EQ( treeL.refCluster().size(), 2 );
	EXPECT_FLOAT_EQ( treeL.preferredScanParam().scaleStepFactorE, 1.25f );
	int32 depthL = 0;
	for( const erf_NodeFeature* nL = &treeL.rootE; nL != nullptr; nL = nL->upper(), depthL++ )
	{
		EXPECT_EQ( nL->idE, depthL );
		EXPECT_EQ( nL->pathE, 0 );
		EXPECT_EQ( nL->lower(), nullptr );
	}
	EXPECT_EQ( depthL, 3 );

	erf_CascadeFeature backL;
	backL = static_cast< const ebs_Object& >( treeL );
	ASSERT_EQ( backL.size(), 3 );
	for( int32 iL = 0; iL < 3; iL++ )
	{
		EXPECT_FLOAT_EQ( backL.thrArrE[ iL ], thrL[ iL ] );
		// The slopes 5, 6 and 7 do not survive the detour through a tree and return as 0. The
		// activity is still equal, so it does not depend on them.
		EXPECT_FLOAT_EQ( backL.slpArrE[ iL ], 0.0f );
		EXPECT_TRUE( backL.stage( iL ) == cascL.stage( iL ) );
	}
	EXPECT_FLOAT_EQ( at( backL ), at( cascL ) );

	erf_LocalCascadeFeature localL;
	localL.patchWidthE = 16;
	localL.append( stage( 1.0f ), 0.5f );
	erf_LocalTreeFeature localTreeL;
	localTreeL = static_cast< const ebs_Object& >( localL );
	EXPECT_EQ( localTreeL.patchWidth(), 16 );
	// The tree returns the margin 1 - 0.5 = 0.5 itself, while the cascade rule would halve it to
	// 0.25. Conversion keeps the decision but not the value.
	EXPECT_FLOAT_EQ( at( localTreeL ), 0.5f );

	EXPECT_EQ( errorOf( [ & ] { localTreeL = static_cast< const ebs_Object& >( cascL ); } ),
	           "ert_Error ebs_Object& erf_LocalTreeFeature::operator=( const ebs_Object& objectA ) : cannot convert class 'erf_CascadeFeature&' into 'erf_LocalTreeFeature&'" );
}

TEST_F( CascadeTest, StreamForms )
{
	erf_CascadeFeature cascL;
	cascL.patchWidthE = cascL.patchHeightE = 16;
	cascL.refClusterE.append( ets_Float2DVec( 4, 5 ) );
	cascL.refIdArrE.append( 3 );
	cascL.append( stage( 1.0f ), 0.25f, 2.0f );
	cascL.append( stage( 2.0f ), 0.75f, 3.0f );
	erf_TreeFeature treeL;
	treeL = cascL;
	// A lower branch and a rate are added after the conversion, so the stream test also covers
	// state that no cascade could have supplied.
	treeL.rootE.lowerRefE = erf_NodeFeature( stage( 3.0f ), 0.5f, 9 );
	treeL.rootE.fprE = 0.125f;
	erf_LocalCascadeFeature localL;
	localL.append( stage( 1.0f ), 0.5f );
	erf_LocalTreeFeature localTreeL;
	localTreeL = localL;

	std::string textL = toText( cascL );
	EXPECT_NE( textL.find( "erf_CascadeFeature version = 1.02\nfeature arr = " ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\nthr arr =     " ), std::string::npos );
	EXPECT_NE( textL.find( "\npreferred scan param = " ), std::string::npos );
	EXPECT_NE( toText( treeL ).find( "\nroot = " ), std::string::npos );
	EXPECT_NE( toText( treeL.rootE ).find( "1.01\nfeature ref =       ebs_ObjectRef to " ), std::string::npos ) << toText( treeL.rootE );

	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		erf_CascadeFeature c2L = fromData< erf_CascadeFeature >( toText( cascL, tL ), tL );
		EXPECT_TRUE( c2L == cascL );
		EXPECT_FLOAT_EQ( at( c2L ), at( cascL ) );
		erf_TreeFeature t2L = fromData< erf_TreeFeature >( toText( treeL, tL ), tL );
		EXPECT_TRUE( t2L == treeL );
		EXPECT_FLOAT_EQ( at( t2L ), at( treeL ) );
		EXPECT_TRUE( fromData< erf_LocalCascadeFeature >( toText( localL, tL ), tL ) == localL );
		EXPECT_TRUE( fromData< erf_LocalTreeFeature >( toText( localTreeL, tL ), tL ) == localTreeL );
	}

	// version 1.00: feature arr, thr arr and slp arr only
	std::string oldL = textL;
	// The first occurrence of 1.02 is the version of the cascade itself, in the heading checked
	// above. The text from the reference cluster up to the slopes is then cut out, and a reader of
	// this version must fill those fields with their defaults.
	oldL.replace( oldL.find( "1.02" ), 4, "1.00" );
	size_t fromL = oldL.find( "\nref cluster = " ), toL = oldL.find( "\nslp arr = " );
	oldL.erase( fromL, toL - fromL );
	erf_CascadeFeature c0L = fromData< erf_CascadeFeature >( oldL );
	EXPECT_EQ( c0L.size(), 2 );
	EXPECT_EQ( c0L.patchWidth(), 0 );
	EXPECT_EQ( c0L.refCluster().size(), 0 );
	EXPECT_FLOAT_EQ( c0L.slpArrE[ 1 ], 3.0f );

	// one threshold per stage, and only features as stages
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// The broken objects are written without complaint, and it is the reader that has to
		// refuse them. Each case starts from a fresh copy, so only one defect is present at a
		// time.
		erf_CascadeFeature badL = cascL;
		badL.thrArrE.append( 1.0f );
		std::string dataL = toText( badL, tL );
		EXPECT_NE( errorOf( [ & ] { fromData< erf_CascadeFeature >( dataL, tL ); } ).find( "thr arr holds 3 values for 2 features" ), std::string::npos );
		badL = cascL;
		// The array can hold any object, so an integer array fits in as a stage until the reader
		// checks its type.
		badL.featureArrE[ 1 ] = ebs_IntArr();
		dataL = toText( badL, tL );
		EXPECT_NE( errorOf( [ & ] { fromData< erf_CascadeFeature >( dataL, tL ); } ).find( "element 1 of feature arr is not a feature" ), std::string::npos );
		erf_LocalCascadeFeature badLocalL = localL;
		badLocalL.thrArrE.size( 0 );
		dataL = toText( badLocalL, tL );
		EXPECT_NE( errorOf( [ & ] { fromData< erf_LocalCascadeFeature >( dataL, tL ); } ).find( "thr arr holds 0 values for 1 features" ), std::string::npos );
		erf_NodeFeature badNodeL( stage( 1.0f ), 0.5f, 1 );
		badNodeL.upperRefE = ebs_IntArr();
		dataL = toText( badNodeL, tL );
		EXPECT_NE( errorOf( [ & ] { fromData< erf_NodeFeature >( dataL, tL ); } ).find( "node ref holds a 'ebs_IntArr', not a node" ), std::string::npos );
	}
}

TEST_F( CascadeTest, StageGridPaint )
{
	erf_CascadeFeature cascL;
	cascL.patchWidthE = cascL.patchHeightE = 16;
	for( int32 iL = 0; iL < 5; iL++ ) cascL.append( stage( float( iL + 1 ) ), 0.0f );
	eim_FloatImage pL;
	cascL.paint( pL );
	// 5 stages: 3 columns, 2 rows of 18 x 18 cells (gap 16 / 8)
	ASSERT_EQ( pL.width(), 54 );
	ASSERT_EQ( pL.height(), 36 );
	// Each cell shows the box weights of its stage: +w on the left half and -w on the right.
	// Column 21 lies in the second cell, so it shows 2, and ( 28, 21 ) is in the right half of the
	// cell in column 1, row 1, which is stage 3 + 1 = 4 with weight 5.
	EXPECT_FLOAT_EQ( pL.pixel( 0, 0 ), 1.0f );
	EXPECT_FLOAT_EQ( pL.pixel( 18 + 3, 3 ), 2.0f );
	EXPECT_FLOAT_EQ( pL.pixel( 18 + 10, 18 + 3 ), -5.0f );
	EXPECT_FLOAT_EQ( pL.pixel( 17, 0 ), 0.0f ); // the gap
	EXPECT_FLOAT_EQ( pL.pixel( 40, 30 ), 0.0f ); // the empty sixth cell
}
