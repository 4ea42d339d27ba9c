#include "vlf_Topology.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "ebs_Init.h"
#include "egp_Alignment.h"
#include "egp_SpatialGraph.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_RecordFields.h"
#include "vlf_Init.h"
#include "vlf_Records.h"
#include "vtp_Init.h"
#include "vtp_Topology.h"
#include "vtp_TopologyFit.h"

namespace
{
	/** a labelled field of the braces form */
	struct BraceField
	{
		const char* label;
		std::function< void( esm_OutStream& ) > write;
		std::function< void( esm_InStream& ) > read;
	};

	/** text: "{", one "label = value" line per field, "}"; binary: the values in order */
	void writeBraces( esm_OutStream& outA, const std::vector< BraceField >& fieldsA )
	{
		if( outA.isText() ) outA.write( "{\n" );
		for( const BraceField& fL : fieldsA )
		{
			if( outA.isText() )
			{
				outA.write( "\t" );
				outA.write( fL.label );
				outA.write( " = " );
			}
			fL.write( outA );
			if( outA.isText() ) outA.write( "\n" );
		}
		if( outA.isText() ) outA.write( "}\n" );
	}

	/** text: the fields in any order, each optional; binary: all in order */
	void readBraces( esm_InStream& inA, const std::vector< BraceField >& fieldsA )
	{
		if( !inA.isText() )
		{
			for( const BraceField& fL : fieldsA ) fL.read( inA );
			return;
		}
		inA.expect( "{" );
		while( !inA.tryRead( "}" ) )
		{
			bool anyL = false;
			for( const BraceField& fL : fieldsA )
				if( inA.tryRead( fL.label ) )
				{
					inA.expect( "=" );
					fL.read( inA );
					anyL = true;
				}
			if( !anyL ) inA.error( "'}' expected" );
		}
	}

	template< class T > BraceField value( const char* labelA, T& valueA )
	{
		return BraceField{ labelA, [ &valueA ]( esm_OutStream& outA ) { outA.write( valueA ); }, [ &valueA ]( esm_InStream& inA ) { inA.read( valueA ); } };
	}

	template< class T > BraceField member( const char* labelA, T& objectA )
	{
		return BraceField{ labelA, [ &objectA ]( esm_OutStream& outA ) { objectA.write( outA ); }, [ &objectA ]( esm_InStream& inA ) { objectA.read( inA ); } };
	}

	const char* const vlf_LAYER_SIG =
	    "float vlf_LocalTopologyLayer::process( const eim_ByteImage& imageA, const vtp_Topology& topologyA, egp_SpatialGraph& graphA, vtp_Detection& detectionA ) const";
}

// ---------------------------------------------------------------- layer

const ebs_ClassId& vlf_LocalTopologyLayer::classId() const { return vlf_classIdArrG[ vlf_LocalTopologyLayer_ID & 0xFFF ]; }

vlf_LocalTopologyLayer& vlf_LocalTopologyLayer::operator=( const vlf_LocalTopologyLayer& lA )
{
	if( &lA == this ) return *this;
	topologyFitE = lA.topologyFitE;
	refDistanceE = lA.refDistanceE;
	scanWidthE = lA.scanWidthE;
	scanHeightE = lA.scanHeightE;
	featureSetE = lA.featureSetE;
	stageBaseE = lA.stageBaseE;
	maxPanDevE = lA.maxPanDevE;
	maxTiltDevE = lA.maxTiltDevE;
	inputStdDevE = lA.inputStdDevE;
	inputActivityE = lA.inputActivityE;
	precisionE = lA.precisionE;
	resetDetectionE = lA.resetDetectionE;
	replaceDetectionsE = lA.replaceDetectionsE;
	workingFeaturesE.clear();
	return *this;
}

ebs_Object& vlf_LocalTopologyLayer::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_LocalTopologyLayer >( objectA, classId(), "ebs_Object& vlf_LocalTopologyLayer::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vlf_LocalTopologyLayer::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vlf_LocalTopologyLayer& lL = const_cast< vlf_LocalTopologyLayer& >( *this );
	writeBraces( outA, { member( "topology fit", lL.topologyFitE ), member( "ref distance", lL.refDistanceE ), value( "scan width", lL.scanWidthE ),
	                     value( "scan height", lL.scanHeightE ), member( "feature set", lL.featureSetE ), value( "stage base", lL.stageBaseE ),
	                     value( "max pan dev", lL.maxPanDevE ), value( "max tilt dev", lL.maxTiltDevE ), value( "input std dev", lL.inputStdDevE ),
	                     value( "input activity", lL.inputActivityE ), value( "precision", lL.precisionE ), value( "reset detection", lL.resetDetectionE ),
	                     value( "replace detections", lL.replaceDetectionsE ) } );
	return outA;
}

esm_InStream& vlf_LocalTopologyLayer::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readBraces( inA, { member( "topology fit", topologyFitE ), member( "ref distance", refDistanceE ), value( "scan width", scanWidthE ),
	                   value( "scan height", scanHeightE ), member( "feature set", featureSetE ), value( "stage base", stageBaseE ),
	                   value( "max pan dev", maxPanDevE ), value( "max tilt dev", maxTiltDevE ), value( "input std dev", inputStdDevE ),
	                   value( "input activity", inputActivityE ), value( "precision", precisionE ), value( "reset detection", resetDetectionE ),
	                   value( "replace detections", replaceDetectionsE ) } );
	// the scan sizes span the work image
	if( scanWidthE < 0 || scanHeightE < 0 || scanWidthE > 4096 || scanHeightE > 4096 )
		inA.error( "%s: scan size %i x %i outside [0, 4096]", "esm_InStream& vlf_LocalTopologyLayer::read( esm_InStream& inA )", scanWidthE, scanHeightE );
	workingFeaturesE.clear();
	return inA;
}

void vlf_LocalTopologyLayer::initFeatures( bool mirrorPanA, const ebs_IntAssoc& assocA )
{
	const char* const sigL = "void vlf_LocalTopologyLayer::initFeatures( bool mirrorPanA, const ebs_IntAssoc& assocA )";
	workingFeaturesE.clear();
	auto addL = [ & ]( int32 idA, const ebs_Object& objectA )
	{
		if( !objectA.isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nunhandled feature (%s)", sigL, objectA.classId().nameE );
		workingFeaturesE[ idA ].push_back( objectA.clone() );
		const vlf_Feature& fL = static_cast< const vlf_Feature& >( objectA );
		if( !mirrorPanA || fL.specs().panE == 0.0f ) return;
		ebs_ObjectPtr mL = objectA.clone();
		static_cast< vlf_Feature& >( *mL ).mirror( 0 );
		workingFeaturesE[ vlf_mirrorId( assocA, idA ) ].push_back( mL );
	};
	for( int32 iL = 0; iL < featureSetE.size(); iL++ )
	{
		const int32 idL = int32( featureSetE.key( iL ) );
		const ebs_Object& eL = featureSetE.object( iL );
		if( eL.isKindOf( ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ] ) && !eL.isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ) )
		{
			const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( eL );
			for( int32 kL = 0; kL < cL.size(); kL++ ) addL( idL, cL.object( kL ) );
		}
		else
			addL( idL, eL );
	}
}

float vlf_LocalTopologyLayer::process( const eim_ByteImage& imageA, const vtp_Topology& topologyA, egp_SpatialGraph& graphA, vtp_Detection& detectionA ) const
{
	if( workingFeaturesE.empty() ) throw ert_Error( "%s:\nno working features available (was initFeatures() executed?)", vlf_LAYER_SIG );
	// the weights are powers of the stage base: a base outside (0, 1) sizes no table
	if( !( stageBaseE > 0.0f && stageBaseE < 1.0f ) ) throw ert_Error( "%s:\nstage base (%g) must lie in (0, 1)", vlf_LAYER_SIG, double( stageBaseE ) );
	if( topologyFitE.isEmpty() || !topologyFitE->isKindOf( vtp_classIdArrG[ vtp_TopologyFit_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nmissing or incorrect topologyFitE", vlf_LAYER_SIG );
	const ebs_ObjectPtr fitPtrL = topologyFitE->clone();
	vtp_TopologyFit& fitL = static_cast< vtp_TopologyFit& >( *fitPtrL );
	vtp_Topology topologyL;
	topologyL = topologyA;
	topologyL.scale( refDistanceE );
	// the copy of the fit works on the scaled topology
	fitL.topologyE = topologyL;
	if( !topologyL.idArrE.isEqual( detectionA.idArrE ) ) detectionA.init( topologyL.idArrE );
	if( resetDetectionE ) detectionA.reset();

	const vlf_Feature& firstL = static_cast< const vlf_Feature& >( *workingFeaturesE.begin()->second.front() );
	const int32 pwL = firstL.patchWidth(), phL = firstL.patchHeight();
	const egp_SpatialGraph inputL = graphA;
	ets_Float3DVec poseL = vde_poseVec( inputL.principalMatE, 1 );
	poseL.z = 0.0f;
	const ets_Float3DMat rotL = vde_poseMat( poseL, 1 );
	graphA = topologyL.graph();
	for( int32 iL = 0; iL < graphA.nodeCount(); iL++ ) graphA.node( iL ).posE = rotL * graphA.node( iL ).posE;
	graphA.principalMatE = rotL;

	// the frame: the box of the nodes that have features, with a patch and the search around it
	float x1L = 0, y1L = 0, x2L = 0, y2L = 0;
	bool anyL = false;
	for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
	{
		if( workingFeaturesE.count( graphA.node( iL ).idE ) == 0 ) continue;
		const ets_Float3DVec& pL = graphA.node( iL ).posE;
		x1L = anyL ? std::min( x1L, pL.x ) : pL.x;
		y1L = anyL ? std::min( y1L, pL.y ) : pL.y;
		x2L = anyL ? std::max( x2L, pL.x ) : pL.x;
		y2L = anyL ? std::max( y2L, pL.y ) : pL.y;
		anyL = true;
	}
	const float wF = x2L - x1L + float( pwL + scanWidthE + 2 ), hF = y2L - y1L + float( phL + scanHeightE + 2 );
	if( !( wF >= 1.0f && hF >= 1.0f && wF <= 8192.0f && hF <= 8192.0f ) )
		throw ert_Error( "%s:\nthe model gives a %g x %g work image (1 to 8192 a side)", vlf_LAYER_SIG, double( wF ), double( hF ) );
	const int32 wL = int32( wF ), hL = int32( hF );
	graphA.translate( ets_Float3DVec( float( wL ) / 2.0f - ( x1L + x2L ) / 2.0f, float( hL ) / 2.0f - ( y1L + y2L ) / 2.0f, 0.0f ) );

	const ets_Float2DAlt altL = egp_alt( inputL, graphA, ets_RIGID_MIRROR );
	vlf_checkWarpable( altL, vlf_LAYER_SIG );
	eim_warpByteImage( workImageE, imageA, altL, wL, hL, warpBufferE, 3.0f, true );
	// the records of earlier layers into the work frame
	detectionA.transform( altL );
	const float confL = scanNodes( topologyL, graphA, detectionA );

	ets_Float3DMat fittedL;
	fitL.fit( detectionA, fittedL, graphA );
	graphA.principalMatE = fittedL;
	ets_Float2DAlt backL = altL;
	backL.invert();
	// the records back into the image
	detectionA.transform( backL );
	ets_Float3DAlt back3L( backL );
	back3L.mat.a33 = std::sqrt( backL.mat.a11 * backL.mat.a11 + backL.mat.a12 * backL.mat.a12 );
	// the nodes through the whole map, the pose through its linear part
	for( int32 iL = 0; iL < graphA.nodeCount(); iL++ ) graphA.node( iL ).posE = back3L * graphA.node( iL ).posE;
	graphA.principalMatE = back3L.mat * fittedL;
	return confL;
}

float vlf_LocalTopologyLayer::scanNodes( const vtp_Topology& topologyA, const egp_SpatialGraph& graphA, vtp_Detection& detectionA ) const
{
	vlf_integralImages( workImageE, sumE, squareE );
	const ets_Float3DVec poseL = vde_poseVec( graphA.principalMatE, 1 );
	const float tiltL = poseL.x, panL = poseL.y;
	const int32 nL = int32( -11.512925490232353 / std::log( double( stageBaseE ) ) );
	std::vector< double > powL( size_t( nL ) + 1 );
	for( int32 iL = 0; iL <= nL; iL++ ) powL[ size_t( iL ) ] = std::pow( double( stageBaseE ), double( iL ) );
	const int32 wL = workImageE.width(), hL = workImageE.height();
	const ebs_IntArr& idsL = topologyA.idArrE;
	float confL = 0.0f;
	for( int32 nodeL = 0; nodeL < idsL.size(); nodeL++ )
	{
		const auto entryL = workingFeaturesE.find( idsL[ nodeL ] );
		if( entryL == workingFeaturesE.end() || entryL->second.empty() ) continue;
		int32 indexL = -1;
		for( int32 iL = 0; iL < graphA.nodeCount() && indexL < 0; iL++ )
			if( graphA.node( iL ).idE == idsL[ nodeL ] ) indexL = iL;
		if( indexL < 0 ) continue;
		if( replaceDetectionsE ) detectionA.remove( idsL[ nodeL ] );
		const float pxL = graphA.node( indexL ).posE.x, pyL = graphA.node( indexL ).posE.y;
		for( const ebs_ObjectPtr& pL : entryL->second )
		{
			const vlf_Feature& fL = static_cast< const vlf_Feature& >( *pL );
			const int32 pwL = fL.patchWidth(), phL = fL.patchHeight();
			const int32 x0L = int32( std::lround( pxL - float( pwL ) / 2.0f ) ), y0L = int32( std::lround( pyL - float( phL ) / 2.0f ) );
			const int32 hxL = int32( std::lround( float( scanWidthE ) / 2.0f ) ), hyL = int32( std::lround( float( scanHeightE ) / 2.0f ) );
			if( std::fabs( fL.specs().panE - panL ) > maxPanDevE || std::fabs( fL.specs().tiltE - tiltL ) > maxTiltDevE ) continue;
			const int32 stagesL = fL.activeStages();
			double swL = 0, swxL = 0, swyL = 0, swxxL = 0, swxyL = 0, swyyL = 0;
			vlf_Patch patchL( pwL, phL, wL, hL, wL + 1 );
			vlf_Opinion opinionL;
			for( int32 yL = std::max( y0L - hyL, 0 ); yL <= std::min( y0L + hyL, hL - phL ); yL++ )
			{
				// a search height of 0 or 1 is the single row y0 (no division by zero)
				const int32 eL = hyL == 0 ? 0 : int32( int64( hxL ) * int64( yL - y0L ) * int64( yL - y0L ) / ( int64( hyL ) * hyL ) );
				const int32 xsL = std::max( x0L - hxL, 0 ) + eL, xeL = std::min( x0L + hxL, wL - pwL ) - eL;
				if( xsL > xeL ) continue;
				patchL.xE = xsL;
				patchL.yE = yL;
				patchL.pixelPtrE = workImageE.data() + int64( yL ) * wL + xsL;
				patchL.sumPtrE = reinterpret_cast< const uint32* >( sumE.pixels() ) + int64( yL ) * ( wL + 1 ) + xsL;
				patchL.squarePtrE = reinterpret_cast< const uint32* >( squareE.pixels() ) + int64( yL ) * ( wL + 1 ) + xsL;
				const double dyL = double( yL ) + phL / 2.0 - pyL;
				double rowWL = 0;
				for( int32 xL = xsL; xL <= xeL; xL++ )
				{
					if( xL > xsL ) patchL.stepRight();
					opinionL.reset();
					fL.evaluate( patchL, opinionL );
					if( int64( opinionL.stageE ) <= int64( stagesL ) - nL ) continue;
					const int32 missingL = std::max( 0, stagesL - int32( opinionL.stageE ) );
					const double wgtL = double( opinionL.confidenceE ) * powL[ size_t( std::min( missingL, nL ) ) ];
					const double dxL = double( xL ) + pwL / 2.0 - pxL;
					swxL += wgtL * dxL;
					swxxL += wgtL * dxL * dxL;
					swxyL += wgtL * dxL * dyL;
					rowWL += wgtL;
				}
				if( rowWL > 0.0 )
				{
					swyL += dyL * rowWL;
					swyyL += dyL * dyL * rowWL;
					swL += rowWL;
				}
			}
			swL += inputActivityE;
			confL += float( swL );
			const double cL = swL > 0.0 ? 1.0 / swL : 1.0;
			const double priorL = double( inputStdDevE ) * inputStdDevE * 0.5 * inputActivityE;
			const double mxL = swxL * cL, myL = swyL * cL;
			detectionA.addCovariance( nodeL, float( pxL + mxL ), float( pyL + myL ), float( ( ( swxxL + priorL ) * cL - mxL * mxL ) / precisionE ),
			                float( ( swxyL * cL - mxL * myL ) / precisionE ), float( ( ( swyyL + priorL ) * cL - myL * myL ) / precisionE ) );
		}
	}
	return confL;
}

// ---------------------------------------------------------------- detector

const ebs_ClassId& vlf_LocalTopologyLayerDetector::classId() const { return vlf_classIdArrG[ vlf_LocalTopologyLayerDetector_ID & 0xFFF ]; }

vlf_LocalTopologyLayerDetector& vlf_LocalTopologyLayerDetector::operator=( const vlf_LocalTopologyLayerDetector& dA )
{
	if( &dA == this ) return *this;
	topologyE = dA.topologyE;
	idAssocE = dA.idAssocE;
	mirrorPanE = dA.mirrorPanE;
	layerArrE = dA.layerArrE;
	initFeatures();
	return *this;
}

ebs_Object& vlf_LocalTopologyLayerDetector::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_LocalTopologyLayerDetector >( objectA, classId(),
	                                                                          "ebs_Object& vlf_LocalTopologyLayerDetector::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vlf_LocalTopologyLayerDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vlf_LocalTopologyLayerDetector& dL = const_cast< vlf_LocalTopologyLayerDetector& >( *this );
	writeBraces( outA, { member( "topology", dL.topologyE ), member( "id assoc", dL.idAssocE ), value( "mirror pan", dL.mirrorPanE ), member( "layer arr", dL.layerArrE ) } );
	return outA;
}

esm_InStream& vlf_LocalTopologyLayerDetector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readBraces( inA, { member( "topology", topologyE ), member( "id assoc", idAssocE ), value( "mirror pan", mirrorPanE ), member( "layer arr", layerArrE ) } );
	initFeatures();
	return inA;
}

void vlf_LocalTopologyLayerDetector::initFeatures()
{
	const char* const sigL = "void vlf_LocalTopologyLayerDetector::initFeatures()";
	// without layers there is nothing to prepare (an empty detector reads and copies)
	if( layerArrE.size() == 0 ) return;
	if( idAssocE.isEmpty() || !idAssocE->isKindOf( ebs_classIdArrG[ ebs_IntAssoc_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nmissing or incorrect idAssocE", sigL );
	const ebs_IntAssoc& assocL = static_cast< const ebs_IntAssoc& >( *idAssocE.ptr() );
	for( int32 iL = 0; iL < layerArrE.size(); iL++ )
	{
		ebs_Object& oL = layerArrE.object( iL );
		if( !oL.isKindOf( vlf_classIdArrG[ vlf_LocalTopologyLayer_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nincorrect layer (%s)", sigL, oL.classId().nameE );
		static_cast< vlf_LocalTopologyLayer& >( oL ).initFeatures( mirrorPanE, assocL );
	}
}

float vlf_LocalTopologyLayerDetector::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	const char* const sigL = "float vlf_LocalTopologyLayerDetector::process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
	if( topologyE.isEmpty() || !topologyE->isKindOf( vtp_classIdArrG[ vtp_Topology_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nmissing or incorrect topologyE", sigL );
	const vtp_Topology& topologyL = static_cast< const vtp_Topology& >( *topologyE.ptr() );
	vtp_Detection detectionL;
	detectionL.init( topologyL.idArrE );
	egp_SpatialGraph graphL = inGraphA;
	const eim_ByteImage greyL( imageA );
	float confL = 0.0f;
	for( int32 iL = 0; iL < layerArrE.size(); iL++ )
	{
		const ebs_Object& oL = layerArrE.object( iL );
		if( !oL.isKindOf( vlf_classIdArrG[ vlf_LocalTopologyLayer_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nincorrect layer (%s)", sigL, oL.classId().nameE );
		confL += static_cast< const vlf_LocalTopologyLayer& >( oL ).process( greyL, topologyL, graphL, detectionL );
	}
	outGraphA = graphL;
	ets_Float3DMat& mL = outGraphA.principalMatE;
	const float lengthL = std::sqrt( mL.a11 * mL.a11 + mL.a12 * mL.a12 + mL.a13 * mL.a13 );
	if( lengthL > 0.0f ) mL *= 1.0f / lengthL;
	return confL;
}
