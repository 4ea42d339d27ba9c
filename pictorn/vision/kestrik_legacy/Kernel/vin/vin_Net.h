#ifndef VIN_NET_H
#define VIN_NET_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ets_VectorMap.h"
#include "vin_Images.h"
#include "vin_Init.h"

/** the logistic function 1 / (1 + e^-x) as a linear interpolation between knots at -10, -9.5, ..., 10 */
float vin_fermi( float xA );

/** A float network: maps the front window of an image to the rear window of another. */
class vin_Net : public ets_VectorMap
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	virtual const vin_ImageSize& fArea() const = 0;
	virtual const vin_ImageSize& rArea() const = 0;
	/** the first rear value for the front image at (0, 0) */
	virtual float fwdValue( const vin_Image& fImgA ) const;
	virtual void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const = 0;
	virtual void fwdMap( const vin_Image& fImgA, vin_Image& rImgA ) const;
	virtual float minWeight() const = 0;
	virtual float maxWeight() const = 0;
	virtual bool hasNaN() const = 0;
	/** an equivalent int8 network */
	virtual ebs_ObjectRef convertToInt8() const;
	/** refuses a structure whose windows or parameter images do not fit together */
	virtual void checkStructure( const char* signatureA ) const = 0;
};

class vin_ObjectStackGuard;

/** An int8 network: values with one power-of-two exponent per image. */
class vin_Int8Net : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual const vin_ImageSize& fArea() const = 0;
	virtual const vin_ImageSize& rArea() const = 0;
	virtual void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const;
	virtual void fwdMap( const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const;
	virtual float fwdValue( const vin_Int8Image& fImgA ) const;
	virtual void checkStructure( const char* signatureA ) const = 0;
};

/** write a stack: text "{", "layer arr = " and the array, "}"; binary the array */
void vin_writeStack( esm_OutStream& outA, const ebs_Object& stackA, const ebs_ObjectArr& layersA );
/** every layer of the family, each layer's front area the previous one's rear area */
void vin_checkLayers( const ebs_ObjectArr& layersA, bool int8A, const char* signatureA );
/** the front (or rear) area of the first (last) layer; an empty stack throws "network is empty" */
const vin_ImageSize& vin_stackArea( const ebs_ObjectArr& layersA, bool frontA, const char* signatureA );

/** A network of layers run in order: only the first sees the front offset and only the last the rear offset. */
template< class Base > class vin_StackFrame : public Base
{
public:
	esm_OutStream& write( esm_OutStream& outA ) const override
	{
		vin_writeStack( outA, *this, layerArrE );
		return outA;
	}
	void clear() override { layerArrE.clear(); }
	void checkStructure( const char* signatureA ) const override { vin_checkLayers( layerArrE, !this->isKindOf( vin_classId( vin_Net_ID ) ), signatureA ); }

	int32 layers() const { return layerArrE.size(); }
	const Base& layer( int32 iA ) const { return static_cast< const Base& >( layerArrE.object( iA ) ); }

	ebs_ObjectArr layerArrE;
};

class vin_NetStack : public vin_StackFrame< vin_Net >
{
public:
	vin_NetStack() = default;
	vin_NetStack( const vin_NetStack& sA ) : ert_RefCounter(), vin_StackFrame() { operator=( sA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_InStream& read( esm_InStream& inA ) override;
	const vin_ImageSize& fArea() const override { return vin_stackArea( layerArrE, true, "const vin_ImageSize& vin_NetStack::fArea() const" ); }
	const vin_ImageSize& rArea() const override { return vin_stackArea( layerArrE, false, "const vin_ImageSize& vin_NetStack::rArea() const" ); }
	using vin_Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const override;
	float minWeight() const override;
	float maxWeight() const override;
	bool hasNaN() const override;
	ebs_ObjectRef convertToInt8() const override;
	virtual vin_NetStack& operator=( const vin_NetStack& sA );
};

class vin_Int8NetStack : public vin_StackFrame< vin_Int8Net >
{
public:
	vin_Int8NetStack() = default;
	vin_Int8NetStack( const vin_Int8NetStack& sA ) : ert_RefCounter(), vin_StackFrame() { operator=( sA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_InStream& read( esm_InStream& inA ) override;
	const vin_ImageSize& fArea() const override { return vin_stackArea( layerArrE, true, "const vin_ImageSize& vin_Int8NetStack::fArea() const" ); }
	const vin_ImageSize& rArea() const override { return vin_stackArea( layerArrE, false, "const vin_ImageSize& vin_Int8NetStack::rArea() const" ); }
	using vin_Int8Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const override;
	virtual vin_Int8NetStack& operator=( const vin_Int8NetStack& sA );
};

/** Borrows objects from a pool and gives them back when it goes out of scope (also on errors). */
class vin_ObjectStackGuard
{
public:
	explicit vin_ObjectStackGuard( ebs_ObjectStack& stackA ) : stackE( stackA ) {}
	~vin_ObjectStackGuard()
	{
		if( countE > 0 && stackE.size() >= countE ) stackE.pop( countE );
	}
	vin_ObjectStackGuard( const vin_ObjectStackGuard& ) = delete;
	vin_ObjectStackGuard& operator=( const vin_ObjectStackGuard& ) = delete;

	template< class T > T& take( const ebs_ClassId& cidA )
	{
		ebs_Object& oL = stackE.push( cidA );
		countE++;
		return static_cast< T& >( oL );
	}

private:
	ebs_ObjectStack& stackE;
	int32 countE = 0;
};

#endif
