#include "vqc_VecMaps.h"

#include <cmath>
#include <vector>
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_Matrices.h"
#include "vqc_Cue.h"

namespace
{
	/** objectA as a TypeA (the map's own class or a derived one), else the conversion error */
	template< class TypeA > const TypeA& sameKind( const ebs_Object& objectA, const TypeA& targetA, const char* signatureA )
	{
		if( !objectA.isKindOf( targetA.classId() ) ) ebs_throwCannotConvert( signatureA, objectA, targetA.classId() );
		return static_cast< const TypeA& >( objectA );
	}

	/** element iA of the array as a vector map (an empty or foreign element is an error) */
	const ets_VectorMap& vectorMap( const ebs_ObjectArr& arrA, int32 iA )
	{
		return static_cast< const ets_VectorMap& >( arrA[ iA ].object( ets_classIdArrG[ ets_VectorMap_ID & 0xFFF ] ) );
	}

	void writeMapArr( esm_OutStream& outA, const ebs_ObjectArr& arrA )
	{
		if( outA.isText() ) outA.write( "vec map arr = " );
		arrA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	/** the labelled array, or in text a list of object references up to "end_of_list" */
	void readMapArr( esm_InStream& inA, ebs_ObjectArr& arrA, const char* sigA )
	{
		ebs_ObjectArr arrL;
		if( !inA.isText() || inA.tryRead( "vec map arr =" ) )
		{
			arrL.read( inA );
		}
		else
		{
			while( !inA.tryRead( "end_of_list" ) )
			{
				if( inA.eof() ) inA.error( "%s: 'end_of_list' expected", sigA );
				arrL.append().read( inA );
			}
		}
		arrA = arrL;
	}
}

// ---------------------------------------------------------------- identity

const ebs_ClassId& vqc_IdentityVecMap::classId() const { return vqc_cid( vqc_IdentityVecMap_ID ); }

ebs_Object& vqc_IdentityVecMap::operator=( const ebs_Object& objectA )
{
	sameKind( objectA, *this, "ebs_Object& vqc_IdentityVecMap::operator=( const ebs_Object& objectA ) " );
	return *this;
}

const ets_VectorMap& vqc_IdentityVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	outVecA = inVecA;
	return *this;
}

// ---------------------------------------------------------------- unit length

const ebs_ClassId& vqc_L2NormVecMap::classId() const { return vqc_cid( vqc_L2NormVecMap_ID ); }

ebs_Object& vqc_L2NormVecMap::operator=( const ebs_Object& objectA )
{
	sameKind( objectA, *this, "ebs_Object& vqc_L2NormVecMap::operator=( const ebs_Object& objectA ) " );
	return *this;
}

esm_OutStream& vqc_L2NormVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	return outA;
}

esm_InStream& vqc_L2NormVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

const ets_VectorMap& vqc_L2NormVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	double sL = 0.0;
	for( int32 iL = 0; iL < inVecA.size(); iL++ ) sL += double( inVecA[ iL ] ) * double( inVecA[ iL ] );
	double normL = std::sqrt( sL );
	outVecA = inVecA;
	if( normL > 1e-30 )
	{
		float invL = float( 1.0 / normL );
		for( int32 iL = 0; iL < outVecA.size(); iL++ ) outVecA[ iL ] *= invL;
	}
	return *this;
}

// ---------------------------------------------------------------- scale

const ebs_ClassId& vqc_ScaleVecMap::classId() const { return vqc_cid( vqc_ScaleVecMap_ID ); }

ebs_Object& vqc_ScaleVecMap::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vqc_ScaleVecMap::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vqc_ScaleVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "factor = " );
	outA.write( factorE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vqc_ScaleVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "factor =" );
	inA.read( factorE );
	return inA;
}

const ets_VectorMap& vqc_ScaleVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	outVecA = inVecA;
	for( int32 iL = 0; iL < outVecA.size(); iL++ ) outVecA[ iL ] *= factorE;
	return *this;
}

// ---------------------------------------------------------------- add

const ebs_ClassId& vqc_AddVecMap::classId() const { return vqc_cid( vqc_AddVecMap_ID ); }

ebs_Object& vqc_AddVecMap::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vqc_AddVecMap::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vqc_AddVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "vec = " );
	vecE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vqc_AddVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "vec =" );
	ets_FloatVec vecL;
	vecL.read( inA );
	vecE = vecL;
	return inA;
}

const ets_VectorMap& vqc_AddVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	if( vecE.size() == 0 ) { outVecA = inVecA; return *this; }
	if( inVecA.size() == 0 ) { outVecA = vecE; return *this; }
	if( inVecA.size() != vecE.size() )
		throw ert_Error( "%s:\nvectors differ in size (%i vs. %i)",
		                 "const ets_VectorMap& vqc_AddVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const",
		                 inVecA.size(), vecE.size() );
	outVecA = inVecA;
	for( int32 iL = 0; iL < outVecA.size(); iL++ ) outVecA[ iL ] += vecE[ iL ];
	return *this;
}

// ---------------------------------------------------------------- sub vector

const ebs_ClassId& vqc_SubVecMap::classId() const { return vqc_cid( vqc_SubVecMap_ID ); }

ebs_Object& vqc_SubVecMap::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vqc_SubVecMap::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vqc_SubVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "offs = " );
	outA.write( offsE );
	if( outA.isText() ) outA.write( "\nsize = " );
	outA.write( sizeE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vqc_SubVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vqc_SubVecMap mapL;
	if( inA.isText() ) inA.expect( "offs =" );
	inA.read( mapL.offsE );
	if( inA.isText() ) inA.expect( "size =" );
	inA.read( mapL.sizeE );
	if( mapL.offsE < 0 || mapL.sizeE < -1 )
		throw ert_Error( "%s:\noffs (%i) and size (%i) out of range", "esm_InStream& vqc_SubVecMap::read( esm_InStream& inA )", mapL.offsE,
		                 mapL.sizeE );
	operator=( mapL );
	return inA;
}

const ets_VectorMap& vqc_SubVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	if( offsE < 0 || sizeE < -1 )
		throw ert_Error( "%s:\noffs (%i) and size (%i) out of range",
		                 "const ets_VectorMap& vqc_SubVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const", offsE, sizeE );
	int32 nL = inVecA.size();
	int32 startL = offsE < nL ? offsE : nL;
	int32 sizeL = sizeE == -1 ? nL : sizeE;
	int32 lenL = sizeL < nL - startL ? sizeL : nL - startL;
	ets_FloatVec outL( lenL );
	for( int32 iL = 0; iL < lenL; iL++ ) outL[ iL ] = inVecA[ startL + iL ];
	outVecA = outL;
	return *this;
}

// ---------------------------------------------------------------- pair averages

const ebs_ClassId& vqc_PairAvgVecMap::classId() const { return vqc_cid( vqc_PairAvgVecMap_ID ); }

ebs_Object& vqc_PairAvgVecMap::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vqc_PairAvgVecMap::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vqc_PairAvgVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	if( outA.isText() ) outA.write( "offs = " );
	outA.write( offsE );
	if( outA.isText() ) outA.write( "\nphs avg = " );
	outA.write( phsAvgE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vqc_PairAvgVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101, true );
	vqc_PairAvgVecMap mapL;
	if( inA.isText() ) inA.expect( "offs =" );
	inA.read( mapL.offsE );
	if( versionL >= 101 )
	{
		if( inA.isText() ) inA.expect( "phs avg =" );
		inA.read( mapL.phsAvgE );
	}
	operator=( mapL );
	return inA;
}

const ets_VectorMap& vqc_PairAvgVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const char* sigL = "const ets_VectorMap& vqc_PairAvgVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const";
	if( offsE == 0 ) throw ert_Error( "%s:\noffsE == 0", sigL );
	int32 nL = inVecA.size();
	int32 hL = nL / 2;
	int32 oL = offsE == -1 ? hL : offsE;
	int32 cL = offsE > hL ? nL - offsE : hL;
	if( oL < 0 ) throw ert_Error( "%s:\noffs (%i) out of range", sigL, offsE );
	// the second element of the last pair must lie inside the input
	if( cL > 0 && ( int64( cL - 1 ) / oL ) * 2 * oL + ( cL - 1 ) % oL + oL >= nL )
		throw ert_Error( "%s:\ninput size (%i) does not hold the pairs of offs %i", sigL, nL, oL );
	const float piL = 3.1415927f;
	ets_FloatVec outL( cL );
	for( int32 kL = 0; kL < cL; kL++ )
	{
		int32 iL = ( kL / oL ) * 2 * oL + kL % oL;
		float aL = inVecA[ iL ];
		float bL = inVecA[ iL + oL ];
		float mL = ( aL + bL ) * 0.5f;
		if( phsAvgE && std::fabs( bL - aL ) > piL ) mL = mL < 0.0f ? mL + piL : mL - piL;
		outL[ kL ] = mL;
	}
	outVecA = outL;
	return *this;
}

// ---------------------------------------------------------------- chain and parallel arrays

const ebs_ClassId& vqc_VecMapArrChnVecMap::classId() const { return vqc_cid( vqc_VecMapArrChnVecMap_ID ); }

ebs_Object& vqc_VecMapArrChnVecMap::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vqc_VecMapArrChnVecMap::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vqc_VecMapArrChnVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeMapArr( outA, vecMapArrE );
	return outA;
}

esm_InStream& vqc_VecMapArrChnVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readMapArr( inA, vecMapArrE, "esm_InStream& vqc_VecMapArrChnVecMap::read( esm_InStream& inA )" );
	return inA;
}

const ets_VectorMap& vqc_VecMapArrChnVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	ets_FloatVec vL = inVecA;
	for( int32 iL = 0; iL < vecMapArrE.size(); iL++ ) vL = vectorMap( vecMapArrE, iL ).map( vL );
	outVecA = vL;
	return *this;
}

const ebs_ClassId& vqc_VecMapPrlArrVecMap::classId() const { return vqc_cid( vqc_VecMapPrlArrVecMap_ID ); }

ebs_Object& vqc_VecMapPrlArrVecMap::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vqc_VecMapPrlArrVecMap::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vqc_VecMapPrlArrVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeMapArr( outA, vecMapArrE );
	return outA;
}

esm_InStream& vqc_VecMapPrlArrVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readMapArr( inA, vecMapArrE, "esm_InStream& vqc_VecMapPrlArrVecMap::read( esm_InStream& inA )" );
	return inA;
}

const ets_VectorMap& vqc_VecMapPrlArrVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	ets_FloatVec outL;
	for( int32 iL = 0; iL < vecMapArrE.size(); iL++ )
	{
		ets_FloatVec partL = vectorMap( vecMapArrE, iL ).map( inVecA );
		int32 atL = outL.size();
		outL.size( atL + partL.size(), true );
		for( int32 jL = 0; jL < partL.size(); jL++ ) outL[ atL + jL ] = partL[ jL ];
	}
	outVecA = outL;
	return *this;
}

// ---------------------------------------------------------------- sub-space projection

const ebs_ClassId& vqc_PrjVecMap::classId() const { return vqc_cid( vqc_PrjVecMap_ID ); }

vqc_PrjVecMap& vqc_PrjVecMap::operator=( const vqc_PrjVecMap& mapA )
{
	if( &mapA == this ) return *this;
	subSpaceE = mapA.subSpaceE;
	intoSubSpaceE = mapA.intoSubSpaceE;
	adjVecE = mapA.adjVecE;
	return *this;
}

ebs_Object& vqc_PrjVecMap::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vqc_PrjVecMap::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vqc_PrjVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	if( outA.isText() ) outA.write( "sub space = " );
	subSpaceE.write( outA );
	if( outA.isText() ) outA.write( "\ninto sub space = " );
	outA.write( intoSubSpaceE );
	if( outA.isText() ) outA.write( "\nadj vec = " );
	adjVecE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vqc_PrjVecMap::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vqc_PrjVecMap::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101, true );
	vqc_PrjVecMap mapL;
	if( inA.isText() ) inA.expect( "sub space =" );
	mapL.subSpaceE.read( inA );
	if( inA.isText() ) inA.expect( "into sub space =" );
	inA.read( mapL.intoSubSpaceE );
	if( inA.isText() ) inA.expect( "adj vec =" );
	mapL.adjVecE.read( inA );
	if( versionL < 101 )
	{
		int32 dimL = -1;
		if( inA.isText() ) inA.expect( "sub space dim =" );
		inA.read( dimL );
		if( dimL != -1 ) throw ert_Error( "%s:subSpaceDim != -1 no longer supported", sigL );
	}
	operator=( mapL );
	return inA;
}

const ets_VectorMap& vqc_PrjVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const char* sigL = "const ets_VectorMap& vqc_PrjVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const";
	const int32 nL = inVecA.size();
	const ebs_Object* spaceL = subSpaceE.ptr();
	ets_FloatVec outL( inVecA );
	if( intoSubSpaceE )
	{
		if( spaceL == nullptr ) outL *= 0.0f;
	}
	else if( spaceL != nullptr )
	{
		// the basis vectors in order; every one must be as long as the input
		std::vector< ets_FloatVec > basisL;
		if( spaceL->isKindOf( ets_classIdArrG[ ets_FloatMat_ID & 0xFFF ] ) )
		{
			const ets_FloatMat& matL = static_cast< const ets_FloatMat& >( *spaceL );
			for( int32 rL = 0; rL < matL.height(); rL++ ) basisL.push_back( matL[ rL ] );
		}
		else if( spaceL->isKindOf( ets_classIdArrG[ ets_CompactMat_ID & 0xFFF ] ) )
		{
			const ets_CompactMat& matL = static_cast< const ets_CompactMat& >( *spaceL );
			for( int32 rL = 0; rL < matL.heightE; rL++ ) basisL.push_back( matL.denseRow( rL ) );
		}
		else
		{
			throw ert_Error( "%s:\ninvalid sub-space object '%s'", sigL, spaceL->classId().nameE );
		}
		for( size_t rL = 0; rL < basisL.size(); rL++ )
		{
			const ets_FloatVec& bL = basisL[ rL ];
			if( bL.size() != nL )
				throw ert_Error( "%s:\nsub-space vector %i has %i elements, the input %i", sigL, int32( rL ), bL.size(), nL );
			// the coefficient is always taken against the input, not the running result
			float cL = 0.0f;
			for( int32 jL = 0; jL < nL; jL++ ) cL += bL[ jL ] * inVecA[ jL ];
			for( int32 jL = 0; jL < nL; jL++ ) outL[ jL ] -= cL * bL[ jL ];
		}
	}
	if( adjVecE.size() > 0 ) outL += adjVecE;
	outVecA = outL;
	return *this;
}

// ---------------------------------------------------------------- band spectrum

const ebs_ClassId& vqc_Fd2AbsVecMap::classId() const { return vqc_cid( vqc_Fd2AbsVecMap_ID ); }

ebs_Object& vqc_Fd2AbsVecMap::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vqc_Fd2AbsVecMap::operator=( const ebs_Object& objectA ) " ) );
}
