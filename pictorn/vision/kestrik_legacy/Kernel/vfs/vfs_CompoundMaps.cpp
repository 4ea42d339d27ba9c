/*
 * Implements vector maps that are assembled from other maps or from a basis. For each class,
 * write() and read() handle the same fields in the same order, and read() refuses some unusable
 * contents straight away. The fields are public and can change after reading, so map() checks what
 * it needs again before using it. Every map() builds its result in a local vector and assigns
 * outVecA last, so an exception on the way leaves the caller's output as it was.
 */
#include "vfs_CompoundMaps.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ebs_Init.h"
#include "ets_Init.h"
#include "vfs_Fields.h"
#include "vfs_Init.h"

namespace
{
	// The low 12 bits of a class id are its index in the table, for example 0x413008 & 0xFFF = 8,
	// the entry of vfs_SplitMap. Ids of other libraries must not be passed, as they would silently
	// pick an unrelated entry.
	const ebs_ClassId& vfs_cid( uint32 idA ) { return vfs_classIdArrG[ idA & 0xFFF ]; }

	// These texts head the error messages. The checks in read() pass the signature of map() as
	// well, so a message naming map() can also come from loading; only vfs_LdpMap has a separate
	// text for reading.
	const char* const vfs_SPLIT_SIG = "const ets_VectorMap& vfs_SplitMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const";
	const char* const vfs_LOCAL_SIG = "const ets_VectorMap& vfs_LocalMapArr::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const";
	const char* const vfs_BI_SIG = "const ets_VectorMap& vfs_BiMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const";
	const char* const vfs_KERNEL_SIG = "const ets_VectorMap& vfs_KernelMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const";
	const char* const vfs_LDP_SIG = "const ets_VectorMap& vfs_LdpMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const";
	const char* const vfs_LDP_READ_SIG = "esm_InStream& vfs_LdpMap::read( esm_InStream& inA )";

	/** the vector map held by refA, or null when it is empty; an object of another class is refused */
	const ets_VectorMap* vfs_vecMapOf( const ebs_ObjectRef& refA, const char* sigA, const char* whatA )
	{
		return static_cast< const ets_VectorMap* >( vfs_heldAs( refA, ebs_classId( ets_VectorMap_ID ), sigA, whatA ) );
	}

	/** element iA of an object array as an object of class cidA; an empty element gives null */
	const ebs_Object* vfs_elementOf( const ebs_ObjectArr& arrA, int32 iA, const ebs_ClassId& cidA, const char* sigA, const char* whatA )
	{
		const ebs_Object* oL = arrA[ iA ].ptr();
		// Testing for null first lets empty elements through, so each caller decides whether an
		// empty one is skipped or an error.
		if( oL != nullptr && !oL->isKindOf( cidA ) )
			throw ert_Error( "%s:\nelement %i of the %s is a '%s', no %s", sigA, iA, whatA, oL->classId().nameE, cidA.nameE );
		return oL;
	}

	/** the input, or its image under the pre map when one is set */
	ets_FloatVec vfs_preMapped( const ets_FloatVec& inA, const ebs_ObjectRef& preMapA, const char* sigA, const char* whatA )
	{
		const ets_VectorMap* mL = vfs_vecMapOf( preMapA, sigA, whatA );
		return mL == nullptr ? inA : mL->map( inA );
	}

	// Runs over the length of aA, so bA must have at least as many elements; vfs_LdpMap::map()
	// compares the lengths before it calls this.
	float vfs_dot( const ets_FloatVec& aA, const ets_FloatVec& bA )
	{
		float sL = 0.0f;
		for( int32 iL = 0; iL < aA.size(); iL++ ) sL += aA[ iL ] * bA[ iL ];
		return sL;
	}
}

// ---------------------------------------------------------------- split

const ebs_ClassId& vfs_SplitMap::classId() const { return vfs_cid( vfs_SplitMap_ID ); }

void vfs_SplitMap::assignFrom( const ebs_Object& objectA )
{
	// The cast is unchecked: objectA must already be known to be a vfs_SplitMap. The same holds
	// for the other assignFrom() methods below.
	const vfs_SplitMap& mL = static_cast< const vfs_SplitMap& >( objectA );
	offs1E = mL.offs1E;
	size1E = mL.size1E;
	offs2E = mL.offs2E;
	size2E = mL.size2E;
	map1E = mL.map1E;
	map2E = mL.map2E;
}

esm_OutStream& vfs_SplitMap::write( esm_OutStream& outA ) const
{
	// The order of the fields is the stored format. A binary stream carries no labels, so a field
	// moved here but not in read() would be taken for another one without notice.
	writeHead( outA );
	vfs_writeValue( outA, "offs 1 = ", offs1E );
	vfs_writeValue( outA, "size 1 = ", size1E );
	vfs_writeValue( outA, "offs 2 = ", offs2E );
	vfs_writeValue( outA, "size 2 = ", size2E );
	vfs_writeRef( outA, "map 1 = ", map1E );
	vfs_writeRef( outA, "map 2 = ", map2E );
	return outA;
}

esm_InStream& vfs_SplitMap::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_readValue( inA, "offs 1 =", offs1E );
	vfs_readValue( inA, "size 1 =", size1E );
	vfs_readValue( inA, "offs 2 =", offs2E );
	vfs_readValue( inA, "size 2 =", size2E );
	vfs_readRef( inA, "map 1 =", map1E );
	vfs_readRef( inA, "map 2 =", map2E );
	// Called only for the exception on a wrong class; the returned pointers are not needed. An
	// empty reference passes.
	vfs_vecMapOf( map1E, vfs_SPLIT_SIG, "map 1" );
	vfs_vecMapOf( map2E, vfs_SPLIT_SIG, "map 2" );
	return inA;
}

// Cuts two ranges out of the input and joins their images, map 1 first. The ranges may overlap or
// leave elements unused: offsets 0 and 2 with sizes 4 and 4 need an input of at least 6 elements
// and use elements 2 and 3 twice.
const ets_VectorMap& vfs_SplitMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	// Added in 64 bits, since offset plus size can exceed the int32 range and a wrapped sum would
	// pass the test below.
	const int64 endL = std::max( int64( offs2E ) + size2E, int64( offs1E ) + size1E );
	if( endL > inVecA.size() ) throw ert_Error( "%s:\ninput vector size too small", vfs_SPLIT_SIG );
	const ets_VectorMap* m1L = vfs_vecMapOf( map1E, vfs_SPLIT_SIG, "map 1" );
	const ets_VectorMap* m2L = vfs_vecMapOf( map2E, vfs_SPLIT_SIG, "map 2" );
	ets_FloatVec resultL;
	// The cutting constructor takes the size before the offset. A part without a map contributes
	// nothing, so the output gets shorter rather than padded.
	if( m1L != nullptr ) resultL.append( m1L->map( ets_FloatVec( inVecA, size1E, offs1E ) ) );
	if( m2L != nullptr ) resultL.append( m2L->map( ets_FloatVec( inVecA, size2E, offs2E ) ) );
	outVecA = resultL;
	return *this;
}

// ---------------------------------------------------------------- local maps

const ebs_ClassId& vfs_LocalMapArr::classId() const { return vfs_cid( vfs_LocalMapArr_ID ); }

void vfs_LocalMapArr::assignFrom( const ebs_Object& objectA )
{
	const vfs_LocalMapArr& mL = static_cast< const vfs_LocalMapArr& >( objectA );
	sizeArrE = mL.sizeArrE;
	mapArrE = mL.mapArrE;
}

void vfs_LocalMapArr::clear()
{
	sizeArrE.size( 0 );
	mapArrE.clear();
}

esm_OutStream& vfs_LocalMapArr::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vfs_writeObject( outA, "size arr = ", sizeArrE );
	vfs_writeObject( outA, "map arr =  ", mapArrE );
	return outA;
}

esm_InStream& vfs_LocalMapArr::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_readObject( inA, "size arr =", sizeArrE );
	vfs_readObject( inA, "map arr =", mapArrE );
	// Loading fails on the first element that is no vector map, instead of leaving this to the
	// first call of map().
	for( int32 iL = 0; iL < mapArrE.size(); iL++ ) vfs_elementOf( mapArrE, iL, ebs_classId( ets_VectorMap_ID ), vfs_LOCAL_SIG, "map arr" );
	return inA;
}

// The sizes must cover the input exactly. Sizes 3 and 2 need 5 elements; map 0 then gets elements
// 0 to 2 and map 1 gets elements 3 and 4.
const ets_VectorMap& vfs_LocalMapArr::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const int32 nL = inVecA.size();
	int64 sumL = 0;
	for( int32 iL = 0; iL < sizeArrE.size(); iL++ )
	{
		// a negative size would cut a part from before the previous one
		if( sizeArrE[ iL ] < 0 ) throw ert_Error( "%s:\n local size %i is negative (%i)", vfs_LOCAL_SIG, iL, sizeArrE[ iL ] );
		sumL += sizeArrE[ iL ];
	}
	if( sumL != nL ) throw ert_Error( "%s:\n input vector size (%i) differs from local size sum (%i)", vfs_LOCAL_SIG, nL, int32( sumL ) );
	ets_FloatVec resultL;
	int32 posL = 0;
	for( int32 iL = 0; iL < sizeArrE.size(); iL++ )
	{
		// There may be fewer maps than sizes; a part without a map is left out of the output.
		const ebs_Object* oL = iL < mapArrE.size() ? vfs_elementOf( mapArrE, iL, ebs_classId( ets_VectorMap_ID ), vfs_LOCAL_SIG, "map arr" ) : nullptr;
		if( oL != nullptr ) resultL.append( static_cast< const ets_VectorMap* >( oL )->map( ets_FloatVec( inVecA, sizeArrE[ iL ], posL ) ) );
		// Advances for skipped parts too, otherwise the following maps would receive the wrong
		// elements.
		posL += sizeArrE[ iL ];
	}
	outVecA = resultL;
	return *this;
}

// ---------------------------------------------------------------- blend of two maps

const ebs_ClassId& vfs_BiMap::classId() const { return vfs_cid( vfs_BiMap_ID ); }

void vfs_BiMap::assignFrom( const ebs_Object& objectA )
{
	const vfs_BiMap& mL = static_cast< const vfs_BiMap& >( objectA );
	scalarMapE = mL.scalarMapE;
	mapQE = mL.mapQE;
	mapRE = mL.mapRE;
	weightPreMapE = mL.weightPreMapE;
	mainPreMapE = mL.mainPreMapE;
}

void vfs_BiMap::clear()
{
	scalarMapE.release();
	mapQE.release();
	mapRE.release();
}

esm_OutStream& vfs_BiMap::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vfs_writeRef( outA, "scalar map = ", scalarMapE );
	vfs_writeRef( outA, "map Q =      ", mapQE );
	vfs_writeRef( outA, "map R =      ", mapRE );
	vfs_writeRef( outA, "weight pre map = ", weightPreMapE );
	vfs_writeRef( outA, "main pre map =   ", mainPreMapE );
	return outA;
}

esm_InStream& vfs_BiMap::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_readRef( inA, "scalar map =", scalarMapE );
	vfs_readRef( inA, "map Q =", mapQE );
	vfs_readRef( inA, "map R =", mapRE );
	vfs_readRef( inA, "weight pre map =", weightPreMapE );
	vfs_readRef( inA, "main pre map =", mainPreMapE );
	// Only the pre maps are checked while loading. The scalar map and the maps Q and R are
	// required, and map() tests them for both presence and class.
	vfs_vecMapOf( weightPreMapE, vfs_BI_SIG, "weight pre map" );
	vfs_vecMapOf( mainPreMapE, vfs_BI_SIG, "main pre map" );
	return inA;
}

// Computes one weight from the input, then blends the outputs of both maps with it. The weight and
// the maps can see different vectors, because each side has its own optional pre map.
const ets_VectorMap& vfs_BiMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	if( scalarMapE.isEmpty() || !scalarMapE->isKindOf( ebs_classId( ets_ScalarMap_ID ) ) )
		throw ert_Error( "%s:\nMissing or incorrect scalar map", vfs_BI_SIG );
	if( mapQE.isEmpty() || !mapQE->isKindOf( ebs_classId( ets_VectorMap_ID ) ) )
		throw ert_Error( "%s:\nMissing or incorrect vector map 1", vfs_BI_SIG );
	if( mapRE.isEmpty() || !mapRE->isKindOf( ebs_classId( ets_VectorMap_ID ) ) )
		throw ert_Error( "%s:\nMissing or incorrect vector map 2", vfs_BI_SIG );
	const ets_ScalarMap& weightMapL = static_cast< const ets_ScalarMap& >( *scalarMapE.ptr() );
	// The weight is used as the scalar map returns it, without clamping. At 0.25 the result is a
	// quarter of Q plus three quarters of R; a value outside 0 to 1 extrapolates beyond the two
	// outputs.
	const float wL = weightMapL.map( vfs_preMapped( inVecA, weightPreMapE, vfs_BI_SIG, "weight pre map" ) );
	const ets_FloatVec xL = vfs_preMapped( inVecA, mainPreMapE, vfs_BI_SIG, "main pre map" );
	ets_FloatVec scratchL = static_cast< const ets_VectorMap& >( *mapQE.ptr() ).map( xL );
	scratchL *= wL;
	ets_FloatVec resultL = scratchL;
	scratchL = static_cast< const ets_VectorMap& >( *mapRE.ptr() ).map( xL );
	scratchL *= 1.0f - wL;
	resultL += scratchL;
	outVecA = resultL;
	return *this;
}

// ---------------------------------------------------------------- kernel-weighted maps

const ebs_ClassId& vfs_KernelMap::classId() const { return vfs_cid( vfs_KernelMap_ID ); }

void vfs_KernelMap::assignFrom( const ebs_Object& objectA )
{
	const vfs_KernelMap& mL = static_cast< const vfs_KernelMap& >( objectA );
	vecArrE = mL.vecArrE;
	kernelArrE = mL.kernelArrE;
	mapArrE = mL.mapArrE;
	sphericE = mL.sphericE;
	additiveE = mL.additiveE;
	mainPreMapE = mL.mainPreMapE;
	weightPreMapE = mL.weightPreMapE;
	fixedMapE = mL.fixedMapE;
	fixedWeightE = mL.fixedWeightE;
	bypassWeightE = mL.bypassWeightE;
}

// The flags, the pre maps, the fixed map and the two extra weights keep their values, so they
// still apply after the arrays are filled again.
void vfs_KernelMap::clear()
{
	vecArrE.clear();
	kernelArrE.clear();
	mapArrE.clear();
}

esm_OutStream& vfs_KernelMap::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vfs_writeObject( outA, "vec arr =    ", vecArrE );
	vfs_writeObject( outA, "kernel arr = ", kernelArrE );
	vfs_writeObject( outA, "map arr = ", mapArrE );
	vfs_writeValue( outA, "spheric = ", sphericE );
	vfs_writeValue( outA, "additive = ", additiveE );
	vfs_writeRef( outA, "main pre map =   ", mainPreMapE );
	vfs_writeRef( outA, "weight pre map = ", weightPreMapE );
	vfs_writeRef( outA, "fixed map =      ", fixedMapE );
	vfs_writeValue( outA, "fixed weight =   ", fixedWeightE );
	vfs_writeValue( outA, "bypass weight = ", bypassWeightE );
	return outA;
}

esm_InStream& vfs_KernelMap::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_readObject( inA, "vec arr =", vecArrE );
	vfs_readObject( inA, "kernel arr =", kernelArrE );
	vfs_readObject( inA, "map arr =", mapArrE );
	vfs_readValue( inA, "spheric =", sphericE );
	vfs_readValue( inA, "additive =", additiveE );
	vfs_readRef( inA, "main pre map =", mainPreMapE );
	vfs_readRef( inA, "weight pre map =", weightPreMapE );
	vfs_readRef( inA, "fixed map =", fixedMapE );
	vfs_readValue( inA, "fixed weight =", fixedWeightE );
	vfs_readValue( inA, "bypass weight =", bypassWeightE );
	// These checks accept empty elements. In map() an empty kernel that is needed throws, whereas
	// an empty map is skipped.
	for( int32 iL = 0; iL < kernelArrE.size(); iL++ ) vfs_elementOf( kernelArrE, iL, ebs_classId( ets_ScalarRelation_ID ), vfs_KERNEL_SIG, "kernel arr" );
	for( int32 iL = 0; iL < mapArrE.size(); iL++ ) vfs_elementOf( mapArrE, iL, ebs_classId( ets_VectorMap_ID ), vfs_KERNEL_SIG, "map arr" );
	vfs_vecMapOf( mainPreMapE, vfs_KERNEL_SIG, "main pre map" );
	vfs_vecMapOf( weightPreMapE, vfs_KERNEL_SIG, "weight pre map" );
	vfs_vecMapOf( fixedMapE, vfs_KERNEL_SIG, "fixed map" );
	return inA;
}

// Works in two passes: the first collects all weights and their total, the second evaluates the
// maps and scales each part by its share. The total has to be complete before the first part can
// be scaled. If no part is produced, the output is an empty vector.
const ets_VectorMap& vfs_KernelMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const int32 mL = mapArrE.size();
	const int32 kL = kernelArrE.size();
	// every map needs a kernel (the last one serves the rest) and a vector of its own
	if( mL > 0 && kL == 0 ) throw ert_Error( "%s:\n%i maps but no kernel", vfs_KERNEL_SIG, mL );
	if( vecArrE.size() < mL ) throw ert_Error( "%s:\n%i maps but %i kernel vectors", vfs_KERNEL_SIG, mL, vecArrE.size() );
	const ets_VectorMap* fixedL = vfs_vecMapOf( fixedMapE, vfs_KERNEL_SIG, "fixed map" );

	const ets_FloatVec weightInL = vfs_preMapped( inVecA, weightPreMapE, vfs_KERNEL_SIG, "weight pre map" );
	std::vector< float > weightL( size_t( mL ), 0.0f );
	double totalL = 0.0;
	for( int32 iL = 0; iL < mL; iL++ )
	{
		// With 4 maps and 2 kernels the maps use kernels 0, 1, 1 and 1. The test above guarantees
		// kL is at least 1 whenever this loop runs.
		const int32 kernelIndexL = std::min( iL, kL - 1 );
		const ebs_Object* oL = vfs_elementOf( kernelArrE, kernelIndexL, ebs_classId( ets_ScalarRelation_ID ), vfs_KERNEL_SIG, "kernel arr" );
		if( oL == nullptr ) throw ert_Error( "%s:\nkernel %i is empty", vfs_KERNEL_SIG, kernelIndexL );
		weightL[ size_t( iL ) ] = static_cast< const ets_ScalarRelation* >( oL )->relation( weightInL, vecArrE[ iL ] );
		// The weight of an element whose map is empty counts as well, so it lowers the shares of
		// the other parts.
		totalL += weightL[ size_t( iL ) ];
	}
	// fixedWeightE defaults to 1, so it may enter the total only when there is a fixed map to use
	// it.
	if( fixedL != nullptr ) totalL += fixedWeightE;
	totalL += bypassWeightE;
	// Kernel weights 1 and 2 with a fixed weight of 1 and no bypass total 4, which gives the
	// factors 0.25, 0.5 and 0.25. A total of zero or less makes every factor 0, so the parts keep
	// their places but carry no signal.
	const double normL = totalL > 0.0 ? 1.0 / totalL : 0.0;

	const ets_FloatVec xL = vfs_preMapped( inVecA, mainPreMapE, vfs_KERNEL_SIG, "main pre map" );
	ets_FloatVec resultL;
	bool firstL = true;
	// Changes partA in place, so callers pass a vector of their own. Normalising comes before
	// scaling; the other way round it would cancel the weight.
	auto addPartL = [ & ]( ets_FloatVec& partA, float factorA, bool sphericA )
	{
		if( sphericA ) partA.normalize();
		partA *= factorA;
		// The first part is assigned, because resultL is still empty and has no elements to add
		// to.
		if( firstL ) resultL = partA;
		else if( additiveE ) resultL += partA;
		else resultL.append( partA );
		firstL = false;
	};
	for( int32 iL = 0; iL < mL; iL++ )
	{
		const ebs_Object* oL = vfs_elementOf( mapArrE, iL, ebs_classId( ets_VectorMap_ID ), vfs_KERNEL_SIG, "map arr" );
		if( oL == nullptr ) continue; // an empty map gives no part
		ets_FloatVec partL = static_cast< const ets_VectorMap* >( oL )->map( xL );
		addPartL( partL, float( normL * weightL[ size_t( iL ) ] ), sphericE );
	}
	if( fixedL != nullptr )
	{
		ets_FloatVec partL = fixedL->map( xL );
		addPartL( partL, float( normL * fixedWeightE ), sphericE );
	}
	if( bypassWeightE > 0.0f )
	{
		// A copy is needed as the scaling happens in place and xL is const. This part is passed
		// with false, so the input keeps its own length even in spheric mode.
		ets_FloatVec partL = xL;
		addPartL( partL, float( normL * bypassWeightE ), false );
	}
	// The sum or chain of unit vectors scaled by their shares is in general no unit vector itself,
	// hence the second normalisation.
	if( sphericE ) resultL.normalize();
	outVecA = resultL;
	return *this;
}

// ---------------------------------------------------------------- weighted basis projection

const ebs_ClassId& vfs_LdpMap::classId() const { return vfs_cid( vfs_LdpMap_ID ); }

void vfs_LdpMap::assignFrom( const ebs_Object& objectA )
{
	const vfs_LdpMap& mL = static_cast< const vfs_LdpMap& >( objectA );
	vecArrE = mL.vecArrE;
	diagArrE = mL.diagArrE;
	complementaryE = mL.complementaryE;
	vecE = mL.vecE;
	bijectiveE = mL.bijectiveE;
}

esm_OutStream& vfs_LdpMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The version written here tells read() which fields follow. Adding a field means a higher
	// number here and a matching condition there.
	ebs_writeVersion( outA, classId(), 103, true );
	vfs_writeObject( outA, "vec arr =   ", vecArrE );
	vfs_writeObject( outA, "diag arr =      ", diagArrE );
	vfs_writeValue( outA, "complementary = ", complementaryE );
	vfs_writeObject( outA, "vec = ", vecE );
	vfs_writeValue( outA, "bijective = ", bijectiveE );
	return outA;
}

esm_InStream& vfs_LdpMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	// Up to 101 the basis is a float vector array, from 102 on an object array. The offset vector
	// exists from 101 on and the bijective flag from 103 on, so version 101 has the old basis
	// together with an offset.
	const int32 versionL = ebs_version( inA, classId(), 103, true );
	if( versionL <= 101 )
	{
		ets_FloatVecArr rowsL;
		vfs_readObject( inA, "vec arr =", rowsL );
		ebs_ObjectArr arrL;
		// Moves the rows into the object array, so map() has one basis layout to deal with for all
		// versions.
		for( int32 iL = 0; iL < rowsL.size(); iL++ ) arrL.append() = static_cast< const ebs_Object& >( rowsL[ iL ] );
		vecArrE = arrL;
	}
	else
	{
		vfs_readObject( inA, "vec arr =", vecArrE );
	}
	vfs_readObject( inA, "diag arr =", diagArrE );
	vfs_readValue( inA, "complementary =", complementaryE );
	if( versionL >= 101 ) vfs_readObject( inA, "vec =", vecE );
	else vecE.size( 0 );
	if( versionL >= 103 ) vfs_readValue( inA, "bijective =", bijectiveE );
	else bijectiveE = false;
	// No weights at all means an unweighted basis, and surplus weights are accepted.
	if( diagArrE.size() > 0 && diagArrE.size() < vecArrE.size() )
		throw ert_Error( "%s:\n%i basis vectors but %i diagonal weights", vfs_LDP_READ_SIG, vecArrE.size(), diagArrE.size() );
	return inA;
}

// Sums the basis vectors, each scaled by its dot product with the input and its optional weight.
// With basis vector (1, 0), weight 0.25 and input (4, 3) the dot product is 4 and the weighted sum
// (1, 0). The complementary form gives (3, 3), the bijective form (1, 3).
const ets_VectorMap& vfs_LdpMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	// the basis as float vectors, each with its index in vec arr (elements of other classes skipped)
	std::vector< std::pair< int32, ets_FloatVec > > basisL;
	for( int32 iL = 0; iL < vecArrE.size(); iL++ )
	{
		const ebs_Object* oL = vecArrE[ iL ].ptr();
		if( oL == nullptr ) continue;
		// The original index is kept because the weights are stored by position in vecArrE. If
		// element 1 is empty, elements 0 and 2 still use weights 0 and 2.
		if( oL->isKindOf( ebs_classId( ets_FloatVec_ID ) ) ) basisL.emplace_back( iL, static_cast< const ets_FloatVec& >( *oL ) );
		else if( oL->isKindOf( ebs_classId( ets_CompactVec_ID ) ) )
		{
			ets_FloatVec vL;
			// Compact vectors are decoded anew in each call, since nothing is cached in the
			// object.
			static_cast< const ets_CompactVec& >( *oL ).decode( vL );
			basisL.emplace_back( iL, vL );
		}
	}
	const int32 nL = inVecA.size();
	// An empty basis counts as dimension 0, so any non-empty input is then refused.
	const int32 inDimL = basisL.empty() ? 0 : basisL.front().second.size();
	if( inDimL != nL ) throw ert_Error( "%s:\ninVecA.size() (%i) != inDimL (%i)", vfs_LDP_SIG, nL, inDimL );
	const bool weightedL = diagArrE.size() > 0;
	for( const auto& bL : basisL )
	{
		// a basis vector of another length would be read (or added) past the input's end
		if( bL.second.size() != nL ) throw ert_Error( "%s:\nbasis vector %i has %i elements, not %i", vfs_LDP_SIG, bL.first, bL.second.size(), nL );
		if( weightedL && bL.first >= diagArrE.size() ) throw ert_Error( "%s:\nno diagonal weight for basis vector %i", vfs_LDP_SIG, bL.first );
	}

	ets_FloatVec resultL( nL );
	for( int32 jL = 0; jL < nL; jL++ ) resultL[ jL ] = 0.0f;
	ets_FloatVec plainL;
	// plainL collects the unweighted sum and is filled only for the bijective form; its size
	// serves as the flag in the loop below.
	if( !complementaryE && bijectiveE ) plainL = resultL;
	for( const auto& bL : basisL )
	{
		const float cL = vfs_dot( bL.second, inVecA );
		resultL += bL.second * ( weightedL ? cL * diagArrE[ bL.first ] : cL );
		if( plainL.size() > 0 ) plainL += bL.second * cL;
	}
	// Complementary wins when both flags are set.
	if( complementaryE )
	{
		for( int32 jL = 0; jL < nL; jL++ ) resultL[ jL ] = inVecA[ jL ] - resultL[ jL ];
	}
	else if( bijectiveE )
	{
		// Adds back what the unweighted sum leaves of the input, so the weights act only on the
		// part described by the basis.
		resultL += inVecA - plainL;
	}
	// The offset is added last and in all forms; an empty vecE means there is none.
	if( vecE.size() > 0 ) resultL += vecE;
	outVecA = resultL;
	return *this;
}
