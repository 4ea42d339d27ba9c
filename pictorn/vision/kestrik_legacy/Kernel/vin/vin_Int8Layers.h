/*
 * Declares network layers that compute on int8 images, where a stored value q stands for q times 2
 * to an exponent. Layers that work value by value supply two hooks, one for the rear exponent and
 * one for the rear value, while the others override fwdMap themselves and take their geometry from
 * a shape or full frame. The free functions turn int8 products into an int8 result at a chosen
 * exponent. The convertToInt8 methods in vin_Layers.cpp create these objects by class id and then
 * fill in areas, shapes, biases and weights.
 */
#ifndef VIN_INT8LAYERS_H
#define VIN_INT8LAYERS_H

#include "vin_Layers.h"

/** An int8 layer mapping a window to a window of the same size. */
class vin_Int8AreaLayer : public vin_AreaFrame< vin_Int8Net >
{
public:
	using vin_Int8Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const override;

protected:
	/** the rear exponent for front exponent efA */
	virtual int32 rearExp( int32 efA ) const = 0;
	/** the rear value of front value qA at window position (x, y) */
	virtual int8 value( int8 qA, int32 efA, int32 xA, int32 yA ) const = 0;
};

class vin_BiasedTanhInt8Layer : public vin_Int8AreaLayer
{
public:
	vin_BiasedTanhInt8Layer() = default;
	/* The virtual base ert_RefCounter is default-constructed, so the copy starts with a reference
	   count of its own instead of taking over that of lA. The contents then come through
	   operator=, which keeps the copying rules in one place. */
	vin_BiasedTanhInt8Layer( const vin_BiasedTanhInt8Layer& lA ) : ert_RefCounter(), vin_Int8AreaLayer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	/* Drops the bias only; rAreaE keeps its value. */
	void clear() override { biasE.clear(); }
	void checkStructure( const char* signatureA ) const override;
	virtual vin_BiasedTanhInt8Layer& operator=( const vin_BiasedTanhInt8Layer& lA );

	vin_Int8Image biasE;

protected:
	/* The exponent is fixed because tanh stays within -1 .. 1 whatever the front scale is: with -7
	   a stored 64 means 64 / 128 = 0.5, and +1.0 has to saturate at 127. */
	int32 rearExp( int32 ) const override { return -7; }
	int8 value( int8 qA, int32 efA, int32 xA, int32 yA ) const override;
	std::vector< vcf_braces::Field > fields() override;
};

/** A parameterless int8 area layer: rear exponent E( ef ), values V( q, ef ). */
template< uint32 Id, int32 ( *E )( int32 ), int8 ( *V )( int8, int32 ) > class vin_Int8ActLayer : public vin_Int8AreaLayer
{
public:
	vin_Int8ActLayer() = default;
	vin_Int8ActLayer( const vin_Int8ActLayer& lA ) : ert_RefCounter(), vin_Int8AreaLayer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override
	{
		/* The class name depends on Id, so the signature is put together at run time. sigL must
		   stay a named local, since the pointer from c_str() is valid only while the string lives. */
		const std::string sigL = std::string( "ebs_Object& " ) + vin_classId( Id ).nameE + "::operator=( const ebs_Object& objectA ) ";
		return vin_assignChecked( *this, objectA, sigL.c_str() );
	}
	const ebs_ClassId& classId() const override { return vin_classId( Id ); }
	virtual vin_Int8ActLayer& operator=( const vin_Int8ActLayer& lA )
	{
		/* The area is the only state to copy; the behaviour sits in the template arguments and is
		   therefore the same for both objects. */
		rAreaE = lA.rAreaE;
		return *this;
	}

protected:
	int32 rearExp( int32 efA ) const override { return E( efA ); }
	int8 value( int8 qA, int32 efA, int32, int32 ) const override { return V( qA, efA ); }
};

inline int32 vin_exp7( int32 ) { return -7; }
/* For functions that clamp values without rescaling them: the rear keeps the front exponent, so
   stored values can be passed on as they are. */
inline int32 vin_frontExp( int32 efA ) { return efA; }
/** 128 tanh( q 2^ef ), saturated */
int8 vin_tanh8( int8 qA, int32 efA );
/** q clamped to the stored value of 1.0 (0 when -ef is outside 0..31), saturated */
int8 vin_clip8( int8 qA, int32 efA );
/* The exponent is not needed, because a power of two is positive and the sign of q is the sign of
   the value: -5 gives 0 and 5 stays 5. */
inline int8 vin_rlin8( int8 qA, int32 ) { return qA < 0 ? int8( 0 ) : qA; }

/* The class id in each alias must be the one that the matching vin_ActLayer instantiation in
   vin_Layers.cpp names as its int8 id, as the conversion creates the object from that id. */
typedef vin_Int8ActLayer< vin_TanhInt8Layer_ID, &vin_exp7, &vin_tanh8 > vin_TanhInt8Layer;
typedef vin_Int8ActLayer< vin_ClinActInt8Layer_ID, &vin_frontExp, &vin_clip8 > vin_ClinActInt8Layer;
typedef vin_Int8ActLayer< vin_RlinActInt8Layer_ID, &vin_frontExp, &vin_rlin8 > vin_RlinActInt8Layer;

/** the int8 dot product of n values in blocks of 16 with 16-bit lane sums (wrapping) */
int32 vin_blockDot( const int8* aA, const int8* bA, int32 nA );
/** an accumulator requantised by shift shA (rounding half up), saturated to int8 */
int8 vin_requantize( int32 accA, int32 shA );
/** the shift rExpA - fExpA - wExpA in wide arithmetic, held to -64 .. 64 (a
 *  requantization gives the same result for every shift beyond) */
inline int32 vin_requantShift( int32 rExpA, int32 fExpA, int32 wExpA )
{
	/* A product of front and weight values has the exponent fExpA + wExpA, and the shift moves it
	   to rExpA: with rear -3, front -7 and weight -6 it is -3 + 7 + 6 = 10, a division by 1024.
	   Widening the first operand makes both subtractions run in 64 bits, so extreme exponents
	   cannot overflow. */
	const int64 sL = int64( rExpA ) - fExpA - wExpA;
	return int32( sL < -64 ? -64 : sL > 64 ? 64 : sL );
}

class vin_BundledConvInt8Layer : public vin_WeightedFrame< vin_Int8Net, vin_ConvShape, vin_Int8ImageArr, true >
{
public:
	vin_BundledConvInt8Layer() = default;
	vin_BundledConvInt8Layer( const vin_BundledConvInt8Layer& lA ) : ert_RefCounter(), vin_WeightedFrame() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using vin_Int8Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const override;
	virtual vin_BundledConvInt8Layer& operator=( const vin_BundledConvInt8Layer& lA );

	/** 3 when the kernel window holds a multiple of 16 values and is not dilated, else 0 */
	int32 blockModeE = 0;

protected:
	void readDone() override;
};

class vin_BundledConvPoolInt8Layer : public vin_WeightedFrame< vin_Int8Net, vin_ConvPoolShape, vin_Int8ImageArr, true >
{
public:
	vin_BundledConvPoolInt8Layer() = default;
	vin_BundledConvPoolInt8Layer( const vin_BundledConvPoolInt8Layer& lA ) : ert_RefCounter(), vin_WeightedFrame() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using vin_Int8Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const override;
	virtual vin_BundledConvPoolInt8Layer& operator=( const vin_BundledConvPoolInt8Layer& lA );

	/* Starts at 0, and the conversion from the float layer does not set it. */
	int32 blockModeE = 0;

protected:
	void readDone() override;
};

/* Has a shape but no weights, so the conversion from the float layer only has to copy the shape. */
class vin_BundledMaxPoolInt8Layer : public vin_ShapeFrame< vin_Int8Net, vin_MaxPoolShape >
{
public:
	vin_BundledMaxPoolInt8Layer() = default;
	vin_BundledMaxPoolInt8Layer( const vin_BundledMaxPoolInt8Layer& lA ) : ert_RefCounter(), vin_ShapeFrame() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using vin_Int8Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const override;
	virtual vin_BundledMaxPoolInt8Layer& operator=( const vin_BundledMaxPoolInt8Layer& lA );
};

class vin_BundledNormInt8Layer : public vin_ShapeFrame< vin_Int8Net, vin_NormShape >
{
public:
	vin_BundledNormInt8Layer() = default;
	vin_BundledNormInt8Layer( const vin_BundledNormInt8Layer& lA ) : ert_RefCounter(), vin_ShapeFrame() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using vin_Int8Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const override;
	virtual vin_BundledNormInt8Layer& operator=( const vin_BundledNormInt8Layer& lA );
};

class vin_FullInt8Layer : public vin_FullFrame< vin_Int8Net, vin_Int8ImageArr, true >
{
public:
	vin_FullInt8Layer() = default;
	vin_FullInt8Layer( const vin_FullInt8Layer& lA ) : ert_RefCounter(), vin_FullFrame() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	/* Releases the weight images; the areas and the rear exponent stay as they are. */
	void clear() override { weightImageArrE.clear(); }
	using vin_Int8Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const override;
	virtual vin_FullInt8Layer& operator=( const vin_FullInt8Layer& lA );
};

#endif
