#include "vin_Int8Layers.h"

#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_RecordFields.h"
#include "vin_Init.h"

using vcf_braces::member;
using vcf_braces::value;

namespace
{
	/** 2^eA in double; the exponents of a network are small, any int32 is defined */
	double pow2( int32 eA ) { return std::ldexp( 1.0, eA < -1100 ? -1100 : ( eA > 1100 ? 1100 : eA ) ); }

	int8 saturateRound( double tA )
	{
		if( tA < -128.0 ) return -128;
		if( tA > 127.0 ) return 127;
		return int8( std::nearbyint( tA ) );
	}

	/** 128 tanh(v) through e = exp(v) */
	int8 tanh128( double vA )
	{
		const double eL = std::exp( vA );
		if( std::isinf( eL ) ) return 127;
		if( eL == 0.0 ) return -128;
		return saturateRound( 128.0 * ( eL - 1.0 / eL ) / ( eL + 1.0 / eL ) );
	}

	int8 saturate( int64 vA ) { return vA < -128 ? int8( -128 ) : ( vA > 127 ? int8( 127 ) : int8( vA ) ); }

	const char* const vin_INT8_FWD_SIG =
	    "void vin_Int8Net::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const";
}

int8 vin_requantize( int32 accA, int32 shA )
{
	if( shA == 0 ) return saturate( accA );
	// shifts outside 1..31 are computed in 64 bits (a left shift for a negative one), never undefined
	if( shA < 0 ) return shA < -16 ? saturate( accA == 0 ? 0 : ( accA < 0 ? -256 : 256 ) ) : saturate( int64( accA ) * ( int64( 1 ) << -shA ) );
	if( shA > 62 ) return 0;
	return saturate( ( int64( accA ) + ( int64( 1 ) << ( shA - 1 ) ) ) >> shA );
}

int32 vin_blockDot( const int8* aA, const int8* bA, int32 nA )
{
	int32 sL = 0;
	for( int32 kL = 0; kL + 16 <= nA; kL += 16 )
		for( int32 lL = 0; lL < 8; lL++ )
		{
			const int32 pairL = int32( aA[ kL + lL ] ) * bA[ kL + lL ] + int32( aA[ kL + lL + 8 ] ) * bA[ kL + lL + 8 ];
			sL += int16( uint16( uint32( pairL ) ) );
		}
	return sL;
}

// ---------------------------------------------------------------- area layers

void vin_Int8AreaLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& ) const
{
	checkStructure( vin_INT8_FWD_SIG );
	vin_checkWindows( vin_INT8_FWD_SIG, fOffA, rAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	const int32 efL = fImgA.expE;
	rImgA.expE = rearExp( efL );
	for( int32 yL = 0; yL < rAreaE.h; yL++ )
		for( int32 xL = 0; xL < rAreaE.w; xL++ ) rImgA.at( rOffA.x + xL, rOffA.y + yL ) = value( fImgA.at( fOffA.x + xL, fOffA.y + yL ), efL, xL, yL );
}

const ebs_ClassId& vin_BiasedTanhInt8Layer::classId() const { return vin_classId( vin_BiasedTanhInt8Layer_ID ); }
ebs_Object& vin_BiasedTanhInt8Layer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BiasedTanhInt8Layer::operator=( const ebs_Object& objectA ) " );
}
vin_BiasedTanhInt8Layer& vin_BiasedTanhInt8Layer::operator=( const vin_BiasedTanhInt8Layer& lA )
{
	rAreaE = lA.rAreaE;
	biasE = lA.biasE;
	return *this;
}
std::vector< vcf_braces::Field > vin_BiasedTanhInt8Layer::fields() { return { member( "r area", rAreaE ), member( "bias", biasE ) }; }
void vin_BiasedTanhInt8Layer::checkStructure( const char* signatureA ) const
{
	vin_Int8AreaLayer::checkStructure( signatureA );
	if( !biasE.imageSize().equals( rAreaE ) ) throw ert_Error( "%s:\ninvalid layer structure: bias image differs from r area", signatureA );
}
int8 vin_BiasedTanhInt8Layer::value( int8 qA, int32 efA, int32 xA, int32 yA ) const
{
	return tanh128( pow2( biasE.expE ) * biasE.at( xA, yA ) + pow2( efA ) * qA );
}

int8 vin_tanh8( int8 qA, int32 efA ) { return tanh128( pow2( efA ) * qA ); }

int8 vin_clip8( int8 qA, int32 efA )
{
	const int64 lL = ( -efA >= 0 && -efA <= 31 ) ? ( int64( 1 ) << -efA ) : 0;
	const int64 vL = qA > lL ? lL : ( qA < -lL ? -lL : qA );
	return saturate( vL );
}

// ---------------------------------------------------------------- convolution

namespace
{
	bool blockable( const vin_ImageSize& windowA ) { return windowA.area() > 0 && windowA.area() % 16 == 0; }

	int32 windowDot( const vin_Int8Image& pA, const vin_Int8Image& wA, int32 modeA )
	{
		if( modeA == 3 ) return vin_blockDot( pA.element( 0 ), wA.element( 0 ), pA.size() );
		return pA.dot( wA );
	}
}

const ebs_ClassId& vin_BundledConvInt8Layer::classId() const { return vin_classId( vin_BundledConvInt8Layer_ID ); }
ebs_Object& vin_BundledConvInt8Layer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BundledConvInt8Layer::operator=( const ebs_Object& objectA ) " );
}
vin_BundledConvInt8Layer& vin_BundledConvInt8Layer::operator=( const vin_BundledConvInt8Layer& lA )
{
	assignWeighted( lA );
	readDone();
	return *this;
}

void vin_BundledConvInt8Layer::readDone() { blockModeE = blockable( window() ) && !dilated() ? 3 : 0; }

void vin_BundledConvInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const
{
	const char* sigL =
	    "void vin_BundledConvInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, fAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	vin_ObjectStackGuard guardL( stackA );
	vin_Int8Image& pL = guardL.take< vin_Int8Image >( vin_classId( vin_Int8Image_ID ) );
	const int32 efL = fImgA.expE;
	rImgA.expE = rExpE;
	walk( fOffA, fImgA, pL, [ & ]( int32 xA, int32 yA, const vin_Int8Image& winA ) {
		for( int32 qL = 0; qL < rBundleE; qL++ )
		{
			const vin_Int8Image& wL = weightImageArrE[ qL ];
			rImgA.at( rOffA.x + xA * rBundleE + qL, rOffA.y + yA ) = vin_requantize( windowDot( winA, wL, blockModeE ), vin_requantShift( rExpE, efL, wL.expE ) );
		}
	} );
}

// ---------------------------------------------------------------- conv-pool

const ebs_ClassId& vin_BundledConvPoolInt8Layer::classId() const { return vin_classId( vin_BundledConvPoolInt8Layer_ID ); }
ebs_Object& vin_BundledConvPoolInt8Layer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BundledConvPoolInt8Layer::operator=( const ebs_Object& objectA ) " );
}
vin_BundledConvPoolInt8Layer& vin_BundledConvPoolInt8Layer::operator=( const vin_BundledConvPoolInt8Layer& lA )
{
	assignWeighted( lA );
	readDone();
	return *this;
}

void vin_BundledConvPoolInt8Layer::readDone() { blockModeE = blockable( window() ) ? 3 : 0; }

void vin_BundledConvPoolInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA,
                                           ebs_ObjectStack& stackA ) const
{
	const char* sigL =
	    "void vin_BundledConvPoolInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, fAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	static const ebs_IntArr intArrL;
	vin_ObjectStackGuard guardL( stackA );
	vin_Int8Image& pL = guardL.take< vin_Int8Image >( vin_classId( vin_Int8Image_ID ) );
	ebs_IntArr& mL = guardL.take< ebs_IntArr >( intArrL.classId() );
	mL.size( rBundleE );
	const int32 efL = fImgA.expE;
	rImgA.expE = rExpE;
	walk(
	    fOffA, fImgA, pL,
	    [ & ]() {
		    for( int32 qL = 0; qL < rBundleE; qL++ ) mL[ qL ] = int32( -2147483647 - 1 );
	    },
	    [ & ]( const vin_Int8Image& winA ) {
		    for( int32 qL = 0; qL < rBundleE; qL++ )
		    {
			    const int32 accL = windowDot( winA, weightImageArrE[ qL ], blockModeE );
			    if( !( mL[ qL ] > accL ) ) mL[ qL ] = accL;
		    }
	    },
	    [ & ]( int32 xA, int32 yA ) {
		    for( int32 qL = 0; qL < rBundleE; qL++ )
			    rImgA.at( rOffA.x + xA * rBundleE + qL, rOffA.y + yA ) = vin_requantize( mL[ qL ], vin_requantShift( rExpE, efL, weightImageArrE[ qL ].expE ) );
	    } );
}

// ---------------------------------------------------------------- max pool

const ebs_ClassId& vin_BundledMaxPoolInt8Layer::classId() const { return vin_classId( vin_BundledMaxPoolInt8Layer_ID ); }
ebs_Object& vin_BundledMaxPoolInt8Layer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BundledMaxPoolInt8Layer::operator=( const ebs_Object& objectA ) " );
}
vin_BundledMaxPoolInt8Layer& vin_BundledMaxPoolInt8Layer::operator=( const vin_BundledMaxPoolInt8Layer& lA )
{
	static_cast< vin_MaxPoolShape& >( *this ) = lA;
	return *this;
}

void vin_BundledMaxPoolInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& ) const
{
	const char* sigL =
	    "void vin_BundledMaxPoolInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, fAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	rImgA.expE = fImgA.expE;
	pool( fOffA, rOffA, fImgA, rImgA );
}

// ---------------------------------------------------------------- norm

const ebs_ClassId& vin_BundledNormInt8Layer::classId() const { return vin_classId( vin_BundledNormInt8Layer_ID ); }
ebs_Object& vin_BundledNormInt8Layer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BundledNormInt8Layer::operator=( const ebs_Object& objectA ) " );
}
vin_BundledNormInt8Layer& vin_BundledNormInt8Layer::operator=( const vin_BundledNormInt8Layer& lA )
{
	static_cast< vin_NormShape& >( *this ) = lA;
	return *this;
}

void vin_BundledNormInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& ) const
{
	const char* sigL =
	    "void vin_BundledNormInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, rAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	const int32 efL = fImgA.expE;
	const float sq2L = float( pow2( 2 * efL ) );
	const double numL = double( float( pow2( 23 ) * pow2( efL ) ) );
	rImgA.expE = -7;
	for( int32 yL = 0; yL < rAreaE.h; yL++ )
		for( int32 bL = 0; bL < xBundlesE; bL++ )
		{
			const int32 x0L = bL * fBundleE;
			int32 sL = 0;
			for( int32 iL = 0; iL < fBundleE; iL++ )
			{
				const int32 qL = fImgA.at( fOffA.x + x0L + iL, fOffA.y + yL );
				sL += qL * qL;
			}
			const float uL = groundE + float( sL ) * sq2L;
			const double dL = std::sqrt( double( uL ) );
			// a bundle of zeros without ground stays zero
			const double mdL = dL > 0.0 ? std::nearbyint( numL / dL ) : 0.0;
			// beyond 2^50 every non-zero value saturates anyway; the product stays inside 64 bits
			const int64 mL = mdL > 1125899906842624.0 ? int64( 1125899906842624LL ) : int64( mdL );
			for( int32 iL = 0; iL < fBundleE; iL++ )
			{
				const int64 pL = ( mL * int64( fImgA.at( fOffA.x + x0L + iL, fOffA.y + yL ) ) + 32768 ) >> 16;
				rImgA.at( rOffA.x + x0L + iL, rOffA.y + yL ) = saturate( pL );
			}
		}
}

// ---------------------------------------------------------------- full

const ebs_ClassId& vin_FullInt8Layer::classId() const { return vin_classId( vin_FullInt8Layer_ID ); }
ebs_Object& vin_FullInt8Layer::operator=( const ebs_Object& objectA ) { return vin_assignChecked( *this, objectA, "ebs_Object& vin_FullInt8Layer::operator=( const ebs_Object& objectA ) " ); }
vin_FullInt8Layer& vin_FullInt8Layer::operator=( const vin_FullInt8Layer& lA )
{
	assignFull( lA );
	return *this;
}

void vin_FullInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& ) const
{
	const char* sigL =
	    "void vin_FullInt8Layer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, fAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	const int32 efL = fImgA.expE;
	rImgA.expE = rExpE;
	int32 kL = 0;
	for( int32 yL = 0; yL < rAreaE.h; yL++ )
		for( int32 xL = 0; xL < rAreaE.w; xL++ )
		{
			const vin_Int8Image& wL = weightImageArrE[ kL++ ];
			rImgA.at( rOffA.x + xL, rOffA.y + yL ) = vin_requantize( fImgA.dotAt( fOffA, wL ), vin_requantShift( rExpE, efL, wL.expE ) );
		}
}
