// The recognition enumerations in both stream forms, and the toolkit graph creator: chosen
// nodes in request order, the mask, the count checks and the warped layout graph.

#include <string>

#include "egp_SpatialGraph.h"
#include "epi_CommonDCR.h"
#include "esm_MemStream.h"
#include "vfr_Enums.h"
#include "vfr_Init.h"
#include "vfr_ToolkitGraphCreator.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// The default bits let a graph be listed with ids and positions only; a test names bits just
	// where they matter.
	struct Node
	{
		int32 id;
		float x, y;
		uint32 bits = 0x80000000u;
	};

	egp_SpatialGraph graph( std::initializer_list< Node > nodesA )
	{
		egp_SpatialGraph gL;
		for( const Node& nL : nodesA )
		{
			// The cast is unchecked and relies on an egp_SpatialGraph creating egp_SpatialNode
			// objects in addNode().
			egp_SpatialNode& sL = static_cast< egp_SpatialNode& >( gL.addNode() );
			sL.idE = nL.id;
			sL.posE = ets_Float3DVec( nL.x, nL.y, 0.0f );
			sL.groupBFE = nL.bits;
		}
		return gL;
	}

	/** nodes with ids 0 ... 6, each at ( id, 10 id ) */
	egp_SpatialGraph seven()
	{
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < 7; iL++ )
		{
			egp_SpatialNode& sL = static_cast< egp_SpatialNode& >( gL.addNode() );
			sL.idE = iL;
			// y is ten times the id, so a position tells which node it came from, and node 6 at (
			// 6, 60 ) fixes the far corner of the bounding box.
			sL.posE = ets_Float3DVec( float( iL ), float( 10 * iL ), 0.0f );
			// Node 5 alone carries bit 0, which makes it the only node to pass the mask 0x80000001
			// used below.
			sL.groupBFE = iL == 5 ? 0x80000001u : 0x80000000u;
		}
		return gL;
	}

	epi_CommonDCR carrier( const egp_SpatialGraph& gA )
	{
		epi_CommonDCR cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, gA );
		// The empty carrier in the mask test is approved too, so it differs from this one only in
		// the missing graph.
		cL.approved( true );
		return cL;
	}

	// A mask of 0 asks for no bits, so any node passes.
	vfr_ToolkitGraphCreator creator( std::initializer_list< int32 > idsA, int32 maxA, uint32 maskA = 0 )
	{
		vfr_ToolkitGraphCreator mL;
		for( int32 iL : idsA ) mL.idArrE.append( iL );
		mL.maxNodesE = maxA;
		mL.groupBFMaskE = maskA;
		return mL;
	}

	// Returns the ids in graph order, so comparing the result checks the order as well as the
	// choice.
	std::vector< int32 > ids( const egp_SpatialGraph& gA )
	{
		std::vector< int32 > vL;
		for( int32 iL = 0; iL < gA.nodeCount(); iL++ ) vL.push_back( gA.node( iL ).idE );
		return vL;
	}
}

TEST( VfrEnums, NamesAreExactInTextAndValuesInBinary )
{
	EXPECT_STREQ( vfr_name( vfr_SIM_NORM_AVG ), "vfr_SIM_NORM_AVG" );
	EXPECT_EQ( vfr_cmplVecDataType( "vfr_ABS_PHS_INTERL" ), vfr_ABS_PHS_INTERL );
	// Parsing is case sensitive: the lower-case spelling is an error and is quoted back in the
	// message.
	EXPECT_EQ( errorOf( [] { vfr_simNorm( "vfr_sim_norm_avg" ); } ), "ert_Error vfr_SimNorm vfr_simNorm( const char* nameA ): could not parse 'vfr_sim_norm_avg'" );
	EXPECT_EQ( errorOf( [] { vfr_name( vfr_CmplVecDataType( 4 ) ); } ),
	           "ert_Error const char* vfr_name( vfr_CmplVecDataType cmplVecDataTypeA ): unhandled type value '4'" );
	// The value is printed as an unsigned 32-bit number, so -1 appears as 4294967295.
	EXPECT_EQ( errorOf( [] { vfr_name( vfr_SimNorm( -1 ) ); } ), "ert_Error const char* vfr_name( vfr_SimNorm simNormA ): unhandled type value '4294967295'" );

	esm_OutMemStream textL( esm_IO_ASCII );
	vfr_write( textL, vfr_SIM_NORM_AVG );
	// vfr_write() adds no separator of its own; without this blank the two names would run
	// together and could not be read back.
	textL.write( " " );
	vfr_write( textL, vfr_PHS_ONLY );
	const std::string sL( reinterpret_cast< const char* >( textL.data() ), size_t( textL.tellp() ) );
	EXPECT_EQ( sL, "vfr_SIM_NORM_AVG vfr_PHS_ONLY" );
	esm_InMemStream inL( sL.data(), int64( sL.size() ), esm_IO_ASCII );
	// Both start with values other than the expected ones, so a read that changes nothing would
	// fail the test.
	vfr_SimNorm nL = vfr_SIM_NORM_MAX;
	vfr_CmplVecDataType cL = vfr_ABS_ONLY;
	vfr_read( inL, nL );
	vfr_read( inL, cL );
	EXPECT_EQ( nL, vfr_SIM_NORM_AVG );
	EXPECT_EQ( cL, vfr_PHS_ONLY );

	esm_OutMemStream binL( esm_IO_BINARY );
	vfr_write( binL, vfr_SIM_NORM_RMS );
	// Binary form is the bare value in four bytes, lowest first, with no name.
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( binL.data() ), size_t( binL.tellp() ) ), bytes( { 2, 0, 0, 0 } ) );
	esm_OutMemStream badL( esm_IO_ASCII );
	// The text form needs a name, so a value without one fails on writing.
	EXPECT_NE( errorOf( [ & ] { vfr_write( badL, vfr_CmplVecDataType( 4 ) ); } ).find( "unhandled type value '4'" ), std::string::npos );
	const std::string lowL = "vfr_abs_only";
	esm_InMemStream lowInL( lowL.data(), int64( lowL.size() ), esm_IO_ASCII );
	EXPECT_NE( errorOf( [ & ] { vfr_read( lowInL, cL ); } ).find( "could not parse 'vfr_abs_only'" ), std::string::npos );
}

// Requested nodes are swapped to the front one by one. For 5, 0, 1 the list 0 1 2 3 4 5 6 becomes
// 5 1 2 3 4 0 6, then 5 0 2 3 4 1 6, then 5 0 1 3 4 2 6. The node limit then cuts this list; a
// limit of 99 yields all seven.
TEST( VfrToolkitGraphCreator, ChosenNodesComeInRequestOrderThenTheRestInListOrder )
{
	vfr_init();
	struct Case
	{
		std::initializer_list< int32 > ids;
		int32 maxNodes;
		std::vector< int32 > expected;
	} casesL[] = {
		{ { 5, 0, 1 }, 3, { 5, 0, 1 } },
		// entry 0 swaps with the place of node 5, so node 0 sits where node 5 was
		{ { 5, 0, 1 }, 6, { 5, 0, 1, 3, 4, 2 } },
		{ { 5, 0, 1 }, 99, { 5, 0, 1, 3, 4, 2, 6 } },
		{ {}, 2, { 0, 1 } },
	};
	for( const Case& cL : casesL )
	{
		const vfr_ToolkitGraphCreator mL = creator( cL.ids, cL.maxNodes );
		// in() can be called on a const creator and leaves its result there, so commonDCR() has to
		// be asked on the same object afterwards.
		ASSERT_EQ( errorOf( [ & ] { mL.in( carrier( seven() ) ); } ), "" );
		const epi_CommonDCR& outL = mL.commonDCR();
		const egp_SpatialGraph& tL = outL.spatialGraph( epi_TOOLKIT_GRAPH );
		EXPECT_EQ( ids( tL ), cL.expected ) << cL.maxNodes;
		ASSERT_GE( tL.nodeCount(), 1 );
		// Position and id must move together in the swap: with node 5 in front, y is 50.
		EXPECT_EQ( tL.node( 0 ).posE.y, float( 10 * cL.expected[ 0 ] ) );
		const ets_FloatRect& bL = static_cast< const ets_FloatRect& >( outL.get( epi_TOOLKIT_BOUNDING_BOX ) );
		// The box spans the whole input graph, not just the chosen nodes: in the first case 5, 0
		// and 1 reach only ( 5, 50 ), yet ( 6, 60 ) is expected.
		EXPECT_EQ( bL.vecMax.x, 6.0f );
		EXPECT_EQ( bL.vecMax.y, 60.0f );
	}
	EXPECT_EQ( creator( { 5 }, 1 ).groupBFMaskE, 0u );
}

// Node 4 has the top bit but not bit 0, so a mask with both bits rejects it. A request cut short
// by the node limit, or longer than the graph, is an error that states both counts.
TEST( VfrToolkitGraphCreator, MaskBitsMustAllBeThereAndShortResultsAreErrors )
{
	const std::string sigL = "void vfr_ToolkitGraphCreator::inProcess() const: ";
	struct Case
	{
		std::initializer_list< int32 > ids;
		int32 maxNodes;
		uint32 mask;
		std::string error;
		// The nodes expected in the result even after an error; an empty list means that the
		// result is not looked at.
		std::vector< int32 > kept;
	} casesL[] = {
		{ { 5 }, 1, 0x80000001u, "", { 5 } },
		{ { 4 }, 1, 0x80000001u, "id '4' not found in graph", {} },
		{ { 5, 0, 1 }, 2, 0, "extracted 2 of 3 requested nodes", { 5, 0 } },
		// more requests than the graph has nodes
		{ { 0, 1, 2, 3, 4, 5, 6, 0 }, 99, 0, "extracted 7 of 8 requested nodes", { 0, 1, 2, 3, 4, 5, 6 } },
	};
	for( const Case& cL : casesL )
	{
		const vfr_ToolkitGraphCreator mL = creator( cL.ids, cL.maxNodes, cL.mask );
		const std::string errL = errorOf( [ & ] { mL.in( carrier( seven() ) ); } );
		// errorOf() gives an empty text when nothing is thrown, so an empty expectation stands for
		// success.
		if( cL.error.empty() )
		{
			EXPECT_EQ( errL, "" );
		}
		else
		{
			EXPECT_NE( errL.find( sigL + cL.error ), std::string::npos ) << errL;
		}
		if( !cL.kept.empty() )
		{
			EXPECT_EQ( ids( mL.commonDCR().spatialGraph( epi_TOOLKIT_GRAPH ) ), cL.kept ) << cL.error;
		}
	}
	const vfr_ToolkitGraphCreator mL = creator( { 0 }, 1 );
	epi_CommonDCR emptyL;
	emptyL.approved( true );
	EXPECT_NE( errorOf( [ & ] { mL.in( emptyL ); } ).find( sigL + "epi_MAIN_SPATIAL_GRAPH missing" ), std::string::npos );
}

TEST( VfrToolkitGraphCreator, TheLayoutGraphIsWarpedOntoTheFaceKeepingItsOwnNodes )
{
	// the face is the layout shifted by ( 100, 50 ) and scaled by 2; node 9 exists in the layout only
	const egp_SpatialGraph layoutL = graph( { { 0, 0, 0 }, { 1, 10, 0 }, { 2, 5, 10 }, { 3, 0, 10 }, { 9, 5, 5 } } );
	// The face lists its nodes in another order than the layout, so the match has to go by id, not
	// by position in the list.
	const egp_SpatialGraph faceL = graph( { { 3, 100, 70 }, { 0, 100, 50 }, { 1, 120, 50 }, { 2, 110, 70 } } );
	// Id 7 is in neither graph and the limit is 3, yet five nodes and no error are expected: with
	// a layout graph set, neither the request list nor the limit applies.
	vfr_ToolkitGraphCreator mL = creator( { 7 }, 3 );
	mL.outGraphRefE = layoutL;
	mL.in( carrier( faceL ) );
	const egp_SpatialGraph& tL = mL.commonDCR().spatialGraph( epi_TOOLKIT_GRAPH );
	ASSERT_EQ( tL.nodeCount(), 5 );
	// A layout point p lands at 2 p + ( 100, 50 ): node 1 from ( 10, 0 ) at ( 120, 50 ), and node
	// 9 from ( 5, 5 ) at ( 110, 60 ), although the face has no node 9.
	EXPECT_NEAR( tL.node( 1 ).posE.x, 120.0f, 1e-3f );
	EXPECT_NEAR( tL.node( 2 ).posE.y, 70.0f, 1e-3f );
	EXPECT_EQ( tL.node( 4 ).idE, 9 );
	EXPECT_NEAR( tL.node( 4 ).posE.x, 110.0f, 1e-3f );
	EXPECT_NEAR( tL.node( 4 ).posE.y, 60.0f, 1e-3f );
}

TEST( VfrToolkitGraphCreator, StreamFormsRoundTripWithTheMaskInHex )
{
	vfr_ToolkitGraphCreator mL = creator( { 5, 0, 1 }, 4, 0x80000008u );
	// A non-empty layout, so that the empty one expected from the old stream cannot be mistaken
	// for a value carried over.
	mL.outGraphRefE = graph( { { 0, 1, 2 } } );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( mL, tL );
		const vfr_ToolkitGraphCreator backL = fromData< vfr_ToolkitGraphCreator >( dataL, tL );
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_EQ( backL.groupBFMaskE, 0x80000008u );
		EXPECT_EQ( backL.maxNodesE, 4 );
	}
	const std::string textL = toText( mL );
	EXPECT_NE( textL.find( "vfr_ToolkitGraphCreator version = 1.02\nid arr =" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\ngroup bf mask = 0X80000008\n" ), std::string::npos ) << textL;
	// a 1.00 stream keeps max nodes 3 and has no layout
	std::string oldL = textL.substr( 0, textL.find( "\nmax nodes" ) + 1 );
	// The 14 characters are the length of "version = 1.02". The text was cut behind the line break
	// before "max nodes", so everything from that field on is gone.
	oldL.replace( oldL.find( "version = 1.02" ), 14, "version = 1.00" );
	const vfr_ToolkitGraphCreator oldM = fromData< vfr_ToolkitGraphCreator >( oldL );
	// The written creator had 4, so 3 can only be the value a new object starts with.
	EXPECT_EQ( oldM.maxNodesE, 3 );
	EXPECT_TRUE( oldM.outGraphRefE.isEmpty() );
	// The mask stands before "max nodes" in the stream and so survives the cut.
	EXPECT_EQ( oldM.groupBFMaskE, 0x80000008u );
}
