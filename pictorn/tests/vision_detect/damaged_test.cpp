// Damaged module and record streams: truncations and bit flips of every stream form of
// the detection layer either read (and then run or fail cleanly) or fail with the
// library's error; nothing crashes.

#include <random>
#include <string>

#include "ebs_Collections.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "epi_CommonDCR.h"
#include "epi_Init.h"
#include "esm_MemStream.h"
#include "detect_fakes.h"
#include "vcf_Feature.h"
#include "vcf_Sequence.h"
#include "vcf_PrecisionDetector.h"
#include "vcf_Init.h"
#include "vde_ImageTrafo.h"
#include "vde_Init.h"
#include "vlf_AdvancedDetector.h"
#include "vlf_ChannelDetector.h"
#include "vlf_Channels.h"
#include "vlf_Compact.h"
#include "vlf_Init.h"
#include "vlf_LocalDetector.h"
#include "vlf_PatchTrafo.h"
#include "vlf_SingleLocalDetector.h"
#include "vlf_Sequence.h"
#include "vlf_Topology.h"
#include "vtp_TopologyFit.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Initialisation has to come before seeds() and run(), which create library objects and look
	// classes up in the libraries' class id tables.
	class DamagedStreamTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			eit_init();
			vcf_init();
			vlf_init();
		}
	};

	// The ids 1 and 2 are used again by the seeds, in node id maps, reference distances, feature
	// sets and names, so they must change together.
	egp_SpatialGraph twoNodes()
	{
		egp_SpatialGraph gL;
		gL.addNode().idE = 1;
		gL.addNode().idE = 2;
		gL.setNodePos( 1, ets_Float3DVec( 6, 2, 0 ) );
		return gL;
	}

	// Each heap object goes to an owning pointer on the list right after it is made and is then
	// filled through the raw pointer, which stays valid as long as the list holds the object.
	// Later seeds are built from earlier ones, so a part has to be complete before it is put into
	// a sequence, a channel or a detector.
	std::vector< ebs_ObjectPtr > seeds()
	{
		std::vector< ebs_ObjectPtr > sL;
		vde_DetectorModule* detL = ert_handOver( new vde_DetectorModule() );
		sL.push_back( ebs_ObjectPtr( detL ) );
		eit_FakeDetector fakeL( 8, 6 );
		// One detection with positive and one with negative confidence, so both signs pass through
		// the stream.
		fakeL.scriptE.append( vde_DetInfo( ets_Float3DVec( 1, 2, 1.5f ), 0.4f ) );
		fakeL.scriptE.append( vde_DetInfo( ets_Float3DVec( 3, 2, 1 ), -0.4f ) );
		detL->detectorE = fakeL;
		detL->sharedDataE = ets_IntRect( 1, 2, 3, 4 );
		detL->allowRollChangeE = true;

		vde_TrackerModule* trL = ert_handOver( new vde_TrackerModule() );
		sL.push_back( ebs_ObjectPtr( trL ) );
		eit_FakeTracker fakeTrL;
		vde_TrackInfo tiL;
		tiL.graphE = twoNodes();
		tiL.confE = 0.5f;
		fakeTrL.scriptE.append( tiL );
		trL->trackerE = fakeTrL;

		vde_LandmarkerModule* lmL = ert_handOver( new vde_LandmarkerModule() );
		sL.push_back( ebs_ObjectPtr( lmL ) );
		vde_LocalDetectorSequence seqL;
		seqL.sequenceE.append( eit_FakeLocalDetector( 0.5f, 1, 1 ) );
		// Nests two detectors in a list with a fusion method inside the outer sequence, so damage
		// can also hit inner levels of the stream.
		vde_LocalDetectorPrlArr prlL;
		ebs_ObjectList listL;
		listL.append( eit_FakeLocalDetector( 0.2f, 2, 0 ) );
		listL.append( eit_FakeLocalDetector( 0.6f, 0, 2 ) );
		prlL.arrE = listL;
		prlL.fusionMethodE = "fuse graphs";
		seqL.sequenceE.append( prlL );
		vde_LocalPoseDetector poseL;
		poseL.detectorE = eit_FakeLocalDetector( 0.3f, 1, 0 );
		ebs_IntArr mapL;
		// Maps the positions 0 and 1 to the node ids 1 and 2.
		mapL.size( 2 );
		mapL[ 0 ] = 1;
		mapL[ 1 ] = 2;
		poseL.nodeIdMapE = mapL;
		poseL.tiltDevE = poseL.panDevE = 30;
		poseL.enforcePanSymmetryE = true;
		seqL.sequenceE.append( poseL );
		lmL->localDetectorE = seqL;
		lmL->boxParamE = vde_BoxParam();
		lmL->confMapE = eit_DoubleOp();

		sL.push_back( ebs_ObjectPtr( ert_handOver( new vde_DownscaleImageTrafo( ets_IntRect( 1, 1, 7, 7 ), 2 ) ) ) );
		vcf_RectFeature* featL = ert_handOver( new vcf_RectFeature() );
		sL.push_back( ebs_ObjectPtr( featL ) );
		featL->patchWidthE = featL->patchHeightE = 12;
		// The inverse of the 12 x 12 patch area.
		featL->invAreaE = 1.0f / 144.0f;
		featL->stageSizeArrE.size( 1 );
		// One stage that takes both atoms; the stage sizes must add up to the length of atomsE,
		// and each stage has its own rejection threshold.
		featL->stageSizeArrE[ 0 ] = 2;
		featL->rejThrArrE.size( 1 );
		featL->rejThrArrE[ 0 ] = 0;
		featL->atomsE.resize( 2 );
		featL->atomsE[ 0 ].w = featL->atomsE[ 0 ].h = 3;
		// Puts 6 above the two lowest bits, giving 24 with those two bits zero.
		featL->atomsE[ 1 ].shapeColor = 6 << 2;
		featL->atomsE[ 1 ].w = featL->atomsE[ 1 ].h = 2;
		// Comes after the stage arrays are filled, as in the other cascades below.
		featL->resetActiveStages();
		vcf_QuadFeature* quadL = ert_handOver( new vcf_QuadFeature() );
		sL.push_back( ebs_ObjectPtr( quadL ) );
		quadL->patchWidthE = quadL->patchHeightE = 12;
		quadL->stageSizeArrE.size( 1 );
		quadL->stageSizeArrE[ 0 ] = 2;
		quadL->rejThrArrE.size( 1 );
		quadL->rejThrArrE[ 0 ] = 0;
		quadL->atomsE.resize( 2 );
		quadL->atomsE[ 0 ].w = quadL->atomsE[ 0 ].h = 3;
		quadL->atomsE[ 1 ].x = 4;
		quadL->atomsE[ 1 ].w = quadL->atomsE[ 1 ].h = 2;
		// Binary 1000 0100 0010 0001, one set bit in each group of four.
		quadL->atomsE[ 1 ].sig = 0x8421;
		// Rising thresholds from 0 to 140, all within a byte.
		for( int32 iL = 0; iL < 15; iL++ ) quadL->atomsE[ 1 ].thrArr[ iL ] = uint8( 10 * iL );
		quadL->resetActiveStages();
		vcf_WaveFeature* waveL = ert_handOver( new vcf_WaveFeature() );
		sL.push_back( ebs_ObjectPtr( waveL ) );
		waveL->patchWidthE = waveL->patchHeightE = 12;
		waveL->stageSizeArrE.size( 1 );
		waveL->stageSizeArrE[ 0 ] = 1;
		waveL->rejThrArrE.size( 1 );
		waveL->rejThrArrE[ 0 ] = 0;
		waveL->accThrArrE.size( 1 );
		waveL->accThrArrE[ 0 ] = 1e9f;
		waveL->atomsE.resize( 1 );
		waveL->atomsE[ 0 ].w = waveL->atomsE[ 0 ].h = 3;
		waveL->atomsE[ 0 ].kx = 64;
		waveL->atomsE[ 0 ].gaussStart = 64;
		waveL->atomsE[ 0 ].gaussStep = 64;
		waveL->cols( 3 );
		waveL->resetActiveStages();
		vcf_Sequence* chainL = ert_handOver( new vcf_Sequence() );
		sL.push_back( ebs_ObjectPtr( chainL ) );
		// Both cascades are complete by now, including their active stages.
		chainL->append( *quadL );
		chainL->append( *waveL );
		vde_DetectorModule* precL = ert_handOver( new vde_DetectorModule() );
		sL.push_back( ebs_ObjectPtr( precL ) );
		vcf_PrecisionDetector pdL;
		pdL.patchSizeE = vcf_PatchSize( 12, 12 );
		pdL.refDistanceE = 4;
		pdL.minDistanceE = 4;
		pdL.scaleStepE = 1.5f;
		pdL.refGraphE = twoNodes();
		// Works on a copy, so the changed specs leave the rectangle seed above as it was.
		vcf_RectFeature pfL = *featL;
		pfL.specsE.transDevE = 1;
		pfL.specsE.rollDevE = 20;
		pfL.specsE.colorFormatE = 1;
		pdL.mainChannelsE.featureListE.append( pfL );
		precL->detectorE = pdL;
		precL->passColorImageE = true;
		vde_DetInfoArr* arrL = ert_handOver( new vde_DetInfoArr() );
		arrL->append( vde_DetInfo( ets_Float3DVec( 1, 2, 3 ), 0.5f ) );
		sL.push_back( ebs_ObjectPtr( arrL ) );

		// the compact cascades of the local-feature detectors, a sequence and a tree of them
		vlf_CompactRectFeature* lrL = ert_handOver( new vlf_CompactRectFeature() );
		sL.push_back( ebs_ObjectPtr( lrL ) );
		lrL->patchWidthE = lrL->patchHeightE = 12;
		lrL->invAreaE = 1.0f / 144.0f;
		lrL->minVarianceE = 1;
		lrL->stageSizeArrE.size( 1 );
		lrL->stageSizeArrE[ 0 ] = 2;
		lrL->rejThrArrE.size( 1 );
		lrL->rejThrArrE[ 0 ] = 0;
		lrL->atomsE.resize( 2 );
		lrL->atomsE[ 0 ].type( 7 );
		lrL->atomsE[ 0 ].w = lrL->atomsE[ 0 ].h = 3;
		lrL->atomsE[ 1 ].type( 18 );
		lrL->atomsE[ 1 ].w = lrL->atomsE[ 1 ].h = 5;
		lrL->atomsE[ 1 ].argWeight = 9;
		lrL->resetActiveStages();
		vlf_CompactQuadFeature* lqL = ert_handOver( new vlf_CompactQuadFeature() );
		sL.push_back( ebs_ObjectPtr( lqL ) );
		lqL->patchWidthE = lqL->patchHeightE = 12;
		// Takes over one stage of two atoms, which fits the two atoms made below.
		lqL->stageSizeArrE = lrL->stageSizeArrE;
		lqL->rejThrArrE = lrL->rejThrArrE;
		lqL->atomsE.resize( 2 );
		// Only the second atom is set; the first keeps its default values and is streamed with
		// them.
		lqL->atomsE[ 1 ].w = lqL->atomsE[ 1 ].h = 3;
		lqL->atomsE[ 1 ].sig = 0x5a5a;
		lqL->atomsE[ 1 ].argWeight = 40;
		lqL->resetActiveStages();
		vlf_CompactWaveFeature* lwL = ert_handOver( new vlf_CompactWaveFeature() );
		sL.push_back( ebs_ObjectPtr( lwL ) );
		lwL->patchWidthE = lwL->patchHeightE = 12;
		lwL->stageSizeArrE.size( 1 );
		lwL->stageSizeArrE[ 0 ] = 1;
		lwL->rejThrArrE.size( 1 );
		lwL->rejThrArrE[ 0 ] = 0;
		lwL->accThrArrE.size( 1 );
		lwL->accThrArrE[ 0 ] = 1e9f;
		lwL->atomsE.resize( 1 );
		lwL->atomsE[ 0 ].w = lwL->atomsE[ 0 ].h = 4;
		lwL->atomsE[ 0 ].ky = 64;
		lwL->atomsE[ 0 ].gaussStep = 128;
		lwL->cols( 3 );
		lwL->resetActiveStages();
		vlf_Sequence* lsL = ert_handOver( new vlf_Sequence() );
		sL.push_back( ebs_ObjectPtr( lsL ) );
		// The sequence mixes two kinds of cascade, rectangle and wave, with the same patch size of
		// 12 x 12.
		lsL->append( *lrL );
		lsL->append( *lwL );
		lsL->resetActiveStages();
		vlf_Tree* ltL = ert_handOver( new vlf_Tree() );
		sL.push_back( ebs_ObjectPtr( ltL ) );
		ltL->rootE = *lqL;
		ltL->specsE.refDistanceE.set( 0, 1, 8 );
		vlf_ChannelArr* lcL = ert_handOver( new vlf_ChannelArr() );
		sL.push_back( ebs_ObjectPtr( lcL ) );
		// Holds a single cascade and a whole sequence side by side, so run() meets both through
		// the same channel interface.
		lcL->featureListE.append() = *lrL;
		lcL->featureListE.append() = *lsL;
		vde_RefDistance rdL;
		rdL.set( 1, 2, 6 );
		vlf_PatchImageTrafo* lpL = ert_handOver( new vlf_PatchImageTrafo( twoNodes(), false, 10, 8, rdL, ets_Float2DVec( 1, 0 ) ) );
		sL.push_back( ebs_ObjectPtr( lpL ) );
		lpL->depthFitE = false;
		// Copied after depthFitE is set, so the two transformations differ in fullWarpE alone.
		vlf_PatchImageTrafo* lfL = ert_handOver( new vlf_PatchImageTrafo( *lpL ) );
		sL.push_back( ebs_ObjectPtr( lfL ) );
		lfL->fullWarpE = true;

		// the landmark refiners of the local-feature library
		vlf_LocalDetector* ldL = ert_handOver( new vlf_LocalDetector() );
		sL.push_back( ebs_ObjectPtr( ldL ) );
		ldL->patchSizeE = vlf_PatchSize( 12, 12 );
		ldL->scanWidthE = ldL->scanHeightE = 4;
		ldL->refGraphE = twoNodes();
		// Two scan nodes, two tags and two features, in step with the two nodes of the reference
		// graph.
		ldL->scanNodesE.append( ets_Float2DVec( 0, 0 ) );
		ldL->scanNodesE.append( ets_Float2DVec( 6, 2 ) );
		ldL->tagsE = { ebs_String( "a" ), ebs_String( "b" ) };
		ebs_ObjectArr ldFeaturesL;
		ldFeaturesL.append() = *lrL;
		ldFeaturesL.append() = *lqL;
		ldL->featureArrE = ldFeaturesL;
		vlf_SingleLocalDetector* slL = ert_handOver( new vlf_SingleLocalDetector() );
		sL.push_back( ebs_ObjectPtr( slL ) );
		slL->imageTrafoE = *lpL;
		slL->featureE = *lrL;
		slL->minScaleE = 0.5f;
		slL->maxScaleE = 1.0f;
		slL->scaleStepE = 1.2f;
		slL->strideE = 2;
		slL->refGraphE = twoNodes();

		// the whole-image detectors and the topology layers
		vlf_AdvancedDetector* adL = ert_handOver( new vlf_AdvancedDetector() );
		sL.push_back( ebs_ObjectPtr( adL ) );
		// Taken from the cascade used for the channels, so detector and features agree on 12 x 12.
		adL->patchSizeE = vlf_PatchSize( lrL->patchWidth(), lrL->patchHeight() );
		adL->refGraphE = twoNodes();
		adL->refId1E = 1;
		adL->refId2E = 2;
		adL->minDistanceE = 6;
		adL->scaleStepE = 1.25f;
		adL->borderWidthE = adL->borderHeightE = 1;
		adL->borderSofteningE = 0.5f;
		// Two rows more than the patch, 14.
		adL->sectionHeightE = lrL->patchHeight() + 2;
		// a scan step of 2 pixels
		vlf_CompactRectFeature stepL( *lrL );
		// The specs are read, changed and written back as a whole to a copy of the cascade, so the
		// original lrL keeps its own.
		vlf_Specs stepSpecsL = stepL.specs();
		stepSpecsL.transDevE = 1;
		stepSpecsL.rollDevE = 10;
		stepL.specs( stepSpecsL );
		adL->preChannelsE.featureListE.append() = stepL;
		adL->mainChannelsE.featureListE.append() = stepL;
		vlf_ChannelDetector* cdL = ert_handOver( new vlf_ChannelDetector() );
		sL.push_back( ebs_ObjectPtr( cdL ) );
		cdL->patchSizeE = adL->patchSizeE;
		cdL->refGraphE = twoNodes();
		cdL->scaleStepE = 1.25f;
		ebs_ObjectList groupL;
		// The group starts with its name and then holds its feature. The first command below
		// carries the same "f", so the two must be renamed together.
		groupL.append( ebs_StringObj( ebs_String( "f" ) ) );
		groupL.append( stepL );
		cdL->featureListE.append( groupL );
		ebs_StringListObj commandsL;
		commandsL.listE.append( ebs_String( "f" ) );
		commandsL.listE.append( ebs_String( "reference;" ) );
		commandsL.listE.append( ebs_String( "mirror hor;" ) );
		cdL->channelInstructionsE.append( commandsL );
		vlf_LocalTopologyLayer layerL;
		layerL.topologyFitE = vtp_TopologyFit();
		layerL.refDistanceE.set( 1, 2, 6 );
		layerL.scanWidthE = layerL.scanHeightE = 4;
		// The keys are the node ids, the same ones that the names below are tied to.
		layerL.featureSetE.set( int64( 1 ), *lrL );
		layerL.featureSetE.set( int64( 2 ), *lqL );
		vlf_LocalTopologyLayerDetector* tdL = ert_handOver( new vlf_LocalTopologyLayerDetector() );
		sL.push_back( ebs_ObjectPtr( tdL ) );
		tdL->topologyE = eit_topology( twoNodes() );
		ebs_IntAssoc namesL;
		namesL.add( "Left one", 1 );
		namesL.add( "Right one", 2 );
		tdL->idAssocE = namesL;
		tdL->layerArrE.append() = layerL;
		// Last, once the topology, the names and the layer are in place.
		tdL->initFeatures();
		return sL;
	}

	/** runs what was read on a small frame; errors are the library's */
	void run( ebs_Object& objA )
	{
		// The low 12 bits of a class id are its index in the table of its library. Each kind is
		// handled by the first branch that matches and returns, so the order of these tests
		// decides how an object is run.
		if( objA.isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ) )
		{
			// every patch size a compact feature reads (at most 255) fits this image
			eim_ByteImage bigL( 256, 256, false );
			// The image is 256 wide, so iL >> 8 is the row number. Without it all rows would be
			// equal, because 13 x 256 is a multiple of 256 and the byte pattern would start again
			// on every row.
			for( int32 iL = 0; iL < bigL.size(); iL++ ) bigL.pixels()[ iL ] = uint8( ( iL * 13 ) ^ ( iL >> 8 ) );
			// Declared beside the patch, so the sums last as long as the patch that is set up with
			// them.
			ebs_IntArr sumL, sqrL;
			vlf_Patch pL;
			pL.setImage( bigL, sumL, sqrL );
			const vlf_Feature& fL = static_cast< const vlf_Feature& >( objA );
			vlf_Opinion oL;
			// The results are dropped; what counts is that the calls return or throw the library's
			// error.
			fL.evaluate( pL, oL );
			fL.activity( pL );
			return;
		}
		if( objA.isKindOf( vde_classIdArrG[ vde_LocalDetector_ID & 0xFFF ] ) )
		{
			eim_ByteImage faceL( 40, 30, false );
			for( int32 iL = 0; iL < faceL.size(); iL++ ) faceL.pixels()[ iL ] = uint8( ( iL * 29 ) ^ ( iL >> 3 ) );
			egp_SpatialGraph outL;
			static_cast< const vde_LocalDetector& >( objA ).process( faceL, twoNodes(), outL );
			return;
		}
		if( objA.isKindOf( vlf_classIdArrG[ vlf_ChannelArr_ID & 0xFFF ] ) )
		{
			const vlf_ChannelArr& aL = static_cast< const vlf_ChannelArr& >( objA );
			aL.init( -180, 360, aL.patchWidth(), aL.patchHeight() );
			// Each channel is a vlf_Feature, so the recursive call ends in the first branch and
			// goes no deeper. The const_cast only satisfies the parameter type, as that branch
			// uses the feature as const.
			for( int32 iL = 0; iL < aL.size(); iL++ ) run( const_cast< vlf_Feature& >( aL.channel( iL ) ) );
			return;
		}
		// The remaining kinds share this small frame of 16 x 12 pixels.
		eim_ByteImage imageL( 16, 12, false );
		for( int32 iL = 0; iL < imageL.size(); iL++ ) imageL.pixels()[ iL ] = uint8( iL * 7 );
		if( objA.isKindOf( vde_classIdArrG[ vde_Detector_ID & 0xFFF ] ) )
		{
			vde_DetInfoArr outL;
			static_cast< const vde_Detector& >( objA ).process( imageL, ets_IntRect(), outL );
			return;
		}
		if( objA.isKindOf( vde_classIdArrG[ vde_ImageTrafo_ID & 0xFFF ] ) )
		{
			eim_ByteImage outL;
			static_cast< vde_ImageTrafo& >( objA ).process( imageL, twoNodes(), outL );
			return;
		}
		// Objects that are none of these kinds, such as a plain list of detections, are only read
		// and not run.
		if( !objA.isKindOf( epi_classIdArrG[ epi_Module_ID & 0xFFF ] ) ) return;
		epi_Module& mL = static_cast< epi_Module& >( objA );
		epi_CommonDCR cL;
		// The module gets its input from one container: the grey image, a colour image of the same
		// size and a graph, all set before in() is called.
		imageL >> cL;
		cL.set( epi_MAIN_UV_IMAGE, eim_UVByteImage( imageL.width(), imageL.height(), false ) );
		cL.set( epi_MAIN_SPATIAL_GRAPH, twoNodes() );
		mL.in( cL );
		// The work happens in the condition, where out() is called. The limit of 4 ends the loop
		// even when a module approves every time.
		for( int32 iL = 0; iL < 4 && mL.out().approved(); iL++ ) {}
	}
}

// Every seed is tried in two stream forms with 400 damaged copies each. An ert_Error counts as a
// proper refusal; any other exception or a crash fails the test.
TEST_F( DamagedStreamTest, DamagedStreamsNeverCrashTheReaders )
{
	// The fixed seed repeats the same damage on each run. One generator serves all seeds in turn,
	// so adding a seed in the middle changes the damage done to those after it.
	std::mt19937 rngL( 35 );
	int okL = 0, failedL = 0;
	for( const ebs_ObjectPtr& seedL : seeds() )
		for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			const std::string cleanL = toText( *seedL, typeL );
			{
				// the undamaged form reads and runs
				esm_InMemStream inL( cleanL.data(), int64( cleanL.size() ), typeL );
				ebs_ObjectRef refL;
				refL.read( inL );
				ASSERT_FALSE( refL.isEmpty() );
				// Outside any try block, so an error from the undamaged form ends the test as a
				// failure.
				run( *refL.ptr() );
			}
			for( int iL = 0; iL < 400; iL++ )
			{
				std::string fL = cleanL;
				// Mode 0 cuts the stream and then flips bits, mode 1 writes random bytes, mode 2
				// only flips bits.
				int modeL = int( rngL() % 3 );
				// The new length is always smaller than the old: 100 bytes become 0 to 99. With 0
				// the loop below is skipped and an empty stream is read.
				if( modeL == 0 ) fL.resize( rngL() % fL.size() );
				int flipsL = 1 + int( rngL() % 4 );
				for( int kL = 0; kL < flipsL && !fL.empty(); kL++ )
				{
					size_t atL = rngL() % fL.size();
					// Shifting 1 by 0 to 7 picks a single bit: 0x41 with bit 2 flipped becomes
					// 0x45.
					fL[ atL ] = char( modeL == 1 ? rngL() : ( uint8( fL[ atL ] ) ^ ( 1u << ( rngL() % 8 ) ) ) );
				}
				try
				{
					esm_InMemStream inL( fL.data(), int64( fL.size() ), typeL );
					ebs_ObjectRef refL;
					refL.read( inL );
					// Counted before the run, so a copy that reads well and then fails in run()
					// adds to both counters.
					okL++;
					if( !refL.isEmpty() ) run( *refL.ptr() );
				}
				catch( const ert_Error& )
				{
					failedL++;
				}
			}
		}
	// Both outcomes must occur. Without a successful read run() would never see a damaged object,
	// and without a failure the error path would stay untested.
	EXPECT_GT( okL, 0 );
	EXPECT_GT( failedL, 0 );
}
