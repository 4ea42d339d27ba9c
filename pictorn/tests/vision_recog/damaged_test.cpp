// Damaged stream forms of every recognition module: each copy either reads and runs a frame
// or fails with the library's error.

#include <cmath>

#include "damaged_streams.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "ets_Alts.h"
#include "square_finder.h"
#include "vbf_fixtures.h"
#include "ebs_Scalars.h"
#include "vde_LocalDetector.h"
#include "vfh_Converters.h"
#include "vfh_Init.h"
#include "vfr_Converters.h"
#include "vfs_Projectors.h"
#include "vfr_FaceFinder.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_GaborCreators.h"
#include "vfr_HighResCreator.h"
#include "vcv_FeatureVectorCreator.h"
#include "vfr_Landmarker.h"
#include "vfr_Init.h"
#include "vfr_LiveCheck.h"
#include "vfr_QualityFilter.h"
#include "vfr_ToolkitGraphCreator.h"
#include "vpf_Init.h"
#include "vpf_SatDetector.h"
#include "vpf_fixtures.h"

namespace
{
	// Copies the argument to the heap, so a seed keeps the state it had at this call. The seed
	// builders rely on that: they push a local object, change it and push it again as a further
	// seed.
	template< class T > ebs_ObjectPtr held( const T& objA ) { return ebs_ObjectPtr( ert_handOver( new T( objA ) ) ); }

	// The graph serves both as reference graph of the modules and as the graph of the frame they
	// run on. Ids equal indices, 0 to 3, and the seeds name nodes by these numbers, so another
	// order changes what idArrE, featureNodeArrE, ulcIdE and llcIdE refer to. Nodes 0 and 1 lie 44
	// - 20 = 24 pixels apart.
	egp_SpatialGraph layout()
	{
		egp_SpatialGraph gL;
		const float ptsL[ 4 ][ 2 ] = { { 20, 15 }, { 44, 15 }, { 32, 35 }, { 22, 30 } };
		for( int32 iL = 0; iL < 4; iL++ )
		{
			// The cast gives access to posE; it holds only while the graph creates its nodes as
			// egp_SpatialNode.
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( ptsL[ iL ][ 0 ], ptsL[ iL ][ 1 ], 0 );
		}
		return gL;
	}

	std::vector< ebs_ObjectPtr > seeds()
	{
		std::vector< ebs_ObjectPtr > sL;
		vpf_SatDetector satL;
		satL.featureE = vpf_fixtures::eyeBand();
		satL.maxDefScaleE = 1.3f;
		satL.refGraphE = layout();
		vfr_VdeFaceFinder vdeL;
		vdeL.detectorE = satL;
		// Step i lies at startE + i * stepE: three steps from -15 by 15 are -15, 0 and 15 degrees,
		// so the upright image is among them.
		vdeL.fanE.startE = -15;
		vdeL.fanE.stepE = 15;
		vdeL.fanE.stepsE = 3;
		vdeL.placeGraphListE = true;
		sL.push_back( held( vdeL ) );
		vfr_FaceFinder ffL;
		ffL.featureE = vision_test::squareModel();
		ffL.borderFractionE = 0.1f;
		ffL.fanE.stepE = 20;
		ffL.fanE.startE = -20;
		ffL.fanE.stepsE = 2;
		sL.push_back( held( ffL ) );
		vfr_ToolkitGraphCreator tgcL;
		tgcL.idArrE.append( 2 );
		tgcL.idArrE.append( 0 );
		sL.push_back( held( tgcL ) );
		// The same creator goes in twice, first with outGraphRefE unset and then with a graph in
		// it, so both stream forms of the reference are covered.
		tgcL.outGraphRefE = layout();
		sL.push_back( held( tgcL ) );
		vfr_LiveCheckModule liveL;
		liveL.refGraphE = layout();
		liveL.workWidthE = 48;
		liveL.bufSizeE = 2;
		// The same arguments as in smallGabor(), which is declared further down and can't be
		// called from here.
		liveL.gaborParamE.init( 2, 4, M_PI / 2, 1 / std::sqrt( 2.0 ), 2 * M_PI, 1.0 );
		sL.push_back( held( liveL ) );
		vfr_QualityFilter qfL;
		qfL.refGraphE = layout();
		qfL.workWidthE = 32;
		qfL.featureNodeArrE.append( 1 );
		sL.push_back( held( qfL ) );
		return sL;
	}

	epi_CommonDCR frame()
	{
		epi_CommonDCR cL;
		vbf_fixtures::planted( 64, 48, 20, 12 ) >> cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, layout() );
		cL.approved( true );
		return cL;
	}
}

TEST( VfrDamagedStreams, EveryModuleReadsAndRunsOrFailsWithAnError )
{
	// seeds() nests a vpf_SatDetector in the first finder, so both libraries are initialised
	// before a seed is built or read back.
	vfr_init();
	vpf_init();
	const epi_CommonDCR frameL = frame();
	// The callback casts the object it gets without a check, so seeds() may hold only classes
	// derived from epi_Module. The frame is built once and shared by the runs.
	damaged_streams::check( seeds(), 72u, [ & ]( const ebs_Object& objA ) {
		const epi_Module& mL = static_cast< const epi_Module& >( objA );
		mL.in( frameL );
		// Draws carriers until one is not approved. The limit of 50 ends the loop for a module
		// whose damaged settings make it approve without end.
		for( int32 iL = 0; iL < 50 && mL.out().approved(); iL++ )
		{
		}
	} );
}

namespace
{
	void smallGabor( egc_GaborParam& paramA ) { paramA.init( 2, 4, M_PI / 2, 1 / std::sqrt( 2.0 ), 2 * M_PI, 1.0 ); }

	// The two collecting creators hold copies of directL and gaborL, so these are streamed both
	// alone and nested. The test casts what it reads to vcv_FeatureVectorCreator, so an object of
	// another kind can't be a seed here.
	std::vector< ebs_ObjectPtr > creatorSeeds()
	{
		std::vector< ebs_ObjectPtr > sL;
		vfr_DirectFeatureVectorCreator directL;
		directL.refGraphE = layout();
		directL.eyeDistanceE = 8.0f;
		directL.imageWidthE = 16;
		directL.separateSymmetricHalvesE = true;
		sL.push_back( held( directL ) );
		vfr_GaborFeatureVectorCreator gaborL;
		gaborL.refGraphE = layout();
		gaborL.eyeDistanceE = 12.0f;
		gaborL.workWidthE = 32;
		gaborL.mirrorBitE = 31;
		gaborL.backgroundSuppressionE = true;
		gaborL.histEqualizationE = true;
		gaborL.cmplVecDataTypeE = vfr_ABS_PHS_INTERL;
		smallGabor( gaborL.gaborParamE );
		sL.push_back( held( gaborL ) );
		vfr_FeatureVectorCreatorArr arrL;
		arrL.arrE.append() = directL;
		arrL.arrE.append() = gaborL;
		arrL.weightByConfidenceE = true;
		sL.push_back( held( arrL ) );
		vcv_FvcCatArr catL;
		catL.arrE.append() = directL;
		catL.arrE.append() = gaborL;
		catL.vecMapE = ets_Normalizer();
		sL.push_back( held( catL ) );
		vfr_GradPhaseFeatureVectorCreator gradL;
		gradL.refGraphE = layout();
		gradL.eyeDistanceE = 12.0f;
		gradL.workWidthE = 32;
		gradL.radiusE = 0.5f;
		gradL.displacementsE = 3;
		gradL.trianglesE = true;
		smallGabor( gradL.gaborParamE );
		sL.push_back( held( gradL ) );
		vfr_HighResFeatureVectorCreator highL;
		highL.refGraphE = layout();
		highL.eyeDistanceE = 12.0f;
		highL.patchWidthE = 8;
		highL.patchBitE = -1;
		// The size has to be set before the loop writes by index.
		highL.frqProfileVecE.size( 4 );
		for( int32 iL = 0; iL < 4; iL++ ) highL.frqProfileVecE[ iL ] = 1.0f;
		sL.push_back( held( highL ) );
		return sL;
	}

	std::vector< ebs_ObjectPtr > moduleSeeds()
	{
		std::vector< ebs_ObjectPtr > sL;
		vfr_VdeLandmarker lmL;
		lmL.detectorE = vde_LocalDetectorSequence();
		lmL.sdkGraphE = layout();
		lmL.confExpE = 1.5f;
		sL.push_back( held( lmL ) );
		// the local scan detectors' own streams are damaged in the detection tests
		vfr_VbfLandmarker bitLmL;
		bitLmL.detectorE = ebs_ObjectList();
		bitLmL.sdkGraphE = layout();
		sL.push_back( held( bitLmL ) );
		vfr_Converter convL;
		convL.refGraphE = layout();
		convL.workWidthE = 32;
		convL.centerGraphE = true;
		convL.createAbsFloatCueE = true;
		convL.cueBitsE = 8;
		smallGabor( convL.gaborParamE );
		ebs_ObjectSet mapperL;
		// The two entries differ in class, a float under 3 and an int under 4, so the set's stream
		// carries mixed types.
		mapperL.set( 3, ebs_FloatObj( 5.0f ) );
		mapperL.set( 4, ebs_IntObj( 3 ) );
		convL.cueMapperRefE = mapperL;
		sL.push_back( held( convL ) );
		// with an image projector on a 4 x 4 patch through two basis rows
		vfs_ImageProjector projectorL;
		projectorL.widthE = 4;
		projectorL.heightE = 4;
		projectorL.graphE = layout();
		vfs_Projector rowsL;
		// The 16 columns are the 4 x 4 pixels of the patch. Filled with 0.25, a row has the
		// squared length 16 * 0.0625 = 1.
		rowsL.altE.size( 16, 2 );
		rowsL.altE.fill( 0.25f );
		projectorL.vectorMapE = rowsL;
		convL.imageProjectorRefE = projectorL;
		convL.ipjSubDimE = 3;
		sL.push_back( held( convL ) );
		vfr_AdvancedConverter advL;
		vfr_DirectFeatureVectorCreator directL;
		directL.refGraphE = layout();
		directL.eyeDistanceE = 8.0f;
		directL.imageWidthE = 16;
		advL.creatorE = directL;
		advL.createObjectCueE = true;
		advL.setConfidenceE = true;
		advL.lmRefE = lmL;
		sL.push_back( held( advL ) );
		return sL;
	}
}

TEST( VfrDamagedStreams, EveryCreatorReadsAndRunsOrFailsWithAnError )
{
	vfr_init();
	epi_CommonDCR frameL = frame();
	// Both references point into frameL, which therefore has to live until check() returns.
	const eim_Image& imageL = frameL.image( epi_MAIN_BYTE_IMAGE );
	const egp_SpatialGraph& graphL = frameL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	damaged_streams::check( creatorSeeds(), 73u, [ & ]( const ebs_Object& objA ) {
		// The vector is new for each copy, so no result carries over from the copy before.
		ets_FloatVec vL;
		static_cast< const vcv_FeatureVectorCreator& >( objA ).process( imageL, graphL, vL );
	} );
}

TEST( VfrDamagedStreams, LandmarkerAndConvertersReadAndRunOrFailWithAnError )
{
	vfr_init();
	damaged_streams::check( moduleSeeds(), 74u, [ & ]( const ebs_Object& objA ) {
		const epi_Module& mL = static_cast< const epi_Module& >( objA );
		// The frame is built anew for each copy, so nothing a module does to its carrier reaches
		// the next one.
		mL.in( frame() );
		mL.out();
	} );
}

namespace
{
	/** the face template converters on the layout: eyes 24 apart, corner nodes 0 and 2 */
	std::vector< ebs_ObjectPtr > templateConverterSeeds()
	{
		std::vector< ebs_ObjectPtr > sL;
		vfh_BitImgConverter bitL;
		bitL.refGraphE = layout();
		bitL.eyeDistanceE = 24.0f;
		bitL.ulcIdE = 0;
		bitL.llcIdE = 2;
		bitL.filterRadiusE = 2;
		bitL.minEyeDistanceE = 4.0f;
		sL.push_back( held( bitL ) );
		vfh_AdvancedConverter patchL;
		patchL.refGraphE = layout();
		patchL.eyeDistanceE = 24.0f;
		patchL.patchWidthE = 8;
		patchL.localVecMapE = ets_Normalizer();
		sL.push_back( held( patchL ) );
		vfh_Converter spectrumL;
		spectrumL.refGraphE = layout();
		spectrumL.eyeDistanceE = 24.0f;
		spectrumL.patchWidthE = 8;
		spectrumL.patchBitE = -1;
		spectrumL.fMinE = ebs_FloatObj( 0.5f );
		ebs_FloatArr ratesL;
		for( float eL : { 0.1f, 0.2f, 0.3f, 0.4f } ) ratesL.append( eL );
		spectrumL.eerE = ratesL;
		ebs_ObjectArr mapsL;
		// One map goes with each of the four rates above, so the two arrays have the same length.
		for( int32 iL = 0; iL < 4; iL++ ) mapsL.append() = ets_Normalizer();
		spectrumL.vectorMapArrE = mapsL;
		spectrumL.cueVectorsE = 3;
		spectrumL.subDimE = 5;
		spectrumL.cueBitsE = 1;
		spectrumL.createBitVecArrCueE = true;
		sL.push_back( held( spectrumL ) );
		// A second seed from the same converter: the bit vector cue is now off and cueBitsE goes
		// from 1 to 6, so the flag is streamed and run in both states.
		spectrumL.createBitVecArrCueE = false;
		spectrumL.cueBitsE = 6;
		spectrumL.normalizeE = false;
		sL.push_back( held( spectrumL ) );
		return sL;
	}
}

TEST( VfrDamagedStreams, FaceTemplateConvertersReadAndRunOrFailWithAnError )
{
	vfh_init();
	damaged_streams::check( templateConverterSeeds(), 75u, [ & ]( const ebs_Object& objA ) {
		const epi_Module& mL = static_cast< const epi_Module& >( objA );
		mL.in( frame() );
		mL.out();
	} );
}
