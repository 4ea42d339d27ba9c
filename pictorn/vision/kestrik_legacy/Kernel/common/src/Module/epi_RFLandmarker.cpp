/*
 * Refines a coarse spatial graph taken from the common data carrier by searching local image
 * features around it, then puts the refined graph back with a confidence. inProcess() drives a
 * run: it optionally warps image and graph into a square work frame, builds the integral image,
 * lets place() do the search and hands the outcome to correctShape() if a shape model is set,
 * before store() writes it under two ids. place(), correctShape() and store() refill the same
 * mapE, so each must finish with a map before the next one runs. invAltE is set by inProcess() for
 * store(), which uses it only in a work-frame run.
 */
#include "epi_RFLandmarker.h"

#include <cmath>

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "ebs_Sort.h"
#include "egp_Alignment.h"
#include "egp_Init.h"
#include "epi_CommonDCR.h"
#include "epi_Init.h"
#include "erf_Feature.h"
#include "erf_Init.h"
#include "erf_LocalFeatureSet.h"
#include "erf_Scan.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_Matrices.h"

namespace
{
	const int32 epi_modelGraphKeyG = 2;
	const int32 epi_componentsKeyG = 0x203;
	const int32 epi_meanKeyG = 0x204;

	const egp_SpatialGraph& epi_asGraph( const ebs_ObjectRef& refA )
	{
		return static_cast< const egp_SpatialGraph& >( refA.object( egp_cid( egp_SpatialGraph_ID ) ) );
	}

	/** the shape model's parts, checked against each other */
	struct epi_ShapeModel
	{
		// These point into the object set and own nothing, so they must not outlive the set that
		// epi_modelError() was given.
		const egp_SpatialGraph* graph;
		const ets_FloatMat* components;
		const ets_FloatVec* mean;
	};

	// Returns null and fills modelA if the model is usable, otherwise a message that
	// correctShape() throws and read() reports to the stream. A null setA fails the first cast and
	// is reported as not being an object set.
	const char* epi_modelError( const ebs_Object* setA, epi_ShapeModel& modelA )
	{
		const ebs_ObjectSet* sL = dynamic_cast< const ebs_ObjectSet* >( setA );
		if( sL == nullptr ) return "the shape model is not an object set";
		if( !sL->contains( epi_modelGraphKeyG ) || !sL->contains( epi_componentsKeyG ) || !sL->contains( epi_meanKeyG ) )
			return "the shape model lacks its graph, components or mean";
		modelA.graph = dynamic_cast< const egp_SpatialGraph* >( &sL->object( epi_modelGraphKeyG ) );
		modelA.components = dynamic_cast< const ets_FloatMat* >( &sL->object( epi_componentsKeyG ) );
		modelA.mean = dynamic_cast< const ets_FloatVec* >( &sL->object( epi_meanKeyG ) );
		if( modelA.graph == nullptr || modelA.components == nullptr || modelA.mean == nullptr )
			return "the shape model lacks its graph, components or mean";
		// Coordinates are stored as x, y pairs per node: a graph of 5 nodes needs a mean of 10
		// values and components 10 columns wide. A component matrix without rows passes at any
		// width, since no loop then reads its columns.
		const int32 nL = 2 * modelA.graph->nodeCount();
		if( modelA.mean->size() != nL ) return "the shape model's mean does not have two values per graph node";
		if( modelA.components->height() > 0 && modelA.components->width() != nL )
			return "the shape model's components do not have two columns per graph node";
		return nullptr;
	}
}

const ebs_ClassId& epi_RFLandmarker::classId() const { return epi_classIdArrG[ epi_RFLandmarker_ID & 0xFFF ]; }

ebs_Object& epi_RFLandmarker::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& epi_RFLandmarker::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return assign( static_cast< const epi_RFLandmarker& >( objectA ) );
}

epi_RFLandmarker& epi_RFLandmarker::assign( const epi_RFLandmarker& markerA )
{
	if( this == &markerA ) return *this;
	// The mutable working members are not among the assignments below; inProcess() fills them
	// again before it reads them.
	copy( markerA );
	featureRefE = markerA.featureRefE;
	pcaMapRefE = markerA.pcaMapRefE;
	dimPcaSubSpaceE = markerA.dimPcaSubSpaceE;
	outGraphRefE = markerA.outGraphRefE;
	sdkGraphRefE = markerA.sdkGraphRefE;
	workWidthE = markerA.workWidthE;
	workEyeDistanceE = markerA.workEyeDistanceE;
	softConfidenceE = markerA.softConfidenceE;
	shapeFitE = markerA.shapeFitE;
	shapeCorrectionE = markerA.shapeCorrectionE;
	return *this;
}

void epi_RFLandmarker::free()
{
	// Only the references go. The numeric settings and switches keep their values, also when this
	// is reached through clear().
	featureRefE.release();
	pcaMapRefE.release();
	outGraphRefE.release();
	sdkGraphRefE.release();
}

void epi_RFLandmarker::loadFileRefs()
{
	for( ebs_ObjectRef* rL : { &featureRefE, &pcaMapRefE, &outGraphRefE, &sdkGraphRefE } )
		if( !rL->isEmpty() ) ( *rL )->loadFileRefs();
}

const erf_LocalFeatureSet& epi_RFLandmarker::features() const
{
	return static_cast< const erf_LocalFeatureSet& >( featureRefE.object( erf_cid( erf_LocalFeatureSet_ID ) ) );
}

void epi_RFLandmarker::inProcess() const
{
	const erf_LocalFeatureSet& setL = features();
	epi_CommonDCR& dcrL = commonDCR();
	const eim_ByteImage& imageL = static_cast< const eim_ByteImage& >( dcrL.get( epi_MAIN_BYTE_IMAGE ) );
	graphE = dcrL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	// A work width of -1 switches the work frame off, and the search then runs on the carrier's
	// image directly.
	const bool workL = workWidthE != -1;
	const eim_ByteImage* sceneL = &imageL;
	if( workL )
	{
		const egp_SpatialGraph& refL = epi_asGraph( setL.refGraphRefE );
		// A copy, because it is scaled and moved below while the feature set's own reference graph
		// must stay as it is.
		egp_SpatialGraph normL( refL );
		const ets_Float3DVec cL = normL.center( 0xFFFFFFFFu );
		ebs_IntArr idsL;
		// The nodes with ids 0 and 1 define the eye distance. If either is not found, dL stays 0
		// and the graph keeps its size.
		idsL.append( 0 );
		idsL.append( 1 );
		const ebs_IntArr eyesL = normL.indexArr( idsL );
		float dL = 0.0f;
		if( eyesL.size() == 2 && eyesL[ 0 ] >= 0 && eyesL[ 1 ] >= 0 )
		{
			const ets_Float3DVec aL = normL.node( eyesL[ 0 ] ).posE, bL = normL.node( eyesL[ 1 ] ).posE;
			dL = std::hypot( aL.x - bL.x, aL.y - bL.y );
		}
		// With a distance of 40 in the reference graph and a workEyeDistanceE of 60 the factor is
		// 1.5. The test for 0 avoids a division by zero.
		normL.scale( dL == 0.0f ? 1.0f : workEyeDistanceE / dL, cL, 0xFFFFFFFFu );
		// Integer division: a work width of 101 puts the graph's centre at 50.
		const float hL = float( workWidthE / 2 );
		normL.translate( ets_Float3DVec( hL, hL, 0.0f ) - normL.center( 0xFFFFFFFFu ) );
		// altL leads from the carrier's image to the work frame. Image and graph go through the
		// same transform, so that the graph still lies on the object it was found on.
		const ets_Float2DAlt altL = egp_alt( graphE, normL, ets_RIGID_MIRROR );
		workImageE.warp( imageL, altL, workWidthE, workWidthE );
		graphE.mapXY( altL, 0xFFFFFFFFu );
		// Kept for store(), which takes the finished graphs back into the coordinates of the
		// carrier's image.
		invAltE = altL;
		invAltE.invert();
		sceneL = &workImageE;
	}
	integral( *sceneL, integralE );

	egp_SpatialGraph resultL;
	const float confL = place( setL, graphE, resultL );
	// Runs before both store() calls, so the two stored graphs are derived from the same corrected
	// shape.
	if( !pcaMapRefE.isEmpty() && shapeCorrectionE ) correctShape( resultL );

	store( epi_MAIN_SPATIAL_GRAPH, outGraphRefE, resultL, workL );
	store( epi_TOOLKIT_GRAPH, sdkGraphRefE, resultL, workL );
	dcrL.confidence( confL );
	// Approval does not depend on the search: a run in which no local was active is approved as
	// well, with confidence 0.
	dcrL.approved( true );
}

// Stores resultA itself, or, if a template is given, the template's nodes carried to where resultA
// lies. That way the stored graph can have other nodes than the reference graph.
void epi_RFLandmarker::store( uint32 idA, const ebs_ObjectRef& templateA, const egp_SpatialGraph& resultA, bool workFrameA ) const
{
	epi_CommonDCR& dcrL = commonDCR();
	egp_SpatialGraph* storedL = nullptr;
	if( templateA.isEmpty() )
	{
		storedL = &static_cast< egp_SpatialGraph& >( dcrL.set( idA, resultA ) );
	}
	else
	{
		const egp_SpatialGraph& tL = epi_asGraph( templateA );
		// Fitted while both graphs are untouched by the back-mapping, so the map leads from the
		// template's coordinates into the frame of resultA.
		egp_rbfMap( tL, resultA, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		storedL = &static_cast< egp_SpatialGraph& >( dcrL.set( idA, tL ) );
		storedL->mapXY( mapE, 0xFFFFFFFFu );
	}
	// Has to come last: the template map above ends in the work frame, and invAltE starts from
	// there.
	if( workFrameA ) storedL->mapXY( invAltE, 0xFFFFFFFFu );
}

// Searches each local near its predicted place, builds resultA from the findings and returns the
// share of active locals as confidence. It leaves the activities in actArrE, in the order of the
// feature set, for activities().
float epi_RFLandmarker::place( const erf_LocalFeatureSet& setA, const egp_SpatialGraph& graphA, egp_SpatialGraph& resultA ) const
{
	const egp_SpatialGraph& refL = epi_asGraph( setA.refGraphRefE );
	const int32 nL = setA.size();
	// Predicts positions: the reference graph is mapped onto the coarse graph, and the locals,
	// which live in reference coordinates, follow the same map.
	egp_rbfMap( refL, graphA, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	// a mirrored fit has a negative determinant; its magnitude is still the object's scale
	const float sigmaL = std::sqrt( std::fabs( mapE.alt().mat.det() ) );

	ets_Float3DVecArr foundL;
	foundL.size( nL );
	actArrE.size( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ets_Float3DVecArr& vL = setA.vectors( iL );
		const ets_Float3DVec& posL = vL[ 0 ];
		ets_Float2DVec cL;
		mapE.map( ets_Float2DVec( posL.x, posL.y ), cL );
		float aL = 0.0f;
		// The start point is the mapped position, with the local's own scale times that of the
		// object as third component: a posL.z of 1.5 and a sigmaL of 2 give 3.
		foundL[ iL ] = localSearch( integralE, setA.feature( iL ), ets_Float3DVec( cL.x, cL.y, sigmaL * posL.z ),
		                            ets_Float2DVec( vL[ 1 ].x, vL[ 1 ].y ), ets_Float2DVec( vL[ 2 ].x, vL[ 2 ].y ), &aL );
		actArrE[ iL ] = aL;
	}
	int32 pL = 0;
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
		if( actArrE[ iL ] > 0.0f )
		{
			pL++;
			sumL += std::max( 4.0f * actArrE[ iL ], 0.99f );
		}

	resultA = egp_SpatialGraph();
	if( shapeFitE )
	{
		// Sorting works on a copy, as actArrE must stay in step with foundL and the feature set.
		// orderL is permuted along and then names the locals from strongest to weakest.
		ebs_FloatArr sortedL = actArrE;
		ebs_IntArr orderL;
		orderL.size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) orderL[ iL ] = iL;
		if( nL > 1 ) ebs_heapSortDescend( sortedL, orderL, 0, nL - 1 );
		// At least half of the locals enter the fit, even inactive ones, and more if more are
		// active: of 40 locals, 12 active ones give 20 pairs and 30 active ones give 30. pL cannot
		// exceed nL, so orderL is not overrun.
		const int32 mL = std::max( nL / 2, pL );
		ege_Cluster2D srcL, dstL;
		for( int32 kL = 0; kL < mL; kL++ )
		{
			const int32 iL = orderL[ kL ];
			const ets_Float3DVec& posL = setA.vectors( iL )[ 0 ];
			// Source and destination are paired by position in the clusters, so both must be
			// appended in the same pass.
			srcL.append( ets_Float2DVec( posL.x, posL.y ) );
			dstL.append( ets_Float2DVec( foundL[ iL ].x, foundL[ iL ].y ) );
		}
		// Replaces the prediction map, which has served its purpose once the search loop is done.
		// init() follows after types and clusters are set.
		mapE.type( ege_RBF_LINEAR );
		mapE.altType( ets_RIGID_MIRROR );
		mapE.srcCluster( srcL, true );
		mapE.dstCluster( dstL, true );
		mapE.init();
		// The result has the nodes of the reference graph, whichever locals were found; just their
		// positions come from the fit.
		resultA = refL;
		resultA.mapXY( mapE, 0xFFFFFFFFu );
	}
	else
	{
		// Without the shape fit the result holds one node per active local at the place found, so
		// its node count varies from run to run.
		for( int32 iL = 0; iL < nL; iL++ )
		{
			if( !( actArrE[ iL ] > 0.0f ) ) continue;
			const ets_Float3DVec& posL = setA.vectors( iL )[ 0 ];
			egp_SpatialNode& nodeL = static_cast< egp_SpatialNode& >( resultA.addNode() );
			nodeL.posE = foundL[ iL ];
			// The id stays -1 unless a reference node lies less than one unit from the local's
			// reference position. Offsets of 0.6 and 0.6 match (0.72), 0.8 and 0.8 do not (1.28);
			// the first match wins.
			nodeL.idE = -1;
			for( int32 jL = 0; jL < refL.nodeCount(); jL++ )
			{
				const ets_Float3DVec& rL = refL.node( jL ).posE;
				const float dxL = rL.x - posL.x, dyL = rL.y - posL.y;
				if( dxL * dxL + dyL * dyL < 1.0f )
				{
					nodeL.idE = refL.node( jL ).idE;
					break;
				}
			}
		}
	}
	// Also covers an empty feature set, so neither division below can meet a zero.
	if( pL < 1 ) return 0.0f;
	// With 30 of 40 locals active this is 0.75.
	float confL = float( pL ) / float( nL );
	if( softConfidenceE ) confL += ( sumL / float( pL ) - 1.0f ) / float( nL );
	return confL;
}

// Projects the shape onto the leading components of the model and rebuilds it from them, which
// removes deviations the model cannot express. It throws if the model's parts do not fit together;
// read() makes the same check, but pcaMapRefE can also be set directly.
void epi_RFLandmarker::correctShape( egp_SpatialGraph& graphA ) const
{
	epi_ShapeModel modelL;
	if( const char* errL = epi_modelError( pcaMapRefE.ptr(), modelL ) )
		throw ert_Error( "void epi_RFLandmarker::correctShape( egp_SpatialGraph& graphA ) const: %s", errL );
	const egp_SpatialGraph& mgL = *modelL.graph;
	egp_SpatialGraph gL( graphA );
	// Mean and components are only meaningful in the model graph's frame, so the shape is aligned
	// to it first.
	ets_Float2DAlt altL = egp_alt( gL, mgL, ets_RIGID_MIRROR );
	gL.mapXY( altL, 0xFFFFFFFFu );
	// Carries the model's nodes onto the aligned shape. This yields one point per model node in
	// model order, as the mean and components require, even if graphA has other nodes.
	egp_rbfMap( mgL, gL, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	egp_SpatialGraph shapeL( mgL );
	shapeL.mapXY( mapE, 0xFFFFFFFFu );
	const ege_Cluster2D pL = shapeL.cluster2D( 0xFFFFFFFFu );

	const int32 nL = pL.size();
	const ets_FloatMat& bL = *modelL.components;
	const ets_FloatVec& meanL = *modelL.mean;
	ets_FloatVec vL( 2 * nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// Node 3 fills entries 6 and 7, the same interleaving as in mean and components.
		vL[ 2 * iL ] = pL[ iL ].x - meanL[ 2 * iL ];
		vL[ 2 * iL + 1 ] = pL[ iL ].y - meanL[ 2 * iL + 1 ];
	}
	ets_FloatVec cL( bL.height() );
	for( int32 kL = 0; kL < bL.height(); kL++ )
	{
		float sL = 0.0f;
		// Components from dimPcaSubSpaceE on get coefficient 0 and drop out of the sum below: with
		// 20 rows and a limit of 6, rows 0 to 5 count. The bare dot product is the best
		// coefficient only for orthonormal rows; nothing is normalised here.
		if( kL < dimPcaSubSpaceE )
			for( int32 jL = 0; jL < 2 * nL; jL++ ) sL += bL[ kL ][ jL ] * vL[ jL ];
		cL[ kL ] = sL;
	}
	ets_Float2DAlt backL = altL;
	backL.invert();
	ege_Cluster2D outL;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Float2DVec qL( meanL[ 2 * iL ], meanL[ 2 * iL + 1 ] );
		for( int32 kL = 0; kL < bL.height(); kL++ )
		{
			qL.x += bL[ kL ][ 2 * iL ] * cL[ kL ];
			qL.y += bL[ kL ][ 2 * iL + 1 ] * cL[ kL ];
		}
		ets_Float2DVec rL;
		// The rebuilt point is in the model's frame and has to return to the frame graphA came in.
		backL.map( qL, rL );
		outL.append( rL );
	}
	// The caller's graph takes over the nodes of the model graph, so its former nodes and ids are
	// gone afterwards.
	graphA = mgL;
	graphA.setPosXY( outL );
}

esm_OutStream& epi_RFLandmarker::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	// Labels and field order must match read(). A new field belongs at the end, with a higher
	// version here and in read().
	ebs_writeVersion( outA, classId(), 103 );
	const bool textL = outA.isText();
	if( textL ) outA.write( "feature ref = " );
	featureRefE.write( outA );
	if( textL ) outA.write( "\npca map ref = " );
	pcaMapRefE.write( outA );
	if( textL ) outA.write( "\ndim pca sub space = " );
	outA.write( dimPcaSubSpaceE );
	if( textL ) outA.write( "\nout graph ref = " );
	outGraphRefE.write( outA );
	if( textL ) outA.write( "\nsdk graph ref = " );
	sdkGraphRefE.write( outA );
	if( textL ) outA.write( "\nwork width =        " );
	outA.write( workWidthE );
	if( textL ) outA.write( "\nwork eye distance = " );
	outA.write( workEyeDistanceE );
	if( textL ) outA.write( "\nsoft confidence = " );
	outA.write( softConfidenceE );
	if( textL ) outA.write( "\n" );
	return outA;
}

esm_InStream& epi_RFLandmarker::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& epi_RFLandmarker::read( esm_InStream& inA )";
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 103 );
	const bool textL = inA.isText();
	if( textL ) inA.expect( "feature ref =" );
	featureRefE.read( inA );
	if( textL ) inA.expect( "pca map ref =" );
	pcaMapRefE.read( inA );
	if( textL ) inA.expect( "dim pca sub space =" );
	inA.read( dimPcaSubSpaceE );
	// Fields that older versions lack are reset first, so reading such a stream into a used object
	// leaves no earlier values behind.
	outGraphRefE.release();
	sdkGraphRefE.release();
	workWidthE = -1;
	workEyeDistanceE = -1.0f;
	softConfidenceE = false;
	// Version 101 brought the two output graphs, 102 the work frame and 103 the soft confidence.
	if( versionL >= 101 )
	{
		if( textL ) inA.expect( "out graph ref =" );
		outGraphRefE.read( inA );
		if( textL ) inA.expect( "sdk graph ref =" );
		sdkGraphRefE.read( inA );
	}
	if( versionL >= 102 )
	{
		if( textL ) inA.expect( "work width =" );
		inA.read( workWidthE );
		if( textL ) inA.expect( "work eye distance =" );
		inA.read( workEyeDistanceE );
	}
	if( versionL >= 103 )
	{
		if( textL ) inA.expect( "soft confidence =" );
		inA.read( softConfidenceE );
	}
	// An empty reference is accepted here; one of the wrong class is reported now, before
	// features() casts it without a check of its own.
	if( !featureRefE.isEmpty() && !featureRefE.ptr()->isKindOf( erf_cid( erf_LocalFeatureSet_ID ) ) )
		inA.error( "%s: feature ref holds a '%s', not a local feature set", sigL, featureRefE.ptr()->classId().nameE );
	if( !pcaMapRefE.isEmpty() )
	{
		epi_ShapeModel modelL;
		if( const char* errL = epi_modelError( pcaMapRefE.ptr(), modelL ) ) inA.error( "%s: %s", sigL, errL );
	}
	if( workWidthE != -1 && workWidthE <= 0 ) inA.error( "%s: work width %i is neither -1 nor positive", sigL, workWidthE );
	return inA;
}
