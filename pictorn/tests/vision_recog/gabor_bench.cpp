// The Gabor feature vector creator on one face (128 x 128 working image, 3 levels x 8
// directions, jets at 4 nodes) against a plain float Gabor convolution of the same working
// image with OpenCV (cv::getGaborKernel and cv::filter2D for each of the 24 kernels, real and
// imaginary part, magnitudes read at the same nodes; one thread; in gabor_bench_cv.cpp, apart
// from the library's headers, whose integer names clash with OpenCV's).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>


#include "eim_ByteImage.h"
#include "gabor_bench_texture.h"
#include "recog_graph.h"
#include "vfr_GaborCreators.h"
#include "vfr_Init.h"

namespace
{
	eim_ByteImage texture()
	{
		eim_ByteImage iL( gabor_bench::SIDE, gabor_bench::SIDE, true );
		const std::vector< unsigned char > pL = gabor_bench::texture();
		std::copy( pL.begin(), pL.end(), iL.data() );
		return iL;
	}

	egp_SpatialGraph face() { return rft_graph( { { 0, { 54, 60 } }, { 1, { 94, 60 } }, { 2, { 74, 90 } }, { 3, { 74, 110 } } } ); }

	vfr_GaborFeatureVectorCreator creator()
	{
		vfr_GaborFeatureVectorCreator cL;
		cL.refGraphE = face();
		cL.eyeDistanceE = 40.0f;
		cL.gaborParamE.init( 3, 8, M_PI / 2, 1 / std::sqrt( 2.0 ), 2 * M_PI, 1.0 );
		return cL;
	}
}

static void BM_GaborCreatorPerFace( benchmark::State& stateA )
{
	vfr_init();
	const vfr_GaborFeatureVectorCreator cL = creator();
	const eim_ByteImage imageL = texture();
	const egp_SpatialGraph faceL = face();
	ets_FloatVec vL;
	for( auto _ : stateA )
	{
		cL.process( imageL, faceL, vL );
		benchmark::DoNotOptimize( vL.data() );
	}
}
BENCHMARK( BM_GaborCreatorPerFace )->Unit( benchmark::kMicrosecond );


BENCHMARK_MAIN();
