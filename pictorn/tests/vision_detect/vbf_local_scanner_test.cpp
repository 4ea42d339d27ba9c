// The reduced-resolution local scanner (bit images per sub-pixel phase, position numbering,
// moving and refusals) and the per-node scan records of the sequential search.

#include <string>

#include "esm_MemStream.h"
#include "vbf_Init.h"
#include "vbf_LocalScanner.h"
#include "vbf_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Checks the reduced-resolution scanner by recomputing its results in a slow, plain way and
	// comparing bit for bit, then checks the candidate records that are fed with its position
	// indexes. A scan here runs in a fixed order: set the patch size and exponent, assign an
	// image, optionally step the phase, set a region, then walk the positions. The record tests
	// need a scanner with an image too, since a record turns an index into an image position
	// through it. Refused calls are compared by their error text.
	class VbfLocalScannerTest : public testing::Test
	{
	protected:
		void SetUp() override { vbf_init(); }
	};

	// Writes the fields directly and checks nothing, so tests can build invalid scanners too;
	// refusals come later, from assignImage() or from reading a stream.
	vbf_LocalScanner scannerOf( int32 pwA, int32 phA, int32 expA )
	{
		vbf_LocalScanner sL;
		sL.patchWidthE = pwA;
		sL.patchHeightE = phA;
		sL.scaleExpE = expA;
		return sL;
	}

	/** the image reduced by 2^expA from phase ( pxA, pyA ): rounded 2 x 2 means, repeated */
	std::vector< uint8_t > reducedOracle( const eim_ByteImage& imgA, int32 expA, int32 pxA, int32 pyA, int32& wA, int32& hA )
	{
		// The phase is cut off in full-resolution pixels before any halving, so it shifts the
		// reduced grid by a fraction of a reduced pixel.
		wA = imgA.width() - pxA;
		hA = imgA.height() - pyA;
		std::vector< uint8_t > pL;
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) pL.push_back( imgA.data()[ ( yL + pyA ) * imgA.width() + xL + pxA ] );
		for( int32 kL = 0; kL < expA; kL++ )
		{
			// An odd last column or row is dropped at each halving: width 61 gives 30, then 15,
			// and from phase 3 it is 58, 29, 14.
			const int32 nwL = wA / 2, nhL = hA / 2;
			std::vector< uint8_t > qL;
			for( int32 yL = 0; yL < nhL; yL++ )
				for( int32 xL = 0; xL < nwL; xL++ )
				{
					const int sL = pL[ size_t( 2 * yL * wA + 2 * xL ) ] + pL[ size_t( 2 * yL * wA + 2 * xL + 1 ) ] + pL[ size_t( ( 2 * yL + 1 ) * wA + 2 * xL ) ] +
					               pL[ size_t( ( 2 * yL + 1 ) * wA + 2 * xL + 1 ) ];
					// Adding 2 rounds halves up: a sum of 10 gives 3, a sum of 9 gives 2. Rounding
					// happens at every halving, so two rounds can differ from a single 4 x 4 mean.
					qL.push_back( uint8_t( ( sL + 2 ) / 4 ) );
				}
			pL = qL;
			// The sizes change only now because wA is the row stride of the source image
			// throughout the loops above.
			wA = nwL;
			hA = nhL;
		}
		return pL;
	}
}

TEST_F( VbfLocalScannerTest, EveryPhaseGivesTheBitsOfItsReducedImage )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 61, 50, 9, 7 );
	const struct Case
	{
		// There are 2^exp offsets per axis, hence 4^exp phases.
		int32 exp, phases;
	} casesL[] = { { 0, 1 }, { 1, 4 }, { 2, 16 } };
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( "scale exp " + std::to_string( cL.exp ) );
		vbf_LocalScanner sL = scannerOf( 4, 4, cL.exp );
		sL.assignImage( imgL, vbf_BitParam( 2, 0 ) );
		int32 phasesL = 0;
		// assignImage() already leaves the scanner at phase ( 0, 0 ), so the body runs before the
		// first nextPhase().
		do
		{
			// The x phase runs fastest: with exponent 2, step 6 is phase ( 2, 1 ).
			EXPECT_EQ( sL.phaseX(), phasesL % ( 1 << cL.exp ) );
			EXPECT_EQ( sL.phaseY(), phasesL / ( 1 << cL.exp ) );
			int32 wL = 0, hL = 0;
			const std::vector< uint8_t > pixL = reducedOracle( imgL, cL.exp, sL.phaseX(), sL.phaseY(), wL, hL );
			const vbf_fixtures::Bits oL = vbf_fixtures::oracleBits( pixL, wL, hL, 2, 0 );
			// the bit image has exactly the reduced size
			ASSERT_EQ( sL.bitWidth(), wL );
			ASSERT_EQ( sL.bitHeight(), hL );
			int32 wrongL = 0, setL = 0;
			for( int32 yL = 0; yL < hL; yL++ )
				for( int32 xL = 0; xL < wL; xL++ )
				{
					wrongL += sL.bit( xL, yL ) != oL.at( xL, yL ) ? 1 : 0;
					setL += sL.bit( xL, yL ) ? 1 : 0;
				}
			EXPECT_EQ( wrongL, 0 ) << "phase " << sL.phaseX() << ", " << sL.phaseY();
			// Without a set bit, two empty images would also agree.
			EXPECT_GT( setL, 0 );
			phasesL++;
		} while( sL.nextPhase() );
		EXPECT_EQ( phasesL, cL.phases );
	}
}

TEST_F( VbfLocalScannerTest, PositionsAreNumberedRowByRowInTheClippedRegion )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 64, 64, -1, 0 );
	vbf_LocalScanner sL = scannerOf( 5, 6, 1 );
	sL.assignImage( imgL, vbf_BitParam( 1, 0 ) );
	ASSERT_TRUE( sL.nextPhase() );
	ASSERT_EQ( sL.phaseX(), 1 );
	// the image region ( 6, 9 ) .. ( 40, 37 ) is ( 3, 4 ) .. ( 20, 18 ) in the bit image; a region
	// reaching outside the image is clipped
	sL.setRegion( ets_IntRect( 6, 9, 40, 37 ) );
	// 12 positions per row and 8 rows, 96 in all. The count is size minus patch, without adding
	// one, so x runs 3 .. 14 and y runs 4 .. 11.
	const int32 lL = 20 - 3 - 5, rowsL = 18 - 4 - 6;
	int32 countL = 0;
	do
	{
		ASSERT_EQ( sL.positionIndex(), countL );
		for( int32 cL = 0; cL < 5; cL++ )
		{
			// Each window word is one patch column, with bit b taken from row y + b. Rows below
			// the bit image read as 0: at y = 4 with 32 rows, the top four bits stay clear.
			uint32 expL = 0;
			for( int32 bL = 0; bL < 32 && sL.y() + bL < sL.bitHeight(); bL++ )
				if( sL.bit( sL.x() + cL, sL.y() + bL ) ) expL |= 1u << bL;
			ASSERT_EQ( sL.window()[ cL ], expL ) << sL.x() << ", " << sL.y();
		}
		countL++;
	} while( sL.next() );
	EXPECT_EQ( countL, lL * rowsL );
	// index 2 L + 3 is bit position ( 6, 6 ), in image pixels phase + 2 x that
	EXPECT_EQ( sL.positionOfIndex( 2 * lL + 3 ).x, 1.0f + 12.0f );
	EXPECT_EQ( sL.positionOfIndex( 2 * lL + 3 ).y, 12.0f );
	// Jumping by index works even after next() has run out of positions.
	sL.goToIndex( 2 * lL + 3 );
	EXPECT_EQ( sL.x(), 6 );
	EXPECT_EQ( sL.y(), 6 );

	const char* sigL = "ert_Error void vbf_Scanner::goTo( int32 xA, int32 yA ) const:\n";
	const struct Move
	{
		// Refused values lie one step outside 3 .. 14 or 4 .. 11, accepted ones on the upper
		// limit; an empty error means the move succeeds.
		int32 x, y;
		const char* error;
	} movesL[] = { { 2, 6, "xA out of range" }, { 15, 6, "xA out of range" }, { 14, 6, "" }, { 3, 12, "yA out of range" }, { 3, 3, "yA out of range" }, { 3, 11, "" } };
	for( const Move& mL : movesL )
	{
		const std::string eL = errorOf( [ & ] { sL.goTo( mL.x, mL.y ); } );
		if( *mL.error == 0 ) EXPECT_EQ( eL, "" ) << mL.x << ", " << mL.y;
		else EXPECT_EQ( eL, std::string( sigL ) + mL.error ) << mL.x << ", " << mL.y;
	}
	EXPECT_NE( errorOf( [ & ] { sL.goToIndex( -1 ); } ), "" );

	sL.setRegion( ets_IntRect( -20, -20, 500, 500 ) );
	EXPECT_EQ( sL.x(), 0 );
	EXPECT_EQ( sL.y(), 0 );
	EXPECT_TRUE( sL.hasPosition() );
	// Columns 5 .. 9 are only 4 wide, less than the patch width of 5, so no position remains.
	sL.setRegion( ets_IntRect( 10, 10, 18, 40 ) );
	EXPECT_FALSE( sL.hasPosition() );
}

TEST_F( VbfLocalScannerTest, APlantedIconIsFoundInEveryPhase )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 70, 60, 21, 17 );
	const vbf_BitParam paramL( 1, 0 );
	// the feature is the icon's own bit pattern at full resolution
	vbf_LocalScanner fullL = scannerOf( 24, 24, 0 );
	fullL.assignImage( imgL, paramL );
	vbf_fixtures::Bits bitsL;
	bitsL.w = fullL.bitWidth();
	bitsL.h = fullL.bitHeight();
	for( int32 yL = 0; yL < bitsL.h; yL++ )
		for( int32 xL = 0; xL < bitsL.w; xL++ ) bitsL.bits.push_back( fullL.bit( xL, yL ) );
	const vbf_FullFeature featureL = vbf_fixtures::patternFeature( bitsL, 21, 17 );
	// With a 24 pixel patch this leaves x 5 .. 35 and y 5 .. 30, which includes the planted place
	// ( 21, 17 ).
	fullL.setRegion( ets_IntRect( 5, 5, 60, 55 ) );
	float bestL = -2.0f;
	ets_Float2DVec posL;
	do
	{
		const float aL = featureL.activity( fullL.window() );
		// The strict comparison keeps the first of equally strong positions in scan order.
		if( aL > bestL )
		{
			bestL = aL;
			posL = fullL.positionOfIndex( fullL.positionIndex() );
		}
	} while( fullL.next() );
	EXPECT_GT( bestL, 0.0f );
	EXPECT_EQ( posL.x, 21.0f );
	EXPECT_EQ( posL.y, 17.0f );
}

TEST_F( VbfLocalScannerTest, RecordsKeepTheBestCandidateOverLevels )
{
	vbf_LocalScanner sL = scannerOf( 4, 6, 1 );
	sL.assignImage( vbf_fixtures::planted( 40, 40, -1, 0 ), vbf_BitParam( 1, 0 ) );
	// L = 20 - 4 = 16 positions per row; index 17 is bit ( 1, 1 ), image ( 2, 2 )
	const ets_Float2DVec halfL( 4.0f, 6.0f );

	// nothing positive at level 0: the largest activity, scored as it is with one level
	vbf_LocalScanInfo iL;
	iL.reset();
	iL.add( 3, -0.4f );
	iL.add( 17, -0.2f );
	iL.add( 5, -0.3f );
	iL.update( 0, sL );
	EXPECT_EQ( iL.idxArrE.size(), 0 );
	EXPECT_EQ( iL.bestIdxE, 17 );
	EXPECT_FLOAT_EQ( iL.score(), -0.2f );
	EXPECT_EQ( iL.bestPosE.x, 2.0f + halfL.x );
	EXPECT_EQ( iL.bestPosE.y, 2.0f + halfL.y );

	// a candidate refused at a deeper level scores higher than one refused earlier
	iL.reset();
	iL.add( 0, 0.6f );
	iL.add( 17, 0.3f );
	iL.update( 0, sL );
	// set() takes level, slot in the candidate list and activity. It updates the best at once,
	// before update(): level 1 with -0.5 replaces level 0 with 0.6.
	iL.set( 1, 0, -0.5f );
	EXPECT_EQ( iL.bestLvlE, 1 );
	EXPECT_FLOAT_EQ( iL.bestActE, -0.5f );
	iL.set( 1, 1, 0.2f );
	// Dropping index 0 moves index 17 into slot 0, which is why the next level addresses slot 0.
	iL.update( 1, sL );
	EXPECT_EQ( iL.idxArrE.size(), 1 );
	EXPECT_EQ( iL.bestIdxE, 17 );
	// While a candidate survives, the score is its plain activity.
	EXPECT_FLOAT_EQ( iL.score(), 0.2f );
	iL.set( 2, 0, -0.1f );
	iL.update( 2, sL );
	EXPECT_EQ( iL.idxArrE.size(), 0 );
	EXPECT_EQ( iL.levelsE, 3 );
	// With none left, the depth reached counts: 2.9 / 3 - 1 is about -0.033, above the -0.2 of the
	// refusal at level 0.
	EXPECT_FLOAT_EQ( iL.score(), ( -0.1f + 2.0f + 1.0f ) / 3.0f - 1.0f );
	EXPECT_NE( errorOf( [ & ] { iL.set( 3, 0, 1.0f ); } ), "" );

	// weighted: two halves give 1 - 0.25 at the weighted mean of their positions
	iL.reset();
	iL.weightedBestPosE = true;
	iL.add( 0, 0.5f );
	iL.add( 17, 0.5f );
	iL.update( 0, sL );
	EXPECT_FLOAT_EQ( iL.score(), 0.75f );
	// Equal weights put the mean of ( 0, 0 ) and ( 2, 2 ) at ( 1, 1 ), before the half patch is
	// added.
	EXPECT_FLOAT_EQ( iL.bestPosE.x, 1.0f + halfL.x );
	EXPECT_FLOAT_EQ( iL.bestPosE.y, 1.0f + halfL.y );

	// both stream forms keep the record
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vbf_LocalScanInfo rL = fromData< vbf_LocalScanInfo >( toText( iL, typeL ), typeL );
		EXPECT_EQ( toText( rL, typeL ), toText( iL, typeL ) );
		// The score is asked again after loading, so the weighted result must survive the stream
		// as well.
		EXPECT_FLOAT_EQ( rL.score(), 0.75f );
	}
}

TEST_F( VbfLocalScannerTest, StreamsAndRefusedParameters )
{
	vbf_LocalScanner sL = scannerOf( 7, 9, 3 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vbf_LocalScanner rL = fromData< vbf_LocalScanner >( toText( sL, typeL ), typeL );
		EXPECT_EQ( rL.patchWidthE, 7 );
		EXPECT_EQ( rL.patchHeightE, 9 );
		EXPECT_EQ( rL.scaleExpE, 3 );
	}
	// a large reduction exponent from a stream would overflow the shifts and the phase count
	sL.scaleExpE = 31;
	// Writing accepts the exponent 31; the range is enforced on reading.
	EXPECT_NE( errorOf( [ & ] { fromData< vbf_LocalScanner >( toText( sL ) ); } ).find( "scale exp 31 outside 0 .. 4" ), std::string::npos );

	const eim_ByteImage imgL = vbf_fixtures::planted( 20, 20, -1, 0 );
	vbf_LocalScanner tL = scannerOf( 4, 4, 0 );
	EXPECT_EQ( errorOf( [ & ] { tL.assignImage( imgL, vbf_BitParam( 2, 2 ) ); } ), "ert_Error void vbf_LocalScanner::createBitImage() const:\n outer radius <= inner radius" );
	// Exponent 2 shrinks the 20 x 20 image to 5 x 5, which is refused for radius 2 and a 4 x 4
	// patch.
	tL.scaleExpE = 2;
	EXPECT_EQ( errorOf( [ & ] { tL.assignImage( imgL, vbf_BitParam( 2, 0 ) ); } ), "ert_Error void vbf_LocalScanner::createBitImage() const:\n image is too small" );
	// A window column is a 32-bit word, so 33 rows cannot fit.
	tL.patchHeightE = 33;
	EXPECT_NE( errorOf( [ & ] { tL.assignImage( imgL, vbf_BitParam( 1, 0 ) ); } ).find( "invalid patch size 4 x 33" ), std::string::npos );
}
