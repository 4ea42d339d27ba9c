/*
 * Declares the typed pixel images of the kernel: float, int32, int16, complex and magnitude/phase.
 * One template joins typed pixel storage to the abstract eim_Image interface and answers its size,
 * copy and stream calls from the storage fields, while the concrete classes add conversion,
 * arithmetic, geometry and painting for their pixel type. Calls on a whole image or with a vector
 * mostly unfold into one fuller overload, so behaviour is changed there and not in the short
 * forms. Assignment follows the same pattern: copy construction and same-type assignment both end
 * in operator=( const eim_Image& ).
 */
#ifndef EIM_NUMIMAGES_H
#define EIM_NUMIMAGES_H

#include "ebs_ValueTypes.h"
#include "eim_Image.h"

/** which part of a complex or magnitude/phase pixel a conversion takes */
enum ebs_CmplConvType : int32
{
	ebs_CMPL_REAL = 1,
	ebs_CMPL_IMAG = 2,
	ebs_CMPL_ABS = 3
};

/* Forward declarations are enough here, because the import() overloads take these images by
   reference. */
class eim_RGBByteImage;
class eim_SegmLCByteImage;

/** The operations the numeric images share; T is the pixel type. */
template< class T > class eim_NumImage : public eim_TmplImage< T >, public eim_Image
{
	/* Members of a base that depends on T are not found by plain name lookup, hence the BaseT::
	   prefix throughout the template. */
	typedef eim_TmplImage< T > BaseT;

public:
	using eim_Image::operator=;
	bool operator==( const ebs_Object& objectA ) const override { return eim_Image::operator==( objectA ); }
	int32 width() const override { return BaseT::widthE; }
	int32 height() const override { return BaseT::heightE; }
	bool ownData() const override { return BaseT::ownsDataE; }
	bool shrinkMode() const override { return BaseT::exactFitE; }
	int32 allocatedSize() const override { return BaseT::allocatedSizeE; }
	int32 size() const override { return BaseT::sizeE; }
	/* The string is passed along as the signature text for sizePixels(). */
	void size( int32 widthA, int32 heightA ) override { BaseT::sizePixels( widthA, heightA, "void ert_TmplArr<Type>::size( int32 sizeA )" ); }
	void shrinkMode( bool shrinkA ) override { BaseT::exactFitE = shrinkA; }
	/* Width and height are reset together with the array. The shrink mode also falls back to
	   false, so a caller who wants exact fitting has to set it again after clear(). */
	void clear() override
	{
		ert_TmplArr< T >::clear();
		BaseT::exactFitE = false;
		BaseT::widthE = BaseT::heightE = 0;
	}
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using eim_Image::copy;
	void copy( const ets_Int2DVec& vecA, const eim_Image& imageA ) override { copy( vecA.x, vecA.y, imageA ); }
	/* The section's far corner lies one past the last pixel: a 320 by 240 source gives the
	   rectangle (0, 0, 320, 240). */
	void copy( int32 xA, int32 yA, const eim_Image& imageA ) override { copy( xA, yA, imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ) ); }
	void copy( const ets_Int2DVec& vecA, const eim_Image& imageA, const ets_IntRect& sectionA ) override { copy( vecA.x, vecA.y, imageA, sectionA ); }
	void copy( const eim_Image& imageA, const ets_IntRect& sectionA ) override;
	void copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA ) override;

	/* Pixels lie row by row without padding, so pixel (x, y) is data()[ y * width() + x ]; the
	   convolution passes in eim_Operations.cpp step through float images this way. */
	T* data() { return BaseT::dataE; }
	const T* data() const { return BaseT::dataE; }
	/* Runs over sizeE, the pixels in use, and not over allocatedSizeE, so spare storage keeps its
	   old contents. On an empty image the loop does nothing. */
	void fill( const T& valueA )
	{
		for( int32 iL = 0; iL < BaseT::sizeE; iL++ ) BaseT::dataE[ iL ] = valueA;
	}

protected:
	/** the class's own error texts */
	virtual const char* text( int32 whichA ) const = 0;
	/* Protected so that a concrete class decides whether to offer mirroring: it publishes
	   mirrorRows() as mirrorX() and mirrorColumns() as mirrorY(). eim_ComplexImage does not
	   override either. */
	void mirrorRows();
	void mirrorColumns();
};

/* Pixel type float, and the type that eim_Sep2DConvolution requires for both input and output. */
class eim_FloatImage : public eim_NumImage< float >
{
public:
	eim_FloatImage() {}
	/* ert_RefCounter() is named explicitly so that the copy starts with a fresh counter instead of
	   taking over the source's. The cast selects the general assignment; a virtual call inside a
	   constructor resolves to this class's own override. */
	eim_FloatImage( const eim_FloatImage& imageA ) : ert_RefCounter(), eim_NumImage< float >() { operator=( static_cast< const eim_Image& >( imageA ) ); }
	eim_Image& operator=( const eim_Image& imageA ) override;
	using eim_NumImage< float >::operator=;
	/* Without this overload the compiler would generate a memberwise assignment and bypass the
	   general one. The cast is essential, since without it the call would choose this same
	   overload and recurse without end. */
	eim_FloatImage& operator=( const eim_FloatImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	/* Declaring this overload hides the template's operator==( const ebs_Object& ); the using line
	   after it makes that one visible again. */
	bool operator==( const eim_Image& imageA ) const override;
	using eim_NumImage< float >::operator==;
	eim_Image& operator+=( const eim_Image& imageA ) override;
	eim_Image& operator-=( const eim_Image& imageA ) override;
	eim_Image& operator*=( const eim_Image& imageA ) override;
	/* Not virtual and not part of the shared interface: scaling by a factor needs the static type
	   eim_FloatImage. */
	eim_Image& operator*=( float factorA );
	const ebs_ClassId& classId() const override;
	/* Type codes must stay distinct. Code 1 marks eim_ByteImage, and eim_HistEqualization casts on
	   the strength of that code alone, so no class here may return 1. */
	eim_ImageType type() const override { return 2; }
	void mirrorX() override { mirrorRows(); }
	void mirrorY() override { mirrorColumns(); }
	using eim_Image::rescale;
	/* The full-image form passes the rectangle from (0, 0) to (width, height), so both forms share
	   one implementation. */
	ets_IntRect rescale( const eim_Image& imageA, int32 widthA, int32 heightA ) override { return rescale( imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ), widthA, heightA ); }
	ets_IntRect rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA ) override;
	void rotate( const eim_Image& imageA, float angleA, int32 xA, int32 yA ) override;
	void rotate( const eim_Image& imageA, float angleA, const ets_Int2DVec& centerA ) override { rotate( imageA, angleA, centerA.x, centerA.y ); }
	void warp( const eim_Image& imageA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA ) override;
	using eim_Image::paint;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const override;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const override;
	void paint( const egr_Graphics& graphicsA, const ets_Int2DVec& vecA ) const override { paint( graphicsA, vecA.x, vecA.y ); }
	float max() const;
	float min() const;

	/* The copy constructor's initialiser list leaves this pointer default-constructed; what a copy
	   ends up with is decided by operator=( const eim_Image& ). */
	eim_ImagePtr workImageE;

protected:
	const char* text( int32 whichA ) const override;
};

/* Follows the layout of eim_FloatImage for int32 pixels, but adds no paint(), warp(), max() or
   min() of its own. */
class eim_IntImage : public eim_NumImage< int32 >
{
public:
	eim_IntImage() {}
	eim_IntImage( const eim_IntImage& imageA ) : ert_RefCounter(), eim_NumImage< int32 >() { operator=( static_cast< const eim_Image& >( imageA ) ); }
	eim_Image& operator=( const eim_Image& imageA ) override;
	using eim_NumImage< int32 >::operator=;
	eim_IntImage& operator=( const eim_IntImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	bool operator==( const eim_Image& imageA ) const override;
	using eim_NumImage< int32 >::operator==;
	eim_Image& operator+=( const eim_Image& imageA ) override;
	eim_Image& operator-=( const eim_Image& imageA ) override;
	eim_Image& operator*=( const eim_Image& imageA ) override;
	const ebs_ClassId& classId() const override;
	eim_ImageType type() const override { return 10; }
	void mirrorX() override { mirrorRows(); }
	void mirrorY() override { mirrorColumns(); }
	using eim_Image::rescale;
	ets_IntRect rescale( const eim_Image& imageA, int32 widthA, int32 heightA ) override { return rescale( imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ), widthA, heightA ); }
	ets_IntRect rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA ) override;
	void rotate( const eim_Image& imageA, float angleA, int32 xA, int32 yA ) override;
	void rotate( const eim_Image& imageA, float angleA, const ets_Int2DVec& centerA ) override { rotate( imageA, angleA, centerA.x, centerA.y ); }

	eim_ImagePtr workImageE;

protected:
	const char* text( int32 whichA ) const override;
};

/* Pixels of type int16. Besides general assignment it has import() overloads that take a value
   range, and it overrides paint() as eim_FloatImage does. */
class eim_ShortImage : public eim_NumImage< int16 >
{
public:
	eim_ShortImage() {}
	eim_ShortImage( const eim_ShortImage& imageA ) : ert_RefCounter(), eim_NumImage< int16 >() { operator=( static_cast< const eim_Image& >( imageA ) ); }
	eim_Image& operator=( const eim_Image& imageA ) override;
	using eim_NumImage< int16 >::operator=;
	eim_ShortImage& operator=( const eim_ShortImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	bool operator==( const eim_Image& imageA ) const override;
	using eim_NumImage< int16 >::operator==;
	eim_Image& operator+=( const eim_Image& imageA ) override;
	eim_Image& operator-=( const eim_Image& imageA ) override;
	eim_Image& operator*=( const eim_Image& imageA ) override;
	const ebs_ClassId& classId() const override;
	eim_ImageType type() const override { return 11; }
	/* The import() overloads return the concrete type, so further eim_ShortImage calls can be
	   chained. They differ in what selects the source value: a part of a complex pixel, a colour
	   channel, or nothing extra. */
	eim_ShortImage& import( const eim_Image& imageA, ebs_CmplConvType typeA, float minA, float maxA );
	eim_ShortImage& import( const eim_RGBByteImage& imageA, int32 channelA, float minA, float maxA );
	eim_ShortImage& import( const eim_SegmLCByteImage& imageA, float minA, float maxA );
	void mirrorX() override { mirrorRows(); }
	void mirrorY() override { mirrorColumns(); }
	using eim_Image::rescale;
	ets_IntRect rescale( const eim_Image& imageA, int32 widthA, int32 heightA ) override { return rescale( imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ), widthA, heightA ); }
	ets_IntRect rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA ) override;
	void rotate( const eim_Image& imageA, float angleA, int32 xA, int32 yA ) override;
	void rotate( const eim_Image& imageA, float angleA, const ets_Int2DVec& centerA ) override { rotate( imageA, angleA, centerA.x, centerA.y ); }
	using eim_Image::paint;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const override;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const override;
	void paint( const egr_Graphics& graphicsA, const ets_Int2DVec& vecA ) const override { paint( graphicsA, vecA.x, vecA.y ); }

	eim_ImagePtr workImageE;

protected:
	const char* text( int32 whichA ) const override;
};

/* Overrides the arithmetic and comparison operators, but declares no mirroring, rescaling,
   rotation or painting; for those it keeps whatever its bases provide. */
class eim_ComplexImage : public eim_NumImage< ebs_Complex >
{
public:
	eim_ComplexImage() {}
	eim_ComplexImage( const eim_ComplexImage& imageA ) : ert_RefCounter(), eim_NumImage< ebs_Complex >() { operator=( static_cast< const eim_Image& >( imageA ) ); }
	eim_Image& operator=( const eim_Image& imageA ) override;
	using eim_NumImage< ebs_Complex >::operator=;
	eim_ComplexImage& operator=( const eim_ComplexImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	bool operator==( const eim_Image& imageA ) const override;
	using eim_NumImage< ebs_Complex >::operator==;
	eim_Image& operator+=( const eim_Image& imageA ) override;
	/* Adds one constant to the image; an overload for this class only, outside the virtual
	   interface. */
	eim_Image& operator+=( const ebs_Complex& valueA );
	eim_Image& operator-=( const eim_Image& imageA ) override;
	eim_Image& operator*=( const eim_Image& imageA ) override;
	const ebs_ClassId& classId() const override;
	eim_ImageType type() const override { return 3; }

protected:
	const char* text( int32 whichA ) const override;
};

/* Of the arithmetic operators only *= is overridden. In magnitude/phase form a product is direct,
   magnitudes multiplying and phases adding, whereas a sum has to go through real and imaginary
   parts. */
class eim_AbsPhaseImage : public eim_NumImage< ebs_AbsPhase >
{
public:
	eim_AbsPhaseImage() {}
	eim_AbsPhaseImage( const eim_AbsPhaseImage& imageA ) : ert_RefCounter(), eim_NumImage< ebs_AbsPhase >() { operator=( static_cast< const eim_Image& >( imageA ) ); }
	eim_Image& operator=( const eim_Image& imageA ) override;
	using eim_NumImage< ebs_AbsPhase >::operator=;
	eim_AbsPhaseImage& operator=( const eim_AbsPhaseImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	bool operator==( const eim_Image& imageA ) const override;
	using eim_NumImage< ebs_AbsPhase >::operator==;
	eim_Image& operator*=( const eim_Image& imageA ) override;
	const ebs_ClassId& classId() const override;
	eim_ImageType type() const override { return 4; }
	void mirrorX() override { mirrorRows(); }
	void mirrorY() override { mirrorColumns(); }

protected:
	const char* text( int32 whichA ) const override;
};

/** the part of rectA given by relA in fractions of rectA's width and height */
ets_IntRect eim_relativeSection( const ets_IntRect& rectA, const ets_FloatRect& relA );
/* Keeps fractional corners, where the int32 overload has to end on whole pixels. */
ets_FloatRect eim_relativeSection( const ets_FloatRect& rectA, const ets_FloatRect& relA );

/** float to int32 toward zero, saturated at the limits, NaN giving 0 */
int32 eim_trunc32( float vA );

#endif
