#ifndef EPI_MOTIONCOR_H
#define EPI_MOTIONCOR_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "epi_Enums.h"
#include "epi_Module.h"
#include "ets_Shapes.h"

/** What the motion correction keeps between frames. */
class epi_MotionCorState : public ebs_Object
{
public:
	epi_MotionCorState() {}
	epi_MotionCorState( const epi_MotionCorState& stateA ) : ert_RefCounter(), ebs_Object() { operator=( stateA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** empties the graph and both arrays */
	void clear() override;
	epi_MotionCorState& operator=( const epi_MotionCorState& stateA );

	int32 seqCountE = 0;
	double timeE = 0.0;
	double timeQE = 0.0;
	double timeRE = 0.0;
	egp_SpatialGraph inSpatialGraphE;
	ets_Float3DVecArr momentumArrE;
	/** not streamed: the node positions of the in spatial graph */
	ets_Float3DVecArr prevPosArrE;
};

/** Wraps a tracking module: moves the graph's nodes by their damped motion of the last frame
 *  before the tracker runs and measures the new motion after it. */
class epi_MotionCor : public epi_Module
{
public:
	epi_MotionCor() {}
	epi_MotionCor( const epi_MotionCor& corA ) : ert_RefCounter(), epi_Module( corA ) { operator=( corA ); }
	epi_MotionCor& operator=( const epi_MotionCor& corA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** drops the tracking module, clears the state and resets */
	void clear() override;
	/** loads the tracking module's file reference */
	void loadFileRefs() override { processModuleE.loadFileRefs(); }
	void inProcess() const override;
	/** forgets the frame count and times */
	void reset() override;

	const epi_MotionCorState& state() const { return stateE; }

	epi_DCRID inImageInfoIdE = epi_MAIN_IMAGE_INFO;
	epi_DCRID outImageInfoIdE = epi_MAIN_IMAGE_INFO;
	epi_DCRID inGraphIdE = epi_MAIN_SPATIAL_GRAPH;
	epi_DCRID outGraphIdE = epi_MAIN_SPATIAL_GRAPH;
	ebs_BitField selectGroupMaskE = 0xFFFFFFFFu;
	float factorE = 0.9f;
	bool useTimeStampsE = false;
	bool estimateCollectiveMotionE = false;
	ebs_ObjectFRef processModuleE;

private:
	void checkDCR() const;
	void applyMomenta() const;
	void updateMomenta() const;
	void collectiveMotion() const;
	void updateImageInfo() const;

	mutable epi_MotionCorState stateE;
};

#endif
