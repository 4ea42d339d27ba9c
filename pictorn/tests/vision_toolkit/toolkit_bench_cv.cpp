// OpenCV's RGB to YUV conversion of the frame the carrier benchmark stores (kept apart from the
// vision library's headers, whose integer type names OpenCV's collide with).

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "toolkit_bench_frame.h"

namespace
{
	void BM_OpenCvRgbToYuv640x480( benchmark::State& stateA )
	{
		std::vector< uint8_t > rgbL = benchFrame( 640, 480 );
		const cv::Mat inL( 480, 640, CV_8UC3, rgbL.data() );
		cv::Mat outL;
		for( auto _ : stateA )
		{
			cv::cvtColor( inL, outL, cv::COLOR_RGB2YUV );
			benchmark::ClobberMemory();
		}
	}
	BENCHMARK( BM_OpenCvRgbToYuv640x480 );
}
