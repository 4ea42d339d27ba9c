#ifndef EBS_COLLECTIONS_H
#define EBS_COLLECTIONS_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "ebs_Scalars.h"
#include "ert_TmplList.h"

/** Uniform access by position to the elements of a collection. */
class ebs_ObjectCollection : public ebs_Object
{
public:
	using ebs_Object::classId;
	using ebs_Object::operator=;
	using ebs_Object::operator==;

	virtual ebs_ObjectCollection& operator=( const ebs_ObjectCollection& collA );
	virtual bool operator!=( const ebs_Object& objectA ) const { return !operator==( objectA ); }
	virtual ebs_ClassId classId( int32 indexA ) const;
	virtual const ebs_Object& object( int32 indexA ) const = 0;
	virtual ebs_ObjectPtr objectPtr( int32 indexA ) const;
	virtual int32 index( const ebs_ClassId& classIdA, int32 numberA ) const;
	virtual int32 index( const ebs_Object& objectA ) const;
	virtual int32 size() const = 0;
	virtual int32 count( const ebs_ClassId& classIdA ) const;
	virtual ebs_Object& set( int32 indexA, const ebs_Object& objectA ) = 0;
	virtual ebs_Object& object( int32 indexA ) = 0;
	virtual void unload( int32 indexA, bool recursiveA );

protected:
	/** the element's object or null */
	virtual const ebs_Object* elementPtr( int32 indexA ) const = 0;
};

/** Array of object references. */
class ebs_ObjectArr : public ebs_ObjectCollection, public ert_TmplArr< ebs_ObjectRef >
{
	typedef ert_TmplArr< ebs_ObjectRef > ArrT;

public:
	ebs_ObjectArr() {}
	ebs_ObjectArr( const ebs_ObjectArr& arrA ) : ert_RefCounter(), ebs_ObjectCollection(), ArrT() { operator=( static_cast< const ebs_Object& >( arrA ) ); }
	ebs_ObjectArr( const ebs_ObjectCollection& collA, int32 modeA ) { assign( collA, modeA ); }
	explicit ebs_ObjectArr( const ebs_Object& objectA ) { operator=( objectA ); }
	ebs_ObjectArr& operator=( const ebs_ObjectArr& arrA ) { operator=( static_cast< const ebs_Object& >( arrA ) ); return *this; }

	using ebs_ObjectCollection::classId;
	using ebs_ObjectCollection::object;
	using ebs_ObjectCollection::index;
	using ArrT::operator[];
	using ArrT::data;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const ebs_Object& objectA ) override;
	void loadFileRefs() override;
	void clear() override;

	const ebs_Object& object( int32 indexA ) const override;
	ebs_ObjectPtr objectPtr( int32 indexA ) const override;
	int32 size() const override { return ArrT::sizeE; }
	void size( int32 sizeA ) { ArrT::size( sizeA, true ); }
	ebs_Object& set( int32 indexA, const ebs_Object& objectA ) override;
	ebs_Object& object( int32 indexA ) override;

	void assign( const ebs_ObjectCollection& collA, int32 modeA );
	void assign( const ebs_ObjectCollection& collA, const ebs_IntArr& indexArrA, int32 modeA );
	void create( const ebs_ClassId& classIdA );
	ebs_ObjectRef& append();

protected:
	const ebs_Object* elementPtr( int32 indexA ) const override { return ArrT::dataE[ indexA ].ptr(); }
	void writeElements( esm_OutStream& outA ) const;
	void readElements( esm_InStream& inA );
};

/** Ring list of object references. */
class ebs_ObjectList : public ebs_ObjectCollection, public ert_TmplList< ebs_ObjectRef >
{
	typedef ert_TmplList< ebs_ObjectRef > ListT;

public:
	ebs_ObjectList() {}
	ebs_ObjectList( const ebs_ObjectList& listA ) : ert_RefCounter(), ebs_ObjectCollection(), ListT() { operator=( static_cast< const ebs_Object& >( listA ) ); }
	ebs_ObjectList& operator=( const ebs_ObjectList& listA ) { operator=( static_cast< const ebs_Object& >( listA ) ); return *this; }
	~ebs_ObjectList() override { ListT::clear(); }

	using ebs_ObjectCollection::classId;
	using ebs_ObjectCollection::object;
	using ebs_ObjectCollection::index;
	using ListT::operator[];
	using ListT::remove;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const ebs_Object& objectA ) override;
	void loadFileRefs() override;
	void clear() override { ListT::clear(); }

	const ebs_Object& object( int32 indexA ) const override;
	ebs_ObjectPtr objectPtr( int32 indexA ) const override;
	int32 index( const ebs_Object& objectA ) const override;
	int32 size() const override { return ListT::size(); }
	ebs_Object& set( int32 indexA, const ebs_Object& objectA ) override;
	ebs_Object& object( int32 indexA ) override;

	void assign( const ebs_ObjectCollection& collA, int32 modeA );
	ebs_ObjectRef& append();
	void append( const ebs_ObjectRef& refA ) { ListT::append( refA ); }
	/** resizes to sizeA elements (new ones empty) */
	void resize( int32 sizeA );

protected:
	const ebs_Object* elementPtr( int32 indexA ) const override;
	ebs_ObjectRef& at( int32 indexA ) const { return const_cast< ebs_ObjectList* >( this )->ListT::operator[]( indexA ); }
};

/** List of file references, loaded on first access. */
class ebs_ObjectFList : public ebs_ObjectCollection, public ert_TmplList< ebs_ObjectFRef >
{
	typedef ert_TmplList< ebs_ObjectFRef > ListT;

public:
	ebs_ObjectFList() {}
	ebs_ObjectFList( const ebs_ObjectFList& listA ) : ert_RefCounter(), ebs_ObjectCollection(), ListT() { operator=( static_cast< const ebs_Object& >( listA ) ); }
	ebs_ObjectFList& operator=( const ebs_ObjectFList& listA ) { operator=( static_cast< const ebs_Object& >( listA ) ); return *this; }
	~ebs_ObjectFList() override { ListT::clear(); }

	using ebs_ObjectCollection::classId;
	using ebs_ObjectCollection::object;
	using ebs_ObjectCollection::index;
	using ListT::operator[];

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const ebs_Object& objectA ) override;
	void loadFileRefs() override;
	void clear() override { ListT::clear(); }

	const ebs_Object& object( int32 indexA ) const override;
	ebs_ObjectPtr objectPtr( int32 indexA ) const override;
	int32 size() const override { return ListT::size(); }
	ebs_Object& set( int32 indexA, const ebs_Object& objectA ) override;
	ebs_Object& object( int32 indexA ) override;
	void unload( int32 indexA, bool recursiveA ) override;

	/** appends a file reference naming the file (nothing is loaded) */
	void appendFile( const char* fileNameA );

protected:
	const ebs_Object* elementPtr( int32 indexA ) const override;
	ebs_ObjectFRef& at( int32 indexA ) const { return const_cast< ebs_ObjectFList* >( this )->ListT::operator[]( indexA ); }
};

/** List of objects keyed by ascending int32 ids. */
class ebs_ObjectSet : public ebs_ObjectCollection, public ert_TmplList< ebs_ObjectRef >
{
	typedef ert_TmplList< ebs_ObjectRef > ListT;

public:
	ebs_ObjectSet() {}
	ebs_ObjectSet( const ebs_ObjectSet& setA ) : ert_RefCounter(), ebs_ObjectCollection(), ListT() { operator=( static_cast< const ebs_Object& >( setA ) ); }
	ebs_ObjectSet& operator=( const ebs_ObjectSet& setA ) { operator=( static_cast< const ebs_Object& >( setA ) ); return *this; }
	~ebs_ObjectSet() override { ListT::clear(); }

	using ebs_ObjectCollection::classId;
	using ebs_ObjectCollection::object;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const ebs_Object& objectA ) override;
	void loadFileRefs() override;
	void clear() override;

	// the int32 argument of these is the id
	ebs_ClassId classId( int32 idA ) const override;
	const ebs_Object& object( int32 idA ) const override;
	ebs_ObjectPtr objectPtr( int32 idA ) const override;
	int32 size() const override { return ListT::size(); }
	ebs_Object& set( int32 idA, const ebs_Object& objectA ) override;
	ebs_Object& object( int32 idA ) override;

	bool contains( int32 idA ) const { return index( idA ) < size(); }
	int32 index( int32 idA ) const;
	using ebs_ObjectCollection::index;
	ebs_ObjectRef& objectRef( int32 idA );
	const ebs_ObjectRef& objectRef( int32 idA ) const;
	int32 addId( int32 idA );
	int32 addId( int32 idA, bool& presentA );
	ebs_ObjectRef& add( int32 idA );
	ebs_ObjectRef& set( int32 idA );
	ebs_Object& object( int32 idA, const ebs_ClassId& classIdA );
	void remove( int32 idA );
	void share( const ebs_ObjectSet& setA );
	const ebs_IntArr& ids() const { return idArrE; }

protected:
	const ebs_Object* elementPtr( int32 indexA ) const override;
	ebs_ObjectRef& at( int32 indexA ) const { return const_cast< ebs_ObjectSet* >( this )->ListT::operator[]( indexA ); }
	/** ids strictly ascending: a parse error otherwise */
	void checkIds( esm_InStream& inA ) const;

	ebs_IntArr idArrE;
};

/** Keyed array: a sorted block and a sorted insertion tail merged in batches. */
template< class Key > class ebs_TmplKeyedSet : public ebs_ObjectArr
{
public:
	ebs_TmplKeyedSet() : fillMergeSizeE( 1024 ), blockSizeE( 0 ) {}

	bool operator==( const ebs_Object& objectA ) const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	int32 find( const Key& keyA ) const;
	bool contains( const Key& keyA ) const { return find( keyA ) >= 0; }
	ebs_ObjectRef& objectRef( const Key& keyA );
	const ebs_ObjectRef& objectRef( const Key& keyA ) const;
	ebs_ObjectRef& set( const Key& keyA );
	ebs_Object& object( const Key& keyA, const ebs_ClassId& classIdA );
	ebs_Object& set( const Key& keyA, const ebs_Object& objectA );
	using ebs_ObjectArr::set;
	using ebs_ObjectArr::object;
	void mergeBlocks();
	void checkConsistency() const;

	const Key& key( int32 indexA ) const;
	int32 blockSize() const { return blockSizeE; }
	int32 fillMergeSize() const { return fillMergeSizeE; }
	void fillMergeSize( int32 sizeA ) { fillMergeSizeE = sizeA; }

	int32 fillMergeSizeE;
	int32 blockSizeE;

protected:
	void copySet( const ebs_TmplKeyedSet& setA );
	ebs_ObjectRef readInterpreted( esm_InStream& inA );
	void readEntries( esm_InStream& inA, bool interpretA, const char* endA );

	// key storage, specialised per key type
	int32 keyCount() const;
	void keySize( int32 sizeA, bool keepA );
	void storeKey( int32 indexA, const Key& keyA );
	void swapKeys( int32 aA, int32 bA );
	void writeKey( esm_OutStream& outA, const Key& keyA ) const;
	Key readKey( esm_InStream& inA );
	static bool keyLess( const Key& aA, const Key& bA );
	void checkKey( const Key& keyA ) const;
	Key readReferenceKey( esm_InStream& inA );
	[[noreturn]] void undefinedReference( esm_InStream& inA, const Key& keyA );
	static const char* signature( int32 whichA );
};

class ebs_ObjectISet : public ebs_TmplKeyedSet< int64 >
{
public:
	ebs_ObjectISet() {}
	ebs_ObjectISet( const ebs_ObjectISet& setA ) : ert_RefCounter(), ebs_TmplKeyedSet< int64 >() { operator=( setA ); }
	virtual ebs_ObjectISet& operator=( const ebs_ObjectISet& setA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using ebs_ObjectArr::classId;

	int32 indexedToInt32( int32 indexA ) const;

	ebs_Int64Arr idArrE;
};

class ebs_ObjectSSet : public ebs_TmplKeyedSet< ebs_String >
{
public:
	ebs_ObjectSSet() {}
	ebs_ObjectSSet( const ebs_ObjectSSet& setA ) : ert_RefCounter(), ebs_TmplKeyedSet< ebs_String >() { operator=( setA ); }
	virtual ebs_ObjectSSet& operator=( const ebs_ObjectSSet& setA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using ebs_ObjectArr::classId;

	const ebs_String& toString( const ebs_String& stringA ) const;
	float toFloat( const ebs_String& stringA ) const;
	void remove( const ebs_String& stringA );
	void insert( const ebs_ObjectSSet& setA );

	ert_TmplArr< ebs_StringPtr > stringPtrArrE;
};

/** Stack of reusable objects. */
class ebs_ObjectStack : public ebs_Object
{
public:
	ebs_ObjectStack() : sizeE( 0 ), lookAheadStepsE( 8 ) {}
	ebs_ObjectStack( const ebs_ObjectStack& stackA ) : ert_RefCounter(), ebs_Object(), sizeE( 0 ), lookAheadStepsE( 8 ) { operator=( stackA ); }
	~ebs_ObjectStack() override;
	virtual ebs_ObjectStack& operator=( const ebs_ObjectStack& stackA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override { arrE.loadFileRefs(); }
	void clear() override;

	ebs_ObjectRef& push();
	ebs_Object& push( const ebs_ClassId& cidA );
	ebs_ObjectRef& pop();
	void pop( int32 sizeA );
	int32 size() const { return sizeE; }

	ebs_ObjectArr arrE;
	int32 sizeE;
	int32 lookAheadStepsE;
};

#endif
