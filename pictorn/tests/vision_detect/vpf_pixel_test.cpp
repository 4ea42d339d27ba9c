// Pixel, NDP, logistic, Fourier and GLP features, pixel sequences and samples: per-pixel
// references, table lookups at their rounding edges, Fourier magnitudes against numpy, the
// checks made while reading.

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "vfr_Utilities.h"
#include "vpf_Init.h"
#include "vpf_PixelFeatures.h"
#include "vpf_Sequence.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Builds pixel-level features by filling their public fields by hand, evaluates them on small
	// patches and compares the results with references worked out in the tests. The random data
	// come from a generator with a fixed seed in each test that uses one, so the order of the
	// draws decides which values a patch, threshold or weight gets. Stream checks go through
	// toText and fromData or readCopy, and errorOf turns a refusal into a text, where an empty
	// text stands for success. vpf_init runs before each test body, ahead of any feature being
	// built or read.
	class VpfPixelTest : public testing::Test
	{
	protected:
		void SetUp() override { vpf_init(); }
	};

	// Takes one generator step per pixel, so adding or moving a call changes all later data drawn
	// from the same generator.
	std::vector< uint8 > randomPixels( std::mt19937& rngA, int32 nA )
	{
		std::vector< uint8 > pL;
		for( int32 iL = 0; iL < nA; iL++ ) pL.push_back( uint8( rngA() % 256u ) );
		return pL;
	}

	// The C++ standard leaves the algorithm of uniform_real_distribution open, so the values may
	// differ between standard libraries. Tests must derive their references from the array and not
	// from fixed numbers.
	ebs_FloatArr floats( std::mt19937& rngA, int32 nA, float loA, float hiA )
	{
		std::uniform_real_distribution< float > dL( loA, hiA );
		ebs_FloatArr aL;
		for( int32 iL = 0; iL < nA; iL++ ) aL.append( dL( rngA ) );
		return aL;
	}

	/** a 1 x 1 pixel feature answering -weightA (pixel never above the threshold) or +weightA */
	vpf_PixelFeature constantStage( float activityA )
	{
		vpf_PixelFeature fL;
		fL.patchWidthE = fL.patchHeightE = 1;
		// The weight holds only the size, the threshold the sign. For -2 the threshold is 1e9, the
		// pixel is not above it and the weight 2 counts as -2; for 5 the threshold is -1e9 and the
		// weight counts as +5.
		fL.thrArrE.append( activityA < 0 ? 1e9f : -1e9f );
		fL.wgtArrE.append( std::fabs( activityA ) );
		return fL;
	}

	/** a new object of the class of objA read from its stream form */
	void readCopy( const ebs_Object& objA, esm_IOType typeA = esm_IO_ASCII )
	{
		const std::string dataL = toText( objA, typeA );
		// The length is passed along with the pointer because binary data may contain zero bytes.
		esm_InMemStream inL( dataL.data(), int64( dataL.size() ), typeA );
		ebs_ObjectPtr pL;
		// Creating the object by class id lets one helper read any feature class through the base
		// interface. A refusal by read leaves this function and is picked up by the caller's
		// errorOf.
		pL.create( objA.classId() );
		pL->read( inL );
	}

	// Compares the written form before and after reading, in text and in binary, so the class
	// needs no equality operator.
	template< class T > void expectRoundTrips( const T& fA )
	{
		for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_EQ( toText( fromData< T >( toText( fA, tL ), tL ), tL ), toText( fA, tL ) );
	}

	/** numpy's Fourier magnitudes of the faded, standardised patch (empty when python fails) */
	std::vector< double > numpyMagnitudes( const std::vector< uint8 >& pixA, int32 wA, int32 hA )
	{
		TempDir dirL;
		std::ostringstream sL;
		sL << wA << " " << hA << "\n";
		// Without the cast to int a uint8 would be written as a character and not as a number.
		for( uint8 vL : pixA ) sL << int( vL ) << " ";
		const std::string fileL = dirL.write( "patch.txt", sL.str() );
		const std::string cmdL = std::string( "/usr/bin/python3 " ) + VISION_DETECT_TEST_DIR + "/fourier_magnitudes.py " + fileL;
		std::vector< double > outL;
		FILE* pipeL = popen( cmdL.c_str(), "r" );
		// popen starts a shell, so a missing interpreter or script still gives a valid pipe, just
		// one without numbers. The caller therefore has to check the size of the result before
		// using it.
		if( pipeL == nullptr ) return outL;
		double vL;
		while( fscanf( pipeL, "%lf", &vL ) == 1 ) outL.push_back( vL );
		pclose( pipeL );
		return outL;
	}
}

TEST_F( VpfPixelTest, PixelFeatureSignsEachWeightByItsThreshold )
{
	std::mt19937 rngL( 11 );
	// Width and height differ so that mixing them up would change the result.
	const int32 wL = 9, hL = 7;
	vpf_PixelFeature fL;
	fL.patchWidthE = wL;
	fL.patchHeightE = hL;
	fL.thrArrE = floats( rngL, wL * hL, -1.5f, 1.5f );
	fL.wgtArrE = floats( rngL, wL * hL, -2.0f, 2.0f );
	const std::vector< uint8 > pixL = randomPixels( rngL, wL * hL );
	float avgL, invL;
	vpf_patchStatistics( pixL.data(), wL, wL, hL, avgL, invL );
	double refL = 0.0;
	for( int32 kL = 0; kL < wL * hL; kL++ )
	{
		// The comparison is strict: a value equal to its threshold takes the negative weight.
		const float vL = ( float( pixL[ size_t( kL ) ] ) - avgL ) * invL;
		refL += vL > fL.thrArrE[ kL ] ? fL.wgtArrE[ kL ] : -fL.wgtArrE[ kL ];
	}
	// The second argument, 999, would lead far outside the 63 bytes if it were used as a row
	// stride. This form takes the patch as packed rows, and the test relies on that.
	EXPECT_NEAR( fL.activity( pixL.data(), 999, avgL, invL ), refL, 1e-4 );
	// the self-normalising and the sample forms come to the same
	EXPECT_FLOAT_EQ( fL.activity( pixL.data(), wL ), fL.activity( pixL.data(), 999, avgL, invL ) );
	vpf_Sample sL;
	sL.set( pixL.data(), wL, wL, hL );
	EXPECT_FLOAT_EQ( fL.activity( sL ), fL.activity( pixL.data(), 999, avgL, invL ) );
	expectRoundTrips( sL );
	// Leaves 62 bytes for a 9 x 7 patch, which the sample form has to refuse before it evaluates.
	sL.dataE.size( wL * hL - 1, true );
	EXPECT_NE( errorOf( [ & ] { fL.activity( sL ); } ), "" );

	// a constant patch normalises to 0 everywhere: at thresholds 0 nothing lies above
	const std::vector< uint8 > flatL( size_t( wL * hL ), 90 );
	double sumL = 0.0;
	for( int32 kL = 0; kL < wL * hL; kL++ )
	{
		fL.thrArrE[ kL ] = 0.0f;
		// With value 0 and threshold 0 each weight is subtracted, so the expected activity is
		// minus the plain sum.
		sumL += fL.wgtArrE[ kL ];
	}
	EXPECT_NEAR( fL.activity( flatL.data(), wL ), -sumL, 1e-4 );
	EXPECT_NE( errorOf( [ & ] { fL.rotateRight90(); } ).find( "void vpf_Feature::rotateRight90():\nFunction is not implemented in vpf_PixelFeature" ), std::string::npos );
}

TEST_F( VpfPixelTest, LookupsRoundToNearestAndClampToTheTable )
{
	const float tableL[] = { 10, 11, 12, 13, 20, 21, 22, 23 };
	// The halves show rounding to the even neighbour: 0.5 goes to entry 0, 1.5 and 2.5 both to
	// entry 2. The row selects a block of four, so 2.5 in row 1 gives 22. Out of range, -100 gives
	// the first entry and 1e6 the last, while 65537 is pinned to entry 1.
	struct Case
	{
		float v;
		int32 row;
		float want;
	} casesL[] = {
		{ -0.6f, 0, 10 }, { -100.0f, 1, 20 }, { 0.49f, 0, 10 }, { 0.5f, 0, 10 }, { 1.5f, 0, 12 }, { 2.5f, 1, 22 },
		{ 2.51f, 1, 23 }, { 3.0f, 1, 23 }, { 1e6f, 0, 13 }, { 65536.0f + 1.0f, 0, 11 },
	};
	for( const Case& cL : casesL ) EXPECT_EQ( vpf_lookup( tableL, 4, cL.row, cL.v ), cL.want ) << cL.v;

	// the NDP feature picks one bin per pixel from ( ( p - avg ) * invDev - thr ) * fac
	vpf_NdpFeature fL;
	fL.patchWidthE = 2;
	fL.patchHeightE = 1;
	// Four bins per pixel: the eight weights form one row per pixel, so pixel 1 reads from 20 to
	// 23.
	fL.hSizeE = 4;
	fL.thrE = 0.5f;
	fL.facE = 2.0f;
	for( float vL : tableL ) fL.wgtArrE.append( vL );
	const uint8 pixL[] = { 100, 110 };
	// pixel 0: ( ( 100 - 100 ) / 10 - 0.5 ) * 2 = -1 -> bin 0; pixel 1: ( 1 - 0.5 ) * 2 = 1 -> bin 1
	EXPECT_FLOAT_EQ( fL.activity( pixL, 2, 100.0f, 0.1f ), 10.0f + 21.0f );
	// a mean of 103 moves pixel 0 to -1.6 (bin 0) and pixel 1 to 0.4 (bin 0)
	EXPECT_FLOAT_EQ( fL.activity( pixL, 2, 103.0f, 0.1f ), 10.0f + 20.0f );
	expectRoundTrips( fL );
}

TEST_F( VpfPixelTest, LogisticFeatureSquashesTheNormalisedDotProduct )
{
	std::mt19937 rngL( 17 );
	// The stride is larger than the patch width, so rows read as if packed would give another dot
	// product.
	const int32 wL = 6, hL = 5, strideL = 11;
	vpf_LogisticFeature fL;
	fL.patchWidthE = wL;
	fL.patchHeightE = hL;
	for( uint8 vL : randomPixels( rngL, wL * hL ) ) fL.dataE.append( vL );
	fL.ffcE = 0.001f;
	fL.sumE = 0.03f;
	fL.postFacE = 2.5f;
	const std::vector< uint8 > imgL = randomPixels( rngL, strideL * hL );
	double dotL = 0.0;
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ ) dotL += double( fL.dataE[ yL * wL + xL ] ) * imgL[ size_t( yL * strideL + xL ) ];
	const float avgL = 120.0f, invL = 0.02f;
	// The threshold 40 is on the negative side for any pixels: the largest dot product, 30 * 255 *
	// 255, gives only 0.02 * ( 1950.75 - 3.6 ) = 38.9.
	for( float thrL : { -3.0f, 0.0f, 1.0f, 40.0f } )
	{
		fL.thrE = thrL;
		const double xL = invL * ( 0.001 * dotL - avgL * 0.03 ) - thrL;
		EXPECT_NEAR( fL.activity( imgL.data(), strideL, avgL, invL ), 2.5 * std::tanh( xL / 2.0 ), 1e-5 ) << thrL;
	}
	// x = 0 gives 0; post fac 1 stays inside ( -1, 1 ) far out
	fL.postFacE = 1.0f;
	// Uses the stored float factors and not the literals, so that x cancels to 0 up to rounding.
	fL.thrE = float( invL * ( double( fL.ffcE ) * dotL - avgL * double( fL.sumE ) ) );
	EXPECT_NEAR( fL.activity( imgL.data(), strideL, avgL, invL ), 0.0f, 1e-5 );
	// Makes x about 10000, where an unguarded exponential would overflow. In float the result
	// rounds to 1 itself, so the bound below has to include 1.
	fL.thrE = -1e4f;
	EXPECT_LE( fL.activity( imgL.data(), strideL, avgL, invL ), 1.0f );
	expectRoundTrips( fL );
}

TEST_F( VpfPixelTest, FourierMagnitudesMatchNumpy )
{
	std::mt19937 rngL( 23 );
	const int32 nL = 16;
	std::vector< uint8 > pixL = randomPixels( rngL, nL * nL );
	// Halving leaves at most 127 and the stripes add 60, so the sum stays at or below 187 and
	// cannot wrap in a uint8. The stripes, four columns wide, add a strong horizontal frequency to
	// the noise.
	for( int32 iL = 0; iL < nL * nL; iL++ ) pixL[ size_t( iL ) ] = uint8( pixL[ size_t( iL ) ] / 2 + 60 * ( ( iL % nL ) / 4 % 2 ) );
	vpf_FourierFeature fL;
	fL.patchWidthE = fL.patchHeightE = nL;
	// Half of the 16 * 16 pixels. This and the size check below are assertions because the loops
	// index 128 entries.
	ASSERT_EQ( fL.coefficients(), 128 );
	const std::vector< double > refL = numpyMagnitudes( pixL, nL, nL );
	ASSERT_EQ( refL.size(), 128u );
	const float* magL = fL.magnitudes( pixL.data() );
	for( int32 iL = 0; iL < 128; iL++ ) ASSERT_NEAR( magL[ iL ], refL[ size_t( iL ) ], 2e-5 ) << iL;

	// every one of the 128 coefficients is looked up once: row i holds only the value i
	fL.tblSizeE = 3;
	for( int32 iL = 0; iL < 128; iL++ )
	{
		fL.facArrE.append( 1.0f );
		fL.thrArrE.append( 0.0f );
		// All three entries of a row are equal, so the sum does not depend on which bin a
		// magnitude falls into: 0 + 1 + ... + 127 = 8128.
		for( int32 jL = 0; jL < 3; jL++ ) fL.actArrE.append( float( iL ) );
	}
	EXPECT_FLOAT_EQ( fL.activity( pixL.data(), nL, 0.0f, 0.0f ), 127.0f * 128.0f / 2.0f );
	expectRoundTrips( fL );

	// a patch the transform cannot take
	vpf_FourierFeature gL;
	gL.patchWidthE = 16;
	gL.patchHeightE = 8;
	EXPECT_NE( errorOf( [ & ] { gL.activity( pixL.data(), 16, 0.0f, 0.0f ); } ), "" );
}

TEST_F( VpfPixelTest, StandardisingAndFadingKeepConstantImagesFinite )
{
	eim_FloatImage imgL;
	imgL.size( 8, 8 );
	imgL.fill( 42.0f );
	vfr_fadeToMean( imgL );
	for( int32 iL = 0; iL < 64; iL++ ) ASSERT_FLOAT_EQ( imgL.data()[ iL ], 42.0f );
	// The deviation of a constant image is 0, so dividing by it would give NaN; zeros are expected
	// instead.
	vfr_standardize( imgL );
	for( int32 iL = 0; iL < 64; iL++ ) ASSERT_EQ( imgL.data()[ iL ], 0.0f );
	// the centre keeps its value, a corner ( distance 4 sqrt 2 from the centre, logistic weight
	// 1 / ( e^( ( 4 sqrt 2 - 3 ) * 2 ) + 1 ) ) almost takes the mean 2
	imgL.fill( 0.0f );
	// Pixel ( 4, 4 ) counts as the centre. Its weight is 1 / ( e^-6 + 1 ) = 0.9975, which gives
	// about 63.85 and explains the tolerance of 1.
	imgL.data()[ 4 * 8 + 4 ] = 64.0f;
	// Two pixels of 64 among 64 pixels make the mean 2. The corner weight is about 0.0049, so the
	// corner ends near 2.3.
	imgL.data()[ 0 ] = 64.0f;
	vfr_fadeToMean( imgL );
	EXPECT_NEAR( imgL.data()[ 4 * 8 + 4 ], 64.0f, 1.0f );
	const double wL = 1.0 / ( std::exp( ( 4.0 * std::sqrt( 2.0 ) - 3.0 ) * 2.0 ) + 1.0 );
	EXPECT_NEAR( imgL.data()[ 0 ], 64.0 * wL + 2.0 * ( 1.0 - wL ), 1e-4 );
}

TEST_F( VpfPixelTest, GlpFeatureCorrelatesWindowsWithTemplates )
{
	std::mt19937 rngL( 29 );
	const int32 pwL = 10, phL = 8;
	std::vector< uint8 > pixL = randomPixels( rngL, pwL * phL );
	// window 0 at ( 1, 2 ) is constant, window 1 at ( 5, 3 ) random
	for( int32 yL = 2; yL < 5; yL++ )
		for( int32 xL = 1; xL < 5; xL++ ) pixL[ size_t( yL * pwL + xL ) ] = 77;
	vpf_GlpFeature fL;
	fL.patchWidthE = pwL;
	fL.patchHeightE = phL;
	fL.widthE = 4;
	fL.heightE = 3;
	fL.tblSizeE = 5;
	// An offset is y * patch width + x of the window's top left pixel: 21 here, 35 for the other
	// two.
	fL.idxArrE.append( int16( 2 * pwL + 1 ) );
	fL.idxArrE.append( int16( 3 * pwL + 5 ) );
	fL.idxArrE.append( int16( 3 * pwL + 5 ) );
	const std::vector< uint8 > tmplL = randomPixels( rngL, 12 );
	// Templates lie one after another, 12 bytes each, in the order of the offsets. The second is a
	// copy of its window and the third its negative, which fixes their correlations at 1 and -1.
	for( uint8 vL : tmplL ) fL.ptcArrE.append( vL );
	for( int32 yL = 0; yL < 3; yL++ )
		for( int32 xL = 0; xL < 4; xL++ ) fL.ptcArrE.append( pixL[ size_t( ( 3 + yL ) * pwL + 5 + xL ) ] );
	for( int32 yL = 0; yL < 3; yL++ )
		for( int32 xL = 0; xL < 4; xL++ ) fL.ptcArrE.append( uint8( 255 - pixL[ size_t( ( 3 + yL ) * pwL + 5 + xL ) ] ) );
	// A constant window has no deviation to divide by, and the correlation is exactly 0 then,
	// whatever the template holds.
	EXPECT_EQ( fL.ncc( pixL.data(), 0 ), 0.0f );
	EXPECT_NEAR( fL.ncc( pixL.data(), 1 ), 1.0f, 1e-5 );
	EXPECT_NEAR( fL.ncc( pixL.data(), 2 ), -1.0f, 1e-5 );
	// tables: bin = round( ncc * 2 + 2 ) of 0..4, row i adds 10^i per bin
	for( int32 iL = 0; iL < 3; iL++ )
	{
		fL.facArrE.append( 2.0f );
		// The threshold is subtracted after the factor is applied, unlike in the NDP feature.
		// Correlations 0, 1 and -1 give bins 2, 4 and 0, hence 2 * 1 + 4 * 10 + 0 * 100.
		fL.thrArrE.append( -2.0f );
		for( int32 jL = 0; jL < 5; jL++ ) fL.actArrE.append( float( jL ) * std::pow( 10.0f, float( iL ) ) );
	}
	EXPECT_FLOAT_EQ( fL.activity( pixL.data(), pwL, 0.0f, 0.0f ), 2.0f + 40.0f + 0.0f );
	expectRoundTrips( fL );
}

TEST_F( VpfPixelTest, ReadingRefusesArraysThatDoNotFitThePatch )
{
	std::mt19937 rngL( 31 );
	vpf_GlpFeature glpL;
	glpL.patchWidthE = 6;
	glpL.patchHeightE = 6;
	glpL.widthE = glpL.heightE = 3;
	glpL.tblSizeE = 2;
	// Offset 21 is ( 3, 3 ), the last place where a 3 x 3 window fits into the 6 x 6 patch.
	glpL.idxArrE.append( int16( 3 * 6 + 3 ) );
	for( uint8 vL : randomPixels( rngL, 9 ) ) glpL.ptcArrE.append( vL );
	glpL.facArrE.append( 1.0f );
	glpL.thrArrE.append( 0.0f );
	glpL.actArrE = floats( rngL, 2, 0, 1 );
	vpf_PixelFeature pixL;
	pixL.patchWidthE = 3;
	pixL.patchHeightE = 2;
	pixL.thrArrE = floats( rngL, 6, 0, 1 );
	pixL.wgtArrE = floats( rngL, 6, 0, 1 );
	vpf_NdpFeature ndpL;
	ndpL.patchWidthE = 2;
	ndpL.patchHeightE = 2;
	ndpL.hSizeE = 3;
	// 2 * 2 pixels with 3 bins each.
	ndpL.wgtArrE = floats( rngL, 12, 0, 1 );
	vpf_FourierFeature fouL;
	fouL.patchWidthE = fouL.patchHeightE = 8;
	fouL.tblSizeE = 2;
	// An 8 x 8 patch has 32 coefficients, each with a factor, a threshold and a table row of 2
	// entries.
	fouL.facArrE = floats( rngL, 32, 0, 1 );
	fouL.thrArrE = floats( rngL, 32, 0, 1 );
	fouL.actArrE = floats( rngL, 64, 0, 1 );
	vpf_LogisticFeature logL;
	logL.patchWidthE = 2;
	logL.patchHeightE = 3;
	for( uint8 vL : randomPixels( rngL, 6 ) ) logL.dataE.append( vL );
	// The undamaged objects must read without error first; otherwise a refusal below would prove
	// nothing about the damage.
	for( const ebs_Object* oL : std::initializer_list< const ebs_Object* >{ &glpL, &pixL, &ndpL, &fouL, &logL } )
		EXPECT_EQ( errorOf( [ & ] { readCopy( *oL ); } ), "" ) << oL->classId().nameE;

	// Each case breaks one rule of an otherwise readable object. Offset 4 puts a window at columns
	// 4 to 6 of a patch with columns 0 to 5. Some cases keep the lengths consistent: a patch of -2
	// x -3 still multiplies to the 6 template bytes, and zero bins match an empty weight array, so
	// comparing lengths alone would let them pass.
	struct Case
	{
		const char* name;
		const ebs_Object* base;
		// Casts to the concrete class without a check, so base must point to an object of that
		// same class.
		std::function< void( ebs_Object& ) > damage;
	} casesL[] = {
		{ "window right of the patch", &glpL, []( ebs_Object& oA ) { static_cast< vpf_GlpFeature& >( oA ).idxArrE[ 0 ] = 4; } },
		{ "window below the patch", &glpL, []( ebs_Object& oA ) { static_cast< vpf_GlpFeature& >( oA ).idxArrE[ 0 ] = 4 * 6; } },
		{ "negative window offset", &glpL, []( ebs_Object& oA ) { static_cast< vpf_GlpFeature& >( oA ).idxArrE[ 0 ] = -1; } },
		{ "template bytes short", &glpL, []( ebs_Object& oA ) { static_cast< vpf_GlpFeature& >( oA ).ptcArrE.size( 8, true ); } },
		{ "template wider than the patch", &glpL, []( ebs_Object& oA ) { static_cast< vpf_GlpFeature& >( oA ).widthE = 7; } },
		{ "glp table short", &glpL, []( ebs_Object& oA ) { static_cast< vpf_GlpFeature& >( oA ).tblSizeE = 3; } },
		{ "pixel weights short", &pixL, []( ebs_Object& oA ) { static_cast< vpf_PixelFeature& >( oA ).wgtArrE.size( 5, true ); } },
		{ "pixel patch larger", &pixL, []( ebs_Object& oA ) { static_cast< vpf_PixelFeature& >( oA ).patchHeightE = 3; } },
		{ "ndp bins short", &ndpL, []( ebs_Object& oA ) { static_cast< vpf_NdpFeature& >( oA ).hSizeE = 4; } },
		{ "ndp without bins", &ndpL, []( ebs_Object& oA ) { auto& fA = static_cast< vpf_NdpFeature& >( oA ); fA.hSizeE = 0; fA.wgtArrE.size( 0 ); } },
		{ "fourier thresholds short", &fouL, []( ebs_Object& oA ) { static_cast< vpf_FourierFeature& >( oA ).thrArrE.size( 31, true ); } },
		{ "fourier table short", &fouL, []( ebs_Object& oA ) { static_cast< vpf_FourierFeature& >( oA ).tblSizeE = 3; } },
		{ "logistic template short", &logL, []( ebs_Object& oA ) { static_cast< vpf_LogisticFeature& >( oA ).patchWidthE = 3; } },
		{ "negative patch size", &logL, []( ebs_Object& oA ) { auto& fA = static_cast< vpf_LogisticFeature& >( oA ); fA.patchWidthE = -2; fA.patchHeightE = -3; } },
	};
	for( const Case& cL : casesL )
	{
		ebs_ObjectPtr pL;
		pL.create( cL.base->classId() );
		*pL = *cL.base;
		// Works on a copy, as several cases share one base object.
		cL.damage( *pL );
		for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
			EXPECT_NE( errorOf( [ & ] { readCopy( *pL, tL ); } ), "" ) << cL.name;
	}
}

TEST_F( VpfPixelTest, SequenceStopsAtRejectAndAcceptThresholds )
{
	// Evaluated with mean 0 and inverse deviation 1, so the normalised pixel is 0 and lies between
	// the extreme thresholds of the constant stages.
	const uint8 pixL[] = { 0 };
	struct Case
	{
		const char* name;
		// Thresholds are compared with the running sum after each stage, and an empty array means
		// no such test. With stages 1, 2, -50 and accept limits 10, 2.5 the sums are 1 and 3, so
		// the scan stops before -50 counts.
		std::vector< float > stages, acc, rej;
		// The normalised form tells the endings apart by range: rejected lies below -0.5, a full
		// run between -0.5 and 0.5, accepted from 0.5 up to 1.5. Sum 3 over limit 2.5 gives 0.5 +
		// ( 1 - e^-0.5 ) = 0.89, and equality gives exactly 0.5.
		float plain, normalized;
	} casesL[] = {
		{ "no stages", {}, {}, {}, 0.0f, 0.0f },
		{ "rejected after stage 0", { -2.0f, 5.0f }, {}, { -1.0f }, -2.0f, float( -0.5 - ( 1.0 - std::exp( -1.0 ) ) ) },
		{ "reject tested before accept", { -2.0f }, { -3.0f }, { -1.0f }, -2.0f, float( -0.5 - ( 1.0 - std::exp( -1.0 ) ) ) },
		{ "accepted after stage 1", { 1.0f, 2.0f, -50.0f }, { 10.0f, 2.5f }, { -5.0f, -5.0f }, 3.0f, float( 1.5 - std::exp( -0.5 ) ) },
		{ "accepted at equality", { 1.0f, 1.5f }, { 9.0f, 2.5f }, {}, 2.5f, 0.5f },
		{ "ran to its end", { 1.0f, -0.25f }, { 9.0f, 9.0f }, { -9.0f, -9.0f }, 0.75f, float( 0.5 * std::tanh( 0.375 ) ) },
		{ "ran to its end below 0", { -1.0f }, {}, {}, -1.0f, float( 0.5 * std::tanh( -0.5 ) ) },
	};
	for( const Case& cL : casesL )
	{
		vpf_Sequence sL;
		sL.patchWidthE = sL.patchHeightE = 1;
		for( float aL : cL.stages ) sL.featureArrE.append() = constantStage( aL );
		for( float aL : cL.acc ) sL.accThrArrE.append( aL );
		for( float aL : cL.rej ) sL.rejThrArrE.append( aL );
		EXPECT_FLOAT_EQ( sL.activity( pixL, 1, 0.0f, 1.0f ), cL.plain ) << cL.name;
		sL.normalizedOutputE = true;
		EXPECT_NEAR( sL.activity( pixL, 1, 0.0f, 1.0f ), cL.normalized, 1e-6 ) << cL.name;
		expectRoundTrips( sL );
	}
	// a stage that is not a feature, a stage that would read beyond the sequence's patch
	vpf_Sequence sL;
	sL.patchWidthE = sL.patchHeightE = 1;
	// The list takes any object, so the check for a feature happens on reading.
	sL.featureArrE.append() = vpf_Sample();
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_Sequence >( toText( sL ) ); } ), "" );
	vpf_PixelFeature wideL;
	wideL.patchWidthE = 2;
	wideL.patchHeightE = 1;
	wideL.thrArrE.append( 0.0f );
	wideL.thrArrE.append( 0.0f );
	wideL.wgtArrE = wideL.thrArrE;
	// Removes the sample, so that the stage's width is the only reason left for a refusal.
	sL.featureArrE.clear();
	sL.featureArrE.append() = wideL;
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_Sequence >( toText( sL ) ); } ).find( "stage 0 needs a 2 x 1 patch" ), std::string::npos );
	// The same stage is accepted once the sequence's own patch is as wide as the stage needs.
	sL.patchWidthE = 2;
	EXPECT_EQ( errorOf( [ & ] { fromData< vpf_Sequence >( toText( sL ) ); } ), "" );
	// The cast to the base class selects the general assignment, which checks the class at run
	// time.
	EXPECT_NE( errorOf( [ & ] { sL = static_cast< const ebs_Object& >( vpf_Sample() ); } ).find( "ebs_Object& vpf_Sequence::operator=( const ebs_Object& objectA ) : cannot convert class 'vpf_Sample&' into 'vpf_Sequence&'" ), std::string::npos );
}
