/*
 * Float vector maps with their stream forms, from plain offsets and scalings to polynomial
 * expansions, projections and composites of other maps. A map's result goes into the caller's
 * output vector, and the map returns itself. In the maps that carry a stream form, read takes the
 * fields in the order in which write put them: base part, version, then the values, with labels
 * only in text streams. The chain and the parallel array own no arithmetic; they fetch their
 * members through vop_element, which checks the type, and pass vectors between them. Errors carry
 * the signature of the method that was running.
 */
#include "vop_VectorMaps.h"

#include <cmath>

#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_Matrices.h"
#include "vop_Init.h"

namespace
{
	/** writes the version and, in text, the first label */
	void vop_writeHead( esm_OutStream& outA, const ebs_ClassId& cidA, int32 versionA )
	{
		ebs_writeVersion( outA, cidA, versionA, true );
	}

	/** the label (text only) and a value */
	template< class T > void vop_writeField( esm_OutStream& outA, const char* labelA, const T& valueA )
	{
		// Binary streams hold the bare value, so there the order of the fields alone tells them
		// apart. Reordering calls in a write method means reordering the matching read method too.
		if( outA.isText() ) outA.write( labelA );
		outA.write( valueA );
		if( outA.isText() ) outA.write( "\n" );
	}

	// The same layout for members that are objects and write themselves, instead of being handed
	// to the stream as a value.
	void vop_writeObjectField( esm_OutStream& outA, const char* labelA, const ebs_Object& objectA )
	{
		if( outA.isText() ) outA.write( labelA );
		objectA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< class T > void vop_readField( esm_InStream& inA, const char* labelA, T& valueA )
	{
		// The labels expected here are the written ones without their trailing blanks, "factor ="
		// against "factor = ".
		if( inA.isText() ) inA.expect( labelA );
		inA.read( valueA );
	}

	void vop_readObjectField( esm_InStream& inA, const char* labelA, ebs_Object& objectA )
	{
		if( inA.isText() ) inA.expect( labelA );
		objectA.read( inA );
	}

	/** the map array's element as a vector map */
	const ets_VectorMap& vop_element( const ebs_ObjectArr& arrA, int32 indexA, const char* signatureA )
	{
		// An array slot can be null, so the pointer is tested before its class is asked for. The
		// static_cast below relies on this check, as the array itself accepts objects of other
		// classes.
		const ebs_Object* oL = arrA[ indexA ].ptr();
		if( oL == nullptr || !oL->isKindOf( ebs_classId( ets_VectorMap_ID ) ) )
			throw ert_Error( "%s:\nelement %i of the map array is no ets_VectorMap ('%s')", signatureA, indexA, oL == nullptr ? "NULL" : oL->classId().nameE );
		return static_cast< const ets_VectorMap& >( *oL );
	}

	void vop_writeMapArr( esm_OutStream& outA, const ebs_ClassId& cidA, const ebs_ObjectArr& arrA )
	{
		vop_writeHead( outA, cidA, 100 );
		vop_writeObjectField( outA, "vec map arr = ", arrA );
	}

	/** "vec map arr =" and the array, or embedded objects up to "end_of_list" */
	void vop_readMapArr( esm_InStream& inA, const ebs_ClassId& cidA, ebs_ObjectArr& arrA, const char* signatureA )
	{
		ebs_version( inA, cidA, 100, true );
		// A binary stream takes this branch without tryRead being called, so the open list up to
		// "end_of_list" exists in text only.
		if( !inA.isText() || inA.tryRead( "vec map arr =" ) )
		{
			arrA.read( inA );
			return;
		}
		// The list is collected apart from arrA, which is replaced only once the closing word has
		// been found.
		ebs_ObjectArr readL;
		while( !inA.tryRead( "end_of_list" ) )
		{
			// Tested before each element, because a truncated stream would never deliver the
			// closing word that ends the loop.
			if( inA.eof() ) inA.error( "%s: 'end_of_list' expected", signatureA );
			readL.append().read( inA );
		}
		arrA = readL;
	}
}

// Builds the signature text for error messages at compile time: # turns the class name into a
// string literal, and the neighbouring literals join into one. The result is passed as the first
// %s argument.
#define VOP_SIG( NameA ) "const ets_VectorMap& " #NameA "::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const"

// ---------------------------------------------------------------- identity

VOP_ASSIGN_OBJECT( vop_IdentityVecMap )

vop_IdentityVecMap& vop_IdentityVecMap::operator=( const vop_IdentityVecMap& ) { return *this; }

const ets_VectorMap& vop_IdentityVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	outVecA = inVecA;
	return *this;
}

// ---------------------------------------------------------------- add

VOP_ASSIGN_OBJECT( vop_AddVecMap )

vop_AddVecMap& vop_AddVecMap::operator=( const vop_AddVecMap& mapA )
{
	// Assigning a map to itself skips the vector copy; scalar members, as in vop_ScaleVecMap, need
	// no such test.
	if( this != &mapA ) vecE = mapA.vecE;
	return *this;
}

esm_OutStream& vop_AddVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeHead( outA, classId(), 100 );
	vop_writeObjectField( outA, "vec = ", vecE );
	return outA;
}

esm_InStream& vop_AddVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vop_readObjectField( inA, "vec =", vecE );
	return inA;
}

const ets_VectorMap& vop_AddVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	// The input is copied first and the offset added in place, so vecE (1, 2) turns (10, 20) into
	// (11, 22).
	outVecA = inVecA;
	outVecA += vecE;
	return *this;
}

// ---------------------------------------------------------------- scale

VOP_ASSIGN_OBJECT( vop_ScaleVecMap )

vop_ScaleVecMap& vop_ScaleVecMap::operator=( const vop_ScaleVecMap& mapA )
{
	factorE = mapA.factorE;
	return *this;
}

esm_OutStream& vop_ScaleVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeHead( outA, classId(), 100 );
	vop_writeField( outA, "factor = ", factorE );
	return outA;
}

esm_InStream& vop_ScaleVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vop_readField( inA, "factor =", factorE );
	return inA;
}

const ets_VectorMap& vop_ScaleVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	outVecA = inVecA;
	// Works on the copy alone, so the input is no longer needed here: factor 0.5 turns (2, 4) into
	// (1, 2).
	for( int32 iL = 0; iL < outVecA.size(); iL++ ) outVecA[ iL ] *= factorE;
	return *this;
}

// ---------------------------------------------------------------- unit length

VOP_ASSIGN_OBJECT( vop_L2NormVecMap )

vop_L2NormVecMap& vop_L2NormVecMap::operator=( const vop_L2NormVecMap& ) { return *this; }

// The class has no fields; the version is still written so that read finds the same head as for
// the other stored maps.
esm_OutStream& vop_L2NormVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeHead( outA, classId(), 100 );
	return outA;
}

esm_InStream& vop_L2NormVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

const ets_VectorMap& vop_L2NormVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	outVecA = inVecA;
	double sL = 0.0;
	for( int32 iL = 0; iL < inVecA.size(); iL++ )
	{
		// Each square is rounded to float before it enters the double sum. Squaring in double
		// instead would shift the last digits of the results.
		const float qL = inVecA[ iL ] * inVecA[ iL ];
		sL += double( qL );
	}
	const double normL = std::sqrt( sL );
	// A length of 1e-30 or less leaves the plain copy in place, which keeps the division away from
	// zero. Otherwise (3, 4) has length 5, is multiplied by 0.2 and becomes about (0.6, 0.8).
	if( normL > 1e-30 )
	{
		const float fL = float( 1.0 / normL );
		for( int32 iL = 0; iL < outVecA.size(); iL++ ) outVecA[ iL ] *= fL;
	}
	return *this;
}

// ---------------------------------------------------------------- sub vector

VOP_ASSIGN_OBJECT( vop_SubVecMap )

vop_SubVecMap& vop_SubVecMap::operator=( const vop_SubVecMap& mapA )
{
	offsE = mapA.offsE;
	sizeE = mapA.sizeE;
	return *this;
}

esm_OutStream& vop_SubVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeHead( outA, classId(), 100 );
	vop_writeField( outA, "offs = ", offsE );
	vop_writeField( outA, "size = ", sizeE );
	return outA;
}

esm_InStream& vop_SubVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vop_readField( inA, "offs =", offsE );
	vop_readField( inA, "size =", sizeE );
	return inA;
}

const ets_VectorMap& vop_SubVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const int32 nL = inVecA.size();
	// With 10 inputs, offset 4 and size -1 the length is 6, elements 4 to 9. An offset equal to
	// the input size gives an empty result, and one beyond it a negative length, which the next
	// check refuses.
	const int32 lengthL = sizeE == -1 ? nL - offsE : sizeE;
	// a negative offset or length would read before the input
	if( offsE < 0 || lengthL < 0 ) throw ert_Error( "%s:\noffs(%i) and size(%i) must not be negative", VOP_SIG( vop_SubVecMap ), offsE, lengthL );
	// The sum is formed in 64 bits, since an offset near the int32 limit plus a size would wrap to
	// a negative number and pass the test.
	if( int64( offsE ) + lengthL > nL ) throw ert_Error( "%s:\noffs(%i) + size(%i) > inVecA.size()(%i)", VOP_SIG( vop_SubVecMap ), offsE, lengthL, nL );
	outVecA.size( lengthL );
	for( int32 iL = 0; iL < lengthL; iL++ ) outVecA[ iL ] = inVecA[ offsE + iL ];
	return *this;
}

// ---------------------------------------------------------------- quadratic and cubic expansions

VOP_ASSIGN_OBJECT( vop_SquVecMap )

vop_SquVecMap& vop_SquVecMap::operator=( const vop_SquVecMap& ) { return *this; }

esm_OutStream& vop_SquVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeHead( outA, classId(), 100 );
	return outA;
}

esm_InStream& vop_SquVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

// Writes the constant 1, then for each element the element itself followed by its products with
// itself and all later ones. Starting the inner loop at iL gives every pair once: x0 x1 appears,
// x1 x0 does not. Two inputs give 1, x0, x0 x0, x0 x1, x1, x1 x1. Whatever uses the result by
// position depends on this interleaved order.
const ets_VectorMap& vop_SquVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const int64 nL = inVecA.size();
	// For n = 2 this is 3 * 4 / 2 = 6. The product is taken in 64 bits because the count outgrows
	// int32 from 65535 inputs on, where it is 2147516416; 65534 inputs still fit.
	const int64 countL = ( nL + 1 ) * ( nL + 2 ) / 2;
	if( countL > 0x7FFFFFFF ) throw ert_Error( "%s:\ninput of %i elements is too long", VOP_SIG( vop_SquVecMap ), int32( nL ) );
	// The size must match the number of kL steps below exactly. Filling a local vector also lets
	// inVecA and outVecA be the same object.
	ets_FloatVec outL( static_cast< int32 >( countL ) );
	int32 kL = 0;
	outL[ kL++ ] = 1.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		outL[ kL++ ] = inVecA[ iL ];
		for( int32 jL = iL; jL < nL; jL++ ) outL[ kL++ ] = inVecA[ iL ] * inVecA[ jL ];
	}
	outVecA = outL;
	return *this;
}

VOP_ASSIGN_OBJECT( vop_CubVecMap )

vop_CubVecMap& vop_CubVecMap::operator=( const vop_CubVecMap& ) { return *this; }

esm_OutStream& vop_CubVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeHead( outA, classId(), 100 );
	return outA;
}

esm_InStream& vop_CubVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

// Extends the quadratic scheme by one level: each pair product is followed at once by its triple
// products. The indices run iL <= jL <= lL, so each monomial occurs once. Two inputs give 1, x0,
// x0 x0, x0 x0 x0, x0 x0 x1, x0 x1, x0 x1 x1, x1, x1 x1, x1 x1 x1.
const ets_VectorMap& vop_CubVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const int64 nL = inVecA.size();
	// Counts the monomials up to degree three, for n = 2 it is 3 * 4 * 5 / 6 = 10, the number of
	// elements the loops below write.
	const int64 countL = ( nL + 1 ) * ( nL + 2 ) * ( nL + 3 ) / 6;
	if( countL > 0x7FFFFFFF ) throw ert_Error( "%s:\ninput of %i elements is too long", VOP_SIG( vop_CubVecMap ), int32( nL ) );
	ets_FloatVec outL( static_cast< int32 >( countL ) );
	int32 kL = 0;
	outL[ kL++ ] = 1.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		outL[ kL++ ] = inVecA[ iL ];
		for( int32 jL = iL; jL < nL; jL++ )
		{
			// The pair product is stored and then reused as the left factor of its triples, which
			// also fixes the order of rounding.
			const float pL = inVecA[ iL ] * inVecA[ jL ];
			outL[ kL++ ] = pL;
			for( int32 lL = jL; lL < nL; lL++ ) outL[ kL++ ] = pL * inVecA[ lL ];
		}
	}
	outVecA = outL;
	return *this;
}

// ---------------------------------------------------------------- pair averages

VOP_ASSIGN_OBJECT( vop_PairAvgVecMap )

vop_PairAvgVecMap& vop_PairAvgVecMap::operator=( const vop_PairAvgVecMap& mapA )
{
	offsE = mapA.offsE;
	phsAvgE = mapA.phsAvgE;
	return *this;
}

esm_OutStream& vop_PairAvgVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeHead( outA, classId(), 101 );
	vop_writeField( outA, "offs = ", offsE );
	vop_writeField( outA, "phs avg = ", phsAvgE );
	return outA;
}

esm_InStream& vop_PairAvgVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	vop_readField( inA, "offs =", offsE );
	// Version 100 streams have no such field. The reset keeps a value from earlier use of this
	// object from surviving the read.
	phsAvgE = false;
	if( versionL >= 101 ) vop_readField( inA, "phs avg =", phsAvgE );
	return inA;
}

// Averages elements dL apart, block by block: dL first partners, then their dL second partners.
// Distance 2 on 8 elements pairs (0,2), (1,3), (4,6), (5,7) and yields 4 values. Distance -1
// stands for half the input, a single block. An explicit distance of 0 is refused, since no pair
// would have two different members.
const ets_VectorMap& vop_PairAvgVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const char* sigL = VOP_SIG( vop_PairAvgVecMap );
	if( offsE == 0 ) throw ert_Error( "%s:\noffsE == 0", sigL );
	if( offsE < -1 ) throw ert_Error( "%s:\noffsE (%i) < -1", sigL, offsE );
	const int32 nL = inVecA.size();
	const int32 hL = nL / 2;
	const int32 dL = offsE == -1 ? hL : offsE;
	// Up to half the input, blocks use each element once and give nL / 2 averages. Beyond half
	// there is one partial block: 6 elements at distance 4 give 6 - 4 = 2 pairs, (0,4) and (1,5).
	// A distance of the input size or more gives an empty result.
	const int32 countL = offsE > hL ? nL - offsE : hL;
	ets_FloatVec outL( countL > 0 ? countL : 0 );
	int32 jL = 0;
	for( int32 kL = 0; kL < countL; kL++, jL++ )
	{
		// After dL pairs jL stands on the second partners, which are already used, so it jumps
		// over them. dL cannot be 0 here: that needs an input of fewer than two elements, and then
		// the loop does not run. With 6 elements at distance 2 the jump lands on 4, whose partner
		// 6 does not exist, and the check below throws.
		if( jL % ( 2 * dL ) == dL ) jL += dL; // next block
		// a size that is no multiple of the block would read past the input
		if( jL + dL >= nL ) throw ert_Error( "%s:\ninput size (%i) does not fit pair distance %i", sigL, nL, dL );
		const float aL = inVecA[ jL ], bL = inVecA[ jL + dL ];
		float mL = ( aL + bL ) * 0.5f;
		// Two angles more than pi apart are closer across the wrap at +-pi, so the plain mean
		// points the opposite way and is turned by pi. For 3.1 and -2.9 the mean 0.1 becomes about
		// -3.04. Choosing the direction by sign keeps results within +-pi for inputs in that
		// range.
		if( phsAvgE && std::fabs( double( bL ) - double( aL ) ) > 3.141592653589793 ) mL = mL < 0.0f ? mL + 3.1415927f : mL - 3.1415927f;
		outL[ kL ] = mL;
	}
	outVecA = outL;
	return *this;
}

// ---------------------------------------------------------------- sub-space projection

VOP_ASSIGN_OBJECT( vop_PrjVecMap )

vop_PrjVecMap& vop_PrjVecMap::operator=( const vop_PrjVecMap& mapA )
{
	if( this == &mapA ) return *this;
	subSpaceE = mapA.subSpaceE;
	intoSubSpaceE = mapA.intoSubSpaceE;
	adjVecE = mapA.adjVecE;
	return *this;
}

esm_OutStream& vop_PrjVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeHead( outA, classId(), 101 );
	// The padding lines the values up in text; read expects the label only up to the equals sign.
	if( outA.isText() ) outA.write( "sub space =      " );
	subSpaceE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	vop_writeField( outA, "into sub space = ", intoSubSpaceE );
	vop_writeObjectField( outA, "adj vec =        ", adjVecE );
	return outA;
}

esm_InStream& vop_PrjVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	if( inA.isText() ) inA.expect( "sub space =" );
	subSpaceE.read( inA );
	vop_readField( inA, "into sub space =", intoSubSpaceE );
	vop_readObjectField( inA, "adj vec =", adjVecE );
	if( versionL < 101 )
	{
		// Older streams end with one more field. It has to be read even though it is not kept, or
		// the next object would start at the wrong position; only the value -1 is accepted.
		int32 dimL = -1;
		vop_readField( inA, "sub space dim =", dimL );
		if( dimL != -1 ) inA.error( "%s:subSpaceDim != -1 no longer supported", "esm_InStream& vop_PrjVecMap::read( esm_InStream& inA )" );
	}
	return inA;
}

// Resolves the basis, checks its rows against the input, then either returns one coefficient per
// row or subtracts the part of the input lying along the rows. For the single row (1, 0) and input
// (3, 4) the first gives (3), the second (0, 4). A null or foreign sub-space object is refused.
const ets_VectorMap& vop_PrjVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const char* sigL = VOP_SIG( vop_PrjVecMap );
	const ebs_Object* oL = subSpaceE.ptr();
	// the basis rows: those of a float matrix, or the rows of a compact matrix as float vectors
	ets_FloatMat compactRowsL;
	// A float matrix is used in place without a copy. compactRowsL is declared outside the branch
	// because this pointer may refer to it until the end of the method.
	const ets_FloatMat* basisPtrL = nullptr;
	if( oL != nullptr && oL->isKindOf( ebs_classId( ets_FloatMat_ID ) ) ) basisPtrL = static_cast< const ets_FloatMat* >( oL );
	else if( oL != nullptr && oL->isKindOf( ebs_classId( ets_CompactMat_ID ) ) )
	{
		const ets_CompactMat& matL = static_cast< const ets_CompactMat& >( *oL );
		compactRowsL = ets_FloatMat( matL.widthE, matL.heightE );
		for( int32 rL = 0; rL < matL.heightE; rL++ ) compactRowsL[ rL ] = matL.denseRow( rL );
		basisPtrL = &compactRowsL;
	}
	else throw ert_Error( "%s:\ninvalid sub-space object '%s'", sigL, oL == nullptr ? "NULL" : oL->classId().nameE );
	const ets_FloatMat& basisL = *basisPtrL;
	const int32 nL = inVecA.size();
	// Only rows shorter than the input are refused, since the sums index them up to nL. Of a
	// longer row the first nL elements count.
	for( int32 rL = 0; rL < basisL.height(); rL++ )
		if( basisL[ rL ].size() < nL ) throw ert_Error( "%s:\nsub-space row %i has %i elements, the input %i", sigL, rL, basisL[ rL ].size(), nL );
	ets_FloatVec outL;
	if( intoSubSpaceE )
	{
		// the coefficients of the rows
		outL.size( basisL.height() );
		for( int32 rL = 0; rL < basisL.height(); rL++ )
		{
			float cL = 0.0f;
			for( int32 iL = 0; iL < nL; iL++ ) cL += basisL[ rL ][ iL ] * inVecA[ iL ];
			outL[ rL ] = cL;
		}
	}
	else
	{
		outL = inVecA;
		// Coefficients are taken from the untouched input, not from the partly reduced outL. The
		// result is therefore free of the sub space only if the rows are orthonormal; a row of
		// length 2 would be subtracted four times over.
		for( int32 rL = 0; rL < basisL.height(); rL++ )
		{
			float cL = 0.0f;
			for( int32 iL = 0; iL < nL; iL++ ) cL += basisL[ rL ][ iL ] * inVecA[ iL ];
			for( int32 iL = 0; iL < nL; iL++ ) outL[ iL ] -= cL * basisL[ rL ][ iL ];
		}
	}
	// Added after the projection, so adjVecE belongs to the output: one value per basis row when
	// projecting into the sub space, otherwise one per input element.
	outL += adjVecE;
	outVecA = outL;
	return *this;
}

// ---------------------------------------------------------------- chain and parallel arrays

VOP_ASSIGN_OBJECT( vop_VecMapPrlArrVecMap )

ebs_Object& vop_VecMapArrChnVecMap::operator=( const ebs_Object& objectA )
{
	// This class writes its object assignment by hand, because besides its own kind it takes a
	// collection, whose elements become the members. Their types are not checked here but by
	// vop_element when the map is applied.
	if( objectA.isKindOf( classId() ) ) return operator=( static_cast< const vop_VecMapArrChnVecMap& >( objectA ) );
	// any object collection gives the map array
	if( objectA.isKindOf( ebs_classId( ebs_ObjectCollection_ID ) ) )
	{
		mapArrE.assign( static_cast< const ebs_ObjectCollection& >( objectA ), 0 );
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& vop_VecMapArrChnVecMap::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

// The low 12 bits of a class id are its position in the library's table.
const ebs_ClassId& vop_VecMapArrChnVecMap::classId() const { return vop_classIdArrG[ vop_VecMapArrChnVecMap_ID & 0xFFF ]; }

vop_VecMapArrChnVecMap& vop_VecMapArrChnVecMap::operator=( const vop_VecMapArrChnVecMap& mapA )
{
	if( this != &mapA ) mapArrE = mapA.mapArrE;
	return *this;
}

esm_OutStream& vop_VecMapArrChnVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeMapArr( outA, classId(), mapArrE );
	return outA;
}

esm_InStream& vop_VecMapArrChnVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	vop_readMapArr( inA, classId(), mapArrE, "esm_InStream& vop_VecMapArrChnVecMap::read( esm_InStream& inA )" );
	return inA;
}

const ets_VectorMap& vop_VecMapArrChnVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const char* sigL = VOP_SIG( vop_VecMapArrChnVecMap );
	const int32 countL = mapArrE.size();
	// An empty chain acts as the identity, while an empty parallel array yields an empty vector.
	if( countL == 0 )
	{
		outVecA = inVecA;
		return *this;
	}
	ets_FloatVec tL = inVecA;
	for( int32 iL = 0; iL < countL; iL++ )
	{
		// Each member gets a fresh output, so none writes into the vector it is reading. Adding 1
		// and then scaling by 2 takes 3 to 4 and then 8; the reverse order would give 7.
		ets_FloatVec nextL;
		vop_element( mapArrE, iL, sigL ).map( tL, nextL );
		tL = nextL;
	}
	outVecA = tL;
	return *this;
}

vop_VecMapPrlArrVecMap& vop_VecMapPrlArrVecMap::operator=( const vop_VecMapPrlArrVecMap& mapA )
{
	if( this != &mapA ) mapArrE = mapA.mapArrE;
	return *this;
}

esm_OutStream& vop_VecMapPrlArrVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vop_writeMapArr( outA, classId(), mapArrE );
	return outA;
}

esm_InStream& vop_VecMapPrlArrVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	vop_readMapArr( inA, classId(), mapArrE, "esm_InStream& vop_VecMapPrlArrVecMap::read( esm_InStream& inA )" );
	return inA;
}

const ets_VectorMap& vop_VecMapPrlArrVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const char* sigL = VOP_SIG( vop_VecMapPrlArrVecMap );
	ets_FloatVec outL;
	for( int32 iL = 0; iL < mapArrE.size(); iL++ )
	{
		// Every member sees the original input, not its predecessor's result, and the parts may
		// differ in length. An identity and a sub vector from offset 1 turn (5, 6) into (5, 6, 6).
		const ets_FloatVec partL = vop_element( mapArrE, iL, sigL ).map( inVecA );
		for( int32 kL = 0; kL < partL.size(); kL++ ) outL.append( partL[ kL ] );
	}
	outVecA = outL;
	return *this;
}
