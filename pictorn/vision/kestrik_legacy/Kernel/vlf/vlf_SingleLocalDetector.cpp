/*
 * Finds where a reference landmark graph lies in an image by letting every scanned window of a
 * normalised patch image vote for a centre and a scale. process checks the settings, has the image
 * trafo produce the patch image, then calls setScale for rising scales and runs the feature over a
 * grid at each. The weighted means of the votes place the reference graph, which is carried back
 * to the input frame and, given a merger, merged with the input graph. The scaled images and
 * integral images are mutable members shared by process and setScale, so one object serves one
 * process call at a time.
 */
#include "vlf_SingleLocalDetector.h"

#include <algorithm>
#include <cmath>

#include "egp_Alignment.h"
#include "egp_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "vcf_RecordFields.h"
#include "vde_ImageTrafo.h"
#include "vde_Init.h"
#include "vlf_Feature.h"
#include "vlf_Init.h"
#include "vlf_Records.h"
#include "vlf_ScanDetector.h"

namespace
{
	const char* const vlf_SLD_SIG = "float vlf_SingleLocalDetector::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
}

const ebs_ClassId& vlf_SingleLocalDetector::classId() const { return vlf_classIdArrG[ vlf_SingleLocalDetector_ID & 0xFFF ]; }

// Takes over the settings alone; the working images keep their content, since process sets them up
// again before it reads them.
ebs_Object& vlf_SingleLocalDetector::operator=( const ebs_Object& objectA )
{
	const vlf_SingleLocalDetector& dL =
	    vcf_records::checked< vlf_SingleLocalDetector >( objectA, classId(), "ebs_Object& vlf_SingleLocalDetector::operator=( const ebs_Object& objectA ) " );
	if( &dL == this ) return *this;
	imageTrafoE = dL.imageTrafoE;
	featureE = dL.featureE;
	stageBaseE = dL.stageBaseE;
	minScaleE = dL.minScaleE;
	maxScaleE = dL.maxScaleE;
	scaleStepE = dL.scaleStepE;
	strideE = dL.strideE;
	denseStageDropE = dL.denseStageDropE;
	refGraphE = dL.refGraphE;
	graphMergerE = dL.graphMergerE;
	confMapE = dL.confMapE;
	return *this;
}

esm_OutStream& vlf_SingleLocalDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "image trafo =      ", imageTrafoE );
	vcf_stream::object( outA, "feature =          ", featureE );
	vcf_stream::field( outA, "stage base =       ", stageBaseE );
	vcf_stream::field( outA, "min scale =        ", minScaleE );
	vcf_stream::field( outA, "max scale =        ", maxScaleE );
	vcf_stream::field( outA, "scale step =       ", scaleStepE );
	vcf_stream::field( outA, "stride =           ", strideE );
	vcf_stream::field( outA, "dense stage drop = ", denseStageDropE );
	vcf_stream::object( outA, "ref graph =        ", refGraphE );
	vcf_stream::object( outA, "graph merger =     ", graphMergerE );
	vcf_stream::object( outA, "conf map =         ", confMapE );
	return outA;
}

esm_InStream& vlf_SingleLocalDetector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "image trafo =", imageTrafoE );
	vcf_stream::object( inA, "feature =", featureE );
	vcf_stream::field( inA, "stage base =", stageBaseE );
	vcf_stream::field( inA, "min scale =", minScaleE );
	vcf_stream::field( inA, "max scale =", maxScaleE );
	vcf_stream::field( inA, "scale step =", scaleStepE );
	vcf_stream::field( inA, "stride =", strideE );
	// In text this label and the one of the graph merger may be absent, and the member then keeps
	// the value it had before the read. Binary data has no labels to probe, so there both are read
	// unconditionally, in the order write puts them out.
	if( !inA.isText() ) inA.read( denseStageDropE );
	else if( inA.tryRead( "dense stage drop =" ) ) inA.read( denseStageDropE );
	vcf_stream::object( inA, "ref graph =", refGraphE );
	if( !inA.isText() ) graphMergerE.read( inA );
	else if( inA.tryRead( "graph merger =" ) ) graphMergerE.read( inA );
	vcf_stream::object( inA, "conf map =", confMapE );
	return inA;
}

// Scales have to come in rising order after process has reset octaveE and octaveIndexE, because
// octaveE is halved in place and the finer octave is lost. For scale 3 the image is halved once (3
// > 2, but not > 4) and the rest is a step of 1.5, or 98304 in fixed point. An octave image under
// 2 pixels a side is not halved further, and the step grows instead.
void vlf_SingleLocalDetector::setScale( float sA ) const
{
	while( sA > std::ldexp( 1.0f, octaveIndexE + 1 ) && octaveE.width() >= 2 && octaveE.height() >= 2 )
	{
		vlf_halve( octaveE, false, octaveE );
		octaveIndexE++;
	}
	scaleE = sA;
	const uint32 stepL = uint32( double( sA ) * std::ldexp( 1.0, -octaveIndexE ) * 65536.0 );
	const int32 swL = octaveE.width(), shL = octaveE.height();
	const int32 wL = vlf_resampledLength( swL, stepL ), hL = vlf_resampledLength( shL, stepL );
	// a tiny scale would blow the patch image up without bound
	if( wL > 8192 || hL > 8192 )
		throw ert_Error( "%s:\nscale %g gives a %i x %i image (more than 8192 a side)", "void vlf_SingleLocalDetector::setScale( float sA ) const", double( sA ), wL, hL );
	scaledE.size( wL, hL );
	vlf_resample( octaveE, stepL, wL, hL, const_cast< uint8* >( scaledE.data() ), wL, rowE );
	vlf_integralImages( scaledE, sumE, squareE );
}

float vlf_SingleLocalDetector::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	// The type checks up to the ref graph cover the unchecked static casts further down, so they
	// have to come first.
	if( imageTrafoE.isEmpty() || !imageTrafoE->isKindOf( vde_classIdArrG[ vde_ImageTrafo_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nmissing or invalid image trafo", vlf_SLD_SIG );
	if( featureE.isEmpty() || !featureE->isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nmissing or invalid feature", vlf_SLD_SIG );
	if( !confMapE.isEmpty() && !confMapE->isKindOf( ets_classIdArrG[ ets_ScalarOperator_ID & 0xFFF ] ) ) throw ert_Error( "%s:\ninvalid confidence map", vlf_SLD_SIG );
	// settings under which the scale series or the grid would never end
	if( !( minScaleE > 0.0f ) || !( scaleStepE > 1.0f ) || strideE < 1 )
		throw ert_Error( "%s:\nmin scale (%g) must be positive, scale step (%g) above 1 and stride (%i) at least 1", vlf_SLD_SIG, double( minScaleE ),
		                 double( scaleStepE ), strideE );
	if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nmissing or invalid ref graph", vlf_SLD_SIG );
	// The quotient is the number of steps from the lowest to the highest scale: 1 to 8 by 2 gives
	// 3, the scales 1, 2 and 4, as the upper bound itself is not scanned.
	if( std::log( double( maxScaleE ) / double( minScaleE ) ) / std::log( double( scaleStepE ) ) > 4096.0 )
		throw ert_Error( "%s:\nthe scales from %g to %g by %g are more than 4096", vlf_SLD_SIG, double( minScaleE ), double( maxScaleE ), double( scaleStepE ) );
	const vlf_Feature& fL = static_cast< const vlf_Feature& >( *featureE.ptr() );

	egp_SpatialGraph patchGraphL;
	octaveE.size( 0, 0 );
	static_cast< const vde_ImageTrafo& >( *imageTrafoE.ptr() ).process( imageA, inGraphA, octaveE, patchGraphL );
	// Maps positions in the patch image back to the frame of the input graph; it is applied to the
	// placed nodes at the end.
	const ets_Float2DAlt backL = egp_alt( patchGraphL, inGraphA, ets_RIGID );

	scaleE = 1.0f;
	octaveIndexE = 0;
	evaluationsE = 0;
	const int32 pwL = fL.patchWidth(), phL = fL.patchHeight();
	const int32 stagesL = fL.activeStages();
	// Margin that keeps the one pixel neighbours of a grid window inside the image. A stride of 1
	// gives 0, which also turns the dense pass off, since the grid then visits each position
	// already.
	const int32 hL = strideE / 2;
	double totalWL = 0.0, logL = 0.0, voteXL = 0.0, voteYL = 0.0;
	for( double sL = minScaleE; sL < maxScaleE; sL *= scaleStepE )
	{
		setScale( float( sL ) );
		vlf_Patch pL( pwL, phL, scaledE.width(), scaledE.height(), scaledE.width() + 1 );
		double levelWL = 0.0, levelXL = 0.0, levelYL = 0.0;
		auto windowL = [ & ]( int32 xA, int32 yA ) -> int32
		{
			pL.xE = xA;
			pL.yE = yA;
			pL.pixelPtrE = scaledE.data() + int64( yA ) * scaledE.width() + xA;
			// Integral images have rows one entry longer than the pixel rows, hence a row step of
			// their own here.
			pL.sumPtrE = reinterpret_cast< const uint32* >( sumE.pixels() ) + int64( yA ) * pL.intWidthE + xA;
			pL.squarePtrE = reinterpret_cast< const uint32* >( squareE.pixels() ) + int64( yA ) * pL.intWidthE + xA;
			vlf_Opinion oL;
			oL.reset();
			fL.evaluate( pL, oL );
			// The weight changes by one factor of the stage base for each stage the opinion lies
			// below the active stages: with base 0.5 and two stages short, the confidence counts a
			// quarter.
			const double wL = double( oL.confidenceE ) * std::pow( double( stageBaseE ), double( stagesL - int32( oL.stageE ) ) );
			levelWL += wL;
			// Votes are window centres multiplied by the scale, so that windows of different
			// scales add up in the coordinates of the unscaled patch image.
			levelXL += wL * ( double( xA ) + pwL / 2.0 ) * sL;
			levelYL += wL * ( double( yA ) + phL / 2.0 ) * sL;
			evaluationsE++;
			return stagesL - int32( oL.stageE );
		};
		const int32 dxL[ 8 ] = { -1, 0, 1, 1, 1, 0, -1, -1 }, dyL[ 8 ] = { -1, -1, -1, 0, 1, 1, 1, 0 };
		for( int32 yL = hL; yL <= scaledE.height() - phL - hL; yL += strideE )
			for( int32 xL = hL; xL <= scaledE.width() - pwL - hL; xL += strideE )
			{
				const int32 dropL = windowL( xL, yL );
				// A window that came close enough to the last stage has its eight neighbours
				// evaluated too, and they vote as well. With stride 3 these 3 x 3 blocks adjoin
				// without overlap. The default drop of -1 leaves the pass off for a drop of 0 or
				// more.
				if( hL > 0 && dropL <= denseStageDropE )
					for( int32 kL = 0; kL < 8; kL++ ) windowL( xL + dxL[ kL ], yL + dyL[ kL ] );
			}
		totalWL += levelWL;
		voteXL += levelXL;
		voteYL += levelYL;
		// Scales are averaged by their logarithm: equal weights at 1 and 4 give 2, not 2.5.
		logL += levelWL * std::log( sL );
	}
	// Without votes the factor 1 avoids a division by zero; the scale then becomes 1 and the
	// centre 0, 0.
	const double cL = totalWL > 0.0 ? 1.0 / totalWL : 1.0;
	const float mL = float( std::exp( logL * cL ) );
	const float vxL = float( voteXL * cL ), vyL = float( voteYL * cL );

	egp_SpatialGraph newL = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
	for( int32 iL = 0; iL < newL.nodeCount(); iL++ )
	{
		const ets_Float3DVec qL = newL.node( iL ).posE;
		// Reference nodes are in patch coordinates with the origin at the patch corner. Taking off
		// half the scaled patch size puts a node at the patch centre exactly on the voted centre.
		const ets_Float2DVec pL = backL * ets_Float2DVec( qL.x * mL + vxL - float( pwL ) / 2.0f * mL, qL.y * mL + vyL - float( phL ) / 2.0f * mL );
		newL.setNodePos( iL, ets_Float3DVec( pL.x, pL.y, qL.z * mL ) );
	}
	// An object of another type is passed over here, not refused, and the placed graph becomes the
	// result as it is.
	if( !graphMergerE.isEmpty() && graphMergerE->isKindOf( egp_classIdArrG[ egp_GraphMerger_ID & 0xFFF ] ) )
		static_cast< const egp_GraphMerger& >( *graphMergerE.ptr() ).merge( inGraphA, newL, outGraphA );
	else
		outGraphA = newL;
	// The raw confidence is the mean weight per evaluated window, dense neighbours included; if no
	// window fitted it is 0.
	float confL = float( totalWL / double( evaluationsE > 0 ? evaluationsE : 1 ) );
	if( !confMapE.isEmpty() ) confL = static_cast< const ets_ScalarOperator& >( *confMapE.ptr() ).map( confL );
	return confL;
}
