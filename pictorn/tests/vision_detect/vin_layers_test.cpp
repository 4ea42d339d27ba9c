// Float networks: the logistic table, the element-wise, convolution, pooling, norm and full
// layers (against hand values and a numpy forward pass), stacks and their offsets, the
// structure checks after reading, conversion refusals, the factory and the stream forms.

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "vin_Init.h"
#include "vin_Layers.h"
#include "vin_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vin_fixtures;

namespace
{
	// Runs float layers through one path: helpers build small images, run() makes a zeroed rear
	// image from the net's rear area, and fwdMap fills it. Results are compared with hand values,
	// with a Python script's output or with a second way of computing the same thing. The fixture
	// builders also write each layer as text to a string stream, and that text is what the script
	// evaluates, so layers must be built on the stream in forward order. The later tests damage a
	// good stack, or set sizes with huge products, and expect the trip through a stream to fail.
	class VinLayersTest : public testing::Test
	{
	protected:
		void SetUp() override { vin_init(); }
	};

	// Makes an image as wide as the list and one row high. It serves as front image, kernel and
	// bias alike, so the number of values must match the width the layer under test expects.
	vin_Image row( std::initializer_list< float > valuesA )
	{
		vin_Image iL;
		iL.size( int32( valuesA.size() ), 1, 0.0f );
		int32 kL = 0;
		for( float vL : valuesA ) iL.data()[ kL++ ] = vL;
		return iL;
	}

	/** the rear image of numpy's forward pass for the oracle description and the front image */
	vin_Image numpyForward( const std::string& layersA, const vin_Image& frontA )
	{
		// Lives until the function returns, which is after pclose() has waited for the script that
		// reads net.txt.
		TempDir dirL;
		std::ostringstream sL;
		// The script's input starts with the front image, its size first and then its values,
		// followed by the layer text on a new line.
		sL << "image " << frontA.width() << " " << frontA.height();
		describe( sL, frontA );
		sL << "\n" << layersA;
		const std::string fileL = dirL.write( "net.txt", sL.str() );
		const std::string cmdL = std::string( "/usr/bin/python3 " ) + VISION_DETECT_TEST_DIR + "/vin_net_oracle.py " + fileL;
		FILE* pipeL = popen( cmdL.c_str(), "r" );
		vin_Image outL;
		// If the pipe cannot be opened, or the script prints no size, the caller gets a
		// default-constructed image, so the failure shows up only through the size comparison in
		// expectNear().
		if( pipeL == nullptr ) return outL;
		int wL = 0, hL = 0;
		if( fscanf( pipeL, "%d %d", &wL, &hL ) == 2 )
		{
			outL.size( wL, hL, 0.0f );
			double vL = 0.0;
			// Values come in data order and are read as double before narrowing to float. Reading
			// stops at the first one that does not parse, and the remaining pixels keep the 0
			// given by size().
			for( int32 kL = 0; kL < outL.size() && fscanf( pipeL, "%lf", &vL ) == 1; kL++ ) outL.data()[ kL ] = float( vL );
		}
		pclose( pipeL );
		return outL;
	}

	// The sizes are asserted first because the loop indexes both images with the size of the
	// first. ASSERT leaves only this helper, so the calling test goes on after a mismatch.
	void expectNear( const vin_Image& aA, const vin_Image& bA, float tolA )
	{
		ASSERT_EQ( aA.width(), bA.width() );
		ASSERT_EQ( aA.height(), bA.height() );
		for( int32 kL = 0; kL < aA.size(); kL++ ) EXPECT_NEAR( aA.data()[ kL ], bA.data()[ kL ], tolA ) << "value " << kL;
	}

	vin_Image run( const vin_Net& netA, const vin_Image& frontA )
	{
		// fwdMap writes into the image it is given and an empty stack does not touch it at all, so
		// the rear image needs its size and a defined fill beforehand.
		vin_Image rL( netA.rArea(), 0.0f );
		netA.fwdMap( frontA, rL );
		return rL;
	}

	// Writes the object and reads it back as the same type. A layer changed in memory meets the
	// structure checks this way, and an exception passes on to the caller.
	template< class T > T roundTrip( const T& objA, esm_IOType typeA ) { return fromData< T >( toText( objA, typeA ), typeA ); }
}

TEST_F( VinLayersTest, FermiInterpolatesTheLogisticKnots )
{
	struct Case
	{
		float x, want;
	};
	// The wanted values follow from chords between knots half a unit apart, with slopes per unit
	// of x. For x = 0.25, midway between 0 and 0.5, the chord gives 0.5 + 0.25 * 0.244919 =
	// 0.56123, where the logistic itself is 0.56218. The tolerance of 2e-6 is tight enough to tell
	// the two apart, and also to tell 4.54e-5 at -10 from the floor of 1e-5 just below it.
	const Case casesL[] = {
		{ 0.0f, 0.5f },           { -10.0f, 4.53979e-5f },       { 10.0f, 0.9999899864f },        { -10.01f, 1e-5f },
		{ 1e30f, 0.9999899864f }, { -1e30f, 1e-5f },             { 1.0f, 0.731059f },             { 0.25f, 0.5f + 0.25f * 0.244919f },
		{ 1.25f, 0.731059f + 0.25f * 0.173032f }, { -9.75f, 4.53979e-5f + 0.25f * 5.88967e-5f },
	};
	for( const Case& cL : casesL ) EXPECT_NEAR( vin_fermi( cL.x ), cL.want, 2e-6f ) << "x = " << cL.x;
	// The upper end belongs to the saturated range: 10 already gives the ceiling, while the
	// logistic there is 0.9999546. At the lower end -10 still gives the table value. For the sweep
	// that follows, the largest chord error is about 0.5 * 0.5 / 8 * 0.0962 = 0.0030, which fits
	// under 3.5e-3.
	EXPECT_EQ( vin_fermi( 10.0f ), 0.99999f );
	// the chords stay within a few thousandths of the logistic everywhere
	for( float xL = -12.0f; xL <= 12.0f; xL += 0.01f ) EXPECT_NEAR( vin_fermi( xL ), 1.0 / ( 1.0 + std::exp( -double( xL ) ) ), 3.5e-3 ) << xL;
}

TEST_F( VinLayersTest, ElementWiseLayers )
{
	// One value above the clip range, one below it, a tiny negative and one inside. The tiny
	// negative separates the two activations: clip passes it unchanged and rlin makes it 0.
	const vin_Image fL = row( { 2.5f, -3.0f, -0.0001f, 0.5f } );
	std::ostringstream oL;
	const vin_ImageSize aL( 4, 1 );
	const vin_Image clipL = run( area< vin_ClinActLayer >( aL, "clip", oL ), fL );
	const vin_Image rlinL = run( area< vin_RlinActLayer >( aL, "rlin", oL ), fL );
	const vin_Image tanhL = run( area< vin_TanhLayer >( aL, "tanh", oL ), fL );
	const float clipWantL[] = { 1.0f, -1.0f, -0.0001f, 0.5f };
	const float rlinWantL[] = { 2.5f, 0.0f, 0.0f, 0.5f };
	for( int32 kL = 0; kL < 4; kL++ )
	{
		EXPECT_EQ( clipL.data()[ kL ], clipWantL[ kL ] );
		EXPECT_EQ( rlinL.data()[ kL ], rlinWantL[ kL ] );
		EXPECT_NEAR( tanhL.data()[ kL ], std::tanh( fL.data()[ kL ] ), 1e-7f );
	}
	vin_BiasedFermiLayer bfL;
	bfL.rAreaE = aL;
	// Each bias is the negated input, so every sum is exactly 0 and the output is exactly the 0.5
	// of the knot at 0. This allows EXPECT_EQ and shows that the bias is added before the function
	// is applied.
	bfL.biasE = row( { -2.5f, 3.0f, 0.0001f, -0.5f } );
	const vin_Image fermiL = run( bfL, fL );
	for( int32 kL = 0; kL < 4; kL++ ) EXPECT_EQ( fermiL.data()[ kL ], 0.5f );
	// The bias values are this layer's weights, so its extremes are those of the bias image.
	EXPECT_EQ( bfL.minWeight(), -2.5f );
	EXPECT_EQ( bfL.maxWeight(), 3.0f );
	EXPECT_NE( errorOf( [ & ] { bfL.convertToInt8(); } ), "" );
	// The message carries the signature of the base class but the name of the actual layer, so a
	// caller can see which layer stopped a conversion.
	EXPECT_EQ( errorText( [ & ] { bfL.convertToInt8(); } ), "ebs_ObjectRef vin_Net::convertToInt8() const:\nfunction is not available in vin_BiasedFermiLayer" );
}

TEST_F( VinLayersTest, ConvolutionWritesBundledChannels )
{
	// one output row of three pixels, two channels: kernel 2 pixels of one channel
	std::ostringstream oL;
	std::mt19937 rngL( 3 );
	// Three positions of a kernel two pixels wide, at step 1, need 3 + 2 - 1 = 4 front columns,
	// and two channels per position make the rear image 3 * 2 = 6 wide. The random weights are
	// replaced below.
	vin_BundledConvLayer cL = conv( 1, 2, vin_ImageSize( 2, 1 ), ets_Int2DVec( 1, 1 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 3, 1 ), rngL, oL );
	// Channel 0 copies the left pixel of the window and channel 1 negates the right one. The first
	// window (1, 2) gives 1, -2 and the last (3, 4) gives 3, -4, so both channels of a position
	// lie next to each other.
	cL.weightImageArrE[ 0 ] = row( { 1.0f, 0.0f } );
	cL.weightImageArrE[ 1 ] = row( { 0.0f, -1.0f } );
	const vin_Image rL = run( cL, row( { 1, 2, 3, 4 } ) );
	const float wantL[] = { 1, -2, 2, -3, 3, -4 };
	ASSERT_EQ( rL.width(), 6 );
	for( int32 kL = 0; kL < 6; kL++ ) EXPECT_EQ( rL.data()[ kL ], wantL[ kL ] );
	// a window reaching past the front image is refused
	vin_Image smallL = row( { 1, 2, 3 } );
	// The rear image has the right size, so only the front is at fault: with three columns the
	// third window would need a fourth.
	vin_Image outL( cL.rArea(), 0.0f );
	EXPECT_NE( errorOf( [ & ] { cL.fwdMap( smallL, outL ); } ).find( "does not fit into image (3,1)" ), std::string::npos );
}

TEST_F( VinLayersTest, ConvPoolTakesTheMaximumOfNeighbouringPositions )
{
	std::ostringstream oL;
	std::mt19937 rngL( 4 );
	// 1 x 1 kernel of weight 1: the pool is the plain maximum of each 2 x 2 cell
	vin_BundledConvPoolFwdLayer cL = convPool( 1, 1, vin_ImageSize( 1, 1 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 2, 2 ), vin_ImageSize( 2, 1 ), rngL, oL );
	cL.weightImageArrE[ 0 ] = row( { 1.0f } );
	vin_Image fL;
	fL.size( 4, 2, 0.0f );
	// The rows are 1 7 -2 3 and 5 2 9 -1. The left cell holds 1, 7, 5, 2 and the right one -2, 3,
	// 9, -1. The two maxima lie in different rows, so a pool over one row alone would fail.
	const float vL[] = { 1, 7, -2, 3, 5, 2, 9, -1 };
	for( int32 kL = 0; kL < 8; kL++ ) fL.data()[ kL ] = vL[ kL ];
	const vin_Image rL = run( cL, fL );
	EXPECT_EQ( rL.data()[ 0 ], 7.0f );
	EXPECT_EQ( rL.data()[ 1 ], 9.0f );
}

TEST_F( VinLayersTest, NormAndFullLayers )
{
	std::ostringstream oL;
	// Two pixels of two channels, each divided by the root of its squared sum plus 0.01: 3 / sqrt(
	// 9 + 16 + 0.01 ) = 3 / 5.001 = 0.59988. For the pixel of zeros the added term keeps the
	// divisor above 0, so the result is 0 and not NaN.
	const vin_Image nL = run( norm( 2, 2, 1, 0.01f, oL ), row( { 3, 4, 0, 0 } ) );
	EXPECT_NEAR( nL.data()[ 0 ], 0.59988f, 1e-5f );
	EXPECT_NEAR( nL.data()[ 1 ], 0.79984f, 1e-5f );
	EXPECT_EQ( nL.data()[ 2 ], 0.0f );
	EXPECT_EQ( nL.data()[ 3 ], 0.0f );
	std::mt19937 rngL( 5 );
	vin_FullLayer fullL = full( vin_ImageSize( 3, 2 ), vin_ImageSize( 1, 1 ), rngL, oL );
	vin_Image wL;
	wL.size( 3, 2, 0.0f );
	const float vL[] = { 1, -2, 3, 0.5f, 4, -1 };
	for( int32 kL = 0; kL < 6; kL++ ) wL.data()[ kL ] = vL[ kL ];
	fullL.weightImageArrE[ 0 ] = wL;
	// Weights and input are the same image, so the output is the sum of squares, 31.25. Each term
	// is exact in float, hence the comparison without a tolerance.
	EXPECT_EQ( fullL.fwdValue( wL ), 1 + 4 + 9 + 0.25f + 16 + 1 );
}

TEST_F( VinLayersTest, NetworksAgreeWithNumpy )
{
	// Both blocks draw from this one generator, so an additional draw in the first changes the
	// weights and the image of the second.
	std::mt19937 rngL( 11 );
	{
		std::ostringstream oL;
		const vin_NetStack netL = smallNet( rngL, oL );
		const vin_Image fL = randomImage( netL.fArea().w, netL.fArea().h, rngL );
		// The net and the script sum in their own ways, so agreement is asked within 2e-5 and not
		// bit for bit.
		expectNear( run( netL, fL ), numpyForward( oL.str(), fL ), 2e-5f );
	}
	{
		// dilated, stepped convolution over 3 channels, a max pool, a norm
		std::ostringstream oL;
		vin_NetStack netL;
		const vin_BundledConvLayer cL = conv( 3, 2, vin_ImageSize( 3, 2 ), ets_Int2DVec( 2, 3 ), ets_Int2DVec( 1, 2 ), vin_ImageSize( 6, 3 ), rngL, oL );
		netL.layerArrE.append() = cL;
		// A 2 x 2 window with steps 2 and 1 at 3 x 2 positions covers 2 * 2 + 2 = 6 columns and 1
		// + 2 = 3 rows, exactly what the convolution writes. The layers are appended in the order
		// in which they were described to oL, because the script follows that text.
		netL.layerArrE.append() = maxPool( 2, vin_ImageSize( 2, 2 ), ets_Int2DVec( 2, 1 ), vin_ImageSize( 3, 2 ), oL );
		netL.layerArrE.append() = norm( 2, 3, 2, 0.01f, oL );
		const vin_Image fL = randomImage( netL.fArea().w, netL.fArea().h, rngL );
		expectNear( run( netL, fL ), numpyForward( oL.str(), fL ), 2e-5f );
	}
}

TEST_F( VinLayersTest, StacksPassOffsetsToTheOuterLayersOnly )
{
	std::mt19937 rngL( 6 );
	std::ostringstream oL;
	const vin_BundledConvLayer cL = conv( 1, 1, vin_ImageSize( 2, 2 ), ets_Int2DVec( 1, 1 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 3, 2 ), rngL, oL );
	const vin_TanhLayer tL = area< vin_TanhLayer >( cL.rAreaE, "tanh", oL );
	const vin_Image fL = randomImage( 8, 6, rngL );
	// The offsets place the layer inside larger images. The 4 x 3 front window covers columns 2 to
	// 5 and rows 1 to 3 of the 8 x 6 image, and the 3 x 2 result goes to columns 1 to 3 and rows 3
	// to 4 of the 5 x 6 image.
	const vin_Offset fOffL( 2, 1 ), rOffL( 1, 3 );
	vin_NetStack oneL;
	oneL.layerArrE.append() = cL;
	vin_Image directL( vin_ImageSize( 5, 6 ), 0.0f ), viaL( vin_ImageSize( 5, 6 ), 0.0f );
	cL.fwdMap( fOffL, rOffL, fL, directL );
	// In a stack of one, the same layer is first and last, so it must receive both offsets.
	oneL.fwdMap( fOffL, rOffL, fL, viaL );
	EXPECT_TRUE( viaL == directL );
	vin_NetStack twoL = oneL;
	twoL.layerArrE.append() = tL;
	// The fill of 7 marks pixels that nothing wrote, since tanh cannot produce it. midL is exactly
	// as large as the convolution's output, which is why both inner offsets below are 0.
	vin_Image midL( cL.rAreaE, 0.0f ), wantL( vin_ImageSize( 5, 6 ), 7.0f ), gotL( vin_ImageSize( 5, 6 ), 7.0f );
	cL.fwdMap( fOffL, vin_Offset( 0, 0 ), fL, midL );
	tL.fwdMap( vin_Offset( 0, 0 ), rOffL, midL, wantL );
	twoL.fwdMap( fOffL, rOffL, fL, gotL );
	EXPECT_TRUE( gotL == wantL );
	// The corner lies outside the rear window, so it must keep its fill.
	EXPECT_EQ( gotL.at( 0, 0 ), 7.0f );
	// an empty stack leaves the rear image alone
	vin_NetStack emptyL;
	emptyL.fwdMap( fOffL, rOffL, fL, gotL );
	EXPECT_TRUE( gotL == wantL );
	// Without layers the extremes are 0 and no NaN is reported, but asking for the front area is
	// an error because there is no first layer to take it from.
	EXPECT_EQ( emptyL.minWeight(), 0.0f );
	EXPECT_EQ( emptyL.maxWeight(), 0.0f );
	EXPECT_FALSE( emptyL.hasNaN() );
	EXPECT_EQ( errorText( [ & ] { emptyL.fArea(); } ), "const vin_ImageSize& vin_NetStack::fArea() const:\nnetwork is empty" );
	// the tanh layer reports 0 and takes part in the minimum
	EXPECT_EQ( twoL.maxWeight(), std::max( cL.maxWeight(), 0.0f ) );
	EXPECT_EQ( twoL.minWeight(), std::min( cL.minWeight(), 0.0f ) );
}

TEST_F( VinLayersTest, MapViewsTheVectorAsTheFrontWindow )
{
	std::mt19937 rngL( 8 );
	std::ostringstream oL;
	const vin_NetStack netL = smallNet( rngL, oL );
	const vin_Image fL = randomImage( netL.fArea().w, netL.fArea().h, rngL );
	ets_FloatVec inL, outL;
	fL.toVec( inL );
	netL.map( inL, outL );
	const vin_Image rL = run( netL, fL );
	ASSERT_EQ( outL.size(), 2 );
	EXPECT_EQ( outL[ 1 ], rL.data()[ 1 ] );
	// fwdValue gives the first of the two outputs, while map sizes its output vector to hold both.
	EXPECT_EQ( netL.fwdValue( fL ), rL.data()[ 0 ] );
	// The net needs 28 * 10 = 280 values. The error text comes from the view made on the vector,
	// which compares sizes before any layer runs.
	inL.size( 5 );
	EXPECT_EQ( errorText( [ & ] { netL.map( inL, outL ); } ),
	           "vin_Image& vin_Image::refFromVec( int32 wA, int32 hA, const ets_FloatVec& vecA ):\n vector size (5) differs from required size (28x10)" );
	vin_NetStack withFermiL = netL;
	vin_BiasedFermiLayer bfL;
	bfL.rAreaE = vin_ImageSize( 2, 1 );
	bfL.biasE = row( { 0, 0 } );
	// One layer without an 8-bit form makes the whole stack refuse, and the message names that
	// layer and not the stack.
	withFermiL.layerArrE.append() = bfL;
	EXPECT_EQ( errorText( [ & ] { withFermiL.convertToInt8(); } ), "ebs_ObjectRef vin_Net::convertToInt8() const:\nfunction is not available in vin_BiasedFermiLayer" );
}

TEST_F( VinLayersTest, FactoryAndAssignment )
{
	// A class that is known but cannot be created has its own message, different from that for an
	// unknown number. The delete only matters if creation succeeds against expectation.
	EXPECT_EQ( errorText( [] { delete vin_create( vin_Net_ID ); } ),
	           "ebs_Object* vin_create( uint32 classIdA ): creation of class 'vin_Net' is disabled or not implemented" );
	// The message prints the number in decimal: 0x432024 is 4399140.
	EXPECT_EQ( errorText( [] { delete vin_create( 0x432024 ); } ),
	           "ebs_Object* vin_create( uint32 classIdA ): cannot create class of type number '4399140' class is not registred" );
	vin_TanhLayer tL;
	vin_FullLayer fL;
	// The cast selects the assignment through the base class, where the types can only be compared
	// at run time.
	EXPECT_EQ( errorText( [ & ] { static_cast< ebs_Object& >( tL ) = fL; } ),
	           "ebs_Object& vin_TanhLayer::operator=( const ebs_Object& objectA ) : cannot convert class 'vin_FullLayer&' into 'vin_TanhLayer&'" );
}

TEST_F( VinLayersTest, ReadingRefusesLayersThatDoNotFitTogether )
{
	std::mt19937 rngL( 9 );
	std::ostringstream oL;
	const vin_NetStack goodL = smallNet( rngL, oL );
	struct Case
	{
		const char* what;
		// Changes one thing in a copy of the good stack. The casts in the table are unchecked and
		// rely on the order in smallNet: pooled convolution, biased tanh, full, tanh. If that
		// order changes, the indices here must follow.
		std::function< void( vin_NetStack& ) > damage;
		const char* message;
	};
	const Case casesL[] = {
		{ "r area", []( vin_NetStack& sA ) { static_cast< vin_BundledConvPoolFwdLayer& >( sA.layerArrE.object( 0 ) ).rAreaE.w = 17; }, "r area differs" },
		{ "weights", []( vin_NetStack& sA ) { static_cast< vin_BundledConvPoolFwdLayer& >( sA.layerArrE.object( 0 ) ).weightImageArrE.size( 2 ); }, "weight images" },
		{ "kernel", []( vin_NetStack& sA ) { static_cast< vin_BundledConvPoolFwdLayer& >( sA.layerArrE.object( 0 ) ).kernelSizeE.h = 9; }, "weight image 0" },
		{ "front", []( vin_NetStack& sA ) { static_cast< vin_BundledConvPoolFwdLayer& >( sA.layerArrE.object( 0 ) ).fAreaE.w = 20; }, "beyond the front area" },
		{ "bias", []( vin_NetStack& sA ) { static_cast< vin_BiasedTanhLayer& >( sA.layerArrE.object( 1 ) ).biasE.size( 3, 3, 0.0f ); }, "bias image differs" },
		{ "chain", []( vin_NetStack& sA ) { static_cast< vin_TanhLayer& >( sA.layerArrE.object( 3 ) ).rAreaE = vin_ImageSize( 3, 1 ); }, "layer 3 reads 3x1 but layer 2 writes 2x1" },
		{ "full", []( vin_NetStack& sA ) { static_cast< vin_FullLayer& >( sA.layerArrE.object( 2 ) ).weightImageArrE.size( 5 ); }, "5 weight images where 2 are needed" },
		{ "member", []( vin_NetStack& sA ) { sA.layerArrE.append() = vin_ImageSize( 1, 1 ); }, "is not a vin_Net (vin_ImageSize)" },
	};
	for( const Case& cL : casesL )
		for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			// A fresh copy for each case and format keeps the damage from adding up, so the
			// message belongs to a single defect.
			vin_NetStack badL = goodL;
			cL.damage( badL );
			const std::string errL = errorOf( [ & ] { roundTrip( badL, tL ); } );
			EXPECT_NE( errL.find( cL.message ), std::string::npos ) << cL.what << ": " << errL;
		}
}

TEST_F( VinLayersTest, ReadingRefusesShapesWhoseWindowsOrStepsOverflow )
{
	// shapes without rear channels need no weight images: only the shape check stands between the sizes read and the products of them
	struct Conv
	{
		const char* what;
		int32 fBundle;
		vin_ImageSize kernel, fArea, rSize;
		ets_Int2DVec step;
		const char* message;
	};
	// The sizes are chosen so that wrapped products look harmless. The wide window is 2^17 * 2^19
	// = 2^36 columns, too many for 32 bits. The far corner's 2^64 becomes 0 even in 64 bits, and
	// the empty kernel's 2 * 2^30 * 4 = 2^33 becomes 0 in 32. A check that multiplies first and
	// compares afterwards would accept such shapes.
	const Conv convsL[] = {
		// 131072 * 524288 columns in one kernel window
		{ "wide window", 524288, vin_ImageSize( 131072, 1 ), vin_ImageSize( 4, 1 ), vin_ImageSize( 0, 0 ), ets_Int2DVec( 1, 1 ), "the kernel window is too wide" },
		// the last corner 2^30 * 2^16 * 2^18 = 2^64 columns in
		{ "far corner", 262144, vin_ImageSize( 1, 1 ), vin_ImageSize( 262144, 1 ), vin_ImageSize( 1073741825, 1 ), ets_Int2DVec( 65536, 1 ),
		  "the windows reach beyond the front area" },
		// an empty kernel whose corners still leave the front area (2 * 2^30 * 4 columns)
		{ "empty kernel", 4, vin_ImageSize( 0, 1 ), vin_ImageSize( 4, 1 ), vin_ImageSize( 3, 1 ), ets_Int2DVec( 1073741824, 1 ),
		  "the windows reach beyond the front area" },
	};
	auto shapeConv = [ & ]( vin_ConvShape& sA, const Conv& cA ) {
		sA.fBundleE = cA.fBundle;
		// With no rear channels the rear width is rSize.w * 0 = 0, which matches the rear area set
		// below, so the shape is not refused for a differing rear area first.
		sA.rBundleE = 0;
		sA.kernelSizeE = cA.kernel;
		sA.fAreaE = cA.fArea;
		sA.stepE = cA.step;
		sA.rSizeE = cA.rSize;
		sA.rAreaE = vin_ImageSize( 0, cA.rSize.h );
	};
	// the float and the 8-bit layer of a shape refuse it in both stream forms
	auto expectRefused = [ & ]( auto floatA, auto int8A, auto shapeA, const auto& caseA ) {
		for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			SCOPED_TRACE( caseA.what );
			// The shape function takes the shape as a base reference, so the same one fills the
			// float layer here and the 8-bit layer below.
			shapeA( floatA, caseA );
			EXPECT_NE( errorOf( [ & ] { roundTrip( floatA, tL ); } ).find( caseA.message ), std::string::npos );
			shapeA( int8A, caseA );
			EXPECT_NE( errorOf( [ & ] { roundTrip( int8A, tL ); } ).find( caseA.message ), std::string::npos );
		}
	};
	for( const Conv& cL : convsL ) expectRefused( vin_BundledConvLayer(), vin_BundledConvInt8Layer(), shapeConv, cL );

	struct ConvPool
	{
		const char* what;
		int32 fBundle;
		vin_ImageSize kernel, poolSize, poolSteps;
		ets_Int2DVec convStep;
		const char* message;
	};
	// The far row lies ( 2^31 - 2 ) * 2^33 = 2^64 - 2^34 rows down, which as a signed 64-bit
	// number wraps to -2^34 and would seem to lie before the image.
	const ConvPool poolsL[] = {
		{ "wide window", 524288, vin_ImageSize( 131072, 1 ), vin_ImageSize( 1, 1 ), vin_ImageSize( 0, 0 ), ets_Int2DVec( 1, 1 ), "the kernel window is too wide" },
		// the last pool row (2^31 - 2) * 2^16 * 2^17 rows down
		{ "far row", 1, vin_ImageSize( 1, 1 ), vin_ImageSize( 1, 65536 ), vin_ImageSize( 1, 2147483647 ), ets_Int2DVec( 1, 131072 ),
		  "the windows reach beyond the front area" },
	};
	auto shapePool = [ & ]( vin_ConvPoolShape& sA, const ConvPool& cA ) {
		sA.fBundleE = cA.fBundle;
		sA.rBundleE = 0;
		sA.kernelSizeE = cA.kernel;
		sA.fAreaE = vin_ImageSize( 4, 1 );
		sA.convStepE = cA.convStep;
		sA.poolSizeE = cA.poolSize;
		sA.poolStepsE = cA.poolSteps;
		sA.rAreaE = vin_ImageSize( 0, cA.poolSteps.h );
	};
	for( const ConvPool& cL : poolsL ) expectRefused( vin_BundledConvPoolFwdLayer(), vin_BundledConvPoolInt8Layer(), shapePool, cL );
}

TEST_F( VinLayersTest, StreamForms )
{
	std::mt19937 rngL( 10 );
	std::ostringstream oL;
	vin_NetStack netL = smallNet( rngL, oL );
	// From here each added layer keeps the 2 x 1 area that smallNet writes, until the pool reduces
	// it to one value. The areas must go on fitting, because reading checks the chain.
	netL.layerArrE.append() = norm( 1, 2, 1, 0.5f, oL );
	netL.layerArrE.append() = area< vin_ClinActLayer >( vin_ImageSize( 2, 1 ), "clip", oL );
	netL.layerArrE.append() = area< vin_RlinActLayer >( vin_ImageSize( 2, 1 ), "rlin", oL );
	vin_BiasedFermiLayer bfL;
	bfL.rAreaE = vin_ImageSize( 2, 1 );
	bfL.biasE = row( { 0.5f, -0.5f } );
	netL.layerArrE.append() = bfL;
	netL.layerArrE.append() = maxPool( 1, vin_ImageSize( 2, 1 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 1, 1 ), oL );
	const vin_Image fL = randomImage( netL.fArea().w, netL.fArea().h, rngL );
	const float wantL = netL.fwdValue( fL );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vin_NetStack backL = roundTrip( netL, tL );
		EXPECT_EQ( backL.layers(), netL.layers() );
		// Equality is exact in both forms, so the text form must also write its numbers with
		// enough digits to give the same result.
		EXPECT_EQ( backL.fwdValue( fL ), wantL );
	}
	// The label checks below compare tabs and padding literally, so a change in the text layout
	// fails here even if such text can still be read.
	const std::string textL = toText( netL.layer( 0 ) );
	EXPECT_NE( textL.find( "\tweight image arr = vin_ImageArr" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\tf bundle =         2\n" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\tr exp =            -6\n" ), std::string::npos ) << textL;
	EXPECT_NE( toText( netL.layer( 3 ) ).find( "\tr area = vin_ImageSize" ), std::string::npos );
	// smallNet has four layers, so index 4 is the first one added above, the norm with 0.5.
	EXPECT_NE( toText( netL.layer( 4 ) ).find( "\tground =    0.5" ), std::string::npos ) << toText( netL.layer( 4 ) );
	// a plain sequence of layers in the stack's braces, and a hand-typed layer with labels in any order
	const vin_NetStack seqL = fromData< vin_NetStack >( "vin_NetStack 1.00 { vin_TanhLayer 1.00 { r area = vin_ImageSize 1.00 { w = 2 h = 1 } } "
	                                                    "vin_ClinActLayer 1.00 { r area = vin_ImageSize 1.00 { h = 1 w = 2 } } }" );
	ASSERT_EQ( seqL.layers(), 2 );
	// tanh( 3 ) is about 0.995 and already inside the clip range, so the second layer passes it on
	// unchanged.
	EXPECT_EQ( seqL.fwdValue( row( { 3.0f, 0.0f } ) ), float( std::tanh( 3.0 ) ) );
	EXPECT_NE( errorOf( [] { fromData< vin_NetStack >( "vin_NetStack 1.01 { }" ); } ), "" );
	// An unknown label ends the list of members, so the reader complains about the missing brace
	// and not about the label.
	EXPECT_NE( errorOf( [] { fromData< vin_TanhLayer >( "vin_TanhLayer 1.00 { r size = vin_ImageSize 1.00 { } }" ); } ).find( "'}' expected" ), std::string::npos );
}
