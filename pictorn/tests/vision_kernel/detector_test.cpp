// The detector self-test: the square finder run over PPM files with known squares, false
// detections per megapixel and missed objects counted against the layout, the report and its
// limits, the checks and the stream form.

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "epi_DetectorTest.h"
#include "esm_MemStream.h"
#include "png_sheet.h"
#include "square_finder.h"
#include "test_graphics.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Runs epi_DetectorTest on images whose squares are known, so the expected rates follow from
	// plain counting. Each square goes into a PPM file through writePpm and into the ground truth
	// through entry; leaving it out of one of the two makes a false detection or a miss.
	// detectorTest supplies a valid configuration that a test then tightens or spoils, and runTest
	// hands back the report text together with the error. The entries hold bare file names, so
	// ZUL_PATH has to point at the image directory before a run.
	class DetectorTestTest : public InitAllTest
	{
	};

	// a dark colour image with bright squares as a binary PPM file
	void writePpm( const std::string& fileA, int32 wA, int32 hA, const std::vector< Square >& squaresA )
	{
		// Three bytes per pixel, 57600 for 160 x 120. The loops do not clip, so the caller must
		// pass squares that lie wholly inside the image.
		std::string pixelsL( size_t( wA * hA * 3 ), char( 20 ) );
		for( const Square& qL : squaresA )
			for( int32 yL = qL.y; yL < qL.y + qL.size; yL++ )
				for( int32 xL = qL.x; xL < qL.x + qL.size; xL++ )
					for( int32 cL = 0; cL < 3; cL++ ) pixelsL[ size_t( ( yL * wA + xL ) * 3 + cL ) ] = char( 220 );
		std::ofstream outL( fileA, std::ios::binary );
		outL << "P6\n" << wA << " " << hA << "\n255\n" << pixelsL;
	}

	// the graph the finder lays on a square: the middles of its left and right edges
	egp_SpatialGraph squareGraph( const Square& qA )
	{
		egp_SpatialGraph gL;
		// The square { 10, 30, 24 } gives node 10 at ( 10, 42 ) and node 11 at ( 34, 42 ), so the
		// distance of the two nodes is the square's size.
		for( int32 iL = 0; iL < 2; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = 10 + iL;
			nL.posE = ets_Float3DVec( float( qA.x + iL * qA.size ), qA.y + qA.size * 0.5f, 0 );
		}
		return gL;
	}

	// One ground-truth element: key 0 holds the file name, key 9 the list of objects, and each
	// object carries its graph under key 2. An image without objects gets no key 9 at all instead
	// of an empty list.
	ebs_ObjectSet entry( const std::string& fileA, const std::vector< Square >& objectsA )
	{
		ebs_ObjectSet eL;
		eL.set( 0, ebs_StringObj( fileA.c_str() ) );
		if( objectsA.empty() ) return eL;
		ebs_ObjectList listL;
		for( const Square& qL : objectsA )
		{
			ebs_ObjectSet oL;
			oL.set( 2, squareGraph( qL ) );
			listL.append() = oL;
		}
		eL.set( 9, listL );
		return eL;
	}

	// vision-detector-sheet.png: images side by side, the finder's boxes in green, the ground truth in red
	void writeDetectorSheet( const std::vector< std::vector< Square > >& drawnA, const std::vector< std::vector< Square > >& annotatedA )
	{
		BitmapGraphics gL( 160 * int32( drawnA.size() ), 120 );
		// Both lists are read with the same index, so annotatedA needs an element for each image
		// in drawnA, even if that element is empty.
		for( size_t iL = 0; iL < drawnA.size(); iL++ )
		{
			const int32 xL = 160 * int32( iL );
			eim_ByteImage imageL;
			imageL.size( 160, 120 );
			for( int32 kL = 0; kL < 160 * 120; kL++ ) imageL.data()[ kL ] = 20;
			for( const Square& qL : drawnA[ iL ] )
				for( int32 yL = qL.y; yL < qL.y + qL.size; yL++ )
					for( int32 x2L = qL.x; x2L < qL.x + qL.size; x2L++ ) imageL.pixel( x2L, yL ) = 220;
			imageL.paint( gL, xL, 0 );
			const epi_RFObjectFinder fL = finder();
			epi_CommonDCR dL;
			imageL >> dL;
			fL.in( dL );
			gL.setColor( 0, 255, 0 );
			// One call of in is followed by calls of out until a result is not approved, which
			// ends this image's detections.
			for( epi_CommonDCR oL = fL.out(); oL.approved(); oL = fL.out() )
			{
				const ets_IntRect rL( oL.boundingBox() );
				gL.drawRect( xL + rL.vecMin.x, rL.vecMin.y, rL.width(), rL.height() );
			}
			gL.setColor( 255, 0, 0 );
			// The red box runs one pixel outside the square so that it does not cover a green box
			// that fits exactly: { 60, 70, 30 } is drawn from ( 59, 69 ) with side 32.
			for( const Square& qL : annotatedA[ iL ] ) gL.drawRect( xL + qL.x - 1, qL.y - 1, qL.size + 2, qL.size + 2 );
		}
		EXPECT_TRUE( writePngSheet( gL.bitmap(), "vision-detector-sheet.png" ) );
	}

	// error is empty when the run passed; text is filled in both cases.
	struct Report
	{
		std::string text, error;
	};

	// Runs a copy, because outE is pointed at a stream that ends with this function; the caller's
	// object keeps its own outE.
	Report runTest( const epi_DetectorTest& tA )
	{
		esm_OutMemStream outL( esm_IO_ASCII );
		epi_DetectorTest testL = tA;
		testL.outE = &outL;
		Report rL;
		rL.error = errorOf( [ & ] { testL.run(); } );
		rL.text = std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
		return rL;
	}

	// The limits are loose on purpose: FNR is a share of the objects and cannot pass 1, and 1000
	// per megapixel is far above the rate of the layout test.
	epi_DetectorTest detectorTest( const ebs_ObjectList& truthA )
	{
		epi_DetectorTest tL;
		tL.moduleE = finder();
		tL.minDistanceE = 16.0f;
		tL.maxDistanceE = 60.0f;
		tL.groundTruthE = truthA;
		tL.graphSimThresholdE = 0.5f;
		tL.maxFprE = 1000.0f;
		tL.maxFnrE = 1.0f;
		return tL;
	}

	// Returns the text from the first occurrence of the key to the end of that line, or an empty
	// string if the key is absent. The key may match in the middle of a line, and without a
	// closing newline the rest of the text is returned.
	std::string line( const std::string& textA, const std::string& keyA )
	{
		const size_t aL = textA.find( keyA );
		if( aL == std::string::npos ) return "";
		return textA.substr( aL, textA.find( '\n', aL ) - aL );
	}
}

TEST_F( DetectorTestTest, RatesOverTwentyImagesFollowTheLayout )
{
	// 20 images of 160 x 120: image i holds up to two squares; some squares are not in the
	// ground truth (each a false positive), some ground-truth squares are not drawn (each a miss)
	TempDir dirL;
	EnvVar pathL( "ZUL_PATH", dirL.path().c_str() );
	ebs_ObjectList truthL;
	int32 falsePositivesL = 0, missesL = 0, objectsL = 0;
	std::vector< std::vector< Square > > sheetDrawnL, sheetAnnotatedL;
	for( int32 iL = 0; iL < 20; iL++ )
	{
		std::vector< Square > drawnL, annotatedL;
		// The left square is absent in images 3, 7, 11, 15 and 19, the right one is present in
		// each third image from 0 to 18, which makes 15 + 7 = 22 drawn squares. They stay apart
		// and inside the image.
		if( iL % 4 != 3 ) drawnL.push_back( { 10 + 2 * iL, 30, 24 + 2 * ( iL % 5 ) } );
		if( iL % 3 == 0 ) drawnL.push_back( { 100, 60 - iL, 32 } );
		annotatedL = drawnL;
		// Holds for images 2, 9 and 16, so 3 false positives. The test for an empty list protects
		// pop_back and keeps the count in step with it.
		if( iL % 7 == 2 && !annotatedL.empty() )
		{
			annotatedL.pop_back(); // drawn, not annotated
			falsePositivesL++;
		}
		// Holds for images 5, 11 and 17, where nothing is drawn at that place, so 3 misses. The
		// ground truth ends up with 22 - 3 + 3 = 22 objects.
		if( iL % 6 == 5 )
		{
			annotatedL.push_back( { 60, 70, 30 } ); // annotated, not drawn
			missesL++;
		}
		objectsL += int32( annotatedL.size() );
		if( iL == 2 || iL == 3 || iL == 5 || iL == 9 )
		{
			sheetDrawnL.push_back( drawnL );
			sheetAnnotatedL.push_back( annotatedL );
		}
		const std::string nameL = "img" + std::to_string( iL ) + ".ppm";
		writePpm( dirL.file( nameL ), 160, 120, drawnL );
		truthL.append() = entry( nameL, annotatedL );
	}
	writeDetectorSheet( sheetDrawnL, sheetAnnotatedL );
	// the files are well-formed PPM for netpbm
	FILE* pL = popen( ( "pnmfile " + dirL.file( "img0.ppm" ) + " 2>&1" ).c_str(), "r" );
	ASSERT_NE( pL, nullptr );
	char bufL[ 256 ] = {};
	// Standard error is merged into the pipe, so a message about a tool that did not start also
	// appears in the failure output.
	const std::string pnmL = fgets( bufL, sizeof( bufL ), pL ) != nullptr ? std::string( bufL ) : std::string();
	pclose( pL );
	EXPECT_NE( pnmL.find( "PPM raw, 160 by 120  maxval 255" ), std::string::npos ) << pnmL;

	// the ground truth as it would come from its text form
	const ebs_ObjectList readTruthL = fromData< ebs_ObjectList >( toText( truthL ) );
	epi_DetectorTest tL = detectorTest( readTruthL );
	Report rL = runTest( tL );
	EXPECT_EQ( rL.error, "" );
	char wantL[ 128 ];
	EXPECT_EQ( line( rL.text, "images" ), "images  = 20" );
	// 20 x 160 x 120: a pixel counts once, not once per colour byte.
	EXPECT_EQ( line( rL.text, "pixels" ), "pixels  = 384000" );
	EXPECT_EQ( line( rL.text, "objects" ), "objects = " + std::to_string( objectsL ) );
	// 3 * 1000000 / 384000 = 7.8125, and the FNR below is 3 / 22 = 0.136364. The format has to
	// match the report's, as whole lines are compared.
	std::snprintf( wantL, sizeof( wantL ), "FPR     = %g (FP/MPixel)", falsePositivesL * 1000000.0 / 384000.0 );
	EXPECT_EQ( line( rL.text, "FPR" ), wantL );
	std::snprintf( wantL, sizeof( wantL ), "FNR     = %g", double( missesL ) / objectsL );
	EXPECT_EQ( line( rL.text, "FNR" ), wantL );
	// The measured time varies from run to run, so only the presence of the line is checked.
	EXPECT_NE( line( rL.text, "Time    = " ), "" );

	// limits: the report comes first, then the failure
	tL.maxFprE = 0.0f;
	rL = runTest( tL );
	std::snprintf( wantL, sizeof( wantL ), "FPR (%g) exceeds expected maximum (0)", falsePositivesL * 1000000.0 / 384000.0 );
	EXPECT_EQ( rL.error, std::string( "ert_Error void epi_DetectorTest::run() const:\n" ) + wantL );
	EXPECT_NE( line( rL.text, "FNR" ), "" );
	// Loosened again so that the next error comes from the FNR limit.
	tL.maxFprE = 1000.0f;
	tL.maxFnrE = 0.0f;
	rL = runTest( tL );
	EXPECT_NE( rL.error.find( "FNR (" ), std::string::npos ) << rL.error;
}

TEST_F( DetectorTestTest, EmptyListDoubleHitsAndChecks )
{
	// no images: zero figures, passing with limits 0
	epi_DetectorTest tL = detectorTest( ebs_ObjectList() );
	// A limit of 0 still passes because 0 does not exceed it; with no pixels and no objects the
	// rates must come out as 0, not as a division by zero.
	tL.maxFprE = tL.maxFnrE = 0.0f;
	Report rL = runTest( tL );
	EXPECT_EQ( rL.error, "" );
	// Searching backwards from position 0 makes this a prefix test, so text after the time line is
	// allowed.
	EXPECT_EQ( rL.text.rfind( "images  = 0\npixels  = 0\nobjects = 0\nFPR     = 0 (FP/MPixel)\nFNR     = 0\nTime    = 0 (Seconds/MPixel)\n", 0 ), 0u ) << rL.text;

	// two detections of one object (both matching): one hit, no false positive
	TempDir dirL;
	EnvVar pathL( "ZUL_PATH", dirL.path().c_str() );
	writePpm( dirL.file( "two.ppm" ), 160, 120, { { 20, 30, 30 }, { 100, 30, 30 } } );
	ebs_ObjectList truthL;
	truthL.append() = entry( "two.ppm", { { 60, 30, 30 } } );
	epi_DetectorTest wideL = detectorTest( truthL );
	wideL.graphSimThresholdE = 0.0f; // every detection matches the only object
	// A single false positive in 19200 pixels would give about 52.08 and the only object missed
	// would give 1, so zero limits catch either.
	wideL.maxFprE = wideL.maxFnrE = 0.0f;
	rL = runTest( wideL );
	EXPECT_EQ( rL.error, "" );
	EXPECT_EQ( line( rL.text, "FPR" ), "FPR     = 0 (FP/MPixel)" );
	EXPECT_EQ( line( rL.text, "FNR" ), "FNR     = 0" );

	struct Case { std::function< void( epi_DetectorTest& ) > spoil; std::string text; };
	// Each case breaks one setting of a valid test; ebs_IntArr serves as an object of an
	// unsuitable class.
	const Case casesL[] = {
		{ []( epi_DetectorTest& tA ) { tA.moduleE.release(); }, "no module defined" },
		{ []( epi_DetectorTest& tA ) { tA.moduleE = ebs_IntArr(); }, "unknown module defined" },
		{ []( epi_DetectorTest& tA ) { tA.groundTruthE.release(); }, "no ground truth defined" },
		{ []( epi_DetectorTest& tA ) { tA.groundTruthE = ebs_IntArr(); }, "unknown ground truth format" },
		{ []( epi_DetectorTest& tA ) { ebs_ObjectList lL; lL.append() = ebs_ObjectSet(); tA.groundTruthE = lL; }, "image file missing" },
		{ []( epi_DetectorTest& tA ) { ebs_ObjectList lL; lL.append() = entry( "absent.ppm", {} ); tA.groundTruthE = lL; },
		  "entry 0: image file 'absent.ppm' could not be read" },
	};
	for( const Case& cL : casesL )
	{
		epi_DetectorTest badL = detectorTest( truthL );
		cL.spoil( badL );
		const std::string eL = runTest( badL ).error;
		EXPECT_NE( eL.find( "void epi_DetectorTest::run() const:\n" + cL.text ), std::string::npos ) << eL;
	}
}

TEST_F( DetectorTestTest, StreamForm )
{
	// The image is only named here and never opened, so no file is needed.
	ebs_ObjectList truthL;
	truthL.append() = entry( "a.ppm", { { 1, 2, 30 } } );
	epi_DetectorTest tL = detectorTest( truthL );
	tL.maxRollE = 0.5f;
	const std::string textL = toText( tL );
	EXPECT_NE( textL.find( "min distance =        16\nmax distance =        60\nmax roll =            0.5\n" ), std::string::npos ) << textL;
	// Both forms are read back and compared through their ASCII text, so a field lost in either
	// one shows up if the text contains it.
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_EQ( toText( fromData< epi_DetectorTest >( toText( tL, ioL ), ioL ) ), textL ) << ioL;
	EXPECT_EQ( errorOf( [ & ] { tL = ebs_IntArr(); } ),
	           "ert_Error ebs_Object& epi_DetectorTest::operator=( const ebs_Object& objectA ) : cannot convert class 'ebs_IntArr&' into 'epi_DetectorTest&'" );
}
