#include "vlf_Compact.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_AtomTools.h"
#include "vcf_StreamFields.h"
#include "vlf_Init.h"

using namespace vcf_atoms;

namespace
{
	/** act << shift (0 from a shift of 32 on) */
	int64 shifted( int8 actA, uint8 shiftA ) { return shiftA >= 32 ? 0 : int64( actA ) * ( int64( 1 ) << shiftA ); }

	float scaled( int64 activationA ) { return float( double( activationA ) / 65536.0 ); }

	void writeCorner( esm_OutStream& outA, uint8 xA, uint8 yA, uint8 wA, uint8 hA )
	{
		if( !outA.isText() )
		{
			outA.write( xA ).write( yA ).write( wA ).write( hA );
			return;
		}
		outA.write( "x = " ).write( int32( xA ) ).write( " y = " ).write( int32( yA ) ).write( " w = " ).write( int32( wA ) ).write( " h = " ).write( int32( hA ) );
	}

	void readCorner( esm_InStream& inA, const char* signatureA, uint8& xA, uint8& yA, uint8& wA, uint8& hA )
	{
		if( !inA.isText() )
		{
			inA.read( xA ).read( yA ).read( wA ).read( hA );
			return;
		}
		xA = uint8( readRanged( inA, signatureA, "x =", 0, 255 ) );
		yA = uint8( readRanged( inA, signatureA, "y =", 0, 255 ) );
		wA = uint8( readRanged( inA, signatureA, "w =", 0, 255 ) );
		hA = uint8( readRanged( inA, signatureA, "h =", 0, 255 ) );
	}

	/** arg weight, arg offset, the bin limits, the activations and the shift of quad and wave atoms */
	template< class AtomT > void writeBinned( esm_OutStream& outA, const AtomT& aA )
	{
		if( !outA.isText() )
		{
			outA.write( aA.argWeight ).write( aA.argOffset );
			for( uint8 tL : aA.thrArr ) outA.write( tL );
			for( int8 vL : aA.actArr ) outA.write( vL );
			outA.write( aA.actShift );
			return;
		}
		outA.write( "\narg weight = " ).write( aA.argWeight ).write( " arg offset = " ).write( aA.argOffset ).write( "\n" );
		writeList( outA, "thr arr = ( ", aA.thrArr );
		writeList( outA, "act arr = ( ", aA.actArr );
		outA.write( "act shift = " ).write( int32( aA.actShift ) ).write( "\n" );
	}

	template< class AtomT > void readBinned( esm_InStream& inA, const char* signatureA, AtomT& aA )
	{
		if( !inA.isText() )
		{
			inA.read( aA.argWeight ).read( aA.argOffset );
			for( uint8& tL : aA.thrArr ) inA.read( tL );
			for( int8& vL : aA.actArr ) inA.read( vL );
			inA.read( aA.actShift );
			return;
		}
		inA.expect( "arg weight =" );
		inA.read( aA.argWeight );
		inA.expect( "arg offset =" );
		inA.read( aA.argOffset );
		readList( inA, signatureA, "thr arr =", aA.thrArr, 0, 255 );
		readList( inA, signatureA, "act arr =", aA.actArr, -128, 127 );
		aA.actShift = uint8( readRanged( inA, signatureA, "act shift =", 0, 255 ) );
	}

	/** n x Sq - S^2 of a block in 64 bits; 0 when it does not exceed n^2 x min variance */
	double blockSpread( const vlf_Patch& patchA, int32 xA, int32 yA, int32 wA, int32 hA, float minVarA )
	{
		const int64 nL = int64( wA ) * hA;
		const int64 sL = patchA.boxSum( xA, yA, wA, hA );
		const int64 qL = patchA.boxSquare( xA, yA, wA, hA );
		const double dL = double( nL * qL - sL * sL );
		return dL > double( nL ) * double( nL ) * double( minVarA ) ? dL : 0.0;
	}

	template< class AtomT > float binnedActivity( const AtomT& aA, double argA )
	{
		const double vL = std::round( ( argA + double( aA.argOffset ) ) * double( aA.argWeight ) );
		const int64 qL = int64( std::max( -1e15, std::min( 1e15, std::isfinite( vL ) ? vL : 0.0 ) ) );
		return scaled( shifted( aA.actArr[ vlf_bin( qL, aA.thrArr ) ], aA.actShift ) );
	}
}

int32 vlf_bin( int64 vA, const uint8* thrA )
{
	int32 binL = 15;
	if( vA < thrA[ 7 ] ) binL = 7;
	if( vA < thrA[ binL - 4 ] ) binL -= 4;
	if( vA < thrA[ binL - 2 ] ) binL -= 2;
	if( vA < thrA[ binL - 1 ] ) binL -= 1;
	return binL;
}

// ---------------------------------------------------------------- atoms

int32 vlf_CompactRectData::patternValue( const vlf_Patch& patchA ) const
{
	if( type() > 18 ) return 0;
	const RectShape& sL = vcf_RECT_SHAPES[ type() ];
	uint32 sumL = 0;
	for( int32 rL = 0; rL < sL.rows; rL++ )
		for( int32 cL = 0; cL < sL.cols; cL++ ) sumL += uint32( int32( sL.weights[ rL * sL.cols + cL ] ) ) * patchA.boxSum( x + cL * w, y + rL * h, w, h );
	return int32( sumL * uint32( argWeight ) );
}

int64 vlf_CompactRectData::activation( const vlf_Patch& patchA, int32 factorA ) const
{
	// factor x pattern in 64 bits: 32 bits overflow for strong patterns
	const int64 vL = ( int64( factorA ) * patternValue( patchA ) + argOffset ) >> 24;
	return shifted( actArr[ std::max< int64 >( 0, std::min< int64 >( 15, vL ) ) ], actShift );
}

void vlf_CompactRectData::write( esm_OutStream& outA ) const
{
	writeCorner( outA, x, y, w, h );
	if( !outA.isText() )
	{
		outA.write( uint8( type() ) ).write( argOffset ).write( argWeight );
		for( int8 aL : actArr ) outA.write( aL );
		outA.write( actShift );
		return;
	}
	outA.write( " type = " ).write( type() ).write( "\narg offset = " ).write( argOffset ).write( " arg weight = " ).write( int32( argWeight ) ).write( "\n" );
	writeList( outA, "act arr = ( ", actArr );
	outA.write( "act shift = " ).write( int32( actShift ) ).write( "\n" );
}

void vlf_CompactRectData::read( esm_InStream& inA )
{
	const char* sigL = "void vlf_CompactRectData::read( esm_InStream& inA )";
	readCorner( inA, sigL, x, y, w, h );
	if( !inA.isText() )
	{
		uint8 typeL = 0;
		inA.read( typeL ).read( argOffset ).read( argWeight );
		for( int8& aL : actArr ) inA.read( aL );
		inA.read( actShift );
		if( typeL > 18 ) inA.error( "%s: type %i outside [0, 18]", sigL, int32( typeL ) );
		type( typeL );
		return;
	}
	type( readRanged( inA, sigL, "type =", 0, 18 ) );
	inA.expect( "arg offset =" );
	inA.read( argOffset );
	argWeight = uint16( readRanged( inA, sigL, "arg weight =", 0, 65535 ) );
	readList( inA, sigL, "act arr =", actArr, -128, 127 );
	actShift = uint8( readRanged( inA, sigL, "act shift =", 0, 255 ) );
}

float vlf_CompactQuadData::argument( const vlf_Patch& patchA, float minVarA ) const
{
	const double dL = blockSpread( patchA, x, y, 4 * w, 4 * h, minVarA );
	if( dL == 0.0 ) return 0.0f;
	uint32 gridL = 0;
	for( int32 rL = 0; rL <= 4; rL++ )
		for( int32 cL = 0; cL <= 4; cL++ ) gridL += uint32( int32( cornerWeights[ rL * 5 + cL ] ) ) * patchA.sumAt( x + cL * w, y + rL * h );
	return float( double( int32( gridL ) ) / std::sqrt( dL ) );
}

float vlf_CompactQuadData::activity( const vlf_Patch& patchA, float minVarA ) const { return binnedActivity( *this, argument( patchA, minVarA ) ); }

void vlf_CompactQuadData::write( esm_OutStream& outA ) const
{
	writeCorner( outA, x, y, w, h );
	if( outA.isText() ) outA.write( "\nsig = " ).write( int32( sig ) );
	else outA.write( sig );
	writeBinned( outA, *this );
}

void vlf_CompactQuadData::read( esm_InStream& inA )
{
	const char* sigL = "void vlf_CompactQuadData::read( esm_InStream& inA )";
	readCorner( inA, sigL, x, y, w, h );
	if( inA.isText() ) sig = uint16( readRanged( inA, sigL, "sig =", 0, 65535 ) );
	else inA.read( sig );
	readBinned( inA, sigL, *this );
	color = 0;
	updateCornerWeights();
}

float vlf_CompactWaveData::argument( const vlf_Patch& patchA, float minVarA ) const
{
	const WaveTables& tL = waveTables();
	const int32 nL = cols;
	const double dL = blockSpread( patchA, x, y, nL * w, nL * h, minVarA );
	if( dL == 0.0 ) return 0.0f;
	const double meanCellL = double( patchA.boxSum( x, y, nL * w, nL * h ) ) / double( nL * nL );
	const int32 evenL = 1 - nL % 2;
	const int32 p0L = ( evenL * ( kx >> 1 ) - kx * ( nL >> 1 ) ) + ( evenL * ( ky >> 1 ) - ky * ( nL >> 1 ) );
	double reL = 0.0, imL = 0.0;
	for( int32 rL = 0; rL < nL; rL++ )
		for( int32 cL = 0; cL < nL; cL++ )
		{
			double vL = double( patchA.boxSum( x + cL * w, y + rL * h, w, h ) ) - meanCellL;
			if( gaussStep != 0 ) vL *= tL.gauss[ gaussStart + cL * gaussStep ] * tL.gauss[ gaussStart + rL * gaussStep ];
			const int32 pL = ( ( p0L + cL * kx + rL * ky ) % 256 + 256 ) % 256;
			reL += vL * tL.sine[ pL ];
			imL += vL * tL.sine[ ( pL + 64 ) % 256 ];
		}
	return float( ( reL * reL + imL * imL ) / dL );
}

float vlf_CompactWaveData::activity( const vlf_Patch& patchA, float minVarA ) const { return binnedActivity( *this, argument( patchA, minVarA ) ); }

void vlf_CompactWaveData::write( esm_OutStream& outA ) const
{
	writeCorner( outA, x, y, w, h );
	if( outA.isText() )
	{
		outA.write( "\nkx = " ).write( int32( kx ) ).write( " ky = " ).write( int32( ky ) );
		outA.write( "\ngauss start = " ).write( int32( gaussStart ) ).write( " gauss step = " ).write( int32( gaussStep ) );
	}
	else
	{
		outA.write( kx ).write( ky ).write( gaussStart ).write( gaussStep );
	}
	writeBinned( outA, *this );
}

void vlf_CompactWaveData::read( esm_InStream& inA )
{
	const char* sigL = "void vlf_CompactWaveData::read( esm_InStream& inA )";
	readCorner( inA, sigL, x, y, w, h );
	if( inA.isText() )
	{
		kx = int8( readRanged( inA, sigL, "kx =", -128, 127 ) );
		ky = int8( readRanged( inA, sigL, "ky =", -128, 127 ) );
		gaussStart = uint8( readRanged( inA, sigL, "gauss start =", 0, 255 ) );
		gaussStep = uint8( readRanged( inA, sigL, "gauss step =", 0, 255 ) );
	}
	else
	{
		inA.read( kx ).read( ky ).read( gaussStart ).read( gaussStep );
	}
	readBinned( inA, sigL, *this );
	color = 0;
}

// ---------------------------------------------------------------- the shared feature frame

template< class AtomT > void vlf_CompactFeature< AtomT >::checkIntegrity() const
{
	const std::string sigL = std::string( "void " ) + classId().nameE + "::checkIntegrity() const";
	for( const AtomT& aL : atomsE )
	{
		// the patch-cascade twin names itself; the message names this library's atom
		try
		{
			aL.checkIntegrity( patchWidthE, patchHeightE );
		}
		catch( const ert_Error& )
		{
			throw ert_Error( "%s:\nIntegrity test failed", sigL.c_str() );
		}
	}
	if( activeStagesE > stageSizeArrE.size() ) throw ert_Error( "%s:\nactiveStagesE > stageSizeArrE.size()", sigL.c_str() );
}

template< class AtomT > void vlf_CompactFeature< AtomT >::roll( float angleA )
{
	rollAtoms( atomsE, patchWidthE, patchHeightE, angleA, classId().nameE, [ & ]( float aA ) { specsE.roll( aA ); } );
}

template< class AtomT > void vlf_CompactFeature< AtomT >::mirror( float angleA )
{
	specsE.mirror( mirrorAtoms( atomsE, patchWidthE, patchHeightE, angleA, classId().nameE ) ? 0.0f : 90.0f );
}

template< class AtomT > void vlf_CompactFeature< AtomT >::assignFields( const vlf_CompactFeature& fA )
{
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	minVarianceE = fA.minVarianceE;
	stageSizeArrE = fA.stageSizeArrE;
	rejThrArrE = fA.rejThrArrE;
	fprArrE = fA.fprArrE;
	specsE = fA.specsE;
	activeStagesE = fA.activeStagesE;
	atomsE = fA.atomsE;
}

template< class AtomT > void vlf_CompactFeature< AtomT >::writeHead( esm_OutStream& outA, int32 versionA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), versionA, true );
	vcf_stream::field( outA, "patch width =     ", patchWidthE );
	vcf_stream::field( outA, "patch height =    ", patchHeightE );
}

template< class AtomT > int32 vlf_CompactFeature< AtomT >::readHead( esm_InStream& inA, int32 versionA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), versionA, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	return versionL;
}

template< class AtomT > void vlf_CompactFeature< AtomT >::writeTail( esm_OutStream& outA ) const { writeCascadeTail( outA, *this ); }

template< class AtomT > void vlf_CompactFeature< AtomT >::readTail( esm_InStream& inA, const char* signatureA, int32 textBytesA, int32 binaryBytesA )
{
	readCascadeTail( inA, *this, signatureA, textBytesA, binaryBytesA );
	atomsRead();
	checkIntegrity();
}

template< class AtomT > int32 vlf_CompactFeature< AtomT >::activeAtoms() const
{
	int32 endL = 0;
	for( int32 sL = 0; sL < std::min( activeStagesE, stages() ); sL++ ) endL += stageSizeArrE[ sL ];
	return std::min( endL, atoms() );
}

template class vlf_CompactFeature< vlf_CompactRectData >;
template class vlf_CompactFeature< vlf_CompactQuadData >;
template class vlf_CompactFeature< vlf_CompactWaveData >;

namespace
{
	template< class FeatureT > const FeatureT& sameClass( const ebs_Object& objectA, const ebs_ClassId& cidA, const char* signatureA )
	{
		if( !objectA.isKindOf( cidA ) ) ebs_throwCannotConvert( signatureA, objectA, cidA );
		return static_cast< const FeatureT& >( objectA );
	}

	/** the cascade over the first active stages of a feature, its activity per atom given */
	template< class FeatureT, class ActT > int32 cascadeOf( const FeatureT& fA, vlf_Opinion& opinionA, const ActT& actA, const ebs_FloatArr* accThrA = nullptr )
	{
		const int32 stagesL = std::min( fA.activeStagesE, fA.stages() );
		return runCascade( fA.stageSizeArrE, fA.rejThrArrE, stagesL, actA, opinionA, accThrA );
	}

	/** the summed activity of the active atoms of a quad or wave feature */
	template< class FeatureT > float normedActivity( const FeatureT& fA, const vlf_Patch& patchA )
	{
		float actL = 0.0f;
		for( int32 iL = 0; iL < fA.activeAtoms(); iL++ ) actL += fA.atomsE[ size_t( iL ) ].activity( patchA, fA.minVarianceE );
		return actL;
	}
}

// ---------------------------------------------------------------- vlf_CompactRectFeature

const ebs_ClassId& vlf_CompactRectFeature::classId() const { return vlf_classIdArrG[ vlf_CompactRectFeature_ID & 0xFFF ]; }

ebs_Object& vlf_CompactRectFeature::operator=( const ebs_Object& objectA )
{
	const vlf_CompactRectFeature& fL =
	    sameClass< vlf_CompactRectFeature >( objectA, classId(), "ebs_Object& vlf_CompactRectFeature::operator=( const ebs_Object& objectA ) " );
	if( &fL == this ) return *this;
	assignFields( fL );
	invAreaE = fL.invAreaE;
	groundVarianceE = fL.groundVarianceE;
	return *this;
}

esm_OutStream& vlf_CompactRectFeature::write( esm_OutStream& outA ) const
{
	writeHead( outA, 101 );
	vcf_stream::field( outA, "inv area =        ", invAreaE );
	vcf_stream::field( outA, "ground variance = ", groundVarianceE );
	vcf_stream::field( outA, "min variance =    ", minVarianceE );
	vcf_stream::object( outA, "stage size arr =  ", stageSizeArrE );
	writeTail( outA );
	return outA;
}

esm_InStream& vlf_CompactRectFeature::read( esm_InStream& inA )
{
	const int32 versionL = readHead( inA, 101 );
	vcf_stream::field( inA, "inv area =", invAreaE );
	groundVarianceE = 0.0f;
	if( versionL >= 101 ) vcf_stream::field( inA, "ground variance =", groundVarianceE );
	vcf_stream::field( inA, "min variance =", minVarianceE );
	vcf_stream::object( inA, "stage size arr =", stageSizeArrE );
	// a rect atom takes 27 bytes in binary and at least 60 in text
	readTail( inA, "esm_InStream& vlf_CompactRectFeature::read( esm_InStream& inA )", 60, 27 );
	return inA;
}

float vlf_CompactRectFeature::variance( const vlf_Patch& patchA ) const
{
	const float sL = float( patchA.boxSum( 0, 0, patchWidthE, patchHeightE ) );
	const float qL = float( patchA.boxSquare( 0, 0, patchWidthE, patchHeightE ) );
	return groundVarianceE + invAreaE * qL - ( invAreaE * sL ) * ( invAreaE * sL );
}

float vlf_CompactRectFeature::activity( const vlf_Patch& patchA ) const
{
	const float varL = std::max( variance( patchA ), std::max( minVarianceE, 1e-6f ) );
	const int32 factorL = int32( std::lround( 16384.0f / std::sqrt( varL ) ) );
	int64 sumL = 0;
	for( int32 iL = 0; iL < activeAtoms(); iL++ ) sumL += atomsE[ size_t( iL ) ].activation( patchA, factorL );
	return scaled( sumL );
}

int32 vlf_CompactRectFeature::cascade( const vlf_Patch& patchA, int32 factorA, vlf_Opinion& opinionA ) const
{
	return cascadeOf( *this, opinionA, [ & ]( int32 iA ) { return scaled( atomsE[ size_t( iA ) ].activation( patchA, factorA ) ); } );
}

int32 vlf_CompactRectFeature::evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const
{
	const float varL = variance( patchA );
	// a flat window (variance 0 or below) has no contrast to normalise by
	if( varL < minVarianceE || !( varL > 0.0f ) ) return -1;
	return cascade( patchA, int32( std::lround( 16384.0f / std::sqrt( varL ) ) ), opinionA );
}

int32 vlf_CompactRectFeature::evaluate( const vlf_Patch& patchA, float invSigmaA, vlf_Opinion& opinionA ) const
{
	return cascade( patchA, int32( std::lround( double( invSigmaA ) * 16384.0 ) ), opinionA );
}

int32 vlf_CompactRectFeature::evaluate( const vlf_Patch& patchA, float invSigmaA ) const
{
	vlf_Opinion opinionL;
	return evaluate( patchA, invSigmaA, opinionL );
}

// ---------------------------------------------------------------- vlf_CompactQuadFeature

const ebs_ClassId& vlf_CompactQuadFeature::classId() const { return vlf_classIdArrG[ vlf_CompactQuadFeature_ID & 0xFFF ]; }

ebs_Object& vlf_CompactQuadFeature::operator=( const ebs_Object& objectA )
{
	const vlf_CompactQuadFeature& fL =
	    sameClass< vlf_CompactQuadFeature >( objectA, classId(), "ebs_Object& vlf_CompactQuadFeature::operator=( const ebs_Object& objectA ) " );
	if( &fL != this ) assignFields( fL );
	return *this;
}

esm_OutStream& vlf_CompactQuadFeature::write( esm_OutStream& outA ) const
{
	writeHead( outA, 100 );
	vcf_stream::field( outA, "min variance =    ", minVarianceE );
	vcf_stream::object( outA, "stage size arr =  ", stageSizeArrE );
	writeTail( outA );
	return outA;
}

esm_InStream& vlf_CompactQuadFeature::read( esm_InStream& inA )
{
	readHead( inA, 100 );
	vcf_stream::field( inA, "min variance =", minVarianceE );
	vcf_stream::object( inA, "stage size arr =", stageSizeArrE );
	// a quad atom takes 44 bytes in binary and at least 120 in text
	readTail( inA, "esm_InStream& vlf_CompactQuadFeature::read( esm_InStream& inA )", 120, 44 );
	return inA;
}

float vlf_CompactQuadFeature::activity( const vlf_Patch& patchA ) const { return normedActivity( *this, patchA ); }

int32 vlf_CompactQuadFeature::evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const
{
	return cascadeOf( *this, opinionA, [ & ]( int32 iA ) { return atomsE[ size_t( iA ) ].activity( patchA, minVarianceE ); } );
}

// ---------------------------------------------------------------- vlf_CompactWaveFeature

const ebs_ClassId& vlf_CompactWaveFeature::classId() const { return vlf_classIdArrG[ vlf_CompactWaveFeature_ID & 0xFFF ]; }

ebs_Object& vlf_CompactWaveFeature::operator=( const ebs_Object& objectA )
{
	const vlf_CompactWaveFeature& fL =
	    sameClass< vlf_CompactWaveFeature >( objectA, classId(), "ebs_Object& vlf_CompactWaveFeature::operator=( const ebs_Object& objectA ) " );
	if( &fL == this ) return *this;
	assignFields( fL );
	colsE = fL.colsE;
	accThrArrE = fL.accThrArrE;
	return *this;
}

void vlf_CompactWaveFeature::cols( int32 colsA )
{
	colsE = colsA;
	for( vlf_CompactWaveData& aL : atomsE ) aL.cols = uint8( std::max( 0, std::min( colsA, 255 ) ) );
}

void vlf_CompactWaveFeature::checkIntegrity() const
{
	for( const vlf_CompactWaveData& aL : atomsE )
		if( aL.cols != colsE ) throw ert_Error( "%s:\nIntegrity test failed", "void vlf_CompactWaveFeature::checkIntegrity() const" );
	vlf_CompactFeature< vlf_CompactWaveData >::checkIntegrity();
}

esm_OutStream& vlf_CompactWaveFeature::write( esm_OutStream& outA ) const
{
	writeHead( outA, 100 );
	vcf_stream::field( outA, "min variance =    ", minVarianceE );
	vcf_stream::field( outA, "cols =            ", colsE );
	vcf_stream::object( outA, "stage size arr =  ", stageSizeArrE );
	vcf_stream::object( outA, "acc thr arr =     ", accThrArrE );
	writeTail( outA );
	return outA;
}

esm_InStream& vlf_CompactWaveFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vlf_CompactWaveFeature::read( esm_InStream& inA )";
	readHead( inA, 100 );
	vcf_stream::field( inA, "min variance =", minVarianceE );
	vcf_stream::field( inA, "cols =", colsE );
	if( colsE < 1 || colsE > 255 ) inA.error( "%s: cols %i outside [1, 255]", sigL, colsE );
	vcf_stream::object( inA, "stage size arr =", stageSizeArrE );
	vcf_stream::object( inA, "acc thr arr =", accThrArrE );
	if( accThrArrE.size() != stageSizeArrE.size() ) inA.error( "%s: %i acceptance thresholds for %i stages", sigL, accThrArrE.size(), stageSizeArrE.size() );
	// a wave atom takes 47 bytes in binary and at least 130 in text
	readTail( inA, sigL, 130, 47 );
	return inA;
}

float vlf_CompactWaveFeature::activity( const vlf_Patch& patchA ) const { return normedActivity( *this, patchA ); }

int32 vlf_CompactWaveFeature::evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const
{
	return cascadeOf( *this, opinionA, [ & ]( int32 iA ) { return atomsE[ size_t( iA ) ].activity( patchA, minVarianceE ); }, &accThrArrE );
}
