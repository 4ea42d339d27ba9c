#ifndef ERT_TMPLLIST_H
#define ERT_TMPLLIST_H

#include "ert_Error.h"

/** Element of a ring-linked list: the value and its two links. */
template< class Type > class ert_TmplListElement
{
public:
	ert_TmplListElement() : valueE(), prevE( this ), nextE( this ) {}
	explicit ert_TmplListElement( const Type& valueA ) : valueE( valueA ), prevE( this ), nextE( this ) {}
	ert_TmplListElement( const ert_TmplListElement& ) = delete;
	ert_TmplListElement& operator=( const ert_TmplListElement& ) = delete;

	/** links listElementA into this ring directly before this element */
	void linkFront( ert_TmplListElement& listElementA )
	{
		if( listElementA.nextE != &listElementA || listElementA.prevE != &listElementA )
			throw ert_Error( "void ert_TmplListElement<Type>::linkFront( ert_TmplListElement<Type>& listElementA ): listElementA is already part of a list" );
		listElementA.prevE = prevE;
		listElementA.nextE = this;
		prevE->nextE = &listElementA;
		prevE = &listElementA;
	}

	void unlink()
	{
		prevE->nextE = nextE;
		nextE->prevE = prevE;
		prevE = this;
		nextE = this;
	}

	Type valueE;
	ert_TmplListElement* prevE;
	ert_TmplListElement* nextE;
};

/** Ring list with a cursor; element access moves the cursor. */
template< class Type > class ert_TmplList
{
public:
	typedef ert_TmplListElement< Type > Element;

	ert_TmplList() : firstE( nullptr ), currentE( nullptr ), indexE( 0 ), countE( 0 ) {}
	ert_TmplList( const ert_TmplList& listA ) : ert_TmplList() { operator=( listA ); }
	~ert_TmplList() { clear(); }

	ert_TmplList& operator=( const ert_TmplList& listA )
	{
		if( &listA == this ) return *this;
		int32 otherL = listA.countE;
		int32 commonL = countE < otherL ? countE : otherL;
		Element* srcL = listA.firstE;
		for( int32 iL = 0; iL < commonL; iL++ )
		{
			( *this )[ iL ] = srcL->valueE;
			srcL = srcL->nextE;
		}
		for( int32 iL = commonL; iL < otherL; iL++ )
		{
			insertElement( countE, new Element( srcL->valueE ) );
			srcL = srcL->nextE;
		}
		while( countE > otherL ) remove( countE - 1 );
		return *this;
	}

	void goTo( int32 indexA )
	{
		if( currentE == nullptr ) return;
		while( indexE < indexA ) { currentE = currentE->nextE; indexE++; }
		while( indexE > indexA ) { currentE = currentE->prevE; indexE--; }
	}

	Element* insert( int32 indexA ) { return insertElement( indexA, new Element() ); }

	Element* append( const Type& valueA )
	{
		Element* elemL = insert( countE );
		elemL->valueE = valueA;
		return elemL;
	}

	void remove( int32 indexA )
	{
		if( indexA < 0 || indexA >= countE ) return;
		goTo( indexA );
		Element* elemL = currentE;
		currentE = elemL->nextE;
		elemL->unlink();
		delete elemL;
		countE--;
		if( countE == 0 )
		{
			firstE = nullptr;
			currentE = nullptr;
			indexE = 0;
			return;
		}
		if( indexA == 0 ) firstE = currentE;
		if( indexA == countE ) indexE = 0;
	}

	void removeLast() { remove( countE - 1 ); }

	void clear() { while( countE > 0 ) remove( 0 ); }

	int32 size() const { return countE; }

	Type& operator[]( int32 indexA ) { goTo( indexA ); return currentE->valueE; }

	Element* first() const { return firstE; }
	Element* current() const { return currentE; }
	int32 index() const { return indexE; }

private:
	Element* insertElement( int32 indexA, Element* elemA )
	{
		if( countE == 0 )
		{
			firstE = elemA;
			currentE = elemA;
			indexE = 0;
			countE = 1;
			return elemA;
		}
		goTo( indexA );
		currentE->linkFront( *elemA );
		currentE = elemA;
		indexE = indexA;
		if( indexA == 0 ) firstE = elemA;
		countE++;
		return elemA;
	}

	Element* firstE;
	Element* currentE;
	int32 indexE;
	int32 countE;
};

#endif
