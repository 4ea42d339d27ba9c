// Bit images and rectangle features: the scanner's integer bit-image build against two
// OpenCV box filters and a compare of the same image, and packed against float rectangle
// cascades on the same windows.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "cv_reference.h"
#include "vbf_Init.h"
#include "vbf_Scanner.h"
#include "vbf_fixtures.h"
#include "vpf_Init.h"
#include "vpf_RectFeature.h"

namespace
{
	// The image is built once, at the first call, and shared by both image benchmarks, so they
	// work on the same pixels.
	const eim_ByteImage& photo()
	{
		static const eim_ByteImage imageL = vbf_fixtures::planted( 640, 480, 300, 200 );
		return imageL;
	}

	void BM_BitImage( benchmark::State& stateA )
	{
		vbf_init();
		vbf_Scanner sL;
		sL.maxScaleE = 1.0f;
		for( auto _ : stateA )
		{
			sL.assignImage( photo(), vbf_BitParam( 2, 0 ) );
			// Using one bit of the result keeps the compiler from dropping the work as unused.
			benchmark::DoNotOptimize( sL.bit( 10, 10 ) );
		}
	}
	BENCHMARK( BM_BitImage );

	void BM_BoxFilterCompare( benchmark::State& stateA )
	{
		// The pixels are copied before the loop, so the copy is not timed.
		const std::vector< uint8_t > pixL( photo().data(), photo().data() + photo().size() );
		std::vector< int > outerL, innerL;
		std::vector< bool > bitsL( pixL.size() );
		for( auto _ : stateA )
		{
			cv_reference::boxSums( pixL.data(), 640, 480, 2, outerL );
			cv_reference::boxSums( pixL.data(), 640, 480, 0, innerL );
			// Radius 2 covers 5 x 5 = 25 pixels and radius 0 the pixel itself. Multiplying by 25
			// compares the pixel with the mean around it without a division.
			for( size_t iL = 0; iL < bitsL.size(); iL++ ) bitsL[ iL ] = 25 * innerL[ iL ] > outerL[ iL ];
			benchmark::DoNotOptimize( bitsL );
		}
	}
	BENCHMARK( BM_BoxFilterCompare );

	/** a 24 x 24 cascade of 20 filters in 4 stages, and a 64 x 64 table of noise */
	struct RectCase
	{
		vpf_RectFeature rect;
		vpf_CompactRectFeature compact;
		std::vector< uint32 > table;
		RectCase()
		{
			vpf_init();
			std::mt19937 rngL( 1 );
			std::uniform_real_distribution< float > uL( -1.0f, 1.0f );
			rect.patchWidthE = rect.patchHeightE = 24;
			rect.tblSizeE = 8;
			for( int32 kL = 0; kL < 20; kL++ )
			{
				rect.cntArrE.append( 2 );
				for( int32 rL = 0; rL < 2; rL++ )
				{
					// Corners go up to 15 and the rectangles are 8 wide, so the far edge is at
					// most 23. A table row for a 24-pixel patch has 25 entries; the largest offset
					// is 23 * 25 + 23 = 598, within 625.
					const int32 xL = int32( rngL() % 16u ), yL = int32( rngL() % 16u );
					for( int32 oL : { yL * 25 + xL, yL * 25 + xL + 8, ( yL + 8 ) * 25 + xL, ( yL + 8 ) * 25 + xL + 8 } ) rect.idxArrE.append( int16( oL ) );
					rect.wgtArrE.append( uL( rngL ) / 64.0f );
				}
				rect.thrArrE.append( -4.0f );
				for( int32 iL = 0; iL < 8; iL++ ) rect.actArrE.append( uL( rngL ) + 0.3f );
				// Only filters 4, 9, 14 and 19 can reject, which makes four stages of five; the
				// bound of -1e30 elsewhere is out of reach.
				rect.rejArrE.append( kL % 5 == 4 ? 0.0f : -1e30f );
			}
			// The conversion has to come after the loop, so that both forms hold the same filters.
			compact = rect;
			std::vector< uint8 > pixL( 64 * 64 );
			for( uint8& vL : pixL ) vL = uint8( rngL() % 256u );
			// The table has one row and one column more than the image, hence the row stride of 65
			// below.
			table.resize( 65 * 65 );
			vpf_patchTable( pixL.data(), 64, 64, 64, table.data() );
		}
	};

	const RectCase& rectCase()
	{
		static const RectCase caseL;
		return caseL;
	}

	template< bool CompactT > void BM_RectWindows( benchmark::State& stateA )
	{
		const RectCase& cL = rectCase();
		// Both forms are called through the base class, so the call itself costs the same in each.
		const vpf_Feature& fL = CompactT ? static_cast< const vpf_Feature& >( cL.compact ) : static_cast< const vpf_Feature& >( cL.rect );
		for( auto _ : stateA )
		{
			float sL = 0.0f;
			// A 24-pixel window fits at positions 0 to 40, which gives the 41 * 41 windows counted
			// as items below.
			for( int32 yL = 0; yL + 24 <= 64; yL++ )
				for( int32 xL = 0; xL + 24 <= 64; xL++ ) sL += fL.activity( cL.table.data() + yL * 65 + xL, 65, 0.02f );
			benchmark::DoNotOptimize( sL );
		}
		stateA.SetItemsProcessed( stateA.iterations() * 41 * 41 );
	}
	BENCHMARK_TEMPLATE( BM_RectWindows, false );
	BENCHMARK_TEMPLATE( BM_RectWindows, true );
}

BENCHMARK_MAIN();
