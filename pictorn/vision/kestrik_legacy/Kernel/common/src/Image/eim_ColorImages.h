#ifndef EIM_COLORIMAGES_H
#define EIM_COLORIMAGES_H

#include "ebs_Arrays.h"
#include "ebs_ValueTypes.h"
#include "eim_Image.h"

class egr_Bitmap;

// colour formulas in 16.16 fixed point; every conversion between RGB, grey and YUV uses them
inline int32 eim_saturate( int32 vA ) { return vA < 0 ? 0 : ( vA > 255 ? 255 : vA ); }
inline uint8 eim_rgbToY( int32 rA, int32 gA, int32 bA ) { return uint8( ( 19596 * rA + 38469 * gA + 7471 * bA + 32768 ) >> 16 ); }
inline uint8 eim_rgbToU( int32 rA, int32 gA, int32 bA ) { return uint8( eim_saturate( ( ( -9568 * rA - 18874 * gA + 28443 * bA + 32768 ) >> 16 ) + 128 ) ); }
inline uint8 eim_rgbToV( int32 rA, int32 gA, int32 bA ) { return uint8( eim_saturate( ( ( 40436 * rA - 33883 * gA - 6554 * bA + 32768 ) >> 16 ) + 128 ) ); }
/** RGB of a luminance and a chrominance pair */
inline ebs_RGBByte eim_yuvToRgb( int32 yA, int32 uA, int32 vA )
{
	int32 uL = uA - 128, vL = vA - 128, yL = yA * 65536 + 32768;
	ebs_RGBByte cL;
	cL.r = uint8( eim_saturate( ( yL + 74442 * vL ) >> 16 ) );
	cL.g = uint8( eim_saturate( ( yL - 25947 * uL - 37899 * vL ) >> 16 ) );
	cL.b = uint8( eim_saturate( ( yL + 133770 * uL ) >> 16 ) );
	return cL;
}

/** The colour image: one red, green and blue byte per pixel. */
class eim_RGBByteImage : public eim_TmplImage< ebs_RGBByte >, public eim_Image
{
public:
	eim_RGBByteImage() {}
	eim_RGBByteImage( const eim_RGBByteImage& imageA );
	explicit eim_RGBByteImage( const eim_Image& imageA );
	explicit eim_RGBByteImage( const ebs_Object& objectA );
	~eim_RGBByteImage() override;

	eim_Image& operator=( const eim_Image& imageA ) override;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_RGBByteImage& operator=( const eim_RGBByteImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	eim_RGBByteImage& operator=( const egr_Bitmap& bitmapA );
	bool operator==( const eim_Image& imageA ) const override;
	bool operator==( const ebs_Object& objectA ) const override { return eim_Image::operator==( objectA ); }
	eim_Image& operator+=( const eim_Image& imageA ) override;
	eim_Image& operator-=( const eim_Image& imageA ) override;
	const ebs_ClassId& classId() const override;
	int32 width() const override { return widthE; }
	int32 height() const override { return heightE; }
	bool ownData() const override { return ownsDataE; }
	bool shrinkMode() const override { return exactFitE; }
	int32 allocatedSize() const override { return allocatedSizeE; }
	int32 size() const override { return sizeE; }
	eim_ImageType type() const override { return 6; }
	void size( int32 widthA, int32 heightA ) override;
	void shrinkMode( bool shrinkA ) override { exactFitE = shrinkA; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using eim_Image::paint;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const override;
	void paint( const egr_Graphics& graphicsA ) const { paint( graphicsA, 0, 0 ); }
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const override;
	egr_Bitmap& convertTo( egr_Bitmap& bitmapA ) const override;
	using eim_Image::copy;
	void copy( const eim_Image& imageA, const ets_IntRect& sectionA ) override;
	void copy( const ets_Int2DVec& vecA, const eim_Image& imageA ) override { copy( vecA.x, vecA.y, imageA ); }
	void copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA ) override;
	void copy( int32 xA, int32 yA, const eim_Image& imageA ) override;
	void copy( const ets_Int2DVec& vecA, const eim_Image& imageA, const ets_IntRect& sectionA ) override { copy( vecA.x, vecA.y, imageA, sectionA ); }
	void clear() override;
	ets_IntRect rescale( const eim_Image& imageA, int32 widthA, int32 heightA ) override;
	ets_IntRect rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA ) override;
	void mirrorX() override;
	void mirrorY() override;
	void warp( const eim_Image& imageA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA ) override;

	void fill( const ebs_RGBByte& valueA );
	ebs_RGBByte* data() { return dataE; }
	const ebs_RGBByte* data() const { return dataE; }

	eim_ImagePtr bufferImagePtrE;

private:
	int32 sampleWidthDown( int32 widthA );
	int32 sampleHeightDown( int32 heightA );
};

/** The chrominance image: one (u, v) pair per pixel. */
class eim_UVByteImage : public eim_TmplImage< ebs_UVByte >, public eim_Image
{
public:
	eim_UVByteImage() {}
	eim_UVByteImage( const eim_UVByteImage& imageA );
	explicit eim_UVByteImage( const eim_Image& imageA );
	eim_UVByteImage( int32 widthA, int32 heightA, bool shrinkA );
	~eim_UVByteImage() override;

	eim_Image& operator=( const eim_Image& imageA ) override;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_UVByteImage& operator=( const eim_UVByteImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	bool operator==( const eim_Image& imageA ) const override;
	bool operator==( const ebs_Object& objectA ) const override { return eim_Image::operator==( objectA ); }
	const ebs_ClassId& classId() const override;
	int32 width() const override { return widthE; }
	int32 height() const override { return heightE; }
	bool ownData() const override { return ownsDataE; }
	bool shrinkMode() const override { return exactFitE; }
	int32 allocatedSize() const override { return allocatedSizeE; }
	int32 size() const override { return sizeE; }
	eim_ImageType type() const override { return 8; }
	void size( int32 widthA, int32 heightA ) override;
	void shrinkMode( bool shrinkA ) override { exactFitE = shrinkA; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using eim_Image::copy;
	void copy( const eim_Image& imageA, const ets_IntRect& sectionA ) override;
	void copy( const ets_Int2DVec& vecA, const eim_Image& imageA ) override { copy( vecA.x, vecA.y, imageA ); }
	void copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA ) override;
	void copy( int32 xA, int32 yA, const eim_Image& imageA ) override;
	void copy( const ets_Int2DVec& vecA, const eim_Image& imageA, const ets_IntRect& sectionA ) override { copy( vecA.x, vecA.y, imageA, sectionA ); }
	void clear() override;
	void mirrorX() override;
	void mirrorY() override;

	void fill( const ebs_UVByte& valueA );
	ebs_UVByte* data() { return dataE; }
	const ebs_UVByte* data() const { return dataE; }
};

/** the fixed-point affine warp of a chrominance image (bilinear only), as that of byte images */
void eim_filterWarp( eim_UVByteImage& dstA, const eim_UVByteImage& srcA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA,
                     ebs_ByteArr& bufferA, float maxStepA, bool bilinearA );
void eim_filterWarp( eim_UVByteImage& dstA, const eim_UVByteImage& srcA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA,
                     float maxStepA, bool bilinearA );

class eim_UVByteImagePtr : public ert_TmplPtr< eim_UVByteImage >
{
public:
	/** holds a new empty chrominance image */
	eim_UVByteImagePtr() : ert_TmplPtr< eim_UVByteImage >( ert_handOver( new eim_UVByteImage() ) ) {}
	eim_UVByteImagePtr( eim_UVByteImage* imageA ) : ert_TmplPtr< eim_UVByteImage >( imageA ) {}
	virtual ~eim_UVByteImagePtr() {}
};

#endif
