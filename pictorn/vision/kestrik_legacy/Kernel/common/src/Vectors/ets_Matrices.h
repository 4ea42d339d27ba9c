/*
 * Represents matrices as arrays of row vectors. The dense matrices inherit their row storage and
 * derive width and height from it, while the two band matrices store both sizes next to a row
 * array and a parallel array of column offsets. The float arrays, the dense float matrix and the
 * band matrices derive from ets_VectorMap and can be applied through map(); the double-precision
 * classes derive from ebs_Object and cannot. Typed operator= overloads serve sources of known
 * static type, and the ebs_Object overloads serve sources known only at run time.
 */
#ifndef ETS_MATRICES_H
#define ETS_MATRICES_H

#include "ebs_Collections.h"
#include "ert_TmplArr.h"
#include "ets_FloatVec.h"
#include "ets_VectorMap.h"

/** Array of float vectors (a map only in its matrix subclass). */
class ets_FloatVecArr : public ets_VectorMap, public ert_TmplArr< ets_FloatVec >
{
	// Names the storage base, so that its size(), clear() and operator= can be called explicitly
	// past the members of the same name in this class.
	typedef ert_TmplArr< ets_FloatVec > ArrT;

public:
	ets_FloatVecArr() {}
	explicit ets_FloatVecArr( int32 countA ) { ArrT::size( countA ); }
	// ert_RefCounter can be named in this initializer list because it is a virtual base, which the
	// most derived class constructs. It is default-constructed, so the copy starts with its own
	// counter state and takes only the elements from arrA.
	ets_FloatVecArr( const ets_FloatVecArr& arrA ) : ert_RefCounter(), ets_VectorMap(), ArrT( arrA ) {}
	ets_FloatVecArr& operator=( const ets_FloatVecArr& arrA ) { if( &arrA != this ) ArrT::operator=( arrA ); return *this; }
	using ets_VectorMap::map;
	using ArrT::size;
	using ArrT::operator[];

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::clear(); }
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	/** the form after the header: version (when versionedA), count and rows */
	void writeBody( esm_OutStream& outA ) const;
	void readBody( esm_InStream& inA, bool versionedA );

protected:
	// Non-virtual comparison that ets_FloatMat::operator== forwards to when both operands are
	// statically matrices.
	bool rowsEqual( const ets_FloatVecArr& arrA ) const;
};

class ets_SparseMat;
class ets_CompactMat;
class ets_DoubleMat;

/** Dense row-major float matrix. */
class ets_FloatMat : public ets_FloatVecArr
{
public:
	ets_FloatMat() {}
	ets_FloatMat( int32 widthA, int32 heightA ) { size( widthA, heightA ); }
	ets_FloatMat( const ets_FloatMat& matA ) : ert_RefCounter(), ets_FloatVecArr( matA ) {}
	// Self-assignment is caught in the base operator, so it needs no second test here.
	ets_FloatMat& operator=( const ets_FloatMat& matA ) { ets_FloatVecArr::operator=( matA ); return *this; }
	using ets_FloatVecArr::map;
	using ets_FloatVecArr::size;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	bool operator==( const ets_FloatMat& matA ) const { return rowsEqual( matA ); }
	// Taken from row 0 alone, so all rows must have the same length for the result to hold for the
	// matrix. Without rows it is 0: a width requested together with height 0 is not remembered.
	int32 width() const { return sizeE > 0 ? dataE[ 0 ].size() : 0; }
	int32 height() const { return sizeE; }
	// Width comes first, then height: a 3 by 2 matrix has two rows of three elements. Without the
	// using-declaration above, this overload would hide the inherited size() forms.
	void size( int32 widthA, int32 heightA );
	void fill( float valueA );
	void toIdentity( int32 nA );
	ets_FloatVec column( int32 indexA ) const;
	void column( int32 indexA, const ebs_FloatArr& colA );
	ets_FloatVec operator*( const ets_FloatVec& vecA ) const;
	ets_FloatMat operator+( const ets_FloatMat& matA ) const;
	ets_FloatMat operator-( const ets_FloatMat& matA ) const;
	ets_FloatMat operator*( float sA ) const;
	ets_FloatMat operator*( const ets_FloatMat& floatMatA ) const;
	ets_FloatMat transposed() const;
	ets_FloatVec solve( const ets_FloatVec& vecA, bool* successPtrA ) const;
	ets_FloatMat inverse( bool* successPtrA ) const;
	// Works on this object, whereas inverse() is const and returns its result as a new matrix.
	void invert( bool* successPtrA );
};

// Double-precision row storage. Having no ets_VectorMap base, it cannot be passed where a map is
// expected.
class ets_DoubleVecArr : public ebs_Object, public ert_TmplArr< ets_DoubleVec >
{
	typedef ert_TmplArr< ets_DoubleVec > ArrT;

public:
	ets_DoubleVecArr() {}
	ets_DoubleVecArr( const ets_DoubleVecArr& arrA ) : ert_RefCounter(), ebs_Object(), ArrT( arrA ) {}
	ets_DoubleVecArr& operator=( const ets_DoubleVecArr& arrA ) { if( &arrA != this ) ArrT::operator=( arrA ); return *this; }
	using ArrT::size;
	using ArrT::operator[];

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::clear(); }

	/** the form after the header: version (when versionedA), count and rows */
	void writeBody( esm_OutStream& outA ) const;
	void readBody( esm_InStream& inA, bool versionedA );
};

// Dense matrix of double rows. It adds no data to the row array and declares no operator== of its
// own, so comparison uses the one inherited from ets_DoubleVecArr.
class ets_DoubleMat : public ets_DoubleVecArr
{
public:
	ets_DoubleMat() {}
	ets_DoubleMat( const ets_DoubleMat& matA ) : ert_RefCounter(), ets_DoubleVecArr( matA ) {}
	ets_DoubleMat& operator=( const ets_DoubleMat& matA ) { ets_DoubleVecArr::operator=( matA ); return *this; }
	using ets_DoubleVecArr::size;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 width() const { return sizeE > 0 ? dataE[ 0 ].size() : 0; }
	int32 height() const { return sizeE; }
	void size( int32 widthA, int32 heightA );
	void fill( double valueA );
	void toIdentity( int32 nA );
	ets_DoubleVec operator*( const ets_DoubleVec& vecA ) const;
	ets_DoubleMat inverse( bool* successPtrA ) const;
};

/** Band matrix: row r holds a span starting at input column offs( r ). */
class ets_SparseMat : public ets_VectorMap
{
public:
	ets_SparseMat() : widthE( 0 ), heightE( 0 ) {}
	// The sizes are zeroed before operator= runs, so the assignment starts from an empty matrix
	// and not from indeterminate values. Inside a constructor the virtual call resolves to the
	// version of this class.
	ets_SparseMat( const ets_SparseMat& matA ) : ert_RefCounter(), ets_VectorMap(), widthE( 0 ), heightE( 0 ) { operator=( matA ); }
	using ets_VectorMap::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
	virtual ets_SparseMat& operator=( const ets_SparseMat& matA );

	void size( int32 widthA, int32 heightA );
	void row( int32 indexA, const ets_FloatVec& vecA );
	ets_FloatVec denseRow( int32 indexA ) const;
	ets_FloatMat dense() const;
	int32 width() const { return widthE; }
	int32 height() const { return heightE; }

	// Has to be stored, since a row knows only its own span: in a matrix of width 8, a row at
	// offset 2 with three values covers columns 2 to 4, and its length says nothing about the 8.
	int32 widthE;
	int32 heightE;
	// Entry r belongs to entry r of offsArrE, so both arrays must keep the same length and order.
	ets_FloatVecArr vecArrE;
	ebs_IntArr offsArrE;
};

/** Band matrix of quantised rows. */
class ets_CompactMat : public ets_VectorMap
{
public:
	ets_CompactMat() : widthE( 0 ), heightE( 0 ) {}
	ets_CompactMat( const ets_CompactMat& matA ) : ert_RefCounter(), ets_VectorMap(), widthE( 0 ), heightE( 0 ) { operator=( matA ); }
	using ets_VectorMap::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
	virtual ets_CompactMat& operator=( const ets_CompactMat& matA );

	/** the same band matrix with decoded rows */
	ets_SparseMat sparse() const;
	// Gives the row in its quantised form; denseRow() is the one that decodes and widens it.
	const ets_CompactVec& rowVec( int32 indexA ) const;
	/** row indexA decoded and placed at its offset in a vector of the matrix width (zeros elsewhere) */
	ets_FloatVec denseRow( int32 indexA ) const;

	int32 widthE;
	int32 heightE;
	// Rows are held as generic objects but handed out by rowVec() as ets_CompactVec, so only
	// objects of that class belong in here.
	ebs_ObjectArr vecArrE;
	ebs_IntArr offsArrE;
};

// helpers of the square-root information filter
ets_FloatMat ets_choleskyDecompose( const ets_FloatMat& aA, bool* successPtrA );
ets_FloatMat ets_lowerTriangularInverse( const ets_FloatMat& lA, bool* successPtrA );
ets_FloatMat ets_upperTriangularInverse( const ets_FloatMat& uA, bool* successPtrA );
ets_FloatVec ets_backSubstitute( const ets_FloatMat& uA, const ets_FloatVec& bA );
// Takes aA, vA and wA by non-const reference, so a caller that still needs the former contents of
// any of them must copy it first.
void ets_householderZeroRowLeftOf( ets_FloatMat& aA, int32 colA, int32 rowA, ets_FloatMat& vA, ets_FloatMat& wA );

#endif
