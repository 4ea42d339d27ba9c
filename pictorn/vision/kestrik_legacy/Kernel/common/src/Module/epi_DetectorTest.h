#ifndef EPI_DETECTORTEST_H
#define EPI_DETECTORTEST_H

#include "ebs_Framework.h"
#include "ebs_ObjectRef.h"

/** Self-test of a detection module over image files with known object graphs: false detections
 *  per megapixel, the fraction of missed objects and the time per megapixel, reported and
 *  checked against their limits. */
class epi_DetectorTest : public ebs_Test
{
public:
	epi_DetectorTest() {}
	epi_DetectorTest( const epi_DetectorTest& testA ) : ert_RefCounter(), ebs_Test( testA ) { operator=( testA ); }
	using ebs_Test::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void run() const override;
	epi_DetectorTest& operator=( const epi_DetectorTest& testA );

	ebs_ObjectRef moduleE;
	float minDistanceE = 0.0f;
	float maxDistanceE = 0.0f;
	float maxRollE = 0.0f;
	ebs_ObjectRef groundTruthE;
	float graphSimThresholdE = 0.0f;
	float maxFprE = 0.0f;
	float maxFnrE = 0.0f;
};

#endif
