/*
 * Runs an image through a bank of Gabor kernels, keeps each response at its own reduced resolution
 * and assembles normalised jets from these responses on request. A transform computes the
 * spectrum, sizes the cue image, fills one response per kernel and then calls initLevels(), which
 * counts the kernels at each resolution. The cue() methods walk the kernels level by level with
 * these counts, so they throw until that last step has run. Copying and reading keep the same
 * order of sizing, filling and counting. Each cue image owns a single jet that cue() overwrites,
 * so a returned jet holds its values only until the next cue() on that image.
 */
#include "egc_PyrTrf.h"

#include <cmath>
#include "ege_Cluster2D.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// Rounds to whole phase units and keeps the low 16 bits, so phases wrap around at 65536. The
	// step through int64 also makes negative angles wrap: -1 unit becomes 65535.
	inline uint16 phaseOf( double radiansA ) { return uint16( int64( std::lrint( radiansA * egc_PHASE_PER_RADIAN ) ) & 0xFFFF ); }

	/** the signed 16-bit value of a phase expression, shifted arithmetically */
	inline int32 sshr( int32 vA, int32 sA ) { return int32( int16( uint16( vA ) ) ) >> sA; }

	// The two overloads let bilinear() read plain magnitudes and abs-phase values with the same
	// code.
	inline float absOf( float vA ) { return vA; }
	inline float absOf( const ebs_AbsPhase& vA ) { return vA.abs; }

	/** bilinear magnitude between columns cx, cx1 and rows cy, cy1 of a w-wide response */
	template< class Value > float bilinear( const Value* pA, int32 wA, int32 cxA, int32 cyA, int32 cx1A, int32 cy1A, float txA, float tyA )
	{
		// The first digit of each name counts columns and the second rows, so a10L is the right
		// neighbour and a01L the one in the next row.
		float a00L = absOf( pA[ cyA * wA + cxA ] ), a10L = absOf( pA[ cyA * wA + cx1A ] );
		float a01L = absOf( pA[ cy1A * wA + cxA ] ), a11L = absOf( pA[ cy1A * wA + cx1A ] );
		// Blends along the row first, then between the rows. With txA 0.25, tyA 0.5 and corners
		// a00 0, a10 4, a01 8, a11 12 the rows give 1 and 9, and the result is 5.
		return ( txA * a11L + ( 1.0f - txA ) * a01L ) * tyA + ( txA * a10L + ( 1.0f - txA ) * a00L ) * ( 1.0f - tyA );
	}

	// Clearing the lowest set bit leaves zero only if it was the sole one: 8 & 7 is 0, but 12 & 11
	// is 8. Zero and negative values are excluded by the first test.
	bool isPowerOfTwo( int32 vA ) { return vA > 0 && ( vA & ( vA - 1 ) ) == 0; }
}

// ---------------------------------------------------------------- transforms

void egc_configureTrafo( ebs_Object& trafoA, const egc_GaborParam& gaborParamA, int32 precisionA )
{
	// The casts test what the object can take, so an object of another class is left as it is.
	egc_GaborTrafo* trafoL = dynamic_cast< egc_GaborTrafo* >( &trafoA );
	if( trafoL != nullptr ) trafoL->gaborParam( gaborParamA );
	egc_AbsPyrTrf* pyrL = dynamic_cast< egc_AbsPyrTrf* >( &trafoA );
	// Precision 2 alone turns sub-pixel reading on; another value turns it off again, even if it
	// was set before.
	if( pyrL != nullptr ) pyrL->subPixelE = precisionA == 2;
}

const ebs_ClassId& egc_APhPyrTrf::classId() const { return egc_cid( egc_APhPyrTrf_ID ); }
const ebs_ClassId& egc_APhPyrTrf::cueImageClassId() const { return egc_cid( egc_APhPyrCueImg_ID ); }

void egc_APhPyrTrf::transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const
{
	// The cast below is unchecked, so the class has to be settled here.
	if( !outCueImageA.isKindOf( egc_cid( egc_APhPyrCueImg_ID ) ) )
		throw ert_Error( "evc_CueImage& egc_APhPyrTrf::transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const: outCueImageA '%s' must be '%s'",
		                 outCueImageA.classId().nameE, "egc_APhPyrCueImg" );
	egc_APhPyrCueImg& imgL = static_cast< egc_APhPyrCueImg& >( outCueImageA );
	// The pixels reach the responses only through this call; later steps use just the size of
	// imageA.
	spectrum( imageA );
	kOffsetArrE.size( frqTrafoE.kernels() );
	for( int32 iL = 0; iL < kOffsetArrE.size(); iL++ ) kOffsetArrE[ iL ] = frqTrafoE.kernel( iL ).kOffsetE;
	// Sizes the response array to one entry per kernel, which the image( iL ) calls below rely on.
	imgL.init( imageA.width(), imageA.height(), gaborParamE, kOffsetArrE );
	for( int32 iL = 0; iL < gaborParamE.size(); iL++ )
	{
		frqTrafoE.kernelResponse( iL, spectrumE, imgL.image( iL ) );
		phaseCorrection( imgL.image( iL ), kOffsetArrE[ iL ], imgL.width() );
	}
	// The levels are derived from the widths of the filled responses, so this has to come last.
	imgL.initLevels();
}

// Adds f * ( kx * x + ky * ( w - y ) ) to the phase of each sample, where f is the number of image
// pixels per sample. In a 128-wide image with a 32-wide response f is 4, so sample (3, 30) gains
// 12 kx + 8 ky. Magnitudes stay untouched.
void egc_APhPyrTrf::phaseCorrection( eim_AbsPhaseImage& imageA, const ets_Float2DVec& kOffsetA, int32 widthA ) const
{
	int32 wL = imageA.width();
	if( wL == 0 )
		throw ert_RangeError( "egc_APhPyrTrf::phaseCorrection( eim_AbsPhaseImage&, const ets_Float2DVec&, int32 ): width of subsampled image is zero" );
	// Without an offset the ramp is zero everywhere.
	if( kOffsetA.x == 0.0f && kOffsetA.y == 0.0f ) return;
	float fL = float( widthA / wL );
	// The column step is rounded once and then summed, so its error of at most half a unit can add
	// up to 16 units by column 32.
	uint16 dxL = phaseOf( fL * kOffsetA.x );
	for( int32 yL = 0; yL < imageA.height(); yL++ )
	{
		// Each row starts from a freshly computed phase, so rounding errors do not build up from
		// row to row.
		uint16 qL = phaseOf( double( wL - yL ) * double( fL * kOffsetA.y ) );
		ebs_AbsPhase* rowL = imageA.data() + int64( yL ) * wL;
		for( int32 xL = 0; xL < wL; xL++ )
		{
			rowL[ xL ].phase.valueE = uint16( rowL[ xL ].phase.valueE + qL );
			qL = uint16( qL + dxL );
		}
	}
}

const ebs_ClassId& egc_AbsPyrTrf::classId() const { return egc_cid( egc_AbsPyrTrf_ID ); }
const ebs_ClassId& egc_AbsPyrTrf::cueImageClassId() const { return egc_cid( egc_AbsPyrCueImg_ID ); }

void egc_AbsPyrTrf::assignParam( const evc_Trafo& trafoA )
{
	// trafoA must be an egc_AbsPyrTrf or derived from it, as the cast on the next line does not
	// check.
	egc_GaborTrafo::assignParam( trafoA );
	subPixelE = static_cast< const egc_AbsPyrTrf& >( trafoA ).subPixelE;
}

bool egc_AbsPyrTrf::isCompatible( const evc_Trafo& trafoA ) const
{
	// The cast is reached only once the base class has agreed. Transforms that differ only in
	// sub-pixel reading count as incompatible.
	return egc_GaborTrafo::isCompatible( trafoA ) && static_cast< const egc_AbsPyrTrf& >( trafoA ).subPixelE == subPixelE;
}

esm_OutStream& egc_AbsPyrTrf::write( esm_OutStream& outA ) const
{
	// The flag follows the base data with no version mark of its own, so read() has to take both
	// in this order.
	egc_GaborTrafo::write( outA );
	if( outA.isText() ) outA.write( "sub pixel precision = " );
	outA.write( subPixelE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& egc_AbsPyrTrf::read( esm_InStream& inA )
{
	egc_GaborTrafo::read( inA );
	if( inA.isText() ) inA.expect( "sub pixel precision =" );
	inA.read( subPixelE );
	return inA;
}

void egc_AbsPyrTrf::transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const
{
	if( !outCueImageA.isKindOf( egc_cid( egc_AbsPyrCueImg_ID ) ) )
		throw ert_Error( "evc_CueImage& egc_AbsPyrTrf::transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const: outCueImageA '%s' must be '%s'",
		                 outCueImageA.classId().nameE, "egc_AbsPyrCueImg" );
	egc_AbsPyrCueImg& imgL = static_cast< egc_AbsPyrCueImg& >( outCueImageA );
	spectrum( imageA );
	imgL.init( imageA.width(), imageA.height(), gaborParamE );
	// init() does not set the flag. The image keeps its own copy, since cue() works without the
	// transform.
	imgL.subPixelE = subPixelE;
	for( int32 iL = 0; iL < gaborParamE.size(); iL++ ) frqTrafoE.kernelResponse( iL, spectrumE, imgL.image( iL ) );
	imgL.initLevels();
}

// ---------------------------------------------------------------- pyramid cue images

template< class Image, class Jet > void egc_TmplPyrCueImg< Image, Jet >::initSize( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA )
{
	// cue() takes the kernels of each level as one consecutive run, which needs a sorted parameter
	// set.
	if( !gaborParamA.sortedE && gaborParamA.size() > 0 )
		throw ert_Error( "void %s::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA ): gabor parameters must be sorted for this cue image", classId().nameE );
	// the masks of the queries need a square power-of-two image
	// (an empty image of no kernels is the default state)
	bool emptyL = widthA == 0 && heightA == 0 && gaborParamA.size() == 0;
	if( !emptyL && ( !isPowerOfTwo( widthA ) || heightA != widthA ) )
		throw ert_Error( "void %s::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA ): %i x %i is not a square power of two", classId().nameE,
		                 widthA, heightA );
	widthE = widthA;
	heightE = heightA;
	// The parameter set is stored in the jet itself, and gaborParam() reads it from there.
	jetE.gaborParamE = gaborParamA;
	jetE.size( gaborParamA.size() );
	imageArrE.size( gaborParamA.size() );
	// For a width of 128 the mask is 127, so x = 130 reads column 2 and x = -1 column 127:
	// positions wrap around the image.
	maskE = widthA - 1;
	// Empty counts mark the image as unreadable until initLevels() has run.
	levelCountArrE.size( 0 );
}

// Level l stands for a response of width / 2^l. Responses 128, 128, 64 and 32 wide in a 128-wide
// image have levels 0, 0, 1 and 2, which gives the counts 2, 1, 1. A level without kernels gets 0
// and is passed over by cue().
template< class Image, class Jet > void egc_TmplPyrCueImg< Image, Jet >::initLevels()
{
	const char* sigL = "void initLevels()";
	int32 nL = imageArrE.size();
	levelCountArrE.size( 0 );
	if( nL == 0 ) return;
	// every response is square, width / 2^l wide, with levels that do not decrease along the kernels
	int32 lastLevelL = 0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const Image& imgL = imageArrE[ iL ];
		// The image width is a power of two, so each width that divides it is one too and the
		// logarithm below is exact.
		if( imgL.width() != imgL.height() || imgL.width() < 1 || widthE % imgL.width() != 0 )
			throw ert_RangeError( "%s: response %i is %i x %i in a %i-wide image", sigL, iL, imgL.width(), imgL.height(), widthE );
		int32 levelL = ebs_safeLog2( widthE / imgL.width() );
		// A falling level would break the consecutive runs that cue() steps through with a single
		// kernel index.
		if( levelL < lastLevelL ) throw ert_RangeError( "%s: response %i is finer than the one before it", sigL, iL );
		lastLevelL = levelL;
	}
	// As levels never fall, the last response has the coarsest one and fixes the length of the
	// array.
	levelCountArrE.size( ebs_safeLog2( widthE / imageArrE[ nL - 1 ].width() ) + 1 );
	levelCountArrE.fill( 0 );
	for( int32 iL = 0; iL < nL; iL++ ) levelCountArrE[ ebs_safeLog2( widthE / imageArrE[ iL ].width() ) ]++;
}

template< class Image, class Jet > void egc_TmplPyrCueImg< Image, Jet >::writeHead( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	if( textL ) outA.write( "width =  " );
	outA.write( widthE );
	if( textL ) outA.write( "\nheight = " );
	outA.write( heightE );
	if( textL ) outA.write( "\ngabor param = " );
	gaborParam().write( outA );
}

// Returns the head in the arguments instead of the fields, because a derived class may have to
// read more before it can call its init().
template< class Image, class Jet > void egc_TmplPyrCueImg< Image, Jet >::readHead( esm_InStream& inA, int32& widthA, int32& heightA, egc_GaborParam& paramA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	if( textL ) inA.expect( "width =" );
	inA.read( widthA );
	if( textL ) inA.expect( "height =" );
	inA.read( heightA );
	if( textL ) inA.expect( "gabor param =" );
	paramA.read( inA );
}

template< class Image, class Jet > void egc_TmplPyrCueImg< Image, Jet >::writeImages( esm_OutStream& outA ) const
{
	if( outA.isText() ) outA.write( "float image arr:\n" );
	for( int32 iL = 0; iL < imageArrE.size(); iL++ ) imageArrE[ iL ].write( outA );
}

// The stream does not tell how many images follow, so init() must have sized the array beforehand.
template< class Image, class Jet > void egc_TmplPyrCueImg< Image, Jet >::readImages( esm_InStream& inA )
{
	if( inA.isText() ) inA.expect( "float image arr:" );
	for( int32 iL = 0; iL < imageArrE.size(); iL++ ) imageArrE[ iL ].read( inA );
	initLevels();
}

// The template's larger members are defined in this source file, so each combination used
// elsewhere needs an instantiation here.
template class egc_TmplPyrCueImg< eim_AbsPhaseImage, egc_APhCue >;
template class egc_TmplPyrCueImg< eim_FloatImage, egc_AbsCue >;

const ebs_ClassId& egc_APhPyrCueImg::classId() const { return egc_cid( egc_APhPyrCueImg_ID ); }

void egc_APhPyrCueImg::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA, const ets_Float2DVecArr& kOffsetArrA )
{
	// cue() uses one index for kernels and offsets, so the two must match one to one.
	if( kOffsetArrA.size() != gaborParamA.size() )
		throw ert_Error( "void egc_APhPyrCueImg::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA ): %i offsets for %i kernels", kOffsetArrA.size(),
		                 gaborParamA.size() );
	initSize( widthA, heightA, gaborParamA );
	kOffsetArrE = kOffsetArrA;
}

void egc_APhPyrCueImg::initLevels()
{
	// The steps are the phase advance over one full-resolution pixel, kept in 16 bits for the
	// integer arithmetic of cue().
	egc_TmplPyrCueImg::initLevels();
	xStepArrE.size( kOffsetArrE.size() );
	yStepArrE.size( kOffsetArrE.size() );
	for( int32 iL = 0; iL < kOffsetArrE.size(); iL++ )
	{
		xStepArrE[ iL ] = phaseOf( kOffsetArrE[ iL ].x );
		yStepArrE[ iL ] = phaseOf( kOffsetArrE[ iL ].y );
	}
}

egc_APhPyrCueImg& egc_APhPyrCueImg::operator=( const egc_APhPyrCueImg& imageA )
{
	// Without this, init() would receive references to the very fields it is about to resize.
	if( &imageA == this ) return *this;
	init( imageA.widthE, imageA.heightE, imageA.gaborParam(), imageA.kOffsetArrE );
	for( int32 iL = 0; iL < imageArrE.size(); iL++ ) imageArrE[ iL ] = imageA.imageArrE[ iL ];
	// Level counts and phase steps are derived again here, not copied.
	initLevels();
	return *this;
}

ebs_Object& egc_APhPyrCueImg::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_APhPyrCueImg_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_APhPyrCueImg::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_APhPyrCueImg& >( objectA ) );
}

const egc_APhCue& egc_APhPyrCueImg::cue( int32 xA, int32 yA ) const
{
	if( levelCountArrE.size() == 0 ) throw ert_Error( "const evc_Cue& egc_APhPyrCueImg::cue( int32 xA, int32 yA ) const: the cue image holds no responses" );
	// Positions outside the image wrap to the opposite side.
	int32 xL = xA & maskE, yL = yA & maskE;
	double sL = 0.0;
	int32 kL = 0;
	// Level 0 has full resolution, so its values are taken as they are. The squared magnitudes are
	// summed along the way for the normalisation at the end.
	for( ; kL < levelCountArrE[ 0 ]; kL++ )
	{
		jetE[ kL ] = imageArrE[ kL ].pixel( xL, yL );
		sL += double( jetE[ kL ].abs ) * jetE[ kL ].abs;
	}
	for( int32 lL = 1; lL < levelCountArrE.size(); lL++ )
	{
		int32 fL = 1 << lL;
		// At level 2 a sample covers 4 pixels: x = 13 lies in column 3 with remainder 1, so txL is
		// 0.25. gL counts the pixels up from the lower row, because the carrier phase grows
		// towards the top.
		int32 fxL = xL & ( fL - 1 ), fyL = yL & ( fL - 1 ), gL = fL - fyL;
		float txL = float( fxL ) / float( fL ), tyL = float( fyL ) / float( fL );
		int32 wL = widthE >> lL;
		// The right and lower neighbours of the last column and row are the first ones, in keeping
		// with the wrapped positions.
		int32 cxL = xL >> lL, cyL = yL >> lL, cx1L = ( cxL + 1 ) & ( wL - 1 ), cy1L = ( cyL + 1 ) & ( wL - 1 );
		// kL runs on across the levels, so it stays the index of the kernel.
		for( int32 nL = 0; nL < levelCountArrE[ lL ]; nL++, kL++ )
		{
			const ebs_AbsPhase* pL = imageArrE[ kL ].data();
			float aL = bilinear( pL, wL, cxL, cyL, cx1L, cy1L, txL, tyL );
			sL += double( aL ) * aL;
			int32 oxL = xStepArrE[ kL ], oyL = yStepArrE[ kL ];
			int32 p00L = pL[ cyL * wL + cxL ].phase.valueE, p10L = pL[ cyL * wL + cx1L ].phase.valueE;
			int32 p01L = pL[ cy1L * wL + cxL ].phase.valueE, p11L = pL[ cy1L * wL + cx1L ].phase.valueE;
			int32 syL = oyL << lL;
			// Takes the expected advance out of the corner difference, wraps the rest to 16 signed
			// bits, spreads it over the cell and adds the step back per pixel. With oyL 10000,
			// level 2, p01L 1000, p00L 41400 and gL 3 the rest is 400, or 100 per pixel, giving
			// 1000 + 10100 * 3 = 31300. The plain difference of 40400 would have wrapped to
			// -25136.
			int32 leftL = p01L + ( sshr( p00L - syL - p01L, lL ) + oyL ) * gL;
			// The right column is lowered by the expected advance in x, so that rightL - leftL
			// holds just the deviation from it.
			int32 rightL = p11L - ( oxL << lL ) + ( sshr( p10L - syL - p11L, lL ) + oyL ) * gL;
			int32 phaseL = leftL + ( oxL + sshr( rightL - leftL, lL ) ) * fxL;
			// The cut to 16 bits brings the sum back into the phase range.
			jetE[ kL ] = ebs_AbsPhase( aL, ebs_Phase( uint16( phaseL ) ) );
		}
	}
	// Scales the jet to unit length. A jet of zeros keeps factor 1, which avoids a division by
	// zero.
	double factorL = sL > 0.0 ? 1.0 / std::sqrt( sL ) : 1.0;
	for( int32 iL = 0; iL < kL; iL++ ) jetE[ iL ].abs = float( jetE[ iL ].abs * factorL );
	return jetE;
}

// Rounds to the nearest pixel; this image has no reading between pixels.
const evc_Cue& egc_APhPyrCueImg::cue( float xA, float yA ) const { return cue( int32( std::lrintf( xA ) ), int32( std::lrintf( yA ) ) ); }

bool egc_APhPyrCueImg::acceptsCue( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( egc_APhCue_ID ); }
const ebs_ClassId& egc_APhPyrCueImg::cueCollectionClassId() const { return egc_cid( egc_APhHomCueArr_ID ); }

evc_CueCollection& egc_APhPyrCueImg::extractCues( const ege_Cluster2D&, evc_CueCollection& ) const
{
	throw ert_NotImplementedError( "evc_CueCollection& egc_APhHomCueImg::extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const: function is not implemented" );
}

esm_OutStream& egc_APhPyrCueImg::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	if( outA.isText() ) outA.write( "\nk offset arr:\n" );
	kOffsetArrE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	writeImages( outA );
	return outA;
}

esm_InStream& egc_APhPyrCueImg::read( esm_InStream& inA )
{
	// The head and the offsets go into locals first, since init() needs them together and resets
	// the image.
	int32 wL = 0, hL = 0;
	egc_GaborParam paramL;
	readHead( inA, wL, hL, paramL );
	ets_Float2DVecArr offL;
	if( inA.isText() ) inA.expect( "k offset arr:" );
	offL.read( inA );
	init( wL, hL, paramL, offL );
	readImages( inA );
	// readImages() ran only the template's initLevels(), so the phase steps still have to be set.
	initLevels();
	return inA;
}

const ebs_ClassId& egc_AbsPyrCueImg::classId() const { return egc_cid( egc_AbsPyrCueImg_ID ); }

void egc_AbsPyrCueImg::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA ) { initSize( widthA, heightA, gaborParamA ); }

egc_AbsPyrCueImg& egc_AbsPyrCueImg::operator=( const egc_AbsPyrCueImg& imageA )
{
	if( &imageA == this ) return *this;
	init( imageA.widthE, imageA.heightE, imageA.gaborParam() );
	for( int32 iL = 0; iL < imageArrE.size(); iL++ ) imageArrE[ iL ] = imageA.imageArrE[ iL ];
	// init() leaves the flag alone, so it is copied separately.
	subPixelE = imageA.subPixelE;
	initLevels();
	return *this;
}

ebs_Object& egc_AbsPyrCueImg::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_AbsPyrCueImg_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_AbsPyrCueImg::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_AbsPyrCueImg& >( objectA ) );
}

const egc_AbsCue& egc_AbsPyrCueImg::cue( int32 xA, int32 yA ) const
{
	if( levelCountArrE.size() == 0 ) throw ert_Error( "const evc_Cue& egc_AbsPyrCueImg::cue( int32 xA, int32 yA ) const: the cue image holds no responses" );
	int32 xL = xA & maskE, yL = yA & maskE;
	int32 kL = 0;
	for( ; kL < levelCountArrE[ 0 ]; kL++ ) jetE[ kL ] = imageArrE[ kL ].pixel( xL, yL );
	// Same walk as for abs-phase jets, with magnitudes only; the position in the cell is shared by
	// the kernels of a level.
	for( int32 lL = 1; lL < levelCountArrE.size(); lL++ )
	{
		int32 fL = 1 << lL;
		float txL = float( xL & ( fL - 1 ) ) / float( fL ), tyL = float( yL & ( fL - 1 ) ) / float( fL );
		int32 wL = widthE >> lL;
		int32 cxL = xL >> lL, cyL = yL >> lL, cx1L = ( cxL + 1 ) & ( wL - 1 ), cy1L = ( cyL + 1 ) & ( wL - 1 );
		for( int32 nL = 0; nL < levelCountArrE[ lL ]; nL++, kL++ ) jetE[ kL ] = bilinear( imageArrE[ kL ].data(), wL, cxL, cyL, cx1L, cy1L, txL, tyL );
	}
	jetE.normalize();
	return jetE;
}

const evc_Cue& egc_AbsPyrCueImg::cue( float xA, float yA ) const
{
	// With sub-pixel reading off, positions that round to the same pixel give the same jet.
	if( !subPixelE ) return cue( int32( std::lrintf( xA ) ), int32( std::lrintf( yA ) ) );
	if( levelCountArrE.size() == 0 ) throw ert_Error( "const evc_Cue& egc_AbsPyrCueImg::cue( float xA, float yA ) const: the cue image holds no responses" );
	// 8 fractional bits
	int32 allL = widthE * 256 - 1;
	// Positions become fixed-point numbers and wrap as such: in a 128-wide image 13.5 becomes
	// 3456, and -0.25 becomes 32704, which is 127.75.
	int32 xL = int32( std::lrint( double( xA ) * 256.0 ) ) & allL, yL = int32( std::lrint( double( yA ) * 256.0 ) ) & allL;
	int32 kL = 0;
	// Level 0 is interpolated too, since the position may lie between full-resolution pixels.
	for( int32 lL = 0; lL < levelCountArrE.size(); lL++ )
	{
		// The level and the fraction are split off with one shift. For 13.5 at level 2, 3456 >> 10
		// gives column 3, and the remainder 384 / 1024 gives txL 0.375.
		int32 sL = lL + 8;
		float txL = float( xL & ( ( 1 << sL ) - 1 ) ) / float( 1 << sL ), tyL = float( yL & ( ( 1 << sL ) - 1 ) ) / float( 1 << sL );
		int32 wL = widthE >> lL;
		int32 cxL = xL >> sL, cyL = yL >> sL, cx1L = ( cxL + 1 ) & ( wL - 1 ), cy1L = ( cyL + 1 ) & ( wL - 1 );
		for( int32 nL = 0; nL < levelCountArrE[ lL ]; nL++, kL++ ) jetE[ kL ] = bilinear( imageArrE[ kL ].data(), wL, cxL, cyL, cx1L, cy1L, txL, tyL );
	}
	jetE.normalize();
	return jetE;
}

bool egc_AbsPyrCueImg::acceptsCue( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( egc_AbsCue_ID ); }
const ebs_ClassId& egc_AbsPyrCueImg::cueCollectionClassId() const { return egc_cid( egc_AbsHomCueArr_ID ); }

evc_CueCollection& egc_AbsPyrCueImg::extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const
{
	return egc_extractAbsCues( *this, gaborParam(), clusterA, outCueCollectionA );
}

esm_OutStream& egc_AbsPyrCueImg::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	if( outA.isText() ) outA.write( "\nsub pixel precision = " );
	outA.write( subPixelE );
	if( outA.isText() ) outA.write( "\n" );
	writeImages( outA );
	return outA;
}

esm_InStream& egc_AbsPyrCueImg::read( esm_InStream& inA )
{
	int32 wL = 0, hL = 0;
	egc_GaborParam paramL;
	readHead( inA, wL, hL, paramL );
	bool subL = false;
	if( inA.isText() ) inA.expect( "sub pixel precision =" );
	inA.read( subL );
	init( wL, hL, paramL );
	// Set after init(), which does not touch it.
	subPixelE = subL;
	// Ends with initLevels(), which is all this class needs before cue() can be called.
	readImages( inA );
	return inA;
}
