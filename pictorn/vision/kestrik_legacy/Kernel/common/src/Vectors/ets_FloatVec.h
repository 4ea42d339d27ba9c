/*
 * Gives the numeric array classes vector arithmetic and adds a quantised vector beside them. In
 * ets_FloatVec the operators that return a new vector copy the left operand and run the compound
 * operator or normalize on the copy, so those members hold the arithmetic. ets_CompactVec keeps
 * integer codes and one common factor, and element access turns a code back into a float by
 * multiplying the two.
 */
#ifndef ETS_FLOATVEC_H
#define ETS_FLOATVEC_H

#include "ebs_Arrays.h"

class ets_CompactVec;

/** Float vector: the float array with vector arithmetic. */
class ets_FloatVec : public ebs_FloatArr
{
public:
	ets_FloatVec() {}
	/* The virtual base ert_RefCounter is initialised here with its default constructor, so none of
	   the source's counter state passes to the copy; the elements come from the ebs_FloatArr copy. */
	ets_FloatVec( const ets_FloatVec& vecA ) : ert_RefCounter(), ebs_FloatArr( vecA ) {}
	explicit ets_FloatVec( int32 sizeA ) { size( sizeA ); }
	explicit ets_FloatVec( const ebs_Object& objectA ) { operator=( objectA ); }
	/* Takes lengthA elements of vecA from positionA on; note that the length comes before the
	   position. */
	ets_FloatVec( const ets_FloatVec& vecA, int32 lengthA, int32 positionA );
	ets_FloatVec& operator=( const ets_FloatVec& vecA ) { ebs_FloatArr::operator=( vecA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	ets_FloatVec& operator+=( const ets_FloatVec& floatVecA );
	ets_FloatVec& operator-=( const ets_FloatVec& floatVecA );
	ets_FloatVec operator+( const ets_FloatVec& floatVecA ) const { ets_FloatVec rL( *this ); rL += floatVecA; return rL; }
	ets_FloatVec operator-( const ets_FloatVec& floatVecA ) const { ets_FloatVec rL( *this ); rL -= floatVecA; return rL; }
	ets_FloatVec& operator*=( float sA );
	ets_FloatVec operator*( float sA ) const { ets_FloatVec rL( *this ); rL *= sA; return rL; }
	ets_FloatVec operator-() const { ets_FloatVec rL( *this ); rL *= -1.0f; return rL; }
	ets_FloatVec& normalize();
	ets_FloatVec normalized() const { ets_FloatVec rL( *this ); rL.normalize(); return rL; }
};

inline ets_FloatVec operator*( float sA, const ets_FloatVec& vecA ) { return vecA * sA; }

class ets_DoubleVec : public ebs_DoubleArr
{
public:
	ets_DoubleVec() {}
	ets_DoubleVec( const ets_DoubleVec& vecA ) : ert_RefCounter(), ebs_DoubleArr( vecA ) {}
	ets_DoubleVec& operator=( const ets_DoubleVec& vecA ) { ebs_DoubleArr::operator=( vecA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	ets_DoubleVec& operator-=( const ets_DoubleVec& doubleVecA );
	ets_DoubleVec& operator*=( double sA );
	ets_DoubleVec& normalize();
};

class ets_ComplexVec : public ebs_ComplexArr
{
public:
	ets_ComplexVec() {}
	ets_ComplexVec( const ets_ComplexVec& vecA ) : ert_RefCounter(), ebs_ComplexArr( vecA ) {}
	/* Declaring this overload hides the assignments of the base class, and the using declaration
	   after it makes them visible again. */
	ets_ComplexVec& operator=( const ets_ComplexVec& vecA ) { ebs_ComplexArr::operator=( vecA ); return *this; }
	using ebs_ComplexArr::operator=;
	const ebs_ClassId& classId() const override;
};

class ets_AbsPhaseVec : public ebs_AbsPhaseArr
{
public:
	ets_AbsPhaseVec() {}
	ets_AbsPhaseVec( const ets_AbsPhaseVec& vecA ) : ert_RefCounter(), ebs_AbsPhaseArr( vecA ) {}
	ets_AbsPhaseVec& operator=( const ets_AbsPhaseVec& vecA ) { ebs_AbsPhaseArr::operator=( vecA ); return *this; }
	using ebs_AbsPhaseArr::operator=;
	const ebs_ClassId& classId() const override;
};

/** Quantised vector: size codes of 2..16 bits packed into 16-bit words. */
class ets_CompactVec : public ebs_Object
{
public:
	ets_CompactVec() : sizeE( 0 ), bitsE( 8 ), bwdFactorE( 0.0f ) {}
	/* The members get the empty state first because operator= then works on a fully constructed
	   object. */
	ets_CompactVec( const ets_CompactVec& vecA ) : ert_RefCounter(), ebs_Object(), sizeE( 0 ), bitsE( 8 ), bwdFactorE( 0.0f ) { operator=( vecA ); }
	ets_CompactVec( const ets_FloatVec& vecA, int32 bitsA ) : sizeE( 0 ), bitsE( 8 ), bwdFactorE( 0.0f ) { create( vecA, bitsA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/* Only the codes and their number go; bitsE and bwdFactorE keep their values. */
	void clear() override { dataArrE.clear(); sizeE = 0; }
	virtual ets_CompactVec& operator=( const ets_CompactVec& vecA );

	void create( const ets_FloatVec& vecA, int32 bitsA );
	/** code i as the signed 16-bit number holding it in its top bits */
	int16 code16( int32 indexA ) const;
	/* An 8-bit code 3 stands in the top byte as 3 * 256 = 768, so with a factor of 0.01 the value
	   is 7.68. The factor therefore belongs to the 16-bit scale, whatever bitsE is. */
	float value( int32 indexA ) const { return float( code16( indexA ) ) * bwdFactorE; }
	void decode( ets_FloatVec& vecA ) const;
	float operator*( const ets_CompactVec& vecA ) const;
	/** (sum float( s( i ) ) * xA[ i ]) * bwd factor */
	float dot( const float* xA ) const;
	int32 size() const { return sizeE; }

	/* Number of codes, not of words in dataArrE: 10 codes of 8 bits are 80 bits, which is 5 words. */
	int32 sizeE;
	int32 bitsE;
	float bwdFactorE;
	ebs_ShortArr dataArrE;
};

#endif
