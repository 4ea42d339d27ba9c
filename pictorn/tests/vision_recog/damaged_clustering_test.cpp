// Damaged stream forms of weighted models, cluster relators, clusterers, working tables and
// caches: each copy either reads and runs or fails with the library's error.

#include "damaged_streams.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "recog_fakes.h"
#include "recog_graph.h"
#include "vcr_Caches.h"
#include "vcr_Clusterer.h"
#include "vcr_Init.h"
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
	rft_MatrixRelator relL( 8, 0.2f );
	for( int32 iL = 0; iL < 4; iL++ ) relL.set( iL, iL + 4, 0.9f );
	std::vector< rft_IdxCue > cuesL;
	for( int32 iL = 0; iL < 8; iL++ ) cuesL.emplace_back( iL );
	evc_CueInfoArr inL;
	inL.size( 8 );
	for( int32 iL = 0; iL < 8; iL++ )
	{
		inL[ iL ].cuePtrE = &cuesL[ size_t( iL ) ];
		inL[ iL ].inRepelIdE = iL < 3 ? 5 : 0;
	}
	vcr_CueInfoBase tableL;
	tableL.relatorE = &relL;
	tableL.create( inL, vcr_INCLUDE_ALL );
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
