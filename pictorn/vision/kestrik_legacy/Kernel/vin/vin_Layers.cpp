/*
 * Implements the float layers: their structure checks, their forward mapping, their stream format
 * and their conversion to int8 layers. A shape's check proves that the windows it describes stay
 * inside the front area and that the rear area matches the number of results. Each fwdMap first
 * checks the layer's structure, then the two windows against the images, and only then reads and
 * writes values, so the loops need no tests of their own. Conversion creates the int8 object by
 * class id, casts it to the expected type and copies shape, areas and weights as the layer has
 * them.
 */
#include "vin_Layers.h"

#include <algorithm>
#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vin_Init.h"
#include "vin_Int8Layers.h"

using vcf_braces::member;
using vcf_braces::value;

// ---------------------------------------------------------------- shapes

namespace
{
	// Being noreturn, it lets the checks below go on as if the tested condition held.
	[[noreturn]] void badShape( const char* signatureA, const char* whatA ) { throw ert_Error( "%s:\ninvalid layer structure: %s", signatureA, whatA ); }

	// Zero passes on purpose: an empty size is a valid layer that maps nothing.
	bool negative( const vin_ImageSize& sA ) { return sA.w < 0 || sA.h < 0; }
	bool negative( const ets_Int2DVec& vA ) { return vA.x < 0 || vA.y < 0; }

	/** the last column (row) read plus one must lie inside the front area */
	void checkExtent( const char* signatureA, int64 colsA, int64 rowsA, const vin_ImageSize& fAreaA )
	{
		// The arguments are counts, not last indices, so a window ending exactly at the border
		// passes: 56 columns fit a front area of width 56, 57 do not.
		if( colsA > fAreaA.w || rowsA > fAreaA.h ) badShape( signatureA, "the windows reach beyond the front area" );
	}

	/** the product of sizes that are not negative, held at 2^40: far beyond every image, and a sum of a few held ones stays in 64 bits */
	int64 held( int64 aA, int64 bA )
	{
		const int64 capL = int64( 1 ) << 40;
		// A zero factor has to give zero even beside a huge one, and returning here also keeps bA
		// out of the division below when it is 0.
		if( aA == 0 || bA == 0 ) return 0;
		// Dividing the cap instead of multiplying first avoids the overflow itself: for two
		// factors of 2147483647 the quotient is 512, the first factor exceeds it, and the cap is
		// returned without forming the product.
		return aA > capL / bA ? capL : std::min( aA * bA, capL );
	}
	// The inner result is at most 2^40 and not negative, so it is a valid argument for the outer
	// call.
	int64 held( int64 aA, int64 bA, int64 cA ) { return held( held( aA, bA ), cA ); }

	/** the kernel window (kernel width times front bundle columns) must be an image width */
	void checkWindow( const char* signatureA, const vin_ImageSize& kernelSizeA, int32 fBundleA )
	{
		// The product is formed in 64 bits, as two valid int32 sizes can exceed the int32 range:
		// 70000 times 40000 is 2800000000, above the limit of 2147483647.
		if( int64( kernelSizeA.w ) * fBundleA > 0x7FFFFFFF ) badShape( signatureA, "the kernel window is too wide" );
	}
}

// Throws ert_Error if either window leaves its image, testing the front before the rear. The
// fwdMap methods call it before their loops, so a refused call leaves the rear image untouched.
void vin_checkWindows( const char* signatureA, const vin_Offset& fOffA, const vin_ImageSize& fAreaA, const vin_ImageSize& fImgA,
                       const vin_Offset& rOffA, const vin_ImageSize& rAreaA, const vin_ImageSize& rImgA )
{
	const char* msgL = "%s:\noffset (%i,%i) and area (%i,%i) does not fit into image (%i,%i)";
	if( !fImgA.fits( fOffA, fAreaA ) ) throw ert_Error( msgL, signatureA, fOffA.x, fOffA.y, fAreaA.w, fAreaA.h, fImgA.w, fImgA.h );
	if( !rImgA.fits( rOffA, rAreaA ) ) throw ert_Error( msgL, signatureA, rOffA.x, rOffA.y, rAreaA.w, rAreaA.h, rImgA.w, rImgA.h );
}

std::vector< vcf_braces::Field > vin_ConvShape::fields()
{
	return { value( "f bundle", fBundleE ), value( "r bundle", rBundleE ), member( "kernel size", kernelSizeE ), member( "kernel spacing", kernelSpacingE ),
	         member( "f area", fAreaE ), member( "step", stepE ), member( "r size", rSizeE ), member( "r area", rAreaE ) };
}

void vin_ConvShape::check( const char* signatureA ) const
{
	// rAreaE is not tested here because the next check equates it with values that are not
	// negative by then.
	if( fBundleE < 0 || rBundleE < 0 || negative( kernelSizeE ) || negative( kernelSpacingE ) || negative( fAreaE ) || negative( stepE ) || negative( rSizeE ) )
		badShape( signatureA, "negative size" );
	// Each window position yields rBundleE values side by side in a row: an r size of 10 by 8 with
	// an r bundle of 16 requires an r area of 160 by 8.
	if( int64( rSizeE.w ) * rBundleE != rAreaE.w || rSizeE.h != rAreaE.h ) badShape( signatureA, "r area differs from r size times r bundle" );
	checkWindow( signatureA, kernelSizeE, fBundleE );
	// With an empty r size no window is placed, so the front area is not restricted.
	if( rSizeE.w > 0 && rSizeE.h > 0 )
	{
		// the last window's corner plus the columns (rows) it reads; an empty kernel reads none, its corners still lie in the front area
		const int64 colsL = kernelSizeE.w > 0 ? held( fBundleE, held( kernelSizeE.w - 1, kernelSpacingE.x ) + 1 ) : 0;
		// Spacing spreads the kernel rows: height 3 with spacing 2 covers 2 * 2 + 1 = 5 rows.
		// Columns work the same way but count whole bundles, so width 3, spacing 2 and an f bundle
		// of 4 cover 5 * 4 = 20 columns.
		const int64 rowsL = kernelSizeE.h > 0 ? held( kernelSizeE.h - 1, kernelSpacingE.y ) + 1 : 0;
		// The last window starts r size minus one steps from the first, and a horizontal step
		// counts bundles: r width 10, step 1 and f bundle 4 give a corner at 36, and with 20
		// kernel columns the front area must be at least 56 wide. Held products exceed each int32
		// size, so an oversized layer is refused instead of wrapping to a small number.
		checkExtent( signatureA, held( rSizeE.w - 1, stepE.x, fBundleE ) + colsL, held( rSizeE.h - 1, stepE.y ) + rowsL, fAreaE );
	}
}

std::vector< vcf_braces::Field > vin_ConvPoolShape::fields()
{
	return { value( "f bundle", fBundleE ), value( "r bundle", rBundleE ), member( "kernel size", kernelSizeE ), member( "f area", fAreaE ),
	         member( "conv step", convStepE ), member( "pool size", poolSizeE ), member( "pool steps", poolStepsE ), member( "r area", rAreaE ) };
}

void vin_ConvPoolShape::check( const char* signatureA ) const
{
	if( fBundleE < 0 || rBundleE < 0 || negative( kernelSizeE ) || negative( fAreaE ) || negative( convStepE ) || negative( poolSizeE ) || negative( poolStepsE ) )
		badShape( signatureA, "negative size" );
	if( int64( poolStepsE.w ) * rBundleE != rAreaE.w || poolStepsE.h != rAreaE.h ) badShape( signatureA, "r area differs from pool steps times r bundle" );
	checkWindow( signatureA, kernelSizeE, fBundleE );
	// An empty pool reads no window, so it sets no limit either. The horizontal conv step counts
	// single columns here, not bundles: 4 pool steps, pool width 2, conv step 4, kernel width 5
	// and f bundle 1 reach 3 * 2 * 4 + 1 * 4 + 5 = 33 columns.
	if( poolStepsE.w > 0 && poolStepsE.h > 0 && poolSizeE.w > 0 && poolSizeE.h > 0 )
		checkExtent( signatureA, held( poolStepsE.w - 1, poolSizeE.w, convStepE.x ) + held( poolSizeE.w - 1, convStepE.x ) + int64( kernelSizeE.w ) * fBundleE,
		             held( poolStepsE.h - 1, poolSizeE.h, convStepE.y ) + ( poolSizeE.h - 1 ) + kernelSizeE.h, fAreaE );
}

std::vector< vcf_braces::Field > vin_MaxPoolShape::fields()
{
	return { value( "f bundle", fBundleE ), member( "f area", fAreaE ), member( "pool area", poolAreaE ), member( "step", stepE ), member( "r area", rAreaE ),
	         member( "steps", stepsE ) };
}

void vin_MaxPoolShape::check( const char* signatureA ) const
{
	if( fBundleE < 0 || negative( fAreaE ) || negative( poolAreaE ) || negative( stepE ) || negative( stepsE ) ) badShape( signatureA, "negative size" );
	// Pooling keeps the channels apart, so the rear has the bundle size of the front and no r
	// bundle of its own.
	if( int64( stepsE.w ) * fBundleE != rAreaE.w || stepsE.h != rAreaE.h ) badShape( signatureA, "r area differs from steps times f bundle" );
	// Both the step and the pool width count bundles: 5 steps, step 2, pool width 3 and f bundle 8
	// need ( 4 * 2 + 3 ) * 8 = 88 front columns.
	if( stepsE.w > 0 && stepsE.h > 0 && poolAreaE.w > 0 && poolAreaE.h > 0 )
		checkExtent( signatureA, ( int64( stepsE.w - 1 ) * stepE.x + poolAreaE.w ) * fBundleE, int64( stepsE.h - 1 ) * stepE.y + poolAreaE.h, fAreaE );
}

std::vector< vcf_braces::Field > vin_NormShape::fields()
{
	return { member( "r area", rAreaE ), value( "f bundle", fBundleE ), value( "ground", groundE ), value( "x bundles", xBundlesE ) };
}

void vin_NormShape::check( const char* signatureA ) const
{
	if( fBundleE < 0 || xBundlesE < 0 || negative( rAreaE ) ) badShape( signatureA, "negative size" );
	// The front window has the same size as the rear one, so this single equation covers both: 20
	// bundles of 32 values need a width of 640.
	if( int64( xBundlesE ) * fBundleE != rAreaE.w ) badShape( signatureA, "r area width differs from x bundles times f bundle" );
}

// ---------------------------------------------------------------- stream frame

void vin_writeLayer( esm_OutStream& outA, const ebs_Object& layerA, const std::vector< vcf_braces::Field >& fieldsA, int32 padA )
{
	// The qualified call runs the base class version even if the layer overrides write, so only
	// the base part is written here. Version and fields follow, and vin_readLayer must take the
	// three parts in the same order.
	layerA.ebs_Object::write( outA );
	ebs_writeVersion( outA, layerA.classId(), 100, true );
	vcf_braces::write( outA, fieldsA, padA );
}

void vin_readLayer( esm_InStream& inA, ebs_Object& layerA, const std::vector< vcf_braces::Field >& fieldsA )
{
	layerA.ebs_Object::read( inA );
	// The version number has to be changed together with the one in vin_writeLayer.
	ebs_version( inA, layerA.classId(), 100, true );
	vcf_braces::read( inA, fieldsA );
}

std::string vin_readSignature( const ebs_Object& layerA ) { return std::string( "esm_InStream& " ) + layerA.classId().nameE + "::read( esm_InStream& inA )"; }

// ---------------------------------------------------------------- area layers

void vin_AreaLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const
{
	const char* sigL = "void vin_Net::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const";
	// Must come first: it establishes that the layer's own data agrees with rAreaE, which the
	// window check and the value calls below rely on.
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, rAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	// value receives the position within the window, not within the image, so per-position data
	// such as a bias moves along with the offsets: with a front offset of (10,5) the pixel (12,6)
	// is passed as position (2,1).
	for( int32 yL = 0; yL < rAreaE.h; yL++ )
		for( int32 xL = 0; xL < rAreaE.w; xL++ ) rImgA.at( rOffA.x + xL, rOffA.y + yL ) = value( fImgA.at( fOffA.x + xL, fOffA.y + yL ), xL, yL );
}

std::vector< vcf_braces::Field > vin_BiasedLayer::fields() { return { member( "r area", rAreaE ), member( "bias", biasE ) }; }

void vin_BiasedLayer::checkStructure( const char* signatureA ) const
{
	vin_AreaLayer::checkStructure( signatureA );
	// The sizes must be equal, not just large enough, since value reads one bias entry for each
	// position of the area.
	if( !biasE.imageSize().equals( rAreaE ) ) badShape( signatureA, "bias image differs from r area" );
}

const ebs_ClassId& vin_BiasedFermiLayer::classId() const { return vin_classId( vin_BiasedFermiLayer_ID ); }
ebs_Object& vin_BiasedFermiLayer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BiasedFermiLayer::operator=( const ebs_Object& objectA ) " );
}
vin_BiasedFermiLayer& vin_BiasedFermiLayer::operator=( const vin_BiasedFermiLayer& lA )
{
	rAreaE = lA.rAreaE;
	biasE = lA.biasE;
	return *this;
}

const ebs_ClassId& vin_BiasedTanhLayer::classId() const { return vin_classId( vin_BiasedTanhLayer_ID ); }
ebs_Object& vin_BiasedTanhLayer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BiasedTanhLayer::operator=( const ebs_Object& objectA ) " );
}
vin_BiasedTanhLayer& vin_BiasedTanhLayer::operator=( const vin_BiasedTanhLayer& lA )
{
	rAreaE = lA.rAreaE;
	biasE = lA.biasE;
	return *this;
}

float vin_tanh( float sA )
{
	// Works in double and derives both exponentials from one call: for 1.0 they are 2.71828 and
	// 0.36788, which gives 2.35040 / 3.08616 = 0.7616.
	const double eL = std::exp( double( sA ) );
	// Beyond roughly 709 the exponential overflows to infinity, and the quotient below would
	// become infinity over infinity, a NaN, instead of the limit 1.
	if( std::isinf( eL ) ) return 1.0f;
	if( eL == 0.0 ) return -1.0f;
	return float( ( eL - 1.0 / eL ) / ( eL + 1.0 / eL ) );
}

// The bias shifts the argument, so it is added before the function is applied.
float vin_BiasedTanhLayer::value( float fA, int32 xA, int32 yA ) const { return vin_tanh( fA + biasE.at( xA, yA ) ); }

ebs_ObjectRef vin_BiasedTanhLayer::convertToInt8() const
{
	ebs_ObjectRef rL( vin_classId( vin_BiasedTanhInt8Layer_ID ) );
	// The cast is unchecked and relies on the class id above creating exactly this type; id and
	// type have to be changed together.
	vin_BiasedTanhInt8Layer& lL = static_cast< vin_BiasedTanhInt8Layer& >( *rL.ptr() );
	lL.rAreaE = rAreaE;
	// Assigning the float image to an int8 image is the quantization step. No rear exponent is
	// passed on, as the int8 layer returns a constant one.
	lL.biasE = biasE;
	return rL;
}

template< uint32 Id, uint32 Int8Id, float ( *F )( float ) > ebs_ObjectRef vin_ActLayer< Id, Int8Id, F >::convertToInt8() const
{
	ebs_ObjectRef rL( vin_classId( Int8Id ) );
	// The concrete type is known only through Int8Id, so the cast goes to the common base of the
	// int8 area layers, which holds the one field to be copied.
	static_cast< vin_Int8AreaLayer& >( *rL.ptr() ).rAreaE = rAreaE;
	return rL;
}

// convertToInt8 is defined in this source file, so its code exists only for the combinations
// instantiated here. A new activation layer needs its own line, or other sources using it fail to
// link.
template class vin_ActLayer< vin_TanhLayer_ID, vin_TanhInt8Layer_ID, &vin_tanh >;
template class vin_ActLayer< vin_ClinActLayer_ID, vin_ClinActInt8Layer_ID, &vin_clip >;
template class vin_ActLayer< vin_RlinActLayer_ID, vin_RlinActInt8Layer_ID, &vin_rlin >;

// ---------------------------------------------------------------- convolution

const ebs_ClassId& vin_BundledConvLayer::classId() const { return vin_classId( vin_BundledConvLayer_ID ); }
ebs_Object& vin_BundledConvLayer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BundledConvLayer::operator=( const ebs_Object& objectA ) " );
}
vin_BundledConvLayer& vin_BundledConvLayer::operator=( const vin_BundledConvLayer& lA )
{
	assignWeighted( lA );
	return *this;
}

void vin_BundledConvLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const
{
	const char* sigL = "void vin_BundledConvLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, fAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	vin_Image pL;
	walk( fOffA, fImgA, pL, [ & ]( int32 xA, int32 yA, const vin_Image& winA ) {
		// Each kernel gives one value per window, and the values of one window lie side by side:
		// with an r bundle of 16, window 2 and kernel 3 write to column 2 * 16 + 3 = 35. The
		// structure check makes the rear area wide enough for this.
		for( int32 qL = 0; qL < rBundleE; qL++ ) rImgA.at( rOffA.x + xA * rBundleE + qL, rOffA.y + yA ) = winA.dot( weightImageArrE[ qL ] );
	} );
}

namespace
{
	/** an int8 layer of the class cidA with the float layer's shape and quantised weights */
	template< class Int8Layer, class Shape, class Float > ebs_ObjectRef convertWeighted( uint32 cidA, const Float& layerA )
	{
		// cidA and Int8Layer must denote the same class, because the cast below is not checked.
		ebs_ObjectRef rL( vin_classId( cidA ) );
		Int8Layer& lL = static_cast< Int8Layer& >( *rL.ptr() );
		// Assigns only the shape part of the object, so it works although the float and the int8
		// layer are unrelated types apart from that base.
		static_cast< Shape& >( lL ) = layerA;
		lL.fAreaE = layerA.fArea();
		lL.rAreaE = layerA.rArea();
		layerA.weightImageArrE.toInt8( lL.weightImageArrE );
		return rL;
	}
}

ebs_ObjectRef vin_BundledConvLayer::convertToInt8() const
{
	return convertWeighted< vin_BundledConvInt8Layer, vin_ConvShape >( vin_BundledConvInt8Layer_ID, *this );
}

// ---------------------------------------------------------------- conv-pool

const ebs_ClassId& vin_BundledConvPoolFwdLayer::classId() const { return vin_classId( vin_BundledConvPoolFwdLayer_ID ); }
ebs_Object& vin_BundledConvPoolFwdLayer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BundledConvPoolFwdLayer::operator=( const ebs_Object& objectA ) " );
}
vin_BundledConvPoolFwdLayer& vin_BundledConvPoolFwdLayer::operator=( const vin_BundledConvPoolFwdLayer& lA )
{
	assignWeighted( lA );
	return *this;
}

void vin_BundledConvPoolFwdLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const
{
	const char* sigL = "void vin_BundledConvPoolFwdLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, fAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	vin_Image pL;
	// One running maximum per kernel, reused for every pool.
	std::vector< float > mL( static_cast< size_t >( rBundleE ) );
	// The three callbacks depend on their order: the first resets the maxima to the lowest finite
	// float, the second is called with a convolution window and raises them, and the third stores
	// them at the pool's rear position. Without the reset, a pool would inherit maxima from the
	// one before.
	walk(
	    fOffA, fImgA, pL, [ & ]() { std::fill( mL.begin(), mL.end(), -3.4028235e38f ); },
	    [ & ]( const vin_Image& winA ) {
		    for( int32 qL = 0; qL < rBundleE; qL++ )
		    {
			    const float vL = winA.dot( weightImageArrE[ qL ] );
			    // The negated comparison also accepts a NaN, since comparing with NaN is false.
			    // For the same reason the next value replaces a stored NaN.
			    if( !( mL[ size_t( qL ) ] > vL ) ) mL[ size_t( qL ) ] = vL;
		    }
	    },
	    [ & ]( int32 xA, int32 yA ) {
		    for( int32 qL = 0; qL < rBundleE; qL++ ) rImgA.at( rOffA.x + xA * rBundleE + qL, rOffA.y + yA ) = mL[ size_t( qL ) ];
	    } );
}

ebs_ObjectRef vin_BundledConvPoolFwdLayer::convertToInt8() const
{
	return convertWeighted< vin_BundledConvPoolInt8Layer, vin_ConvPoolShape >( vin_BundledConvPoolInt8Layer_ID, *this );
}

// ---------------------------------------------------------------- max pool

const ebs_ClassId& vin_BundledMaxPoolLayer::classId() const { return vin_classId( vin_BundledMaxPoolLayer_ID ); }
ebs_Object& vin_BundledMaxPoolLayer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BundledMaxPoolLayer::operator=( const ebs_Object& objectA ) " );
}
vin_BundledMaxPoolLayer& vin_BundledMaxPoolLayer::operator=( const vin_BundledMaxPoolLayer& lA )
{
	// The cast selects the assignment of the shape; without it the call would resolve to this
	// operator again and recurse.
	static_cast< vin_MaxPoolShape& >( *this ) = lA;
	return *this;
}

void vin_BundledMaxPoolLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const
{
	const char* sigL = "void vin_BundledMaxPoolLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, fAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	pool( fOffA, rOffA, fImgA, rImgA );
}

ebs_ObjectRef vin_BundledMaxPoolLayer::convertToInt8() const
{
	ebs_ObjectRef rL( vin_classId( vin_BundledMaxPoolInt8Layer_ID ) );
	// The inner cast reaches the concrete int8 class, the outer one its shape base, so that the
	// shape's assignment is used and nothing else in the new object is touched.
	static_cast< vin_MaxPoolShape& >( static_cast< vin_BundledMaxPoolInt8Layer& >( *rL.ptr() ) ) = *this;
	return rL;
}

// ---------------------------------------------------------------- norm

const ebs_ClassId& vin_BundledNormLayer::classId() const { return vin_classId( vin_BundledNormLayer_ID ); }
ebs_Object& vin_BundledNormLayer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_BundledNormLayer::operator=( const ebs_Object& objectA ) " );
}
vin_BundledNormLayer& vin_BundledNormLayer::operator=( const vin_BundledNormLayer& lA )
{
	static_cast< vin_NormShape& >( *this ) = lA;
	return *this;
}

void vin_BundledNormLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const
{
	const char* sigL = "void vin_BundledNormLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, rAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	for( int32 yL = 0; yL < rAreaE.h; yL++ )
		for( int32 bL = 0; bL < xBundlesE; bL++ )
		{
			// The bundle is addressed through plain pointers, which relies on the values of a row
			// being adjacent in memory.
			const float* fL = &fImgA.at( fOffA.x + bL * fBundleE, fOffA.y + yL );
			float* rL = &rImgA.at( rOffA.x + bL * fBundleE, rOffA.y + yL );
			float sL = 0.0f;
			for( int32 iL = 0; iL < fBundleE; iL++ ) sL += fL[ iL ] * fL[ iL ];
			// The ground is added under the root, so a positive one keeps the divisor above zero
			// and an all-zero bundle stays zero. Example: the bundle (3, 4) with ground 0 has the
			// sum 25 and the factor 0.2, which gives (0.6, 0.8); ground 11 makes the factor 1 / 6.
			const float kL = float( 1.0 / std::sqrt( double( sL + groundE ) ) );
			// Writing starts only after the whole sum is known, so front and rear may be the same
			// window.
			for( int32 iL = 0; iL < fBundleE; iL++ ) rL[ iL ] = fL[ iL ] * kL;
		}
}

ebs_ObjectRef vin_BundledNormLayer::convertToInt8() const
{
	ebs_ObjectRef rL( vin_classId( vin_BundledNormInt8Layer_ID ) );
	static_cast< vin_NormShape& >( static_cast< vin_BundledNormInt8Layer& >( *rL.ptr() ) ) = *this;
	return rL;
}

// ---------------------------------------------------------------- full

const ebs_ClassId& vin_FullLayer::classId() const { return vin_classId( vin_FullLayer_ID ); }
ebs_Object& vin_FullLayer::operator=( const ebs_Object& objectA ) { return vin_assignChecked( *this, objectA, "ebs_Object& vin_FullLayer::operator=( const ebs_Object& objectA ) " ); }
vin_FullLayer& vin_FullLayer::operator=( const vin_FullLayer& lA )
{
	assignFull( lA );
	// The gradient images are copied in addition to what assignFull takes over.
	gradImageArrE = lA.gradImageArrE;
	return *this;
}

void vin_FullLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const
{
	const char* sigL = "void vin_FullLayer::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const";
	checkStructure( sigL );
	vin_checkWindows( sigL, fOffA, fAreaE, fImgA.imageSize(), rOffA, rAreaE, rImgA.imageSize() );
	// Counts through the weight images row by row, one per rear value: in an area 10 wide,
	// position (3,1) uses image 13. Swapping the two loops would pair rear values with the wrong
	// weights.
	int32 kL = 0;
	for( int32 yL = 0; yL < rAreaE.h; yL++ )
		for( int32 xL = 0; xL < rAreaE.w; xL++ ) rImgA.at( rOffA.x + xL, rOffA.y + yL ) = fImgA.dotAt( fOffA, weightImageArrE[ kL++ ] );
}

ebs_ObjectRef vin_FullLayer::convertToInt8() const
{
	ebs_ObjectRef rL( vin_classId( vin_FullInt8Layer_ID ) );
	vin_FullInt8Layer& lL = static_cast< vin_FullInt8Layer& >( *rL.ptr() );
	// The rear exponent is handed over unchanged, because the int8 result needs a scale that the
	// weights alone do not determine.
	lL.rExpE = rExpE;
	lL.fAreaE = fArea();
	lL.rAreaE = rArea();
	weightImageArrE.toInt8( lL.weightImageArrE );
	return rL;
}
