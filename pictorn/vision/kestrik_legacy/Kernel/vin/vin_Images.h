#ifndef VIN_IMAGES_H
#define VIN_IMAGES_H

#include "ebs_Object.h"
#include "eim_Image.h"
#include "eim_NumImages.h"
#include "ets_FloatVec.h"
#include "ets_Vectors.h"

/** a window position in image columns and rows */
typedef ets_Int2DVec vin_Offset;

/** Width and height of a network window. */
class vin_ImageSize : public ebs_Object
{
public:
	vin_ImageSize() = default;
	vin_ImageSize( int32 wA, int32 hA ) : w( wA ), h( hA ) {}
	vin_ImageSize( const vin_ImageSize& sA ) : ert_RefCounter(), ebs_Object(), w( sA.w ), h( sA.h ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual vin_ImageSize& operator=( const vin_ImageSize& sA );

	/** the window of sizeA at offsetA lies inside this size */
	bool fits( const vin_Offset& offsetA, const vin_ImageSize& sizeA ) const;
	bool equals( const vin_ImageSize& sA ) const { return w == sA.w && h == sA.h; }
	int64 area() const { return int64( w ) * h; }

	int32 w = 0;
	int32 h = 0;
};

/** An offset and a size. */
class vin_Region : public ebs_Object
{
public:
	vin_Region() = default;
	vin_Region( const vin_Region& rA ) : ert_RefCounter(), ebs_Object(), offsetE( rA.offsetE ), sizeE( rA.sizeE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual vin_Region& operator=( const vin_Region& rA );

	ets_Int2DVec offsetE;
	vin_ImageSize sizeE;
};

/** A float image of a network: bundled maps are rows of interleaved channels. */
class vin_Image : public eim_FloatImage
{
public:
	vin_Image() = default;
	vin_Image( const vin_Image& imageA ) : ert_RefCounter(), eim_FloatImage() { operator=( imageA ); }
	explicit vin_Image( const vin_ImageSize& sizeA ) { eim_FloatImage::size( sizeA.w, sizeA.h ); }
	vin_Image( const vin_ImageSize& sizeA, float valueA ) { size( sizeA.w, sizeA.h, valueA ); }
	using eim_FloatImage::operator=;
	using eim_FloatImage::size;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	using eim_FloatImage::operator==;
	bool operator==( const vin_Image& imageA ) const { return operator==( static_cast< const ebs_Object& >( imageA ) ); }
	const ebs_ClassId& classId() const override;
	void clear() override;

	virtual vin_Image& operator=( const vin_Image& imageA );
	virtual float dot( const vin_Image& imageA ) const;
	virtual vin_Image& operator+=( const vin_Image& imageA );
	virtual vin_Image& operator-=( const vin_Image& imageA );

	void size( int32 wA, int32 hA, float valueA );
	vin_ImageSize imageSize() const { return vin_ImageSize( widthE, heightE ); }
	void getSubImage( const vin_Offset& offsetA, const vin_ImageSize& sizeA, vin_Image& imageA ) const;
	void getSubImage( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA, int32 xBundleA, vin_Image& imageA ) const;
	float dotAt( const vin_Offset& offsetA, const vin_Image& kernelA ) const;
	float maxAt( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA ) const;
	bool hasNaN() const;
	void toVec( ets_FloatVec& vecA ) const;
	/** a view of the vector's values (not owned) */
	vin_Image& refFromVec( int32 wA, int32 hA, const ets_FloatVec& vecA );
	float& at( int32 xA, int32 yA ) { return dataE[ int64( yA ) * widthE + xA ]; }
	const float& at( int32 xA, int32 yA ) const { return dataE[ int64( yA ) * widthE + xA ]; }
};

class vin_Int8Image;

/** An int8 image with one power-of-two exponent: value q stands for q * 2^exp. */
class vin_Int8Image : public ebs_Object, public eim_TmplImage< int8 >
{
public:
	vin_Int8Image() = default;
	vin_Int8Image( const vin_Int8Image& imageA ) : ert_RefCounter(), ebs_Object(), eim_TmplImage< int8 >() { operator=( imageA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	virtual vin_Int8Image& operator=( const vin_Int8Image& imageA );
	/** the quantisation: an exponent that brings the largest magnitude into (63.5, 127] */
	virtual vin_Int8Image& operator=( const vin_Image& imageA );
	virtual int32 dot( const vin_Int8Image& imageA ) const;
	virtual const int8* element( int32 iA ) const { return dataE + iA; }
	virtual int8* element( int32 iA ) { return dataE + iA; }

	int32 width() const { return widthE; }
	int32 height() const { return heightE; }
	int32 size() const { return sizeE; }
	vin_ImageSize imageSize() const { return vin_ImageSize( widthE, heightE ); }
	void size( int32 wA, int32 hA );
	void size( int32 wA, int32 hA, int8 valueA, int32 expA );
	void fill( int8 valueA, int32 expA );
	void getSubImage( const vin_Offset& offsetA, const vin_ImageSize& sizeA, vin_Int8Image& imageA ) const;
	void getSubImage( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA, int32 xBundleA, vin_Int8Image& imageA ) const;
	int32 dotAt( const vin_Offset& offsetA, const vin_Int8Image& kernelA ) const;
	int8 maxAt( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA ) const;
	void toVec( ets_FloatVec& vecA ) const;
	int8& at( int32 xA, int32 yA ) { return dataE[ int64( yA ) * widthE + xA ]; }
	int8 at( int32 xA, int32 yA ) const { return dataE[ int64( yA ) * widthE + xA ]; }

	int32 expE = 0;
};

/** the exponent the quantisation gives a largest magnitude */
int32 vin_quantExp( float magnitudeA );

/** Growable arrays of network images (the weight images of a layer). */
class vin_ImageArr : public ebs_Object, public ert_TmplArr< vin_Image >
{
	typedef ert_TmplArr< vin_Image > ArrT;

public:
	vin_ImageArr() = default;
	vin_ImageArr( const vin_ImageArr& arrA ) : ert_RefCounter(), ebs_Object(), ArrT() { operator=( arrA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::clear(); }
	virtual vin_ImageArr& operator=( const vin_ImageArr& arrA );

	using ArrT::size;
	float min() const;
	float max() const;
	bool hasNaN() const;
	void toInt8( class vin_Int8ImageArr& arrA ) const;
};

class vin_Int8ImageArr : public ebs_Object, public ert_TmplArr< vin_Int8Image >
{
	typedef ert_TmplArr< vin_Int8Image > ArrT;

public:
	vin_Int8ImageArr() = default;
	vin_Int8ImageArr( const vin_Int8ImageArr& arrA ) : ert_RefCounter(), ebs_Object(), ArrT() { operator=( arrA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::clear(); }
	virtual vin_Int8ImageArr& operator=( const vin_Int8ImageArr& arrA );

	using ArrT::size;
};

const ebs_ClassId& vin_classId( uint32 idA );

#endif
