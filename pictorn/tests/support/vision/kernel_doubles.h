#ifndef VISION_KERNEL_DOUBLES_H
#define VISION_KERNEL_DOUBLES_H

// Doubles of the kernel's interfaces: scan and local features, cue images, transforms,
// integrators and clusterers, a net and a tracking module; and of file-reference loading.

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "ebs_Collections.h"
#include "ege_Cluster2D.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "enn_Net.h"
#include "epi_CommonDCR.h"
#include "epi_Module.h"
#include "erf_Cascade.h"
#include "erf_Feature.h"
#include "erf_Init.h"
#include "erf_Scan.h"
#include "erf_Slant.h"
#include "evc_CueImage.h"
#include "evc_CueInfo.h"
#include "evc_FloatCue.h"
#include "evc_Relator.h"

namespace vision_test
{
	// ---------------------------------------------------------------- features

	// activity peakE - (|x - tx| + |y - ty|) (+ scale term): one clear best window
	class PeakFeature : public erf_ScanFeature
	{
	public:
		PeakFeature( int32 txA, int32 tyA, float peakA ) : txE( txA ), tyE( tyA ), peakE( peakA )
		{
			refClusterE.append( ets_Float2DVec( 2, 8 ) );
			refClusterE.append( ets_Float2DVec( 12, 8 ) ); // reference distance 10
			prefE = erf_ScanParam( 0.1f, 10.0f, 40.0f, 1.25f );
		}
		const ebs_ClassId& classId() const override { return erf_cid( erf_ScanFeature_ID ); }
		const ege_Cluster2D& refCluster() const override { return refClusterE; }
		int32 patchWidth() const override { return 16; }
		int32 patchHeight() const override { return 16; }
		const erf_ScanParam& preferredScanParam() const override { return prefE; }
		float activity( const eim_IntImage&, int32 xA, int32 yA, float scaleA ) const override
		{
			callsE++;
			return peakE - float( std::abs( xA - txE ) + std::abs( yA - tyE ) ) - std::fabs( scaleA - 1.0f );
		}
		float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const override
		{
			return activity( imageA, xA, yA, scaleA ) + ( mirrorA == 1 ? 0.5f : 0.0f );
		}

		ege_Cluster2D refClusterE;
		erf_ScanParam prefE;
		int32 txE, tyE;
		float peakE;
		mutable int32 callsE = 0;
	};

	// a 16 x 16 local whose activity peaks (at peakE) when its patch centre lies on the target;
	// it is only ever held, never copied
	class TargetLocal : public erf_Feature
	{
	public:
		TargetLocal( float cxA, float cyA, float peakA ) : cxE( cxA ), cyE( cyA ), peakE( peakA ) {}
		int32 patchWidth() const override { return 16; }
		int32 patchHeight() const override { return 16; }
		float activity( const eim_IntImage&, int32 xA, int32 yA, float scaleA ) const override
		{
			const float hL = 8.0f * scaleA;
			return peakE - 0.01f * ( std::fabs( float( xA ) + hL - cxE ) + std::fabs( float( yA ) + hL - cyE ) );
		}
		float cxE, cyE, peakE;
	};

	/** the class T, counting the calls of its loadFileRefs() in loadsS (one count per class T)
	 *  before it loads what T loads */
	template< class T >
	class LoadCounting : public T
	{
	public:
		using T::T;
		void loadFileRefs() override
		{
			loadsS++;
			T::loadFileRefs();
		}
		static inline int loadsS = 0;
	};

	/** one window a scan asks a feature about */
	struct ScanWindow
	{
		int32 x, y;
		float scale;
		bool operator==( const ScanWindow& wA ) const { return x == wA.x && y == wA.y && scale == wA.scale; }
	};

	/** A cascade feature that answers from a script: the activity of a window in scriptS, -1 for
	 *  every other; every window asked about is noted in askedS. */
	class ScriptedCascade : public erf_CascadeFeature
	{
	public:
		explicit ScriptedCascade( const erf_CascadeFeature& fA ) : erf_CascadeFeature( fA ) {}
		float activity( const eim_IntImage&, int32 xA, int32 yA, float scaleA, uint32 ) const override { return answer( xA, yA, scaleA ); }
		float activity( const eim_IntImage&, int32 xA, int32 yA, float scaleA ) const override { return answer( xA, yA, scaleA ); }

		static inline std::vector< ScanWindow > askedS;
		static inline std::vector< std::pair< ScanWindow, float > > scriptS;

	private:
		static float answer( int32 xA, int32 yA, float scaleA )
		{
			askedS.push_back( { xA, yA, scaleA } );
			for( const auto& sL : scriptS )
				if( sL.first == ScanWindow{ xA, yA, scaleA } ) return sL.second;
			return -1.0f;
		}
	};

	/** a feature of a w x h patch answering a fixed activity, or the patch's grey sum when none is set */
	class FixedFeature : public erf_Feature
	{
	public:
		FixedFeature( int32 wA, int32 hA, float answerA, bool sumA ) : wE( wA ), hE( hA ), answerE( answerA ), sumE( sumA ) {}
		int32 patchWidth() const override { return wE; }
		int32 patchHeight() const override { return hE; }
		using erf_Feature::activity;
		float activity( const eim_IntImage& imageA, int32, int32, float ) const override
		{
			lastWidthE = imageA.width();
			if( !sumE ) return answerE;
			return float( imageA.data()[ imageA.width() * imageA.height() - 1 ] );
		}
		int32 wE, hE;
		float answerE;
		bool sumE;
		mutable int32 lastWidthE = 0;
	};

	// ---------------------------------------------------------------- cues

	/** the class ids of the pixel cue library (kernel index 30, tag "eva") */
	extern ebs_ClassId ecqClassIdArrG[ 5 ];
	/** registers the pixel cue library once */
	void registerPixelCueLib();

	/** A cue image holding the transformed image: the cue at (x, y) is (pixel, x / 100, y / 100). */
	class PixelImage : public evc_CueImage
	{
	public:
		ebs_Object& operator=( const ebs_Object& objectA ) override
		{
			if( !objectA.isKindOf( evc_cid( evc_CueImage_ID ) ) ) ebs_throwCannotConvert( "PixelImage", objectA, classId() );
			pixelsE = static_cast< const PixelImage& >( objectA ).pixelsE;
			return *this;
		}
		const ebs_ClassId& classId() const override { return ecqClassIdArrG[ 2 ]; }
		int32 width() const override { return pixelsE.width(); }
		int32 height() const override { return pixelsE.height(); }
		const evc_Cue& cue( float xA, float yA ) const override
		{
			cueE.formatIdE = 0;
			cueE.vecE.size( 3 );
			cueE.vecE[ 0 ] = float( pixelsE.pixel( int32( xA ), int32( yA ) ) );
			cueE.vecE[ 1 ] = xA / 100.0f;
			cueE.vecE[ 2 ] = yA / 100.0f;
			return cueE;
		}
		eim_ByteImage pixelsE;
		mutable evc_FloatCue cueE;
	};

	/** the same cue image under another class */
	class OtherPixelImage : public PixelImage
	{
	public:
		const ebs_ClassId& classId() const override { return ecqClassIdArrG[ 4 ]; }
	};

	/** copies the byte image into a pixel image (offsetE added to every pixel) */
	class PixelTrafo : public evc_Trafo
	{
	public:
		ebs_Object& operator=( const ebs_Object& objectA ) override
		{
			if( !objectA.isKindOf( evc_cid( evc_Trafo_ID ) ) ) ebs_throwCannotConvert( "PixelTrafo", objectA, classId() );
			return *this;
		}
		const ebs_ClassId& classId() const override { return ecqClassIdArrG[ 1 ]; }
		esm_OutStream& write( esm_OutStream& outA ) const override { return ebs_Object::write( outA ); }
		esm_InStream& read( esm_InStream& inA ) override { return ebs_Object::read( inA ); }
		bool isCompatible( const evc_Trafo& trafoA ) const override { return trafoA.classId() == classId(); }
		const ebs_ClassId& cueImageClassId() const override { return ecqClassIdArrG[ 2 ]; }
		void transform( const eim_Image& imageA, evc_CueImage& outA ) const override
		{
			static_cast< PixelImage& >( outA ).pixelsE = static_cast< const eim_ByteImage& >( imageA );
		}
	};

	class OtherPixelTrafo : public PixelTrafo
	{
	public:
		const ebs_ClassId& classId() const override { return ecqClassIdArrG[ 3 ]; }
		const ebs_ClassId& cueImageClassId() const override { return ecqClassIdArrG[ 4 ]; }
	};

	/** A cue image whose cue at (x, y) peaks at a target: (1 / (1 + d²), 0), d the distance to the
	 *  target; in flat mode every cue is the same, in zero mode every cue compares as 0. Logs the
	 *  positions asked for. */
	class PeakImage : public evc_CueImage
	{
	public:
		ebs_Object& operator=( const ebs_Object& ) override { return *this; }
		int32 width() const override { return 64; }
		int32 height() const override { return 64; }
		bool disablesScanCache() const override { return noCacheE; }
		const evc_Cue& cue( float xA, float yA ) const override
		{
			asked.push_back( { xA, yA } );
			float dxL = xA - targetE.x;
			float dyL = yA - targetE.y;
			cueE.fermiFactorE = 1.0f;
			if( zeroE )
			{
				cueE.vecE.size( 3 );
				cueE.vecE.fill( 0.0f );
				return cueE;
			}
			cueE.vecE.size( 2 );
			cueE.vecE[ 0 ] = flatE ? 0.5f : 1.0f / ( 1.0f + dxL * dxL + dyL * dyL );
			cueE.vecE[ 1 ] = 0.0f;
			return cueE;
		}

		ets_Float2DVec targetE;
		bool flatE = false;
		bool zeroE = false;
		bool noCacheE = false;
		mutable evc_FloatCue cueE;
		mutable std::vector< std::pair< float, float > > asked;
	};

	/** combines node similarities as their maximum */
	class MaxIntegrator : public evc_Integrator
	{
	public:
		ebs_Object& operator=( const ebs_Object& ) override { return *this; }
		float integrate( const ebs_FloatArr& simArrA ) const override { return simArrA.max(); }
	};

	/** keeps every cue's cluster and puts the unclustered ones into cluster 1 */
	class OneClusterer : public evc_Clusterer
	{
	public:
		using evc_Clusterer::createClusters;
		int32 createClusterSubSet( const ebs_ObjectCollection&, const evc_Relator&, const ebs_IntArr&, ebs_IntArr& ) const override { return 0; }
		int32 createClusters( const evc_Relator&, float, evc_CueInfoArr& infoA ) const override
		{
			for( int32 iL = 0; iL < infoA.size(); iL++ ) infoA[ iL ].outClusterIdE = infoA[ iL ].inClusterIdE != 0 ? infoA[ iL ].inClusterIdE : 1;
			return infoA.newlyAssignedCount();
		}
	};

	// ---------------------------------------------------------------- nets and modules

	/** a net whose output is its input; it records the weights of its last weighted batch */
	class EchoNet : public enn_Net
	{
	public:
		using enn_Net::batchLearn;
		int32 inNodes() const override { return 1; }
		int32 outNodes() const override { return 1; }
		const ebs_FloatArr& recall( const ebs_Object& inObjA ) const override
		{
			return static_cast< const ebs_FloatArr& >( inObjA );
		}
		float batchLearn( const ebs_Object&, const ebs_FloatArr&, const ebs_FloatArr& weightArrA, const enn_LearnParam& ) override
		{
			lastWeights = weightArrA;
			return 0.0f;
		}
		ebs_FloatArr lastWeights;
	};

	/** a tracker that moves every node by its vector per run and notes the positions it was given */
	class MovingTracker : public epi_Module
	{
	public:
		explicit MovingTracker( const ets_Float3DVec& moveA ) : moveE( moveA ) { processApprovedOnly( false ); }
		void inProcess() const override
		{
			egp_SpatialGraph& gL = commonDCR().spatialGraph( epi_MAIN_SPATIAL_GRAPH );
			seenE.push_back( gL.node( 0 ).posE );
			if( scaleE != 1.0f ) gL.scale( scaleE, gL.center( 0xFFFFFFFFu ), 0xFFFFFFFFu );
			gL.translate( moveE );
		}
		ets_Float3DVec moveE;
		float scaleE = 1.0f;
		mutable std::vector< ets_Float3DVec > seenE;
	};
}

#endif
