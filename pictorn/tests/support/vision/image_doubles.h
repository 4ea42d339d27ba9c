#ifndef VISION_IMAGE_DOUBLES_H
#define VISION_IMAGE_DOUBLES_H

// Doubles of the image interfaces: images, image transforms, image vector maps, pre-images and
// their creators.

#include "eim_ByteImage.h"
#include "eim_Image.h"
#include "eim_Init.h"
#include "eim_MultiImages.h"
#include "ets_FloatVec.h"

namespace vision_test
{
	/** an image class that overrides only what every image must have */
	class BareImage : public eim_Image
	{
	public:
		void clear() override {}
		int32 width() const override { return 0; }
		int32 height() const override { return 0; }
		bool ownData() const override { return true; }
		bool shrinkMode() const override { return false; }
		int32 allocatedSize() const override { return 0; }
		int32 size() const override { return 0; }
		eim_ImageType type() const override { return 1; }
		void size( int32, int32 ) override {}
		void shrinkMode( bool ) override {}
	};

	/** inverts a byte image */
	class InvertTrafo : public eim_ImageTrafo
	{
	public:
		using eim_ImageTrafo::process;
		void process( const eim_Image& inA, eim_Image& outA ) const override
		{
			eim_ByteImage& oL = dynamic_cast< eim_ByteImage& >( outA );
			oL = dynamic_cast< const eim_ByteImage& >( inA );
			for( int32 iL = 0; iL < oL.size(); iL++ ) oL.data()[ iL ] = uint8( 255 - oL.data()[ iL ] );
		}
	};

	/** maps an image to one value, its width plus its height */
	class SumMap : public eim_ImageVecMap
	{
	public:
		using eim_ImageVecMap::map;
		void map( const eim_Image& imageA, ets_FloatVec& vecA ) const override
		{
			vecA.size( 1 );
			vecA[ 0 ] = float( imageA.width() + imageA.height() );
		}
	};

	/** a pre-image holding a grey plane and optionally a chrominance plane (none: an empty
	 *  pre-image that has neither image) */
	class TestPreImage : public eim_PreImage
	{
	public:
		int32 width() const override { return greyE.width(); }
		int32 height() const override { return greyE.height(); }
		bool hasByteImage() const override { return greyE.size() > 0; }
		void getByteImage( eim_ByteImage& imageA ) const override { imageA = greyE; }
		bool hasUVByteImage() const override { return uvE.size() > 0; }
		void getUVByteImage( eim_UVByteImage& imageA ) const override { imageA = uvE; }
		eim_ByteImage greyE;
		eim_UVByteImage uvE;
	};

	/** a creator of byte-image pre-images that leaves the pre-image as it is */
	class TestPreImageCreator : public eim_PreImageCreator
	{
	public:
		const ebs_ClassId& preImageClassId() const override { return eim_cid( eim_ByteImage_ID ); }
		void createPreImage( const eim_Image&, eim_PreImage& ) const override {}
		void createPreImage( const char*, eim_PreImage& ) const override {}
	};
}

#endif
