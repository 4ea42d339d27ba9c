// The clusterers' working table: selection modes, repel and attract groups, dense ids, the
// record similarity, repel conflicts, free ids, the hashes (against a Python reimplementation),
// the thread placeholders and the stream forms.

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "recog_fakes.h"
#include "vcr_CueInfoBase.h"
#include "vcr_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Builds working tables from small hand-written cue lists and checks how records are selected,
	// grouped, renumbered, compared, hashed and streamed. The helper input() turns entries of
	// cluster, repel and attract ids into the array that create() reads, and the tests look at the
	// resulting records by position. Tables point at the relator and the input at the cues of the
	// fixture, so both must outlive them. A table needs its relator set before create().
	class CueInfoBaseTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			rft_init();
			vcr_init();
		}
		rft_MatrixRelator relE{ 12, 0.25f };
		std::vector< rft_IdxCue > cuesE = std::vector< rft_IdxCue >( 12 );
	};

	// Ids of one input cue, where 0 means no cluster or no group.
	struct Entry
	{
		int64 cluster, repel, attract;
	};

	// Stores pointers into cuesA, so the vector must live as long as the array and must not be
	// resized. It must hold at least as many cues as there are entries. Entry i gets confidence
	// 0.1 * i, by which a reordered record can be traced to its source.
	evc_CueInfoArr input( const std::vector< rft_IdxCue >& cuesA, std::initializer_list< Entry > entriesA )
	{
		evc_CueInfoArr aL;
		aL.size( int32( entriesA.size() ) );
		int32 iL = 0;
		for( const Entry& eL : entriesA )
		{
			aL[ iL ].cuePtrE = &cuesA[ size_t( iL ) ];
			aL[ iL ].inClusterIdE = eL.cluster;
			aL[ iL ].inRepelIdE = eL.repel;
			aL[ iL ].inAttractIdE = eL.attract;
			aL[ iL ].outConfidenceE = 0.1f * float( iL );
			iL++;
		}
		return aL;
	}
}

TEST_F( CueInfoBaseTest, CreateGroupsRepelledCuesAndMakesDenseIds )
{
	for( int32 iL = 0; iL < 12; iL++ ) cuesE[ size_t( iL ) ] = rft_IdxCue( iL );
	// repel 9 has three cues, repel 4 two, repel 6 one (dropped); attract 3 two cues
	const evc_CueInfoArr inL = input( cuesE, { { 0, 9, 0 }, { 40, 4, 3 }, { 0, 0, 0 }, { 20, 9, 0 }, { 40, 6, 5 }, { 0, 4, 3 }, { 0, 9, 0 } } );
	vcr_CueInfoBase bL;
	// Without a relator create() fails; the same call succeeds once relatorE is set.
	EXPECT_NE( errorOf( [ & ] { bL.create( inL, vcr_INCLUDE_ALL ); } ).find( "relator not defined\n" ), std::string::npos );
	bL.relatorE = &relE;
	bL.create( inL, vcr_INCLUDE_ALL );
	ASSERT_EQ( bL.size(), 7 );
	// groups in ascending repel id order (4 first, then 9), the rest last in selection order
	const int32 sourceL[] = { 1, 5, 0, 3, 6, 2, 4 };
	// Cue 4 is alone in repel group 6 and cue 2 has no group, so both read -1. Repel ids 4 and 9
	// become 0 and 1.
	const int32 repelL[] = { 0, 0, 1, 1, 1, -1, -1 };
	// Clusters 20 and 40 become 0 and 1 in ascending order, and unclustered cues get -1. Position
	// 0 holds cue 1 of cluster 40, hence 1; position 3 holds cue 3 of cluster 20, hence 0.
	const int32 idL[] = { 1, -1, -1, 0, -1, -1, 1 };
	for( int32 iL = 0; iL < 7; iL++ )
	{
		EXPECT_EQ( bL[ iL ].sourceIndexE, sourceL[ iL ] ) << iL;
		EXPECT_EQ( bL[ iL ].repelIdE, repelL[ iL ] ) << iL;
		EXPECT_EQ( bL[ iL ].idE, idL[ iL ] ) << iL;
		EXPECT_FLOAT_EQ( bL[ iL ].confidenceE, 0.1f * float( sourceL[ iL ] ) ) << iL;
	}
	EXPECT_EQ( bL[ 0 ].attractIdE, 0 );
	EXPECT_EQ( bL[ 6 ].attractIdE, -1 ); // attract 5 had one cue
	ebs_Int64Arr mapL;
	// The map leads from a dense id back to the cluster id of the input.
	bL.idMap( mapL );
	ASSERT_EQ( mapL.size(), 2 );
	EXPECT_EQ( mapL[ 0 ], 20 );
	EXPECT_EQ( mapL[ 1 ], 40 );
	EXPECT_EQ( bL.maxId(), 1 );
	EXPECT_EQ( bL.clusterCount(), 2 );
	int32 startL = 0, sizeL = 0;
	// The argument is a record position, not a group id. Position 3 lies in the group covering
	// positions 2 to 4, so the start is 2 and the size 3; position 5 belongs to no group.
	EXPECT_TRUE( bL.repelGroup( 3, startL, sizeL ) );
	EXPECT_EQ( startL, 2 );
	EXPECT_EQ( sizeL, 3 );
	EXPECT_FALSE( bL.repelGroup( 5, startL, sizeL ) );
	EXPECT_TRUE( bL.hasRepelGroups() );

	// the unclustered only: group sizes from the selection, counts from the whole input
	bL.create( inL, vcr_INCLUDE_UNCLUSTERED );
	// Cues 0, 2, 5 and 6 have cluster id 0.
	ASSERT_EQ( bL.size(), 4 );
	EXPECT_EQ( bL[ 0 ].repelIdE, 0 ); // repel 9: cues 0 and 6
	EXPECT_EQ( bL[ 2 ].repelIdE, -1 ); // repel 4 kept one selected cue
	EXPECT_EQ( bL.srcIdFrqE.size(), 2 );
	// Entry 1 belongs to cluster 40, which has two cues in the input although none of them is
	// selected here.
	EXPECT_EQ( static_cast< const ebs_IntObj& >( bL.srcIdFrqE.object( 1 ) ).valueE, 2 );
	// With both cues clustered nothing is selected. The table is then empty and maxId() is -1, not
	// an error.
	bL.create( input( cuesE, { { 3, 0, 0 }, { 4, 0, 0 } } ), vcr_INCLUDE_UNCLUSTERED );
	EXPECT_EQ( bL.size(), 0 );
	EXPECT_EQ( bL.maxId(), -1 );
	bL.create( input( cuesE, { { 3, 0, 0 }, { 0, 0, 0 } } ), vcr_INCLUDE_CLUSTERED );
	EXPECT_EQ( bL.size(), 1 );
	EXPECT_EQ( errorOf( [ & ] { bL.create( inL, vcr_IdInclusionMode( 3 ) ); } ),
	           "ert_Error void vcr_CueInfoBase::create( const evc_CueInfoArr& cueInfoArrA, vcr_IdInclusionMode modeA ):\ninvalid modeA" );
}

TEST_F( CueInfoBaseTest, ChecksOfTheTable )
{
	vcr_CueInfoBase bL;
	bL.relatorE = &relE;
	bL.create( input( cuesE, { { 0, 0, 0 }, { 0, 0, 0 } } ), vcr_INCLUDE_ALL );
	// A grouped record behind an ungrouped one breaks the order, since repel groups come first and
	// the ungrouped records last.
	bL[ 0 ].repelIdE = -1;
	bL[ 1 ].repelIdE = 2;
	EXPECT_EQ( errorOf( [ & ] { bL.checkConsistency(); } ), "ert_Error void vcr_CueInfoBase::checkConsistency() const:\nincorrect repel id (2) at position 1" );
	// Repel ids may not fall from one position to the next: 3 followed by 2 is refused.
	bL[ 0 ].repelIdE = 3;
	EXPECT_NE( errorOf( [ & ] { bL.checkConsistency(); } ).find( "incorrect repel id (2) at position 1" ), std::string::npos );
	bL[ 1 ].repelIdE = 3;
	bL[ 1 ].cueE = nullptr;
	EXPECT_NE( errorOf( [ & ] { bL.checkConsistency(); } ).find( "cue pointer is NULL at index position 1" ), std::string::npos );

	ebs_Int64Arr mapL;
	mapL.size( 2 );
	mapL[ 0 ] = 7;
	mapL[ 1 ] = 0;
	// Id -1 means unclustered and is not looked up, while id 0 maps to 7, so the map passes.
	bL[ 0 ].idE = -1;
	bL[ 1 ].idE = 0;
	EXPECT_EQ( errorOf( [ & ] { bL.testIdMap( mapL ); } ), "" );
	// Entry 1 of the map is 0, which stands for no cluster and so cannot be the source of a dense
	// id.
	bL[ 1 ].idE = 1;
	EXPECT_EQ( errorOf( [ & ] { bL.testIdMap( mapL ); } ), "ert_Error void vcr_CueInfoBase::testIdMap( const ebs_Int64Arr& idMapA ) const:\nid 1 is mapped to zero\n" );
	// The map has two entries, so 2 is the first id beyond it.
	bL[ 1 ].idE = 2;
	EXPECT_NE( errorOf( [ & ] { bL.testIdMap( mapL ); } ).find( "id 2 is out of range\n" ), std::string::npos );
}

TEST_F( CueInfoBaseTest, SimilarityRepelConflictsAndFreeIds )
{
	for( int32 iL = 0; iL < 12; iL++ ) cuesE[ size_t( iL ) ] = rft_IdxCue( iL );
	relE.set( 0, 1, 0.6f );
	relE.set( 0, 2, 0.7f );
	vcr_CueInfoBase bL;
	bL.relatorE = &relE;
	// cues 0, 1, 2 one repel group; 0 and 1 also one attract group
	bL.create( input( cuesE, { { 0, 5, 8 }, { 0, 5, 8 }, { 0, 5, 0 }, { 0, 0, 0 } } ), vcr_INCLUDE_ALL );
	// A shared attract group adds 1 to the relator's 0.6 and outweighs the shared repel group.
	EXPECT_FLOAT_EQ( bL.infoSim( bL[ 0 ], bL[ 1 ] ), 1.6f );
	// Sharing just the repel group gives 0, whatever the relator says; it holds 0.7 for this pair.
	EXPECT_FLOAT_EQ( bL.infoSim( bL[ 0 ], bL[ 2 ] ), 0.0f );
	// No group is shared and the pair was never set, so the relator's default of 0.25 comes
	// through.
	EXPECT_FLOAT_EQ( bL.infoSim( bL[ 0 ], bL[ 3 ] ), 0.25f );
	// record 0 pooled in cluster 4: it repels 2 but not 1 (same attract group)
	bL[ 0 ].poolToClusterSimE = -1.0f;
	bL[ 0 ].idE = 4;
	// Arguments are a cluster id and a record position. Cluster 3 has no pooled member and so
	// repels nothing, and record 3 is in no repel group.
	EXPECT_TRUE( bL.isRepelled( 4, 2 ) );
	EXPECT_FALSE( bL.isRepelled( 3, 2 ) );
	EXPECT_FALSE( bL.isRepelled( 4, 1 ) );
	EXPECT_FALSE( bL.isRepelled( 4, 3 ) );

	// Expected start of a run of new cluster ids beside the keys in use. With m = 2 the six free
	// ids between 3 and 10 are taken from 4, and the four below 5 from 1. Three free ids are
	// passed over: 4 to 6 before key 7, and 1 to 3 before key 4, where the start moves behind the
	// largest key. With no keys it is 1.
	struct Case { std::vector< int64 > keys; int32 m; int64 start; };
	for( const Case& cL : { Case{ { 1, 2, 3, 10 }, 2, 4 }, Case{ { 1, 2, 3, 7 }, 2, 8 }, Case{ {}, 5, 1 }, Case{ { 5 }, 2, 1 }, Case{ { 4 }, 2, 5 } } )
	{
		vcr_CueInfoBase kL;
		// The frequency map is filled directly, so these tables need neither create() nor a
		// relator.
		for( int64 keyL : cL.keys ) kL.srcIdFrqE.set( keyL, ebs_IntObj( 1 ) );
		EXPECT_EQ( kL.freeIdStart( cL.m ), cL.start ) << cL.keys.size();
	}
}

TEST_F( CueInfoBaseTest, HashesMatchAReimplementation )
{
	// outside templates: word 0 the size in bytes
	const std::vector< std::vector< uint32 > > blocksL = { { 12, 7, 0xFFFFFFF0u }, { 16, 1, 2, 3 }, { 8, 0x80000000u } };
	std::vector< evc_ExtCue > extL;
	extL.reserve( blocksL.size() ); // a copied outside cue keeps no template
	// The size in word 0 counts itself: 12 bytes are three words.
	for( const auto& bL : blocksL ) extL.emplace_back( bL.data() );
	evc_CueInfoArr inL;
	inL.size( 3 );
	for( int32 iL = 0; iL < 3; iL++ )
	{
		inL[ iL ].cuePtrE = &extL[ size_t( iL ) ];
		// Cluster ids 30, 0 and 32, and a repel group of two, let -1 as well as real ids enter the
		// hashes.
		inL[ iL ].inClusterIdE = iL == 1 ? 0 : 30 + iL;
		inL[ iL ].inRepelIdE = iL < 2 ? 2 : 0;
	}
	vcr_CueInfoBase bL;
	bL.relatorE = &relE;
	bL.create( inL, vcr_INCLUDE_ALL );
	std::ostringstream sL;
	for( int32 iL = 0; iL < bL.size(); iL++ )
	{
		const vcr_CueInfo& rL = bL[ iL ];
		// The field order must match the order in which keyHash() folds them, since the script
		// takes the first four numbers of a line as the key and the rest as the template.
		sL << rL.idE << " " << rL.repelIdE << " " << rL.attractIdE << " " << rL.sourceIndexE;
		for( uint32 wL : blocksL[ size_t( rL.sourceIndexE ) ] ) sL << " " << wL;
		sL << "\n";
	}
	TempDir dirL;
	const std::string fileL = dirL.write( "records.txt", sL.str() );
	// Each step computes 1013904223 + v + 1664525 * h modulo 2^32, and the mask turns -1 into
	// 0xFFFFFFFF. Keys start from 1234 and templates from 5678. The base hash folds in the
	// combined pair of each record in table order, so it depends on that order. The 26214 is 0.4 *
	// 65536 = 26214.4 rounded.
	const std::string progL =
		"import sys\n"
		"M = 0xFFFFFFFF\n"
		"def comb(h, v): return (1013904223 + (v & M) + 1664525 * h) & M\n"
		"base = 1234\n"
		"for line in open(sys.argv[1]):\n"
		"  f = [int(v) for v in line.split()]\n"
		"  k = 1234\n"
		"  for v in f[:4]: k = comb(k, v)\n"
		"  t = 5678\n"
		"  for w in f[4:4 + f[4] // 4]: t = comb(t, w)\n"
		"  base = comb(base, comb(k, t))\n"
		"  print(k, t)\n"
		"print(base)\n"
		"h = comb(1234, 26214)\n"
		"for b in b'job name': h = comb(h, b)\n"
		"print(h)\n";
	const std::string progFileL = dirL.write( "hash.py", progL );
	FILE* pipeL = popen( ( "/usr/bin/python3 " + progFileL + " " + fileL ).c_str(), "r" );
	ASSERT_NE( pipeL, nullptr );
	std::vector< unsigned long > outL;
	unsigned long vL;
	while( fscanf( pipeL, "%lu", &vL ) == 1 ) outL.push_back( vL );
	pclose( pipeL );
	// Two hashes per record, then the base hash and the job hash: 8 numbers for three records.
	// popen can succeed although the interpreter is missing, so a failed run shows up here as too
	// few numbers.
	ASSERT_EQ( outL.size(), size_t( 2 * bL.size() + 2 ) ) << "the Python reimplementation did not run";
	for( int32 iL = 0; iL < bL.size(); iL++ )
	{
		EXPECT_EQ( bL[ iL ].keyHash(), uint32( outL[ size_t( 2 * iL ) ] ) ) << iL;
		EXPECT_EQ( bL[ iL ].tmplHash(), uint32( outL[ size_t( 2 * iL + 1 ) ] ) ) << iL;
	}
	EXPECT_EQ( bL.baseHash(), uint32( outL[ size_t( 2 * bL.size() ) ] ) );
	// a job's id: the name folded into the base hash combined with the threshold in 1/65536
	EXPECT_EQ( vcr_hashString( "job name", vcr_hashCombine( 1234, uint32( std::lrint( 0.4 * 65536 ) ) ) ), uint32( outL.back() ) );

	vcr_CueInfo noCueL;
	// A record without a cue hashes to the bare template seed.
	EXPECT_EQ( noCueL.tmplHash(), 5678u );
	// Six bytes are not a whole number of 32-bit words.
	const uint32 badL[] = { 6, 1 };
	evc_ExtCue badCueL( badL );
	noCueL.cueE = &badCueL;
	EXPECT_NE( errorOf( [ & ] { noCueL.tmplHash(); } ).find( "template size of 6 bytes" ), std::string::npos );
	evc_ExtCue nullCueL;
	noCueL.cueE = &nullCueL;
	EXPECT_EQ( errorOf( [ & ] { noCueL.tmplHash(); } ), "ert_Error uint32 vcr_CueInfo::tmplHash() const:\nevc_ExtCue::dataPtrE is NULL" );
}

TEST_F( CueInfoBaseTest, StreamFormsAndThreadPlaceholders )
{
	vcr_CueInfoBase bL;
	bL.relatorE = &relE;
	bL.create( input( cuesE, { { 5, 1, 0 }, { 0, 1, 0 }, { 9, 0, 0 } } ), vcr_INCLUDE_ALL );
	// Values other than those create() leaves show that these fields travel through the stream.
	bL[ 1 ].densityE = 2.5f;
	bL[ 2 ].bestIdxE = 0;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vcr_CueInfoBase rL = fromData< vcr_CueInfoBase >( toText( bL, typeL ), typeL );
		ASSERT_EQ( rL.size(), 3 );
		EXPECT_FLOAT_EQ( rL[ 1 ].densityE, 2.5f );
		EXPECT_EQ( rL[ 2 ].bestIdxE, 0 );
		EXPECT_EQ( rL[ 0 ].repelIdE, 0 );
		EXPECT_EQ( rL.srcIdFrqE.size(), 2 );
		// Writing the copy again must give the same bytes, which also covers written fields not
		// compared one by one.
		EXPECT_EQ( toText( rL, typeL ), toText( bL, typeL ) );
	}
	// a record block in any order, missing labels keep their values
	const vcr_CueInfo cL = fromData< vcr_CueInfo >( "vcr_CueInfo 1.00\n{\n\tconfidence = 0.5\n\tid = 3\n}\n" );
	EXPECT_EQ( cL.idE, 3 );
	EXPECT_FLOAT_EQ( cL.confidenceE, 0.5f );
	// The label is absent from the text, so the value of a fresh record stays.
	EXPECT_EQ( cL.bestIdxE, -1 );
	// A label the reader does not know ends the block early, where it then misses the closing
	// brace.
	EXPECT_NE( errorOf( [] { fromData< vcr_CueInfo >( "vcr_CueInfo 1.00\n{\n\tcolour = 3\n}\n" ); } ).find( "'}' expected" ), std::string::npos );
	// a size the stream cannot hold
	EXPECT_NE( errorOf( [ & ] { fromData< vcr_CueInfoBase >( toText( bL ).replace( toText( bL ).find( "size = 3" ), 8, "size = 99999" ) ); } ).find( "does not fit" ),
	           std::string::npos );

	vcr_ThreadPool pL;
	// The pool writes an empty block and reads back without threads; anything between the braces
	// is refused.
	EXPECT_EQ( toText( pL ), "vcr_ThreadPool 1.00\n{\n}\n" );
	EXPECT_EQ( fromData< vcr_ThreadPool >( toText( pL ) ).threadsE.size(), 0 );
	EXPECT_NE( errorOf( [] { fromData< vcr_ThreadPool >( "vcr_ThreadPool 1.00\n{\n\tid = 1\n}\n" ); } ).find( "'}' expected" ), std::string::npos );
	vcr_Thread tL;
	tL.idE = 2;
	tL.poolSizeE = 4;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vcr_Thread rL = fromData< vcr_Thread >( toText( tL, typeL ), typeL );
		EXPECT_EQ( rL.idE, 2 );
		EXPECT_EQ( rL.poolSizeE, 4 );
	}
}
