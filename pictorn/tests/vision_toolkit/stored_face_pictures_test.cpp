// Stored faces on the sample photos, written as PNG files into the build folder for a look:
// the block codec's round trips of camera.png and the astronaut's face at two settings beside
// the originals (RMS printed), the astronaut's face stored as a compressed and as a scaled
// pre-cue and decoded again, and the eigen-shape map's regularised graph over a distorted one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "astronaut_face.h"
#include "detect_png.h"
#include "eim_Init.h"
#include "photo.h"
#include "vision_test_util.h"
#include "vop_EigenShapeMap.h"
#include "vop_Init.h"
#include "vpi_Init.h"
#include "vpi_Jpv.h"
#include "vpt_Init.h"

using vision_test::fromData;
using vision_test::toText;

namespace
{
	// Runs the face storage and shape code on sample photos and judges it twice: by numeric bounds
	// in the assertions and by PNG sheets for the eye. The fixture initialises the libraries
	// before each test, ahead of the first image or cue. The helpers cut sections, measure RMS
	// differences and lay images side by side; sample() serves to rebuild the picture that a
	// decoded pre-cue should show. Photos are checked with empty() before their pixels are used.
	// Output names are relative, so the sheets land in the working directory.
	class StoredFacePictures : public testing::Test
	{
	protected:
		void SetUp() override
		{
			eim_init();
			vop_init();
			vpi_init();
			vpt_init();
		}
	};

	/** the section [x0A, x0A + wA) x [y0A, y0A + hA) of the grey photo */
	eim_ByteImage section( const detect_photo::Grey& greyA, int32 x0A, int32 y0A, int32 wA, int32 hA )
	{
		eim_ByteImage iL( wA, hA, true );
		// The rectangle has to lie inside the photo, as nothing is clamped here. The argument
		// orders differ: at() takes the row first, pixel() the column.
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) iL.pixel( xL, yL ) = greyA.at( y0A + yL, x0A + xL );
		return iL;
	}

	// Root of the mean squared grey difference: differences of 3 and 4 over two pixels give sqrt(
	// 25 / 2 ) = 3.54. The loop runs to aA's size, so both images must have the same dimensions
	// for the pixels to correspond.
	double rms( const eim_ByteImage& aA, const eim_ByteImage& bA )
	{
		double sL = 0.0;
		for( int32 iL = 0; iL < aA.size(); iL++ )
		{
			const double dL = double( aA.data()[ iL ] ) - double( bA.data()[ iL ] );
			sL += dL * dL;
		}
		return std::sqrt( sL / double( aA.size() ) );
	}

	/** the images side by side, 4 pixels of white between them */
	bool writeSheet( const std::string& fileA, const std::vector< const eim_ByteImage* >& imagesA )
	{
		detect_photo::Grey sheetL;
		// A first pass finds the sheet's size. Four columns are added after each image, the last
		// one too: two 200 x 240 images make 408 x 240.
		for( const eim_ByteImage* iL : imagesA )
		{
			sheetL.cols += iL->width() + 4;
			sheetL.rows = std::max( sheetL.rows, int( iL->height() ) );
		}
		// White goes in before the copying, so the gaps and the space below shorter images stay
		// 255.
		sheetL.data.assign( size_t( sheetL.cols ) * size_t( sheetL.rows ), 255 );
		int32 x0L = 0;
		for( const eim_ByteImage* iL : imagesA )
		{
			for( int32 yL = 0; yL < iL->height(); yL++ )
				for( int32 xL = 0; xL < iL->width(); xL++ ) sheetL.data[ size_t( yL ) * size_t( sheetL.cols ) + size_t( x0L + xL ) ] = iL->data()[ yL * iL->width() + xL ];
			x0L += iL->width() + 4;
		}
		return detect_photo::writeGrey( fileA, sheetL );
	}

	detect_photo::Grey photo( const char* nameA ) { return detect_photo::loadGrey( detect_photo::photoDir() + "/" + nameA ); }

	/** bilinear sample of the image at (xA, yA), pixel centres at whole coordinates */
	float sample( const eim_ByteImage& imageA, float xA, float yA )
	{
		// floor keeps the fraction in [0, 1) for negative positions too: -0.25 gives cell -1 and
		// fraction 0.75, where a plain cast would give 0 and -0.25.
		const int32 x0L = int32( std::floor( xA ) ), y0L = int32( std::floor( yA ) );
		const float fxL = xA - float( x0L ), fyL = yA - float( y0L );
		auto atL = [ & ]( int32 xA2, int32 yA2 )
		{
			// Neighbours outside the image take the nearest edge pixel, so positions on or beyond
			// the border can still be sampled.
			xA2 = std::min( std::max( xA2, 0 ), imageA.width() - 1 );
			yA2 = std::min( std::max( yA2, 0 ), imageA.height() - 1 );
			return float( imageA.data()[ yA2 * imageA.width() + xA2 ] );
		};
		// Blends along x in both rows, then along y. With fxL = 0.25 and fyL = 0 the result is
		// 0.75 of the left pixel plus 0.25 of the right one.
		return ( 1 - fyL ) * ( ( 1 - fxL ) * atL( x0L, y0L ) + fxL * atL( x0L + 1, y0L ) ) + fyL * ( ( 1 - fxL ) * atL( x0L, y0L + 1 ) + fxL * atL( x0L + 1, y0L + 1 ) );
	}
}

TEST_F( StoredFacePictures, CodecRoundTripsAtTwoSettings )
{
	vpi_Jpv fineL, coarseL;
	coarseL.paramE.floorE = 30.0f;
	coarseL.paramE.factorE = 20.0f;
	coarseL.paramE.baseE = 60.0f;
	coarseL.paramE.radiusE = 60;
	coarseL.paramE.outDownExpE = 1;
	const detect_photo::Grey cameraL = photo( "camera.png" ), astronautL = photo( "astronaut.png" );
	ASSERT_FALSE( cameraL.empty() || astronautL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	struct Picture { const char* name; eim_ByteImage image; double fineBound; };
	// The astronaut section covers columns 96 to 351 and rows 0 to 255. Each picture carries its
	// own RMS limit for the default settings.
	for( const Picture& pL : { Picture{ "camera", section( cameraL, 0, 0, cameraL.cols, cameraL.rows ), 8.0 },
	                           Picture{ "astronaut_face", section( astronautL, 96, 0, 256, 256 ), 5.0 } } )
	{
		ebs_ByteArr fineBytesL, coarseBytesL;
		eim_ByteImage fineBackL, coarseBackL;
		fineL.encode( pL.image, fineBytesL );
		fineL.decode( fineBytesL, fineBackL );
		coarseL.encode( pL.image, coarseBytesL );
		coarseL.decode( coarseBytesL, coarseBackL );
		ASSERT_EQ( fineBackL.width(), pL.image.width() );
		ASSERT_EQ( coarseBackL.height(), pL.image.height() );
		const double fineRmsL = rms( pL.image, fineBackL ), coarseRmsL = rms( pL.image, coarseBackL );
		std::printf( "%s %d x %d: default steps %d bytes, RMS %.2f; coarse steps %d bytes, RMS %.2f\n", pL.name, pL.image.width(), pL.image.height(),
		             fineBytesL.size(), fineRmsL, coarseBytesL.size(), coarseRmsL );
		EXPECT_LT( fineRmsL, pL.fineBound ) << pL.name;
		// The coarse settings must both lose quality and save bytes; one of the two alone would
		// not show a trade between them.
		EXPECT_LT( fineRmsL, coarseRmsL ) << pL.name;
		EXPECT_LT( coarseBytesL.size(), fineBytesL.size() ) << pL.name;
		EXPECT_LT( coarseRmsL, 25.0 ) << pL.name;
		EXPECT_TRUE( writeSheet( std::string( "codec_" ) + pL.name + ".png", { &pL.image, &fineBackL, &coarseBackL } ) );
	}
}

TEST_F( StoredFacePictures, AstronautFaceStoredAsPreCues )
{
	const detect_photo::Grey greyL = photo( "astronaut.png" );
	ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	const eim_ByteImage imageL = section( greyL, 0, 0, greyL.cols, greyL.rows );
	const egp_SpatialGraph faceL = astronaut_face::faceGraph();

	// compressed: stored in binary form, read back and decoded
	vpt_JpvPreCue storedL;
	astronaut_face::preCueCreator().createPreCue( imageL, faceL, 1, storedL );
	const std::string bytesL = toText( storedL, esm_IO_BINARY );
	const vpt_JpvPreCue backL = fromData< vpt_JpvPreCue >( bytesL, esm_IO_BINARY );
	eim_ByteImage decodedL;
	backL.getByteImage( decodedL );
	egp_SpatialGraph graphL;
	backL.getGraph( graphL );
	std::printf( "astronaut face as a compressed pre-cue: %zu bytes, %d x %d\n", bytesL.size(), decodedL.width(), decodedL.height() );
	// The expected image below is built at exactly this size and rms() needs equal sizes, so a
	// mismatch has to end the test here.
	ASSERT_EQ( decodedL.width(), 200 );
	ASSERT_EQ( decodedL.height(), 240 );
	ASSERT_EQ( graphL.nodeCount(), astronaut_face::kNodes );
	// Half a byte per pixel: 24000 bytes for 48000 pixels.
	EXPECT_LT( bytesL.size(), 200u * 240u / 2u );
	// the stored face against the photo resampled through the similarity that takes the stored
	// eyes onto the photo's
	const ets_Float3DVec e0L = graphL.node( 0 ).posE, e1L = graphL.node( 1 ).posE;
	const float sxL = faceL.node( 1 ).posE.x - faceL.node( 0 ).posE.x, syL = faceL.node( 1 ).posE.y - faceL.node( 0 ).posE.y;
	const float dxL = e1L.x - e0L.x, dyL = e1L.y - e0L.y;
	const float d2L = dxL * dxL + dyL * dyL;
	// Divides the photo's eye vector by the stored one as complex numbers: aL is scale times
	// cosine, bL scale times sine. Stored eyes (60, 0) apart and photo eyes (42, 0) apart would
	// give aL = 2520 / 3600 = 0.7 and bL = 0. The stored eyes must not coincide, or d2L is zero.
	const float aL = ( sxL * dxL + syL * dyL ) / d2L, bL = ( syL * dxL - sxL * dyL ) / d2L;
	eim_ByteImage expectedL( 200, 240, true );
	for( int32 vL = 0; vL < 240; vL++ )
		for( int32 uL = 0; uL < 200; uL++ )
		{
			// Graph positions have pixel centres at half coordinates, sample() has them at whole
			// ones, so 0.5 is added here and taken off after the mapping. With aL = 1, bL = 0 and
			// equal eye positions, column 10 becomes 10.5 and then 10 again.
			const float pxL = float( uL ) + 0.5f - e0L.x, pyL = float( vL ) + 0.5f - e0L.y;
			const float xL = faceL.node( 0 ).posE.x + aL * pxL - bL * pyL - 0.5f, yL = faceL.node( 0 ).posE.y + bL * pxL + aL * pyL - 0.5f;
			// The blend weights lie between 0 and 1, so the rounded value stays within 0 to 255
			// and fits a byte.
			expectedL.pixel( uL, vL ) = uint8( std::lround( sample( imageL, xL, yL ) ) );
		}
	const double alignedRmsL = rms( decodedL, expectedL );
	std::printf( "stored face against the photo through the eyes: RMS %.2f\n", alignedRmsL );
	EXPECT_LT( alignedRmsL, 12.0 );
	EXPECT_TRUE( writeSheet( "precue_astronaut_face.png", { &expectedL, &decodedL } ) );

	// scaled: the eyes lie 42 pixels apart, below the threshold, so the region is cut out unscaled
	vpt_SclPreCueCreator sclL;
	sclL.refGraphE = astronaut_face::refGraph();
	sclL.refDistanceE = 60.0f;
	sclL.refWidthE = 200.0f;
	sclL.refHeightE = 240.0f;
	sclL.sclThrE = 1.2f;
	vpt_SclPreCue sclCueL;
	sclL.createPreCue( imageL, faceL, 2, sclCueL );
	const vpt_SclPreCue sclBackL = fromData< vpt_SclPreCue >( toText( sclCueL, esm_IO_BINARY ), esm_IO_BINARY );
	egp_SpatialGraph sclGraphL;
	sclBackL.getGraph( sclGraphL );
	// Without scaling, a node's photo position minus its position in the cut-out is the cut-out's
	// corner in the photo. lround absorbs float noise that a plain cast could turn into an offset
	// one pixel short.
	const int32 x0L = int32( std::lround( faceL.node( 0 ).posE.x - sclGraphL.node( 0 ).posE.x ) );
	const int32 y0L = int32( std::lround( faceL.node( 0 ).posE.y - sclGraphL.node( 0 ).posE.y ) );
	std::printf( "astronaut face as a scaled pre-cue: %d bytes, %d x %d from (%d, %d)\n", sclBackL.binarySize(), sclBackL.width(), sclBackL.height(), x0L, y0L );
	EXPECT_EQ( sclBackL.hashE, sclCueL.hashE );
	int32 differentL = 0;
	// Each comparison adds 0 or 1, so one count is reported instead of a failure per pixel. The
	// cut-out has to lie inside the photo, as the offsets index it directly.
	for( int32 yL = 0; yL < sclBackL.height(); yL++ )
		for( int32 xL = 0; xL < sclBackL.width(); xL++ )
			differentL += sclBackL.imageE.pixel( xL, yL ) != imageL.pixel( x0L + xL, y0L + yL );
	EXPECT_EQ( differentL, 0 ) << "the stored pixels are the photo's";
	EXPECT_TRUE( writeSheet( "scl_precue_astronaut_face.png", { &sclBackL.imageE } ) );
}

TEST_F( StoredFacePictures, EigenShapeMapRegularisesADistortedGraph )
{
	// shape variations of the reference: the jaw (mouth and chin down) and the nose; a PCA basis
	// of a few such graphs spans exactly these two
	const egp_SpatialGraph refL = astronaut_face::refGraph();
	const int32 nL = astronaut_face::kNodes;
	std::vector< std::vector< float > > samplesL;
	for( const auto& abL : { std::pair< float, float >{ 3, 0 }, { -2, 1 }, { 1, 2 }, { 4, -3 } } )
	{
		// Coordinates are interleaved, x at 2 * node and y at 2 * node + 1, so index 7 is the y of
		// node 3, 9 that of node 4 and 5 that of node 2.
		std::vector< float > dL( size_t( 2 * nL ), 0.0f );
		dL[ 7 ] = abL.first;          // mouth y
		dL[ 9 ] = 1.5f * abL.first;   // chin y
		dL[ 5 ] = abL.second;         // nose y
		samplesL.push_back( dL );
	}
	vop_EigenShapeMap mapL;
	mapL.refGraphE = refL;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		mapL.avgE.append( refL.node( iL ).posE.x );
		mapL.avgE.append( refL.node( iL ).posE.y );
	}
	// Gram-Schmidt over the samples, each taken by value because it is reduced in place. The
	// first, (3, 0), gives a jaw row from squared length 9 + 20.25 = 29.25; the second, (-2, 1),
	// loses its jaw part and leaves the nose; the last two are mixes of these and vanish.
	for( std::vector< float > vL : samplesL )
	{
		for( int32 rL = 0; rL < mapL.eigenMatE.size(); rL++ )
		{
			float cL = 0.0f;
			// The rows have unit length, so this dot product is the share of vL along the row;
			// subtracting it leaves vL at right angles to the row.
			for( int32 jL = 0; jL < 2 * nL; jL++ ) cL += vL[ size_t( jL ) ] * mapL.eigenMatE[ rL ][ jL ];
			for( int32 jL = 0; jL < 2 * nL; jL++ ) vL[ size_t( jL ) ] -= cL * mapL.eigenMatE[ rL ][ jL ];
		}
		float normL = 0.0f;
		for( float fL : vL ) normL += fL * fL;
		// A remainder this small is rounding noise; scaling it to unit length would add a false
		// mode.
		if( normL < 1e-6f ) continue;
		mapL.eigenMatE.size( mapL.eigenMatE.size() + 1, true );
		for( float fL : vL ) mapL.eigenMatE[ mapL.eigenMatE.size() - 1 ].append( fL / std::sqrt( normL ) );
	}
	ASSERT_EQ( mapL.eigenMatE.size(), 2 ) << "two shape modes";

	// the photo's graph with the left eye pushed off the model and the jaw opened along it
	const egp_SpatialGraph faceL = astronaut_face::faceGraph();
	egp_SpatialGraph distortedL = faceL;
	// Neither mode moves the eyes, so this shift of sqrt( 61 ) = 7.81 pixels is foreign to the
	// model, while 4 and 6 pixels on nodes 3 and 4 keep the jaw mode's 1 : 1.5 ratio.
	distortedL.node( 0 ).posE = faceL.node( 0 ).posE + ets_Float3DVec( 5, -6, 0 );
	distortedL.node( 3 ).posE = faceL.node( 3 ).posE + ets_Float3DVec( 0, 4, 0 );
	distortedL.node( 4 ).posE = faceL.node( 4 ).posE + ets_Float3DVec( 0, 6, 0 );
	egp_SpatialGraph outL;
	mapL.map( distortedL, outL );
	ASSERT_EQ( outL.nodeCount(), nL );
	const auto distL = []( const ets_Float3DVec& aA, const ets_Float3DVec& bA ) { return std::hypot( aA.x - bA.x, aA.y - bA.y ); };
	EXPECT_LT( distL( outL.node( 0 ).posE, faceL.node( 0 ).posE ), distL( distortedL.node( 0 ).posE, faceL.node( 0 ).posE ) ) << "the eye goes back";
	// Node 4 was pulled down by 6 pixels; if it ends on that line it must keep more than 4 of
	// them, as the remaining 2 are just half of 4. A map that undid every change would fail here.
	for( int32 iL : { 3, 4 } )
		EXPECT_LT( distL( outL.node( iL ).posE, distortedL.node( iL ).posE ), 0.5f * distL( outL.node( iL ).posE, faceL.node( iL ).posE ) ) << "the jaw stays open, node " << iL;

	// The map works on graphs alone, so the photo is loaded after its checks and serves only the
	// picture.
	const detect_photo::Grey greyL = photo( "astronaut.png" );
	ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	const eim_ByteImage cropL = section( greyL, 150, 50, 150, 150 );
	std::vector< detect_png::Mark > marksL;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// Marks are in crop coordinates, so the crop's corner (150, 50) is taken off. The
		// distorted node goes in first, then the mapped one.
		marksL.push_back( { distortedL.node( iL ).posE.x - 150, distortedL.node( iL ).posE.y - 50, -1, 0, 255, 0, 0 } );
		marksL.push_back( { outL.node( iL ).posE.x - 150, outL.node( iL ).posE.y - 50, -1, 0, 0, 255, 0 } );
	}
	EXPECT_TRUE( detect_png::writeMarked( "eigen_shape_astronaut.png", cropL, marksL ) );
	std::printf( "eigen-shape map: eye %.2f -> %.2f px off, mouth kept within %.2f px\n", distL( distortedL.node( 0 ).posE, faceL.node( 0 ).posE ),
	             distL( outL.node( 0 ).posE, faceL.node( 0 ).posE ), distL( outL.node( 3 ).posE, distortedL.node( 3 ).posE ) );
}
