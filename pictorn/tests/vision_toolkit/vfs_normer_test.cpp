// Similarity normers: each rule on small hand-worked arrays, windows and chains, the array
// relator that applies a normer to a relator's similarities, stream forms and the factory.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "esm_MemStream.h"
#include "ert_Functions.h"
#include "evc_FloatCue.h"
#include "vfs_Init.h"
#include "vfs_Projectors.h"
#include "vfs_SimNormers.h"
#include "toolkit_doubles.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Runs vfs_init() ahead of each test, which several of them need for creating objects by
	// class, be it from an id or from a stream.
	class NormerTest : public testing::Test
	{
	protected:
		void SetUp() override { vfs_init(); }
	};

	ebs_FloatArr arr( const std::vector< float >& valuesA )
	{
		ebs_FloatArr aL;
		for( float fL : valuesA ) aL.append( fL );
		return aL;
	}

	std::vector< float > values( const ebs_FloatArr& aA )
	{
		return std::vector< float >( aA.data(), aA.data() + aA.size() );
	}

	// Compares with a fixed tolerance of 1e-6, which suits the small values used here. The size is
	// asserted first, as the loop indexes gotA by the wanted length.
	void expectNear( const ebs_FloatArr& gotA, const std::vector< float >& wantA, const std::string& whatA )
	{
		ASSERT_EQ( gotA.size(), int32( wantA.size() ) ) << whatA;
		for( size_t iL = 0; iL < wantA.size(); iL++ ) EXPECT_NEAR( gotA[ int32( iL ) ], wantA[ iL ], 1e-6f ) << whatA << " at " << iL;
	}

	// The first value is the one that matters with TenfoldRelator: the relator test expects ten
	// times it as the similarity, so 0.3 gives 3.
	evc_FloatCue cue( float v0A, float v1A )
	{
		evc_FloatCue cL;
		cL.vecE.append( v0A );
		cL.vecE.append( v1A );
		return cL;
	}

	// Works for any normer with a default constructor and a factorE member; the tests use it for
	// the L1, L2 and standard deviation rules.
	template< class T > T withFactor( float factorA )
	{
		T nL;
		nL.factorE = factorA;
		return nL;
	}

	/** reads whatever object the stream holds, through an object reference */
	ebs_ObjectRef readAny( const ebs_Object& objA, esm_IOType typeA )
	{
		ebs_ObjectRef outL;
		// Written through a reference, the object brings its class along in the stream, so outL
		// can create the right one without being told the type.
		const ebs_ObjectRef inL( objA );
		esm_OutMemStream memL( typeA );
		inL.write( memL );
		// The input stream is given memL's buffer and the number of bytes written, so memL stays
		// in scope until the read is done.
		esm_InMemStream sL( memL.data(), memL.tellp(), typeA );
		outL.read( sL );
		return outL;
	}
}

TEST_F( NormerTest, EachRuleOnHandWorkedArrays )
{
	// A quarter of eight values is two, so the top values 0.9 and 0.7 have the mean 0.8 and m = 1
	// - 0.8 = 0.2. For the three values of "maxq 3" the quarter rounds down to none, and the array
	// stays as it is.
	const std::vector< float > eightL = { 0.1f, 0.9f, 0.3f, 0.7f, 0.2f, 0.5f, 0.4f, 0.6f };
	std::vector< float > maxQL;
	for( float vL : eightL ) maxQL.push_back( ( 0.2f + vL ) * 0.5f ); // top quarter 0.9 and 0.7: m = 0.2
	// The L2 rule scales by factor * sqrt( n / sum of squares ): two values, 9 + 16 = 25 and the
	// default factor 0.25.
	const float l2L = 0.25f * float( std::sqrt( 2.0 / 25.0 ) );
	struct Case { const char* what; std::function< void( ebs_FloatArr& ) > norm; std::vector< float > in, want; };
	// The average rule gives ( s + 1 - mean ) / 2: with mean 0.4, 0.2 becomes 0.4. The L1 rule
	// scales by factor * n / sum of absolutes: 0.25 * 3 / 4 = 0.1875. The deviation rule scales by
	// factor / sd, with sd taken over n: 0 and 1 have sd 0.5, so 1 becomes 0.2 by a default factor
	// of 0.1. Where the divisor is 0, as for zeros or constant values, the array is left alone.
	const std::vector< Case > casesL =
	{
		{ "avg", []( ebs_FloatArr& aA ) { vfs_AvgSimNormer().norm( aA ); }, { 0.2f, 0.4f, 0.6f }, { 0.4f, 0.5f, 0.6f } },
		{ "avg empty", []( ebs_FloatArr& aA ) { vfs_AvgSimNormer().norm( aA ); }, {}, {} },
		{ "dummy", []( ebs_FloatArr& aA ) { vfs_DummySimNormer().norm( aA ); }, { 3.0f, -1.0f }, { 3.0f, -1.0f } },
		{ "maxq 8", []( ebs_FloatArr& aA ) { vfs_MaxQSimNormer().norm( aA ); }, eightL, maxQL },
		{ "maxq 3", []( ebs_FloatArr& aA ) { vfs_MaxQSimNormer().norm( aA ); }, { 0.1f, 0.9f, 0.5f }, { 0.1f, 0.9f, 0.5f } },
		{ "l1", []( ebs_FloatArr& aA ) { vfs_L1SimNormer().norm( aA ); }, { 1.0f, -1.0f, 2.0f }, { 0.1875f, -0.1875f, 0.375f } },
		{ "l1 zeros", []( ebs_FloatArr& aA ) { vfs_L1SimNormer().norm( aA ); }, { 0.0f, 0.0f }, { 0.0f, 0.0f } },
		{ "l2", []( ebs_FloatArr& aA ) { vfs_L2SimNormer().norm( aA ); }, { 3.0f, 4.0f }, { 3.0f * l2L, 4.0f * l2L } },
		{ "l2 zeros", []( ebs_FloatArr& aA ) { vfs_L2SimNormer().norm( aA ); }, { 0.0f }, { 0.0f } },
		{ "stddev", []( ebs_FloatArr& aA ) { vfs_StdDevSimNormer().norm( aA ); }, { 0.0f, 1.0f }, { 0.0f, 0.2f } },
		{ "stddev constant", []( ebs_FloatArr& aA ) { vfs_StdDevSimNormer().norm( aA ); }, { 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f } },
		{ "stddev factor", []( ebs_FloatArr& aA ) { withFactor< vfs_StdDevSimNormer >( 1.0f ).norm( aA ); }, { 1.0f, 3.0f }, { 1.0f, 3.0f } },
		{ "stddev empty", []( ebs_FloatArr& aA ) { vfs_StdDevSimNormer().norm( aA ); }, {}, {} },
	};
	for( const Case& cL : casesL )
	{
		ebs_FloatArr aL = arr( cL.in );
		cL.norm( aL );
		expectNear( aL, cL.want, cL.what );
	}
	// the scaled arrays reach the rule's target measure
	ebs_FloatArr l1L = arr( { 5.0f, -2.0f, 0.5f, 9.0f } );
	withFactor< vfs_L1SimNormer >( 0.7f ).norm( l1L );
	float absL = 0.0f;
	for( float vL : values( l1L ) ) absL += std::fabs( vL );
	// After the L1 rule the mean absolute value of the four elements equals the factor; after the
	// L2 rule below it is the root of the mean square.
	EXPECT_NEAR( absL / 4.0f, 0.7f, 1e-6f );
	ebs_FloatArr l2ArrL = arr( { 5.0f, -2.0f, 0.5f, 9.0f } );
	withFactor< vfs_L2SimNormer >( 0.7f ).norm( l2ArrL );
	float sqL = 0.0f;
	for( float vL : values( l2ArrL ) ) sqL += vL * vL;
	EXPECT_NEAR( std::sqrt( sqL / 4.0f ), 0.7f, 1e-6f );
}

TEST_F( NormerTest, AnEmptyArrayIsReportedByTheAverageNormer )
{
	// The hook lambda captures nothing, and a static local can be used without a capture. Being
	// static, the string outlives the test, so it is cleared in case the test is repeated in the
	// same process.
	static std::string printedS;
	printedS.clear();
	const ert_PrintHook oldL = ert_printHook();
	ert_setPrintHook( []( const char* textA ) { printedS += textA; } );
	ebs_FloatArr emptyL;
	vfs_AvgSimNormer().norm( emptyL );
	// The former hook is put back before any check is made, so that a failing check can't leave
	// the recording one installed.
	ert_setPrintHook( oldL );
	EXPECT_NE( printedS.find( "float ebs_FloatArr::mean() const: array is empty" ), std::string::npos ) << printedS;
	EXPECT_EQ( emptyL.size(), 0 );
}

TEST_F( NormerTest, WindowNormsOnlyTheValuesInsideAndMapsThemBack )
{
	// The raw pointer is kept for looking into the recorder. Ownership goes to wL when it is
	// handed over below, so innerL is valid as long as wL holds it and must not be deleted here.
	RecordingNormer* innerL = new RecordingNormer;
	vfs_WindowSimNormer wL;
	wL.minSimE = 0.5f;
	wL.maxSimE = 2.5f;
	wL.simNormerE.hold( ebs_ObjectPtr( ert_handOver( innerL ) ) );
	ebs_FloatArr aL = arr( { 1.0f, 3.0f, 2.0f, 2.5f, 0.5f, 0.4f } );
	wL.norm( aL );
	ASSERT_EQ( innerL->seen.size(), 1u );
	// 1.0, 2.0 and 0.5 lie in [0.5, 2.5); they reach the inner normer as (s - 0.5) / 2
	EXPECT_EQ( innerL->seen[ 0 ], ( std::vector< float >{ 0.25f, 0.75f, 0.0f } ) );
	// each comes back as 0.5 + 2 (v + 1); the upper bound and the values outside keep theirs
	expectNear( aL, { 3.0f, 3.0f, 4.0f, 2.5f, 2.5f, 0.4f }, "window" );

	// a window that holds no value leaves the inner normer uncalled
	ebs_FloatArr outsideL = arr( { 2.6f, -1.0f } );
	wL.norm( outsideL );
	// The count is still the 1 from the first call.
	EXPECT_EQ( innerL->seen.size(), 1u );
	expectNear( outsideL, { 2.6f, -1.0f }, "outside" );

	// the default window [0, 1) with an average normer: 1.0 is outside
	vfs_WindowSimNormer dL;
	dL.simNormerE = vfs_AvgSimNormer();
	ebs_FloatArr bL = arr( { 0.2f, 1.0f, 0.6f } );
	dL.norm( bL );
	// The mean is taken from 0.2 and 0.6 alone and is 0.4, so they become 0.4 and 0.6. Had 1.0
	// been counted, the mean would be 0.6 and the first value 0.3.
	expectNear( bL, { 0.4f, 1.0f, 0.6f }, "default window" );

	// without an inner normer nothing happens
	ebs_FloatArr cL = arr( { 0.2f, 0.6f } );
	vfs_WindowSimNormer().norm( cL );
	expectNear( cL, { 0.2f, 0.6f }, "no inner normer" );
}

// Each normer works on the result of the one before it, so swapping the same two gives different
// values. The two chains below start from the same array to show it.
TEST_F( NormerTest, ChainAppliesItsNormersInOrder )
{
	vfs_SimNormerArr chainL;
	chainL.arrE.append() = vfs_StdDevSimNormer();
	chainL.arrE.append() = vfs_AvgSimNormer();
	ebs_FloatArr aL = arr( { 0.0f, 1.0f } );
	chainL.norm( aL );
	expectNear( aL, { 0.45f, 0.55f }, "stddev, then avg" ); // (0, 0.2), mean 0.1

	vfs_SimNormerArr reversedL;
	reversedL.arrE.append() = vfs_AvgSimNormer();
	reversedL.arrE.append() = vfs_StdDevSimNormer();
	ebs_FloatArr bL = arr( { 0.0f, 1.0f } );
	reversedL.norm( bL );
	expectNear( bL, { 0.1f, 0.3f }, "avg, then stddev" ); // (0.25, 0.75), sd 0.25

	vfs_SimNormerArr badL;
	// Any object can be appended; the class is checked when the chain is applied.
	badL.arrE.append() = vfs_Projector();
	ebs_FloatArr cL = arr( { 1.0f } );
	EXPECT_NE( errorOf( [ & ] { badL.norm( cL ); } ).find( "'vfs_Projector' is no vfs_SimNormer" ), std::string::npos );
}

TEST_F( NormerTest, ArrayRelatorNormsTheRelatorsSimilarities )
{
	ebs_ObjectArr cuesL;
	cuesL.append() = cue( 0.1f, 0.0f );
	cuesL.append() = cue( 0.3f, 1.0f );
	cuesL.append() = cue( 0.5f, 2.0f );
	const evc_FloatCue probeL = cue( 1.0f, 1.0f );

	vfs_RelatorSimNormerArrRelator rL;
	rL.relatorE.hold( ebs_ObjectPtr( ert_handOver( new TenfoldRelator ) ) );
	// The stale 9 must be gone afterwards: simArr has to replace the content and size of the
	// output, not add to it. The later calls reuse the same array for the same reason.
	ebs_FloatArr simL = arr( { 9.0f } );
	rL.simArr( probeL, cuesL, simL );
	expectNear( simL, { 1.0f, 3.0f, 5.0f }, "relator only" );

	rL.simNormerE = vfs_L1SimNormer();
	rL.simArr( probeL, cuesL, simL );
	expectNear( simL, { 1.0f / 12.0f, 0.25f, 5.0f / 12.0f }, "relator and l1" ); // scale 3 * 0.25 / 9

	// without a relator the cues compare themselves
	vfs_RelatorSimNormerArrRelator plainL;
	plainL.simNormerE = vfs_AvgSimNormer();
	plainL.simArr( probeL, cuesL, simL );
	ebs_FloatArr ownL;
	// The expected values are built the way the array relator should get them, with the probe on
	// the left of each comparison, and are then put through the same average rule.
	for( int32 iL = 0; iL < 3; iL++ ) ownL.append( probeL.sim( static_cast< const evc_Cue& >( cuesL.object( iL ) ) ) );
	vfs_AvgSimNormer().norm( ownL );
	expectNear( simL, values( ownL ), "cue similarities" );

	ebs_ObjectArr mixedL;
	mixedL.append() = cue( 0.1f, 0.0f );
	// The odd element stands at index 1 so that the message has to name the right position.
	mixedL.append() = vfs_AvgSimNormer();
	EXPECT_NE( errorOf( [ & ] { rL.simArr( probeL, mixedL, simL ); } ).find( "element 1 is a 'vfs_AvgSimNormer', not a cue" ), std::string::npos );
}

// The model nests every kind of holder: an array relator with a chain, and in the chain a window
// with its own inner normer. Both stream forms must bring back the whole tree with its numbers.
TEST_F( NormerTest, StreamFormsRoundTripAndRefuseForeignMembers )
{
	vfs_WindowSimNormer wL;
	wL.minSimE = -0.5f;
	wL.maxSimE = 0.75f;
	wL.simNormerE = withFactor< vfs_L2SimNormer >( 0.5f );
	vfs_SimNormerArr chainL;
	chainL.arrE.append() = wL;
	chainL.arrE.append() = vfs_MaxQSimNormer();
	chainL.arrE.append() = withFactor< vfs_StdDevSimNormer >( 2.0f );
	vfs_RelatorSimNormerArrRelator rL;
	rL.relatorE = evc_Relator();
	rL.simNormerE = chainL;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const ebs_ObjectRef backL = readAny( rL, tL );
		// Has to stop the test on a wrong class, since the static_cast below checks nothing. The
		// size assertion further down protects the access to element 2 in the same way.
		ASSERT_EQ( std::string( backL->classId().nameE ), "vfs_RelatorSimNormerArrRelator" );
		const auto& relL = static_cast< const vfs_RelatorSimNormerArrRelator& >( *backL.ptr() );
		EXPECT_EQ( toText( relL, tL ), toText( rL, tL ) );
		ASSERT_FALSE( relL.relatorE.isEmpty() );
		const auto& arrL = static_cast< const vfs_SimNormerArr& >( *relL.simNormerE.ptr() );
		ASSERT_EQ( arrL.arrE.size(), 3 );
		const auto& winL = static_cast< const vfs_WindowSimNormer& >( arrL.arrE.object( 0 ) );
		EXPECT_EQ( winL.minSimE, -0.5f );
		EXPECT_EQ( winL.maxSimE, 0.75f );
		EXPECT_EQ( static_cast< const vfs_L2SimNormer& >( *winL.simNormerE.ptr() ).factorE, 0.5f );
		EXPECT_EQ( static_cast< const vfs_StdDevSimNormer& >( arrL.arrE.object( 2 ) ).factorE, 2.0f );
	}
	const std::string textL = toText( withFactor< vfs_L1SimNormer >( 0.5f ) );
	EXPECT_NE( textL.find( "1.00\nfactor = 0.5" ), std::string::npos ) << textL;
	const std::string windowTextL = toText( wL );
	for( const char* labelL : { "\nmin sim = -0.5", "\nmax sim = 0.75", "\nsim normer = " } )
		EXPECT_NE( windowTextL.find( labelL ), std::string::npos ) << windowTextL;

	// a newer version is refused
	std::string newerL = textL;
	// Raises the version in otherwise sound text, so the version is the one thing left to refuse.
	newerL.replace( newerL.find( "1.00" ), 4, "1.01" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_L1SimNormer >( newerL ); } ).find( "is newer than" ), std::string::npos );

	// a window or an array relator holding no normer (or no relator) is refused at reading
	vfs_WindowSimNormer foreignL;
	// The member takes a projector without complaint; the refusal belongs to reading, so the model
	// is written first and then read back.
	foreignL.simNormerE = vfs_Projector();
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_WindowSimNormer >( toText( foreignL ) ); } ).find( "'vfs_Projector' is no vfs_SimNormer" ), std::string::npos );
	vfs_SimNormerArr foreignArrL;
	foreignArrL.arrE.append() = vfs_Projector();
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_SimNormerArr >( toText( foreignArrL, esm_IO_BINARY ), esm_IO_BINARY ); } ).find( "is no vfs_SimNormer" ), std::string::npos );
	vfs_RelatorSimNormerArrRelator foreignRelL;
	foreignRelL.relatorE = vfs_AvgSimNormer();
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_RelatorSimNormerArrRelator >( toText( foreignRelL ) ); } ).find( "'vfs_AvgSimNormer' is no evc_Relator" ), std::string::npos );
}

TEST_F( NormerTest, FactoryAssignmentAndEquality )
{
	// The order of the names is part of the check: the loop adds the index to vfs_AvgSimNormer_ID,
	// so the nine ids have to be consecutive and in exactly this order.
	const std::vector< std::string > namesL = { "vfs_AvgSimNormer", "vfs_L1SimNormer", "vfs_L2SimNormer", "vfs_DummySimNormer",
	                                            "vfs_MaxQSimNormer", "vfs_StdDevSimNormer", "vfs_SimNormerArr", "vfs_WindowSimNormer",
	                                            "vfs_RelatorSimNormerArrRelator" };
	for( size_t iL = 0; iL < namesL.size(); iL++ )
	{
		ebs_Object* pL = vfs_create( vfs_AvgSimNormer_ID + uint32( iL ) );
		EXPECT_EQ( std::string( pL->classId().nameE ), namesL[ iL ] );
		delete pL;
	}
	ebs_Object* l1L = vfs_create( vfs_L1SimNormer_ID );
	EXPECT_EQ( static_cast< vfs_L1SimNormer* >( l1L )->factorE, 0.25f );
	delete l1L;
	// The base class has an id but can't be created. The delete frees the object should creation
	// succeed after all.
	EXPECT_NE( errorOf( [] { delete vfs_create( vfs_SimNormer_ID ); } ).find( "creation of class 'vfs_SimNormer' is disabled or not implemented" ), std::string::npos );

	vfs_L2SimNormer aL = withFactor< vfs_L2SimNormer >( 3.0f );
	vfs_L2SimNormer bL;
	// With both sides seen as ebs_Object, the run-time assignment is used: it takes over the
	// factor from the same class and refuses an L1 normer below, naming both classes.
	static_cast< ebs_Object& >( bL ) = static_cast< const ebs_Object& >( aL );
	EXPECT_EQ( bL.factorE, 3.0f );
	const std::string msgL = errorOf( [ & ] { static_cast< ebs_Object& >( bL ) = vfs_L1SimNormer(); } );
	EXPECT_NE( msgL.find( "ebs_Object& vfs_L2SimNormer::operator=( const ebs_Object& objectA ) : cannot convert class 'vfs_L1SimNormer&' into 'vfs_L2SimNormer&'" ), std::string::npos ) << msgL;
	vfs_WindowSimNormer wL;
	wL.maxSimE = 0.5f;
	wL.simNormerE = vfs_AvgSimNormer();
	vfs_WindowSimNormer copyL;
	static_cast< ebs_Object& >( copyL ) = static_cast< const ebs_Object& >( wL );
	EXPECT_EQ( copyL.maxSimE, 0.5f );
	EXPECT_FALSE( copyL.simNormerE.isEmpty() );
	// Equality looks at the kind of object and not at its rule or factor: an L2 normer with factor
	// 3 equals a standard deviation normer, while a projector differs.
	EXPECT_TRUE( aL == static_cast< const ebs_Object& >( vfs_StdDevSimNormer() ) ) << "any normer is equal";
	EXPECT_FALSE( aL == static_cast< const ebs_Object& >( vfs_Projector() ) );

	vfs_RelatorSimNormerArrRelator rL;
	rL.simNormerE = vfs_AvgSimNormer();
	vfs_RelatorSimNormerArrRelator rCopyL;
	static_cast< ebs_Object& >( rCopyL ) = static_cast< const ebs_Object& >( rL );
	EXPECT_FALSE( rCopyL.simNormerE.isEmpty() );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( rCopyL ) = vfs_AvgSimNormer(); } ).find( "vfs_RelatorSimNormerArrRelator" ), std::string::npos );
}
