/*
 * Scores image patches with five kinds of feature that share one pattern: read() loads the
 * parameters and checks that the array lengths fit the sizes, and activity() then runs over the
 * arrays without bounds checks of its own. Two kinds weight single pixels and one compares a byte
 * template, using the average and inverse deviation passed in; the Fourier and correlation kinds
 * normalise from the pixels themselves. Three kinds turn a number into a weight through
 * vpf_lookup(), with one table row per pixel, coefficient or template. Code that fills the public
 * fields directly must keep the length rules too, as activity() relies on them.
 */
#include "vpf_PixelFeatures.h"

#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_StreamFields.h"
#include "vfr_Utilities.h"
#include "vpf_Init.h"

namespace
{
	/** the typed copy behind operator=( const ebs_Object& ) */
	template< class T > void assignFrom( T& selfA, const ebs_Object& objectA, const char* signatureA )
	{
		// The kind test is what makes the static_cast below valid. An object of a class derived
		// from T passes as well, and is handed to assign() as a plain T.
		if( !objectA.isKindOf( selfA.classId() ) ) ebs_throwCannotConvert( signatureA, objectA, selfA.classId() );
		selfA.assign( static_cast< const T& >( objectA ) );
	}

	// Bounds the pixel count to 0x1000000, so 4096 x 4096 passes and 4096 x 4097 throws. The
	// product is formed in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and slip
	// through. After this check, products such as patchWidthE * patchHeightE fit an int32. Zero
	// sizes pass and give a feature without pixels.
	void checkSize( const char* signatureA, int32 widthA, int32 heightA )
	{
		if( widthA < 0 || heightA < 0 || int64( widthA ) * heightA > 0x1000000 )
			throw ert_Error( "%s:\ninvalid patch size %i x %i", signatureA, widthA, heightA );
	}

	// Demands an exact match, so an array that is too long is refused like one that is too short.
	// Callers compute needA in 64 bits, which keeps a product of large stream values from wrapping
	// to a length that happens to fit.
	void checkLength( const char* signatureA, const char* nameA, int64 haveA, int64 needA )
	{
		if( haveA != needA )
			throw ert_Error( "%s:\n%s holds %lli entries, %lli needed", signatureA, nameA, static_cast< long long >( haveA ), static_cast< long long >( needA ) );
	}
}

float vpf_lookup( const float* tableA, int32 nA, int32 rowA, float vA )
{
	// The narrowing to 16 bits comes before the clamp, so the clamp sees the wrapped value: 40000
	// turns into -25536 and ends at entry 0, not at the last entry. In the default rounding mode
	// ties go to the even neighbour, 2.5 to 2 and 3.5 to 4.
	int32 iL = int16( std::lrintf( vA ) );
	if( iL > nA - 1 ) iL = nA - 1;
	// Testing the lower bound last means that nA = 0 yields index 0 rather than -1, yet there is
	// no entry to read then. Rows must therefore hold at least one entry, which the read() methods
	// enforce through their table size checks.
	if( iL < 0 ) iL = 0;
	// Rows lie one after the other, nA entries each. With nA = 16, rowA = 2 and vA = 3.6 the
	// column is 4 and the entry read is 2 * 16 + 4 = 36.
	return tableA[ int64( rowA ) * nA + iL ];
}

// ---------------------------------------------------------------- vpf_PixelFeature

const ebs_ClassId& vpf_PixelFeature::classId() const { return vpf_classId( vpf_PixelFeature_ID ); }

ebs_Object& vpf_PixelFeature::operator=( const ebs_Object& objectA )
{
	assignFrom( *this, objectA, "ebs_Object& vpf_PixelFeature::operator=( const ebs_Object& objectA ) " );
	return *this;
}

// Copies the arrays together with the sizes they belong to. The lengths are not checked again
// here, so the copy is exactly as consistent as its source.
void vpf_PixelFeature::assign( const vpf_PixelFeature& fA )
{
	if( &fA == this ) return;
	thrArrE = fA.thrArrE;
	wgtArrE = fA.wgtArrE;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
}

// The order of fields and the version number form the stream format. A change here needs the same
// change in read(), which asks for the labels in this sequence.
esm_OutStream& vpf_PixelFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "thr arr =      ", thrArrE );
	vcf_stream::object( outA, "wgt arr =      ", wgtArrE );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	return outA;
}

esm_InStream& vpf_PixelFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_PixelFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "thr arr =", thrArrE );
	vcf_stream::object( inA, "wgt arr =", wgtArrE );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	// The sizes follow the arrays in the stream, so the lengths can only be compared once the last
	// field is in. checkSize() runs first to reject negative sizes, two of which would multiply to
	// a positive count.
	checkSize( sigL, patchWidthE, patchHeightE );
	checkLength( sigL, "thr arr", thrArrE.size(), int64( patchWidthE ) * patchHeightE );
	checkLength( sigL, "wgt arr", wgtArrE.size(), int64( patchWidthE ) * patchHeightE );
	return inA;
}

// The image width is ignored and pixels are read at kL = 0, 1, 2 and so on, so the patch must be
// one contiguous block. A sub-window of a wider image has to be copied out before it is passed
// here.
float vpf_PixelFeature::activity( const uint8* patchA, int32, float avgA, float invDevA ) const
{
	const int32 nL = patchWidthE * patchHeightE;
	const float* tL = thrArrE.data();
	const float* wL = wgtArrE.data();
	float sumL = 0.0f;
	for( int32 kL = 0; kL < nL; kL++ )
	{
		const float vL = ( float( patchA[ kL ] ) - avgA ) * invDevA;
		// With avgA = 120 and invDevA = 0.05 a pixel of 140 normalises to 1.0; against a threshold
		// of 0.5 and a weight of 0.3 it adds 0.3, whereas a pixel of 120 gives 0.0 and subtracts
		// 0.3. A value equal to the threshold counts as not above it and subtracts too.
		sumL += vL > tL[ kL ] ? wL[ kL ] : -wL[ kL ];
	}
	return sumL;
}

// ---------------------------------------------------------------- vpf_NdpFeature

const ebs_ClassId& vpf_NdpFeature::classId() const { return vpf_classId( vpf_NdpFeature_ID ); }

ebs_Object& vpf_NdpFeature::operator=( const ebs_Object& objectA )
{
	assignFrom( *this, objectA, "ebs_Object& vpf_NdpFeature::operator=( const ebs_Object& objectA ) " );
	return *this;
}

void vpf_NdpFeature::assign( const vpf_NdpFeature& fA )
{
	if( &fA == this ) return;
	hSizeE = fA.hSizeE;
	thrE = fA.thrE;
	facE = fA.facE;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	wgtArrE = fA.wgtArrE;
}

esm_OutStream& vpf_NdpFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "h size =       ", hSizeE );
	vcf_stream::field( outA, "thr =          ", thrE );
	vcf_stream::field( outA, "fac =          ", facE );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::object( outA, "wgt arr =      ", wgtArrE );
	return outA;
}

esm_InStream& vpf_NdpFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_NdpFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "h size =", hSizeE );
	vcf_stream::field( inA, "thr =", thrE );
	vcf_stream::field( inA, "fac =", facE );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::object( inA, "wgt arr =", wgtArrE );
	checkSize( sigL, patchWidthE, patchHeightE );
	const int64 pixelsL = int64( patchWidthE ) * patchHeightE;
	// An h size of 0 is accepted only for a patch without pixels. With pixels present vpf_lookup()
	// would read entry 0 of a row that has no entries.
	if( hSizeE < 0 || ( pixelsL > 0 && hSizeE < 1 ) ) throw ert_Error( "%s:\ninvalid h size %i", sigL, hSizeE );
	// One histogram of hSizeE weights is stored per pixel, so 20 x 20 pixels with an h size of 16
	// need 6400 entries.
	checkLength( sigL, "wgt arr", wgtArrE.size(), pixelsL * hSizeE );
	return inA;
}

float vpf_NdpFeature::activity( const uint8* patchA, int32, float avgA, float invDevA ) const
{
	const int32 nL = patchWidthE * patchHeightE;
	const float* wL = wgtArrE.data();
	float sumL = 0.0f;
	for( int32 kL = 0; kL < nL; kL++ )
	{
		// The threshold shifts and the factor stretches the normalised pixel onto the histogram
		// columns. With thrE = -3.0 and facE = 2.5 a normalised value of 1.0 maps to column 10 and
		// -3.0 to column 0; what falls outside goes through the clamp of vpf_lookup().
		const float vL = ( ( float( patchA[ kL ] ) - avgA ) * invDevA - thrE ) * facE;
		sumL += vpf_lookup( wL, hSizeE, kL, vL );
	}
	return sumL;
}

// ---------------------------------------------------------------- vpf_LogisticFeature

const ebs_ClassId& vpf_LogisticFeature::classId() const { return vpf_classId( vpf_LogisticFeature_ID ); }

ebs_Object& vpf_LogisticFeature::operator=( const ebs_Object& objectA )
{
	assignFrom( *this, objectA, "ebs_Object& vpf_LogisticFeature::operator=( const ebs_Object& objectA ) " );
	return *this;
}

void vpf_LogisticFeature::assign( const vpf_LogisticFeature& fA )
{
	if( &fA == this ) return;
	dataE = fA.dataE;
	ffcE = fA.ffcE;
	sumE = fA.sumE;
	thrE = fA.thrE;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	postFacE = fA.postFacE;
}

esm_OutStream& vpf_LogisticFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "data =         ", dataE );
	vcf_stream::field( outA, "ffc =          ", ffcE );
	vcf_stream::field( outA, "sum =          ", sumE );
	vcf_stream::field( outA, "thr =          ", thrE );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::field( outA, "post fac =     ", postFacE );
	return outA;
}

esm_InStream& vpf_LogisticFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_LogisticFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "data =", dataE );
	vcf_stream::field( inA, "ffc =", ffcE );
	vcf_stream::field( inA, "sum =", sumE );
	vcf_stream::field( inA, "thr =", thrE );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "post fac =", postFacE );
	checkSize( sigL, patchWidthE, patchHeightE );
	checkLength( sigL, "data", dataE.size(), int64( patchWidthE ) * patchHeightE );
	return inA;
}

// Computes the template match with one integer dot product and then corrects for average and
// deviation, so that no pixel has to be normalised on its own. Unlike the other activity() methods
// here it uses imageWidthA, and can thus work on a window inside a larger image without a copy.
float vpf_LogisticFeature::activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const
{
	const uint8* dL = dataE.data();
	uint32 dotL = 0;
	for( int32 yL = 0; yL < patchHeightE; yL++ )
	{
		// Patch rows advance by the image width and template rows by the patch width. The two
		// steps differ as soon as the window is narrower than the image.
		const uint8* pL = patchA + int64( yL ) * imageWidthA;
		const uint8* tL = dL + int64( yL ) * patchWidthE;
		for( int32 xL = 0; xL < patchWidthE; xL++ ) dotL += uint32( tL[ xL ] ) * pL[ xL ];
	}
	// Summing ( pixel - avg ) * ffc * template over the window equals ffc * dot - avg * sum,
	// provided sumE holds ffcE times the sum of the template bytes. Code that changes dataE or
	// ffcE has to update sumE with them, as read() does not compare them. With ffcE = 0.01, dotL =
	// 50000, avgA = 100, sumE = 4, invDevA = 0.05 and thrE = 1 the result is 0.05 * ( 500 - 400 )
	// - 1 = 4.
	const double xL = double( invDevA ) * ( double( ffcE ) * dotL - double( avgA ) * sumE ) - thrE;
	return float( postFacE * vpf_tanhHalf( xL ) );
}

// ---------------------------------------------------------------- vpf_FourierFeature

const ebs_ClassId& vpf_FourierFeature::classId() const { return vpf_classId( vpf_FourierFeature_ID ); }

ebs_Object& vpf_FourierFeature::operator=( const ebs_Object& objectA )
{
	assignFrom( *this, objectA, "ebs_Object& vpf_FourierFeature::operator=( const ebs_Object& objectA ) " );
	return *this;
}

// The two scratch images and the transform object are left out on purpose of the copy:
// magnitudes() sizes and fills the images anew on each call, so they carry no state worth keeping.
void vpf_FourierFeature::assign( const vpf_FourierFeature& fA )
{
	if( &fA == this ) return;
	facArrE = fA.facArrE;
	thrArrE = fA.thrArrE;
	actArrE = fA.actArrE;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	tblSizeE = fA.tblSizeE;
}

esm_OutStream& vpf_FourierFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "fac arr =      ", facArrE );
	vcf_stream::object( outA, "thr arr =      ", thrArrE );
	vcf_stream::object( outA, "act arr =      ", actArrE );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::field( outA, "tbl size =     ", tblSizeE );
	return outA;
}

esm_InStream& vpf_FourierFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_FourierFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "fac arr =", facArrE );
	vcf_stream::object( inA, "thr arr =", thrArrE );
	vcf_stream::object( inA, "act arr =", actArrE );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "tbl size =", tblSizeE );
	checkSize( sigL, patchWidthE, patchHeightE );
	// coefficients() multiplies in 32 bits, so it may be called only after checkSize() has bounded
	// the sizes. An 8 x 8 patch uses 8 * 4 = 32 coefficients, and facArrE and thrArrE need one
	// entry for each of them.
	const int64 usedL = coefficients();
	if( tblSizeE < 0 || ( usedL > 0 && tblSizeE < 1 ) ) throw ert_Error( "%s:\ninvalid tbl size %i", sigL, tblSizeE );
	checkLength( sigL, "fac arr", facArrE.size(), usedL );
	checkLength( sigL, "thr arr", thrArrE.size(), usedL );
	checkLength( sigL, "act arr", actArrE.size(), usedL * tblSizeE );
	return inA;
}

// Copies the bytes into a float image, fades it, standardises it and transforms it. The returned
// pointer refers to a member image and is good only until the next call overwrites it. Although
// const, the method writes mutable members, so one object must not be evaluated by two threads at
// the same time.
const float* vpf_FourierFeature::magnitudes( const uint8* patchA ) const
{
	patchImageE.size( patchWidthE, patchHeightE );
	float* pL = patchImageE.data();
	const int32 nL = patchWidthE * patchHeightE;
	for( int32 iL = 0; iL < nL; iL++ ) pL[ iL ] = patchA[ iL ];
	vfr_fadeToMean( patchImageE );
	// Fading changes the pixel values and with them their mean and deviation, so standardising has
	// to come after it for the transform to see a standardised image.
	vfr_standardize( patchImageE );
	fftE.trafo( patchImageE, magnitudeImageE );
	return magnitudeImageE.data();
}

// Average and inverse deviation are ignored because magnitudes() standardises the patch itself.
// Each coefficient is scaled by its factor, shifted by its threshold and used as the column in its
// own table row.
float vpf_FourierFeature::activity( const uint8* patchA, int32, float, float ) const
{
	const float* fL = magnitudes( patchA );
	const int32 nL = coefficients();
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ ) sumL += vpf_lookup( actArrE.data(), tblSizeE, iL, fL[ iL ] * facArrE[ iL ] - thrArrE[ iL ] );
	return sumL;
}

// ---------------------------------------------------------------- vpf_GlpFeature

const ebs_ClassId& vpf_GlpFeature::classId() const { return vpf_classId( vpf_GlpFeature_ID ); }

ebs_Object& vpf_GlpFeature::operator=( const ebs_Object& objectA )
{
	assignFrom( *this, objectA, "ebs_Object& vpf_GlpFeature::operator=( const ebs_Object& objectA ) " );
	return *this;
}

void vpf_GlpFeature::assign( const vpf_GlpFeature& fA )
{
	if( &fA == this ) return;
	ptcArrE = fA.ptcArrE;
	idxArrE = fA.idxArrE;
	facArrE = fA.facArrE;
	thrArrE = fA.thrArrE;
	actArrE = fA.actArrE;
	widthE = fA.widthE;
	heightE = fA.heightE;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	tblSizeE = fA.tblSizeE;
}

esm_OutStream& vpf_GlpFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "ptc arr =      ", ptcArrE );
	vcf_stream::object( outA, "idx arr =      ", idxArrE );
	vcf_stream::object( outA, "fac arr =      ", facArrE );
	vcf_stream::object( outA, "thr arr =      ", thrArrE );
	vcf_stream::object( outA, "act arr =      ", actArrE );
	vcf_stream::field( outA, "width =        ", widthE );
	vcf_stream::field( outA, "height =       ", heightE );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::field( outA, "tbl size =     ", tblSizeE );
	return outA;
}

esm_InStream& vpf_GlpFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_GlpFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "ptc arr =", ptcArrE );
	vcf_stream::object( inA, "idx arr =", idxArrE );
	vcf_stream::object( inA, "fac arr =", facArrE );
	vcf_stream::object( inA, "thr arr =", thrArrE );
	vcf_stream::object( inA, "act arr =", actArrE );
	vcf_stream::field( inA, "width =", widthE );
	vcf_stream::field( inA, "height =", heightE );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "tbl size =", tblSizeE );
	checkSize( sigL, patchWidthE, patchHeightE );
	const int64 nL = idxArrE.size();
	// A template may be as large as the patch but not larger. Negative sizes must be ruled out
	// here, before they enter the length product for ptcArrE.
	if( widthE < 0 || heightE < 0 || widthE > patchWidthE || heightE > patchHeightE )
		throw ert_Error( "%s:\ntemplate size %i x %i does not fit the patch", sigL, widthE, heightE );
	if( tblSizeE < 0 || ( nL > 0 && tblSizeE < 1 ) ) throw ert_Error( "%s:\ninvalid tbl size %i", sigL, tblSizeE );
	checkLength( sigL, "ptc arr", ptcArrE.size(), nL * widthE * heightE );
	checkLength( sigL, "fac arr", facArrE.size(), nL );
	checkLength( sigL, "thr arr", thrArrE.size(), nL );
	checkLength( sigL, "act arr", actArrE.size(), nL * tblSizeE );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const int32 oL = idxArrE[ iL ];
		// An offset counts pixels in row order, so its remainder is the column and its quotient
		// the row. In a 24 x 24 patch with 8 x 8 templates offset 250 is column 10, row 10 and
		// fits, while offset 20 would reach column 28 and run on into the next row. The test for
		// width 0 stands first because it keeps the remainder from dividing by zero.
		if( patchWidthE == 0 || oL < 0 || oL % patchWidthE + widthE > patchWidthE || oL / patchWidthE + heightE > patchHeightE )
			throw ert_Error( "%s:\nwindow %i at offset %i leaves the patch", sigL, iL, oL );
	}
	return inA;
}

// Gets the correlation from five integer sums in a single pass, without computing the means first.
// For the window pixels 10, 20 and the template 1, 3 the numerator is 2 * 70 - 30 * 4 = 20 and the
// denominator sqrt( 100 * 4 ) = 20, which gives 1.0.
float vpf_GlpFeature::ncc( const uint8* patchA, int32 iA ) const
{
	const uint64 nL = uint64( widthE ) * heightE;
	const uint8* wL = patchA + idxArrE[ iA ];
	const uint8* tL = ptcArrE.data() + int64( iA ) * widthE * heightE;
	uint64 sxL = 0, syL = 0, sxxL = 0, syyL = 0, sxyL = 0;
	for( int32 yL = 0; yL < heightE; yL++ )
		for( int32 xL = 0; xL < widthE; xL++ )
		{
			const uint64 aL = wL[ int64( yL ) * patchWidthE + xL ];
			const uint64 bL = tL[ int64( yL ) * widthE + xL ];
			sxL += aL;
			syL += bL;
			sxxL += aL * aL;
			syyL += bL * bL;
			sxyL += aL * bL;
		}
	// Neither difference can drop below zero, because n times a sum of squares is at least the
	// square of the sum. That is why they can be taken in unsigned arithmetic.
	const float denL = float( std::sqrt( double( float( nL * sxxL - sxL * sxL ) * float( nL * syyL - syL * syL ) ) ) );
	// A window or template of uniform brightness has no variance, which makes the denominator 0.
	// Such a pair counts as uncorrelated instead of being divided by zero.
	if( !( denL > 0.0f ) ) return 0.0f;
	// The numerator is negative for inverted contrast, so both terms become float before the
	// subtraction; as unsigned integers the difference would wrap to a huge positive number.
	return ( float( nL * sxyL ) - float( sxL * syL ) ) / denL;
}

float vpf_GlpFeature::activity( const uint8* patchA, int32, float, float ) const
{
	float sumL = 0.0f;
	// A correlation of 0 from a flat window still goes through factor, threshold and table, so it
	// can add a weight other than zero. Without templates the sum stays 0.
	for( int32 iL = 0; iL < idxArrE.size(); iL++ )
		sumL += vpf_lookup( actArrE.data(), tblSizeE, iL, ncc( patchA, iL ) * facArrE[ iL ] - thrArrE[ iL ] );
	return sumL;
}
