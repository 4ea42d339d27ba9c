/*
 * Implements the object containers of the kernel: array, list, list of objects held through file
 * references, sets keyed by int32, int64 or string, and a stack that reuses popped objects.
 * Elements are references that may be empty, and hold() lets containers share an object, while
 * copy() builds new ones. The int64 and string sets are arrays with a second array of keys, which
 * must be moved in step with the elements. Containers convert into each other through operator=,
 * and the list readers use that to accept data of another kind.
 */
#include "ebs_Collections.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "ebs_ArrayForms.h"
#include "ebs_FileFunctions.h"
#include "ebs_Init.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// Takes the low 12 bits as position in the class table of the basic library, so it is valid
	// for numbers of that library alone.
	const ebs_ClassId& ebs_cid( uint32 idA ) { return ebs_classIdArrG[ idA & 0xFFF ]; }

	/** a new object of the class of sourceA filled through copy() */
	ebs_ObjectPtr ebs_copyOf( const ebs_Object& sourceA )
	{
		// The new object gets the class the source reports at run time, so elements of derived
		// classes keep their type when a container is copied.
		ebs_ObjectPtr pL;
		pL.create( sourceA.classId() );
		pL->copy( sourceA );
		return pL;
	}

	void ebs_holdCopy( ebs_ObjectRef& refA, const ebs_ObjectRef& srcA )
	{
		// An empty source empties the target too, so gaps stay at their positions.
		if( srcA.ptr() == nullptr ) refA.release();
		else refA.hold( ebs_copyOf( *srcA.ptr() ) );
	}

	bool ebs_elementsEqual( const ebs_Object* aA, const ebs_Object* bA )
	{
		// Two empty elements are equal, an empty and a filled one are not; otherwise the objects
		// compare themselves by value.
		if( aA == nullptr || bA == nullptr ) return aA == bA;
		return *aA == *bA;
	}

	[[noreturn]] void ebs_noObject( const char* signatureA, int32 indexA )
	{
		throw ert_Error( "%s: element %i holds no object", signatureA, indexA );
	}

	/** the object an element holds; an empty element is an error */
	template< class Obj > Obj& ebs_heldObject( Obj* objectA, const char* signatureA, int32 indexA )
	{
		if( objectA == nullptr ) ebs_noObject( signatureA, indexA );
		return *objectA;
	}

	/** the class of an element, "no class" for an empty one */
	ebs_ClassId ebs_classIdOf( const ebs_Object* objectA )
	{
		ebs_ClassId cidL;
		if( objectA == nullptr ) cidL.setNoClass();
		else cidL = objectA->classId();
		return cidL;
	}

	/** assign() modes: 0 holds a clone of the source object, 1 shares it */
	void ebs_assignElement( ebs_ObjectRef& refA, const ebs_ObjectPtr& srcA, int32 modeA )
	{
		// A mode other than 0 would share the object here, but the assign() functions check the
		// mode in their loop condition and do not call this for values other than 0 and 1.
		if( srcA.isNull() ) refA.release();
		else if( modeA == 0 ) refA.hold( srcA->clone() );
		else refA.hold( srcA );
	}

	/** exchanges the objects two references hold (no copies) */
	void ebs_swapHeld( ebs_ObjectRef& aA, ebs_ObjectRef& bA )
	{
		// tL keeps the first object held while its reference takes over the second one.
		ebs_ObjectPtr tL( aA.ptr() );
		aA.hold( ebs_ObjectPtr( bA.ptr() ) );
		bA.hold( tL );
	}

	/** reallocates to sizeA references; the first ones keep holding their objects (shared, not copied), the rest are empty */
	void ebs_regrowHeld( ert_TmplArr< ebs_ObjectRef >& arrA, int32 sizeA )
	{
		int32 nL = arrA.size();
		ert_TmplArr< ebs_ObjectPtr > savedL;
		savedL.size( nL );
		// The objects are held outside the array during the reallocation, so they do not depend on
		// what size() does with the old references.
		for( int32 iL = 0; iL < nL; iL++ ) savedL[ iL ] = ebs_ObjectPtr( arrA[ iL ].ptr() );
		arrA.size( sizeA );
		for( int32 iL = 0; iL < sizeA; iL++ )
		{
			// Growing from 4 to 8 gives elements 0 to 3 their objects back and empties 4 to 7. The
			// array then has size 8, and the callers set it back to the number of elements in use.
			if( iL < nL ) arrA[ iL ].hold( savedL[ iL ] );
			else arrA[ iL ].release();
		}
	}

	/** loadFileRefs() of each object a list of references holds */
	template< class List > void ebs_loadHeldRefs( List& listA )
	{
		auto* eL = listA.first();
		for( int32 iL = 0; iL < listA.size(); iL++, eL = eL->nextE )
			if( eL->valueE.ptr() != nullptr ) eL->valueE.ptr()->loadFileRefs();
	}

	/** text: a line feed before each element, then "end_of_list"; binary: the count and the elements */
	template< class List > void ebs_writeRefList( const List& listA, esm_OutStream& outA )
	{
		const auto* eL = listA.first();
		if( outA.isText() )
		{
			for( int32 iL = 0; iL < listA.size(); iL++, eL = eL->nextE )
			{
				outA.write( "\n" );
				eL->valueE.write( outA );
			}
			outA.write( "\nend_of_list\n" );
			return;
		}
		outA.write( listA.size() );
		for( int32 iL = 0; iL < listA.size(); iL++, eL = eL->nextE ) eL->valueE.write( outA );
	}

	/** reading a list from data of another kind: headerless data goes to readHeaderlessA, any other object is read and
	 *  converted by operator= (no object empties the list); false, with nothing read, for data of the list's own kind */
	template< class Ref, class Headerless > bool ebs_readOtherKind( ebs_Object& listA, ert_TmplList< Ref >& itemsA, esm_InStream& inA, uint32 ownIdA,
	                                                                Headerless readHeaderlessA )
	{
		// The header stays in the stream after detect(), so the path chosen below can still read
		// it. Classes derived from the list's own class count as its own kind.
		ebs_ClassId cidL = ebs_ClassId::detect( inA );
		if( cidL.isDerivedFrom( ownIdA ) ) return false;
		if( cidL.idE == 0 )
		{
			readHeaderlessA();
			return true;
		}
		// The reference reads header and object in one go. The assignment is virtual, so the
		// list's own conversion rules apply and kinds it cannot convert throw.
		ebs_ObjectRef refL;
		refL.read( inA );
		if( refL.ptr() == nullptr ) itemsA.clear();
		else listA.operator=( *refL.ptr() );
		return true;
	}

	/** the body of a list: "load" and a file, elements up to "end_of_list" (or braces), or count and elements */
	template< class Coll, class NewF > void ebs_readRefList( Coll& collA, esm_InStream& inA, bool bracesA, const char* sigA, NewF newA )
	{
		// newA appends an empty element and returns it, so elements are read directly into their
		// final place.
		if( !inA.isText() )
		{
			int32 nL = ebs_readCount( inA, 1, sigA );
			for( int32 iL = 0; iL < nL; iL++ ) newA().read( inA );
			return;
		}
		if( inA.tryRead( "load" ) )
		{
			ebs_String nameL;
			nameL.read( inA );
			// The named file supplies the whole content; the function returns without looking for
			// elements or an end mark in the current stream.
			collA.readFile( ebs_findFile( nameL.cStr(), "ZUL_PATH", 4, nullptr ) );
			return;
		}
		// Without bracesA an opening brace is left in the stream for the first element. Reaching
		// the end of the stream also ends the list, so the end mark may be missing there.
		const char* endL = bracesA && inA.tryRead( "{" ) ? "}" : "end_of_list";
		while( !inA.tryRead( endL ) && !inA.eof() ) newA().read( inA );
	}
}

// ---------------------------------------------------------------- collection

ebs_ObjectCollection& ebs_ObjectCollection::operator=( const ebs_ObjectCollection& collA )
{
	// The cast selects the virtual overload, so the conversion of the actual container runs;
	// without it this function would call itself.
	operator=( static_cast< const ebs_Object& >( collA ) );
	return *this;
}

ebs_ClassId ebs_ObjectCollection::classId( int32 indexA ) const
{
	return ebs_classIdOf( elementPtr( indexA ) );
}

ebs_ObjectPtr ebs_ObjectCollection::objectPtr( int32 indexA ) const
{
	// object() throws for an empty element, and so does this default. The containers here that
	// override the method return a null pointer instead.
	return ebs_ObjectPtr( const_cast< ebs_Object* >( &object( indexA ) ) );
}

// Finds the element of the given kind with running number numberA, counted from 0, and returns
// size() if there are too few. The counter goes down on matching elements alone: for kinds A, B, A
// and numberA 1, position 0 lowers it to 0 and position 2 is the result.
int32 ebs_ObjectCollection::index( const ebs_ClassId& classIdA, int32 numberA ) const
{
	int32 nL = size();
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ebs_Object* pL = elementPtr( iL );
		if( pL != nullptr && pL->isKindOf( classIdA ) && numberA-- == 0 ) return iL;
	}
	return nL;
}

int32 ebs_ObjectCollection::index( const ebs_Object& ) const
{
	throw ert_NotImplementedError( "int32 ebs_ObjectCollection::index( const ebs_Object& ) const: function is not implemented in %s", classId().nameE );
}

int32 ebs_ObjectCollection::count( const ebs_ClassId& classIdA ) const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < size(); iL++ )
	{
		const ebs_Object* pL = elementPtr( iL );
		if( pL != nullptr && pL->isKindOf( classIdA ) ) nL++;
	}
	return nL;
}

void ebs_ObjectCollection::unload( int32 indexA, bool recursiveA )
{
	// Nothing is released at this level. The recursive call descends through elements that are
	// collections themselves, so that a file list further down can drop its objects; without
	// recursiveA there is nothing to do.
	const ebs_Object* pL = elementPtr( indexA );
	if( !recursiveA || pL == nullptr || !pL->isKindOf( ebs_cid( ebs_ObjectCollection_ID ) ) ) return;
	ebs_ObjectCollection& collL = const_cast< ebs_ObjectCollection& >( static_cast< const ebs_ObjectCollection& >( *pL ) );
	for( int32 jL = 0; jL < collL.size(); jL++ ) collL.unload( jL, true );
}

// ---------------------------------------------------------------- array

const ebs_ClassId& ebs_ObjectArr::classId() const { return ebs_cid( ebs_ObjectArr_ID ); }

ebs_Object& ebs_ObjectArr::operator=( const ebs_Object& objectA )
{
	// Resizing comes first below, so assignment to itself has to be ruled out before.
	if( &objectA == this ) return *this;
	// The keyed sets name ebs_ObjectArr as base class and are accepted too; their elements are
	// taken over without the keys.
	if( objectA.isKindOf( ebs_cid( ebs_ObjectArr_ID ) ) )
	{
		const ebs_ObjectArr& srcL = static_cast< const ebs_ObjectArr& >( objectA );
		ArrT::size( srcL.ArrT::size() );
		for( int32 iL = 0; iL < srcL.ArrT::size(); iL++ ) dataE[ iL ] = srcL.dataE[ iL ];
	}
	else if( objectA.isKindOf( ebs_cid( ebs_ObjectList_ID ) ) )
	{
		const ebs_ObjectList& srcL = static_cast< const ebs_ObjectList& >( objectA );
		int32 nL = srcL.size();
		ArrT::size( nL );
		// The list is followed link by link next to the array index, which avoids looking up an
		// element by position in each round.
		const ert_TmplListElement< ebs_ObjectRef >* eL = srcL.first();
		for( int32 iL = 0; iL < nL; iL++, eL = eL->nextE ) dataE[ iL ] = eL->valueE;
	}
	else
	{
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectArr::operator=( const ebs_Object& objectA )", objectA, classId() );
	}
	return *this;
}

bool ebs_ObjectArr::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectArr_ID ) ) ) return false;
	const ebs_ObjectArr& oL = static_cast< const ebs_ObjectArr& >( objectA );
	if( oL.sizeE != sizeE ) return false;
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !ebs_elementsEqual( dataE[ iL ].ptr(), oL.dataE[ iL ].ptr() ) ) return false;
	return true;
}

void ebs_ObjectArr::copy( const ebs_Object& objectA )
{
	// In contrast to operator=, a list is not accepted here, and the elements are created anew
	// through ebs_copyOf().
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectArr::copy( const ebs_Object& objectA )", objectA, classId() );
	if( &objectA == this ) return;
	const ebs_ObjectArr& srcL = static_cast< const ebs_ObjectArr& >( objectA );
	ArrT::size( srcL.sizeE );
	for( int32 iL = 0; iL < srcL.sizeE; iL++ ) ebs_holdCopy( dataE[ iL ], srcL.dataE[ iL ] );
}

void ebs_ObjectArr::loadFileRefs()
{
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( dataE[ iL ].ptr() != nullptr ) dataE[ iL ].ptr()->loadFileRefs();
}

void ebs_ObjectArr::clear()
{
	ArrT::clear();
}

const ebs_Object& ebs_ObjectArr::object( int32 indexA ) const
{
	return ebs_heldObject( dataE[ indexA ].ptr(), "const ebs_Object& ebs_ObjectArr::object( int32 indexA ) const", indexA );
}

ebs_Object& ebs_ObjectArr::object( int32 indexA )
{
	return ebs_heldObject( dataE[ indexA ].ptr(), "ebs_Object& ebs_ObjectArr::object( int32 indexA )", indexA );
}

ebs_ObjectPtr ebs_ObjectArr::objectPtr( int32 indexA ) const
{
	// Gives a null pointer for an empty element, where object() throws. assign() depends on this
	// to carry gaps over.
	return ebs_ObjectPtr( dataE[ indexA ].ptr() );
}

ebs_Object& ebs_ObjectArr::set( int32 indexA, const ebs_Object& objectA )
{
	ebs_ObjectRef& refL = dataE[ indexA ];
	// An object of exactly the same class is assigned in place, so others that share it see the
	// new value. For a different class the reference itself is assigned.
	if( refL.ptr() != nullptr && refL.ptr()->classId().idE == objectA.classId().idE )
	{
		refL.ptr()->operator=( objectA );
		return *refL.ptr();
	}
	return refL = objectA;
}

void ebs_ObjectArr::assign( const ebs_ObjectCollection& collA, int32 modeA )
{
	if( &collA == this ) return;
	int32 nL = collA.size();
	ArrT::size( nL );
	// Any mode other than 0 and 1 stops the loop before its first round: the array then has the
	// new size, but no elements are assigned.
	for( int32 iL = 0; iL < nL && ( modeA == 0 || modeA == 1 ); iL++ ) ebs_assignElement( dataE[ iL ], collA.objectPtr( iL ), modeA );
}

void ebs_ObjectArr::assign( const ebs_ObjectCollection& collA, const ebs_IntArr& indexArrA, int32 modeA )
{
	if( &collA == this )
	{
		// When an array selects from itself, resizing would destroy the source. A temporary array
		// that shares the objects takes its place.
		ebs_ObjectArr tmpL;
		tmpL.assign( collA, 1 );
		assign( tmpL, indexArrA, modeA );
		return;
	}
	// The index array is an object and could itself be an element of this array, so it is copied
	// before the resize can release it. Indices 2, 0 applied to a, b, c give c, a.
	ebs_IntArr idxL( indexArrA );
	ArrT::size( idxL.size() );
	for( int32 iL = 0; iL < idxL.size() && ( modeA == 0 || modeA == 1 ); iL++ ) ebs_assignElement( dataE[ iL ], collA.objectPtr( idxL[ iL ] ), modeA );
}

void ebs_ObjectArr::create( const ebs_ClassId& classIdA )
{
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		// A separate object is created for each position, replacing whatever was held; the size
		// stays as it is.
		ebs_ObjectPtr pL;
		pL.create( classIdA );
		dataE[ iL ].hold( pL );
	}
}

ebs_ObjectRef& ebs_ObjectArr::append()
{
	// Appending works with spare capacity between sizeE and allocatedSizeE, so exact fitting is
	// switched off first.
	exactFitE = false;
	if( sizeE == 0 )
	{
		ArrT::size( 1 );
		dataE[ 0 ].release();
		return dataE[ 0 ];
	}
	// Doubling the capacity keeps reallocations rare. A full array of 4 is enlarged to 8, which
	// also sets sizeE to 8; it is put back to 4 and then raised to 5 for the new element.
	if( sizeE == allocatedSizeE )
	{
		int32 nL = sizeE;
		ebs_regrowHeld( *this, 2 * nL );
		sizeE = nL;
	}
	sizeE++;
	// The slot may come from the spare part of the array, so it is emptied explicitly to give the
	// caller a fresh reference.
	dataE[ sizeE - 1 ].release();
	return dataE[ sizeE - 1 ];
}

void ebs_ObjectArr::writeElements( esm_OutStream& outA ) const
{
	ebs_writeLines( *this, outA );
}

void ebs_ObjectArr::readElements( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& ebs_ObjectArr::read( esm_InStream& inA )";
	// Binary data and text with "size =" state the number of elements. The other text forms run to
	// an end mark, so the length is unknown in advance.
	if( !inA.isText() || inA.tryRead( "size =" ) )
	{
		ebs_readElements( *this, inA, 1, sigL );
		return;
	}
	// The elements are gathered in a list first, and mode 1 then shares them with the array, so no
	// object is copied.
	ebs_ObjectList listL;
	const char* endL = inA.tryRead( "{" ) ? "}" : "end_of_list";
	while( !inA.tryRead( endL ) && !inA.eof() ) listL.append().read( inA );
	assign( listL, 1 );
}

esm_OutStream& ebs_ObjectArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	writeElements( outA );
	return outA;
}

esm_InStream& ebs_ObjectArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	readElements( inA );
	return inA;
}

// ---------------------------------------------------------------- list

const ebs_ClassId& ebs_ObjectList::classId() const { return ebs_cid( ebs_ObjectList_ID ); }

ebs_Object& ebs_ObjectList::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	if( objectA.isKindOf( ebs_cid( ebs_ObjectList_ID ) ) )
	{
		ListT::operator=( static_cast< const ebs_ObjectList& >( objectA ) );
	}
	else if( objectA.isKindOf( ebs_cid( ebs_ObjectArr_ID ) ) )
	{
		const ebs_ObjectArr& srcL = static_cast< const ebs_ObjectArr& >( objectA );
		ListT::clear();
		for( int32 iL = 0; iL < srcL.size(); iL++ ) ListT::append( srcL[ iL ] );
	}
	else if( objectA.isKindOf( ebs_cid( ebs_ObjectFList_ID ) ) )
	{
		const ebs_ObjectFList& srcL = static_cast< const ebs_ObjectFList& >( objectA );
		ListT::clear();
		for( int32 iL = 0; iL < srcL.size(); iL++ )
		{
			ebs_ObjectPtr pL = srcL.objectPtr( iL );
			// The element is appended before the test, so a file entry without an object still
			// occupies its position as an empty element.
			ebs_ObjectRef& refL = append();
			if( !pL.isNull() ) refL.hold( pL->clone() );
		}
	}
	else if( objectA.isKindOf( ebs_cid( ebs_StringListObj_ID ) ) )
	{
		// Conversion in two steps: the names become a file list, which the branch above then turns
		// into objects.
		ebs_ObjectFList filesL;
		filesL = objectA;
		operator=( static_cast< const ebs_Object& >( filesL ) );
	}
	else
	{
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectList::operator=( const ebs_Object& objectA )", objectA, classId() );
	}
	return *this;
}

bool ebs_ObjectList::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectList_ID ) ) ) return false;
	const ebs_ObjectList& oL = static_cast< const ebs_ObjectList& >( objectA );
	if( oL.size() != size() ) return false;
	const Element* aL = first();
	const Element* bL = oL.first();
	for( int32 iL = 0; iL < size(); iL++, aL = aL->nextE, bL = bL->nextE )
		if( !ebs_elementsEqual( aL->valueE.ptr(), bL->valueE.ptr() ) ) return false;
	return true;
}

void ebs_ObjectList::copy( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectList_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectList::copy( const ebs_Object& objectA )", objectA, classId() );
	if( &objectA == this ) return;
	const ebs_ObjectList& srcL = static_cast< const ebs_ObjectList& >( objectA );
	ListT::clear();
	const Element* eL = srcL.first();
	for( int32 iL = 0; iL < srcL.size(); iL++, eL = eL->nextE ) ebs_holdCopy( append(), eL->valueE );
}

void ebs_ObjectList::loadFileRefs()
{
	ebs_loadHeldRefs( *this );
}

const ebs_Object* ebs_ObjectList::elementPtr( int32 indexA ) const { return at( indexA ).ptr(); }

const ebs_Object& ebs_ObjectList::object( int32 indexA ) const
{
	return ebs_heldObject( at( indexA ).ptr(), "const ebs_Object& ebs_ObjectList::object( int32 indexA ) const", indexA );
}

ebs_Object& ebs_ObjectList::object( int32 indexA )
{
	return ebs_heldObject( at( indexA ).ptr(), "ebs_Object& ebs_ObjectList::object( int32 indexA )", indexA );
}

ebs_ObjectPtr ebs_ObjectList::objectPtr( int32 indexA ) const
{
	return ebs_ObjectPtr( at( indexA ).ptr() );
}

int32 ebs_ObjectList::index( const ebs_Object& objectA ) const
{
	const Element* eL = first();
	// Looks for the object itself by address; an equal object elsewhere in the list does not
	// count. The result is size() if it is not contained.
	for( int32 iL = 0; iL < size(); iL++, eL = eL->nextE )
		if( eL->valueE.ptr() == &objectA ) return iL;
	return size();
}

ebs_Object& ebs_ObjectList::set( int32 indexA, const ebs_Object& objectA )
{
	ebs_ObjectRef& refL = at( indexA );
	if( refL.ptr() == nullptr ) return refL = objectA;
	// A held object is assigned whatever its class, so its operator= must accept objectA.
	// ebs_ObjectArr::set() differs here: it assigns the reference when the classes are not the
	// same.
	refL.ptr()->operator=( objectA );
	return *refL.ptr();
}

void ebs_ObjectList::assign( const ebs_ObjectCollection& collA, int32 modeA )
{
	if( &collA == this ) return;
	resize( collA.size() );
	Element* eL = first();
	for( int32 iL = 0; iL < collA.size() && ( modeA == 0 || modeA == 1 ); iL++, eL = eL->nextE ) ebs_assignElement( eL->valueE, collA.objectPtr( iL ), modeA );
}

ebs_ObjectRef& ebs_ObjectList::append()
{
	return ListT::insert( ListT::size() )->valueE;
}

// Adds empty elements or removes from the end, so the elements in front keep their objects until
// assign() overwrites them.
void ebs_ObjectList::resize( int32 sizeA )
{
	while( ListT::size() < sizeA ) append();
	while( ListT::size() > sizeA ) ListT::removeLast();
}

esm_OutStream& ebs_ObjectList::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeRefList( *this, outA );
	return outA;
}

esm_InStream& ebs_ObjectList::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& ebs_ObjectList::read( esm_InStream& inA )";
	// Data without a class header is left to the file list to read, and its result is converted
	// back into objects.
	auto readFilesL = [ & ]()
	{
		ebs_ObjectFList filesL;
		filesL.read( inA );
		operator=( static_cast< const ebs_Object& >( filesL ) );
	};
	// The list is passed twice, as an object for the virtual assignment and as a plain list that
	// can be emptied.
	if( ebs_readOtherKind< ebs_ObjectRef >( *this, *this, inA, ebs_ObjectList_ID, readFilesL ) ) return inA;
	// Done after the check for other kinds, because that path replaces the content by itself.
	ListT::clear();
	ebs_Object::read( inA );
	ebs_readRefList( *this, inA, true, sigL, [ this ]() -> ebs_ObjectRef& { return append(); } );
	return inA;
}

// ---------------------------------------------------------------- file list

const ebs_ClassId& ebs_ObjectFList::classId() const { return ebs_cid( ebs_ObjectFList_ID ); }

void ebs_ObjectFList::appendFile( const char* fileNameA )
{
	// Stores the name in a new last element and does not ask for the object here.
	ListT::insert( ListT::size() )->valueE.filePtr().setFileName( fileNameA );
}

ebs_Object& ebs_ObjectFList::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	if( objectA.isKindOf( ebs_cid( ebs_ObjectFList_ID ) ) )
	{
		ListT::operator=( static_cast< const ebs_ObjectFList& >( objectA ) );
	}
	else if( objectA.isKindOf( ebs_cid( ebs_ObjectList_ID ) ) )
	{
		const ebs_ObjectList& srcL = static_cast< const ebs_ObjectList& >( objectA );
		ListT::clear();
		for( int32 iL = 0; iL < srcL.size(); iL++ )
		{
			ebs_ObjectFRef& refL = ListT::insert( ListT::size() )->valueE;
			// As in the list, the new element is already in place when the source turns out to be
			// empty, so positions correspond.
			ebs_ObjectPtr pL = srcL.objectPtr( iL );
			if( !pL.isNull() ) refL = *pL;
		}
	}
	else if( objectA.isKindOf( ebs_cid( ebs_StringListObj_ID ) ) )
	{
		const ebs_StringList& namesL = static_cast< const ebs_StringListObj& >( objectA ).listE;
		ListT::clear();
		const ert_TmplListElement< ebs_String >* eL = namesL.first();
		for( int32 iL = 0; iL < namesL.size(); iL++, eL = eL->nextE ) appendFile( eL->valueE.cStr() );
	}
	else
	{
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectFList::operator=( const ebs_Object& objectA )", objectA, classId() );
	}
	return *this;
}

bool ebs_ObjectFList::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectFList_ID ) ) ) return false;
	const ebs_ObjectFList& oL = static_cast< const ebs_ObjectFList& >( objectA );
	if( oL.size() != size() ) return false;
	// The comparison covers the objects behind the references; the file names are not part of it.
	for( int32 iL = 0; iL < size(); iL++ )
		if( !ebs_elementsEqual( at( iL ).object(), oL.at( iL ).object() ) ) return false;
	return true;
}

void ebs_ObjectFList::copy( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectFList_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectFList::copy( const ebs_Object& objectA )", objectA, classId() );
	if( &objectA == this ) return;
	const ebs_ObjectFList& srcL = static_cast< const ebs_ObjectFList& >( objectA );
	int32 nL = srcL.size();
	// Works on the existing elements instead of clearing first. With 2 own and 3 source elements,
	// objects held at 0 and 1 are refilled in place through copy() and a third element is
	// appended. Surplus own elements are cut off at the end.
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ebs_Object* srcObjL = srcL.at( iL ).object();
		if( iL < size() )
		{
			ebs_Object* ownL = at( iL ).object();
			if( ownL != nullptr && srcObjL != nullptr ) ownL->copy( *srcObjL );
			else if( srcObjL != nullptr ) at( iL ).filePtr().hold( ebs_copyOf( *srcObjL ) );
		}
		else
		{
			ebs_ObjectFRef& refL = ListT::insert( ListT::size() )->valueE;
			if( srcObjL != nullptr ) refL.filePtr().hold( ebs_copyOf( *srcObjL ) );
		}
	}
	while( size() > nL ) ListT::removeLast();
}

void ebs_ObjectFList::loadFileRefs()
{
	Element* eL = first();
	for( int32 iL = 0; iL < size(); iL++, eL = eL->nextE ) eL->valueE.loadFileRefs();
}

const ebs_Object* ebs_ObjectFList::elementPtr( int32 indexA ) const { return at( indexA ).object(); }

const ebs_Object& ebs_ObjectFList::object( int32 indexA ) const
{
	return ebs_heldObject( at( indexA ).object(), "const ebs_Object& ebs_ObjectFList::object( int32 indexA ) const", indexA );
}

ebs_Object& ebs_ObjectFList::object( int32 indexA )
{
	return ebs_heldObject( at( indexA ).object(), "ebs_Object& ebs_ObjectFList::object( int32 indexA )", indexA );
}

ebs_ObjectPtr ebs_ObjectFList::objectPtr( int32 indexA ) const
{
	// object() is called on a local copy of the file pointer, not on the stored one, as this
	// method is const.
	ebs_ObjectFRPtr copyL( at( indexA ).filePtr() );
	return ebs_ObjectPtr( copyL.object() );
}

ebs_Object& ebs_ObjectFList::set( int32 indexA, const ebs_Object& objectA )
{
	ebs_ObjectFRef& refL = at( indexA );
	ebs_Object* pL = refL.object();
	if( pL == nullptr )
	{
		refL = objectA;
		return *refL.object();
	}
	pL->operator=( objectA );
	return *pL;
}

void ebs_ObjectFList::unload( int32 indexA, bool recursiveA )
{
	ebs_ObjectFRef& refL = at( indexA );
	// An object that belongs to a file name can be fetched again, so it is released. Without a
	// name it would be lost; the base method then merely descends into it if it is a collection.
	if( refL.filePtr().fileName().length() > 0 )
	{
		refL.filePtr().releaseObject();
		return;
	}
	ebs_ObjectCollection::unload( indexA, recursiveA );
}

esm_OutStream& ebs_ObjectFList::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeRefList( *this, outA );
	return outA;
}

esm_InStream& ebs_ObjectFList::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& ebs_ObjectFList::read( esm_InStream& inA )";
	// Without a class header the data is taken as a block of names, which operator= turns into
	// file references.
	auto readNamesL = [ & ]()
	{
		ebs_StringListObj namesL;
		namesL.listE.readBlock( inA );
		operator=( static_cast< const ebs_Object& >( namesL ) );
	};
	if( ebs_readOtherKind< ebs_ObjectFRef >( *this, *this, inA, ebs_ObjectFList_ID, readNamesL ) ) return inA;
	ListT::clear();
	ebs_Object::read( inA );
	// Braces are not accepted around the elements here, unlike in ebs_ObjectList::read().
	ebs_readRefList( *this, inA, false, sigL, [ this ]() -> ebs_ObjectFRef& { return ListT::insert( ListT::size() )->valueE; } );
	return inA;
}

// ---------------------------------------------------------------- id set

const ebs_ClassId& ebs_ObjectSet::classId() const { return ebs_cid( ebs_ObjectSet_ID ); }

void ebs_ObjectSet::clear()
{
	// Ids and list elements belong together by position, so both are emptied.
	idArrE.clear();
	ListT::clear();
}

int32 ebs_ObjectSet::index( int32 idA ) const
{
	// The sorted search returns the place where the id belongs, which may lie behind the last
	// entry. Hence the range is checked before the comparison, and size() stands for "not
	// contained".
	int32 pL = idArrE.findSorted( idA );
	return ( pL < idArrE.size() && idArrE[ pL ] == idA ) ? pL : size();
}

const ebs_Object* ebs_ObjectSet::elementPtr( int32 indexA ) const { return at( indexA ).ptr(); }

// Absent ids throw here. Use set() to create a missing entry and index() to test for one.
ebs_ObjectRef& ebs_ObjectSet::objectRef( int32 idA )
{
	int32 pL = index( idA );
	if( pL >= size() ) throw ert_Error( "ebs_ObjectRef& ebs_ObjectSet::objectRef( int32 idA ): id '%i' is not contained", idA );
	return at( pL );
}

const ebs_ObjectRef& ebs_ObjectSet::objectRef( int32 idA ) const
{
	int32 pL = index( idA );
	if( pL >= size() ) throw ert_Error( "const ebs_ObjectRef& ebs_ObjectSet::objectRef( int32 idA ) const: id '%i' is not contained", idA );
	return at( pL );
}

ebs_ClassId ebs_ObjectSet::classId( int32 idA ) const
{
	return ebs_classIdOf( objectRef( idA ).ptr() );
}

const ebs_Object& ebs_ObjectSet::object( int32 idA ) const
{
	// The argument is an id, whereas elementPtr() takes a position: with ids 5 and 9 the second
	// object is object( 9 ) but elementPtr( 1 ).
	return ebs_heldObject( objectRef( idA ).ptr(), "const ebs_Object& ebs_ObjectSet::object( int32 idA ) const", idA );
}

ebs_Object& ebs_ObjectSet::object( int32 idA )
{
	return ebs_heldObject( objectRef( idA ).ptr(), "ebs_Object& ebs_ObjectSet::object( int32 idA )", idA );
}

ebs_ObjectPtr ebs_ObjectSet::objectPtr( int32 idA ) const
{
	return ebs_ObjectPtr( objectRef( idA ).ptr() );
}

// Finds the id or inserts it at its sorted place, and returns the position. The list is not
// touched: when presentA is false, the caller has to insert an element at the same position, or
// ids and elements no longer match.
int32 ebs_ObjectSet::addId( int32 idA, bool& presentA )
{
	int32 pL = idArrE.findSorted( idA );
	presentA = pL < idArrE.size() && idArrE[ pL ] == idA;
	if( presentA ) return pL;
	int32 nL = idArrE.size();
	// Capacity is extended by 64 entries at a time, then the size is set to the one entry needed;
	// the flag keeps the ids already stored.
	if( nL == idArrE.allocatedSize() ) idArrE.ert_TmplArr< int32 >::size( nL + 64, true );
	idArrE.ert_TmplArr< int32 >::size( nL + 1, true );
	// Runs from the end, so no id is overwritten before it has moved. Adding 7 to 2, 5, 9 gives pL
	// 2: 9 moves to position 3 and 7 takes its place.
	for( int32 iL = nL; iL > pL; iL-- ) idArrE[ iL ] = idArrE[ iL - 1 ];
	idArrE[ pL ] = idA;
	return pL;
}

int32 ebs_ObjectSet::addId( int32 idA )
{
	bool presentL = false;
	int32 pL = addId( idA, presentL );
	if( presentL ) throw ert_Error( "int32 ebs_ObjectSet::addId( int32 idA ): id = %i is already in use", idA );
	return pL;
}

ebs_ObjectRef& ebs_ObjectSet::add( int32 idA )
{
	int32 pL = addId( idA );
	// The list element goes to the position the id received, which keeps both in the same order.
	return ListT::insert( pL )->valueE;
}

ebs_ObjectRef& ebs_ObjectSet::set( int32 idA )
{
	bool presentL = false;
	int32 pL = addId( idA, presentL );
	if( presentL ) return at( pL );
	return ListT::insert( pL )->valueE;
}

ebs_Object& ebs_ObjectSet::set( int32 idA, const ebs_Object& objectA )
{
	ebs_ObjectRef& refL = set( idA );
	// The held object is kept and assigned if it is of the class of objectA or derived from it;
	// otherwise the reference is assigned.
	if( refL.ptr() != nullptr && refL.ptr()->isKindOf( objectA.classId() ) )
	{
		refL.ptr()->operator=( objectA );
		return *refL.ptr();
	}
	return refL = objectA;
}

ebs_Object& ebs_ObjectSet::object( int32 idA, const ebs_ClassId& classIdA )
{
	ebs_ObjectRef& refL = set( idA );
	// A missing object or one of another kind is replaced by a new one, so the result is of the
	// requested kind. An object of a derived class is kept.
	if( refL.ptr() == nullptr || !refL.ptr()->isKindOf( classIdA ) )
	{
		ebs_ObjectPtr pL;
		pL.create( classIdA );
		refL.hold( pL );
	}
	return *refL.ptr();
}

void ebs_ObjectSet::remove( int32 idA )
{
	int32 pL = index( idA );
	// Removing an id that is not contained has no effect.
	if( pL >= size() ) return;
	ListT::remove( pL );
	int32 nL = idArrE.size();
	// Closes the gap in the ids as the list has done: removing 5 from 2, 5, 9 leaves 2, 9.
	for( int32 iL = pL; iL + 1 < nL; iL++ ) idArrE[ iL ] = idArrE[ iL + 1 ];
	idArrE.ert_TmplArr< int32 >::size( nL - 1 );
}

ebs_Object& ebs_ObjectSet::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectSet_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectSet::operator=( const ebs_Object& objectA )", objectA, classId() );
	const ebs_ObjectSet& srcL = static_cast< const ebs_ObjectSet& >( objectA );
	ListT::operator=( srcL );
	idArrE = srcL.idArrE;
	return *this;
}

void ebs_ObjectSet::share( const ebs_ObjectSet& setA )
{
	if( &setA == this ) return;
	// The objects themselves are taken over, not copies, so a change to one of them shows in both
	// sets. The order of the elements is that of the ids copied below.
	ListT::clear();
	const Element* eL = setA.first();
	for( int32 iL = 0; iL < setA.size(); iL++, eL = eL->nextE )
		ListT::insert( ListT::size() )->valueE.hold( ebs_ObjectPtr( eL->valueE.ptr() ) );
	idArrE = setA.idArrE;
}

void ebs_ObjectSet::copy( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectSet_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectSet::copy( const ebs_Object& objectA )", objectA, classId() );
	if( &objectA == this ) return;
	const ebs_ObjectSet& srcL = static_cast< const ebs_ObjectSet& >( objectA );
	ListT::clear();
	const Element* eL = srcL.first();
	for( int32 iL = 0; iL < srcL.size(); iL++, eL = eL->nextE ) ebs_holdCopy( ListT::insert( ListT::size() )->valueE, eL->valueE );
	idArrE = srcL.idArrE;
}

bool ebs_ObjectSet::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectSet_ID ) ) ) return false;
	const ebs_ObjectSet& oL = static_cast< const ebs_ObjectSet& >( objectA );
	if( !idArrE.isEqual( oL.idArrE ) || oL.size() != size() ) return false;
	for( int32 iL = 0; iL < size(); iL++ )
		if( !ebs_elementsEqual( at( iL ).ptr(), oL.at( iL ).ptr() ) ) return false;
	return true;
}

void ebs_ObjectSet::loadFileRefs()
{
	ebs_loadHeldRefs( *this );
}

void ebs_ObjectSet::checkIds( esm_InStream& inA ) const
{
	// Ids from binary data are taken over as stored, and the binary search needs them strictly
	// ascending. Sequences such as 5, 4 or 3, 3 are therefore refused. Text input needs no such
	// check, as add() sorts and rejects duplicates.
	for( int32 iL = 1; iL < idArrE.size(); iL++ )
		if( idArrE[ iL ] <= idArrE[ iL - 1 ] )
			inA.error( "esm_InStream& ebs_ObjectSet::read( esm_InStream& inA ): ids are not strictly ascending: ids[ %i ] = %i, ids[ %i ] = %i",
			           iL, idArrE[ iL ], iL - 1, idArrE[ iL - 1 ] );
}

esm_OutStream& ebs_ObjectSet::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	const Element* eL = first();
	if( outA.isText() )
	{
		for( int32 iL = 0; iL < size(); iL++, eL = eL->nextE )
		{
			outA.write( "id = " );
			outA.write( idArrE[ iL ] );
			outA.write( "\n" );
			eL->valueE.write( outA );
			outA.write( "\n" );
		}
		outA.write( "end_of_list\n" );
	}
	else
	{
		idArrE.write( outA );
		// In these two formats the number of elements follows from the id array alone; the others
		// repeat it. read() has to test the same condition, or it would take the count for the
		// start of an element.
		if( outA.ioType() != esm_IO_BINARY_V4 && outA.ioType() != esm_IO_BINARY_V5 ) outA.write( size() );
		for( int32 iL = 0; iL < size(); iL++, eL = eL->nextE ) eL->valueE.write( outA );
	}
	return outA;
}

esm_InStream& ebs_ObjectSet::read( esm_InStream& inA )
{
	clear();
	ebs_Object::read( inA );
	if( !inA.isText() )
	{
		idArrE.read( inA );
		checkIds( inA );
		if( inA.ioType() != esm_IO_BINARY_V4 && inA.ioType() != esm_IO_BINARY_V5 )
		{
			// Read to get past it; the number of ids determines how many elements follow.
			int32 countL = 0;
			inA.read( countL );
		}
		for( int32 iL = 0; iL < idArrE.size(); iL++ ) ListT::insert( ListT::size() )->valueE.read( inA );
		return inA;
	}
	const char* endL = inA.tryRead( "{" ) ? "}" : "end_of_list";
	while( !inA.tryRead( endL ) && !inA.eof() )
	{
		inA.expect( "id =" );
		int32 idL = 0;
		inA.read( idL );
		// add() puts the entry at its sorted place, so text entries may come in any order, but an
		// id that occurs twice throws.
		add( idL ).read( inA );
	}
	return inA;
}

// ---------------------------------------------------------------- keyed sets: key storage

template<> int32 ebs_TmplKeyedSet< int64 >::keyCount() const { return static_cast< const ebs_ObjectISet* >( this )->idArrE.size(); }
// The common template reaches the keys through a static cast to the class that owns the array.
// This is valid as long as the int64 template is used as base of ebs_ObjectISet alone and the
// string template as base of ebs_ObjectSSet alone.
template<> int32 ebs_TmplKeyedSet< ebs_String >::keyCount() const { return static_cast< const ebs_ObjectSSet* >( this )->stringPtrArrE.size(); }

template<> void ebs_TmplKeyedSet< int64 >::keySize( int32 sizeA, bool keepA )
{
	static_cast< ebs_ObjectISet* >( this )->idArrE.ert_TmplArr< int64 >::size( sizeA, keepA );
}

template<> void ebs_TmplKeyedSet< ebs_String >::keySize( int32 sizeA, bool keepA )
{
	ert_TmplArr< ebs_StringPtr >& arrL = static_cast< ebs_ObjectSSet* >( this )->stringPtrArrE;
	// Slots without a string receive an empty one, since key() dereferences the pointer without a
	// test. When the old keys are not kept, the check starts at 0.
	int32 oldL = keepA ? arrL.size() : 0;
	arrL.size( sizeA, keepA );
	for( int32 iL = oldL; iL < sizeA; iL++ )
		if( arrL[ iL ].isNull() ) arrL[ iL ] = ert_handOver( new ebs_String() );
}

template<> const int64& ebs_TmplKeyedSet< int64 >::key( int32 indexA ) const { return static_cast< const ebs_ObjectISet* >( this )->idArrE[ indexA ]; }
template<> const ebs_String& ebs_TmplKeyedSet< ebs_String >::key( int32 indexA ) const { return *static_cast< const ebs_ObjectSSet* >( this )->stringPtrArrE[ indexA ]; }

template<> void ebs_TmplKeyedSet< int64 >::storeKey( int32 indexA, const int64& keyA ) { static_cast< ebs_ObjectISet* >( this )->idArrE[ indexA ] = keyA; }
template<> void ebs_TmplKeyedSet< ebs_String >::storeKey( int32 indexA, const ebs_String& keyA )
{
	// A new string is created instead of writing into the old one, because moving entries copies
	// pointers and two slots can refer to the same string for a while.
	static_cast< ebs_ObjectSSet* >( this )->stringPtrArrE[ indexA ] = ert_handOver( new ebs_String( keyA ) );
}

template<> void ebs_TmplKeyedSet< int64 >::swapKeys( int32 aA, int32 bA )
{
	ebs_Int64Arr& arrL = static_cast< ebs_ObjectISet* >( this )->idArrE;
	int64 tL = arrL[ aA ];
	arrL[ aA ] = arrL[ bA ];
	arrL[ bA ] = tL;
}

template<> void ebs_TmplKeyedSet< ebs_String >::swapKeys( int32 aA, int32 bA )
{
	ert_TmplArr< ebs_StringPtr >& arrL = static_cast< ebs_ObjectSSet* >( this )->stringPtrArrE;
	ebs_StringPtr tL = arrL[ aA ];
	arrL[ aA ] = arrL[ bA ];
	arrL[ bA ] = tL;
}

template<> bool ebs_TmplKeyedSet< int64 >::keyLess( const int64& aA, const int64& bA ) { return aA < bA; }
// This order defines how entries are sorted in memory and in stored sets. Files keep their entries
// in it, so a changed order would make checkConsistency() reject them.
template<> bool ebs_TmplKeyedSet< ebs_String >::keyLess( const ebs_String& aA, const ebs_String& bA ) { return ebs_strLess( aA.cStr(), bA.cStr() ); }

template<> void ebs_TmplKeyedSet< int64 >::writeKey( esm_OutStream& outA, const int64& keyA ) const { outA.write( keyA ); }
template<> void ebs_TmplKeyedSet< ebs_String >::writeKey( esm_OutStream& outA, const ebs_String& keyA ) const { keyA.write( outA ); }

template<> int64 ebs_TmplKeyedSet< int64 >::readKey( esm_InStream& inA )
{
	int64 kL = 0;
	inA.read( kL );
	return kL;
}

template<> ebs_String ebs_TmplKeyedSet< ebs_String >::readKey( esm_InStream& inA )
{
	ebs_String kL;
	kL.read( inA );
	return kL;
}

template<> void ebs_TmplKeyedSet< int64 >::checkKey( const int64& ) const {}
// Called by set() for new keys before anything is stored, so a refused key leaves the set
// unchanged.
template<> void ebs_TmplKeyedSet< ebs_String >::checkKey( const ebs_String& keyA ) const
{
	int32 pL = 0;
	if( keyA.find( "\"", pL ) ) throw ert_Error( "%s:\nstringA contains '\"'", "ebs_ObjectRef& ebs_ObjectSSet::set( const ebs_String& stringA )" );
}

template<> int64 ebs_TmplKeyedSet< int64 >::readReferenceKey( esm_InStream& inA )
{
	// Drops the opening apostrophe, which readInterpreted() has looked at but not consumed.
	inA.get();
	int64 kL = 0;
	inA.read( kL );
	inA.expect( "'" );
	return kL;
}

template<> ebs_String ebs_TmplKeyedSet< ebs_String >::readReferenceKey( esm_InStream& inA )
{
	inA.get();
	ebs_String kL;
	// Takes the characters up to the next apostrophe as they are, with no escape for one inside
	// the key; the end of the stream ends the key too.
	while( !inA.eof() )
	{
		uint8 cL = inA.get();
		if( cL == '\'' ) break;
		kL += char( cL );
	}
	return kL;
}

template<> void ebs_TmplKeyedSet< int64 >::undefinedReference( esm_InStream& inA, const int64& keyA )
{
	inA.error( "Identifier '%i' was not defined.", int32( keyA ) );
}

template<> void ebs_TmplKeyedSet< ebs_String >::undefinedReference( esm_InStream& inA, const ebs_String& keyA )
{
	inA.error( "Identifier '%s' was not defined.", keyA.cStr() );
}

namespace
{
	// The position is the number passed to signature(): 0 and 1 for objectRef(), 2 for set(), 3
	// for mergeBlocks(), 4 for checkConsistency(). The table for the string set must keep the same
	// order.
	const char* const ISET_SIGNATURES[] =
	{
		"ebs_ObjectRef& ebs_ObjectISet::objectRef( int64 idA )",
		"const ebs_ObjectRef& ebs_ObjectISet::objectRef( int64 idA ) const",
		"ebs_ObjectRef& ebs_ObjectISet::set( int64 idA )",
		"void ebs_ObjectISet::mergeBlocks()",
		"void ebs_ObjectISet::checkConsistency() const",
	};
	const char* const SSET_SIGNATURES[] =
	{
		"ebs_ObjectRef& ebs_ObjectSSet::objectRef( const ebs_String& stringA )",
		"const ebs_ObjectRef& ebs_ObjectSSet::objectRef( const ebs_String& stringA ) const",
		"ebs_ObjectRef& ebs_ObjectSSet::set( const ebs_String& stringA )",
		"void ebs_ObjectSSet::mergeBlocks()",
		"void ebs_ObjectSSet::checkConsistency() const",
	};

	void ebs_throwAbsent( const char* sigA, int64 keyA ) { throw ert_Error( "%s:\n'%lli' is not contained", sigA, keyA ); }
	void ebs_throwAbsent( const char* sigA, const ebs_String& keyA ) { throw ert_Error( "%s:\n'%s' is not contained", sigA, keyA.cStr() ); }
}

template<> const char* ebs_TmplKeyedSet< int64 >::signature( int32 whichA ) { return ISET_SIGNATURES[ whichA ]; }
template<> const char* ebs_TmplKeyedSet< ebs_String >::signature( int32 whichA ) { return SSET_SIGNATURES[ whichA ]; }

// ---------------------------------------------------------------- keyed sets: common behaviour

template< class Key > int32 ebs_TmplKeyedSet< Key >::find( const Key& keyA ) const
{
	// The entries form two sorted parts, a block [ 0, blockSizeE ) and a tail [ blockSizeE, sizeE
	// ) of recent additions, and each is bisected with an open upper bound. With keys 2, 6, 9 in
	// the block and 4, 7 in the tail, 7 is missed in the block and then found at position 4.
	auto searchL = [ & ]( int32 loA, int32 hiA ) -> int32
	{
		while( loA < hiA )
		{
			int32 midL = ( loA + hiA ) / 2;
			// Equality is derived from keyLess() failing in both directions, so a key type has to
			// supply no more than an order.
			if( keyLess( key( midL ), keyA ) ) loA = midL + 1;
			else if( keyLess( keyA, key( midL ) ) ) hiA = midL;
			else return midL;
		}
		return -1;
	};
	int32 pL = searchL( 0, blockSizeE );
	if( pL < 0 ) pL = searchL( blockSizeE, sizeE );
	return pL;
}

template< class Key > ebs_ObjectRef& ebs_TmplKeyedSet< Key >::objectRef( const Key& keyA )
{
	int32 pL = find( keyA );
	// ebs_throwAbsent() does not return, so the access below is made with a valid position.
	if( pL < 0 ) ebs_throwAbsent( signature( 0 ), keyA );
	return dataE[ pL ];
}

template< class Key > const ebs_ObjectRef& ebs_TmplKeyedSet< Key >::objectRef( const Key& keyA ) const
{
	int32 pL = find( keyA );
	if( pL < 0 ) ebs_throwAbsent( signature( 1 ), keyA );
	return dataE[ pL ];
}

// Returns the element for a key and adds an empty one if it is missing. New entries are sorted
// into the short tail, which is merged into the block when it has grown to fillMergeSizeE. This
// avoids moving the whole array at each insertion.
template< class Key > ebs_ObjectRef& ebs_TmplKeyedSet< Key >::set( const Key& keyA )
{
	int32 pL = find( keyA );
	if( pL >= 0 ) return dataE[ pL ];
	checkKey( keyA );
	exactFitE = false;
	int32 nL = sizeE;
	// Elements and keys grow to the same capacity, 1 at first and doubled from then on. Both have
	// size newL for the moment and are set to nL + 1 below.
	if( nL == allocatedSizeE )
	{
		int32 newL = nL == 0 ? 1 : 2 * nL;
		ebs_regrowHeld( *this, newL );
		keySize( newL, true );
	}
	ert_TmplArr< ebs_ObjectRef >::size( nL + 1 );
	dataE[ nL ].release();
	keySize( nL + 1, true );
	storeKey( nL, keyA );
	// Moves the new entry down to its place inside the tail, element and key together. For block
	// 6, 9 and tail 4, 7 a new 5 passes 7 and stops behind 4. The block boundary is not crossed.
	while( nL > blockSizeE && !keyLess( key( nL - 1 ), key( nL ) ) )
	{
		ebs_swapHeld( dataE[ nL - 1 ], dataE[ nL ] );
		swapKeys( nL - 1, nL );
		nL--;
	}
	if( sizeE - blockSizeE >= fillMergeSizeE ) mergeBlocks();
	// Sorting and merging may have moved the entry, so it is looked up once more. The returned
	// reference holds until the next insertion, which can move or reallocate the elements.
	pL = find( keyA );
	if( pL < 0 ) throw ert_Error( "%s:\ninternal error - lookup failed", signature( 2 ) );
	return dataE[ pL ];
}

template< class Key > ebs_Object& ebs_TmplKeyedSet< Key >::object( const Key& keyA, const ebs_ClassId& classIdA )
{
	ebs_ObjectRef& refL = set( keyA );
	// The class must match exactly here, whereas ebs_ObjectSet::object() also keeps an object of a
	// derived class.
	if( refL.ptr() == nullptr || refL.ptr()->classId().idE != classIdA.idE )
	{
		ebs_ObjectPtr pL;
		pL.create( classIdA );
		refL.hold( pL );
	}
	return *refL.ptr();
}

template< class Key > ebs_Object& ebs_TmplKeyedSet< Key >::set( const Key& keyA, const ebs_Object& objectA )
{
	// The object already has the class of the source at this point, so the assignment needs no
	// conversion.
	ebs_Object& objL = object( keyA, objectA.classId() );
	objL.operator=( objectA );
	return objL;
}

template< class Key > void ebs_TmplKeyedSet< Key >::mergeBlocks()
{
	if( blockSizeE > sizeE ) throw ert_Error( "%s:\ninternal error blockSizeE > size()", signature( 3 ) );
	if( blockSizeE == sizeE ) return;
	// With an empty block the tail is the whole set and already sorted, so shifting the boundary
	// is enough.
	if( blockSizeE == 0 )
	{
		blockSizeE = sizeE;
		return;
	}
	int32 tL = sizeE - blockSizeE;
	// The tail is saved first, because merging from the back writes into the slots it occupies.
	ert_TmplArr< Key > keysL;
	ert_TmplArr< ebs_ObjectPtr > refsL;
	keysL.size( tL );
	refsL.size( tL );
	for( int32 jL = 0; jL < tL; jL++ )
	{
		keysL[ jL ] = key( blockSizeE + jL );
		refsL[ jL ] = ebs_ObjectPtr( dataE[ blockSizeE + jL ].ptr() );
	}
	int32 iL = blockSizeE - 1;
	int32 jL = tL - 1;
	int32 kL = sizeE - 1;
	// Fills the array from the end with the larger key of both parts. For block 2, 6, 9 and tail
	// 4, 7 it writes 9, 7, 6 and 4 to positions 4, 3, 2 and 1. The loop ends when the tail is used
	// up; what remains of the block, here 2, is in place already.
	while( jL >= 0 )
	{
		if( iL >= 0 && keyLess( keysL[ jL ], key( iL ) ) )
		{
			Key movedL = key( iL );
			storeKey( kL, movedL );
			dataE[ kL ].hold( ebs_ObjectPtr( dataE[ iL ].ptr() ) );
			iL--;
		}
		else
		{
			storeKey( kL, keysL[ jL ] );
			dataE[ kL ].hold( refsL[ jL ] );
			jL--;
		}
		kL--;
	}
	blockSizeE = sizeE;
}

template< class Key > void ebs_TmplKeyedSet< Key >::checkConsistency() const
{
	const bool stringL = std::is_same_v< Key, ebs_String >;
	// The key count comes first, since the tests below use sizeE as the limit for both arrays.
	if( keyCount() != sizeE )
	{
		if( stringL ) throw ert_Error( "%s:\nsize mismatch: stringPtrArrE.size() = %i, ebs_ObjectArr::size() = %i", signature( 4 ), keyCount(), sizeE );
		throw ert_Error( "%s:\nsize mismatch: idArrE.size() = %i, ebs_ObjectArr::size() = %i", signature( 4 ), keyCount(), sizeE );
	}
	if constexpr( std::is_same_v< Key, ebs_String > )
	{
		const ert_TmplArr< ebs_StringPtr >& arrL = static_cast< const ebs_ObjectSSet* >( this )->stringPtrArrE;
		for( int32 iL = 0; iL < sizeE; iL++ )
			if( arrL[ iL ].isNull() ) throw ert_Error( "%s:\nNULL pointer: stringPtrArrE[ %i ] = NULL", signature( 4 ), iL );
	}
	for( int32 iL = 1; iL < sizeE; iL++ )
	{
		// The first key of the tail may be smaller than the last one of the block, so this pair is
		// not compared.
		if( iL == blockSizeE ) continue;
		// Order has to be strict within both parts, so a key that occurs twice in one part is
		// reported too.
		if( !keyLess( key( iL - 1 ), key( iL ) ) )
		{
			if constexpr( std::is_same_v< Key, ebs_String > )
				throw ert_Error( "%s:\norder error: *stringPtrArrE[ %i ] = %s, *stringPtrArrE[ %i ] = %s", signature( 4 ), iL, key( iL ).cStr(), iL - 1, key( iL - 1 ).cStr() );
			else
				throw ert_Error( "%s:\norder error: idArrE[ %i ] = %lli, idArrE[ %i ] = %lli", signature( 4 ), iL, key( iL ), iL - 1, key( iL - 1 ) );
		}
	}
}

template< class Key > bool ebs_TmplKeyedSet< Key >::operator==( const ebs_Object& objectA ) const
{
	if( objectA.classId().idE != classId().idE ) return false;
	const ebs_TmplKeyedSet& oL = static_cast< const ebs_TmplKeyedSet& >( objectA );
	if( oL.sizeE != sizeE ) return false;
	for( int32 iL = 0; iL < oL.sizeE; iL++ )
	{
		// Matches entries by key and not by position, because two sets with the same content can
		// differ in order while one of them still has an unmerged tail.
		int32 pL = find( oL.key( iL ) );
		if( pL < 0 || !( dataE[ pL ] == oL.dataE[ iL ] ) ) return false;
	}
	return true;
}

template< class Key > void ebs_TmplKeyedSet< Key >::clear()
{
	// Elements, keys and block boundary are reset together; fillMergeSizeE is a setting and stays.
	ebs_ObjectArr::clear();
	keySize( 0, false );
	blockSizeE = 0;
}

template< class Key > void ebs_TmplKeyedSet< Key >::copySet( const ebs_TmplKeyedSet& setA )
{
	// The qualified name limits this to the array part; a virtual call would end up in the set's
	// own operator= and return here.
	ebs_ObjectArr::operator=( static_cast< const ebs_Object& >( setA ) );
	fillMergeSizeE = setA.fillMergeSizeE;
	blockSizeE = setA.blockSizeE;
	keySize( setA.sizeE, false );
	// Keys are stored by value, so two string sets do not share their key strings afterwards.
	for( int32 iL = 0; iL < setA.sizeE; iL++ ) storeKey( iL, setA.key( iL ) );
	// The copy starts fully merged, even if the source, which is const, still has a tail.
	mergeBlocks();
}

template< class Key > esm_OutStream& ebs_TmplKeyedSet< Key >::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		// Entries are written in their present order, with a tail left unmerged. The block size
		// therefore belongs to the data: read() needs it to know where the second sorted part
		// begins.
		outA.write( "fill merge size = " ).write( fillMergeSizeE ).write( "\n" );
		outA.write( "block size =    " ).write( blockSizeE ).write( "\n" );
		outA.write( "size =          " ).write( sizeE ).write( "\n" );
		for( int32 iL = 0; iL < sizeE; iL++ )
		{
			writeKey( outA, key( iL ) );
			outA.write( " = " );
			if( dataE[ iL ].ptr() == nullptr ) outA.write( "NULL\n" );
			else
			{
				dataE[ iL ].ptr()->write( outA );
				outA.write( "\n" );
			}
		}
	}
	else
	{
		outA.write( fillMergeSizeE ).write( blockSizeE ).write( sizeE );
		for( int32 iL = 0; iL < sizeE; iL++ )
		{
			writeKey( outA, key( iL ) );
			dataE[ iL ].write( outA );
		}
	}
	return outA;
}

template< class Key > ebs_ObjectRef ebs_TmplKeyedSet< Key >::readInterpreted( esm_InStream& inA )
{
	// The first character decides the type of the value. The short forms cover strings, numbers,
	// true and false, a reference to an earlier key and lists; anything else is read as an
	// ordinary object.
	ebs_ObjectRef refL;
	inA.skipWhiteAndComments();
	uint8 cL = inA.eof() ? 0 : inA.peek();
	if( cL == '"' )
	{
		ebs_StringObj sL;
		sL.valueE.read( inA );
		refL = sL;
	}
	else if( cL == '+' || cL == '-' || cL == '.' || ( cL >= '0' && cL <= '9' ) )
	{
		// Numbers become doubles even without a decimal point, so 12 is stored as an
		// ebs_DoubleObj.
		ebs_DoubleObj dL;
		inA.read( dL.valueE );
		refL = dL;
	}
	else if( cL == '\\' )
	{
		// The backslash is dropped and the rest read as an ordinary object, which is the way to
		// write one whose text would otherwise match a short form.
		inA.get();
		refL.read( inA );
	}
	else if( ( cL == 't' && inA.isNext( "true" ) ) || ( cL == 'f' && inA.isNext( "false" ) ) )
	{
		bool vL = inA.tryRead( "true" );
		if( !vL ) inA.tryRead( "false" );
		refL = ebs_BoolObj( vL );
	}
	else if( cL == '\'' )
	{
		Key kL = readReferenceKey( inA );
		// Looks among the entries read so far, so a reference can point back but not ahead. The
		// entry being read is not visible yet either, as readEntries() adds it after its value.
		int32 pL = find( kL );
		if( pL < 0 || dataE[ pL ].ptr() == nullptr ) undefinedReference( inA, kL );
		refL = *dataE[ pL ].ptr();
	}
	else if( cL == '{' )
	{
		inA.get();
		ebs_ObjectList listL;
		while( !inA.tryRead( "}" ) && !inA.eof() )
		{
			// Elements are interpreted by the same rules, so lists may be nested and may refer to
			// earlier keys. The comma between them is optional.
			listL.append( readInterpreted( inA ) );
			inA.tryRead( "," );
		}
		refL = listL;
	}
	else
	{
		refL.read( inA );
	}
	return refL;
}

template< class Key > void ebs_TmplKeyedSet< Key >::readEntries( esm_InStream& inA, bool interpretA, const char* endA )
{
	while( !inA.tryRead( endA ) && !inA.eof() )
	{
		Key kL = readKey( inA );
		inA.expect( "=" );
		if( interpretA )
		{
			// The value is read completely before the slot is created, because reading it may
			// search the set. A key that occurs again replaces the earlier value.
			ebs_ObjectRef vL = readInterpreted( inA );
			ebs_ObjectRef& slotL = set( kL );
			slotL = vL;
		}
		else
		{
			set( kL ).read( inA );
		}
	}
}

template< class Key > esm_InStream& ebs_TmplKeyedSet< Key >::read( esm_InStream& inA )
{
	char sigL[ 96 ];
	snprintf( sigL, sizeof( sigL ), "esm_InStream& %s::read( esm_InStream& inA )", classId().nameE );
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		ebs_ObjectArr::clear();
		// Same order as in write(): merge limit, block size, number of entries, then key and
		// element in turn.
		inA.read( fillMergeSizeE );
		inA.read( blockSizeE );
		int32 nL = ebs_readCount( inA, 2, sigL );
		ert_TmplArr< ebs_ObjectRef >::size( nL );
		keySize( nL, false );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			// Entries are stored at the positions of the file and not through set(), which would
			// sort them and invalidate the block size just read.
			storeKey( iL, readKey( inA ) );
			dataE[ iL ].read( inA );
		}
	}
	else
	{
		// Held in a local variable until the form of the text is known; the limit is optional and
		// otherwise stays as it was. Text with "block size =" is the form write() produces,
		// everything else is a plain list of entries in any order.
		int32 fillL = fillMergeSizeE;
		if( inA.tryRead( "fill merge size =" ) ) inA.read( fillL );
		if( inA.tryRead( "block size =" ) )
		{
			ebs_ObjectArr::clear();
			fillMergeSizeE = fillL;
			inA.read( blockSizeE );
			inA.expect( "size =" );
			int32 nL = ebs_readCount( inA, 1, sigL );
			ert_TmplArr< ebs_ObjectRef >::size( nL );
			keySize( nL, false );
			for( int32 iL = 0; iL < nL; iL++ )
			{
				storeKey( iL, readKey( inA ) );
				inA.expect( "=" );
				dataE[ iL ].read( inA );
			}
		}
		else
		{
			clear();
			fillMergeSizeE = fillL;
			bool interpretL = inA.tryRead( "interpret" );
			// Interpreted values need braces around the entries; plain ones may end with
			// "end_of_list" instead.
			if( inA.tryRead( "{" ) ) readEntries( inA, interpretL, "}" );
			else if( interpretL ) inA.error( "Interpretable content must be enclosed in brackets '{ ... }'" );
			else readEntries( inA, false, "end_of_list" );
		}
	}
	// The order of these steps matters: the boundary must be in range before it serves as an
	// index, and merging gives a sorted result only if both parts were sorted.
	if( blockSizeE < 0 || blockSizeE > sizeE ) inA.error( "%s: block size %i outside [0, %i]", sigL, blockSizeE, sizeE );
	checkConsistency();
	mergeBlocks();
	return inA;
}

// The member definitions are in this source file, so both key types are instantiated here for use
// elsewhere. Another key type needs its own set of the specialisations above and a line here.
template class ebs_TmplKeyedSet< int64 >;
template class ebs_TmplKeyedSet< ebs_String >;

// ---------------------------------------------------------------- int64 and string sets

const ebs_ClassId& ebs_ObjectISet::classId() const { return ebs_cid( ebs_ObjectISet_ID ); }
const ebs_ClassId& ebs_ObjectSSet::classId() const { return ebs_cid( ebs_ObjectSSet_ID ); }

ebs_ObjectISet& ebs_ObjectISet::operator=( const ebs_ObjectISet& setA )
{
	if( &setA != this ) copySet( setA );
	return *this;
}

ebs_Object& ebs_ObjectISet::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	if( objectA.isKindOf( ebs_cid( ebs_ObjectISet_ID ) ) ) return operator=( static_cast< const ebs_ObjectISet& >( objectA ) );
	if( objectA.isKindOf( ebs_cid( ebs_ObjectSet_ID ) ) )
	{
		const ebs_ObjectSet& srcL = static_cast< const ebs_ObjectSet& >( objectA );
		for( int32 iL = 0; iL < srcL.size(); iL++ )
		{
			int32 idL = srcL.ids()[ iL ];
			set( int64( idL ) ) = srcL.objectRef( idL );
		}
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& ebs_ObjectISet::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

int32 ebs_ObjectISet::indexedToInt32( int32 indexA ) const
{
	const ebs_Object& oL = object( indexA );
	// The argument is a position, not an id. The exact class selects the conversion, so an object
	// derived from one of these classes is refused.
	uint32 idL = oL.classId().idE;
	if( idL == ebs_IntObj_ID ) return static_cast< const ebs_IntObj& >( oL ).valueE;
	// The detour over unsigned types keeps the low 32 bits: 0x100000002 becomes 2.
	if( idL == ebs_Int64Obj_ID ) return int32( uint32( uint64( static_cast< const ebs_Int64Obj& >( oL ).valueE ) ) );
	// Fractions are cut off towards zero, so -2.7 becomes -2.
	if( idL == ebs_FloatObj_ID ) return int32( static_cast< const ebs_FloatObj& >( oL ).valueE );
	if( idL == ebs_DoubleObj_ID ) return int32( static_cast< const ebs_DoubleObj& >( oL ).valueE );
	if( idL == ebs_StringObj_ID ) return int32( atol( static_cast< const ebs_StringObj& >( oL ).valueE.cStr() ) );
	throw ert_Error( "%s:\ncannot convert '%s' to int32", "int32 ebs_ObjectISet::indexedToInt32( int32 indexA ) const", oL.classId().nameE );
}

ebs_ObjectSSet& ebs_ObjectSSet::operator=( const ebs_ObjectSSet& setA )
{
	if( &setA != this ) copySet( setA );
	return *this;
}

ebs_Object& ebs_ObjectSSet::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectSSet_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectSSet::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ebs_ObjectSSet& >( objectA ) );
}

const ebs_String& ebs_ObjectSSet::toString( const ebs_String& stringA ) const
{
	// A key that is not contained throws in objectRef(); an empty element and one that is not a
	// string throw below. The result refers to the string inside the held object and is valid as
	// long as that object exists.
	const ebs_Object* pL = objectRef( stringA ).ptr();
	if( pL == nullptr || pL->classId().idE != ebs_StringObj_ID )
		throw ert_Error( "%s:\ncannot convert '%s' to const ebs_String&", "const ebs_String& ebs_ObjectSSet::toString( const ebs_String& stringA ) const",
		                 pL == nullptr ? "NULL" : pL->classId().nameE );
	return static_cast< const ebs_StringObj* >( pL )->valueE;
}

float ebs_ObjectSSet::toFloat( const ebs_String& stringA ) const
{
	const ebs_Object* pL = objectRef( stringA ).ptr();
	// An empty element gets number 0, which matches none of the classes below and so ends in the
	// error with "NULL".
	uint32 idL = pL == nullptr ? 0 : pL->classId().idE;
	if( idL == ebs_FloatObj_ID ) return static_cast< const ebs_FloatObj* >( pL )->valueE;
	if( idL == ebs_DoubleObj_ID ) return float( static_cast< const ebs_DoubleObj* >( pL )->valueE );
	if( idL == ebs_IntObj_ID ) return float( static_cast< const ebs_IntObj* >( pL )->valueE );
	if( idL == ebs_Int64Obj_ID ) return float( static_cast< const ebs_Int64Obj* >( pL )->valueE );
	if( idL == ebs_StringObj_ID ) return float( atof( static_cast< const ebs_StringObj* >( pL )->valueE.cStr() ) );
	throw ert_Error( "%s:\ncannot convert '%s' to float", "float ebs_ObjectSSet::toFloat( const ebs_String& stringA ) const",
	                 pL == nullptr ? "NULL" : pL->classId().nameE );
}

void ebs_ObjectSSet::remove( const ebs_String& stringA )
{
	int32 pL = find( stringA );
	if( pL < 0 ) return;
	// Shifting the following entries down by one, instead of filling the gap with the last entry,
	// keeps both sorted parts in order.
	for( int32 iL = pL; iL + 1 < sizeE; iL++ )
	{
		stringPtrArrE[ iL ] = stringPtrArrE[ iL + 1 ];
		dataE[ iL ].hold( ebs_ObjectPtr( dataE[ iL + 1 ].ptr() ) );
	}
	int32 lastL = sizeE - 1;
	// After the shift the last two slots refer to the same string, so the last one gets a string
	// of its own before the arrays are shortened.
	stringPtrArrE[ lastL ] = ert_handOver( new ebs_String() );
	dataE[ lastL ].release();
	ert_TmplArr< ebs_ObjectRef >::size( lastL );
	stringPtrArrE.size( lastL );
	// The boundary moves along if the entry was in the block: removing position 1 from a block of
	// 3 leaves a block of 2. A removal from the tail does not affect it.
	if( pL < blockSizeE ) blockSizeE--;
}

void ebs_ObjectSSet::insert( const ebs_ObjectSSet& setA )
{
	mergeBlocks();
	// setA may be this set itself, and set() can move or reallocate entries, so the loop runs over
	// a copy. Keys present in both sets take the value from setA.
	ebs_ObjectSSet copyL( setA );
	for( int32 iL = 0; iL < copyL.sizeE; iL++ ) set( copyL.key( iL ) ) = copyL.dataE[ iL ];
}

// ---------------------------------------------------------------- stack

const ebs_ClassId& ebs_ObjectStack::classId() const { return ebs_cid( ebs_ObjectStack_ID ); }

ebs_ObjectStack::~ebs_ObjectStack()
{
	// Entries still in use are reported with a message rather than an exception, since this is a
	// destructor.
	if( sizeE != 0 )
		ert_print( "ebs_ObjectStack::~ebs_ObjectStack():\nStack is not empty at destruction.\nThis can be an indiaction for a stack leak.\nPlease check the code where this instance was used.\n" );
}

ebs_ObjectStack& ebs_ObjectStack::operator=( const ebs_ObjectStack& stackA )
{
	if( &stackA == this ) return *this;
	arrE = stackA.arrE;
	sizeE = stackA.sizeE;
	lookAheadStepsE = stackA.lookAheadStepsE;
	return *this;
}

ebs_Object& ebs_ObjectStack::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ebs_cid( ebs_ObjectStack_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_ObjectStack::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ebs_ObjectStack& >( objectA ) );
}

bool ebs_ObjectStack::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( ebs_cid( ebs_ObjectStack_ID ) );
}

void ebs_ObjectStack::clear()
{
	// Drops the objects kept for reuse as well, which popping does not do.
	arrE.clear();
	sizeE = 0;
}

ebs_ObjectRef& ebs_ObjectStack::push()
{
	// sizeE counts the entries in use, while arrE may be longer and still hold popped objects
	// above them. The returned reference can therefore contain an object from earlier use.
	if( sizeE == arrE.size() ) arrE.append();
	return arrE[ sizeE++ ];
}

ebs_Object& ebs_ObjectStack::push( const ebs_ClassId& cidA )
{
	ebs_ObjectRef& sL = push();
	// A fitting object from earlier use is returned as it is, with its old content; the caller has
	// to set the state it needs.
	if( sL.ptr() != nullptr && sL.ptr()->isKindOf( cidA ) ) return *sL.ptr();
	// Number of unused slots above the new entry, limited by the setting: an array of 5 with sizeE
	// 2 leaves 3 to look at, or 1 if lookAheadStepsE is 1.
	int32 aheadL = arrE.size() - sizeE;
	if( aheadL > lookAheadStepsE ) aheadL = lookAheadStepsE;
	for( int32 iL = 0; iL < aheadL; iL++ )
	{
		ebs_ObjectRef& oL = arrE[ sizeE + iL ];
		if( oL.ptr() != nullptr && oL.ptr()->isKindOf( cidA ) )
		{
			// The fitting object comes to the top and the unsuitable one takes its slot, where it
			// remains available for a later push.
			ebs_swapHeld( sL, oL );
			return *sL.ptr();
		}
	}
	ebs_ObjectPtr pL;
	pL.create( cidA );
	sL.hold( pL );
	return *sL.ptr();
}

ebs_ObjectRef& ebs_ObjectStack::pop()
{
	if( sizeE == 0 ) throw ert_Error( "%s:\nStack is empty.", "ebs_ObjectRef& ebs_ObjectStack::pop()" );
	// The slot keeps its object, so the reference can still be used until a later push takes the
	// slot again.
	return arrE[ --sizeE ];
}

void ebs_ObjectStack::pop( int32 sizeA )
{
	if( sizeE < sizeA ) throw ert_Error( "%s:\nStack size (%i) is smaller than sizeA (%i).", "void ebs_ObjectStack::pop( int32 sizeA )", sizeE, sizeA );
	sizeE -= sizeA;
}

esm_OutStream& ebs_ObjectStack::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "{\n" );
		outA.incIndent();
		outA.write( "arr =  " );
		// The whole array is written, including popped objects above sizeE, so a stack read back
		// can reuse them too.
		arrE.write( outA );
		outA.write( "\nsize = " ).write( sizeE ).write( "\n" );
		outA.write( "look ahead steps = " ).write( lookAheadStepsE ).write( "\n" );
		outA.decIndent();
		outA.write( "}\n" );
	}
	else
	{
		arrE.write( outA );
		outA.write( sizeE ).write( lookAheadStepsE );
	}
	return outA;
}

esm_InStream& ebs_ObjectStack::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		arrE.read( inA );
		inA.read( sizeE ).read( lookAheadStepsE );
	}
	else
	{
		inA.expect( "{" );
		// The three members may come in any order, and one that is missing keeps its present
		// value. A round that recognises none of them is an error, which also ends the loop when
		// the closing brace is missing.
		while( !inA.tryRead( "}" ) )
		{
			bool anyL = false;
			if( inA.tryRead( "arr" ) ) { inA.expect( "=" ); arrE.read( inA ); anyL = true; }
			if( inA.tryRead( "size" ) ) { inA.expect( "=" ); inA.read( sizeE ); anyL = true; }
			if( inA.tryRead( "look ahead steps" ) ) { inA.expect( "=" ); inA.read( lookAheadStepsE ); anyL = true; }
			if( !anyL ) inA.error( "'}' expected" );
		}
	}
	// Checked after both values are known, since push() and pop() use sizeE as an index into arrE.
	if( sizeE < 0 || sizeE > arrE.size() )
		inA.error( "esm_InStream& ebs_ObjectStack::read( esm_InStream& inA ): stack size %i outside [0, %i]", sizeE, arrE.size() );
	return inA;
}
