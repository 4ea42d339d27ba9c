#ifndef EIM_IMAGE_H
#define EIM_IMAGE_H

#include "ebs_Object.h"
#include "ebs_ObjectRef.h"
#include "ebs_String.h"
#include "ert_TmplArr.h"
#include "ert_TmplPtr.h"
#include "ets_Shapes.h"
#include "ets_SmallMats.h"
#include "ets_FloatVec.h"

class egr_Bitmap;
class egr_Graphics;

/** kind of an image: low byte the element kind, 256 pyramid, 512 stereo pair, 1024 sequence */
typedef int32 eim_ImageType;

/** sets the string to the name of the image type */
ebs_String& operator<<( ebs_String& stringA, eim_ImageType imageTypeA );
ebs_String eim_imageTypeName( eim_ImageType imageTypeA );

/** Pixel array of a plain image: width x height elements, row-major, no padding. */
template< class Type > class eim_TmplImage : public ert_TmplArr< Type >
{
public:
	eim_TmplImage() : widthE( 0 ), heightE( 0 ) {}
	virtual ~eim_TmplImage() {}

	Type* pixels() { return ert_TmplArr< Type >::dataE; }
	const Type* pixels() const { return ert_TmplArr< Type >::dataE; }
	Type& pixel( int32 xA, int32 yA ) { return ert_TmplArr< Type >::dataE[ int64( yA ) * widthE + xA ]; }
	const Type& pixel( int32 xA, int32 yA ) const { return ert_TmplArr< Type >::dataE[ int64( yA ) * widthE + xA ]; }

	int32 widthE;
	int32 heightE;

protected:
	/** sets the size and the element count; the product is checked before anything changes */
	void sizePixels( int32 widthA, int32 heightA, const char* signatureA )
	{
		int64 nL = int64( widthA ) * int64( heightA );
		if( widthA < 0 || heightA < 0 || nL > 0x7FFFFFFF )
			throw ert_Error( "%s: invalid image size %i x %i", signatureA, widthA, heightA );
		widthE = widthA;
		heightE = heightA;
		ert_TmplArr< Type >::size( int32( nL ) );
	}
};

/** Sides read from a stream: an image with a side of 0 holds no pixels, so the other side becomes 0 as well
 *  (nothing loops over rows or columns of an empty image) */
inline void eim_emptyWithoutPixels( int32& widthA, int32& heightA )
{
	if( widthA == 0 || heightA == 0 ) widthA = heightA = 0;
}

/** The abstract image. */
class eim_Image : public ebs_Object
{
public:
	using ebs_Object::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	void clear() override = 0;

	virtual eim_Image& operator=( const eim_Image& imageA );
	virtual bool operator==( const eim_Image& imageA ) const;
	virtual eim_Image& operator+=( const eim_Image& imageA );
	virtual eim_Image& operator-=( const eim_Image& imageA );
	virtual eim_Image& operator*=( const eim_Image& imageA );
	virtual int32 width() const = 0;
	virtual int32 height() const = 0;
	virtual bool ownData() const = 0;
	virtual bool shrinkMode() const = 0;
	virtual int32 allocatedSize() const = 0;
	virtual int32 size() const = 0;
	virtual eim_ImageType type() const = 0;
	virtual int32 containerType() const { return 0; }
	virtual void size( int32 widthA, int32 heightA ) = 0;
	virtual void shrinkMode( bool shrinkA ) = 0;
	virtual void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const;
	virtual void paint( const egr_Graphics& graphicsA, const ets_Int2DVec& vecA ) const { paint( graphicsA, vecA.x, vecA.y ); }
	virtual void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const;
	virtual void paint( const egr_Graphics& graphicsA, const ets_IntRect& rectA ) const
	{
		paint( graphicsA, rectA.vecMin.x, rectA.vecMin.y, rectA.vecMax.x - rectA.vecMin.x, rectA.vecMax.y - rectA.vecMin.y );
	}
	virtual egr_Bitmap& convertTo( egr_Bitmap& bitmapA ) const;
	virtual ets_IntRect rescale( const eim_Image& imageA, int32 widthA, int32 heightA );
	virtual ets_IntRect rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA );
	virtual void copy( const eim_Image& imageA, const ets_IntRect& sectionA );
	virtual void copy( int32 xA, int32 yA, const eim_Image& imageA );
	virtual void copy( const ets_Int2DVec& vecA, const eim_Image& imageA );
	virtual void copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA );
	virtual void copy( const ets_Int2DVec& vecA, const eim_Image& imageA, const ets_IntRect& sectionA );
	virtual void rotate( const eim_Image& imageA, float angleA, int32 xA, int32 yA );
	virtual void rotate( const eim_Image& imageA, float angleA, const ets_Int2DVec& centerA );
	virtual void warp( const eim_Image& imageA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA );
	virtual void mirrorX();
	virtual void mirrorY();

protected:
	const char* className() const { return classId().nameE; }
};

/** Counted pointer to an image. */
class eim_ImagePtr : public ert_TmplPtr< eim_Image >
{
public:
	eim_ImagePtr() {}
	eim_ImagePtr( eim_Image* imageA ) : ert_TmplPtr< eim_Image >( imageA ) {}
	eim_ImagePtr( const eim_ImagePtr& ptrA ) : ert_TmplPtr< eim_Image >( ptrA ) {}
	virtual ~eim_ImagePtr() {}
	eim_ImagePtr& operator=( const eim_ImagePtr& ptrA ) { assign( ptrA.ptr() ); return *this; }
	eim_ImagePtr& operator=( eim_Image* imageA ) { assign( imageA ); return *this; }

	eim_ImagePtr& create( const ebs_ClassId& classIdA );
	eim_ImagePtr& create( eim_ImageType typeA );
	esm_InStream& load( esm_InStream& inA );
	eim_ImagePtr& operator=( const ebs_ObjectPtr& objectPtrA );
};

/** Image-to-image transform. */
class eim_ImageTrafo : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual eim_ImageTrafo& operator=( const eim_ImageTrafo& ) { return *this; }
	virtual bool supports( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const;
	virtual void process( const eim_Image& inImageA, eim_Image& outImageA ) const = 0;
	virtual ebs_ObjectRef process( const eim_Image& inImageA ) const;
};

/** Map from an image to a float vector. */
class eim_ImageVecMap : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual eim_ImageVecMap& operator=( const eim_ImageVecMap& ) { return *this; }
	virtual ets_FloatVec operator*( const eim_Image& imageA ) const;
	virtual void map( const eim_Image& imageA, ets_FloatVec& vecA ) const = 0;
	virtual ets_FloatVec map( const eim_Image& imageA ) const;
};

/** the registered record of an image library class */
const ebs_ClassId& eim_cid( uint32 idA );

#endif
