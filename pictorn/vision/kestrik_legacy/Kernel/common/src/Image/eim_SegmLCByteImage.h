#ifndef EIM_SEGMLCBYTEIMAGE_H
#define EIM_SEGMLCBYTEIMAGE_H

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"

/** how the chrominance resolution is changed */
enum eim_YuvSampleType : int32
{
	UVSampleFast = 1,   // box average when halving, replication when doubling
	UVSampleSmooth = 2  // 1-2-1 filter when halving, linear interpolation when doubling
};

/** A full-resolution luminance plane and a chrominance plane smaller by a power of two. */
class eim_SegmLCByteImage : public eim_Image
{
public:
	eim_SegmLCByteImage();
	eim_SegmLCByteImage( const eim_SegmLCByteImage& imageA );
	explicit eim_SegmLCByteImage( const eim_Image& imageA );
	~eim_SegmLCByteImage() override;

	eim_Image& operator=( const eim_Image& imageA ) override;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_SegmLCByteImage& operator=( const eim_SegmLCByteImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	bool operator==( const eim_Image& imageA ) const override;
	bool operator==( const ebs_Object& objectA ) const override { return eim_Image::operator==( objectA ); }
	const ebs_ClassId& classId() const override;
	int32 width() const override { return yImagePtrE->width(); }
	int32 height() const override { return yImagePtrE->height(); }
	bool ownData() const override;
	bool shrinkMode() const override { return yImagePtrE->shrinkMode(); }
	int32 allocatedSize() const override;
	int32 size() const override { return yImagePtrE->size(); }
	eim_ImageType type() const override { return 9; }
	void size( int32 widthA, int32 heightA ) override;
	void shrinkMode( bool shrinkA ) override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using eim_Image::paint;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const override;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const override;
	ets_IntRect rescale( const eim_Image& imageA, int32 widthA, int32 heightA ) override;
	ets_IntRect rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA ) override;
	using eim_Image::copy;
	void copy( const eim_Image& imageA, const ets_IntRect& sectionA ) override;
	void copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA, const eim_YuvSampleType& typeA );
	void mirrorX() override;
	void mirrorY() override;
	void clear() override;

	void imagePtr( const ebs_ObjectPtr& yImagePtrA, const ebs_ObjectPtr& uvImagePtrA );
	void log2SizeRatio( int32 ratioA, const eim_YuvSampleType& typeA );
	int32 log2SizeRatio() const { return log2SizeRatioE; }
	void determineLog2SizeRatio();
	void downsampleBy2( const eim_SegmLCByteImage& srcA, const eim_YuvSampleType& typeA );
	static void downsampleBy2( const eim_ByteImage& srcA, eim_ByteImage& dstA, const eim_YuvSampleType& typeA );
	static void downsampleBy2( const eim_UVByteImage& srcA, eim_UVByteImage& dstA, const eim_YuvSampleType& typeA );
	static void upsampleBy2( const eim_UVByteImage& srcA, eim_UVByteImage& dstA, const eim_YuvSampleType& typeA );
	int32 sampleWidthDown( int32 widthA );
	int32 sampleHeightDown( int32 heightA );
	static void sampleWidthDownBy2( const eim_SegmLCByteImage& srcA, eim_SegmLCByteImage& dstA );
	static void sampleHeightDownBy2( const eim_SegmLCByteImage& srcA, eim_SegmLCByteImage& dstA );

	/** the chrominance size the luminance size, ratio and offsets call for */
	int32 uvWidthFor( int32 yWidthA ) const;
	int32 uvHeightFor( int32 yHeightA ) const;

	eim_ByteImage& yImage() { return *yImagePtrE; }
	const eim_ByteImage& yImage() const { return *yImagePtrE; }
	eim_UVByteImage& uvImage() { return *uvImagePtrE; }
	const eim_UVByteImage& uvImage() const { return *uvImagePtrE; }

	eim_ByteImagePtr yImagePtrE;
	eim_UVByteImagePtr uvImagePtrE;
	int32 log2SizeRatioE;
	int32 uvOffsetXE;
	int32 uvOffsetYE;
	eim_ImagePtr bufferImagePtrE;

private:
	/** checks the relation of the planes after reading; a damaged stream is a parse error */
	void checkPlanes( esm_InStream& inA ) const;
};

#endif
