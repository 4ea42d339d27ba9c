// Damaged streams of the bit-feature and pixel-feature classes: truncations and bit flips of
// both stream forms either read (and then evaluate or detect, or fail cleanly) or fail with
// the library's error; nothing crashes or reads outside its data.

#include <random>
#include <string>
#include <vector>

#include "damaged_streams.h"
#include "esm_MemStream.h"
#include "vbf_Detector.h"
#include "vbf_FixedFeatures.h"
#include "vbf_Init.h"
#include "vbf_LocalDetector.h"
#include "vbf_LocalScanner.h"
#include "vbf_fixtures.h"
#include "vpf_Init.h"
#include "vpf_SatDetector.h"
#include "vpf_ScanDetector.h"
#include "vpf_seed_objects.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class VbfDamagedTest : public testing::Test
	{
	protected:
		// This is the only set-up call, and the vbf_ classes created by id in seeds() rely on it
		// too.
		void SetUp() override { vpf_init(); }
	};

	// Puts a copy on the heap and hands its ownership to the returned pointer, so the local
	// original can go out of scope or be reused for the next seed.
	template< class T > ebs_ObjectPtr held( const T& objA ) { return ebs_ObjectPtr( ert_handOver( new T( objA ) ) ); }

	// A small valid rectangle cascade: three filters of two 4 x 3 rectangles each. It is reused
	// below in compact form and inside the roll estimator and the rectangle detector.
	vpf_RectFeature rectSeed()
	{
		vpf_RectFeature fL;
		fL.patchWidthE = 12;
		fL.patchHeightE = 10;
		fL.tblSizeE = 4;
		for( int32 kL = 0; kL < 3; kL++ )
		{
			fL.cntArrE.append( 2 );
			for( int32 rL = 0; rL < 2; rL++ )
			{
				const int32 yL = rL * 3, xL = kL * 2;
				// Offsets count in table rows of 13, one more than the patch width. The largest is
				// 6 * 13 + 8 = 86, inside the 13 x 11 table that such a patch needs.
				for( int32 oL : { yL * 13 + xL, yL * 13 + xL + 4, ( yL + 3 ) * 13 + xL, ( yL + 3 ) * 13 + xL + 4 } ) fL.idxArrE.append( int16( oL ) );
				// The two weights cancel out, so a filter measures the difference between its
				// upper and lower rectangle.
				fL.wgtArrE.append( rL == 0 ? 0.1f : -0.1f );
			}
			fL.thrArrE.append( -1.5f );
			for( int32 iL = 0; iL < 4; iL++ ) fL.actArrE.append( float( iL ) - 1.0f );
			// The middle filter can never reject, while the other two can, so evaluation meets
			// both cases.
			fL.rejArrE.append( kL == 1 ? -1e30f : -0.5f );
		}
		return fL;
	}

	// Builds one valid object per class or form to be damaged. The objects must be consistent as
	// built, since the damage is meant to come only from the changes made to their streams. Later
	// seeds reuse earlier parts: the cascade goes into the sequence and the detectors, and the
	// node features into both node detectors.
	std::vector< ebs_ObjectPtr > seeds()
	{
		// The fixed seed gives the same objects in every run, so a failing stream can be produced
		// again.
		std::mt19937 rngL( 9 );
		std::vector< ebs_ObjectPtr > sL;
		const eim_ByteImage imgL = vbf_fixtures::planted( 40, 34, 4, 3 );
		const vbf_fixtures::Bits bitsL = vbf_fixtures::oracleBits( vbf_fixtures::sampled( imgL, 39, 33, 1 ), 39, 33, 1, 0 );
		// The feature is cut from the bits of the same planted image that run() scans, so
		// undamaged parts have a real pattern to find.
		const vbf_FullFeature fullL = vbf_fixtures::patternFeature( bitsL, 4, 3, 100 );
		sL.push_back( held( fullL ) );
		vbf_CoverFeature coverL;
		coverL.patchWidthE = 3;
		coverL.patchHeightE = 8;
		for( int32 iL = 0; iL < 6; iL++ ) coverL.ptnArrE.append( int32( rngL() ) );
		for( int16 vL : { int16( 40 ), int16( 2 ), int16( 50 ), int16( 1 ) } ) coverL.tfcArrE.append( vL );
		coverL.activityFactorE = 0.5f;
		sL.push_back( held( coverL ) );
		vbf_Loose2x4Feature looseL;
		looseL.patchWidthE = 4;
		looseL.patchHeightE = 16;
		// Some entries pack two bytes, the low one first: 2 | 4 << 8 is 0x0402, as the shift binds
		// more tightly than the or.
		for( int16 vL : { int16( 2 | 4 << 8 ), int16( 0x5A | 2 << 8 ), int16( 3 ), int16( 0 ), int16( 7 ), int16( -1 ) } ) looseL.dataE.append( vL );
		looseL.activityFactorE = 1.0f;
		sL.push_back( held( looseL ) );
		vbf_Loose1x8Feature l18L;
		l18L.patchWidthE = looseL.patchWidthE;
		l18L.patchHeightE = looseL.patchHeightE;
		// The second loose form takes over the same data, so both readers are tried on identical
		// content.
		l18L.dataE = looseL.dataE;
		sL.push_back( held( l18L ) );
		for( uint32 idL : { vbf_L00Tld1x1Ftr_ID, vbf_L01Tld1x1Ftr_ID, vbf_L01Raa2x2Ftr_ID, vbf_L01Rao2x2Ftr_ID, vbf_L01Roo2x2Ftr_ID, vbf_L01Sum2x2Ftr_ID,
		                    vbf_L01Tld2x4Ftr_ID, vbf_L04Tld2x4Ftr_ID, vbf_L01Dns2x4Ftr_ID, vbf_L04Dns2x4Ftr_ID, vbf_L04Dns3x3Ftr_ID, vbf_L06Dns3x3Ftr_ID,
		                    vbf_L06Dns4x4Ftr_ID, vbf_L04Dns2x2Ftr_ID, vbf_I04Dns2x2Ftr_ID, vbf_I04Dns2x4Ftr_ID, vbf_I04Tld2x4Ftr_ID, vbf_W16Dns3x3Ftr_ID,
		                    vbf_W16Dns4x4Ftr_ID, vbf_L06DnsNx4x4Ftr_ID, vbf_L01Cpt4x4Ftr_ID, vbf_L04Cpt4x4Ftr_ID, vbf_L04Cpt6x6Ftr_ID } )
		{
			ebs_ObjectPtr pL( ert_handOver( vbf_create( idL ) ) );
			// The cast is unchecked, so each id in the list must belong to a class derived from
			// vbf_WordFeature.
			vbf_WordFeature& wL = static_cast< vbf_WordFeature& >( *pL );
			wL.patchWidthE = 16;
			wL.patchHeightE = 12;
			wL.activityFactorE = 0.25f;
			wL.layersE = 2;
			wL.xOffE = 3;
			wL.yOffE = 1;
			// The required sizes are asked for only after patch size, layers and offsets are set,
			// so the arrays are filled to match that geometry. The mask clears the top bit of
			// every four-bit group, which also keeps the words from being negative.
			for( int64 iL = 0; iL < wL.requiredWords(); iL++ ) wL.dataArrE.append( int32( rngL() & 0x77777777u ) );
			for( int64 iL = 0; iL < wL.requiredTable(); iL++ ) wL.tableE.append( int16( rngL() % 9u ) );
			// Threshold words are filled only for features of the weight form; the count is
			// derived from the table size, with a divisor that depends on the class.
			if( wL.form() == vbf_WordFeature::weightForm )
				for( int64 iL = 0; iL < 4 * wL.requiredTable() / ( idL == vbf_W16Dns3x3Ftr_ID ? 30 : 29 ); iL++ ) wL.thrWordsE.append( int32( rngL() & 0x77777777u ) );
			sL.push_back( pL );
		}
		vbf_Cascade casL;
		casL.featureArrE.append() = fullL;
		// Features and thresholds are parallel arrays, so each feature is appended together with
		// its threshold.
		casL.thrArrE.append( 0.0f );
		casL.featureArrE.append() = coverL;
		casL.thrArrE.append( -1.0f );
		sL.push_back( held( casL ) );
		vbf_Sequence seqL;
		// The sequence takes both arrays from the cascade and adds one weight per feature.
		seqL.featureArrE = casL.featureArrE;
		seqL.thrArrE = casL.thrArrE;
		seqL.wgtArrE.append( 2.0f );
		seqL.wgtArrE.append( 0.5f );
		sL.push_back( held( seqL ) );
		sL.push_back( held( vbf_BitParam( 3, 1 ) ) );
		vbf_Scanner scanL;
		scanL.patchWidthE = 10;
		scanL.patchHeightE = 12;
		sL.push_back( held( scanL ) );
		vbf_LocalScanner localL;
		localL.patchWidthE = 6;
		localL.patchHeightE = 5;
		localL.scaleExpE = 1;
		sL.push_back( held( localL ) );
		vbf_LocalScanInfo infoL;
		// The object is reset before the first entry is added, and the two entries then fill its
		// parallel data.
		infoL.reset();
		infoL.add( 4, 0.5f );
		infoL.add( 9, 0.25f );
		infoL.levelsE = 2;
		sL.push_back( held( infoL ) );
		// node detectors of a three-node graph with 6 x 6 patterns, one level and two
		vbf_LocalScanDetector nodeL;
		nodeL.patchWidthE = nodeL.patchHeightE = 6;
		nodeL.scanWidthE = nodeL.scanHeightE = 4;
		egp_SpatialGraph graphL;
		ebs_ObjectArr nodeFeaturesL;
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_SpatialNode& gL = static_cast< egp_SpatialNode& >( graphL.addNode() );
			gL.idE = iL;
			// The nodes lie at (10, 12), (19, 17) and (28, 12). The same positions go into the
			// graph and into nodesE, and every array filled in this loop has one entry per node in
			// the same order.
			gL.posE = ets_Float3DVec( float( 10 + 9 * iL ), float( 12 + 5 * ( iL % 2 ) ), 0 );
			nodeL.nodesE.append( ets_Float2DVec( gL.posE.x, gL.posE.y ) );
			nodeL.nodeNamesE.push_back( ebs_String( iL == 1 ? "-" : "n" ) );
			nodeL.nodeLabelsE.push_back( ebs_String( "l" ) );
			// The 6 x 6 pattern starts three pixels left of its node, at 7 for the node at 10, so
			// it is centred on the node in x.
			nodeFeaturesL.append() = vbf_fixtures::patternFeature( bitsL, 7 + 9 * iL, 9, 2, 6, 6 );
		}
		nodeL.refGraphE = graphL;
		nodeL.featureArrE = nodeFeaturesL;
		nodeL.bitParamE = vbf_BitParam( 1, 0 );
		sL.push_back( held( nodeL ) );
		vbf_AdvancedLocalScanDetector advL;
		advL.patchWidthE = advL.patchHeightE = 6;
		advL.scanWidthE = advL.scanHeightE = 4;
		advL.refGraphE = graphL;
		advL.nodesE = nodeL.nodesE;
		advL.nodeNamesE = nodeL.nodeNamesE;
		advL.nodeLabelsE = nodeL.nodeLabelsE;
		// With two levels the features are nested one step deeper: each level has its own array of
		// node features and its own bit parameters, and both lists must have the same length.
		ebs_ObjectArr nodeLevelsL, nodeParamsL;
		nodeLevelsL.append() = nodeFeaturesL;
		nodeLevelsL.append() = nodeFeaturesL;
		nodeParamsL.append() = vbf_BitParam( 1, 0 );
		nodeParamsL.append() = vbf_BitParam( 2, 1 );
		advL.featureArrE = nodeLevelsL;
		advL.bitParamE = nodeParamsL;
		advL.sequentialFilterE = true;
		advL.outlierDistanceE = 3.0f;
		advL.keepInputNodesE = true;
		sL.push_back( held( advL ) );
		vbf_ScanDetector detL;
		ebs_ObjectArr featuresL, paramsL;
		// Each channel is a feature with its bit parameters at the same index; one channel is a
		// cascade and the other a single feature.
		featuresL.append() = casL;
		paramsL.append() = vbf_BitParam( 1, 0 );
		featuresL.append() = fullL;
		paramsL.append() = vbf_BitParam( 2, 0 );
		detL.featureE = featuresL;
		detL.bitParamE = paramsL;
		detL.preScanStrideE = 2;
		detL.preScanLevelE = 1;
		detL.maxDefScaleE = 1.3f;
		sL.push_back( held( detL ) );
		// the same detector with a grey patch feature after its bit channels
		vpf_ScanDetector pixDetL;
		// The cast picks the assignment from a general object, which lets this detector take over
		// the settings of a detector of another class.
		pixDetL = static_cast< const ebs_Object& >( detL );
		vpf_PixelFeature patchL;
		patchL.patchWidthE = 5;
		patchL.patchHeightE = 6;
		// A 5 x 6 patch needs 30 entries. The thresholds run from -0.4 to 0.4 across each row.
		for( int32 iL = 0; iL < 30; iL++ )
		{
			patchL.thrArrE.append( float( iL % 5 ) * 0.2f - 0.4f );
			patchL.wgtArrE.append( 1.0f );
		}
		pixDetL.patchFeatureE = patchL;
		sL.push_back( held( pixDetL ) );
		sL.push_back( held( vpf_Scanner() ) );

		const vpf_RectFeature rectL = rectSeed();
		sL.push_back( held( rectL ) );
		sL.push_back( held( vpf_CompactRectFeature( rectL ) ) );
		vpf_RollEstimator estL;
		estL.featureArrE.append() = rectL;
		estL.featureArrE.append() = rectL;
		sL.push_back( held( estL ) );
		vpf_SatScanner satScanL;
		sL.push_back( held( satScanL ) );
		vpf_SatFeature sfL;
		ebs_ObjectArr stepsL;
		stepsL.append() = rectL;
		// The same one-step cascade serves as main and as preliminary feature, so both references
		// are present in the stream.
		sfL.mainFeatureRefE = stepsL;
		sfL.preFeatureRefE = stepsL;
		sfL.preScanStrideE = 2;
		sfL.rollEstimatorRefE = estL;
		sL.push_back( held( sfL ) );
		vpf_SatDetector satL;
		// The channel feature with its cascades and roll estimator is nested inside the detector,
		// so damage can also strike deep within the stream.
		satL.featureE = sfL;
		satL.maxDefScaleE = 1.5f;
		satL.minContrastE = 1.0f;
		satL.compactFeaturesE = true;
		sL.push_back( held( satL ) );

		for( const ebs_ObjectPtr& pL : vpf_seeds::pixelObjects() ) sL.push_back( pL );
		return sL;
	}

	/** evaluates or runs what was read; errors are the library's */
	void run( ebs_Object& objA )
	{
		const eim_ByteImage imgL = vbf_fixtures::planted( 40, 34, 4, 3 );
		// The first branch that matches runs the object and returns, so the order of the tests
		// decides for a class that fits several. An object that fits none has only been read.
		if( objA.isKindOf( vbf_classId( vbf_Feature_ID ) ) )
		{
			// every patch width a feature may have read (at most 4096) and one more word
			std::vector< uint32 > windowL( 4098, 0x5a5a5a5au );
			static_cast< const vbf_Feature& >( objA ).activity( windowL.data() );
			return;
		}
		if( objA.isKindOf( vbf_classId( vbf_Detector_ID ) ) )
		{
			ets_Float3DVecArr ulsL, inL;
			ebs_FloatArr actL;
			const vbf_Detector& dL = static_cast< const vbf_Detector& >( objA );
			dL.process( imgL, ulsL, actL );
			inL.append( ets_Float3DVec( 3, 2, 1.0f ) );
			// This start position is far outside the 40 x 34 image, to the right and above it, so
			// the detector has to cope with windows that cannot be read there.
			inL.append( ets_Float3DVec( 300, -20, 1.1f ) );
			dL.process( imgL, inL, ulsL, actL );
			return;
		}
		if( objA.isKindOf( vbf_classId( vbf_Scanner_ID ) ) )
		{
			vbf_Scanner& sL = static_cast< vbf_Scanner& >( objA );
			// An image must be assigned before the scan is advanced. The loops then run until the
			// scanner reports its end, whatever patch size and scale were read.
			sL.assignImage( imgL, vbf_BitParam() );
			while( sL.next( 1 ) ) {}
			while( sL.nextScale() ) {}
			return;
		}
		if( objA.isKindOf( vbf_classId( vbf_LocalScanner_ID ) ) )
		{
			vbf_LocalScanner& sL = static_cast< vbf_LocalScanner& >( objA );
			sL.assignImage( imgL, vbf_BitParam() );
			// The inner loop comes first because the first phase is already current after
			// assigning the image; nextPhase() is asked only when a phase is used up.
			do
				while( sL.next() ) {}
			while( sL.nextPhase() );
			return;
		}
		if( objA.isKindOf( vbf_classId( vbf_LocalDetector_ID ) ) )
		{
			const vbf_NodeScanDetector& dL = static_cast< const vbf_NodeScanDetector& >( objA );
			// A damaged stream can be read without its reference graph, and then there are no
			// nodes to start from.
			if( dL.refGraphE.isEmpty() ) return;
			egp_SpatialGraph inL = static_cast< const egp_SpatialGraph& >( *dL.refGraphE.ptr() ), outL;
			// The nodes are moved a little from the reference, so the detector has an offset to
			// deal with.
			for( int32 iL = 0; iL < inL.nodeCount(); iL++ ) inL.node( iL ).posE = inL.node( iL ).posE + ets_Float3DVec( 1, 2, 0 );
			dL.process( imgL, inL, outL );
			return;
		}
		if( objA.isKindOf( vbf_classId( vbf_LocalScanInfo_ID ) ) )
		{
			vbf_LocalScanInfo& iL = static_cast< vbf_LocalScanInfo& >( objA );
			vbf_LocalScanner sL;
			sL.patchWidthE = sL.patchHeightE = 4;
			sL.assignImage( imgL, vbf_BitParam() );
			// The loop takes its length from the array that was read, not from the two entries of
			// the seed, because damage may have changed it.
			for( int32 kL = 0; kL < iL.idxArrE.size(); kL++ ) iL.set( 1, kL, 0.5f );
			iL.update( 1, sL );
			iL.score();
			return;
		}
		if( objA.isKindOf( vpf_classId( vpf_ScanDetector_ID ) ) )
		{
			ets_Float3DVecArr ulsL, inL;
			ebs_FloatArr actL;
			const vpf_ScanDetector& dL = static_cast< const vpf_ScanDetector& >( objA );
			dL.scan( imgL, ulsL, actL );
			inL.append( ets_Float3DVec( 3, 2, 1.0f ) );
			dL.process( imgL, inL, ulsL, actL );
			return;
		}
		if( objA.isKindOf( vpf_classId( vpf_Scanner_ID ) ) )
		{
			vpf_Scanner& sL = static_cast< vpf_Scanner& >( objA );
			sL.assignImage( imgL, vbf_BitParam() );
			eim_ByteImage greyL;
			std::vector< uint16 > lineL;
			// The grey image is made before asking for the next scale, so the first scale is
			// covered as well.
			do vpf_greyImage( sL, greyL, lineL );
			while( sL.nextScale() );
			return;
		}
		if( objA.isKindOf( vpf_classId( vpf_LocalDetector_ID ) ) )
		{
			const vpf_LocalDetector& dL = static_cast< const vpf_LocalDetector& >( objA );
			if( dL.refGraphE.isEmpty() ) return;
			egp_SpatialGraph inL = static_cast< const egp_SpatialGraph& >( *dL.refGraphE.ptr() ), outL;
			for( int32 iL = 0; iL < inL.nodeCount(); iL++ ) inL.node( iL ).posE = inL.node( iL ).posE + ets_Float3DVec( 12, 9, 0 );
			dL.process( imgL, inL, outL );
			return;
		}
		if( objA.isKindOf( vpf_classId( vpf_PyramidSatDetector_ID ) ) )
		{
			vde_DetInfoArr infoL;
			vpf_PyramidSatDetector& dL = static_cast< vpf_PyramidSatDetector& >( objA );
			dL.setRollRange( -90.0f, 180.0f );
			// The channel count comes from the object read. Each channel gets its parameters and
			// is processed on its own before process() runs over the whole detector.
			for( int32 kL = 0; kL < dL.channels(); kL++ )
			{
				dL.setChannelParameter( kL, 4.0f, 9.0f );
				dL.pyramidProcess( kL, imgL, infoL );
			}
			dL.process( imgL, infoL );
			return;
		}
		if( objA.isKindOf( vpf_classId( vpf_SatDetector_ID ) ) )
		{
			vde_DetInfoArr infoL;
			vpf_SatDetector& dL = static_cast< vpf_SatDetector& >( objA );
			dL.setRollRange( -45.0f, 90.0f );
			dL.process( imgL, infoL );
			return;
		}
		if( objA.isKindOf( vpf_classId( vpf_SatScanner_ID ) ) )
		{
			const vpf_SatScanner& sL = static_cast< const vpf_SatScanner& >( objA );
			// The scan covers only part of the image, so positions are relative to a region that
			// does not start at 0.
			sL.assign( imgL, ets_IntRect( 2, 2, 30, 30 ) );
			while( sL.next( 3 ) ) {}
			while( sL.nextScale() ) {}
			return;
		}
		// the channel features of the detectors are run by their detectors
		const bool channelL = objA.isKindOf( vpf_classId( vpf_SatFeature_ID ) ) || objA.isKindOf( vpf_classId( vpf_PyramidSatFeature_ID ) ) ||
		                      objA.isKindOf( vpf_classId( vpf_PoseFeature_ID ) );
		// Channel features count as features too, but are left out here because they are not
		// evaluated on a plain patch.
		if( objA.isKindOf( vpf_classId( vpf_Feature_ID ) ) && !channelL )
		{
			const vpf_Feature& fL = static_cast< const vpf_Feature& >( objA );
			// Sizes from a damaged stream can be very large, so they are widened before one is
			// added and they are multiplied: 65536 * 65536 would not fit in 32 bits.
			const int64 wL = int64( fL.patchWidth() ) + 1, hL = int64( fL.patchHeight() ) + 1;
			// Patches above a million entries are skipped, which bounds the memory and time spent
			// on one damaged object.
			if( wL * hL > 1000000 ) return;
			if( objA.isKindOf( vpf_classId( vpf_RectFeature_ID ) ) || objA.isKindOf( vpf_classId( vpf_CompactRectFeature_ID ) ) )
			{
				std::vector< uint32 > tableL( size_t( wL * hL ), 0u );
				for( size_t iL = 0; iL < tableL.size(); iL++ ) tableL[ iL ] = uint32( iL * 37u );
				fL.activity( tableL.data(), int32( wL ), 0.05f );
			}
			// The compact form is evaluated on tables only, while the plain rectangle feature
			// takes both ways, first on a table and then on pixels.
			if( !objA.isKindOf( vpf_classId( vpf_CompactRectFeature_ID ) ) )
			{
				// the pixel features read their patch with the patch width as row stride
				std::vector< uint8 > pixL( size_t( wL * hL ) );
				for( size_t iL = 0; iL < pixL.size(); iL++ ) pixL[ iL ] = uint8( iL * 29u );
				// wL is the patch width plus one, so the stride is wL - 1. The buffer is one row
				// and one column larger than the patch.
				fL.activity( pixL.data(), int32( wL - 1 ), 99.0f, 0.1f );
				fL.activity( pixL.data(), int32( wL - 1 ) );
			}
			return;
		}
		if( objA.isKindOf( vpf_classId( vpf_EigenShapeMap_ID ) ) )
		{
			const vpf_EigenShapeMap& mL = static_cast< const vpf_EigenShapeMap& >( objA );
			egp_SpatialGraph outL;
			// The map's own reference graph is the input, so its node count comes from the same
			// stream as the map.
			mL.map( mL.refGraphE, outL );
			return;
		}
		if( objA.isKindOf( vpf_classId( vpf_RollEstimator_ID ) ) )
		{
			const vpf_RollEstimator& eL = static_cast< const vpf_RollEstimator& >( objA );
			int64 wL = 1, hL = 1;
			for( int32 iL = 0; iL < eL.featureArrE.size(); iL++ )
			{
				const vpf_Feature& fL = static_cast< const vpf_Feature& >( eL.featureArrE.object( iL ) );
				// One square table has to hold every feature, also with width and height
				// exchanged, so its side is the largest dimension plus one. Two 12 x 10 features
				// give 13 x 13; an empty list leaves 1 x 1.
				wL = std::max( wL, int64( std::max( fL.patchWidth(), fL.patchHeight() ) ) + 1 );
				hL = wL;
			}
			if( wL * hL > 1000000 ) return;
			std::vector< uint32 > tableL( size_t( wL * hL ), 3u );
			float bestL;
			eL.estimate( tableL.data(), int32( wL ), 0.1f, 0.0f, 360.0f, &bestL );
		}
	}
}

TEST_F( VbfDamagedTest, DamagedStreamsNeverCrashTheReaders )
{
	// The seeds are built inside the test body, after SetUp() has run, because creating them by id
	// needs the initialised library.
	damaged_streams::check( seeds(), 70, []( ebs_Object& objA ) { run( objA ); } );
}
