#ifndef VCF_ATOMTOOLS_H
#define VCF_ATOMTOOLS_H

// Pieces shared by the atom cascades of the patch-cascade and local-feature libraries:
// the rectangle pattern table, roll angles, the checked stage layout of a stream, the
// cascade loop over the stages, labelled value lists and the wave tables.

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ebs_Arrays.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_StreamFields.h"

namespace vcf_atoms
{
	/** cell grid and weights of each shape, rows top first */
	struct RectShape
	{
		int32 cols, rows;
		int8 weights[ 9 ];
	};

	inline constexpr RectShape vcf_RECT_SHAPES[ 19 ] = {
		{ 2, 1, { 1, -1 } },
		{ 3, 1, { 1, -2, 1 } },
		{ 4, 1, { 1, -1, -1, 1 } },
		{ 1, 2, { 1, -1 } },
		{ 1, 3, { 1, -2, 1 } },
		{ 1, 4, { 1, -1, -1, 1 } },
		{ 3, 3, { 1, 1, 1, 1, -8, 1, 1, 1, 1 } },
		{ 2, 2, { 1, -1, -1, 1 } },
		{ 2, 2, { 1, -3, 1, 1 } },
		{ 2, 2, { 1, 1, 1, -3 } },
		{ 2, 2, { 1, 1, -3, 1 } },
		{ 2, 2, { -3, 1, 1, 1 } },
		{ 3, 2, { 1, -5, 1, 1, 1, 1 } },
		{ 3, 2, { 1, 1, 1, 1, -5, 1 } },
		{ 2, 3, { 1, 1, 1, -5, 1, 1 } },
		{ 2, 3, { 1, 1, -5, 1, 1, 1 } },
		{ 3, 2, { 1, -1, 1, -1, 1, -1 } },
		{ 2, 3, { 1, -1, -1, 1, 1, -1 } },
		{ 1, 1, { 1 } },
	};

	/** right quarter turns of a roll angle: 90 -> 1, 180 -> 2, -90 and 270 -> 3 */
	inline int32 rollQuarters( float angleA, const char* signatureA )
	{
		const int32 aL = int32( angleA );
		if( float( aL ) != angleA || aL % 90 != 0 || aL < -270 || aL > 270 )
			throw ert_Error( "%s:\nangleA must be multiple of 90 within range -270, ..., 270", signatureA );
		return ( ( aL / 90 ) % 4 + 4 ) % 4;
	}

	/** checks the stage layout read from a stream; returns the number of atoms to read */
	inline int64 checkedAtomCount( esm_InStream& inA, const char* signatureA, int32 patchWidthA, int32 patchHeightA, const ebs_ShortArr& stageSizesA,
	                        const ebs_FloatArr& rejThrA, int32 activeStagesA, int32 textBytesA, int32 binaryBytesA )
	{
		if( patchWidthA < 0 || patchHeightA < 0 || patchWidthA > 255 || patchHeightA > 255 )
			inA.error( "%s: patch size %i x %i outside [0, 255]", signatureA, patchWidthA, patchHeightA );
		int64 atomsL = 0;
		for( int32 iL = 0; iL < stageSizesA.size(); iL++ )
		{
			if( stageSizesA[ iL ] < 0 ) inA.error( "%s: stage %i has %i atoms", signatureA, iL, int32( stageSizesA[ iL ] ) );
			atomsL += stageSizesA[ iL ];
		}
		if( rejThrA.size() != stageSizesA.size() )
			inA.error( "%s: %i rejection thresholds for %i stages", signatureA, rejThrA.size(), stageSizesA.size() );
		if( activeStagesA < 0 || activeStagesA > stageSizesA.size() )
			inA.error( "%s: active stages %i outside [0, %i]", signatureA, activeStagesA, stageSizesA.size() );
		const int64 leftL = inA.remaining();
		if( leftL >= 0 && atomsL * ( inA.isText() ? textBytesA : binaryBytesA ) > leftL )
			inA.error( "%s: %lli atoms exceed the %lli bytes left", signatureA, atomsL, leftL );
		return atomsL;
	}

	/** the cascade over the active stages; atomActA( i ) is the activity of atom i */
	template< class ActT, class OpinionT >
	int32 runCascade( const ebs_ShortArr& stageSizesA, const ebs_FloatArr& rejThrA, int32 activeStagesA, const ActT& atomActA, OpinionT& opinionA,
	                  const ebs_FloatArr* accThrA = nullptr )
	{
		float actL = opinionA.activityE;
		float confL = opinionA.confidenceE;
		int32 atomL = 0;
		int32 passedL = 0;
		int32 statusL = 0;
		for( int32 sL = 0; sL < activeStagesA; sL++ )
		{
			for( int32 kL = 0; kL < stageSizesA[ sL ]; kL++ ) actL += atomActA( atomL++ );
			if( actL < rejThrA[ sL ] )
			{
				statusL = -1;
				break;
			}
			confL += actL - rejThrA[ sL ];
			// early acceptance (wave cascades): the deciding stage counts as its index
			if( accThrA != nullptr && actL > ( *accThrA )[ sL ] )
			{
				statusL = 1;
				break;
			}
			passedL++;
		}
		opinionA.activityE = actL;
		opinionA.confidenceE = confL;
		opinionA.stagesE += uint32( activeStagesA );
		opinionA.stageE += uint32( passedL );
		opinionA.statusE = statusL;
		return opinionA.statusE;
	}

	template< class T, int N > void writeList( esm_OutStream& outA, const char* labelA, const T ( &arrA )[ N ] )
	{
		outA.write( labelA );
		for( int32 iL = 0; iL < N; iL++ )
		{
			if( iL > 0 ) outA.write( ", " );
			outA.write( int32( arrA[ iL ] ) );
		}
		outA.write( " )\n" );
	}

	template< class T, int N > void readList( esm_InStream& inA, const char* signatureA, const char* labelA, T ( &arrA )[ N ], int32 minA, int32 maxA )
	{
		inA.expect( labelA );
		inA.expect( "(" );
		for( int32 iL = 0; iL < N; iL++ )
		{
			if( iL > 0 ) inA.expect( "," );
			int32 vL = 0;
			inA.read( vL );
			if( vL < minA || vL > maxA ) inA.error( "%s: %s value %i outside [%i, %i]", signatureA, labelA, vL, minA, maxA );
			arrA[ iL ] = T( vL );
		}
		inA.expect( ")" );
	}

	inline int32 readRanged( esm_InStream& inA, const char* signatureA, const char* labelA, int32 minA, int32 maxA )
	{
		int32 vL = 0;
		inA.expect( labelA );
		inA.read( vL );
		if( vL < minA || vL > maxA ) inA.error( "%s: %s %i outside [%i, %i]", signatureA, labelA, vL, minA, maxA );
		return vL;
	}

	struct WaveTables
	{
		double sine[ 256 ];
		double gauss[ 257 ];
		WaveTables()
		{
			for( int32 iL = 0; iL < 256; iL++ ) sine[ iL ] = std::sin( 2.0 * M_PI * iL / 256.0 );
			for( int32 iL = 0; iL <= 256; iL++ ) gauss[ iL ] = std::exp( -9.0 * ( ( iL - 128 ) / 128.0 ) * ( ( iL - 128 ) / 128.0 ) );
		}
	};

	inline const WaveTables& waveTables()
	{
		static const WaveTables tablesL;
		return tablesL;
	}

	/** turns the atoms by a multiple of 90 degrees, swapping the patch sides at each quarter;
	 *  turnSpecsA( a ) turns the specs by a (90 or -90) */
	template< class AtomT, class TurnT >
	void rollAtoms( std::vector< AtomT >& atomsA, int32& widthA, int32& heightA, float angleA, const char* classNameA, const TurnT& turnSpecsA )
	{
		char sigL[ 96 ];
		std::snprintf( sigL, sizeof( sigL ), "void %s::roll( float angleA )", classNameA );
		const int32 quartersL = rollQuarters( angleA, sigL );
		if( quartersL == 3 )
		{
			for( AtomT& aL : atomsA ) aL.rotateLeft( widthA );
			std::swap( widthA, heightA );
			turnSpecsA( -90.0f );
			return;
		}
		for( int32 qL = 0; qL < quartersL; qL++ )
		{
			for( AtomT& aL : atomsA ) aL.rotateRight( heightA );
			std::swap( widthA, heightA );
			turnSpecsA( 90.0f );
		}
	}

	/** mirrors the atoms about the vertical axis (angle 0) or the horizontal one (90); true
	 *  for the vertical axis; other angles are refused */
	template< class AtomT > bool mirrorAtoms( std::vector< AtomT >& atomsA, int32 widthA, int32 heightA, float angleA, const char* classNameA )
	{
		if( angleA != 0.0f && angleA != 90.0f )
			throw ert_Error( "%s:\nonly angle values 0, 90 are allowed", ( std::string( "void " ) + classNameA + "::mirror( float angleA )" ).c_str() );
		for( AtomT& aL : atomsA )
		{
			if( angleA == 0.0f ) aL.mirrorX( widthA );
			else aL.mirrorY( heightA );
		}
		return angleA == 0.0f;
	}

	/** the rejection limits, rates, specs, active stages and atoms that end a cascade's stream form */
	template< class FeatureT > void writeCascadeTail( esm_OutStream& outA, const FeatureT& fA )
	{
		vcf_stream::object( outA, "rej thr arr =     ", fA.rejThrArrE );
		vcf_stream::object( outA, "fpr arr =         ", fA.fprArrE );
		vcf_stream::object( outA, "specs =           ", fA.specsE );
		vcf_stream::field( outA, "active stages =   ", fA.activeStagesE );
		for( const auto& aL : fA.atomsE ) aL.write( outA );
	}

	/** reads what writeCascadeTail writes, the stage layout checked before the atoms are made */
	template< class FeatureT > void readCascadeTail( esm_InStream& inA, FeatureT& fA, const char* signatureA, int32 textBytesA, int32 binaryBytesA )
	{
		vcf_stream::object( inA, "rej thr arr =", fA.rejThrArrE );
		vcf_stream::object( inA, "fpr arr =", fA.fprArrE );
		vcf_stream::object( inA, "specs =", fA.specsE );
		vcf_stream::field( inA, "active stages =", fA.activeStagesE );
		const int64 atomsL = checkedAtomCount( inA, signatureA, fA.patchWidthE, fA.patchHeightE, fA.stageSizeArrE, fA.rejThrArrE, fA.activeStagesE, textBytesA,
		                                       binaryBytesA );
		fA.atomsE.assign( size_t( atomsL ), typename decltype( fA.atomsE )::value_type() );
		for( auto& aL : fA.atomsE ) aL.read( inA );
	}
}

#endif
