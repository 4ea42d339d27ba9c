#ifndef VCF_CHANNELSET_H
#define VCF_CHANNELSET_H

// The channels of a detector stage, shared by the patch-cascade and the local-feature
// libraries: trained features turned into the rolled and mirrored copies that cover a roll
// range, the pre-scan on a window, the selection of matching main channels and stage
// clipping. FeatureT is the library's feature class; its specs have tilt, pan, roll and
// their deviations, roll( a ) and mirror( 0 ). The window's sums come from sumsA.

#include <cmath>
#include <functional>
#include <vector>

#include "ebs_Collections.h"
#include "ert_Error.h"
#include "vcf_RecordFields.h"

namespace vcf_records
{
	/** length of the overlap of the specs' roll interval with [startA, startA + rangeA]; negative when disjoint */
	template< class S > float rollOverlap( const S& sA, float startA, float rangeA )
	{
		const float aL = wrap180( startA );
		const float cL = wrap180( sA.rollE - sA.rollDevE );
		return std::min( cL + 2.0f * sA.rollDevE, aL + rangeA ) - std::max( cL, aL );
	}

	/** whether the pose lies within the specs' deviations plus tolA */
	template< class S > bool covers( const S& sA, float tiltA, float panA, float rollA, float tolA )
	{
		return std::fabs( tiltA - sA.tiltE ) <= tolA + sA.tiltDevE && std::fabs( panA - sA.panE ) <= tolA + sA.panDevE &&
		       std::fabs( rollA - sA.rollE ) <= tolA + sA.rollDevE;
	}
}

template< class FeatureT, class SpecsT, class PatchT, class OpinionT >
class vcf_ChannelSet
{
public:
	/** the patch size of the first listed feature (0 when none) */
	int32 patchWidth() const { return featureListE.size() == 0 ? 0 : feature( 0 ).patchWidth(); }
	int32 patchHeight() const { return featureListE.size() == 0 ? 0 : feature( 0 ).patchHeight(); }

	/** prepares the channels covering [rollStartA, rollStartA + rollRangeA] */
	void init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA, const char* signatureA ) const
	{
		activeCountE = 0;
		invAreaE = patchWidthA > 0 && patchHeightA > 0 ? float( 1.0 / ( double( patchWidthA ) * double( patchHeightA ) ) ) : 0.0f;
		const float rangeL = rollRangeA > 1.0f ? rollRangeA : 1.0f;
		channelsE.clear();
		copiesE.clear();
		auto coveredL = [ & ]( const SpecsT& sA ) { return vcf_records::rollOverlap( sA, rollStartA, rangeL ) > 0.01f; };
		auto addCopyL = [ & ]( const FeatureT& fA, float rollA, bool mirroredA )
		{
			ebs_ObjectPtr pL = fA.clone();
			FeatureT& cL = static_cast< FeatureT& >( *pL );
			if( mirroredA ) cL.mirror( 0 );
			if( rollA != 0.0f ) cL.roll( rollA );
			copiesE.append().hold( pL );
			channelsE.push_back( &cL );
		};
		for( int32 iL = 0; iL < featureListE.size(); iL++ )
		{
			// the listed features are channels themselves; their active stages are prepared state
			FeatureT& fL = const_cast< FeatureT& >( feature( iL ) );
			if( fL.patchWidth() != patchWidth() || fL.patchHeight() != patchHeight() ) throw ert_Error( "%s:\ninconsistent feature patch size", signatureA );
			SpecsT sL( fL.specs() );
			if( coveredL( sL ) ) channelsE.push_back( &fL );
			for( int32 kL = 1; kL <= 3; kL++ )
			{
				sL.roll( 90.0f );
				if( coveredL( sL ) ) addCopyL( fL, float( 90 * kL ), false );
			}
			if( fL.specs().panE == 0.0f ) continue;
			SpecsT mL( fL.specs() );
			mL.mirror( 0 );
			if( coveredL( mL ) ) addCopyL( fL, 0.0f, true );
			for( int32 kL = 1; kL <= 3; kL++ )
			{
				mL.roll( 90.0f );
				if( coveredL( mL ) ) addCopyL( fL, float( 90 * kL ), true );
			}
		}
		activeIndicesE.assign( channelsE.size(), 0 );
	}

	int32 size() const { return int32( channelsE.size() ); }
	const FeatureT& channel( int32 indexA ) const { return *channelsE[ size_t( indexA ) ]; }

	/** every channel's active stages := its stages - nA */
	void clipStages( int32 nA ) const
	{
		for( FeatureT* fL : channelsE ) fL->activeStages( fL->stages() - nA );
	}

	/** the pre-scan: evaluates every channel with the window's inverse standard deviation if its
	 *  variance exceeds minVarianceA; returns the number of accepting channels */
	int32 preEvaluate( const PatchT& patchA, float minVarianceA, double sumA, double squareA ) const
	{
		activeCountE = 0;
		const float invSdL = preInvSd( minVarianceA, sumA, squareA );
		if( invSdL == 0.0f ) return 0;
		for( size_t iL = 0; iL < channelsE.size(); iL++ )
			if( channelsE[ iL ]->evaluate( patchA, invSdL ) >= 0 ) activeIndicesE[ size_t( activeCountE++ ) ] = int32( iL );
		return activeCountE;
	}

	/** the pre-scan's inverse standard deviation of a window of sum sumA and square sum squareA;
	 *  0 when its variance does not exceed minVarianceA (the window is not pre-scanned) */
	float preInvSd( float minVarianceA, double sumA, double squareA ) const
	{
		const float varL = invAreaE * float( squareA ) - ( invAreaE * float( sumA ) ) * ( invAreaE * float( sumA ) );
		if( varL <= minVarianceA || !( varL > 0.0f ) ) return 0.0f;
		return 1.0f / std::sqrt( varL );
	}

	/** activates, in order, the channels whose pose one of the accepting channels of preA covers */
	void activateMatching( const vcf_ChannelSet& preA ) const
	{
		activeCountE = 0;
		for( size_t iL = 0; iL < channelsE.size(); iL++ )
		{
			const SpecsT& mL = channelsE[ iL ]->specs();
			for( int32 jL = 0; jL < preA.activeCountE; jL++ )
				if( vcf_records::covers( preA.channel( preA.activeIndicesE[ size_t( jL ) ] ).specs(), mL.tiltE, mL.panE, mL.rollE, 0.1f ) )
				{
					activeIndicesE[ size_t( activeCountE++ ) ] = int32( iL );
					break;
				}
		}
	}

	int32 activeCount() const { return activeCountE; }
	int32 activeIndex( int32 iA ) const { return activeIndicesE[ size_t( iA ) ]; }

	/** evaluates the active channels (or all) at the patch with a reset opinion each and hands
	 *  opinion, channel and index to reportA */
	void evaluate( const PatchT& patchA, bool allA, const std::function< void( const OpinionT&, const FeatureT&, int32 ) >& reportA ) const
	{
		const int32 countL = allA ? size() : activeCountE;
		for( int32 iL = 0; iL < countL; iL++ )
		{
			const int32 indexL = allA ? iL : activeIndicesE[ size_t( iL ) ];
			opinionE.reset();
			channelsE[ size_t( indexL ) ]->evaluate( patchA, opinionE );
			reportA( opinionE, *channelsE[ size_t( indexL ) ], indexL );
		}
	}

	ebs_ObjectList featureListE;

	// prepared state
	mutable ebs_ObjectList copiesE;
	mutable std::vector< FeatureT* > channelsE;
	mutable std::vector< int32 > activeIndicesE;
	mutable int32 activeCountE = 0;
	mutable float invAreaE = 0.0f;
	mutable OpinionT opinionE;

protected:
	const FeatureT& feature( int32 iA ) const { return static_cast< const FeatureT& >( featureListE.object( iA ) ); }
	void forgetChannels() const
	{
		copiesE.clear();
		channelsE.clear();
		activeIndicesE.clear();
		activeCountE = 0;
	}
};

#endif
