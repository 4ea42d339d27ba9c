// Clustering jobs and the distributed clusterer: splitting, running and merging jobs, the job
// leaving the process as a stream and coming back, the refusals, and the clusters against the
// cue clusterer with and without repel groups.

#include <deque>
#include <string>
#include <vector>

#include "ebs_Scalars.h"
#include "esm_MemStream.h"
#include "framework_doubles.h"
#include "recog_fakes.h"
#include "recog_gallery.h"
#include "vcr_Clusterer.h"
#include "vcr_Init.h"
#include "vcr_Jobs.h"
#include "vcv_Init.h"
#include "vcv_Templates.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Holds the cues that the info arrays point at. The arrays and the tables made from them store
	// addresses only, so the cues have to live as long as the test body, which they do as members
	// of the fixture.
	class DistributedClustererTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			rft_init();
			vcr_init();
		}

		/** nA cues; cue i has caller cluster clusterA( i ) and repel group repelA( i ) */
		template< class C, class R > evc_CueInfoArr infos( int32 nA, C clusterA, R repelA )
		{
			// earlier tables keep pointing at their cues
			const size_t firstL = cuesE.size();
			// The cue index starts at 0 in every call, whatever cuesE already holds, so cue i of a
			// new array stands for row i of the relator's matrix. After a first call with 20 cues,
			// a second one has firstL = 20 and its cue 0 is cuesE[ 20 ], again with index 0.
			for( int32 iL = 0; iL < nA; iL++ ) cuesE.emplace_back( iL );
			evc_CueInfoArr aL;
			aL.size( nA );
			for( int32 iL = 0; iL < nA; iL++ )
			{
				aL[ iL ].cuePtrE = &cuesE[ firstL + size_t( iL ) ];
				aL[ iL ].inClusterIdE = clusterA( iL );
				aL[ iL ].inRepelIdE = repelA( iL );
			}
			return aL;
		}
		// Zero stands for no cluster and no repel group, so these cues enter without any grouping.
		evc_CueInfoArr plain( int32 nA )
		{
			return infos( nA, []( int32 ) { return int64( 0 ); }, []( int32 ) { return int64( 0 ); } );
		}

		/** a working table of nA cues of the relator */
		vcr_CueInfoBase table( const evc_Relator& relA, int32 nA )
		{
			// Each call replaces inE. The table refers to the caller's relator by address, so the
			// relator has to outlive the table and the jobs that use it.
			inE = plain( nA );
			vcr_CueInfoBase tL;
			tL.relatorE = &relA;
			tL.create( inE, vcr_INCLUDE_ALL );
			return tL;
		}

		// A deque, because adding at its end leaves existing elements where they are. A vector
		// could move them when it grows and leave the cuePtrE of earlier arrays dangling.
		std::deque< rft_IdxCue > cuesE;
		evc_CueInfoArr inE;
	};

	// Collects the ids in cue order. Comparing two such vectors checks their length along with the
	// ids.
	std::vector< int64 > ids( const evc_CueInfoArr& aA )
	{
		std::vector< int64 > vL;
		for( int32 iL = 0; iL < aA.size(); iL++ ) vL.push_back( aA[ iL ].outClusterIdE );
		return vL;
	}

	/** equal ids and confidences; rows that went through a text stream carry rounded
	 *  similarities */
	void expectSame( const evc_CueInfoArr& aA, const evc_CueInfoArr& bA, float tolA )
	{
		EXPECT_EQ( ids( aA ), ids( bA ) );
		for( int32 iL = 0; iL < aA.size(); iL++ ) EXPECT_NEAR( aA[ iL ].outConfidenceE, bA[ iL ].outConfidenceE, tolA ) << iL;
	}

	/** the rows of a complete cache as (row, idx, sim) text */
	std::string rows( vcr_ClustererCache cacheA )
	{
		// The cache comes in by value, so making it symmetric does not touch the caller's.
		// Symmetric rows list a pair under both of its cues, which makes caches comparable however
		// they stored the pair. std::to_string writes six decimals, so smaller differences in
		// similarity don't show.
		if( !cacheA.symmetricE ) cacheA.symmetrize();
		std::string sL;
		for( int32 rL = 0; rL < cacheA.rowsE; rL++ )
		{
			const vcr_IdxSimArr& aL = *cacheA.row( rL );
			for( int32 kL = 0; kL < aL.size(); kL++ ) sL += std::to_string( rL ) + ":" + std::to_string( aL[ kL ].idxE ) + "=" + std::to_string( aL[ kL ].simE ) + " ";
		}
		return sL;
	}

	// The error texts are compared as a whole, signature included, so a changed signature of run()
	// or mergeTo() has to be followed here.
	const std::string RUN_SIG = "ert_Error void vcr_DistributedClustererJob::run( int64 partA, int64 partsA, ebs_JobResult& resultA ) const:\n";
	const std::string MERGE_SIG = "ert_Error void vcr_DistributedClustererJobResult::mergeTo( ebs_JobResult& resultA ) const:\n";

}

TEST_F( DistributedClustererTest, JobsSplitRunAndMergeIntoTheWholeCache )
{
	// 4 identities with 5 variants each give the 20 cues that the table is made for.
	const rft_MatrixRelator relL = rft_galleryRelator( 4, 5, 16, 7, 0.4 );
	const vcr_CueInfoBase tL = table( relL, 20 );
	const vcr_DistributedClustererJob jobL( 0.5f, tL, ebs_String( "createClusters" ), nullptr, 0 );
	// The effort is the full square of the table, 20 * 20 = 400, and a partial job reports its
	// share of it.
	EXPECT_DOUBLE_EQ( jobL.effort(), 400.0 );
	EXPECT_EQ( jobL.resultClassId().idE, vcr_DistributedClustererJobResult_ID );
	EXPECT_EQ( jobL.partCountHint(), -1 );
	vcr_DistributedClustererJobResult wholeL;
	// The whole job run in one go is the reference for the merged parts further down.
	jobL.run( wholeL );
	EXPECT_EQ( wholeL.jobId(), jobL.jobId() );
	ASSERT_TRUE( wholeL.cache().isComplete() );

	// part 1 of 2, split into 3: parts 3, 4 and 5 of 6
	vcr_DistributedClustererJob halfL;
	jobL.createPartialJob( 1, 2, halfL );
	for( int64 pL = 0; pL < 3; pL++ )
	{
		vcr_DistributedClustererJob sixthL;
		halfL.createPartialJob( pL, 3, sixthL );
		// Splitting a part multiplies out: part p of 3 within part 1 of 2 is part 1 * 3 + p of 2 *
		// 3. For p = 2 that is part 5 of 6.
		EXPECT_EQ( sixthL.jobPartE, 3 + pL );
		EXPECT_EQ( sixthL.jobPartsE, 6 );
		// The id does not depend on the split. It has to be so, since mergeTo() refuses results
		// whose ids differ.
		EXPECT_EQ( sixthL.jobId(), jobL.jobId() );
		EXPECT_DOUBLE_EQ( sixthL.effort(), 400.0 / 6 );
	}
	// every part run and merged into an empty result: the whole cache; a lone part is not
	vcr_DistributedClustererJobResult mergedL;
	for( int64 pL = 0; pL < 4; pL++ )
	{
		vcr_DistributedClustererJobResult partL;
		jobL.run( pL, 4, partL );
		// The two ways of merging take turns. mergeTo() leaves the part as it was, while
		// mergeToAndReset() empties it, which shows in its job id of 0.
		if( pL % 2 == 0 ) partL.mergeTo( mergedL );
		else partL.mergeToAndReset( mergedL );
		EXPECT_EQ( mergedL.jobId(), jobL.jobId() ) << "an empty result adopts the id";
		EXPECT_EQ( partL.jobId(), pL % 2 == 0 ? jobL.jobId() : 0 );
		// The cache counts as complete only with the fourth part in it, not while a part is still
		// open.
		EXPECT_EQ( mergedL.cache().isComplete(), pL == 3 );
	}
	EXPECT_EQ( rows( mergedL.cache() ), rows( wholeL.cache() ) );

	// the id names table, threshold and function
	EXPECT_NE( vcr_DistributedClustererJob( 0.55f, tL, ebs_String( "createClusters" ), nullptr, 0 ).jobId(), jobL.jobId() );
	EXPECT_NE( vcr_DistributedClustererJob( 0.5f, tL, ebs_String( "mergeClusters" ), nullptr, 0 ).jobId(), jobL.jobId() );
	// One cue less makes another table and so another job id, with relator, threshold and function
	// unchanged.
	const vcr_CueInfoBase otherL = table( relL, 19 );
	const vcr_DistributedClustererJob foreignL( 0.5f, otherL, ebs_String( "createClusters" ), nullptr, 0 );
	vcr_DistributedClustererJobResult strayL;
	foreignL.run( strayL );
	char bufL[ 128 ];
	// %lli needs a long long, hence the casts. The text has at most 16 + 20 + 5 + 20 + 2 = 63
	// characters, so it fits the buffer.
	snprintf( bufL, sizeof( bufL ), "job ids differ (%lli vs. %lli)\n", ( long long ) foreignL.jobId(), ( long long ) jobL.jobId() );
	EXPECT_EQ( errorOf( [ & ] { strayL.mergeTo( mergedL ); } ), MERGE_SIG + bufL );
	vcr_DistributedClustererJobResult assignL;
	vcr_DistributedClustererJob( 0.5f, tL, ebs_String( "assignClusters" ), nullptr, 0 ).run( assignL );
	// The id is overwritten with that of jobL so that the merge gets past the comparison of ids
	// and reaches the one of function names. With its own id this result would be refused for the
	// id already.
	assignL.jobIdE = jobL.jobId();
	EXPECT_EQ( errorOf( [ & ] { assignL.mergeTo( mergedL ); } ), MERGE_SIG + "function names differ (assignClusters vs. createClusters)\n" );
	SumResult alienL; // a result of another kind of job
	EXPECT_EQ( errorOf( [ & ] { wholeL.mergeTo( alienL ); } ), MERGE_SIG + "resultA (ebs_JobResult) must be vcr_DistributedClustererJobResult.\n" );
}

TEST_F( DistributedClustererTest, RunRefusesBadPartsResultsAndFunctions )
{
	const rft_MatrixRelator relL( 6, 0.2f );
	const vcr_CueInfoBase tL = table( relL, 6 );
	vcr_DistributedClustererJobResult rL;
	const vcr_DistributedClustererJob jobL( 0.5f, tL, ebs_String( "createClusters" ), nullptr, 0 );
	// With no parts at all, part 0 is out of range too. The text names partsA, so the number of
	// parts is checked before the part.
	EXPECT_EQ( errorOf( [ & ] { jobL.run( 0, 0, rL ); } ), RUN_SIG + "partsA '0' <= 0" );
	EXPECT_EQ( errorOf( [ & ] { jobL.run( 2, 2, rL ); } ), RUN_SIG + "partA '2' out of range [0, 1]" );
	EXPECT_EQ( errorOf( [ & ] { jobL.run( -1, 2, rL ); } ), RUN_SIG + "partA '-1' out of range [0, 1]" );
	// Function names are compared with case, and an empty name is no default. The job can be built
	// with a bad name; it is run() that refuses it.
	for( const char* nameL : { "CreateClusters", "createclusters", "" } )
	{
		const vcr_DistributedClustererJob badL( 0.5f, tL, ebs_String( nameL ), nullptr, 0 );
		EXPECT_EQ( errorOf( [ & ] { badL.run( rL ); } ), RUN_SIG + "invalid cluster function (" + nameL + ")" );
	}
	SumResult otherL;
	EXPECT_EQ( errorOf( [ & ] { jobL.run( otherL ); } ), RUN_SIG + "resultA (ebs_JobResult) must be 'vcr_DistributedClustererJobResult'" );
	// A default job has no table: asking for it is an error, while effort() answers -1 instead of
	// failing.
	vcr_DistributedClustererJob emptyL;
	EXPECT_EQ( errorOf( [ & ] { emptyL.cueInfoBase(); } ), "ert_Error vcr_CueInfoBase& vcr_DistributedClustererJob::cueInfoBase(): cueInfoBaseRefE not defined\n" );
	EXPECT_EQ( emptyL.effort(), -1.0 );
	// the filters follow the function; the thread count changes nothing
	for( const char* nameL : { "createClusters", "assignClusters", "mergeClusters" } )
		for( int32 threadsL : { 0, 4 } )
		{
			const vcr_DistributedClustererJob fL( 0.5f, tL, ebs_String( nameL ), nullptr, threadsL );
			vcr_DistributedClustererJobResult resL;
			fL.run( resL );
			// assignClusters leaves out pairs whose cues both have a cluster, mergeClusters leaves
			// out pairs with unequal cluster ids, and createClusters sets neither filter.
			EXPECT_EQ( resL.cache().skipBothClusteredE, std::string( nameL ) == "assignClusters" );
			EXPECT_EQ( resL.cache().skipUnequalClusterIdE, std::string( nameL ) == "mergeClusters" );
			EXPECT_FALSE( resL.cache().skipEqualClusterIdE );
		}
}

TEST_F( DistributedClustererTest, AJobRunsOnlyOnceItsRelatorHasThePluginItWaitsFor )
{
	// This relator is not const, because the job hands the plugin on to this very object and not
	// to a copy, as the look at relL.pluginE below shows.
	WaitingRelator relL( 6, 0.2f );
	const vcr_CueInfoBase tL = table( relL, 6 );
	vcr_DistributedClustererJob jobL( 0.5f, tL, ebs_String( "createClusters" ), nullptr, 0 );
	vcr_DistributedClustererJobResult rL;
	EXPECT_EQ( errorOf( [ & ] { jobL.run( rL ); } ),
	           RUN_SIG + "This job needs re-registration of a plugin to compute the result. Use function 'setPlugin'." );
	ebs_IntObj pluginL;
	jobL.setPlugin( &pluginL );
	EXPECT_EQ( relL.pluginE, &pluginL );
	// The same job that was refused above now runs; it need not be built again after setPlugin().
	jobL.run( rL );
	EXPECT_EQ( rL.jobId(), jobL.jobId() );
	// a relator that has its plugin is not handed another one
	ebs_IntObj otherL;
	jobL.setPlugin( &otherL );
	EXPECT_EQ( relL.pluginE, &pluginL );
}

TEST_F( DistributedClustererTest, StreamedJobRunsOnItsOwnTable )
{
	// Not const, since its matrix is changed and put back inside the loop.
	rft_MatrixRelator relL = rft_galleryRelator( 3, 4, 8, 3, 0.3 );
	// Cues 0, 3, 6 and 9 come in cluster 2 and the others without one; cues 0 to 3 form repel
	// group 9. So the stream has to carry both kinds of ids for the assignment to come out the
	// same.
	const evc_CueInfoArr inL = infos( 12, []( int32 iA ) { return int64( iA % 3 == 0 ? 2 : 0 ); }, []( int32 iA ) { return int64( iA < 4 ? 9 : 0 ); } );
	vcr_CueInfoBase tL;
	tL.relatorE = &relL;
	tL.create( inL, vcr_INCLUDE_ALL );
	const vcr_DistributedClustererJob jobL( 0.4f, tL, ebs_String( "assignClusters" ), nullptr, 2 );
	vcr_DistributedClustererJobResult hereL;
	jobL.run( hereL );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// The job is written before the matrix is changed, so the stream holds the similarities
		// that hereL was computed from.
		const std::string dataL = toText( jobL, typeL );
		vcr_DistributedClustererJob backL = fromData< vcr_DistributedClustererJob >( dataL, typeL );
		EXPECT_EQ( backL.jobId(), jobL.jobId() );
		EXPECT_TRUE( backL.functionNameE == "assignClusters" );
		EXPECT_EQ( backL.threadsE, 2 );
		ASSERT_EQ( backL.cueInfoBase().size(), 12 );
		EXPECT_EQ( backL.cueInfoBase().baseHash(), tL.baseHash() );
		EXPECT_EQ( toText( backL, typeL ), dataL );
		// the original relator's matrix changes: the read job keeps its own copy
		relL.set( 0, 1, 0.99f );
		vcr_DistributedClustererJobResult thereL;
		backL.run( thereL );
		// Rebuilt with the same arguments to restore the matrix. jobL still refers to relL, so
		// without this the binary pass and the text taken after the loop would be written from the
		// changed matrix.
		relL = rft_galleryRelator( 3, 4, 8, 3, 0.3 );
		EXPECT_EQ( rows( thereL.cache() ), rows( hereL.cache() ) );
		EXPECT_EQ( thereL.jobId(), hereL.jobId() );
		const vcr_DistributedClustererJobResult resultBackL = fromData< vcr_DistributedClustererJobResult >( toText( thereL, typeL ), typeL );
		EXPECT_EQ( toText( resultBackL, typeL ), toText( thereL, typeL ) );
	}
	// labels in another order
	const vcr_DistributedClustererJob reorderedL = fromData< vcr_DistributedClustererJob >(
	    "vcr_DistributedClustererJob 1.00\n{\n\tjob parts = 4\n\tthreads = 3\n\tcue info base = vcr_CueInfoBase 1.00\n{\nsize = 0\n}\n"
	    "\trelator = ebs_ObjectRef to NULL\n\tthr = 0.25\n\tjob part = 2\n}\n" );
	// The fields are found by their labels, whatever their order. A NULL relator is accepted here,
	// where the table has size 0; the filled table below is refused without one.
	EXPECT_EQ( reorderedL.jobPartsE, 4 );
	EXPECT_EQ( reorderedL.jobPartE, 2 );
	EXPECT_EQ( reorderedL.threadsE, 3 );
	EXPECT_FLOAT_EQ( reorderedL.thrE, 0.25f );
	// a job without a table, without a relator, or without a cue, is refused
	const std::string textL = toText( jobL );
	const std::string sigL = "ert_Error esm_InStream& vcr_DistributedClustererJob::read( esm_InStream& inA ):\n";
	EXPECT_EQ( errorOf( [ & ] { fromData< vcr_DistributedClustererJob >( "vcr_DistributedClustererJob 1.00\n{\n\tthr = 0.5\n}\n" ); } ), sigL + "cue info base missing" );
	// Only the copy of the table loses its relator; tL and the jobs built on it keep theirs.
	vcr_CueInfoBase unrelatedL = tL;
	unrelatedL.relatorE = nullptr;
	const std::string noRelL = toText( vcr_DistributedClustererJob( 0.4f, unrelatedL, ebs_String( "assignClusters" ), nullptr, 0 ) );
	EXPECT_EQ( errorOf( [ & ] { fromData< vcr_DistributedClustererJob >( noRelL ); } ), sigL + "relator missing or not a relator" );
	std::string noCueL = textL;
	// Finds the first cue reference in the text, which belongs to record 0, and swaps it up to the
	// end of its line for a NULL reference. The assertion guards the replace, which would throw if
	// nothing was found.
	const size_t cueAtL = noCueL.find( "ebs_ObjectRef to ecm_IdxCue" );
	ASSERT_NE( cueAtL, std::string::npos ) << textL;
	noCueL.replace( cueAtL, noCueL.find( '\n', cueAtL ) - cueAtL, "ebs_ObjectRef to NULL " );
	EXPECT_EQ( errorOf( [ & ] { fromData< vcr_DistributedClustererJob >( noCueL ); } ), sigL + "record 0 holds no cue (NULL)" );
}

TEST_F( DistributedClustererTest, OutsideTemplatesLeaveAsTemplateCues )
{
	vcv_init();
	// cues standing for templates the caller holds, compared through an outside relator
	std::vector< ebs_IntArr > wordsL( 3 );
	std::vector< evc_ExtCue > extL;
	extL.reserve( 3 );
	for( int32 iL = 0; iL < 3; iL++ )
	{
		// The first byte is 10, 11 or 12, so the three templates differ and a mixed-up order would
		// show in the word comparison below.
		const std::vector< uint8 > bodyL = { uint8( 10 + iL ), 1, 2, 3 };
		vcv_buildTemplate( 4, bodyL.data(), int32( bodyL.size() ), true, wordsL[ size_t( iL ) ], "test" );
		// The cue keeps a pointer to the words and no copy, so wordsL must neither be resized nor
		// go out of scope while extL is in use.
		extL.emplace_back( reinterpret_cast< const uint32* >( wordsL[ size_t( iL ) ].data() ) );
	}
	const rft_MatrixRelator innerL( 3, 0.5f );
	evc_ExtRelator relL;
	// A plain pointer again: innerL has to outlive relL and the jobs built on it.
	relL.innerRelatorPtrE = &innerL;
	evc_CueInfoArr aL;
	aL.size( 3 );
	for( int32 iL = 0; iL < 3; iL++ ) aL[ iL ].cuePtrE = &extL[ size_t( iL ) ];
	vcr_CueInfoBase tL;
	tL.relatorE = &relL;
	tL.create( aL, vcr_INCLUDE_ALL );
	const vcr_DistributedClustererJob jobL( 0.5f, tL, ebs_String( "createClusters" ), nullptr, 0 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vcr_DistributedClustererJob backL = fromData< vcr_DistributedClustererJob >( toText( jobL, typeL ), typeL );
		ASSERT_EQ( backL.cuesE.size(), 3 );
		for( int32 iL = 0; iL < 3; iL++ )
		{
			// The class is asserted first, because the static_cast in the next line does not check
			// it.
			ASSERT_TRUE( backL.cuesE.object( iL ).isKindOf( ebs_classId( vcv_SdkCue_ID ) ) );
			const vcv_SdkCue& cL = static_cast< const vcv_SdkCue& >( backL.cuesE.object( iL ) );
			// sourceIndexE leads from a table row back to the caller's cue, so the comparison does
			// not rely on the table keeping the caller's order.
			const uint32* sourceL = extL[ size_t( tL[ iL ].sourceIndexE ) ].templatePtrE;
			// Word 0 of a template holds its size in bytes, so a quarter of it is the number of 32
			// bit words to compare.
			ASSERT_EQ( cL.exportArrSize(), int32( sourceL[ 0 ] / 4 ) );
			for( int32 kL = 0; kL < cL.exportArrSize(); kL++ ) EXPECT_EQ( cL.words()[ kL ], sourceL[ kL ] ) << iL << " " << kL;
		}
		// The outside relator is replaced on the way out by one that works on template cues, with
		// a relator of the inner one's class inside it.
		ASSERT_TRUE( backL.relatorE->isKindOf( ebs_classId( vcv_SdkCueRelator_ID ) ) );
		const vcv_SdkCueRelator& rL = static_cast< const vcv_SdkCueRelator& >( *backL.relatorE.ptr() );
		EXPECT_TRUE( rL.relatorRefE->isKindOf( innerL.classId() ) );
	}
}

TEST_F( DistributedClustererTest, ClustersEqualTheCueClusterer )
{
	// 10 identities x 12 variants: more pool candidates than the bounded list holds
	const int32 kL = 10, mL = 12, nL = kL * mL;
	const rft_MatrixRelator relL = rft_galleryRelator( kL, mL, 24, 41, 0.45 );
	// One processor serves all rounds, so callsE adds up over them and can be checked once at the
	// end.
	StreamingProcessor procL;
	for( bool repelL : { false, true } )
		for( int32 modeL = 0; modeL < 3; modeL++ )
		{
			// Mode 0 runs without a processor, mode 1 sends jobs as text in 3 parts, mode 2 sends
			// them as binary in 5 parts.
			SCOPED_TRACE( std::string( repelL ? "repel groups" : "no repel groups" ) + " processor mode " + std::to_string( modeL ) );
			// repel groups of three consecutive cues of one identity
			auto repel = [ & ]( int32 iA ) { return repelL && iA % mL < 3 ? int64( 100 + iA / mL ) : int64( 0 ); };
			vcr_Clusterer plainL;
			plainL.minSimThrE = 0.55f;
			vcr_DistributedClusterer distL;
			distL.minSimThrE = 0.55f;
			procL.typeE = modeL == 1 ? esm_IO_ASCII : esm_IO_BINARY;
			procL.partsE = modeL == 1 ? 3 : 5;
			if( modeL > 0 ) distL.setProcessor( &procL );
			// Text rounds the similarities, so confidences may differ by 1e-5 there. Binary
			// streams and runs without a processor have to match exactly.
			const float tolL = modeL == 1 ? 1e-5f : 0.0f;
			evc_CueInfoArr aL = infos( nL, []( int32 ) { return int64( 0 ); }, repel );
			// Copied before the first clusterer writes its results into aL, so both start from the
			// same input.
			evc_CueInfoArr bL = aL;
			// A threshold of -1 leaves the choice to minSimThrE, which is 0.55 on both clusterers.
			const int32 foundL = plainL.createClusters( relL, -1.0f, aL );
			EXPECT_GE( foundL, kL - 1 );
			EXPECT_EQ( distL.createClusters( relL, -1.0f, bL ), foundL );
			expectSame( bL, aL, tolL );
			EXPECT_GT( distL.usedMemory(), 0 );

			// half of every identity clustered, the rest assigned
			auto half = [ & ]( int32 iA ) { return iA % mL < mL / 2 ? int64( 1 + iA / mL ) : int64( 0 ); };
			// Cluster ids start at 1, since 0 means none. Cue 17 is variant 5 of identity 1 and
			// comes in cluster 2; cue 18, variant 6, comes without one and has to be assigned.
			aL = infos( nL, half, repel );
			bL = aL;
			EXPECT_EQ( distL.assignClusters( relL, -1.0f, bL ), plainL.assignClusters( relL, -1.0f, aL ) );
			expectSame( bL, aL, tolL );

			// identities split in two caller clusters merge back
			auto split = [ & ]( int32 iA ) { return int64( 1 + 2 * ( iA / mL ) + ( iA % 2 ) ); };
			// Even and odd cues of an identity get neighbouring ids: of identity 2, cue 24 comes
			// in cluster 1 + 4 + 0 = 5 and cue 25 in cluster 6.
			aL = infos( nL, split, repel );
			bL = aL;
			const int32 mergedL = plainL.mergeClusters( relL, -1.0f, aL );
			// Without this the comparison below would also hold if neither clusterer merged
			// anything.
			EXPECT_GT( mergedL, 0 );
			EXPECT_EQ( distL.mergeClusters( relL, -1.0f, bL ), mergedL );
			expectSame( bL, aL, tolL );
		}
	// Makes sure that the rounds with a processor really went through it.
	EXPECT_GT( procL.callsE, 0 );
}

TEST_F( DistributedClustererTest, UnreachedCandidatesStayUnclustered )
{
	// cues 3 and 4 are linked just above the threshold: candidates too thin to seed, and no
	// pooled cue reaches them; they stand after and before the cluster of 0, 1, 2 (and 5, 6)
	rft_MatrixRelator relL( 7, 0.1f );
	for( int32 aL : { 0, 1, 2 } )
		for( int32 bL : { 0, 1, 2 } )
			if( aL < bL ) relL.set( aL, bL, 0.9f );
	relL.set( 5, 6, 0.85f );
	relL.set( 3, 4, 0.70005f );
	vcr_DistributedClusterer dL;
	evc_CueInfoArr aL = plain( 7 );
	// The two clusters are {0, 1, 2} and {5, 6}. The background similarity of 0.1 links nothing
	// else.
	EXPECT_EQ( dL.createClusters( relL, -1.0f, aL ), 2 );
	for( int32 iL : { 3, 4 } )
	{
		EXPECT_EQ( aL[ iL ].outClusterIdE, 0 ) << iL;
		// A cue left out gets a confidence of exactly 0 along with cluster 0, so callers can tell
		// it by either.
		EXPECT_EQ( aL[ iL ].outConfidenceE, 0.0f ) << iL;
	}
	EXPECT_NE( aL[ 0 ].outClusterIdE, 0 );
	EXPECT_EQ( aL[ 2 ].outClusterIdE, aL[ 0 ].outClusterIdE );
	EXPECT_EQ( aL[ 6 ].outClusterIdE, aL[ 5 ].outClusterIdE );
	EXPECT_NE( aL[ 5 ].outClusterIdE, aL[ 0 ].outClusterIdE );
}

TEST_F( DistributedClustererTest, RefusedJobsBadCachesAndTheStreamForm )
{
	rft_MatrixRelator relL( 6, 0.1f );
	relL.set( 0, 1, 0.9f );
	relL.set( 2, 3, 0.9f );
	StreamingProcessor procL;
	procL.refuseE = true;
	vcr_DistributedClusterer dL;
	dL.setProcessor( &procL );
	// Within this test the lambda hides the function ids() from above.
	auto ids = []( int32 iA ) { return int64( iA < 2 ? 7 : 0 ); };
	auto none = []( int32 ) { return int64( 0 ); };
	evc_CueInfoArr aL = infos( 6, none, none );
	// A refused job is no error: the clusterer returns -1, which a count of clusters can't be.
	EXPECT_EQ( dL.createClusters( relL, -1.0f, aL ), -1 );
	aL = infos( 6, ids, none );
	EXPECT_EQ( dL.assignClusters( relL, -1.0f, aL ), -1 );
	// After the refusal the caller's own clusters still stand in the output with confidence 1, and
	// cues that came without a cluster have 0.
	EXPECT_EQ( aL[ 0 ].outClusterIdE, 7 );
	EXPECT_FLOAT_EQ( aL[ 0 ].outConfidenceE, 1.0f );
	EXPECT_EQ( aL[ 2 ].outClusterIdE, 0 );
	EXPECT_EQ( dL.mergeClusters( relL, -1.0f, aL ), -1 );
	// One call for each of the three functions. Merging stops at its first refusal too, although a
	// full merge builds two caches.
	EXPECT_EQ( procL.callsE, 3 );

	// a processor that leaves part of the cache out
	FirstPartProcessor partialL;
	dL.setProcessor( &partialL );
	aL = infos( 6, none, none );
	const std::string sigL =
	    "ert_Error bool vcr_DistributedClusterer::createCache( float thrA, const vcr_CueInfoBase& cueInfoBaseA, const ebs_String& cacheFunctionA, vcr_ClustererCache& cacheA ) const:\n";
	// A job that was accepted but not finished is an error, unlike a refused one: clusters from
	// part of the similarities would look like a valid result.
	EXPECT_EQ( errorOf( [ & ] { dL.createClusters( relL, -1.0f, aL ); } ), sigL + "cache is incomplete" );
	// A null processor makes the clusterer run its jobs itself again.
	dL.setProcessor( nullptr );
	dL.cacheE = vcr_SimCache();
	// cacheE accepts the assignment of another cache class; the mismatch is only found when the
	// cache is created.
	EXPECT_EQ( errorOf( [ & ] { dL.createClusters( relL, -1.0f, aL ); } ), sigL + "invalid cache object (vcr_SimCache)" );
	dL.cacheE = vcr_ClustererCache();
	EXPECT_EQ( dL.createClusters( relL, -1.0f, aL ), 2 );

	// merging records the larger of its two caches: the clusters' own pairs (two pairs, four
	// entries) against the two representatives' (none)
	aL = infos( 6, []( int32 iA ) { return int64( iA < 4 ? 1 + iA / 2 : 0 ); }, none );
	// The clusters are {0, 1} and {2, 3}. Across them the similarity is 0.1, so nothing merges and
	// the count is 0.
	EXPECT_EQ( dL.mergeClusters( relL, -1.0f, aL ), 0 );
	// Four entries of 8 bytes each, 32 in total.
	EXPECT_EQ( dL.usedMemory(), 8 * 4 );

	EXPECT_EQ( dL.memoryLimit(), -1 );
	EXPECT_FLOAT_EQ( dL.minEfficiency(), 1.0f );
	// A memory limit is refused with an error; its wording is left open here.
	EXPECT_NE( errorOf( [ & ] { dL.setMemoryLimit( 100 ); } ), "" );
	EXPECT_TRUE( dL.supportsProcessor() );
	dL.minSimThrE = 0.6f;
	dL.setThreads( 3 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vcr_DistributedClusterer rL = fromData< vcr_DistributedClusterer >( toText( dL, typeL ), typeL );
		EXPECT_FLOAT_EQ( rL.minSimThrE, 0.6f );
		EXPECT_EQ( rL.threads(), 3 );
		EXPECT_EQ( toText( rL, typeL ), toText( dL, typeL ) );
	}
	for( uint32 idL : { vcr_DistributedClusterer_ID, vcr_DistributedClustererJob_ID, vcr_DistributedClustererJobResult_ID } )
	{
		const ebs_Object* madeL = vcr_create( idL );
		EXPECT_EQ( madeL->classId().idE, idL );
		// The object made by id belongs to the caller.
		delete madeL;
	}
	ebs_IntArr subL;
	ebs_ObjectArr cuesL;
	// This function needs a fallback clusterer, and dL has none set.
	EXPECT_EQ( errorOf( [ & ] { dL.createClusterSubSet( cuesL, relL, ebs_IntArr(), subL ); } ),
	           "ert_Error int32 vcr_DistributedClusterer::createClusterSubSet( .... ) const:\nNo fallback clusterer was defined. Function is not available with this clusterer module." );
}

TEST_F( DistributedClustererTest, SeedsComeFromTheShrinkingCandidateList )
{
	// after the first seed (cue 5, densest) cues 0 and 3 tie in density; the candidate list, which
	// fills the places of emptied entries from its end, offers cue 0 first, so cue 0 seeds the second
	// cluster; picking the first tie in the swapped order would seed it with cue 3 and end with
	// clusters {0, 1, 3, 5} and {2, 4}
	rft_MatrixRelator relL( 6, 0.1f );
	for( const auto& eL : std::vector< std::pair< int32, int32 > >{ { 0, 3 }, { 1, 3 }, { 1, 5 }, { 2, 4 }, { 2, 5 }, { 4, 5 } } )
		relL.set( eL.first, eL.second, 0.9f );
	// The 0.8 keeps cue 5 alone at the top: it has three links of 0.9, to 1, 2 and 4, while cue 4
	// has two of 0.9 and this weaker one. At 0.9 the two would be level and the first seed no
	// longer certain.
	relL.set( 0, 4, 0.8f );
	evc_CueInfoArr aL = plain( 6 );
	vcr_DistributedClusterer dL;
	EXPECT_EQ( dL.createClusters( relL, -1.0f, aL ), 2 );
	EXPECT_NE( aL[ 0 ].outClusterIdE, 0 );
	EXPECT_NE( aL[ 2 ].outClusterIdE, 0 );
	EXPECT_NE( aL[ 0 ].outClusterIdE, aL[ 2 ].outClusterIdE );
	// Cues 0 and 1 have only 0.1 between them and come together through cue 3. Cue 1 is linked
	// just as strongly to 5, so its place depends on which cue seeds second.
	for( int32 iL : { 1, 3 } ) EXPECT_EQ( aL[ iL ].outClusterIdE, aL[ 0 ].outClusterIdE ) << iL;
	for( int32 iL : { 4, 5 } ) EXPECT_EQ( aL[ iL ].outClusterIdE, aL[ 2 ].outClusterIdE ) << iL;
}
