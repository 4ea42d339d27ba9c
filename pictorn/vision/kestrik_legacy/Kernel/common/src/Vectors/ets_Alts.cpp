/*
 * Implements storable vector maps: a normaliser, chains that run a collection of maps one after
 * the other, and affine maps with a dense, sparse or compact matrix. Assignment from a general
 * ebs_Object looks at the class of the source and copies, converts or throws. Storing goes through
 * shared helpers, so the affine classes have one layout and the two chain classes another. A chain
 * keeps its maps behind a reference; when that is unset, mapping hands the input through.
 */
#include "ets_Alts.h"

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "ets_AltForm.h"
#include "ets_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// The low 12 bits of a class id are its index in the table, so 0x101B picks entry 27.
	const ebs_ClassId& ets_cid( uint32 idA ) { return ets_classIdArrG[ idA & 0xFFF ]; }

	template< class Alt > void ets_writeAlt( const Alt& altA, esm_OutStream& outA )
	{
		// The qualified call reaches the base version directly. A plain altA.write would dispatch
		// to the derived write, which calls this helper again without end.
		altA.ebs_Object::write( outA );
		ebs_writeVersion( outA, altA.classId(), 100, true );
		ets_writeAltBody( altA, outA );
	}

	template< class Alt > void ets_readAlt( Alt& altA, esm_InStream& inA )
	{
		// Base part, version and body have to be read in the order ets_writeAlt puts them out; the
		// qualified call avoids the same recursion.
		altA.ebs_Object::read( inA );
		ebs_version( inA, altA.classId(), 100, true );
		ets_readAltBody( altA, inA );
	}

	// Only the reference to the collection is written, not a separate count or list of maps. The
	// base call is qualified because chainA.write would come back here.
	void ets_writeChain( const ebs_Object& chainA, const ebs_ObjectRef& refA, esm_OutStream& outA )
	{
		chainA.ebs_Object::write( outA );
		ebs_writeVersion( outA, chainA.classId(), 100, true );
		if( outA.isText() ) outA.write( "map arr ref = " );
		refA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	void ets_readChain( ebs_Object& chainA, ebs_ObjectRef& refA, esm_InStream& inA )
	{
		chainA.ebs_Object::read( inA );
		ebs_version( inA, chainA.classId(), 100, true );
		if( inA.isText() ) inA.expect( "map arr ref =" );
		refA.read( inA );
	}

	/** a chain takes another chain of its class or any collection of maps */
	template< class Chain > ebs_Object& ets_assignChain( Chain& chainA, uint32 chainIdA, const ebs_Object& objectA, const char* signatureA )
	{
		// Tested before the collection case: a source chain hands over its own mapArrRef, whereas
		// a collection becomes the target of the reference itself.
		if( objectA.isKindOf( ets_cid( chainIdA ) ) ) return chainA.operator=( static_cast< const Chain& >( objectA ) );
		if( objectA.isKindOf( ebs_classId( ebs_ObjectCollection_ID ) ) )
		{
			chainA.mapArrRef = objectA;
			return chainA;
		}
		// Has to leave by throwing, since the function has no value to return after it.
		ebs_throwCannotConvert( signatureA, objectA, chainA.classId() );
	}

	// An unset reference is a valid empty chain, so there is nothing to load.
	void ets_loadChain( ebs_ObjectRef& refA )
	{
		if( refA.ptr() != nullptr ) refA.ptr()->loadFileRefs();
	}

	const ebs_ObjectCollection* ets_chainOf( const ebs_ObjectRef& refA )
	{
		const ebs_Object* pL = refA.ptr();
		// Null is answered before the typed access below, so that both map methods can treat an
		// unset reference as a chain of length 0.
		if( pL == nullptr ) return nullptr;
		return &static_cast< const ebs_ObjectCollection& >( refA.object( ebs_classId( ebs_ObjectCollection_ID ) ) );
	}
}

// ---------------------------------------------------------------- normaliser

const ebs_ClassId& ets_Normalizer::classId() const { return ets_cid( ets_Normalizer_ID ); }

ebs_Object& ets_Normalizer::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_Normalizer_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_Normalizer::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ets_Normalizer& >( objectA ) );
}

esm_OutStream& ets_Normalizer::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	return outA;
}

esm_InStream& ets_Normalizer::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

const ets_VectorMap& ets_Normalizer::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	// Works on the output, so the input keeps its values unless both are the same object. A zero
	// vector comes out unchanged, because normalize skips it.
	outVecA = inVecA;
	outVecA.normalize();
	return *this;
}

// ---------------------------------------------------------------- chains

const ebs_ClassId& ets_VectorMapArr::classId() const { return ets_cid( ets_VectorMapArr_ID ); }
const ebs_ClassId& ets_VectorMap2DArr::classId() const { return ets_cid( ets_VectorMap2DArr_ID ); }

ets_VectorMapArr& ets_VectorMapArr::operator=( const ets_VectorMapArr& arrA )
{
	// Takes over the reference held by the other chain; the maps are not visited here.
	if( &arrA != this ) mapArrRef = arrA.mapArrRef;
	return *this;
}

ebs_Object& ets_VectorMapArr::operator=( const ebs_Object& objectA )
{
	return ets_assignChain( *this, ets_VectorMapArr_ID, objectA, "ebs_Object& ets_VectorMapArr::operator=( const ebs_Object& objectA ) " );
}

void ets_VectorMapArr::loadFileRefs()
{
	ets_loadChain( mapArrRef );
}

const ets_VectorMap& ets_VectorMapArr::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const ebs_ObjectCollection* collL = ets_chainOf( mapArrRef );
	// Seeds the result, so a chain without maps returns its input.
	outVecA = inVecA;
	int32 nL = collL == nullptr ? 0 : collL->size();
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// The cast is unchecked: the collection may hold only ets_VectorMap objects.
		const ets_VectorMap& mL = static_cast< const ets_VectorMap& >( collL->object( iL ) );
		// Each map receives the result of the previous one, so order matters. A doubling map
		// followed by ets_Normalizer takes (3, 4) through (6, 8) to (0.6, 0.8).
		outVecA = mL.map( outVecA );
	}
	return *this;
}

esm_OutStream& ets_VectorMapArr::write( esm_OutStream& outA ) const
{
	ets_writeChain( *this, mapArrRef, outA );
	return outA;
}

esm_InStream& ets_VectorMapArr::read( esm_InStream& inA )
{
	ets_readChain( *this, mapArrRef, inA );
	return inA;
}

ets_VectorMap2DArr& ets_VectorMap2DArr::operator=( const ets_VectorMap2DArr& arrA )
{
	if( &arrA != this ) mapArrRef = arrA.mapArrRef;
	return *this;
}

ebs_Object& ets_VectorMap2DArr::operator=( const ebs_Object& objectA )
{
	return ets_assignChain( *this, ets_VectorMap2DArr_ID, objectA, "ebs_Object& ets_VectorMap2DArr::operator=( const ebs_Object& objectA ) " );
}

void ets_VectorMap2DArr::loadFileRefs()
{
	ets_loadChain( mapArrRef );
}

const ets_VectorMap2D& ets_VectorMap2DArr::map( const ets_Float2DVec& inVecA, ets_Float2DVec& outVecA ) const
{
	const ebs_ObjectCollection* collL = ets_chainOf( mapArrRef );
	// The steps run on a local vector and outVecA is written once at the end. The two arguments
	// may be the same object, and outVecA keeps its old value if a map throws.
	ets_Float2DVec vL = inVecA;
	int32 nL = collL == nullptr ? 0 : collL->size();
	// The elements have to be ets_VectorMap2D objects, as the cast does not test them.
	for( int32 iL = 0; iL < nL; iL++ ) vL = static_cast< const ets_VectorMap2D& >( collL->object( iL ) ).map( vL );
	outVecA = vL;
	return *this;
}

esm_OutStream& ets_VectorMap2DArr::write( esm_OutStream& outA ) const
{
	ets_writeChain( *this, mapArrRef, outA );
	return outA;
}

esm_InStream& ets_VectorMap2DArr::read( esm_InStream& inA )
{
	ets_readChain( *this, mapArrRef, inA );
	return inA;
}

// ---------------------------------------------------------------- affine maps

const ebs_ClassId& ets_FloatAlt::classId() const { return ets_cid( ets_FloatAlt_ID ); }
const ebs_ClassId& ets_SparseAlt::classId() const { return ets_cid( ets_SparseAlt_ID ); }
const ebs_ClassId& ets_CompactAlt::classId() const { return ets_cid( ets_CompactAlt_ID ); }

ets_FloatAlt& ets_FloatAlt::operator=( const ets_FloatAlt& altA )
{
	if( &altA == this ) return *this;
	mat = altA.mat;
	vec = altA.vec;
	return *this;
}

// Takes all three affine forms. The sparse and compact matrices are expanded to dense first, and
// any other class throws.
ebs_Object& ets_FloatAlt::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ets_cid( ets_FloatAlt_ID ) ) ) return operator=( static_cast< const ets_FloatAlt& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_SparseAlt_ID ) ) )
	{
		const ets_SparseAlt& sL = static_cast< const ets_SparseAlt& >( objectA );
		// The matrix is converted into a local before vec and mat are touched, so a conversion
		// that throws leaves the old pair intact.
		ets_FloatMat matL = sL.mat.dense();
		vec = sL.vec;
		mat = matL;
		return *this;
	}
	if( objectA.isKindOf( ets_cid( ets_CompactAlt_ID ) ) )
	{
		const ets_CompactAlt& cL = static_cast< const ets_CompactAlt& >( objectA );
		// The compact matrix goes through the sparse form on its way to the dense one.
		ets_FloatMat matL = cL.mat.sparse().dense();
		vec = cL.vec;
		mat = matL;
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& ets_FloatAlt::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool ets_FloatAlt::operator==( const ebs_Object& objectA ) const
{
	// Tests by kind, so an object of a derived class is equal too when matrix and vector match.
	if( !objectA.isKindOf( ets_cid( ets_FloatAlt_ID ) ) ) return false;
	const ets_FloatAlt& oL = static_cast< const ets_FloatAlt& >( objectA );
	return mat == oL.mat && vec.isEqual( oL.vec );
}

const ets_VectorMap& ets_FloatAlt::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	// The product goes into its own vector before outVecA is written, so input and output may be
	// the same object. With mat = diag(2, 3), vec = (5, 5) and input (1, 1), pL is (2, 3) and the
	// result (7, 8).
	ets_FloatVec pL = mat * inVecA;
	outVecA = vec + pL;
	return *this;
}

esm_OutStream& ets_FloatAlt::write( esm_OutStream& outA ) const { ets_writeAlt( *this, outA ); return outA; }
esm_InStream& ets_FloatAlt::read( esm_InStream& inA ) { ets_readAlt( *this, inA ); return inA; }

ets_SparseAlt& ets_SparseAlt::operator=( const ets_SparseAlt& altA )
{
	if( &altA == this ) return *this;
	mat = altA.mat;
	vec = altA.vec;
	return *this;
}

ebs_Object& ets_SparseAlt::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ets_cid( ets_SparseAlt_ID ) ) ) return operator=( static_cast< const ets_SparseAlt& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_FloatAlt_ID ) ) )
	{
		const ets_FloatAlt& fL = static_cast< const ets_FloatAlt& >( objectA );
		ets_SparseMat matL;
		// The cast picks the assignment from ebs_Object, which carries out the change from dense
		// to sparse.
		matL = static_cast< const ebs_Object& >( fL.mat );
		vec = fL.vec;
		mat = matL;
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& ets_SparseAlt::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

const ets_VectorMap& ets_SparseAlt::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	ets_FloatVec pL = mat.map( inVecA );
	outVecA = vec + pL;
	return *this;
}

esm_OutStream& ets_SparseAlt::write( esm_OutStream& outA ) const { ets_writeAlt( *this, outA ); return outA; }
esm_InStream& ets_SparseAlt::read( esm_InStream& inA ) { ets_readAlt( *this, inA ); return inA; }

ets_CompactAlt& ets_CompactAlt::operator=( const ets_CompactAlt& altA )
{
	if( &altA == this ) return *this;
	mat = altA.mat;
	vec = altA.vec;
	return *this;
}

// Accepts its own kind only. Dense and sparse maps are refused here, although ets_FloatAlt can be
// assigned from a compact one.
ebs_Object& ets_CompactAlt::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ets_cid( ets_CompactAlt_ID ) ) ) return operator=( static_cast< const ets_CompactAlt& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& ets_CompactAlt::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

const ets_VectorMap& ets_CompactAlt::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	// Same two steps as the dense map, with the product computed on the compact matrix.
	ets_FloatVec pL = mat.map( inVecA );
	outVecA = vec + pL;
	return *this;
}

esm_OutStream& ets_CompactAlt::write( esm_OutStream& outA ) const { ets_writeAlt( *this, outA ); return outA; }
esm_InStream& ets_CompactAlt::read( esm_InStream& inA ) { ets_readAlt( *this, inA ); return inA; }
