// Damaged streams of the network classes: truncations and bit flips of both stream forms
// either read (and then run on a front image of the network's size) or fail with the
// library's error; nothing crashes or reads outside its data.

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "damaged_streams.h"
#include "esm_MemStream.h"
#include "eim_ByteImage.h"
#include "vin_Feature.h"
#include "vin_Init.h"
#include "vin_Int8Layers.h"
#include "vin_TileMerge.h"
#include "vlf_Init.h"
#include "vlf_TiledDetector.h"
#include "vin_Tracers.h"
#include "vin_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vin_fixtures;

namespace
{
	// Feeds damaged copies of valid network objects to the stream readers and puts whatever was
	// still readable to work. seeds() builds the valid objects, damaged_streams::check() takes
	// them together with a callback, and run() chooses by class how an object is exercised. Since
	// damage can change sizes as well as values, several branches of run() give up on very large
	// windows before allocating images for them. Where work stacks are used, they must be empty
	// again afterwards.
	class VinDamagedTest : public testing::Test
	{
	protected:
		void SetUp() override { vin_init(); }
	};

	// The generators have fixed seeds, so each run starts from the same objects. Every entry is a
	// clone, which lets the local networks be changed or reused after they have been stored.
	std::vector< ebs_ObjectPtr > seeds()
	{
		std::mt19937 rngL( 15 );
		std::ostringstream oL;
		std::vector< ebs_ObjectPtr > sL;
		vin_NetStack netL = smallNet( rngL, oL );
		netL.layerArrE.append() = maxPool( 1, vin_ImageSize( 2, 1 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 1, 1 ), oL );
		vin_NetStack secondL;
		secondL.layerArrE.append() = conv( 2, 2, vin_ImageSize( 2, 2 ), ets_Int2DVec( 2, 1 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 3, 2 ), rngL, oL );
		secondL.layerArrE.append() = norm( 2, 3, 2, 0.01f, oL );
		secondL.layerArrE.append() = area< vin_ClinActLayer >( vin_ImageSize( 6, 2 ), "clip", oL );
		secondL.layerArrE.append() = area< vin_RlinActLayer >( vin_ImageSize( 6, 2 ), "rlin", oL );
		vin_BiasedFermiLayer fermiL;
		fermiL.rAreaE = vin_ImageSize( 6, 2 );
		fermiL.biasE = randomImage( 6, 2, rngL );
		for( const vin_NetStack* nL : { &netL, &secondL } )
		{
			sL.push_back( nL->clone() );
			// The converted network is held only by a temporary reference, so it is cloned before
			// that reference goes away.
			sL.push_back( nL->convertToInt8().ptr()->clone() );
		}
		// The Fermi layer joins after the loop, so the second network is stored with it in float
		// form only; the clones made above do not have it.
		secondL.layerArrE.append() = fermiL;
		sL.push_back( secondL.clone() );
		vin_Feature featureL;
		// The patch size is taken from the network, because a feature whose patch differs from the
		// front area fails its integrity check.
		featureL.patchWidthE = netL.fArea().w;
		featureL.patchHeightE = netL.fArea().h;
		featureL.normalizeVarianceE = true;
		featureL.netE = netL;
		sL.push_back( featureL.clone() );
		vin_Int8Feature int8FeatureL;
		int8FeatureL.patchWidthE = featureL.patchWidthE;
		int8FeatureL.patchHeightE = featureL.patchHeightE;
		int8FeatureL.normalizeVarianceE = true;
		int8FeatureL.groundVarianceE = 2.0f;
		int8FeatureL.netE = *netL.convertToInt8().ptr();
		sL.push_back( int8FeatureL.clone() );
		vin_NetTracer tracerL;
		tracerL.netE = netL;
		tracerL.actIndexE = 0;
		tracerL.xIndexE = 0;
		tracerL.yIndexE = 0;
		tracerL.transLimitE = 2.0f;
		// The copy keeps the indices and the limit of the float tracer and changes the network, so
		// the sequence covers a float and an int8 tracer.
		vin_NetTracer int8TracerL = tracerL;
		int8TracerL.netE = *netL.convertToInt8().ptr();
		int8TracerL.warpInputE = true;
		int8TracerL.rollIndexE = 0;
		vin_TracerSequence sequenceL;
		sequenceL.tracerArrE.append() = tracerL;
		sequenceL.tracerArrE.append() = int8TracerL;
		sequenceL.sampleSizeE = vlf_PatchSize( 28, 10 );
		sL.push_back( sequenceL.clone() );
		std::mt19937 tileRngL( 17 );
		vin_TileMergeScanTracer tileMergeL;
		tileMergeL.tileNetE = full( vin_ImageSize( 4, 4 ), vin_ImageSize( 2, 1 ), tileRngL, oL );
		// The sizes fit together: a tile gives 2 x 1 values, and a 4 x 2 front has room for 2 x 2
		// such tiles.
		tileMergeL.mergeNetE = full( vin_ImageSize( 4, 2 ), vin_ImageSize( 1, 1 ), tileRngL, oL );
		tileMergeL.actIndexE = 0;
		sL.push_back( tileMergeL.clone() );
		vin_TileMergeScanInt8Tracer tileMerge8L;
		// The reference holds a general object, so it is cast to vin_Net to reach the conversion.
		tileMerge8L.tileNetE = static_cast< const vin_Net& >( *tileMergeL.tileNetE.ptr() ).convertToInt8();
		tileMerge8L.mergeNetE = static_cast< const vin_Net& >( *tileMergeL.mergeNetE.ptr() ).convertToInt8();
		tileMerge8L.actIndexE = 0;
		tileMerge8L.optimizedTilingE = false;
		sL.push_back( tileMerge8L.clone() );
		vlf_TiledDetector tiledL;
		vlf_Specs specsL;
		specsL.refDistanceE.valueE = 8.0f;
		// The specs are set after the stand-alone tracer was cloned and before the detector
		// receives it, so only the detector's tracer carries them.
		tileMergeL.specsRefE = specsL;
		tiledL.scanTracerE = tileMergeL;
		tiledL.localTracerE = tracerL;
		tiledL.tileSizeE = vlf_PatchSize( 4, 4 );
		tiledL.minDistanceE = 8.0f;
		tiledL.maxDistanceE = 20.0f;
		tiledL.setRollRange( -45.0f, 180.0f );
		tiledL.globalLoggerE.collectDistanceE = 5.0f;
		sL.push_back( tiledL.clone() );
		vin_Region regionL;
		regionL.sizeE = vin_ImageSize( 3, 4 );
		sL.push_back( regionL.clone() );
		return sL;
	}

	// The branches go by class and each returns when done. An object that fits none of them has
	// been read and is not used further.
	void run( ebs_Object& objA )
	{
		// The low twelve bits of the class number are the index into the library's class table.
		if( objA.isKindOf( vlf_classIdArrG[ vlf_TiledDetector_ID & 0xFFF ] ) )
		{
			eim_ByteImage imageL( 40, 30, false );
			// The cast keeps the product modulo 256, for example 24 x 11 = 264 becomes 8, which
			// gives a repeatable pattern that is not flat.
			for( int32 iL = 0; iL < imageL.size(); iL++ ) imageL.data()[ iL ] = uint8( iL * 11 );
			vde_DetInfoArr infoL;
			EXPECT_GE( static_cast< const vlf_TiledDetector& >( objA ).process( imageL, infoL ), 1 );
			return;
		}
		if( objA.isKindOf( vin_classId( vin_TileMergeScanTracer_ID ) ) || objA.isKindOf( vin_classId( vin_TileMergeScanInt8Tracer_ID ) ) )
		{
			eim_ByteImage imageL( 40, 30, false );
			for( int32 iL = 0; iL < imageL.size(); iL++ ) imageL.data()[ iL ] = uint8( iL * 7 );
			vlf_Tracer& tL = static_cast< vlf_Tracer& >( objA );
			// The tiling has to be set up on the same image before evaluate() asks for a position
			// in it.
			tL.initTiling( imageL, 0, 0, 4, 4, 6, 4 );
			vlf_WayPoint pointL;
			pointL.posE = ets_Float2DVec( 12, 8 );
			tL.evaluate( imageL, pointL );
			// Whatever the evaluation pushed on the way point's stack must have been popped again.
			EXPECT_EQ( pointL.stackE.size(), 0 );
			return;
		}
		if( objA.isKindOf( vin_classId( vin_TracerSequence_ID ) ) || objA.isKindOf( vin_classId( vin_NetTracer_ID ) ) )
		{
			eim_ByteImage imageL( 40, 30, false );
			for( int32 iL = 0; iL < imageL.size(); iL++ ) imageL.data()[ iL ] = uint8( iL * 13 );
			vlf_WayPoint pointL;
			pointL.posE = ets_Float2DVec( 20, 15 );
			// oversized windows are not sampled
			const vlf_Tracer& tL = static_cast< const vlf_Tracer& >( objA );
			const vin_TracerSequence* sL = dynamic_cast< const vin_TracerSequence* >( &objA );
			if( sL != nullptr )
				for( int32 iL = 0; iL < sL->tracerArrE.size(); iL++ )
				{
					const vin_NetTracer* nL = dynamic_cast< const vin_NetTracer* >( sL->tracerArrE.objectPtr( iL ).ptr() );
					// One oversized tracer skips the whole sequence. The network is tested first,
					// and the product is formed in 64 bits because damaged sizes such as 50000 x
					// 50000 exceed the 32-bit range.
					if( nL != nullptr && nL->currentNet() != nullptr && int64( nL->sampleSize().widthE ) * nL->sampleSize().heightE > 1000000 ) return;
				}
			tL.evaluate( imageL, pointL );
			return;
		}
		if( objA.isKindOf( vin_classId( vin_Feature_ID ) ) || objA.isKindOf( vin_classId( vin_Int8Feature_ID ) ) )
		{
			const vlf_Feature& fL = static_cast< const vlf_Feature& >( objA );
			if( int64( fL.patchWidth() ) * fL.patchHeight() > 1000000 ) return;
			// The image is one pixel larger each way than the window, so the window ends inside
			// it.
			eim_ByteImage imageL( fL.patchWidth() + 1, fL.patchHeight() + 1, false );
			for( int32 iL = 0; iL < imageL.size(); iL++ ) imageL.data()[ iL ] = uint8( iL * 37 );
			ebs_IntArr sumsL, squaresL;
			vlf_Patch patchL;
			patchL.setImage( imageL, sumsL, squaresL );
			patchL.widthE = fL.patchWidth();
			patchL.heightE = fL.patchHeight();
			fL.activity( patchL );
			vlf_Opinion opinionL;
			fL.evaluate( patchL, opinionL );
			return;
		}
		if( objA.isKindOf( vin_classId( vin_Net_ID ) ) )
		{
			const vin_Net& nL = static_cast< const vin_Net& >( objA );
			// Both ends are limited, since the front image and the result are each allocated from
			// sizes that came out of the stream.
			if( nL.fArea().area() > 1000000 || nL.rArea().area() > 1000000 ) return;
			std::mt19937 rngL( 1 );
			const vin_Image fL = randomImage( nL.fArea().w, nL.fArea().h, rngL );
			nL.fwdValue( fL );
			return;
		}
		if( objA.isKindOf( vin_classId( vin_Int8Net_ID ) ) )
		{
			const vin_Int8Net& nL = static_cast< const vin_Int8Net& >( objA );
			if( nL.fArea().area() > 1000000 || nL.rArea().area() > 1000000 ) return;
			vin_Int8Image fL;
			fL.size( nL.fArea().w, nL.fArea().h, 33, -6 );
			ebs_ObjectStack stackL;
			vin_Int8Image rL;
			rL.size( nL.rArea().w, nL.rArea().h, 0, 0 );
			nL.fwdMap( fL, rL, stackL );
			// Work images taken from the stack during the pass have to be given back by its end.
			EXPECT_EQ( stackL.size(), 0 );
		}
	}
}

TEST_F( VinDamagedTest, DamagedStreamsNeverCrashTheReaders )
{
	// The seeds are built in the test body, after SetUp has initialised the library; static data
	// would be built before that.
	damaged_streams::check( seeds(), 71, []( ebs_Object& objA ) { run( objA ); } );
}
