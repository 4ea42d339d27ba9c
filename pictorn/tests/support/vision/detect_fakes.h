#ifndef VISION_DETECT_FAKES_H
#define VISION_DETECT_FAKES_H

// Test doubles of the detection layer, registered as the test-only library "eit"
// (kernel index 6) so that module streams can hold them; and two way-point tracers.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "vde_Detector.h"
#include "vde_Tracker.h"
#include "vde_LocalDetector.h"
#include "vde_Pose.h"
#include "ets_VectorMap.h"
#include "vcl_Classifiers.h"
#include "vlf_Feature.h"
#include "vlf_Records.h"
#include "vlf_Tracer.h"
#include "vtp_TopologyFit.h"

extern ebs_ClassId eit_classIdArrG[ 9 ];

void eit_init();

/** A detector with a patch of its own size that reports scripted detections (one list for
 *  every run, or, when runScriptsE holds lists, one list per run and the last again once they
 *  are used up) and records every setting it is given. With blindE it takes excluded
 *  rectangles as the real detectors do (refusing any other item); without, it takes no items,
 *  as the detector interface. */
class eit_FakeDetector : public vde_Detector
{
public:
	eit_FakeDetector( int32 widthA = 24, int32 heightA = 24 ) : widthE( widthA ), heightE( heightA ), refuseRollE( false ), sharedE( nullptr ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return eit_classIdArrG[ 1 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 patchWidth() const override { return widthE; }
	int32 patchHeight() const override { return heightE; }
	using vde_Detector::process;
	int32 process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const override;
	int32 adjustRange( float minDistA, float maxDistA ) override { return log( "range", { minDistA, maxDistA } ); }
	int32 adjustRollRange( float minA, float widthA ) override { return refuseRollE ? 0 : log( "roll", { minA, widthA } ); }
	int32 adjustPanRange( float minA, float widthA ) override { return log( "pan", { minA, widthA } ); }
	int32 adjustTiltRange( float minA, float widthA ) override { return log( "tilt", { minA, widthA } ); }
	int32 adjustSensitivity( float valueA ) override { return log( "sensitivity", { valueA } ); }
	int32 adjustMaxObjects( float valueA ) override { return log( "max objects", { valueA } ); }
	int32 addItem( const ebs_Object& objectA ) override;
	int32 clearItems() override;
	using vde_Detector::createGraph;
	/** three nodes: the patch's top corners and bottom centre on the window */
	bool createGraph( const vde_DetInfo& infoA, egp_SpatialGraph& graphA ) const override;
	void attachSharedData( ebs_Object* dataA ) override { sharedE = dataA; }

	int32 widthE;
	int32 heightE;
	bool refuseRollE;
	vde_DetInfoArr scriptE;
	/** the lists of the runs in turn (not streamed) */
	std::vector< vde_DetInfoArr > runScriptsE;
	/** takes excluded rectangles (not streamed) */
	bool blindE = false;

	// what the detector was told (not streamed)
	struct Call
	{
		std::string what;
		std::vector< float > args;
	};
	mutable std::vector< Call > callsE;
	mutable std::vector< ets_IntRect > regionsE;
	mutable std::vector< std::string > imageClassesE;
	ebs_Object* sharedE;
	mutable int32 runsE = 0;
	/** the excluded rectangles of every run */
	mutable std::vector< std::vector< ets_IntRect > > blindRunsE;
	std::vector< ets_IntRect > blindNowE;

	/** the arguments of the last call of that kind (empty when none) */
	std::vector< float > last( const std::string& whatA ) const;

private:
	int32 log( const char* whatA, std::vector< float > argsA ) const
	{
		callsE.push_back( Call{ whatA, argsA } );
		return 1;
	}
};

/** A tracker that reports scripted tracks, records its settings and, like the real
 *  trackers, refuses a quality or smoothness outside 0 ... 1. */
class eit_FakeTracker : public vde_Tracker
{
public:
	eit_FakeTracker() : resetsE( 0 ), sharedE( nullptr ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return eit_classIdArrG[ 2 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void reset() override { resetsE++; }
	int32 process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const override;
	bool setRegion( const ets_IntRect& regionA ) override { return log( "region", { float( regionA.vecMin.x ), float( regionA.vecMin.y ), float( regionA.vecMax.x ), float( regionA.vecMax.y ) } ); }
	bool setRange( float minA, float maxA ) override { return log( "range", { minA, maxA } ); }
	bool setRollRange( float minA, float widthA ) override { return log( "roll", { minA, widthA } ); }
	bool setPanRange( float minA, float widthA ) override { return log( "pan", { minA, widthA } ); }
	bool setTiltRange( float minA, float widthA ) override { return log( "tilt", { minA, widthA } ); }
	bool setSensitivity( float valueA ) override { return log( "sensitivity", { valueA } ); }
	bool setSmoothness( float valueA ) override;
	bool setQuality( float valueA ) override;
	void attachSharedData( ebs_Object* dataA ) override { sharedE = dataA; }

	vde_TrackInfoArr scriptE;
	int32 resetsE;
	mutable std::vector< eit_FakeDetector::Call > callsE;
	mutable std::vector< double > timesE;
	ebs_Object* sharedE;

private:
	bool log( const char* whatA, std::vector< float > argsA ) const
	{
		callsE.push_back( eit_FakeDetector::Call{ whatA, argsA } );
		return true;
	}
};

/** A local detector that moves every node by its shift (and may add one node) and
 *  answers its scripted confidence. */
class eit_FakeLocalDetector : public vde_LocalDetector
{
public:
	eit_FakeLocalDetector( float confA = 0.0f, float dxA = 0.0f, float dyA = 0.0f ) : confE( confA ), shiftE( dxA, dyA, 0.0f ), extraIdE( -1 ), callsE( 0 ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return eit_classIdArrG[ 3 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_Float2DVec poseCenter() const override { return centerE; }
	using vde_LocalDetector::process;
	float process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;

	float confE;
	ets_Float3DVec shiftE;
	ets_Float2DVec centerE;
	/** id of a node added at (100, 100) + shift; none when negative */
	int32 extraIdE;
	mutable int32 callsE;
};

/** the test's confidence map: x -> 2 x */
class eit_DoubleOp : public ets_ScalarOperator
{
public:
	ebs_Object& operator=( const ebs_Object& ) override { return *this; }
	const ebs_ClassId& classId() const override { return eit_classIdArrG[ 4 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override { return ebs_Object::write( outA ); }
	esm_InStream& read( esm_InStream& inA ) override { return ebs_Object::read( inA ); }
	float map( float valA ) const override { return 2.0f * valA; }
};

/** a pose estimator that answers the rotation of its angles (convention 1) */
class eit_FakePoseEstimator : public vde_PoseEstimator
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return eit_classIdArrG[ 5 ]; }
	using vde_PoseEstimator::process;
	void process( const egp_SpatialGraph&, ets_Float3DMat& outPoseMatA ) const override { outPoseMatA = vde_poseMat( anglesE, 1 ); }
	ets_Float3DVec anglesE;
};

/** a light estimator that answers the number of graph nodes and the image width */
class eit_FakeLightEstimator : public vde_LightEstimator
{
public:
	ebs_Object& operator=( const ebs_Object& ) override { return *this; }
	const ebs_ClassId& classId() const override { return eit_classIdArrG[ 6 ]; }
	ets_FloatVec estimate( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const override;
};

/** A local feature with scripted stages, status and activity; records its moves (rolls as
 *  the angle, mirrors as 1000 + the angle) and how often it was evaluated. */
class eit_ScriptedFeature : public vlf_Feature
{
public:
	eit_ScriptedFeature( int32 stagesA = 1, int32 statusA = 0, float actA = 1.0f ) : stagesE( stagesA ), activeE( stagesA ), statusE( statusA ), actE( actA ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return eit_classIdArrG[ 7 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 atoms() const override { return 2 * stagesE; }
	int32 stages() const override { return stagesE; }
	int32 activeStages() const override { return activeE; }
	const vlf_Specs& specs() const override { return specsE; }
	void specs( const vlf_Specs& specsA ) override { specsE = specsA; }
	int32 patchWidth() const override { return widthE; }
	int32 patchHeight() const override { return heightE; }
	void activeStages( int32 stagesA ) override { activeE = stagesA; }
	void resetActiveStages() override { activeE = stagesE; }
	void checkIntegrity() const override {}
	float activity( const vlf_Patch& ) const override { return actE; }
	using vlf_Feature::evaluate;
	/** adds the active stages to the opinion (passed: all, or passedE when rejecting) and the
	 *  activity to the confidence; sets activity and status */
	int32 evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const override;
	void roll( float angleA ) override;
	void mirror( float angleA ) override;

	int32 stagesE;
	int32 activeE;
	int32 statusE;
	float actE;
	/** stages passed when rejecting (not streamed) */
	int32 passedE = 0;
	int32 widthE = 24;
	int32 heightE = 24;
	vlf_Specs specsE;
	std::vector< float > movesE;
	mutable int32 evaluationsE = 0;
};

/** A switch that always selects its scripted index. */
class eit_FixedSwitch : public vcl_Switch
{
public:
	explicit eit_FixedSwitch( int32 indexA = 0 ) : indexE( indexA ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return eit_classIdArrG[ 8 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using vcl_Switch::process;
	int32 process( const egp_SpatialGraph& ) const override { return indexE; }

	int32 indexE;
};

/** a topology with the graph's ids and positions as its mean shape and the isotropic precision
 *  precisionA for every node pair */
vtp_Topology eit_topology( const egp_SpatialGraph& graphA, float precisionA = 1.0f );

namespace vision_test
{
	/** the mean of the pixels of [x1, x2) x [y1, y2) inside the image (0 when none) */
	inline float boxMean( const eim_ByteImage& imgA, int32 x1A, int32 y1A, int32 x2A, int32 y2A )
	{
		double sL = 0.0;
		int32 nL = 0;
		for( int32 yL = std::max( y1A, 0 ); yL < std::min( y2A, imgA.height() ); yL++ )
			for( int32 xL = std::max( x1A, 0 ); xL < std::min( x2A, imgA.width() ); xL++ )
			{
				sL += imgA.pixel( xL, yL );
				nL++;
			}
		return nL > 0 ? float( sL / nL ) : 0.0f;
	}

	/** Accepts an upright bright 8 x 8 square under the way point with a grey cap above it;
	 *  remembers the positions it judged. */
	class SquareTracer : public vlf_Tracer
	{
	public:
		void getSpecs( vlf_Specs& specsA ) const override { specsA.refDistanceE.valueE = 10.0f; }
		int32 evaluate( const eim_ByteImage& imgA, vlf_WayPoint& pA ) const override
		{
			visitedE.push_back( pA.posE );
			widthsE.push_back( imgA.width() );
			const int32 xL = int32( std::lround( pA.posE.x ) ), yL = int32( std::lround( pA.posE.y ) );
			const float innerL = boxMean( imgA, xL - 4, yL - 4, xL + 4, yL + 4 );
			const float outerL = boxMean( imgA, xL - 8, yL - 8, xL + 8, yL + 8 );
			const float capL = boxMean( imgA, xL - 4, yL - 8, xL + 4, yL - 4 );
			const float belowL = boxMean( imgA, xL - 4, yL + 4, xL + 4, yL + 8 );
			// the ring without the cap
			const float ringL = ( outerL * 256.0f - innerL * 64.0f - capL * 32.0f ) / 160.0f;
			const float contrastL = ( innerL - ringL ) / 255.0f;
			const bool okL = innerL >= 180.0f && ringL <= 60.0f && capL >= 80.0f && capL <= 170.0f && belowL <= 60.0f;
			pA.stageE = okL ? 1 : 0;
			pA.statusE = okL ? 0 : -1;
			pA.confidenceE = float( pA.stageE ) + contrastL;
			return pA.statusE;
		}
		void forget() const
		{
			visitedE.clear();
			widthsE.clear();
		}
		mutable std::vector< ets_Float2DVec > visitedE;
		/** the width of the image each position was judged in */
		mutable std::vector< int32 > widthsE;
	};

	/** Moves the way point to the centre of the square's pixels near it. */
	class CentreTracer : public vlf_Tracer
	{
	public:
		int32 evaluate( const eim_ByteImage& imgA, vlf_WayPoint& pA ) const override
		{
			double sxL = 0.0, syL = 0.0;
			int32 nL = 0;
			const int32 xL = int32( pA.posE.x ), yL = int32( pA.posE.y );
			for( int32 vL = std::max( yL - 8, 0 ); vL < std::min( yL + 8, imgA.height() ); vL++ )
				for( int32 uL = std::max( xL - 8, 0 ); uL < std::min( xL + 8, imgA.width() ); uL++ )
					if( imgA.pixel( uL, vL ) > 170 )
					{
						sxL += uL + 0.5;
						syL += vL + 0.5;
						nL++;
					}
			if( nL > 0 ) pA.posE = ets_Float2DVec( float( sxL / nL ), float( syL / nL ) );
			pA.stageE = 1;
			return pA.statusE = 0;
		}
	};

	/** a detector that overrides neither form of either pair of the interface */
	class BareDetector : public vde_Detector
	{
	public:
		int32 patchWidth() const override { return 4; }
		int32 patchHeight() const override { return 4; }
	};

	/** a local detector that overrides nothing */
	class BareLocalDetector : public vde_LocalDetector
	{
	};
}

#endif
