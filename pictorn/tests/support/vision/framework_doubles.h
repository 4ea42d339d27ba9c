#ifndef VISION_FRAMEWORK_DOUBLES_H
#define VISION_FRAMEWORK_DOUBLES_H

// Doubles of the framework's job interfaces: job results, jobs, processors and tests.

#include "ebs_Framework.h"
#include "ebs_Init.h"
#include "esm_MemStream.h"
#include "vcr_Jobs.h"
#include "vision_test_util.h"

namespace vision_test
{
	/** sums the part numbers it runs */
	class SumResult : public ebs_JobResult
	{
	public:
		void reset() override { sumE = 0; }
		void mergeTo( ebs_JobResult& resultA ) const override { static_cast< SumResult& >( resultA ).sumE += sumE; }
		int64 sumE = 0;
	};

	/** adds 100 times its part number plus the number of parts to a SumResult */
	class PartJob : public ebs_Job
	{
	public:
		ebs_ClassId resultClassId() const override { return ebs_classId( ebs_JobResult_ID ); }
		void run( int64 partA, int64 partsA, ebs_JobResult& resultA ) const override
		{
			static_cast< SumResult& >( resultA ).sumE += 100 * partA + partsA;
		}
	};

	/** a test that reports one message, "ran 3" */
	class CountingTest : public ebs_Test
	{
	public:
		void run() const override { message( "ran %i", 3 ); }
	};

	/** runs the first of two parts of every job only */
	struct FirstPartProcessor : ebs_Processor
	{
		bool process( const ebs_Job& jobA, ebs_JobResult& resultA ) const override
		{
			jobA.run( 0, 2, resultA );
			return true;
		}
	};

	/** splits every job into partsE parts, sends each part and its result through a stream of
	 *  typeE (as if to another process) and merges the results; refuses when refuseE */
	class StreamingProcessor : public ebs_Processor
	{
	public:
		bool process( const ebs_Job& jobA, ebs_JobResult& resultA ) const override
		{
			callsE++;
			if( refuseE ) return false;
			for( int64 pL = 0; pL < partsE; pL++ )
			{
				vcr_DistributedClustererJob partL;
				jobA.createPartialJob( pL, partsE, partL );
				const vcr_DistributedClustererJob remoteL = fromData< vcr_DistributedClustererJob >( toText( partL, typeE ), typeE );
				vcr_DistributedClustererJobResult doneL;
				remoteL.run( doneL );
				const vcr_DistributedClustererJobResult backL = fromData< vcr_DistributedClustererJobResult >( toText( doneL, typeE ), typeE );
				backL.mergeTo( resultA );
			}
			return true;
		}

		int64 partsE = 3;
		esm_IOType typeE = esm_IO_ASCII;
		bool refuseE = false;
		mutable int32 callsE = 0;
	};

	/** a data carrier that adds nothing to the framework's */
	class PlainCarrier : public ebs_DataCarrier
	{
	};
}

#endif
