#include "vlf_LocalDetector.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "egp_Alignment.h"
#include "egp_Init.h"
#include "ege_RBFMap.h"
#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_RecordFields.h"
#include "vde_NodeSearch.h"
#include "vde_Pose.h"
#include "vlf_Init.h"

namespace
{
	const char* const vlf_LD_PROCESS_SIG =
	    "float vlf_LocalDetector::process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
}

const ebs_ClassId& vlf_LocalDetector::classId() const { return vlf_classIdArrG[ vlf_LocalDetector_ID & 0xFFF ]; }

ebs_Object& vlf_LocalDetector::operator=( const ebs_Object& objectA )
{
	const vlf_LocalDetector& dL = vcf_records::checked< vlf_LocalDetector >( objectA, classId(), "ebs_Object& vlf_LocalDetector::operator=( const ebs_Object& objectA ) " );
	if( &dL == this ) return *this;
	patchSizeE = dL.patchSizeE;
	scanWidthE = dL.scanWidthE;
	scanHeightE = dL.scanHeightE;
	strideE = dL.strideE;
	denseConfThrE = dL.denseConfThrE;
	interpolatedWarpingE = dL.interpolatedWarpingE;
	warpScaleThresholdE = dL.warpScaleThresholdE;
	refGraphE = dL.refGraphE;
	scanNodesE = dL.scanNodesE;
	tagsE = dL.tagsE;
	featureArrE = dL.featureArrE;
	stageBaseE = dL.stageBaseE;
	outlierDistanceE = dL.outlierDistanceE;
	resetUndetectedPositionsE = dL.resetUndetectedPositionsE;
	keepInputNodesE = dL.keepInputNodesE;
	specsE = dL.specsE;
	shapeMapE = dL.shapeMapE;
	initializedE = false;
	return *this;
}

esm_OutStream& vlf_LocalDetector::write( esm_OutStream& outA ) const
{
	const bool tL = outA.isText();
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vcf_stream::object( outA, "patch size =                 ", patchSizeE );
	vcf_stream::field( outA, "scan width =                 ", scanWidthE );
	vcf_stream::field( outA, "scan height =                ", scanHeightE );
	vcf_stream::field( outA, "stride =                     ", strideE );
	vcf_stream::field( outA, "dense conf thr =             ", denseConfThrE );
	vcf_stream::field( outA, "interpolated warping =       ", interpolatedWarpingE );
	vcf_stream::field( outA, "warp scale threshold =       ", warpScaleThresholdE );
	vcf_stream::object( outA, "ref graph =                  ", refGraphE );
	if( tL )
	{
		outA.write( "scan nodes:\n" );
		for( int32 iL = 0; iL < scanNodesE.size(); iL++ )
		{
			( size_t( iL ) < tagsE.size() ? tagsE[ size_t( iL ) ] : ebs_String( "" ) ).write( outA );
			outA.write( " " );
			scanNodesE[ iL ].write( outA );
			outA.write( "\n" );
		}
		outA.write( "end_of_nodes\n" );
		vcf_stream::object( outA, "feature arr =                ", featureArrE );
	}
	else
	{
		scanNodesE.write( outA );
		featureArrE.write( outA );
	}
	vcf_stream::field( outA, "stage base =                 ", stageBaseE );
	vcf_stream::field( outA, "outlier distance =           ", outlierDistanceE );
	if( !tL )
	{
		outA.write( int32( tagsE.size() ) );
		for( const ebs_String& sL : tagsE ) sL.write( outA );
	}
	vcf_stream::field( outA, "reset undetected positions = ", resetUndetectedPositionsE );
	vcf_stream::field( outA, "keep input nodes =           ", keepInputNodesE );
	vcf_stream::object( outA, "specs =                      ", specsE );
	vcf_stream::object( outA, "shape map =                  ", shapeMapE );
	return outA;
}

esm_InStream& vlf_LocalDetector::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vlf_LocalDetector::read( esm_InStream& inA )";
	const bool tL = inA.isText();
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	vcf_stream::object( inA, "patch size =", patchSizeE );
	vcf_stream::field( inA, "scan width =", scanWidthE );
	vcf_stream::field( inA, "scan height =", scanHeightE );
	strideE = 1;
	denseConfThrE = 0.0f;
	if( versionL >= 101 )
	{
		vcf_stream::field( inA, "stride =", strideE );
		vcf_stream::field( inA, "dense conf thr =", denseConfThrE );
	}
	vcf_stream::field( inA, "interpolated warping =", interpolatedWarpingE );
	vcf_stream::field( inA, "warp scale threshold =", warpScaleThresholdE );
	vcf_stream::object( inA, "ref graph =", refGraphE );
	tagsE.clear();
	scanNodesE.size( 0 );
	// one text line of a scan node: its tag and position
	auto readNodeL = [ & ]( const char* endA ) -> ebs_String
	{
		if( inA.eof() ) inA.error( "%s: '%s' expected", sigL, endA );
		ebs_String tagL;
		ets_Float2DVec posL;
		tagL.read( inA );
		posL.read( inA );
		tagsE.push_back( tagL );
		scanNodesE.append( posL );
		return tagL;
	};
	if( tL && inA.tryRead( "scan data:" ) )
	{
		// tag, position and an optional feature per node; a local detector contributes its own feature of that tag
		ebs_ObjectList* listL = new ebs_ObjectList();
		featureArrE.hold( ert_handOver( listL ) );
		while( !inA.tryRead( "end_of_data" ) )
		{
			const ebs_String tagL = readNodeL( "end_of_data" );
			ebs_ObjectRef& entryL = listL->append();
			if( inA.tryRead( "feature =" ) )
			{
				ebs_ObjectRef refL;
				refL.read( inA );
				if( !refL.isEmpty() && refL->isKindOf( classId() ) ) entryL = static_cast< const vlf_LocalDetector& >( *refL.ptr() ).feature( tagL );
				else entryL = refL;
			}
		}
	}
	else if( tL )
	{
		inA.expect( "scan nodes:" );
		while( !inA.tryRead( "end_of_nodes" ) ) readNodeL( "end_of_nodes" );
		vcf_stream::object( inA, "feature arr =", featureArrE );
	}
	else
	{
		scanNodesE.read( inA );
		featureArrE.read( inA );
	}
	vcf_stream::field( inA, "stage base =", stageBaseE );
	vcf_stream::field( inA, "outlier distance =", outlierDistanceE );
	if( !tL )
	{
		const int32 countL = ebs_readCount( inA, 1, sigL );
		tagsE.assign( size_t( countL ), ebs_String() );
		for( ebs_String& sL : tagsE ) sL.read( inA );
	}
	vcf_stream::field( inA, "reset undetected positions =", resetUndetectedPositionsE );
	vcf_stream::field( inA, "keep input nodes =", keepInputNodesE );
	vcf_stream::object( inA, "specs =", specsE );
	vcf_stream::object( inA, "shape map =", shapeMapE );
	// the sizes span the search region and its work image
	if( patchSizeE.widthE < 0 || patchSizeE.heightE < 0 || patchSizeE.widthE > 4096 || patchSizeE.heightE > 4096 || scanWidthE < 0 || scanHeightE < 0 ||
	    scanWidthE > 4096 || scanHeightE > 4096 || strideE < 1 || strideE > 4096 )
		inA.error( "%s: patch %i x %i, scan %i x %i or stride %i outside [0, 4096]", sigL, patchSizeE.widthE, patchSizeE.heightE, scanWidthE, scanHeightE, strideE );
	initializedE = false;
	return inA;
}

void vlf_LocalDetector::init() const
{
	if( initializedE ) return;
	initializedE = true;
	featuresE.size( 0 );
	if( featureArrE.isEmpty() ) return;
	if( !featureArrE->isKindOf( ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nfeatureArrE contains wrong object (%s)", "void vlf_LocalDetector::init() const", featureArrE->classId().nameE );
	const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( *featureArrE.ptr() );
	// empty entries (nodes without a feature) stay empty
	for( int32 iL = 0; iL < cL.size(); iL++ )
	{
		ebs_ObjectRef& rL = featuresE.append();
		rL.hold( cL.objectPtr( iL ) );
	}
}

const vlf_Feature& vlf_LocalDetector::feature( const ebs_String& tagA ) const
{
	const char* sigL = "const vlf_Feature& vlf_LocalDetector::feature( const ebs_String& tagA ) const";
	init();
	int32 indexL = -1;
	for( size_t iL = 0; iL < tagsE.size() && indexL < 0; iL++ )
		if( tagsE[ iL ] == tagA ) indexL = int32( iL );
	if( indexL < 0 ) throw ert_Error( "%s:\ncould not find tag '%s'", sigL, tagA.cStr() );
	if( featureArrE.isEmpty() ) throw ert_Error( "%s:\nno features specified", sigL );
	if( indexL >= featuresE.size() || featuresE.objectPtr( indexL ).isNull() || !featuresE.object( indexL ).isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nno feature for tag '%s' available", sigL, tagA.cStr() );
	return static_cast< const vlf_Feature& >( featuresE.object( indexL ) );
}

const vlf_Specs& vlf_LocalDetector::specs() const
{
	if( !specsE.isEmpty() && specsE->isKindOf( vlf_classIdArrG[ vlf_Specs_ID & 0xFFF ] ) ) return static_cast< const vlf_Specs& >( *specsE.ptr() );
	init();
	if( featuresE.size() == 0 || !featuresE.object( 0 ).isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\ndetector has no features", "const vlf_Specs& vlf_LocalDetector::specs() const" );
	return static_cast< const vlf_Feature& >( featuresE.object( 0 ) ).specs();
}

ets_Float2DVec vlf_LocalDetector::tiltPan() const { return ets_Float2DVec( specs().tiltE, specs().panE ); }

int32 vlf_LocalDetector::confidences( ebs_FloatArr& confArrA ) const
{
	confArrA = confE;
	return confArrA.size();
}

ets_Float2DVec vlf_LocalDetector::scanNode( int32 iA, const ets_Float2DVec& posA ) const
{
	const vlf_Feature& fL = static_cast< const vlf_Feature& >( featuresE.object( iA ) );
	const int32 pwL = patchSizeE.widthE, phL = patchSizeE.heightE;
	// a feature that reads beyond the scan window (a damaged stream) finds nothing here
	if( fL.patchWidth() > pwL || fL.patchHeight() > phL || fL.patchWidth() < 0 || fL.patchHeight() < 0 )
	{
		confE[ iA ] = 0.0f;
		return posA;
	}
	const int32 hL = strideE / 2;
	const int32 rxL = int32( std::lround( posA.x - float( pwL + scanWidthE ) / 2.0f ) );
	const int32 ryL = int32( std::lround( posA.y - float( phL + scanHeightE ) / 2.0f ) );
	vlf_Patch pL( pwL, phL, workE.width(), workE.height(), workE.width() + 1 );
	double totalL = 0.0, sxL = 0.0, syL = 0.0;
	auto windowL = [ & ]( int32 xA, int32 yA ) -> double
	{
		pL.xE = xA;
		pL.yE = yA;
		pL.pixelPtrE = workE.data() + int64( yA ) * workE.width() + xA;
		pL.sumPtrE = reinterpret_cast< const uint32* >( sumE.pixels() ) + int64( yA ) * pL.intWidthE + xA;
		pL.squarePtrE = reinterpret_cast< const uint32* >( squareE.pixels() ) + int64( yA ) * pL.intWidthE + xA;
		vlf_Opinion oL;
		oL.reset();
		fL.evaluate( pL, oL );
		double wL = oL.confidenceE;
		if( oL.statusE == -1 ) wL *= std::pow( double( stageBaseE ), double( std::max( fL.activeStages() - int32( oL.stageE ), 0 ) ) );
		else foundE[ size_t( iA ) ] = true;
		totalL += wL;
		sxL += wL * xA;
		syL += wL * yA;
		return oL.score();
	};
	const int32 x0L = std::max( rxL + hL, hL ), x1L = std::min( rxL + scanWidthE, workE.width() - pwL - hL );
	const int32 y0L = std::max( ryL + hL, hL ), y1L = std::min( ryL + scanHeightE, workE.height() - phL - hL );
	for( int32 yL = y0L; yL <= y1L; yL += strideE )
		for( int32 xL = x0L; xL <= x1L; xL += strideE )
		{
			const double scoreL = windowL( xL, yL );
			if( hL > 0 && scoreL > denseConfThrE )
				for( int32 dyL = -hL; dyL <= hL; dyL++ )
					for( int32 dxL = -hL; dxL <= hL; dxL++ )
						if( dxL != 0 || dyL != 0 ) windowL( xL + dxL, yL + dyL );
		}
	confE[ iA ] = float( totalL );
	if( totalL > 1e-10 ) return ets_Float2DVec( float( sxL / totalL ) + float( pwL ) / 2.0f, float( syL / totalL ) + float( phL ) / 2.0f );
	return posA;
}

float vlf_LocalDetector::process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	init();
	if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nref graph missing", vlf_LD_PROCESS_SIG );
	const int32 nL = scanNodesE.size();
	// every scan node needs its feature at its index
	for( int32 iL = 0; iL < nL; iL++ )
		if( iL >= featuresE.size() || featuresE.objectPtr( iL ).isNull() || !featuresE.object( iL ).isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nno feature for scan node %i", vlf_LD_PROCESS_SIG, iL );
	if( strideE < 1 || patchSizeE.widthE < 1 || patchSizeE.heightE < 1 || scanWidthE < 0 || scanHeightE < 0 )
		throw ert_Error( "%s:\nstride, patch size and scan size must be positive", vlf_LD_PROCESS_SIG );
	const egp_SpatialGraph& refL = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );

	ets_Float2DAlt aL = egp_alt( inGraphA, refL, ets_RIGID_MIRROR );
	egp_SpatialGraph workGraphL = inGraphA;
	vde_mapNodes( workGraphL, aL );
	ege_RBFMap2D rbfL = egp_rbfMap2D( refL, workGraphL, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	ege_Cluster2D scanL;
	rbfL.map( scanNodesE, scanL );
	workGraphL = refL;
	vde_mapNodes( workGraphL, rbfL );

	// the search region around the scan positions
	float x0L = 1e30f, y0L = 1e30f, x1L = -1e30f, y1L = -1e30f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		x0L = std::min( x0L, scanL[ iL ].x );
		y0L = std::min( y0L, scanL[ iL ].y );
		x1L = std::max( x1L, scanL[ iL ].x );
		y1L = std::max( y1L, scanL[ iL ].y );
	}
	if( nL == 0 ) x0L = y0L = x1L = y1L = 0.0f;
	const float mxL = float( patchSizeE.widthE + scanWidthE ) / 2.0f + 1.0f, myL = float( patchSizeE.heightE + scanHeightE ) / 2.0f + 1.0f;
	x0L -= mxL, x1L += mxL, y0L -= myL, y1L += myL;
	const ets_Float2DVec cornerL( x0L, y0L );
	for( int32 iL = 0; iL < nL; iL++ ) scanL[ iL ] = scanL[ iL ] - cornerL;
	for( int32 iL = 0; iL < workGraphL.nodeCount(); iL++ )
		workGraphL.setNodePos( iL, workGraphL.node( iL ).posE - ets_Float3DVec( cornerL.x, cornerL.y, 0 ) );
	aL.vec = aL.vec - cornerL;
	const int32 wwL = std::min( int32( x1L - x0L ), 8192 ), whL = std::min( int32( y1L - y0L ), 8192 );
	eim_warpByteImage( workE, imageA, aL, std::max( wwL, 0 ), std::max( whL, 0 ), warpBufferE, warpScaleThresholdE, interpolatedWarpingE );
	vlf_integralImages( workE, sumE, squareE );

	confE.size( nL );
	foundE.assign( size_t( nL ), false );
	ege_Cluster2D foundPosL;
	foundPosL.size( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		confE[ iL ] = 0.0f;
		foundPosL[ iL ] = scanNode( iL, scanL[ iL ] );
	}

	if( outlierDistanceE > 0.0f && nL > 0 )
	{
		const ets_Float2DAlt bL = scanL.alt( foundPosL, ets_RIGID_MIRROR );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const ets_Float2DVec dL = foundPosL[ iL ] - bL * scanL[ iL ];
			if( double( dL.x ) * dL.x + double( dL.y ) * dL.y > double( outlierDistanceE ) * outlierDistanceE ) foundE[ size_t( iL ) ] = false;
		}
	}

	ege_Cluster2D srcL, dstL;
	if( resetUndetectedPositionsE )
	{
		for( int32 iL = 0; iL < nL; iL++ )
			if( !foundE[ size_t( iL ) ] ) foundPosL[ iL ] = scanL[ iL ];
		srcL = scanL;
		dstL = foundPosL;
	}
	else
	{
		std::vector< int32 > orderL( static_cast< size_t >( nL ) );
		std::iota( orderL.begin(), orderL.end(), 0 );
		std::stable_sort( orderL.begin(), orderL.end(), [ & ]( int32 aA, int32 bA ) { return confE[ aA ] > confE[ bA ]; } );
		for( int32 kL = 0; kL < nL; kL++ )
		{
			const int32 iL = orderL[ size_t( kL ) ];
			if( kL >= nL / 2 && !foundE[ size_t( iL ) ] ) break;
			srcL.append( scanL[ iL ] );
			dstL.append( foundPosL[ iL ] );
		}
	}

	double sumL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ )
		if( foundE[ size_t( iL ) ] ) sumL += confE[ iL ];
	const double sL = nL > 0 ? sumL / nL : 0.0;
	const double xL = 0.002 * sL;
	const float confL = float( xL > 0.0 ? ( 1.0 - std::exp( -xL ) ) / ( 1.0 + std::exp( -xL ) ) : ( std::exp( xL ) - 1.0 ) / ( std::exp( xL ) + 1.0 ) );

	ege_RBFMap2D moveL;
	moveL.type( ege_RBF_LINEAR );
	moveL.altType( ets_RIGID_MIRROR );
	moveL.srcCluster( srcL, true );
	moveL.dstCluster( dstL, true );
	if( srcL.size() > 0 ) vde_mapNodes( workGraphL, moveL );
	ets_Float2DAlt invL = aL;
	invL.invert();
	vde_mapNodes( workGraphL, invL );

	if( keepInputNodesE )
		for( int32 iL = 0; iL < inGraphA.nodeCount(); iL++ )
		{
			bool hasL = false;
			for( int32 jL = 0; jL < workGraphL.nodeCount() && !hasL; jL++ ) hasL = workGraphL.node( jL ).idE == inGraphA.node( iL ).idE;
			if( hasL ) continue;
			egp_SpatialNode& nL2 = static_cast< egp_SpatialNode& >( workGraphL.addNode() );
			nL2.idE = inGraphA.node( iL ).idE;
			nL2.posE = inGraphA.node( iL ).posE;
		}
	if( !shapeMapE.isEmpty() )
	{
		if( !shapeMapE->isKindOf( egp_classIdArrG[ egp_SpatialMap_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nwrong shape map attached (%s)", vlf_LD_PROCESS_SIG, shapeMapE->classId().nameE );
		egp_SpatialGraph mappedL;
		static_cast< const egp_SpatialMap& >( *shapeMapE.ptr() ).map( workGraphL, mappedL );
		workGraphL = mappedL;
	}
	outGraphA = workGraphL;
	const vlf_Specs& spL = specs();
	outGraphA.principalMatE = vde_poseMat( ets_Float3DVec( spL.tiltE, spL.panE, 0 ), 0 );
	return confL;
}
