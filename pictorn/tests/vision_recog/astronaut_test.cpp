// The detector face finder around the stand-in face model (OpenCV's frontal-face cascade
// converted into the precision detector) on a real photo, beside OpenCV's own detector.

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>
#include <string>

#include "egp_SpatialGraph.h"
#include "eim_ColorImages.h"
#include "epi_CommonDCR.h"
#include "haar_convert.h"
#include "haar_xml.h"
#include "photo.h"
#include "vcf_Init.h"
#include "vcf_PrecisionDetector.h"
#include "vfr_FaceFinder.h"
#include "vfr_Init.h"

using namespace detect_photo;

namespace
{
	// Checks that the face finder, run with a converted detector, reports the face OpenCV finds in
	// the same photo. iou() measures agreement as shared area over joint area: two 10 x 10 boxes
	// shifted by 5 share 50 of 150, giving 0.33. The test passes the photo to in() as a grey image
	// plus a colour plane, then calls out() until a carrier comes back unapproved, looking for a
	// box that overlaps OpenCV's.
	float iou( const ets_FloatRect& aA, const haar_xml::Box& bA )
	{
		const float x0L = std::max( aA.vecMin.x, float( bA.x ) ), y0L = std::max( aA.vecMin.y, float( bA.y ) );
		const float x1L = std::min( aA.vecMax.x, float( bA.x + bA.w ) ), y1L = std::min( aA.vecMax.y, float( bA.y + bA.h ) );
		// Without the clamps, boxes separated in both directions would multiply two negative
		// lengths into a positive area.
		const float interL = std::max( 0.0f, x1L - x0L ) * std::max( 0.0f, y1L - y0L );
		const float unionL = ( aA.vecMax.x - aA.vecMin.x ) * ( aA.vecMax.y - aA.vecMin.y ) + float( bA.w * bA.h ) - interL;
		return unionL > 0.0f ? interL / unionL : 0.0f;
	}
}

TEST( VfrAstronaut, TheFaceFinderAroundTheStandInModelFindsTheAstronaut )
{
	vfr_init();
	vcf_init();
	const Grey greyL = loadGrey( photoDir() + "/astronaut.png" );
	ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	const std::vector< haar_xml::Box > cvL{ openCvFace( greyL ) };
	// An empty reference box would give an IoU of 0 for all faces, so the test stops here.
	ASSERT_GT( cvL[ 0 ].w, 0 );

	const vde_DetectorModule standInL = haar_convert::standInModule( haar_convert::convert( haar_convert::frontalFacePath() ) );
	vfr_VdeFaceFinder mL;
	mL.detectorE = standInL.detectorE;
	mL.allowColorE = true;
	ASSERT_TRUE( mL.canExecute( "set max objects" ) );

	epi_CommonDCR cL;
	eim_ByteImage greyImgL( greyL.cols, greyL.rows, false );
	for( int32 yL = 0; yL < greyL.rows; yL++ )
		for( int32 xL = 0; xL < greyL.cols; xL++ ) greyImgL.pixel( xL, yL ) = greyL.at( yL, xL );
	// The photo is grey, so both chroma channels hold the neutral middle value 128.
	eim_UVByteImage uvL( greyL.cols, greyL.rows, false );
	for( int32 yL = 0; yL < greyL.rows; yL++ )
		for( int32 xL = 0; xL < greyL.cols; xL++ ) uvL.pixel( xL, yL ).u = uvL.pixel( xL, yL ).v = 128;
	cL.set( epi_MAIN_BYTE_IMAGE, greyImgL );
	cL.set( epi_MAIN_UV_IMAGE, uvL );
	cL.approved( true );

	// the faces come out best first; the stand-in model scores some background windows higher
	// than the face (as the detection tests report), so look for the astronaut among them
	mL.in( cL );
	// A rank of -1 means not found yet; starting prevL at 1 also checks that the first confidence
	// does not exceed 1.
	int32 rankL = -1, approvedL = 0;
	float confL = 0.0f, prevL = 1.0f, overlapL = 0.0f;
	// The bound ends the test even if out() kept delivering approved carriers.
	for( int32 iL = 0; iL < 500; iL++ )
	{
		const epi_CommonDCR fL = mL.out();
		if( !fL.approved() ) break;
		approvedL++;
		EXPECT_LE( fL.confidence(), prevL ) << iL;
		prevL = fL.confidence();
		const float oL = iou( static_cast< const ets_FloatRect& >( fL.get( epi_TOOLKIT_BOUNDING_BOX ) ), cvL[ 0 ] );
		// Only the first, thus best ranked, sufficient overlap is recorded.
		if( rankL < 0 && oL >= 0.5f )
		{
			rankL = iL;
			confL = fL.confidence();
			overlapL = oL;
			EXPECT_GT( fL.spatialGraph( epi_TOOLKIT_GRAPH ).nodeCount(), 0 );
		}
	}
	std::printf( "astronaut: OpenCV (%d, %d, %d x %d); the face is number %d of %d approved, confidence %.3f, IoU %.2f\n", cvL[ 0 ].x, cvL[ 0 ].y,
	             cvL[ 0 ].w, cvL[ 0 ].h, rankL + 1, approvedL, confL, overlapL );
	// Checked after the printout, so the figures appear for a failed search too.
	EXPECT_GE( rankL, 0 );
}
