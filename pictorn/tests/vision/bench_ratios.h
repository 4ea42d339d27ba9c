#ifndef VISION_TEST_BENCH_RATIOS_H
#define VISION_TEST_BENCH_RATIOS_H

// A console reporter that also keeps each run's real time per iteration, so that a benchmark
// program can print the ratios of its pairs after the runs.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vision_test
{
	class RatioReporter : public benchmark::ConsoleReporter
	{
	public:
		std::map< std::string, double > timesE;
		void ReportRuns( const std::vector< Run >& runsA ) override
		{
			for( const Run& rL : runsA ) timesE[ rL.benchmark_name() ] = rL.GetAdjustedRealTime();
			ConsoleReporter::ReportRuns( runsA );
		}
	};

	/** runs the benchmarks the command line selects and returns their real times per iteration */
	inline std::map< std::string, double > runTimed( int* argcA, char** argvA )
	{
		benchmark::Initialize( argcA, argvA );
		RatioReporter reporterL;
		benchmark::RunSpecifiedBenchmarks( &reporterL );
		benchmark::Shutdown();
		return reporterL.timesE;
	}
}

#endif
