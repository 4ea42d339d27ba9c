/*
 * Joins the pixel storage of eim_TmplImage< uint8 > with the polymorphic eim_Image interface to
 * form an 8-bit grey image, and declares the warp functions that work on it. Geometry and
 * ownership queries are answered from the storage fields, so both bases describe the same buffer.
 * Overloads taking an ets_Int2DVec unpack it and forward to the x/y forms, which hold the actual
 * work. The free warp functions take the destination first and can be given a byte array by the
 * caller.
 */
#ifndef EIM_BYTEIMAGE_H
#define EIM_BYTEIMAGE_H

#include <functional>
#include "ebs_Arrays.h"
#include "ebs_EnumNames.h"
#include "eim_Image.h"

class egr_Bitmap;
class eim_ShortImage;

/** how the binary stream form stores the pixels of a byte image */
enum eim_CompressionType : int32
{
	/* Neither enumerator is 0, so a zeroed value of this type names no storage form. */
	eim_UNCOMPRESSED = 1,
	eim_4x4_PATCH = 2
};

/* The specialization has to be visible before namesS is first used for this enum, or the compiler
   would instantiate the general template instead. */
template<> struct ebs_EnumText< eim_CompressionType > { static const ebs_EnumNames< eim_CompressionType > namesS; };
ebs_String eim_compressionTypeName( eim_CompressionType compressionTypeA );

/** The 8-bit grey image. */
class eim_ByteImage : public eim_TmplImage< uint8 >, public eim_Image
{
public:
	eim_ByteImage();
	eim_ByteImage( const eim_ByteImage& imageA );
	/* Being explicit, it keeps an arbitrary eim_Image from turning silently into a temporary byte
	   image when a function takes an eim_ByteImage. */
	explicit eim_ByteImage( const eim_Image& imageA );
	eim_ByteImage( int32 widthA, int32 heightA, bool shrinkA );
	~eim_ByteImage() override;

	eim_Image& operator=( const eim_Image& imageA ) override;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	/* Without this overload the compiler would generate a memberwise copy assignment. The cast
	   selects the eim_Image overload; without it the call would resolve to this same operator and
	   recurse without end. */
	eim_ByteImage& operator=( const eim_ByteImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	bool operator==( const eim_Image& imageA ) const override;
	/* Declaring operator== for eim_Image hides the inherited overloads, so the ebs_Object form is
	   repeated here and passed on to the base by its qualified name. */
	bool operator==( const ebs_Object& objectA ) const override { return eim_Image::operator==( objectA ); }
	eim_Image& operator+=( const eim_Image& imageA ) override;
	eim_Image& operator-=( const eim_Image& imageA ) override;
	eim_Image& operator*=( const eim_Image& imageA ) override;
	const ebs_ClassId& classId() const override;
	int32 width() const override { return widthE; }
	int32 height() const override { return heightE; }
	bool ownData() const override { return ownsDataE; }
	bool shrinkMode() const override { return exactFitE; }
	int32 allocatedSize() const override { return allocatedSizeE; }
	int32 size() const override { return sizeE; }
	/* Other images test this number before they cast: eim_RGBByteImage::operator= takes type 1 as
	   proof that a dynamic_cast to eim_ByteImage will succeed. A different class returning 1 would
	   make that cast throw std::bad_cast. */
	eim_ImageType type() const override { return 1; }
	void size( int32 widthA, int32 heightA ) override;
	/* Only the flag changes here; the present buffer keeps its allocation. */
	void shrinkMode( bool shrinkA ) override { exactFitE = shrinkA; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using eim_Image::paint;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const override;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const override;
	void paint( const egr_Graphics& graphicsA, const ets_Int2DVec& vecA ) const override { paint( graphicsA, vecA.x, vecA.y ); }
	egr_Bitmap& convertTo( egr_Bitmap& bitmapA ) const override;
	ets_IntRect rescale( const eim_Image& imageA, int32 widthA, int32 heightA ) override;
	ets_IntRect rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA ) override;
	using eim_Image::copy;
	void copy( const eim_Image& imageA, const ets_IntRect& sectionA ) override;
	void copy( const ets_Int2DVec& vecA, const eim_Image& imageA ) override { copy( vecA.x, vecA.y, imageA ); }
	void copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA ) override;
	void copy( int32 xA, int32 yA, const eim_Image& imageA ) override;
	void copy( const ets_Int2DVec& vecA, const eim_Image& imageA, const ets_IntRect& sectionA ) override { copy( vecA.x, vecA.y, imageA, sectionA ); }
	void rotate( const eim_Image& imageA, float angleA, int32 xA, int32 yA ) override;
	void rotate( const eim_Image& imageA, float angleA, const ets_Int2DVec& centerA ) override { rotate( imageA, angleA, centerA.x, centerA.y ); }
	void warp( const eim_Image& imageA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA ) override;
	void mirrorX() override;
	void mirrorY() override;
	void clear() override;

	void fill( uint8 valueA );
	/** a complex or magnitude/phase image by one component (1 real, 2 imaginary, 3 magnitude) mapped from [minA, maxA] */
	eim_ByteImage& import( const eim_Image& imageA, int32 typeA, float minA, float maxA );
	/** an int16 image mapped from [minA, maxA] */
	eim_ByteImage& import( const eim_ShortImage& imageA, float minA, float maxA );
	void importBitmap( const egr_Bitmap& bitmapA );
	esm_OutStream& writeCompressed( esm_OutStream& outA, eim_CompressionType compressionTypeA ) const;
	esm_InStream& readCompressed( esm_InStream& inA );
	void warpInverse( const eim_Image& imageA, const ets_VectorMap2D& mapA, int32 widthA, int32 heightA );

	eim_CompressionType compressionType() const { return compressionTypeE; }
	void compressionType( eim_CompressionType typeA ) { compressionTypeE = typeA; }
	uint8* data() { return dataE; }
	const uint8* data() const { return dataE; }

	/* Public besides its accessors, so code can change the setting without passing through
	   compressionType(). */
	eim_CompressionType compressionTypeE;
	eim_ImagePtr workImageE;

private:
	void readRaw( esm_InStream& inA );
};

/** the fixed-point affine warp of scanning code; altA maps source to destination coordinates */
void eim_warpByteImage( eim_ByteImage& dstA, const eim_ByteImage& srcA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA,
                        ebs_ByteArr& bufferA, float maxStepA, bool bilinearA );
/* Same operation without the byte array; the overload above lets a caller own that array and keep
   it between calls. */
void eim_warpByteImage( eim_ByteImage& dstA, const eim_ByteImage& srcA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA,
                        float maxStepA, bool bilinearA );

/** the 16.16 fixed-point warp over C interleaved byte channels; sizeDstA sizes the destination and gives its pixels */
template< int32 C > void eim_fixedPointWarp( const uint8* srcA, int32 srcWidthA, int32 srcHeightA, bool inPlaceA, const ets_Float2DAlt& altA,
                                             int32 widthA, int32 heightA, ebs_ByteArr& bufferA, float maxStepA, bool bilinearA,
                                             const std::function< uint8*() >& sizeDstA );

/** holds a new empty byte image */
class eim_ByteImagePtr : public ert_TmplPtr< eim_ByteImage >
{
public:
	/* Default construction allocates an image at once, so the pointer can be used without a prior
	   assignment, at the cost of one image object for each such pointer. */
	eim_ByteImagePtr() : ert_TmplPtr< eim_ByteImage >( ert_handOver( new eim_ByteImage() ) ) {}
	virtual ~eim_ByteImagePtr() {}
};

#endif
