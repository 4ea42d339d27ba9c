#include "vbf_LocalDetector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ebs_Init.h"
#include "egp_Alignment.h"
#include "egp_Graph.h"
#include "egp_Init.h"
#include "ege_RBFMap.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vbf_Init.h"
#include "vcf_StreamFields.h"
#include "vde_NodeSearch.h"

namespace
{
	const ebs_ClassId& collectionId() { return ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ]; }
	bool isCollection( const ebs_Object* oA ) { return oA != nullptr && oA->isKindOf( collectionId() ); }

	void writeStrings( esm_OutStream& outA, const std::vector< ebs_String >& sA )
	{
		outA.write( int32( sA.size() ) );
		for( const ebs_String& sL : sA ) sL.write( outA );
	}

	void readStrings( esm_InStream& inA, std::vector< ebs_String >& sA, const char* sigA )
	{
		const int32 nL = ebs_readCount( inA, 1, sigA );
		sA.assign( size_t( nL ), ebs_String() );
		for( ebs_String& sL : sA ) sL.read( inA );
	}

	const char* const processSigG = "float vbf_NodeScanDetector::process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
}

// ---------------------------------------------------------------- vbf_LocalDetector

const ebs_ClassId& vbf_LocalDetector::classId() const { return vbf_classId( vbf_LocalDetector_ID ); }

ebs_Object& vbf_LocalDetector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vbf_classId( vbf_LocalDetector_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& vbf_LocalDetector::operator=( const ebs_Object& objectA ) ", objectA, vbf_classId( vbf_LocalDetector_ID ) );
	if( objectA.isKindOf( vbf_classId( vbf_AdvancedLocalScanDetector_ID ) ) && isKindOf( vbf_classId( vbf_AdvancedLocalScanDetector_ID ) ) )
		static_cast< vbf_AdvancedLocalScanDetector& >( *this ).assign( static_cast< const vbf_AdvancedLocalScanDetector& >( objectA ) );
	else if( objectA.isKindOf( vbf_classId( vbf_LocalScanDetector_ID ) ) && isKindOf( vbf_classId( vbf_LocalScanDetector_ID ) ) )
		static_cast< vbf_LocalScanDetector& >( *this ).assign( static_cast< const vbf_LocalScanDetector& >( objectA ) );
	else if( &objectA != this ) ebs_throwCannotConvert( "ebs_Object& vbf_LocalDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

bool vbf_LocalDetector::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vbf_classId( vbf_LocalDetector_ID ) ); }

const ebs_FloatArr& vbf_LocalDetector::actArr() const
{
	throw ert_Error( "%s:\nFunction is not implemented", "const ebs_FloatArr& vbf_LocalDetector::actArr() const" );
}

// ---------------------------------------------------------------- shared fields

void vbf_NodeScanDetector::assignNodes( const vbf_NodeScanDetector& dA )
{
	patchWidthE = dA.patchWidthE;
	patchHeightE = dA.patchHeightE;
	scanWidthE = dA.scanWidthE;
	scanHeightE = dA.scanHeightE;
	refGraphE = dA.refGraphE;
	nodesE = dA.nodesE;
	nodeNamesE = dA.nodeNamesE;
	nodeLabelsE = dA.nodeLabelsE;
	featureArrE = dA.featureArrE;
	bitParamE = dA.bitParamE;
	pcaMapE = dA.pcaMapE;
	dimPcaSubSpaceE = dA.dimPcaSubSpaceE;
	shapeMapE = dA.shapeMapE;
	hasShapeMapE = dA.hasShapeMapE;
}

void vbf_NodeScanDetector::writeNodeLines( esm_OutStream& outA ) const
{
	outA.write( "nodes = " );
	outA.write( int32( nodesE.size() ) );
	outA.write( "\n" );
	for( int32 iL = 0; iL < nodesE.size(); iL++ )
	{
		nodeNamesE[ size_t( iL ) ].write( outA );
		outA.write( " " );
		nodeLabelsE[ size_t( iL ) ].write( outA );
		outA.write( " " );
		nodesE[ iL ].write( outA );
		outA.write( "\n" );
	}
}

void vbf_NodeScanDetector::readNodeLines( esm_InStream& inA, bool oldFormA, const char* sigA )
{
	nodesE.size( 0 );
	nodeNamesE.clear();
	nodeLabelsE.clear();
	auto readNode = [ & ]()
	{
		ebs_String nameL, labelL;
		ets_Float2DVec pL;
		nameL.read( inA );
		labelL.read( inA );
		pL.read( inA );
		nodeNamesE.push_back( nameL );
		nodeLabelsE.push_back( labelL );
		nodesE.append( pL );
	};
	if( oldFormA && inA.tryRead( "scan nodes:" ) )
	{
		while( !inA.tryRead( "end_of_nodes" ) )
		{
			if( inA.eof() ) inA.error( "%s: 'end_of_nodes' expected", sigA );
			readNode();
		}
		return;
	}
	int32 nL = 0;
	vcf_stream::field( inA, "nodes =", nL );
	if( nL < 0 || nL > 65536 ) inA.error( "%s: invalid node count %i", sigA, nL );
	for( int32 iL = 0; iL < nL; iL++ ) readNode();
}

void vbf_NodeScanDetector::writeLabelLists( esm_OutStream& outA ) const
{
	writeStrings( outA, nodeLabelsE );
	writeStrings( outA, nodeNamesE );
}

void vbf_NodeScanDetector::readLabelLists( esm_InStream& inA, const char* sigA )
{
	readStrings( inA, nodeLabelsE, sigA );
	readStrings( inA, nodeNamesE, sigA );
}

void vbf_NodeScanDetector::checkFields( const char* sigA ) const
{
	const size_t nL = size_t( nodesE.size() );
	if( nodeNamesE.size() != nL || nodeLabelsE.size() != nL ) throw ert_Error( "%s:\nthe names and labels do not fit the %i nodes", sigA, nodesE.size() );
	// the sizes span the search region and its work image
	for( int32 vL : { patchWidthE, patchHeightE, scanWidthE, scanHeightE } )
		if( vL < 0 || vL > 4096 ) throw ert_Error( "%s:\npatch %i x %i or scan %i x %i outside [0, 4096]", sigA, patchWidthE, patchHeightE, scanWidthE, scanHeightE );
	if( !refGraphE.isEmpty() && !refGraphE->isKindOf( egp_cid( egp_SpatialGraph_ID ) ) ) throw ert_Error( "%s:\nref graph is %s", sigA, refGraphE->classId().nameE );
	hasShapeMapE = false;
	if( pcaMapE.isEmpty() ) return;
	// the principal components must fit the mean shape and its graph
	if( !pcaMapE->isKindOf( ebs_classIdArrG[ ebs_ObjectSet_ID & 0xFFF ] ) ) throw ert_Error( "%s:\npca map is no object set (%s)", sigA, pcaMapE->classId().nameE );
	const ebs_ObjectSet& setL = static_cast< const ebs_ObjectSet& >( *pcaMapE.ptr() );
	if( !setL.contains( 2 ) || !setL.contains( 516 ) || !setL.contains( 515 ) ) throw ert_Error( "%s:\npca map lacks its graph, mean or components", sigA );
	vpf_EigenShapeMap mapL;
	mapL.refGraphE = setL.object( 2 );
	mapL.avgE = setL.object( 516 );
	mapL.eigenMatE = setL.object( 515 );
	mapL.checkIntegrity( sigA );
	// the components from the sub-space dimension on do not count: a dimension beyond them
	// keeps all, one below 1 none
	const int32 keptCountL = std::max( 0, std::min( dimPcaSubSpaceE, mapL.eigenMatE.height() ) );
	ets_FloatMat keptL;
	keptL.size( mapL.eigenMatE.height() > 0 ? mapL.eigenMatE[ 0 ].size() : 0, keptCountL );
	for( int32 iL = 0; iL < keptCountL; iL++ ) keptL[ iL ] = mapL.eigenMatE[ iL ];
	mapL.eigenMatE = keptL;
	mapL.subDimE = -1;
	shapeMapE = mapL;
	hasShapeMapE = true;
}

// ---------------------------------------------------------------- the search

ets_IntRect vbf_NodeScanDetector::nodeRegion( const ets_Float2DVec& eA, int32 patchWA, int32 patchHA ) const
{
	const float hwL = float( patchWA + scanWidthE ) / 2.0f, hhL = float( patchHA + scanHeightE ) / 2.0f;
	return ets_IntRect( int32( lrintf( eA.x - hwL ) ), int32( lrintf( eA.y - hhL ) ), int32( lrintf( eA.x + hwL ) ), int32( lrintf( eA.y + hhL ) ) );
}

void vbf_NodeScanDetector::searchParallel( const std::vector< const vbf_BitParam* >& paramsA, const std::vector< const ebs_ObjectCollection* >& featuresA,
                                           const ege_Cluster2D& expectedA, int32 patchWA, int32 patchHA, ege_Cluster2D& foundA ) const
{
	const int32 nL = expectedA.size();
	const ets_Float2DVec halfL( float( patchWA ) / 2.0f, float( patchHA ) / 2.0f );
	do
		for( size_t kL = 0; kL < paramsA.size(); kL++ )
		{
			scannerE.setBitParam( *paramsA[ kL ] );
			for( int32 iL = 0; iL < nL; iL++ )
			{
				const vbf_Feature& fL = static_cast< const vbf_Feature& >( featuresA[ kL ]->object( iL ) );
				scannerE.setRegion( nodeRegion( expectedA[ iL ], patchWA, patchHA ) );
				if( !scannerE.hasPosition() ) continue;
				do
				{
					const float aL = fL.activity( scannerE.window() );
					if( aL > actE[ iL ] )
					{
						actE[ iL ] = aL;
						foundA[ iL ] = scannerE.positionOfIndex( scannerE.positionIndex() ) + halfL;
					}
				} while( scannerE.next() );
			}
		}
	while( scannerE.nextPhase() );
}

void vbf_NodeScanDetector::searchFullScale( const vbf_BitParam& paramA, const ebs_ObjectCollection& featuresA,
                                            const ege_Cluster2D& expectedA, ege_Cluster2D& foundA ) const
{
	// one scale only: the scale step is never taken (a step above 1 keeps the scanner's own check)
	fullScannerE.minScaleE = 1.0f;
	fullScannerE.maxScaleE = -1.0f;
	fullScannerE.scaleStepE = 2.0f;
	fullScannerE.borderWidthE = 0;
	fullScannerE.borderHeightE = 0;
	fullScannerE.patchWidthE = patchWidthE;
	fullScannerE.patchHeightE = patchHeightE;
	fullScannerE.assignImage( workE, paramA );
	const ets_Float2DVec halfL( float( patchWidthE ) / 2.0f, float( patchHeightE ) / 2.0f );
	for( int32 iL = 0; iL < expectedA.size(); iL++ )
	{
		const vbf_Feature& fL = static_cast< const vbf_Feature& >( featuresA.object( iL ) );
		fullScannerE.setRegion( nodeRegion( expectedA[ iL ], patchWidthE, patchHeightE ) );
		// the scanner visits the positions whose window ends before the region's far edge
		const ets_IntRect& rL = fullScannerE.region();
		if( rL.width() <= patchWidthE || rL.height() <= patchHeightE ) continue;
		do
		{
			const float aL = fL.activity( fullScannerE.window() );
			if( aL > actE[ iL ] )
			{
				actE[ iL ] = aL;
				foundA[ iL ] = ets_Float2DVec( float( fullScannerE.x() ), float( fullScannerE.y() ) ) + halfL;
			}
		} while( fullScannerE.next( 1 ) );
	}
}

void vbf_NodeScanDetector::searchSequential( const std::vector< const vbf_BitParam* >& paramsA, const std::vector< const ebs_ObjectCollection* >& featuresA,
                                             const ege_Cluster2D& expectedA, int32 patchWA, int32 patchHA, bool weightedA, ege_Cluster2D& foundA ) const
{
	const int32 nL = expectedA.size();
	std::vector< vbf_LocalScanInfo > infoL( static_cast< size_t >( nL ) );
	for( size_t kL = 0; kL < paramsA.size(); kL++ )
	{
		scannerE.setBitParam( *paramsA[ kL ] );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			vbf_LocalScanInfo& rL = infoL[ size_t( iL ) ];
			const vbf_Feature& fL = static_cast< const vbf_Feature& >( featuresA[ kL ]->object( iL ) );
			scannerE.setRegion( nodeRegion( expectedA[ iL ], patchWA, patchHA ) );
			if( kL == 0 )
			{
				rL.reset();
				rL.weightedBestPosE = weightedA;
				if( scannerE.hasPosition() ) do
						rL.add( scannerE.positionIndex(), fL.activity( scannerE.window() ) );
					while( scannerE.next() );
			}
			else
				for( int32 jL = 0; jL < rL.idxArrE.size(); jL++ )
				{
					scannerE.goToIndex( rL.idxArrE[ jL ] );
					rL.set( int32( kL ), jL, fL.activity( scannerE.window() ) );
				}
			rL.update( int32( kL ), scannerE );
		}
	}
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// a node without any position keeps its expected place
		const vbf_LocalScanInfo& rL = infoL[ size_t( iL ) ];
		actE[ iL ] = std::max( rL.score(), -1.0f );
		if( rL.bestActE > -FLT_MAX ) foundA[ iL ] = rL.bestPosE;
	}
}

float vbf_NodeScanDetector::process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	const Options oL = options();
	std::vector< const vbf_BitParam* > paramsL;
	std::vector< const ebs_ObjectCollection* > featuresL;
	levels( paramsL, featuresL );
	if( refGraphE.isEmpty() ) throw ert_Error( "%s:\nref graph missing", processSigG );
	const int32 nL = nodesE.size();
	if( nL == 0 ) throw ert_Error( "%s:\nno nodes", processSigG );
	if( paramsL.empty() || paramsL.size() != featuresL.size() ) throw ert_Error( "%s:\n%i bit params for %i feature levels", processSigG, int32( paramsL.size() ), int32( featuresL.size() ) );
	const int32 pwL = patchWidthE << oL.scaleExp, phL = patchHeightE << oL.scaleExp;
	// every feature must read inside the scanner's window
	for( const ebs_ObjectCollection* cL : featuresL )
	{
		if( cL->size() < nL ) throw ert_Error( "%s:\n%i features for %i nodes", processSigG, cL->size(), nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const ebs_Object& fL = cL->object( iL );
			vbf_checkFeature( &fL, processSigG );
			const vbf_Feature& bL = static_cast< const vbf_Feature& >( fL );
			if( bL.patchWidth() > patchWidthE || bL.patchHeight() > patchHeightE )
				throw ert_Error( "%s:\nfeature %i of %i x %i exceeds the patch %i x %i", processSigG, iL, bL.patchWidth(), bL.patchHeight(), patchWidthE, patchHeightE );
		}
	}
	if( oL.sequential && oL.scaleExp != 0 )
		throw ert_Error( "%s:\nscannerE.scaleExp() != 0", "void vbf_AdvancedLocalScanDetector::sequentialScan( const eim_ByteImage& imageA, const ebs_ObjectArr& bitParamArrA, const ebs_ObjectArr& featureArrArrA, const ege_Cluster2D& inClusterA, ege_Cluster2D& outClusterA, ebs_FloatArr& actArrA ) const" );
	const egp_SpatialGraph& refL = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );

	// the search frame and its work image
	const float mxL = float( pwL + scanWidthE ) / 2.0f + 1.0f, myL = float( phL + scanHeightE ) / 2.0f + 1.0f;
	vde_NodeSearchFrame frameL = vde_nodeSearchFrame( inGraphA, refL, nodesE, mxL, myL, processSigG );
	const ege_Cluster2D& expectedL = frameL.expected;
	eim_warpByteImage( workE, imageA, frameL.alt, frameL.width, frameL.height, warpBufferE, oL.warpScaleThreshold, oL.interpolatedWarping );

	actE.size( nL );
	ege_Cluster2D foundL = expectedL;
	if( !oL.sequential ) for( int32 iL = 0; iL < nL; iL++ ) actE[ iL ] = -1.0f;
	if( oL.fullScale ) searchFullScale( *paramsL[ 0 ], *featuresL[ 0 ], expectedL, foundL );
	else
	{
		scannerE.patchWidthE = patchWidthE;
		scannerE.patchHeightE = patchHeightE;
		scannerE.scaleExpE = oL.scaleExp;
		scannerE.assignImage( workE, *paramsL[ 0 ] );
		if( oL.sequential ) searchSequential( paramsL, featuresL, expectedL, pwL, phL, oL.weightedPosition, foundL );
		else searchParallel( paramsL, featuresL, expectedL, pwL, phL, foundL );
	}

	const float confidenceL = vde_followNodes( frameL, foundL, actE, oL.outlierDistance, oL.resetUndetected, inGraphA, oL.keepInputNodes );
	egp_SpatialGraph& workL = frameL.graph;
	if( hasShapeMapE )
	{
		egp_SpatialGraph shapedL;
		shapeMapE.map( workL, shapedL );
		workL = shapedL;
	}
	outGraphA = workL;
	return confidenceL;
}

// ---------------------------------------------------------------- vbf_LocalScanDetector

const ebs_ClassId& vbf_LocalScanDetector::classId() const { return vbf_classId( vbf_LocalScanDetector_ID ); }

void vbf_LocalScanDetector::assign( const vbf_LocalScanDetector& dA )
{
	if( &dA != this ) assignNodes( dA );
}

vbf_NodeScanDetector::Options vbf_LocalScanDetector::options() const
{
	Options oL;
	oL.fullScale = true;
	return oL;
}

void vbf_LocalScanDetector::levels( std::vector< const vbf_BitParam* >& paramsA, std::vector< const ebs_ObjectCollection* >& featuresA ) const
{
	const char* sigL = processSigG;
	if( bitParamE.isEmpty() || !bitParamE->isKindOf( vbf_classId( vbf_BitParam_ID ) ) ) throw ert_Error( "%s:\nIncorrect bit parameter attached", sigL );
	if( !isCollection( featureArrE.ptr() ) ) throw ert_Error( "%s:\nfeature arr is no collection", sigL );
	paramsA.assign( 1, static_cast< const vbf_BitParam* >( bitParamE.ptr() ) );
	featuresA.assign( 1, static_cast< const ebs_ObjectCollection* >( featureArrE.ptr() ) );
}

esm_OutStream& vbf_LocalScanDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "patch width = ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::field( outA, "scan width = ", scanWidthE );
	vcf_stream::field( outA, "scan height = ", scanHeightE );
	vcf_stream::object( outA, "ref graph = ", refGraphE );
	if( !outA.isText() ) nodesE.write( outA );
	vcf_stream::object( outA, "feature arr = ", featureArrE );
	vcf_stream::object( outA, "bit param = ", bitParamE );
	vcf_stream::object( outA, "pca map = ", pcaMapE );
	vcf_stream::field( outA, "dim pca sub space = ", dimPcaSubSpaceE );
	if( outA.isText() ) writeNodeLines( outA );
	else writeLabelLists( outA );
	return outA;
}

esm_InStream& vbf_LocalScanDetector::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vbf_LocalScanDetector::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "scan width =", scanWidthE );
	vcf_stream::field( inA, "scan height =", scanHeightE );
	vcf_stream::object( inA, "ref graph =", refGraphE );
	if( !inA.isText() ) nodesE.read( inA );
	vcf_stream::object( inA, "feature arr =", featureArrE );
	vcf_stream::object( inA, "bit param =", bitParamE );
	vcf_stream::object( inA, "pca map =", pcaMapE );
	vcf_stream::field( inA, "dim pca sub space =", dimPcaSubSpaceE );
	if( inA.isText() ) readNodeLines( inA, false, sigL );
	else readLabelLists( inA, sigL );
	checkFields( sigL );
	return inA;
}

// ---------------------------------------------------------------- vbf_AdvancedLocalScanDetector

const ebs_ClassId& vbf_AdvancedLocalScanDetector::classId() const { return vbf_classId( vbf_AdvancedLocalScanDetector_ID ); }

void vbf_AdvancedLocalScanDetector::assign( const vbf_AdvancedLocalScanDetector& dA )
{
	if( &dA == this ) return;
	assignNodes( dA );
	scaleExpE = dA.scaleExpE;
	interpolatedWarpingE = dA.interpolatedWarpingE;
	warpScaleThresholdE = dA.warpScaleThresholdE;
	outlierDistanceE = dA.outlierDistanceE;
	sequentialFilterE = dA.sequentialFilterE;
	weightedPositionE = dA.weightedPositionE;
	resetUndetectedPositionsE = dA.resetUndetectedPositionsE;
	keepInputNodesE = dA.keepInputNodesE;
}

vbf_NodeScanDetector::Options vbf_AdvancedLocalScanDetector::options() const
{
	Options oL;
	oL.scaleExp = scaleExpE;
	oL.interpolatedWarping = interpolatedWarpingE;
	oL.warpScaleThreshold = warpScaleThresholdE;
	oL.outlierDistance = outlierDistanceE;
	oL.sequential = sequentialFilterE;
	oL.weightedPosition = weightedPositionE;
	oL.resetUndetected = resetUndetectedPositionsE;
	oL.keepInputNodes = keepInputNodesE;
	return oL;
}

void vbf_AdvancedLocalScanDetector::init() const
{
	const char* sigL = "void vbf_AdvancedLocalScanDetector::init() const";
	bitParamLevelsE.clear();
	featureLevelsE.clear();
	if( !bitParamE.isEmpty() && bitParamE->isKindOf( vbf_classId( vbf_BitParam_ID ) ) ) bitParamLevelsE.append() = *bitParamE.ptr();
	else if( isCollection( bitParamE.ptr() ) )
	{
		const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( *bitParamE.ptr() );
		for( int32 iL = 0; iL < cL.size(); iL++ )
		{
			if( !cL.object( iL ).isKindOf( vbf_classId( vbf_BitParam_ID ) ) ) throw ert_Error( "%s:\nIncorrect bit parameter attached", sigL );
			bitParamLevelsE.append().hold( cL.objectPtr( iL ) );
		}
	}
	else throw ert_Error( "%s:\nIncorrect bit parameter attached", sigL );
	if( !isCollection( featureArrE.ptr() ) ) throw ert_Error( "%s:\nfeature arr is no collection", sigL );
	const ebs_ObjectCollection& fL = static_cast< const ebs_ObjectCollection& >( *featureArrE.ptr() );
	if( fL.size() > 0 && isCollection( &fL.object( 0 ) ) )
		for( int32 iL = 0; iL < fL.size(); iL++ )
		{
			if( !isCollection( &fL.object( iL ) ) ) throw ert_Error( "%s:\nfeature level %i is no collection", sigL, iL );
			featureLevelsE.append().hold( fL.objectPtr( iL ) );
		}
	else featureLevelsE.append().hold( featureArrE.ptr() );
}

void vbf_AdvancedLocalScanDetector::levels( std::vector< const vbf_BitParam* >& paramsA, std::vector< const ebs_ObjectCollection* >& featuresA ) const
{
	init();
	paramsA.clear();
	featuresA.clear();
	for( int32 iL = 0; iL < bitParamLevelsE.size(); iL++ ) paramsA.push_back( static_cast< const vbf_BitParam* >( &bitParamLevelsE.object( iL ) ) );
	for( int32 iL = 0; iL < featureLevelsE.size(); iL++ ) featuresA.push_back( static_cast< const ebs_ObjectCollection* >( &featureLevelsE.object( iL ) ) );
}

esm_OutStream& vbf_AdvancedLocalScanDetector::write( esm_OutStream& outA ) const
{
	const bool tL = outA.isText();
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 105, true );
	vcf_stream::field( outA, "patch width = ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::field( outA, "scan width = ", scanWidthE );
	vcf_stream::field( outA, "scan height = ", scanHeightE );
	vcf_stream::field( outA, "scale exp = ", scaleExpE );
	vcf_stream::field( outA, "interpolated warping = ", interpolatedWarpingE );
	vcf_stream::field( outA, "warp scale threshold = ", warpScaleThresholdE );
	vcf_stream::object( outA, "ref graph = ", refGraphE );
	if( !tL ) nodesE.write( outA );
	vcf_stream::object( outA, "feature arr = ", featureArrE );
	vcf_stream::object( outA, "bit param = ", bitParamE );
	vcf_stream::field( outA, "outlier distance = ", outlierDistanceE );
	vcf_stream::field( outA, "sequential filter = ", sequentialFilterE );
	vcf_stream::object( outA, "pca map = ", pcaMapE );
	vcf_stream::field( outA, "dim pca sub space = ", dimPcaSubSpaceE );
	if( tL ) writeNodeLines( outA );
	else writeLabelLists( outA );
	vcf_stream::field( outA, "weighted position = ", weightedPositionE );
	vcf_stream::field( outA, "reset undetected positions = ", resetUndetectedPositionsE );
	vcf_stream::field( outA, "keep input nodes = ", keepInputNodesE );
	return outA;
}

esm_InStream& vbf_AdvancedLocalScanDetector::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vbf_AdvancedLocalScanDetector::read( esm_InStream& inA )";
	const bool tL = inA.isText();
	ebs_Object::read( inA );
	const int32 vL = ebs_version( inA, classId(), 105, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "scan width =", scanWidthE );
	vcf_stream::field( inA, "scan height =", scanHeightE );
	vcf_stream::field( inA, "scale exp =", scaleExpE );
	interpolatedWarpingE = true;
	warpScaleThresholdE = 2.0f;
	if( vL >= 103 )
	{
		vcf_stream::field( inA, "interpolated warping =", interpolatedWarpingE );
		vcf_stream::field( inA, "warp scale threshold =", warpScaleThresholdE );
	}
	vcf_stream::object( inA, "ref graph =", refGraphE );
	if( !tL ) nodesE.read( inA );
	vcf_stream::object( inA, "feature arr =", featureArrE );
	vcf_stream::object( inA, "bit param =", bitParamE );
	outlierDistanceE = -1.0f;
	sequentialFilterE = false;
	if( vL >= 101 ) vcf_stream::field( inA, "outlier distance =", outlierDistanceE );
	if( vL >= 102 ) vcf_stream::field( inA, "sequential filter =", sequentialFilterE );
	vcf_stream::object( inA, "pca map =", pcaMapE );
	vcf_stream::field( inA, "dim pca sub space =", dimPcaSubSpaceE );
	if( tL ) readNodeLines( inA, vL < 105, sigL );
	else readLabelLists( inA, sigL );
	weightedPositionE = resetUndetectedPositionsE = keepInputNodesE = false;
	if( vL >= 105 ) vcf_stream::field( inA, "weighted position =", weightedPositionE );
	if( vL >= 104 )
	{
		vcf_stream::field( inA, "reset undetected positions =", resetUndetectedPositionsE );
		vcf_stream::field( inA, "keep input nodes =", keepInputNodesE );
	}
	// the reduction exponent bounds the shifts and the phase count of the scanner
	if( scaleExpE < 0 || scaleExpE > vbf_LocalScanner::maxScaleExp ) throw ert_Error( "%s:\nscale exp %i outside 0 .. %i", sigL, scaleExpE, vbf_LocalScanner::maxScaleExp );
	checkFields( sigL );
	dropUnnamedNodes();
	return inA;
}

void vbf_AdvancedLocalScanDetector::dropUnnamedNodes()
{
	std::vector< int32 > keptL;
	for( int32 iL = 0; iL < nodesE.size(); iL++ )
		if( !( nodeNamesE[ size_t( iL ) ] == "-" ) ) keptL.push_back( iL );
	if( int32( keptL.size() ) == nodesE.size() ) return;
	// the kept entries of a per-node feature collection
	auto keptOf = [ & ]( const ebs_Object& cA )
	{
		const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( cA );
		ebs_ObjectArr outL;
		for( int32 iL : keptL )
			if( iL < cL.size() ) outL.append().hold( cL.objectPtr( iL ) );
		return outL;
	};
	if( isCollection( featureArrE.ptr() ) )
	{
		const ebs_ObjectCollection& fL = static_cast< const ebs_ObjectCollection& >( *featureArrE.ptr() );
		if( fL.size() > 0 && isCollection( &fL.object( 0 ) ) )
		{
			ebs_ObjectArr levelsL;
			for( int32 kL = 0; kL < fL.size(); kL++ )
				if( isCollection( &fL.object( kL ) ) ) levelsL.append() = keptOf( fL.object( kL ) );
			featureArrE = levelsL;
		}
		else featureArrE = keptOf( fL );
	}
	ege_Cluster2D nodesL;
	std::vector< ebs_String > namesL, labelsL;
	for( int32 iL : keptL )
	{
		nodesL.append( nodesE[ iL ] );
		namesL.push_back( nodeNamesE[ size_t( iL ) ] );
		labelsL.push_back( nodeLabelsE[ size_t( iL ) ] );
	}
	nodesE = nodesL;
	nodeNamesE = namesL;
	nodeLabelsE = labelsL;
}
