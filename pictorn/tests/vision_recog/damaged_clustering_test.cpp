// Damaged stream forms of cue models and their feature vector creators, weighted models, cluster
// relators, clusterers, working tables, caches, clustering jobs and their results: each copy
// either reads and runs or fails with the library's error.

#include "damaged_streams.h"
#include "vde_ImageTrafo.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "recog_fakes.h"
#include "recog_graph.h"
#include "vcr_Caches.h"
#include "vcr_Clusterer.h"
#include "vcr_Init.h"
#include "vcr_Jobs.h"
#include "vcv_Init.h"
#include "evc_Init.h"
#include "vfr_ClusterRelators.h"
#include "vfr_GroupCue.h"
#include "vfr_Init.h"
#include "vfr_SowGrow.h"
#include "vfv_CueModelFvc.h"
#include "vfv_ImageTrafoFvc.h"
#include "vfv_Init.h"
#include "vmm_Init.h"
#include "vmm_Models.h"

namespace
{
	template< class T > ebs_ObjectPtr held( const T& objA ) { return ebs_ObjectPtr( ert_handOver( new T( objA ) ) ); }

	/** a working table of eight index cues: cues i and i + 4 are alike, the first three are
	 *  repelled by id 5 and, with clustersA, every fourth cue is in cluster 2 */
	struct PairTable
	{
		explicit PairTable( bool clustersA ) : relE( 8, 0.2f )
		{
			for( int32 iL = 0; iL < 4; iL++ ) relE.set( iL, iL + 4, 0.9f );
			for( int32 iL = 0; iL < 8; iL++ ) cuesE.emplace_back( iL );
			evc_CueInfoArr inL;
			inL.size( 8 );
			for( int32 iL = 0; iL < 8; iL++ )
			{
				inL[ iL ].cuePtrE = &cuesE[ size_t( iL ) ];
				inL[ iL ].inRepelIdE = iL < 3 ? 5 : 0;
				if( clustersA ) inL[ iL ].inClusterIdE = iL % 4 == 0 ? 2 : 0;
			}
			tableE.relatorE = &relE;
			tableE.create( inL, vcr_INCLUDE_ALL );
		}
		rft_MatrixRelator relE;
		std::vector< rft_IdxCue > cuesE;
		vcr_CueInfoBase tableE;
	};

	void init()
	{
		rft_init();
		vfv_init();
		vmm_init();
		vcr_init();
	}
}

TEST( DamagedClusteringStreams, ModelsRelatorsAndClusterersReadAndRunOrFailWithAnError )
{
	init();
	rft_MatrixRelator relL( 6, 0.2f );
	for( int32 iL = 0; iL < 3; iL++ ) relL.set( iL, iL + 3, 0.9f );
	std::vector< ebs_ObjectPtr > sL;
	vmm_WgtModel modelL;
	modelL.setWgtCue( ebs_String( "a" ), vmm_WgtCue( rft_IdxCue( 1 ), 0.5 ) );
	modelL.setWgtCue( ebs_String( "b" ), vmm_WgtCue( rft_IdxCue( 2 ), 2.0 ) );
	sL.push_back( held( modelL ) );
	vmm_WgtModelManager managerL;
	managerL.setRelator( relL );
	managerL.rejectTargetSimE = ebs_FloatObj( 0.3f );
	managerL.scorePowArrE.size( 1 );
	managerL.scorePowArrE[ 0 ] = 1;
	managerL.infoTargetMapSetE.set( int64( 1 ), rft_LinearScalarMap( 0.5f, 1.0f ) );
	sL.push_back( held( managerL ) );
	vfr_SimMapClusterRelator mapL;
	mapL.clusterRelatorE = vfr_StdClusterRelator();
	mapL.applyToCompareClustersE = true;
	sL.push_back( held( mapL ) );
	vfr_GroupRelator groupL;
	groupL.simTypeE = vfr_GS_AVG;
	groupL.subRelatorE = relL;
	sL.push_back( held( groupL ) );
	vfr_SowGrowStampClusterer sowL;
	sowL.paramE.createClustersPairsCapE = 16;
	sL.push_back( held( sowL ) );
	vcr_Clusterer clL;
	clL.cacheE = vcr_SimCache();
	sL.push_back( held( clL ) );
	ebs_ObjectArr cuesL;
	for( int32 iL = 0; iL < 6; iL++ ) cuesL.append() = rft_IdxCue( iL );
	damaged_streams::check( sL, 92u, [ & ]( const ebs_Object& objA ) {
		if( objA.isKindOf( ebs_classId( vmm_WgtModel_ID ) ) )
		{
			vmm_WgtModel mL( static_cast< const vmm_WgtModel& >( objA ) );
			vmm_WgtModelManager plainL;
			plainL.setRelator( relL );
			plainL.compare( rft_IdxCue( 0 ), mL );
			plainL.shrink( 1, mL );
			return;
		}
		if( objA.isKindOf( ebs_classId( vmm_WgtModelManager_ID ) ) )
		{
			const vmm_WgtModelManager& mL = static_cast< const vmm_WgtModelManager& >( objA );
			vmm_WgtModel wL = modelL;
			mL.compare( rft_IdxCue( 0 ), wL );
			mL.accept( ebs_String( "c" ), rft_IdxCue( 3 ), wL );
			return;
		}
		if( objA.isKindOf( ebs_classId( vfr_SimMapClusterRelator_ID ) ) )
		{
			static_cast< const evc_ClusterRelator& >( objA ).sim( relL, cuesL, cuesL );
			return;
		}
		if( objA.isKindOf( ebs_classId( vfr_GroupRelator_ID ) ) )
		{
			vfr_GroupCue gL;
			gL.cueArrE = cuesL;
			static_cast< const evc_Relator& >( objA ).sim( gL, rft_IdxCue( 0 ) );
			return;
		}
		if( !objA.isKindOf( ebs_classId( evc_Clusterer_ID ) ) ) return;
		ebs_IntArr idsL;
		idsL.size( 6 );
		for( int32 iL = 0; iL < 6; iL++ ) idsL[ iL ] = -1;
		static_cast< const evc_Clusterer& >( objA ).createClusters( cuesL, relL, idsL );
	} );
}

TEST( DamagedClusteringStreams, CachesAndTablesReadAndRunOrFailWithAnError )
{
	init();
	PairTable pairsL( false );
	vcr_CueInfoBase& tableL = pairsL.tableE;
	std::vector< ebs_ObjectPtr > sL;
	sL.push_back( held( tableL ) );
	vcr_ClustererCache partL;
	partL.createPartialCache( 0.5f, tableL, 1, 2 );
	sL.push_back( held( partL ) );
	vcr_ClustererCache fullL;
	for( int32 pL = 0; pL < 2; pL++ )
	{
		vcr_ClustererCache pieceL;
		pieceL.createPartialCache( 0.5f, tableL, pL, 2 );
		fullL.mergeFrom( pieceL );
	}
	sL.push_back( held( fullL ) );
	damaged_streams::check( sL, 93u, [ & ]( const ebs_Object& objA ) {
		if( objA.isKindOf( ebs_classId( vcr_CueInfoBase_ID ) ) )
		{
			vcr_CueInfoBase bL( static_cast< const vcr_CueInfoBase& >( objA ) );
			ebs_Int64Arr mapL;
			bL.idMap( mapL );
			bL.testIdMap( mapL );
			bL.baseHash();
			return;
		}
		if( !objA.isKindOf( ebs_classId( vcr_ClustererCache_ID ) ) ) return;
		vcr_ClustererCache cL( static_cast< const vcr_ClustererCache& >( objA ) );
		vcr_ClustererCache targetL;
		targetL.mergeFrom( cL );
		if( targetL.isComplete() ) targetL.symmetrize();
	} );
}

TEST( DamagedClusteringStreams, CueModelsAndTheirCreatorsReadAndRunOrFailWithAnError )
{
	init();
	vfv_CueInfo gaborL;
	gaborL.positionE = ets_Float3DVec( -12, 4, 2 );
	gaborL.surfaceE = ets_Float3DVec( 0.2f, 0, -1 );
	gaborL.kE = 1.2f;
	gaborL.factorE = 0.7f;
	gaborL.sigmaE = 2;
	gaborL.levelsE = 2;
	gaborL.spinE = -4;
	gaborL.precisionE = 20;
	vfv_CueInfo twinL = gaborL;
	twinL.positionE = ets_Float3DVec( 6, -3, 1 );
	vfv_CueInfoList listL;
	listL.listE.append( ebs_ObjectRef( gaborL ) );
	listL.listE.append( ebs_ObjectRef( twinL ) );
	vfv_SymCueModel symL;
	symL.baseModelE = listL;
	symL.xCenterE = 0;
	vfv_CueInfoList patchesModelL;
	for( float xL : { -6.0f, 5.0f } )
	{
		vfv_CueInfo patchL;
		patchL.positionE = ets_Float3DVec( xL, 3, 0 );
		patchL.surfaceE = ets_Float3DVec( 0, 0, -1 );
		patchL.radiusE = 2.5f;
		patchL.levelsE = 1;
		patchL.spinE = 1;
		patchesModelL.listE.append( ebs_ObjectRef( patchL ) );
	}
	const egp_SpatialGraph eyesL = rft_graph( { { 0, { -10, 0 } }, { 1, { 10, 0 } }, { 2, { 0, 12 } } } );
	std::vector< ebs_ObjectPtr > sL;
	sL.push_back( held( listL ) );
	sL.push_back( held( symL ) );
	vfv_AdvancedFvc advancedL;
	advancedL.refGraphE = eyesL;
	advancedL.cueModelE = listL;
	advancedL.borderE = 4;
	sL.push_back( held( advancedL ) );
	vfv_PatchFvc patchesL;
	patchesL.refGraphE = eyesL;
	patchesL.cueModelE = patchesModelL;
	sL.push_back( held( patchesL ) );
	vfv_CompactFvc compactL;
	compactL.refGraphE = eyesL;
	compactL.cueModelE = symL;
	compactL.symmetricE = true;
	sL.push_back( held( compactL ) );
	vfv_ImageTrafoMappedPatchFvc mappedL;
	mappedL.imageTrafoE = vde_DownscaleImageTrafo( ets_IntRect( 0, 0, 64, 64 ), 2 );
	mappedL.refGraphE = eyesL;
	mappedL.refDistanceE.set( 0, 1, 20 );
	mappedL.originIdE = 2;
	mappedL.cueModelE = patchesModelL;
	mappedL.symmetrizeModelE = true;
	sL.push_back( held( mappedL ) );
	vfv_ImageTrafoFixedPatchFvc fixedL;
	fixedL.cueModelE = patchesModelL;
	fixedL.symmetrizeModelE = true;
	sL.push_back( held( fixedL ) );
	vfv_ImageTrafoCueModelFvc wrapperL;
	wrapperL.imageTrafoE = mappedL.imageTrafoE;
	wrapperL.fvcE = advancedL;
	sL.push_back( held( wrapperL ) );
	eim_ByteImage imageL( 64, 64, true );
	for( int32 iL = 0; iL < 64 * 64; iL++ ) imageL.data()[ iL ] = uint8( ( iL * 37 ) % 251 );
	egp_SpatialGraph faceL = eyesL;
	for( int32 iL = 0; iL < faceL.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = faceL.node( iL ).posE;
		pL = ets_Float3DVec( 32 + pL.x, 28 + pL.y, 0 );
	}
	damaged_streams::check( sL, 94u, [ & ]( const ebs_Object& objA ) {
		if( objA.isKindOf( ebs_classId( vfv_CueModel_ID ) ) )
		{
			const vfv_CueModel& mL = static_cast< const vfv_CueModel& >( objA );
			mL.vectorSize();
			for( int32 iL = 0; iL < mL.size(); iL++ ) mL.cueInfo( iL ).effRadius();
			return;
		}
		// a damaged class id may name another class
		if( !objA.isKindOf( ebs_classId( vcv_FeatureVectorCreator_ID ) ) ) return;
		ets_FloatVec vL;
		static_cast< const vcv_FeatureVectorCreator& >( objA ).process( imageL, faceL, vL );
	} );
}

TEST( DamagedClusteringStreams, JobsResultsAndTheDistributedClustererReadAndRunOrFailWithAnError )
{
	init();
	PairTable pairsL( true );
	rft_MatrixRelator& relL = pairsL.relE;
	vcr_CueInfoBase& tableL = pairsL.tableE;
	std::vector< ebs_ObjectPtr > sL;
	const vcr_DistributedClustererJob jobL( 0.5f, tableL, ebs_String( "assignClusters" ), nullptr, 0 );
	vcr_DistributedClustererJob partL;
	jobL.createPartialJob( 1, 3, partL );
	sL.push_back( held( partL ) );
	vcr_DistributedClustererJobResult resultL;
	jobL.run( 1, 2, resultL );
	sL.push_back( held( resultL ) );
	vcr_DistributedClusterer clL;
	clL.cacheE = vcr_ClustererCache();
	clL.minSimThrE = 0.5f;
	sL.push_back( held( clL ) );
	ebs_ObjectArr objectsL;
	for( int32 iL = 0; iL < 8; iL++ ) objectsL.append() = rft_IdxCue( iL );
	damaged_streams::check( sL, 95u, [ & ]( const ebs_Object& objA ) {
		if( objA.isKindOf( ebs_classId( vcr_DistributedClustererJob_ID ) ) )
		{
			const vcr_DistributedClustererJob& jL = static_cast< const vcr_DistributedClustererJob& >( objA );
			vcr_DistributedClustererJobResult rL;
			jL.run( rL );
			vcr_DistributedClustererJobResult allL;
			rL.mergeTo( allL );
			if( allL.cache().isComplete() ) allL.cache().symmetrize();
			return;
		}
		if( objA.isKindOf( ebs_classId( vcr_DistributedClustererJobResult_ID ) ) )
		{
			vcr_DistributedClustererJobResult rL( static_cast< const vcr_DistributedClustererJobResult& >( objA ) );
			vcr_DistributedClustererJobResult allL;
			rL.mergeToAndReset( allL );
			if( allL.cache().isComplete() ) allL.cache().symmetrize();
			return;
		}
		if( !objA.isKindOf( ebs_classId( evc_Clusterer_ID ) ) ) return;
		ebs_IntArr idsL;
		idsL.size( 8 );
		for( int32 iL = 0; iL < 8; iL++ ) idsL[ iL ] = -1;
		static_cast< const evc_Clusterer& >( objA ).createClusters( objectsL, relL, idsL );
	} );
}
