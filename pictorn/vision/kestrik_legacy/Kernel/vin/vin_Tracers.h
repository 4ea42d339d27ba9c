#ifndef VIN_TRACERS_H
#define VIN_TRACERS_H

#include "ebs_ObjectRef.h"
#include "vin_Net.h"
#include "vlf_Tracer.h"

/** Runs one network on the window around the way point and reads the activity and pose
 *  corrections from its outputs (an index of -1 switches an output off). */
class vin_NetTracer : public vlf_Tracer
{
public:
	vin_NetTracer() = default;
	vin_NetTracer( const vin_NetTracer& tA ) : ert_RefCounter(), vlf_Tracer() { operator=( tA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** releases the network */
	void clear() override;
	void getRefGraph( egp_SpatialGraph& graphA ) const override;
	void getSpecs( vlf_Specs& specsA ) const override;
	vlf_PatchSize sampleSize() const override;
	void specs( const vlf_Specs& specsA ) override;
	void refGraph( const egp_SpatialGraph& graphA ) override;
	int32 evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const override;
	void useSharedData( const ebs_Object& dataA ) override;
	void releaseSharedData( const ebs_Object& dataA ) override;
	virtual vin_NetTracer& operator=( const vin_NetTracer& tA );

	/** the network in use: the net reference's object, or the shared one its name stands for */
	const ebs_Object* currentNet() const;

	bool warpInputE = false;
	ebs_ObjectRef netE;
	ebs_ObjectRef vecMapE;
	ebs_ObjectRef refGraphRefE;
	ebs_ObjectRef specsRefE;
	int32 actIndexE = -1;
	int32 xIndexE = -1;
	int32 yIndexE = -1;
	int32 lScaleIndexE = -1;
	int32 rollIndexE = -1;
	int32 tiltIndexE = -1;
	int32 panIndexE = -1;
	float rejThrE = -1.0f;
	float transLimitE = -1.0f;
	float lScaleLimitE = -1.0f;
	float rollLimitE = -1.0f;
	int32 cosRollIndexE = -1;
	float cosRollLimitE = -1.0f;

private:
	void resolve();
	/** the shared entry the net reference names, or null */
	const ebs_Object* sharedNet( const ebs_Object& dataA ) const;
	/** the network outputs on the window around the way point */
	void outputs( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA, ets_FloatVec& outA ) const;

	/** the shared network in use, held so that a released shared set never leaves it dangling */
	ebs_ObjectPtr sharedE;
};

/** Tracers run in order until one rejects. */
class vin_TracerSequence : public vlf_Tracer
{
public:
	vin_TracerSequence() = default;
	vin_TracerSequence( const vin_TracerSequence& tA ) : ert_RefCounter(), vlf_Tracer() { operator=( tA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	void getRefGraph( egp_SpatialGraph& graphA ) const override;
	void getSpecs( vlf_Specs& specsA ) const override;
	vlf_PatchSize sampleSize() const override { return sampleSizeE; }
	int32 evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const override;
	void initTiling( const eim_ByteImage& srcA, int32 x0A, int32 y0A, int32 xStepA, int32 yStepA, int32 xStepsA, int32 yStepsA ) override;
	void useSharedData( const ebs_Object& dataA ) override;
	void releaseSharedData( const ebs_Object& dataA ) override;
	virtual vin_TracerSequence& operator=( const vin_TracerSequence& tA );

	ebs_ObjectArr tracerArrE;
	ebs_ObjectRef refGraphRefE;
	ebs_ObjectRef specsRefE;
	vlf_PatchSize sampleSizeE;
	ebs_ObjectRef sharedDataE;

private:
	vlf_Tracer& tracer( int32 iA ) const { return const_cast< vlf_Tracer& >( static_cast< const vlf_Tracer& >( tracerArrE.object( iA ) ) ); }
	void checkTracers( const char* signatureA ) const;
};

#endif
